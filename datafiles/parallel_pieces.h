// SPDX-License-Identifier: MIT
#pragma once
// Work split into pieces that run side by side: piece 0 on the calling
// thread, every other piece on a thread of its own. Used where a large file
// or report is cut into ranges whose results are joined in order afterwards.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "fileio/usable_cores.h"

namespace pelka {

// How many pieces a large file is read or a large report written in: one
// for each processor the process may use, a few at most. On one processor
// a single piece spares the threads and the joining of their results.
inline std::size_t casePieceCount() { return std::clamp<std::size_t>(fileio::usableCores(), 1, 4); }

// Calls work(k) for every k below `count` and returns when all are done. An
// exception of any piece (only std::bad_alloc is expected) is thrown again on
// the calling thread once every piece has finished. A piece whose thread
// cannot be started (the system is out of threads) runs on the calling
// thread after piece 0: slower, but the same result.
template <class Work>
void runPieces(std::size_t count, const Work& work) {
    std::vector<std::exception_ptr> thrown(count);
    const auto guarded = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            thrown[k] = std::current_exception();
        }
    };
    std::vector<std::size_t> unstarted;
    unstarted.reserve(count);
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(count);
        for (std::size_t k = 1; k < count; ++k) {
            try {
                helpers.emplace_back(guarded, k);
            } catch (const std::system_error&) {
                unstarted.push_back(k);
            }
        }
        if (count > 0) guarded(0);
        for (const std::size_t k : unstarted) guarded(k);
    }  // the helpers are joined here
    for (const std::exception_ptr& e : thrown) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace pelka

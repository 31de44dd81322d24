// SPDX-License-Identifier: MIT
#pragma once
// Measures the peak of live heap bytes during one call, through the
// sanitizer allocator's hooks, so that a target can hold a reader to "no
// input makes it allocate more than a small multiple of its own size".
// libFuzzer's -malloc_limit_mb only sees single allocations above a fixed
// size; this sees the sum, relative to the input.

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pelka::fuzz {

namespace detail {
// Only the fuzzing thread is counted: libFuzzer's own threads allocate too.
inline thread_local bool watching = false;
inline thread_local std::int64_t live = 0;
inline thread_local std::int64_t peak = 0;

inline void onMalloc(const volatile void*, std::size_t size) {
    if (!watching) return;
    live += static_cast<std::int64_t>(size);
    if (live > peak) peak = live;
}

// Runs before the block is released, so its size can still be asked. What is
// measured is the growth above the level at the start of the call, so freeing
// an older block rightly makes room for a later one.
inline void onFree(const volatile void* p) {
    if (!watching || p == nullptr) return;
    live -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

inline bool installed = [] {
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return true;
}();
}  // namespace detail

// The peak of live heap bytes of the current thread while `body` runs.
template <class Body>
std::int64_t peakHeapBytesDuring(Body&& body) {
    detail::live = 0;
    detail::peak = 0;
    detail::watching = true;
    body();
    detail::watching = false;
    return detail::peak;
}

// Aborts (a libFuzzer finding) when `peak` exceeds `perInputByte` times the
// input's size plus `fixed`, the allowance for what does not grow with it.
inline void requireBound(const char* what, std::int64_t peak, std::size_t inputSize, std::int64_t perInputByte,
                         std::int64_t fixed) {
    const std::int64_t bound = perInputByte * static_cast<std::int64_t>(inputSize) + fixed;
    if (peak <= bound) return;
    std::fprintf(stderr, "%s: %lld live heap bytes at the peak for %zu input bytes (bound %lld)\n", what,
                 static_cast<long long>(peak), inputSize, static_cast<long long>(bound));
    std::abort();
}

}  // namespace pelka::fuzz

/*
 * Asks the system through madvise, where MADV_HUGEPAGE exists, to back the whole 2 MiB pages
 * inside an array with large pages; elsewhere the call does nothing.
 */
#include "fileio/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelka::fileio {

void preferLargePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up to a 2 MiB edge: begin 0x1FF000 gives first 0x200000.
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#include "fileio/large_arrays.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace pelka::fileio {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

std::uintptr_t roundUp(std::uintptr_t n, std::uintptr_t to) { return (n + to - 1) & ~(to - 1); }

}  // namespace

void* allocateLargeArray(std::size_t bytes) {
    // Mapped one large page longer than needed, then trimmed to start at a
    // large page's edge.
    const std::size_t mapped = roundUp(bytes, kLargePage) + kLargePage;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = roundUp(begin, kLargePage);
    const std::uintptr_t end = aligned + roundUp(bytes, kLargePage);
    if (aligned > begin) munmap(region, aligned - begin);
    if (begin + mapped > end) munmap(reinterpret_cast<void*>(end), begin + mapped - end);
    preferLargePages(reinterpret_cast<void*>(aligned), end - aligned);
    return reinterpret_cast<void*>(aligned);
}

void freeLargeArray(void* data, std::size_t bytes) noexcept { munmap(data, roundUp(bytes, kLargePage)); }

// The old pages are moved onto the start of a fresh array, which keeps it
// aligned to large pages; a system that cannot move them copies the bytes.
void* growLargeArray(void* data, std::size_t oldBytes, std::size_t usedBytes, std::size_t newBytes) {
    void* const fresh = allocateLargeArray(newBytes);
#ifdef MREMAP_FIXED
    const std::size_t moved = roundUp(oldBytes, kLargePage);
    if (mremap(data, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) != MAP_FAILED) return fresh;
#endif
    std::memcpy(fresh, data, usedBytes);
    freeLargeArray(data, oldBytes);
    return fresh;
}

void preferLargePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = roundUp(begin, kLargePage);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace pelka::fileio

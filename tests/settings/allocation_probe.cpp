#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The global allocator is replaced for the whole test program; it only
// records request sizes while a probe is alive. Kept in a file of its own so
// that the compiler never inlines these bodies into callers.
namespace {
std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};

void record(std::size_t size) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {}
}
}  // namespace

void* operator new(std::size_t size) {
    if (gWatching.load(std::memory_order_relaxed)) record(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace pelka::test {

AllocationProbe::AllocationProbe() {
    gLargest = 0;
    gWatching = true;
}

AllocationProbe::~AllocationProbe() { gWatching = false; }

std::size_t AllocationProbe::largestAllocation() const { return gLargest.load(); }

}  // namespace pelka::test

// SPDX-License-Identifier: MIT
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The global allocator is replaced for the whole test program. Each block
// carries its size in front of it, so that what is held can be counted;
// sizes are recorded only while a probe is alive. Kept in a file of its own
// so that the compiler never inlines these bodies into callers.
namespace {
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};
std::atomic<std::int64_t> gHeld{0};
std::atomic<std::int64_t> gPeak{0};
std::int64_t gHeldAtStart = 0;

void raise(std::atomic<std::int64_t>& most, std::int64_t value) {
    std::int64_t seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
}

void record(std::size_t size) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {}
}
}  // namespace

// Every form that pairs with the plain operator delete is replaced, so that
// each block it frees carries the header (a sanitizer's own forms would not).
void* operator new(std::size_t size) {
    if (gWatching.load(std::memory_order_relaxed)) record(size);
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::int64_t held =
        gHeld.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) + static_cast<std::int64_t>(size);
    if (gWatching.load(std::memory_order_relaxed)) raise(gPeak, held);
    return static_cast<char*>(block) + kHeader;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - kHeader;
    gHeld.fetch_sub(static_cast<std::int64_t>(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace pelka::test {

AllocationProbe::AllocationProbe() {
    gLargest = 0;
    gHeldAtStart = gHeld.load();
    gPeak = gHeldAtStart;
    gWatching = true;
}

AllocationProbe::~AllocationProbe() { gWatching = false; }

std::size_t AllocationProbe::largestAllocation() const { return gLargest.load(); }
std::int64_t AllocationProbe::peakBytes() const { return gPeak.load() - gHeldAtStart; }
std::int64_t AllocationProbe::heldBytes() const { return gHeld.load() - gHeldAtStart; }

}  // namespace pelka::test

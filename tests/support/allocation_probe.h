// SPDX-License-Identifier: MIT
#pragma once
// Watches the global allocator: to show that a file claiming a huge text or
// list is refused before anything is reserved for it, and how much memory
// the work on a huge text holds at once and keeps afterwards. A program
// that links allocation_probe.cpp has the global operator new replaced.
// Memory taken as large arrays (fileio/large_arrays.h) bypasses it.

#include <cstddef>
#include <cstdint>

namespace pelka::test {

class AllocationProbe {
public:
    AllocationProbe();   // starts watching
    ~AllocationProbe();  // stops watching
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest single request seen since the probe started.
    std::size_t largestAllocation() const;
    // The most bytes held at once since the probe started, beyond those
    // held when it started (on any thread).
    std::int64_t peakBytes() const;
    // The bytes held now beyond those held when the probe started.
    std::int64_t heldBytes() const;
};

}  // namespace pelka::test

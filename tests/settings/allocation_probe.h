#pragma once
// Watches the global allocator, to show that a file claiming a huge text or
// list is refused before anything is reserved for it.

#include <cstddef>

namespace pelka::test {

class AllocationProbe {
public:
    AllocationProbe();   // starts watching
    ~AllocationProbe();  // stops watching
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest single request seen since the probe started.
    std::size_t largestAllocation() const;
};

}  // namespace pelka::test

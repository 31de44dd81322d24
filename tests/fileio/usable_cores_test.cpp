// SPDX-License-Identifier: MIT
#include "fileio/usable_cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace pelka::fileio {
namespace {

// Narrows the process to its first allowed processor while it lives.
class PinnedToOneProcessor {
public:
    PinnedToOneProcessor() {
#ifdef _WIN32
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &before_, &system);
        // Adding one to the complement keeps only the lowest set bit of the mask, so 0b1100
        // becomes 0b0100: the first processor the process may use.
        SetProcessAffinityMask(GetCurrentProcess(), before_ & (~before_ + 1));
#else
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &one);
                // Stopping at the first allowed processor leaves exactly one in the set.
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
#endif
    }
    // Putting back the saved set lets checks after this object's scope count every processor
    // again.
    ~PinnedToOneProcessor() {
#ifdef _WIN32
        SetProcessAffinityMask(GetCurrentProcess(), before_);
#else
        sched_setaffinity(0, sizeof before_, &before_);
#endif
    }

private:
#ifdef _WIN32
    DWORD_PTR before_ = 0;
#else
    cpu_set_t before_;
#endif
};

TEST(UsableCores, FollowsTheProcessorsTheProcessMayUse) {
    const std::size_t all = usableCores();
    EXPECT_GE(all, 1u);
    // hardware_concurrency may return 0 when unknown, so the bound is at least 1.
    EXPECT_LE(all, std::max(std::thread::hardware_concurrency(), 1u));
    {
        PinnedToOneProcessor pinned;
        EXPECT_EQ(usableCores(), 1u);
    }
    // The pin has been undone by now, so the count must match the one taken before it.
    EXPECT_EQ(usableCores(), all);
}

}  // namespace
}  // namespace pelka::fileio

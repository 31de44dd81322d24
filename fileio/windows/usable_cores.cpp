// SPDX-License-Identifier: MIT
#include "fileio/usable_cores.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace pelka::fileio {

// Counts the cores this process may run on as the set bits of its affinity mask, so a mask of
// 0b1011 gives 3.
std::size_t usableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
    // Used when the mask cannot be read or is empty; hardware_concurrency may return 0, so at
    // least 1 is returned.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace pelka::fileio

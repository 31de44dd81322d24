// SPDX-License-Identifier: MIT
#include "fileio/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace pelka::fileio {

std::size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs in this process's affinity mask; on failure it uses hardware_concurrency,
    // which may give 0, hence the floor of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace pelka::fileio

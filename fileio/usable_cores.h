// SPDX-License-Identifier: MIT
#pragma once
// How many processors this process may run on.

#include <cstddef>

namespace pelka::fileio {

// The processors the system lets this process use (its affinity mask), at
// least 1. A program started on one core of several, as a shared or busy
// machine may do, would only lose time splitting its work among threads.
std::size_t usableCores();

}  // namespace pelka::fileio

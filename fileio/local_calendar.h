// SPDX-License-Identifier: MIT
#pragma once
// The calendar of the machine's local time.

#include <cstdint>

namespace pelka::fileio {

// The calendar year before today's in local time, the survey year proposed
// when a run is set up; -1 when the local time cannot be determined.
std::int32_t previousCalendarYear();

}  // namespace pelka::fileio

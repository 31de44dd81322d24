// SPDX-License-Identifier: MIT
#include "fileio/local_calendar.h"

#include <ctime>

namespace pelka::fileio {

// The local time zone comes from the C library: <chrono>'s time zones
// (std::chrono::current_zone) are missing from the standard libraries this
// is built with (GCC 12, mingw-w64).
std::int32_t previousCalendarYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return -1;
    return local.tm_year + 1900 - 1;
}

}  // namespace pelka::fileio

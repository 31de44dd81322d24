#include "fileio/local_calendar.h"

#include <ctime>

namespace pelka::fileio {

std::int32_t previousCalendarYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return -1;
    return local.tm_year + 1900 - 1;
}

}  // namespace pelka::fileio

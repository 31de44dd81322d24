#pragma once
// The date rule of the operation-date column.

#include <string>
#include <string_view>

#include "datafiles/tables.h"

namespace pelka {

// The date that `field` holds: year, month and day separated by "/", ".",
// "／", "．" or "年"/"月" (a "日" is ignored), with ASCII or full-width
// digits and anything after the day's digits, in the years 1970 to 3000. A
// day past the month's end counts on into the next month. Year 0 when the
// field gives no date. `scratch` is the caller's reusable buffer, so that a
// run reads its dates without allocating per row.
CalendarDate readOperationDate(std::u16string_view field, std::u16string& scratch);

}  // namespace pelka

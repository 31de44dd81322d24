// SPDX-License-Identifier: MIT
#pragma once
// The date rule of the operation-date column.

#include <optional>
#include <string>
#include <string_view>

#include "datafiles/tables.h"

namespace pelka {

// The date that `field` holds: year, month and day separated by "/", ".",
// "-", "／", "．" or "年"/"月" (a "日" is ignored), with ASCII or full-width
// digits and anything after the day's digits, in the years 1970 to 3000. A
// day past the month's end counts on into the next month. Year 0 when the
// field gives no date. `scratch` is the caller's reusable buffer, so that a
// run reads its dates without allocating per row.
CalendarDate readOperationDate(std::u16string_view field, std::u16string& scratch);

// readOperationDate of the text of these CP932 bytes, read without decoding
// them when every character it looks at is ASCII or one of the two-byte
// characters dates are written with (text::Cp932Numerals); nullopt when the
// bytes must be decoded.
std::optional<CalendarDate> readCp932OperationDate(std::string_view field);
// readCp932OperationDate of any shape: the common shapes in one pass, any
// other character by character; out of line, so that the reading of the
// shape nearly every date has saves no registers for it.
std::optional<CalendarDate> readCp932OperationDateInGeneral(std::string_view field);

// readCp932OperationDate of the shapes nearly every file writes, read in one
// pass over the bytes: digits, a separator, digits, a separator, digits and
// at most a "日", then the field's end or an ASCII character other than a
// digit, the digits all ASCII or all full-width ("2024/7/1 9:30",
// "２０２４／７／１０", "2023年4月28日", "2024-07-01T09:30"). nullopt for any other shape,
// which readCp932OperationDate reads character by character.
std::optional<CalendarDate> readCommonShapeCp932Date(std::string_view field);

}  // namespace pelka

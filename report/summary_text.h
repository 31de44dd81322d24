// SPDX-License-Identifier: MIT
#pragma once
// The year's summary as text: tables laid out in columns for a terminal or a
// text file (UTF-16; the command line prints it as UTF-8), or TAB-separated
// for a spreadsheet.

#include <string>

#include "report/year_summary.h"

namespace pelka {

// Lines end in "\n". With `comparison`, every table shows this year, last
// year and the change, and the large changes are listed first.
std::u16string summaryText(const YearSummary& summary, const YearComparison* comparison = nullptr);
std::u16string summaryTsv(const YearSummary& summary, const YearComparison* comparison = nullptr);

// "2025年" or, when the year is not known, the fallback.
std::u16string yearHeading(const std::optional<std::int32_t>& year, std::u16string_view fallback);

// Columns on a terminal: two for a wide (East Asian) character, one otherwise.
std::size_t displayWidth(std::u16string_view text);

}  // namespace pelka

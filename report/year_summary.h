// SPDX-License-Identifier: MIT
#pragma once
// The year at a glance, worked out from the values of a report file: the
// hospital values, the case counts as the survey's tables with their totals,
// and the incidents by kind, onset, preventability, outcome and cause. A run
// and a report read back give the same summary, since both are the report's
// bytes. Beside last year's summary, the changes and the large ones.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_reader.h"

namespace pelka {

struct SummaryRow {
    std::u16string label;              // the code table's label without its indentation
    int level = 0;                     // 1 for a row under a heading
    std::vector<std::int64_t> counts;  // one per column of the table
    bool operator==(const SummaryRow&) const = default;
};

// A table of the summary; its last row is the total (label "計").
struct SummaryTable {
    std::u16string title;
    std::vector<std::u16string> columns;
    std::vector<SummaryRow> rows;
    bool operator==(const SummaryTable&) const = default;
};

struct HospitalValue {
    std::u16string label;  // as the main window names the field
    std::u16string value;  // as the report holds it
    bool operator==(const HospitalValue&) const = default;
};

struct YearSummary {
    std::optional<std::int32_t> surveyYear;  // when known (the run's, or from the file name)
    std::vector<HospitalValue> hospital;
    std::vector<SummaryTable> tables;  // cases first, then incidents
    std::int64_t cases = 0;            // case lines
    std::int64_t incidents = 0;        // case lines with an incident
    // From a run only (the report file holds no dates): the cases per month,
    // January first, and the months with none or far fewer than the others.
    std::optional<std::array<std::int64_t, 12>> casesPerMonth;
    std::vector<std::u16string> monthNotices;
    bool operator==(const YearSummary&) const = default;
};

// A month is pointed out when it has no case, or fewer than half the
// average of the other months once that average is at least this.
inline constexpr std::int64_t kNoticedMonthAverage = 4;

// Puts the run's cases per month into the summary, with their notices.
void addCasesPerMonth(YearSummary& summary, const std::array<std::int64_t, 12>& casesPerMonth);

// The summary of a report that has been read; the counts of the case tables
// are those of the summary value line, the incidents are counted from the
// case lines. Values the line lacks or cannot be read as numbers count 0.
YearSummary summarizeReport(const ReadReport& report);

// The survey year a report file name proposes: "RID2026.txt" is the report
// of 2025. nullopt for any other name.
std::optional<std::int32_t> surveyYearOfFileName(std::u16string_view fileName);

// A row of one table beside last year's, by the last column (the row's total).
struct ComparedRow {
    std::u16string label;
    int level = 0;
    std::int64_t now = 0, last = 0;
    bool large = false;  // halved or doubled, among rows of at least kNoticedCount
};

struct ComparedTable {
    std::u16string title;
    std::vector<ComparedRow> rows;
};

struct YearComparison {
    std::optional<std::int32_t> year, lastYear;
    std::vector<ComparedTable> tables;
    std::vector<std::u16string> notices;  // the large changes, in words
};

// A row is watched for halving or doubling once either year counts this many.
inline constexpr std::int64_t kNoticedCount = 10;

// Rows are paired by table title and label; a row only one year has counts 0
// in the other.
YearComparison compareYears(const YearSummary& now, const YearSummary& last);

}  // namespace pelka

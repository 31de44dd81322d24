// SPDX-License-Identifier: MIT
#pragma once
// Reads a report file back: the bytes this program writes, or a file of the
// same layout made by another tool or by hand. The structure is checked line
// by line and field by field, and what is wrong is listed with its line and
// report key; what could be read is handed on all the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_layout.h"
#include "settings/survey_settings.h"

namespace pelka {

inline constexpr std::size_t kSummaryValueCount = 109;
inline constexpr std::size_t kCaseLineFieldCount = 26;      // a case without an incident
inline constexpr std::size_t kIncidentLineFieldCount = 46;  // a case with one

// The keys of the two key lines, in order, cut from the key lines themselves.
const std::vector<std::string_view>& summaryKeys();
const std::vector<std::string_view>& caseLineKeys();
// Position of `key` in summaryKeys(); the key must be one of them.
std::size_t summaryIndex(std::string_view key);

// One thing wrong with a report file. `line` counts from 1; 0 is the file as
// a whole. `key` names the field, empty when the whole line is at fault.
struct ReportProblem {
    std::size_t line = 0;
    std::string_view key;
    std::u16string what;
    bool operator==(const ReportProblem&) const = default;
};

// One case line. `fields` holds all 46 fields, the incident ones empty on a
// line without an incident; `rows` the code-table row each coded field
// names (-1 for none, or for a field that holds no code).
struct ReportCase {
    std::array<std::u16string, kIncidentLineFieldCount> fields;
    std::array<std::int32_t, kIncidentLineFieldCount> rows{};
    bool hasIncident = false;
};

struct ReadReport {
    std::vector<std::u16string> summary;  // the summary values, as many as the line holds
    std::vector<ReportCase> cases;        // the case lines in file order
    std::vector<ReportProblem> problems;  // in line order; empty for a sound report
    bool ok() const { return problems.empty(); }
    // The summary value of `key`, empty when the line is short of it.
    std::u16string_view value(std::string_view key) const;
};

// The built-in survey tables, which codes are checked against and summary
// rows are named by.
const SurveySettings& surveyTables();

// Reads and checks the bytes of a report file. Codes are checked against the
// built-in survey tables.
ReadReport readReport(std::string_view bytes);

// One line per problem, "12行目 AGE: ..." and CR LF after each.
std::u16string reportProblemsText(const std::vector<ReportProblem>& problems);

}  // namespace pelka

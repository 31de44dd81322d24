// SPDX-License-Identifier: MIT
#pragma once
// The faulty rows of a run as a user can act on them: beside the error list
// itself (kept line for line), each failing item of each row with its line
// and the value found, and an overview grouped by item and value, largest
// group first, naming the table of the settings that decides.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/found_values.h"
#include "settings/survey_settings.h"

namespace pelka {

struct RowProblem {
    std::uint64_t line = 0;
    std::int32_t patientNumber = -1;
    std::u16string_view item;  // the error mark without its colon: "性別"
    std::u16string value;
    std::optional<CodeTableId> table;
};

struct ProblemGroup {
    std::u16string_view item;
    std::u16string value;
    std::uint64_t rows = 0;
    std::optional<CodeTableId> table;
};

struct RowProblems {
    std::u16string list;                 // the error list, exactly as it has always read
    std::vector<RowProblem> details;     // in file order
    std::vector<ProblemGroup> overview;  // largest first; equal sizes in order of first appearance
};

// The details of the listed rows of `found` that belong to `of`, in the order
// found: `listedNumber(row)` gives the patient number of a listed row and
// nullopt for a row not in the list.
template <class ListedNumber>
std::vector<RowProblem> problemsOf(const FoundValues& found, FoundValue::Of of, ListedNumber listedNumber) {
    std::vector<RowProblem> details;
    for (const FoundValue& v : found) {
        if (v.of != of) continue;
        const std::optional<std::int32_t> number = listedNumber(v.row);
        if (!number) continue;
        const std::u16string_view item = v.mark.starts_with(u':') ? v.mark.substr(1) : v.mark;
        details.push_back(RowProblem{v.line, *number, item, v.value, v.table});
    }
    return details;
}
std::vector<ProblemGroup> groupProblems(const std::vector<RowProblem>& details);

// The name under which the settings editor lists a code table.
std::u16string_view codeTableName(CodeTableId table);
// Why a value of the group failed, in a sentence naming the table.
std::u16string problemReason(const ProblemGroup& group);
// "性別「男」: 20000行 — 設定の「性別」のどの行の文字列とも一致しません"
std::u16string overviewLine(const ProblemGroup& group);

// The error list, an empty line, the overview and the details, lines ending in CR LF.
std::u16string problemsText(const RowProblems& problems);

}  // namespace pelka

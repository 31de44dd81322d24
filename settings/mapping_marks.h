// SPDX-License-Identifier: MIT
#pragma once
// Rows of a code table whose spellings need a second look: a row with the
// empty spelling (empty cells then match the row) and one with a spelling of
// an earlier row (the plain lookup then always stops at the earlier row).
// The texts of a row are those that stand for it (settings/row_spellings.h).

#include <string>
#include <vector>

#include "settings/survey_settings.h"

namespace pelka {

enum class MappingMarkKind { none, empty, repeated };

struct MappingMark {
    MappingMarkKind kind = MappingMarkKind::none;
    int earlierRow = -1;      // repeated: the first row that the same text stands for
    std::u16string spelling;  // repeated: that text
};

// How the rows of a table are looked up: the whole table at once, or each
// level within its group (surgical sites, incident kinds, causes), where
// rows of one text under different groups are reached each under its own.
enum class MarkScope { wholeTable, withinGroup };

// The scope the reading uses for the table.
MarkScope markScopeOf(CodeTableId table);

// One mark per row below table.rowCount(). Within groups, a row repeats only
// a row of the same group (the nearest row above it on a higher level).
std::vector<MappingMark> mappingMarks(const CodeTable& table, MarkScope scope = MarkScope::wholeTable);

}  // namespace pelka

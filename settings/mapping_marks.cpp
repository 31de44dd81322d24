// SPDX-License-Identifier: MIT
#include "settings/mapping_marks.h"

#include <map>
#include <string_view>
#include <utility>

#include "settings/label_indent.h"
#include "settings/row_spellings.h"

namespace pelka {
namespace {

// Two U+3000 anywhere make level 2, so a label with three or more also counts as level 2.
int levelOf(std::u16string_view label) {
    if (isDoublyIndentedLabel(label)) return 2;
    return isIndentedLabel(label) ? 1 : 0;
}

// Each row's group: the nearest row above it on a higher level, -1 for a top row.
std::vector<int> groupsOf(const CodeTable& table, std::size_t rows) {
    // Rows past the labels stay -1, like top rows.
    std::vector<int> groups(rows, -1);
    // lastOnLevel holds the latest row seen on each level. Meeting a row clears the deeper levels,
    // so labels A, ␣B, ␣␣C, D, ␣E give groups -1, 0, 1, -1, 3. A level-2 row directly under a
    // level-0 row finds level 1 cleared and gets -1.
    std::vector<int> lastOnLevel(3, -1);
    for (std::size_t r = 0; r < rows && r < table.labels.size(); ++r) {
        const int level = levelOf(table.labels[r]);
        groups[r] = level == 0 ? -1 : lastOnLevel[static_cast<std::size_t>(level - 1)];
        lastOnLevel[static_cast<std::size_t>(level)] = static_cast<int>(r);
        for (int below = level + 1; below < 3; ++below) lastOnLevel[static_cast<std::size_t>(below)] = -1;
    }
    return groups;
}

}  // namespace

MarkScope markScopeOf(CodeTableId table) {
    return table == CodeTableId::surgicalSite || table == CodeTableId::incidentCategory || table == CodeTableId::cause
               ? MarkScope::withinGroup
               : MarkScope::wholeTable;
}

std::vector<MappingMark> mappingMarks(const CodeTable& table, MarkScope scope) {
    const std::size_t rows = table.rowCount();
    std::vector<MappingMark> marks(rows);
    const std::vector<int> groups =
        scope == MarkScope::withinGroup ? groupsOf(table, rows) : std::vector<int>(rows, -1);
    // The key is (group, text) → the first row holding it; in wholeTable every group is -1, so the
    // key is the text alone.
    std::map<std::pair<int, std::u16string>, int> firstRowOf;
    for (std::size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        MappingMark& mark = marks[r];
        forEachTextStandingFor(table.mappings[r], [&](std::u16string_view text) {
            if (text.empty()) mark = {MappingMarkKind::empty, -1, {}};
            const int first = firstRowOf.try_emplace({groups[r], std::u16string(text)}, row).first->second;
            if (mark.kind == MappingMarkKind::empty || first == row) return;
            // The mark names the earliest earlier row. Rows "a", "b", "b\na" mark row 2 as
            // repeating row 0 with "a". A text that comes twice in one row finds its own row and
            // adds no mark.
            if (mark.kind == MappingMarkKind::none || first < mark.earlierRow)
                mark = {MappingMarkKind::repeated, first, std::u16string(text)};
        });
    }
    return marks;
}

}  // namespace pelka

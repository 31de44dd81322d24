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

// One mark per row below table.rowCount().
std::vector<MappingMark> mappingMarks(const CodeTable& table);

}  // namespace pelka

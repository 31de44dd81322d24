#pragma once
// Rows of a code table whose mapping string needs a second look: an empty
// one (empty cells then match the row) and one that repeats the spelling of
// an earlier row (the plain lookup then always stops at the earlier row).

#include <vector>

#include "settings/survey_settings.h"

namespace pelka {

enum class MappingMarkKind { none, empty, repeated };

struct MappingMark {
    MappingMarkKind kind = MappingMarkKind::none;
    int earlierRow = -1;  // repeated: the first row with the same spelling
};

// One mark per row below table.rowCount().
std::vector<MappingMark> mappingMarks(const CodeTable& table);

}  // namespace pelka

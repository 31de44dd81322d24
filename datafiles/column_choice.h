// SPDX-License-Identifier: MIT
#pragma once
// The item read at every column of a data file, and the column map that
// choosing an item for one column makes. Each item stays in the map once:
// an item chosen for a column leaves the column it had, and an item no
// column holds is read past the file's last column, where it reads empty.
// On a case line with the incidents in it, the incident block takes its
// columns as the incident map gives them: the case map chooses where it
// starts, the incident map which item each of its columns holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/column_preview.h"
#include "settings/survey_settings.h"

namespace pelka {

struct ColumnChoice {
    std::size_t column = 0;  // zero-based column of the file
    std::int32_t item = ColumnMap::kSkippedColumn;
    bool inIncidentBlock = false;       // case map: a column the incident map assigns
    std::vector<std::u16string> lines;  // what the lines read hold there
};

struct ColumnChoices {
    // Every column of the file; for the incident map of a case line, the
    // columns of the incident block.
    std::vector<ColumnChoice> columns;
    // Items no column holds (and, with a separate incident file, the case
    // map's incident block, which reads no column of the case file).
    std::vector<std::int32_t> notInFile;
};

ColumnChoices columnChoices(const SurveySettings& settings, ColumnMapKind kind, const PreviewLines& lines);

// The map's entries after `item` (or kSkippedColumn) is chosen for the
// column at position `index` of columnChoices. Inside a case line's incident
// block the number of columns is fixed, so there the item and the column's
// former item change places; making such a column 「（対象外）」 takes the
// place of a skipped column of the block, and changes nothing when there is none.
std::vector<std::int32_t> chooseColumnItem(const SurveySettings& settings, ColumnMapKind kind,
                                           const PreviewLines& lines, std::size_t index, std::int32_t item);

// The items offered for a column of this map: a case map offers the incident
// block only when the incidents are in the case file, an incident map of a
// case line never offers the linked patient number, which has no column there.
bool offersItem(const SurveySettings& settings, ColumnMapKind kind, std::int32_t item);

}  // namespace pelka

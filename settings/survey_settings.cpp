// SPDX-License-Identifier: MIT
#include "settings/survey_settings.h"

#include <algorithm>
#include <utility>

#include "settings/catalogue.h"
#include "settings/row_spellings.h"

namespace pelka {

// Swaps entry i with the one above it; i of 0 or past the end changes nothing.
void ColumnMap::moveUp(std::size_t i) {
    if (i >= 1 && i < columnItems.size()) std::swap(columnItems[i - 1], columnItems[i]);
}

// The last entry, or any index past it, has nothing below and changes nothing.
void ColumnMap::moveDown(std::size_t i) {
    if (i + 1 < columnItems.size()) std::swap(columnItems[i], columnItems[i + 1]);
}

// The index is clamped to the size, so with 3 entries an i of 10 inserts at 3, that is, appends.
void ColumnMap::insertBlank(std::size_t i) {
    columnItems.insert(columnItems.begin() + static_cast<std::ptrdiff_t>(std::min(i, columnItems.size())),
                       kSkippedColumn);
}

void ColumnMap::insertBlank() { columnItems.push_back(kSkippedColumn); }

// Only a skipped column is erased, so a column holding a real item id can never be removed here.
void ColumnMap::removeBlank(std::size_t i) {
    if (i < columnItems.size() && columnItems[i] == kSkippedColumn)
        columnItems.erase(columnItems.begin() + static_cast<std::ptrdiff_t>(i));
}

// Only rowCount() rows are scanned, so neither list is read past its end, and the first matching
// row wins over later ones.
int CodeTable::findRow(std::u16string_view value) const {
    const std::size_t rows = rowCount();
    for (std::size_t row = 0; row < rows; ++row) {
        if (standsFor(mappings[row], value)) return static_cast<int>(row);
    }
    return -1;
}

void CodeTable::setMapping(std::size_t row, std::u16string text) {
    if (row < mappings.size()) mappings[row] = std::move(text);
}

namespace {

// The identity map: with 3 names, item ids 0, 1, 2 sit in columns 0, 1, 2.
ColumnMap defaultColumnMap(std::span<const std::u16string_view> names) {
    ColumnMap map;
    for (std::size_t id = 0; id < names.size(); ++id) {
        map.itemNames.emplace_back(names[id]);
        map.columnItems.push_back(static_cast<std::int32_t>(id));
    }
    return map;
}

}  // namespace

void SurveySettings::resetToDefaults() {
    dataEncoding = DataEncoding::cp932;
    delimiter = u",";
    useIncidentFile = 0;
    formatVersion = u"4.0";
    firstRowIsHeader = 1;
    patientColumns = defaultColumnMap(patientItemNames());
    incidentColumns = defaultColumnMap(incidentItemNames());
    buildCatalogue(*this);
}

}  // namespace pelka

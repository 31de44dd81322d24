// SPDX-License-Identifier: MIT
#include "datafiles/column_choice.h"

#include <algorithm>

#include "settings/catalogue.h"

namespace pelka {
namespace {

// A useIncidentFile of 0 means the incidents sit inside the case lines rather than in a file of
// their own.
bool singleFile(const SurveySettings& settings) { return settings.useIncidentFile == 0; }

// The widest line sets the number of columns. A shorter line still gets a choice at each of those
// columns and reads empty in the ones it lacks.
std::size_t fileWidth(const PreviewLines& lines) {
    std::size_t width = 0;
    for (const auto& line : lines.lines) width = std::max(width, line.size());
    return width;
}

// Returns one text per line read. A missing column, or one past that line's end, gives an empty
// text.
std::vector<std::u16string> linesAt(const PreviewLines& lines, std::optional<std::size_t> column) {
    std::vector<std::u16string> texts;
    for (const auto& line : lines.lines)
        texts.push_back(column && *column < line.size() ? line[*column] : std::u16string());
    return texts;
}

// Keeps the list sorted by inserting at the upper bound. A skipped column is never listed as an
// item the file lacks.
void addNotInFile(std::vector<std::int32_t>& items, std::int32_t item) {
    if (item == ColumnMap::kSkippedColumn) return;
    items.insert(std::upper_bound(items.begin(), items.end(), item), item);
}

// A whole file's columns against a map of one column per entry, the case
// map's incident block taking several (or, with a separate file, none).
ColumnChoices wholeFileChoices(const SurveySettings& settings, ColumnMapKind kind, const PreviewLines& lines) {
    // Every column starts out skipped. Each map entry then puts its item on the column the preview
    // places it at. An entry with no column, no width, or a column past the file's width goes to
    // notInFile instead.
    const ColumnMap& map = kind == ColumnMapKind::patient ? settings.patientColumns : settings.incidentColumns;
    const ColumnPreview preview = previewColumns(settings, kind, lines);
    const std::size_t width = fileWidth(lines);
    ColumnChoices choices;
    for (std::size_t c = 0; c < width; ++c)
        choices.columns.push_back({c, ColumnMap::kSkippedColumn, false, linesAt(lines, c)});
    for (std::size_t j = 0; j < map.columnItems.size() && j < preview.entries.size(); ++j) {
        const std::int32_t item = map.columnItems[j];
        const PreviewEntry& entry = preview.entries[j];
        if (!entry.column || entry.columnCount == 0 || *entry.column >= width) {
            addNotInFile(choices.notInFile, item);
            continue;
        }
        choices.columns[*entry.column].item = item;
        // The block's first column holds the block item, and the columns after it are marked as
        // the incident map's. For example, a 20-column block at column 5 marks columns 6 to 24.
        for (std::size_t k = 1; k < entry.columnCount && *entry.column + k < width; ++k)
            choices.columns[*entry.column + k].inIncidentBlock = true;
    }
    return choices;
}

// The incident block of a case line: as many columns as the incident map
// has entries besides the linked number, where the case map puts the block.
ColumnChoices blockChoices(const SurveySettings& settings, const PreviewLines& lines) {
    // The block starts at the first incident entry that has a column. If no entry has one, the
    // choices are numbered 0, 1, … and all their texts are empty.
    const ColumnPreview preview = previewColumns(settings, ColumnMapKind::incident, lines);
    const auto& items = settings.incidentColumns.columnItems;
    ColumnChoices choices;
    std::size_t next = 0;
    std::optional<std::size_t> start;
    for (std::size_t j = 0; j < items.size() && j < preview.entries.size(); ++j)
        if (preview.entries[j].column) {
            start = *preview.entries[j].column;
            break;
        }
    for (std::size_t j = 0; j < items.size(); ++j) {
        // The linked patient number has no column inside a case line, so it gets no choice here.
        if (items[j] == incident_item::patientNumber) continue;
        const std::optional<std::size_t> column = start ? std::optional(*start + next) : std::nullopt;
        choices.columns.push_back({column.value_or(next), items[j], false, linesAt(lines, column)});
        ++next;
    }
    return choices;
}

std::vector<std::int32_t> chooseInBlock(const SurveySettings& settings, const PreviewLines& lines, std::size_t index,
                                        std::int32_t item) {
    ColumnChoices choices = blockChoices(settings, lines);
    std::vector<std::int32_t> at;
    for (const ColumnChoice& choice : choices.columns) at.push_back(choice.item);
    // The new item trades places with the column's former item. Choosing kSkippedColumn takes the
    // place of a skipped column of the block; if the block has none, or the item is not in the
    // block, nothing moves.
    if (index < at.size() && at[index] != item && item != incident_item::patientNumber) {
        const auto other = std::find(at.begin(), at.end(), item);
        if (other != at.end()) std::swap(*other, at[index]);
    }
    std::vector<std::int32_t> order;
    // The linked number is put back at the front whenever the incident map names any items,
    // because blockChoices left it out.
    if (!settings.incidentColumns.itemNames.empty()) order.push_back(incident_item::patientNumber);
    order.insert(order.end(), at.begin(), at.end());
    return order;
}

}  // namespace

bool offersItem(const SurveySettings& settings, ColumnMapKind kind, std::int32_t item) {
    // In single-file layout, a case map offers every item. With a separate file, it offers every
    // item except the incident block.
    if (kind == ColumnMapKind::patient) return item != patient_item::incidentBlock || singleFile(settings);
    return item != incident_item::patientNumber || !singleFile(settings);
}

ColumnChoices columnChoices(const SurveySettings& settings, ColumnMapKind kind, const PreviewLines& lines) {
    if (kind == ColumnMapKind::incident && singleFile(settings)) return blockChoices(settings, lines);
    return wholeFileChoices(settings, kind, lines);
}

// An item outside the map's names, other than kSkippedColumn, leaves the map as it is.
std::vector<std::int32_t> chooseColumnItem(const SurveySettings& settings, ColumnMapKind kind,
                                           const PreviewLines& lines, std::size_t index, std::int32_t item) {
    const ColumnMap& map = kind == ColumnMapKind::patient ? settings.patientColumns : settings.incidentColumns;
    if (item != ColumnMap::kSkippedColumn && (item < 0 || static_cast<std::size_t>(item) >= map.itemNames.size()))
        return map.columnItems;
    if (!offersItem(settings, kind, item)) return map.columnItems;
    if (kind == ColumnMapKind::incident && singleFile(settings)) return chooseInBlock(settings, lines, index, item);

    ColumnChoices choices = wholeFileChoices(settings, kind, lines);
    auto& columns = choices.columns;
    // An index past the last column, a column covered by the block, or the item the column already
    // holds also changes nothing.
    if (index >= columns.size() || columns[index].inIncidentBlock || columns[index].item == item)
        return map.columnItems;
    // The item leaves whichever column held it before and drops off the list of items the file
    // lacks, so it ends up in the map once.
    if (item != ColumnMap::kSkippedColumn) {
        for (ColumnChoice& column : columns)
            if (column.item == item) column.item = ColumnMap::kSkippedColumn;
        auto& missing = choices.notInFile;
        missing.erase(std::remove(missing.begin(), missing.end(), item), missing.end());
    }
    // The column's former item now has no column and joins the items the file lacks.
    addNotInFile(choices.notInFile, columns[index].item);
    columns[index].item = item;

    // The block's columns follow its first one; a column it now covers gives
    // its item up, one it no longer covers becomes a skipped column.
    const std::size_t blockColumns =
        settings.incidentColumns.columnItems.empty() ? 0 : settings.incidentColumns.columnItems.size() - 1;
    // The order gets one entry per column, with skipped columns included as kSkippedColumn.
    std::vector<std::int32_t> order;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::int32_t held = columns[c].item;
        order.push_back(held);
        if (kind == ColumnMapKind::patient && held == patient_item::incidentBlock && blockColumns > 0) {
            // The columns the block now covers are consumed and their items join notInFile. For
            // example, a 20-column block at column 12 consumes columns 13 to 31.
            for (std::size_t k = 1; k < blockColumns && c + 1 < columns.size(); ++k) {
                ++c;
                addNotInFile(choices.notInFile, columns[c].item);
            }
        }
    }
    // A block of no columns, or the block of a separate incident file, reads
    // nothing of this file: it goes with the items the file lacks.
    order.insert(order.end(), choices.notInFile.begin(), choices.notInFile.end());
    // Items with no column come last, in ascending order.
    return order;
}

}  // namespace pelka

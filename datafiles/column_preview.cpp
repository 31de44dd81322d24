// SPDX-License-Identifier: MIT
#include "datafiles/column_preview.h"

#include <algorithm>
#include <string_view>

#include "datafiles/file_evidence.h"
#include "datafiles/header_matching.h"
#include "fileio/file_io.h"
#include "fileio/input_file.h"
#include "settings/catalogue.h"
#include "settings/line_fields.h"
#include "text/shown_value.h"

namespace pelka {
namespace {

// The first lines are those of the file's first bytes alone: a file whose
// lines do not end where the settings say (a CP932 file read as 「Unicode」
// is one line of the whole file) costs no more to preview than any other.
// Two lines of a case file take a few hundred bytes.
constexpr std::size_t kPreviewHeadBytes = kDataFileBlockBytes;

// Picks the case map or the incident map according to the kind.
const ColumnMap& mapOf(const SurveySettings& settings, ColumnMapKind kind) {
    return kind == ColumnMapKind::patient ? settings.patientColumns : settings.incidentColumns;
}

bool singleFile(const SurveySettings& settings) { return settings.useIncidentFile == 0; }

// Gives the number of columns the incident map's entries take inside a case line.
std::size_t blockColumns(const SurveySettings& settings) { return incidentBlockFields(settings.incidentColumns); }

bool isItem(std::int32_t id, std::int32_t count) { return id >= 0 && id < count; }

// Where each case-map entry reads, walked as the case interpreter walks it.
void placePatientEntries(const SurveySettings& settings, std::vector<PreviewEntry>& entries) {
    // p advances by one for each ordinary entry and by the block's width for the block. For
    // example, items [a, block, b] with a 20-column block place a at 0, the block at 1 to 20, and
    // b at 21. With a separate incident file, the block entry gets no column and p stays where it
    // is.
    std::size_t p = 0;
    for (const std::int32_t id : settings.patientColumns.columnItems) {
        PreviewEntry entry;
        if (id != patient_item::incidentBlock) {
            entry.column = p++;
            entry.columnCount = 1;
        } else if (singleFile(settings)) {
            entry.column = p;
            entry.columnCount = blockColumns(settings);
            p += entry.columnCount;
        }
        entries.push_back(std::move(entry));
    }
}

// Incident-map entries: one column each in a separate file; inside a case
// line, the block's columns in turn, the linked number taking none.
void placeIncidentEntries(const SurveySettings& settings, std::vector<PreviewEntry>& entries) {
    const auto& items = settings.incidentColumns.columnItems;
    if (!singleFile(settings)) {
        // In a separate incident file, entry j simply reads column j.
        for (std::size_t j = 0; j < items.size(); ++j) entries.push_back({j, 1, {}, {}});
        return;
    }
    std::vector<PreviewEntry> caseEntries;
    placePatientEntries(settings, caseEntries);
    std::optional<std::size_t> blockStart;
    // The block starts where the case map's first incident-block entry is placed. If the case map
    // has no such entry, no incident entry gets a column.
    for (std::size_t j = 0; j < caseEntries.size(); ++j) {
        if (settings.patientColumns.columnItems[j] == patient_item::incidentBlock) {
            blockStart = caseEntries[j].column;
            break;
        }
    }
    const std::size_t count = blockColumns(settings);
    std::size_t next = 0;
    for (const std::int32_t id : items) {
        PreviewEntry entry;
        // The linked number gets no column. Entries beyond the block's width also get none.
        if (id != incident_item::patientNumber && blockStart && next < count) {
            entry.column = *blockStart + next++;
            entry.columnCount = 1;
        }
        entries.push_back(std::move(entry));
    }
}

// Only entries of exactly one column get sample texts. A line or column that is absent is shown as
// an empty field.
void fillTexts(const std::vector<std::vector<std::u16string>>& lines, std::vector<PreviewEntry>& entries) {
    const auto fieldAt = [&](std::size_t line, std::size_t column) {
        if (line >= lines.size() || column >= lines[line].size()) return std::u16string_view();
        return std::u16string_view(lines[line][column]);
    };
    for (PreviewEntry& entry : entries) {
        if (!entry.column || entry.columnCount != 1) continue;
        entry.firstLine = text::shownValue(fieldAt(0, *entry.column));
        entry.secondLine = text::shownValue(fieldAt(1, *entry.column));
    }
}

// Appends, in ascending id order, every item that no field claimed.
void appendUntaken(std::vector<std::int32_t>& order, std::vector<bool>& taken) {
    for (std::size_t id = 0; id < taken.size(); ++id) {
        if (!taken[id]) order.push_back(static_cast<std::int32_t>(id));
    }
}

// The linked number is marked as taken, so a header naming it is never read as the start of the
// block.
bool namesAnIncidentItem(const SurveySettings& settings, std::u16string_view field, const LearnedHeaders* learned) {
    const auto& names = settings.incidentColumns.itemNames;
    // The linked patient number has no column inside a case line.
    std::vector<bool> taken(names.size(), false);
    if (!taken.empty()) taken[incident_item::patientNumber] = true;
    return headerItem(names, field, taken, learned) >= 0;
}

}  // namespace

const std::u16string& previewedFile(const SurveySettings& settings, ColumnMapKind kind) {
    // Only the incident map of a separate incident file previews that file. Every other case
    // previews the case file.
    return kind == ColumnMapKind::incident && !singleFile(settings) ? settings.incidentFilePath
                                                                    : settings.patientFilePath;
}

// Only the first kPreviewHeadBytes of the file are read. The file's form and delimiter are decided
// from those bytes, and lines are collected only until `wanted` of them are held.
PreviewLines readPreviewLines(const SurveySettings& settings, ColumnMapKind kind, std::size_t wanted) {
    PreviewLines read;
    const fileio::InputFile file(fileio::toPath(previewedFile(settings, kind)));
    if (!file.isOpen()) {
        // When the file fails to open, only the message is set, and the status keeps its default.
        read.message = file.error();
        return read;
    }
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kPreviewHeadBytes)), '\0');
    const fileio::InputFile::Filled filled = file.readFully(0, head.data(), head.size());
    if (filled.error != 0) {
        read.status = LineReadStatus::readError;
        return read;
    }
    // The buffer is cut to the bytes actually read, so a short read never leaves trailing zero
    // bytes in the head.
    head.resize(filled.bytes);
    const DecidedForm decided = decideFileForm(head, settings.dataEncoding, settings.delimiter);
    // A refused form is reported as a read error that carries the refusal's text.
    if (decided.refused()) {
        read.status = LineReadStatus::readError;
        read.message = decided.refusal;
        return read;
    }
    const std::u16string_view delimiter = decided.form.delimiter;
    read.status = LineReadStatus::ok;
    forEachLineOfBytes(head, decided.form, [&](std::u16string_view line) {
        // Once `wanted` lines are held, the later lines are passed over.
        if (read.lines.size() == wanted) return;
        std::vector<std::u16string> fields;
        for (const std::u16string_view f : splitFields(line, delimiter)) fields.emplace_back(f);
        read.lines.push_back(std::move(fields));
    });
    return read;
}

ColumnPreview previewColumns(const SurveySettings& settings, ColumnMapKind kind, const PreviewLines& read) {
    ColumnPreview preview;
    preview.status = read.status;
    preview.message = read.message;
    // A failed read yields a preview with no entries, carrying the status and message it was
    // given.
    if (read.status != LineReadStatus::ok) return preview;
    preview.lineCount = read.lines.size();
    // The first line read serves as the header.
    if (!read.lines.empty()) preview.header = read.lines.front();
    if (kind == ColumnMapKind::patient)
        placePatientEntries(settings, preview.entries);
    else
        placeIncidentEntries(settings, preview.entries);
    fillTexts(read.lines, preview.entries);
    return preview;
}

ColumnPreview previewColumns(const SurveySettings& settings, ColumnMapKind kind) {
    // Reads the lines with readPreviewLines' default count, then previews them.
    return previewColumns(settings, kind, readPreviewLines(settings, kind));
}

namespace {

// The incident block's columns of a case line's header, where the case map
// puts the block; a column the line does not have reads as empty.
std::vector<std::u16string> blockFields(const SurveySettings& settings, const std::vector<std::u16string>& fields) {
    // Takes the header fields at the first block entry of the case map. With a separate file that
    // entry has zero columns, so the result is empty.
    std::vector<PreviewEntry> caseEntries;
    placePatientEntries(settings, caseEntries);
    std::vector<std::u16string> block;
    for (std::size_t j = 0; j < caseEntries.size(); ++j) {
        if (settings.patientColumns.columnItems[j] != patient_item::incidentBlock) continue;
        // A field past the line's end reads as empty, so the block always has its full width.
        const std::size_t start = caseEntries[j].column.value_or(0);
        for (std::size_t k = start; k < start + caseEntries[j].columnCount; ++k)
            block.push_back(k < fields.size() ? fields[k] : std::u16string());
        break;
    }
    return block;
}

std::optional<std::vector<std::int32_t>> proposeIncidentBlockOrder(const SurveySettings& settings,
                                                                   const std::vector<std::u16string>& fields,
                                                                   const LearnedHeaders* learned) {
    const ColumnMap& map = settings.incidentColumns;
    // The linked number is placed first and marked taken. Each block field is then matched only
    // against items not yet claimed, and an unmatched field gives -1.
    std::vector<bool> taken(map.itemNames.size(), false);
    std::vector<std::int32_t> order;
    if (!taken.empty()) {
        taken[incident_item::patientNumber] = true;
        order.push_back(incident_item::patientNumber);
    }
    for (const std::u16string& field : blockFields(settings, fields)) {
        const std::int32_t id = headerItem(map.itemNames, field, taken, learned);
        if (id >= 0) taken[static_cast<std::size_t>(id)] = true;
        order.push_back(id);
    }
    // No order is proposed unless every incident item was named by some field of the block.
    if (std::find(taken.begin(), taken.end(), false) != taken.end()) return std::nullopt;
    return order;
}

}  // namespace

std::optional<std::vector<std::int32_t>> proposeColumnOrder(const SurveySettings& settings, ColumnMapKind kind,
                                                            const std::vector<std::u16string>& fields,
                                                            const HeadersLearnt& learnt) {
    // With the incidents inside the case line, the incident map is proposed from the block's
    // fields alone.
    if (kind == ColumnMapKind::incident && singleFile(settings))
        return proposeIncidentBlockOrder(settings, fields, learnt.incident);
    const ColumnMap& map = mapOf(settings, kind);
    std::vector<bool> taken(map.itemNames.size(), false);
    std::vector<std::int32_t> order;
    bool named = false;
    const bool blockInLine = kind == ColumnMapKind::patient && singleFile(settings) &&
                             isItem(patient_item::incidentBlock, static_cast<std::int32_t>(taken.size()));
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The first field that names an incident item marks where the block starts. It is checked
        // before the case items, and the block can be claimed only once.
        if (blockInLine && !taken[patient_item::incidentBlock] &&
            namesAnIncidentItem(settings, fields[k], learnt.incident)) {
            taken[patient_item::incidentBlock] = true;
            named = true;
            order.push_back(patient_item::incidentBlock);
            // A block of no columns leaves this field to the case items.
            if (const std::size_t count = blockColumns(settings); count > 0) {
                // k skips the rest of the block's fields, and the loop's ++k then lands just past
                // the block.
                k += count - 1;
                continue;
            }
        }
        // An unrecognised field gives -1, which leaves that column skipped in the proposed order.
        const std::int32_t id = headerItem(map.itemNames, fields[k], taken,
                                           kind == ColumnMapKind::patient ? learnt.patient : learnt.incident);
        if (id >= 0) {
            taken[static_cast<std::size_t>(id)] = true;
            named = true;
        }
        order.push_back(id);
    }
    // A header in which no field names any item proposes nothing.
    if (!named) return std::nullopt;
    // Items no field named are appended after the file's columns, in ascending id order.
    appendUntaken(order, taken);
    return order;
}

}  // namespace pelka

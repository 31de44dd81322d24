// SPDX-License-Identifier: MIT
#pragma once
// What a data file holds at each entry of a column map, read from its first
// two lines only (the first usually holds the item names, the second the
// first case) within its first bytes, and the column order that a line of
// item names proposes. Reading here never changes the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/header_matching.h"
#include "settings/survey_settings.h"

namespace pelka {

enum class ColumnMapKind { patient, incident };

struct PreviewEntry {
    // The entry's first column (zero-based) as the interpreters read it;
    // none when the entry reads no column of the file: the incident block
    // with a separate incident file, the linked patient number inside the
    // block, an incident entry past the block's end, or a map without a block.
    std::optional<std::size_t> column;
    std::size_t columnCount = 0;  // the incident block of a case line takes several
    // The text of the first and the second line there (one column only), as
    // shown (text::shownValue: cut short, on one line).
    std::u16string firstLine;
    std::u16string secondLine;
};

struct ColumnPreview {
    LineReadStatus status = LineReadStatus::cannotOpen;
    std::string message;                 // why the file was not read (UTF-8), when known
    std::size_t lineCount = 0;           // lines read, at most two
    std::vector<std::u16string> header;  // the fields of the first line
    std::vector<PreviewEntry> entries;   // one per entry of the map, in order
};

// The file this map describes: the case file, or for the incident map the
// incident file when there is a separate one.
const std::u16string& previewedFile(const SurveySettings& settings, ColumnMapKind kind);

// The first `wanted` lines of that file (two unless asked: the item names
// and the first case) within its first 256 KB, read in the form its first
// bytes decide and split as the interpreters split them: a line longer than
// that is cut there.
struct PreviewLines {
    LineReadStatus status = LineReadStatus::cannotOpen;
    std::string message;  // why the file was not read (UTF-8), when the reader or its form says
    std::vector<std::vector<std::u16string>> lines;
};
PreviewLines readPreviewLines(const SurveySettings& settings, ColumnMapKind kind, std::size_t wanted = 2);

// The map's entries over lines already read, so that a map can be shown
// again after each change without reading the file again.
ColumnPreview previewColumns(const SurveySettings& settings, ColumnMapKind kind, const PreviewLines& lines);
ColumnPreview previewColumns(const SurveySettings& settings, ColumnMapKind kind);

// The headers learnt for the items of each map, when the caller keeps any.
struct HeadersLearnt {
    const LearnedHeaders* patient = nullptr;
    const LearnedHeaders* incident = nullptr;
};

// The column entries that the header `fields` propose: a field that names an
// item (its name or a header learnt for it, compared as headerItem compares
// them) takes that item (the first such field, when two name it);
// other fields become blank entries; items no field names follow at the end,
// where they read past the file's columns. On a case line with the incidents
// in it, the first field named like an incident item starts the incident
// block, which takes as many columns as the incident map gives it. The
// incident map of such a line keeps its size, so that the case columns after
// the block stay where they are: the linked number first, then the block's
// columns (where the case map puts the block), and only when they name every
// incident item. Nothing is proposed (nullopt) when no field names an item.
std::optional<std::vector<std::int32_t>> proposeColumnOrder(const SurveySettings& settings, ColumnMapKind kind,
                                                            const std::vector<std::u16string>& fields,
                                                            const HeadersLearnt& learnt = {});

}  // namespace pelka

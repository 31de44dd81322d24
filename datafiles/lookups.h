#pragma once
// Level-restricted lookups in hierarchical code tables. Levels come from the
// labels' U+3000 marks, never from the mapping strings.

#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

bool isTopLevelRow(const CodeTable& table, std::size_t row);       // no U+3000 in the label
bool isIndentedRow(const CodeTable& table, std::size_t row);       // at least one U+3000
bool isDoublyIndentedRow(const CodeTable& table, std::size_t row); // U+3000 U+3000 somewhere

// Among top-level rows, the last exact match; -1 when none.
int topLevelLookup(const CodeTable& table, std::u16string_view value);
// First exact match among the indented rows directly after `parent`.
int subLevelLookup(const CodeTable& table, std::u16string_view value, int parent);
// Cause level 2: scan after `parent` until a top-level row, skipping doubly indented rows.
int secondLevelLookup(const CodeTable& table, std::u16string_view value, int parent);
// Cause level 3: scan the doubly indented rows directly after `parent`.
int thirdLevelLookup(const CodeTable& table, std::u16string_view value, int parent);

}  // namespace pelka

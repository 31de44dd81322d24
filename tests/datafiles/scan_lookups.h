// SPDX-License-Identifier: MIT
#pragma once
// The level-restricted lookups written as plain scans over a code table: the
// reference that IndexedCodeTable's lookups are tested and measured against.

#include <cstddef>
#include <string_view>

#include "datafiles/lookups.h"
#include "settings/row_spellings.h"

namespace pelka::reference {

// One of the texts that stand for the row (settings/row_spellings.h).
inline bool matches(const CodeTable& table, std::size_t row, std::u16string_view value) {
    return standsFor(table.mappings[row], value);
}

inline bool isParent(const CodeTable& table, int parent) {
    return parent >= 0 && static_cast<std::size_t>(parent) < table.rowCount();
}

// Among top-level rows, the last exact match; -1 when none.
inline int topLevelLookup(const CodeTable& table, std::u16string_view value) {
    int found = -1;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (isTopLevelRow(table, row) && matches(table, row, value)) found = static_cast<int>(row);
    }
    return found;
}

// First exact match among the indented rows directly after `parent`.
inline int subLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isIndentedRow(table, row); ++row) {
        if (matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

// Cause level 2: scan after `parent` until a top-level row, skipping doubly indented rows.
inline int secondLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isIndentedRow(table, row); ++row) {
        if (!isDoublyIndentedRow(table, row) && matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

// Cause level 3: scan the doubly indented rows directly after `parent`.
inline int thirdLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isDoublyIndentedRow(table, row); ++row) {
        if (matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

}  // namespace pelka::reference

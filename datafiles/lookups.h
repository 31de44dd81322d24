#pragma once
// Level-restricted lookups in hierarchical code tables. Levels come from the
// labels' U+3000 marks, never from the mapping strings. Only rows below
// CodeTable::rowCount() take part, and a parent outside them finds nothing.

#include <string_view>
#include <vector>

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

// The same lookups (and CodeTable::findRow) answered through a hash index on
// the mapping strings, with exactly the rows the scans above would give,
// duplicate and empty mapping strings included. Built once per run; it holds
// views into `table`, which must outlive it unchanged.
class IndexedCodeTable {
public:
    IndexedCodeTable() = default;
    explicit IndexedCodeTable(const CodeTable& table);

    int findRow(std::u16string_view value) const;
    int topLevelLookup(std::u16string_view value) const;
    int subLevelLookup(std::u16string_view value, int parent) const;
    int secondLevelLookup(std::u16string_view value, int parent) const;
    int thirdLevelLookup(std::u16string_view value, int parent) const;

private:
    // The rows that carry one mapping string, in ascending order.
    struct Rows {
        int first = -1;
        int lastTopLevel = -1;
        std::vector<int> all;
        std::vector<int> singlyIndented;
    };
    const Rows* rowsOf(std::u16string_view value) const;
    Rows& addMapping(std::u16string_view mapping);
    bool isRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < indentedRunEnd_.size(); }

    // Open addressing over the distinct mapping strings: a table holds at most
    // a few hundred rows, and a lookup costs one hash and, as a rule, one compare.
    std::vector<Rows> distinct_;
    std::vector<std::u16string_view> keys_;  // the mapping string of each distinct_ entry
    std::vector<int> slots_;                 // index into distinct_, or -1; size a power of two
    std::vector<int> indentedRunEnd_;  // for row r: the first row after r that is not indented
    std::vector<int> doublyRunEnd_;    // for row r: the first row after r that is not doubly indented
};

}  // namespace pelka

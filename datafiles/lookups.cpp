#include "datafiles/lookups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "settings/label_indent.h"

namespace pelka {
namespace {

bool matches(const CodeTable& table, std::size_t row, std::u16string_view value) {
    return table.mappings[row] == value;
}

bool isParent(const CodeTable& table, int parent) {
    return parent >= 0 && static_cast<std::size_t>(parent) < table.rowCount();
}

// The first row of `rows` after `after` and before `end`, or -1.
int firstBetween(const std::vector<int>& rows, int after, int end) {
    const auto it = std::upper_bound(rows.begin(), rows.end(), after);
    return it != rows.end() && *it < end ? *it : -1;
}

// For each row r, the first row after r for which `inRun` is false (or the row count).
template <typename InRun>
std::vector<int> runEnds(std::size_t rows, InRun inRun) {
    std::vector<int> ends(rows);
    for (std::size_t r = rows; r-- > 0;) {
        const std::size_t next = r + 1;
        ends[r] = next < rows && inRun(next) ? ends[next] : static_cast<int>(next);
    }
    return ends;
}

std::uint64_t load64(const char16_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Four code units per multiplication: a lookup runs for nearly every field
// of every line, and a unit-by-unit hash would be its slowest part. The last
// four units are read as one word even where they overlap the word before.
std::size_t hashOf(std::u16string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t hash = (n + 1) * kMultiplier;
    if (n >= 4) {
        for (std::size_t k = 0; k + 4 < n; k += 4) hash = (hash ^ load64(p + k)) * kMultiplier;
        hash = (hash ^ load64(p + n - 4)) * kMultiplier;
    } else if (n > 0) {
        std::uint64_t word = p[0];
        if (n > 1) word |= static_cast<std::uint64_t>(p[1]) << 16;
        if (n > 2) word |= static_cast<std::uint64_t>(p[2]) << 32;
        hash = (hash ^ word) * kMultiplier;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Code-unit equality four units at a time, the last four read as one word
// even where they overlap the word before: mapping strings are short, and
// a call to memcmp would cost more than the comparison.
bool sameUnits(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 4) {
        for (std::size_t k = 0; k < n; ++k) {
            if (a[k] != b[k]) return false;
        }
        return true;
    }
    for (std::size_t k = 0; k + 4 < n; k += 4) {
        if (load64(a.data() + k) != load64(b.data() + k)) return false;
    }
    return load64(a.data() + n - 4) == load64(b.data() + n - 4);
}

std::size_t slotCountFor(std::size_t rows) { return std::bit_ceil(rows * 2 + 1); }

}  // namespace

bool isTopLevelRow(const CodeTable& table, std::size_t row) {
    return row < table.rowCount() && !isIndentedLabel(table.labels[row]);
}

bool isIndentedRow(const CodeTable& table, std::size_t row) {
    return row < table.rowCount() && isIndentedLabel(table.labels[row]);
}

bool isDoublyIndentedRow(const CodeTable& table, std::size_t row) {
    return row < table.rowCount() && isDoublyIndentedLabel(table.labels[row]);
}

int topLevelLookup(const CodeTable& table, std::u16string_view value) {
    int found = -1;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (isTopLevelRow(table, row) && matches(table, row, value)) found = static_cast<int>(row);
    }
    return found;
}

int subLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isIndentedRow(table, row); ++row) {
        if (matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

int secondLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isIndentedRow(table, row); ++row) {
        if (!isDoublyIndentedRow(table, row) && matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

int thirdLevelLookup(const CodeTable& table, std::u16string_view value, int parent) {
    if (!isParent(table, parent)) return -1;
    for (std::size_t row = static_cast<std::size_t>(parent) + 1; isDoublyIndentedRow(table, row); ++row) {
        if (matches(table, row, value)) return static_cast<int>(row);
    }
    return -1;
}

IndexedCodeTable::IndexedCodeTable(const CodeTable& table)
    : indentedRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isIndentedRow(table, r); })),
      doublyRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isDoublyIndentedRow(table, r); })) {
    const std::size_t rows = table.rowCount();
    slots_.assign(slotCountFor(rows), -1);
    distinct_.reserve(rows);
    keys_.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        Rows& entry = addMapping(table.mappings[r]);
        if (entry.first < 0) entry.first = row;
        if (isTopLevelRow(table, r)) entry.lastTopLevel = row;
        if (isIndentedRow(table, r) && !isDoublyIndentedRow(table, r)) entry.singlyIndented.push_back(row);
        entry.all.push_back(row);
    }
}

IndexedCodeTable::Rows& IndexedCodeTable::addMapping(std::u16string_view mapping) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(mapping) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] < 0) {
            slots_[slot] = static_cast<int>(distinct_.size());
            keys_.push_back(mapping);
            return distinct_.emplace_back();
        }
        if (sameUnits(keys_[static_cast<std::size_t>(slots_[slot])], mapping)) return distinct_[static_cast<std::size_t>(slots_[slot])];
    }
}

// The slots are never full (at least one more than twice the rows), so a
// probe always reaches an empty slot.
const IndexedCodeTable::Rows* IndexedCodeTable::rowsOf(std::u16string_view value) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(value) & mask;; slot = (slot + 1) & mask) {
        const int entry = slots_[slot];
        if (entry < 0) return nullptr;
        if (sameUnits(keys_[static_cast<std::size_t>(entry)], value)) return &distinct_[static_cast<std::size_t>(entry)];
    }
}

int IndexedCodeTable::findRow(std::u16string_view value) const {
    const Rows* rows = rowsOf(value);
    return rows ? rows->first : -1;
}

int IndexedCodeTable::topLevelLookup(std::u16string_view value) const {
    const Rows* rows = rowsOf(value);
    return rows ? rows->lastTopLevel : -1;
}

int IndexedCodeTable::subLevelLookup(std::u16string_view value, int parent) const {
    const Rows* rows = isRow(parent) ? rowsOf(value) : nullptr;
    return rows ? firstBetween(rows->all, parent, indentedRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

int IndexedCodeTable::secondLevelLookup(std::u16string_view value, int parent) const {
    const Rows* rows = isRow(parent) ? rowsOf(value) : nullptr;
    return rows ? firstBetween(rows->singlyIndented, parent, indentedRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

int IndexedCodeTable::thirdLevelLookup(std::u16string_view value, int parent) const {
    const Rows* rows = isRow(parent) ? rowsOf(value) : nullptr;
    return rows ? firstBetween(rows->all, parent, doublyRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

}  // namespace pelka

#include "datafiles/lookups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "settings/label_indent.h"
#include "text/cp932_bytes.h"

namespace pelka {
namespace {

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

std::uint64_t load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The 1 to 7 bytes at p as one word, without a call to memcpy: the first
// and the last four bytes, overlapping, or the single bytes.
std::uint64_t loadShort(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return first | static_cast<std::uint64_t>(last) << 32;
    }
    std::uint64_t word = static_cast<unsigned char>(p[0]);
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8;
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    return word;
}

// Eight bytes per multiplication: a unit-by-unit hash would be the slowest
// part of a lookup. The last eight bytes are read as one word even where
// they overlap the word before.
std::size_t hashOf(std::string_view key) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const char* p = key.data();
    const std::size_t n = key.size();
    std::uint64_t hash = (n + 1) * kMultiplier;
    if (n >= 8) {
        for (std::size_t k = 0; k + 8 < n; k += 8) hash = (hash ^ load64(p + k)) * kMultiplier;
        hash = (hash ^ load64(p + n - 8)) * kMultiplier;
    } else if (n > 0) {
        hash = (hash ^ loadShort(p, n)) * kMultiplier;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Equality eight bytes at a time, in the same way: keys are short, and a
// call to memcmp would cost more than the comparison.
bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8) return n == 0 || loadShort(a.data(), n) == loadShort(b.data(), n);
    for (std::size_t k = 0; k + 8 < n; k += 8) {
        if (load64(a.data() + k) != load64(b.data() + k)) return false;
    }
    return load64(a.data() + n - 8) == load64(b.data() + n - 8);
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

// Keeps the slots at most half full, so a probe always reaches an empty one.
void ByteKeyIndex::grow() {
    slots_.assign(slotCountFor(keys_.size() + 1), -1);
    const std::size_t mask = slots_.size() - 1;
    for (int k = 0; static_cast<std::size_t>(k) < keys_.size(); ++k) {
        std::size_t slot = hashOf(keyAt(k)) & mask;
        while (slots_[slot] >= 0) slot = (slot + 1) & mask;
        slots_[slot] = k;
    }
}

std::size_t ByteKeyHash::operator()(std::string_view key) const { return hashOf(key); }

int ByteKeyIndex::add(std::string_view key) {
    if (const int known = find(key); known >= 0) return known;
    if (slots_.size() < slotCountFor(keys_.size() + 1)) grow();
    keys_.push_back({bytes_.size(), key.size()});
    bytes_.append(key);
    const int k = static_cast<int>(keys_.size()) - 1;
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashOf(key) & mask;
    while (slots_[slot] >= 0) slot = (slot + 1) & mask;
    slots_[slot] = k;
    return k;
}

int ByteKeyIndex::find(std::string_view key) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        const int k = slots_[slot];
        if (k < 0 || sameBytes(keyAt(k), key)) return k;
    }
}

IndexedCodeTable::IndexedCodeTable(const CodeTable& table)
    : indentedRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isIndentedRow(table, r); })),
      doublyRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isDoublyIndentedRow(table, r); })) {
    const std::size_t rows = table.rowCount();
    for (std::size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        const std::u16string_view mapping = table.mappings[r];
        const auto k = static_cast<std::size_t>(texts_.add(bytesOf(mapping)));
        if (k == distinct_.size()) {
            distinct_.emplace_back();
            if (const std::optional<std::string> bytes = text::canonicalCp932Of(mapping)) {
                // Distinct texts that CP932 carries have distinct bytes.
                cp932_.add(*bytes);
                cp932Distinct_.push_back(static_cast<int>(k));
            }
        }
        Rows& entry = distinct_[k];
        if (entry.first < 0) entry.first = row;
        if (isTopLevelRow(table, r)) entry.lastTopLevel = row;
        if (isIndentedRow(table, r) && !isDoublyIndentedRow(table, r)) entry.singlyIndented.push_back(row);
        entry.all.push_back(row);
    }
}

IndexedCodeTable::Match IndexedCodeTable::matchCp932(std::string_view bytes) const {
    Match found;
    if (const int k = cp932_.find(bytes); k >= 0)
        found.rows_ = &distinct_[static_cast<std::size_t>(cp932Distinct_[static_cast<std::size_t>(k)])];
    return found;
}

int IndexedCodeTable::findRow(Match value) const { return value.rows_ ? value.rows_->first : -1; }

int IndexedCodeTable::topLevelLookup(Match value) const { return value.rows_ ? value.rows_->lastTopLevel : -1; }

int IndexedCodeTable::subLevelLookup(Match value, int parent) const {
    const Rows* rows = isRow(parent) ? value.rows_ : nullptr;
    return rows ? firstBetween(rows->all, parent, indentedRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

int IndexedCodeTable::secondLevelLookup(Match value, int parent) const {
    const Rows* rows = isRow(parent) ? value.rows_ : nullptr;
    return rows ? firstBetween(rows->singlyIndented, parent, indentedRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

int IndexedCodeTable::thirdLevelLookup(Match value, int parent) const {
    const Rows* rows = isRow(parent) ? value.rows_ : nullptr;
    return rows ? firstBetween(rows->all, parent, doublyRunEnd_[static_cast<std::size_t>(parent)]) : -1;
}

}  // namespace pelka

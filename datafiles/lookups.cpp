// SPDX-License-Identifier: MIT
#include "datafiles/lookups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "settings/label_indent.h"
#include "settings/row_spellings.h"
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

// A key's first and last eight bytes as a slot holds them: for keys of the
// same size, equal ends are equal keys up to 16 bytes.
struct Ends {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
};

Ends endsOf(const char* p, std::size_t n) {
    if (n >= 8) return {load64(p), load64(p + n - 8)};
    if (n > 0) return {loadShort(p, n), 0};
    return {};
}

// Two multiplications, the first spreading the head over all 64 bits and
// the second the head, tail and size together over the top bits, which
// choose the slot: a unit-by-unit hash would be the slowest part of a
// lookup. A key longer than 16 bytes is hashed by its size and ends alone:
// the mapping strings of a table that share both only share a first slot,
// and the probe tells them apart.
std::uint64_t hashOf(std::size_t n, Ends ends) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    return (ends.head * kMultiplier ^ ends.tail ^ n) * kMultiplier;
}

// Whether two keys of the same size, more than 16 bytes, with the same ends
// are equal, eight bytes at a time, the last eight overlapping the ones
// before: keys are short, and a call to memcmp would cost more.
bool sameMiddle(const char* a, const char* b, std::size_t n) {
    for (std::size_t k = 8; k + 16 < n; k += 8) {
        if (load64(a + k) != load64(b + k)) return false;
    }
    return load64(a + n - 16) == load64(b + n - 16);
}

std::size_t slotCountFor(std::size_t rows) { return std::bit_ceil(rows * 4 + 1); }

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

// Keeps the slots at most a quarter full, so that a probe reaches an empty
// slot soon: a second probe costs as much as the first.
void ByteKeyIndex::grow() {
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slotCountFor(begins_.size() + 1)));
    mask_ = slots_.size() - 1;
    shift_ = 64 - std::countr_zero(slots_.size());
    for (const Slot& slot : old) {
        if (slot.key >= 0) place(slot);
    }
}

void ByteKeyIndex::place(const Slot& slot) {
    std::size_t s = slotOf(hashOf(slot.size, {slot.head, slot.tail}));
    while (slots_[s].key >= 0) s = (s + 1) & mask_;
    slots_[s] = slot;
}

std::size_t ByteKeyHash::operator()(std::string_view key) const {
    return static_cast<std::size_t>(hashOf(key.size(), endsOf(key.data(), key.size())));
}

int ByteKeyIndex::add(std::string_view key) {
    if (const int known = find(key); known >= 0) return known;
    const int k = static_cast<int>(begins_.size());
    if (slots_.size() < slotCountFor(begins_.size() + 1)) grow();
    begins_.push_back(bytes_.size());
    bytes_.append(key);
    const Ends ends = endsOf(key.data(), key.size());
    place({ends.head, ends.tail, key.size(), k});
    return k;
}

template <typename SameMiddle>
int ByteKeyIndex::probe(std::size_t n, std::uint64_t head, std::uint64_t tail, std::uint64_t hash,
                        SameMiddle sameMiddle) const {
    for (std::size_t s = slotOf(hash);; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.head == head && slot.tail == tail && slot.size == n && sameMiddle(slot)) return slot.key;
        if (slot.key < 0) return -1;
    }
}

// Keys of up to 16 bytes, nearly all that are looked up, are whole in a
// slot; longer ones go apart, so that the usual probe saves no registers for
// comparing their middles.
int ByteKeyIndex::find(std::string_view key) const {
    const std::size_t n = key.size();
    if (n > 16) return findLong(key);
    const Ends ends = endsOf(key.data(), n);
    return probe(n, ends.head, ends.tail, hashOf(n, ends), [](const Slot&) { return true; });
}

int ByteKeyIndex::findLong(std::string_view key) const {
    const char* p = key.data();
    const std::size_t n = key.size();
    const Ends ends = endsOf(p, n);
    return probe(n, ends.head, ends.tail, hashOf(n, ends),
                 [&](const Slot& slot) { return sameMiddle(bytesOfKey(slot.key), p, n); });
}

IndexedCodeTable::IndexedCodeTable(const CodeTable& table)
    : indentedRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isIndentedRow(table, r); })),
      doublyRunEnd_(runEnds(table.rowCount(), [&](std::size_t r) { return isDoublyIndentedRow(table, r); })) {
    const std::size_t rows = table.rowCount();
    std::vector<std::size_t> cp932Distinct;  // for each key of cp932_, its entry in distinct_
    for (std::size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        const bool topLevel = isTopLevelRow(table, r);
        const bool singlyIndented = isIndentedRow(table, r) && !isDoublyIndentedRow(table, r);
        forEachTextStandingFor(table.mappings[r], [&](std::u16string_view text) {
            const auto k = static_cast<std::size_t>(texts_.add(bytesOf(text)));
            if (k == distinct_.size()) {
                distinct_.emplace_back();
                if (const std::optional<std::string> bytes = text::canonicalCp932Of(text)) {
                    // Distinct texts that CP932 carries have distinct bytes.
                    cp932_.add(*bytes);
                    cp932Distinct.push_back(k);
                }
            }
            // Rows come in ascending order; a row that two of its texts
            // share with each other is listed once.
            Rows& entry = distinct_[k];
            if (!entry.all.empty() && entry.all.back() == row) return;
            if (entry.first < 0) entry.first = row;
            if (topLevel) entry.lastTopLevel = row;
            if (singlyIndented) entry.singlyIndented.push_back(row);
            entry.all.push_back(row);
        });
    }
    for (const std::size_t k : cp932Distinct) cp932Rows_.push_back(&distinct_[k]);
}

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

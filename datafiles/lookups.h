// SPDX-License-Identifier: MIT
#pragma once
// Level-restricted lookups in hierarchical code tables. Levels come from the
// labels' U+3000 marks, never from the mapping strings. Only rows below
// CodeTable::rowCount() take part, and a parent outside them finds nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/survey_settings.h"

namespace pelka {

bool isTopLevelRow(const CodeTable& table, std::size_t row);        // no U+3000 in the label
bool isIndentedRow(const CodeTable& table, std::size_t row);        // at least one U+3000
bool isDoublyIndentedRow(const CodeTable& table, std::size_t row);  // U+3000 U+3000 somewhere

// The hash of the byte keys below: their size and first and last eight
// bytes, in two multiplications.
struct ByteKeyHash {
    std::size_t operator()(std::string_view key) const;
};

// Exact matches among byte strings: open addressing over the distinct keys.
// A table holds at most a few hundred rows, and a lookup runs for nearly
// every field of every line; it costs one hash and, as a rule, one probe
// that touches a single slot. A slot holds its key's size and first and last
// eight bytes, which are the whole key up to 16 bytes, so only a longer key
// reads the stored bytes between them. It stays because it is faster than
// the standard container with the same hash (bench/lookup_index_bench.cpp:
// a run's lookups over the synthetic cases, 86% of them hits; Release, GCC
// 12, a 2-core AMD EPYC machine shared with two other builds, load 1 to 3;
// median of 15 runs pinned to one core, interleaved with the build before
// the slots held the keys' ends; ns of CPU time per lookup,
// std::unordered_map as it comes and at load factor 0.25):
//   CP932 keys:  5.0 here (8.3 before), 9.5 and 11.1 std::unordered_map
//   UTF-16 keys: 5.4 here (11.0 before), 9.2 and 11.4 std::unordered_map
// Single runs ranged up to 40% above the medians. Counted by callgrind on a
// run of 100,000 CP932 cases (1.4 million lookups), the lookups took 126
// million instructions before and now about 56 million in find and some 10
// a lookup at the caller; the whole run went from 829 to 759 million.
class ByteKeyIndex {
public:
    // The number of `key` among the distinct keys, adding it if new.
    int add(std::string_view key);
    // The number of `key`, or -1.
    int find(std::string_view key) const;

private:
    // Two to a cache line. `head` and `tail` are the key's first and last
    // eight bytes, overlapping below 16 bytes; a key of fewer than 8 bytes
    // is all in `head`. An empty slot looks like the empty key with no
    // number, so a probe that meets it answers -1 either way.
    struct alignas(32) Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::size_t size = 0;
        int key = -1;  // the key's number, or -1 for an empty slot
    };
    const char* bytesOfKey(int k) const { return bytes_.data() + begins_[static_cast<std::size_t>(k)]; }
    // The slot where a probe for a key of hash `hash` starts: the hash's top
    // bits, which depend on every bit of the key's ends.
    std::size_t slotOf(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }
    // The number of the key of size `n`, first and last eight bytes `head`
    // and `tail` (as a slot holds them) and hash `hash` whose slot
    // `sameMiddle` accepts, or -1.
    template <typename SameMiddle>
    int probe(std::size_t n, std::uint64_t head, std::uint64_t tail, std::uint64_t hash, SameMiddle sameMiddle) const;
    int findLong(std::string_view key) const;
    void place(const Slot& slot);
    void grow();

    std::string bytes_;                // the keys, one after another
    std::vector<std::size_t> begins_;  // where each key starts in bytes_
    // Size a power of two, at most a quarter full; empty slots before the
    // first key, so that a lookup needs no test for an empty index (an
    // index moved from has none, and is only to be assigned or destroyed).
    std::vector<Slot> slots_ = std::vector<Slot>(2);
    std::size_t mask_ = 1;  // slots_.size() - 1
    int shift_ = 63;        // 64 - log2(slots_.size())
};

// The same lookups (and CodeTable::findRow) answered through a hash index on
// every text that stands for a row (settings/row_spellings.h: each spelling
// of its mapping string, and the unquoted value of one in quotes), with
// exactly the rows the scans above would give, texts of several rows and the
// empty one included. Built once per run; it holds
// no reference to `table`. A value comes as its text or, from a CP932 file,
// as the file's own bytes when they are in canonical form.
class IndexedCodeTable {
    struct Rows;

public:
    IndexedCodeTable() = default;
    explicit IndexedCodeTable(const CodeTable& table);
    // A move keeps the rows where they are; a copy would point into them.
    IndexedCodeTable(IndexedCodeTable&&) = default;
    IndexedCodeTable& operator=(IndexedCodeTable&&) = default;
    IndexedCodeTable(const IndexedCodeTable&) = delete;
    IndexedCodeTable& operator=(const IndexedCodeTable&) = delete;

    // The rows that carry one value, found once and asked level by level.
    class Match {
    public:
        explicit operator bool() const { return rows_ != nullptr; }

    private:
        friend class IndexedCodeTable;
        const Rows* rows_ = nullptr;
    };
    Match match(std::u16string_view value) const {
        Match found;
        if (const int k = texts_.find(bytesOf(value)); k >= 0) found.rows_ = &distinct_[static_cast<std::size_t>(k)];
        return found;
    }
    // The match of the text whose CP932 bytes are `bytes`, found without
    // decoding them; no match when they are the bytes of none.
    // Bytes that text::isCanonicalCp932 accepts match exactly as their text
    // does; any other bytes may decode to such a text all the same.
    Match matchCp932(std::string_view bytes) const {
        Match found;
        found.rows_ = cp932Rows_[static_cast<std::size_t>(std::ptrdiff_t{cp932_.find(bytes)} + 1)];
        return found;
    }

    int findRow(Match value) const { return value.rows_ ? value.rows_->first : -1; }
    int topLevelLookup(Match value) const { return value.rows_ ? value.rows_->lastTopLevel : -1; }
    int subLevelLookup(Match value, int parent) const;
    int secondLevelLookup(Match value, int parent) const;
    int thirdLevelLookup(Match value, int parent) const;

    int findRow(std::u16string_view value) const { return findRow(match(value)); }
    int topLevelLookup(std::u16string_view value) const { return topLevelLookup(match(value)); }
    int subLevelLookup(std::u16string_view value, int parent) const { return subLevelLookup(match(value), parent); }
    int secondLevelLookup(std::u16string_view value, int parent) const {
        return secondLevelLookup(match(value), parent);
    }
    int thirdLevelLookup(std::u16string_view value, int parent) const { return thirdLevelLookup(match(value), parent); }

private:
    // The rows that one text stands for, in ascending order.
    struct Rows {
        int first = -1;
        int lastTopLevel = -1;
        std::vector<int> all;
        std::vector<int> singlyIndented;
    };
    bool isRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < indentedRunEnd_.size(); }
    static std::string_view bytesOf(std::u16string_view text) {
        return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
    }

    std::vector<Rows> distinct_;  // by the number of the text in texts_
    ByteKeyIndex texts_;          // the distinct texts, as their UTF-16 bytes
    ByteKeyIndex cp932_;          // those that CP932 carries, as their CP932 bytes
    // No rows for no key, then for each key of cp932_ its entry in
    // distinct_: a key's number from cp932_ (-1 for none) plus one is its
    // place, so that a lookup takes its rows without a test.
    std::vector<const Rows*> cp932Rows_ = std::vector<const Rows*>(1);
    std::vector<int> indentedRunEnd_;  // for row r: the first row after r that is not indented
    std::vector<int> doublyRunEnd_;    // for row r: the first row after r that is not doubly indented
};

}  // namespace pelka

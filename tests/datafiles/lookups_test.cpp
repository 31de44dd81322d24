// SPDX-License-Identifier: MIT
#include "datafiles/lookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/datafiles/scan_lookups.h"
#include "text/cp932_bytes.h"

namespace pelka {
namespace {

using reference::secondLevelLookup;
using reference::subLevelLookup;
using reference::thirdLevelLookup;
using reference::topLevelLookup;

CodeTable makeTable(std::vector<std::u16string> labels, std::vector<std::u16string> mappings) {
    return CodeTable{std::move(labels), std::move(mappings)};
}

// Three levels like the cause table, with repeated and empty mapping strings.
CodeTable causeLikeTable() {
    return makeTable(
        {
            u"A: 麻酔",      // 0
            u"　1: 人",      // 1
            u"　　a: 過量",  // 2
            u"　2: 機器",    // 3
            u"　　a: 故障",  // 4
            u"　　b: 過量",  // 5
            u"B: 手術",      // 6
            u"　1: 出血",    // 7
            u"　　a: 故障",  // 8
            u"C: 不明",      // 9
        },
        {u"麻酔", u"人", u"過量", u"機器", u"故障", u"過量", u"麻酔", u"人", u"故障", u""});
}

TEST(LevelMarks, ComeFromIdeographicSpacesAnywhereInTheLabel) {
    const CodeTable table =
        makeTable({u"A: x", u"　1: y", u"　　a: z", u"B:　w", u"　c　d", u"C  e"}, {u"", u"", u"", u"", u"", u""});
    const std::vector<std::array<bool, 3>> expected = {
        {true, false, false}, {false, true, false}, {false, true, true},
        {false, true, false}, {false, true, false}, {true, false, false},
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(isTopLevelRow(table, row), expected[row][0]);
        EXPECT_EQ(isIndentedRow(table, row), expected[row][1]);
        EXPECT_EQ(isDoublyIndentedRow(table, row), expected[row][2]);
    }
    EXPECT_FALSE(isTopLevelRow(table, 6));
}

struct LookupCase {
    const char* what;
    int (*linear)(const CodeTable&, std::u16string_view, int);
    int (IndexedCodeTable::*indexed)(std::u16string_view, int) const;
    std::u16string_view value;
    int parent;
    int expected;
};

TEST(LevelLookups, RestrictTheScanToTheirLevelAndBreakTiesByDirection) {
    const CodeTable table = causeLikeTable();
    const IndexedCodeTable index(table);

    EXPECT_EQ(table.findRow(u"麻酔"), 0);
    EXPECT_EQ(index.findRow(u"麻酔"), 0);
    EXPECT_EQ(topLevelLookup(table, u"麻酔"), 6) << "last top-level match wins";
    EXPECT_EQ(index.topLevelLookup(u"麻酔"), 6);
    EXPECT_EQ(topLevelLookup(table, u"人"), -1) << "indented rows never match at the top level";
    EXPECT_EQ(index.topLevelLookup(u"人"), -1);
    EXPECT_EQ(topLevelLookup(table, u""), 9) << "an empty value matches an empty mapping string";
    EXPECT_EQ(index.topLevelLookup(u""), 9);

    using Indexed = int (IndexedCodeTable::*)(std::u16string_view, int) const;
    const Indexed sub = &IndexedCodeTable::subLevelLookup;
    const Indexed second = &IndexedCodeTable::secondLevelLookup;
    const Indexed third = &IndexedCodeTable::thirdLevelLookup;
    const std::vector<LookupCase> cases = {
        {"sub: first match under the parent", &subLevelLookup, sub, u"過量", 0, 2},
        {"sub: stops at the next top-level row", &subLevelLookup, sub, u"人", 3, -1},
        {"sub: the same text in a later group", &subLevelLookup, sub, u"人", 6, 7},
        {"sub: nothing after the last row", &subLevelLookup, sub, u"", 9, -1},
        {"second: doubly indented rows are passed over", &secondLevelLookup, second, u"過量", 0, -1},
        {"second: singly indented rows further down the group", &secondLevelLookup, second, u"機器", 0, 3},
        {"second: stops at the next top-level row", &secondLevelLookup, second, u"人", 3, -1},
        {"third: directly under its group", &thirdLevelLookup, third, u"過量", 3, 5},
        {"third: stops at the next singly indented row", &thirdLevelLookup, third, u"故障", 1, -1},
        {"third: the match of its own group, not a later one", &thirdLevelLookup, third, u"故障", 3, 4},
        {"parent below the table", &subLevelLookup, sub, u"人", -1, -1},
        {"parent beyond the table", &thirdLevelLookup, third, u"故障", 10, -1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.linear(table, c.value, c.parent), c.expected);
        EXPECT_EQ((index.*c.indexed)(c.value, c.parent), c.expected);
    }
}

TEST(LevelLookups, OnlyRowsPresentInBothListsTakePart) {
    const CodeTable moreMappings = makeTable({u"A", u"　a"}, {u"x", u"y", u"z", u"x"});
    const CodeTable moreLabels = makeTable({u"A", u"　a", u"　b", u"B"}, {u"x", u"y"});
    for (const CodeTable* table : {&moreMappings, &moreLabels}) {
        const IndexedCodeTable index(*table);
        EXPECT_EQ(topLevelLookup(*table, u"x"), 0);
        EXPECT_EQ(index.topLevelLookup(u"x"), 0);
        EXPECT_EQ(index.findRow(u"z"), -1);
        EXPECT_EQ(subLevelLookup(*table, u"y", 0), 1);
        EXPECT_EQ(index.subLevelLookup(u"y", 0), 1);
        EXPECT_EQ(subLevelLookup(*table, u"y", 2), -1);
        EXPECT_EQ(index.subLevelLookup(u"y", 2), -1);
    }
}

// The index must agree with the plain scans on any table, however the
// mapping strings repeat and whatever the two lists' lengths.
TEST(LevelLookups, IndexAgreesWithTheLinearScansOnRandomTables) {
    const std::vector<std::u16string> indents = {u"", u"　", u"　　", u"x　"};
    const std::vector<std::u16string> values = {u"", u"a", u"b", u"c", u"A", u"\"a\""};
    // Rows of one spelling and of several (the empty one among them, a
    // spelling given twice), and spellings in quotes as older settings hold.
    const std::vector<std::u16string> mappings = {u"",    u"a",    u"b",     u"c",    u"A",        u"a\nb",    u"\nc",
                                                  u"b\n", u"a\na", u"\"a\"", u"\"\"", u"c\n\"A\"", u"\"\"\"\""};
    std::mt19937 random(20110401);
    for (int round = 0; round < 300; ++round) {
        CodeTable table;
        const std::size_t labelCount = random() % 14;
        const std::size_t mappingCount = round % 5 == 0 ? random() % 14 : labelCount;
        for (std::size_t r = 0; r < labelCount; ++r) table.labels.push_back(indents[random() % indents.size()] + u"L");
        for (std::size_t r = 0; r < mappingCount; ++r) table.mappings.push_back(mappings[random() % mappings.size()]);
        const IndexedCodeTable index(table);

        for (const std::u16string& value : values) {
            ASSERT_EQ(index.findRow(value), table.findRow(value));
            ASSERT_EQ(index.topLevelLookup(value), topLevelLookup(table, value));
            for (int parent = -1; parent <= static_cast<int>(labelCount) + 1; ++parent) {
                SCOPED_TRACE(testing::Message() << "round " << round << " parent " << parent);
                ASSERT_EQ(index.subLevelLookup(value, parent), subLevelLookup(table, value, parent));
                ASSERT_EQ(index.secondLevelLookup(value, parent), secondLevelLookup(table, value, parent));
                ASSERT_EQ(index.thirdLevelLookup(value, parent), thirdLevelLookup(table, value, parent));
            }
        }
    }
}

// A slot holds a key's size and first and last eight bytes and compares the
// bytes between them only beyond 16 bytes: keys of every size around those
// bounds, each beside keys that differ from it in one byte at any place, are
// found as the keys they are and no other. Zero bytes stand in keys as well,
// for an empty slot's words are zero, and keys whose ends are the same. Keys are looked up from another buffer
// at an odd offset, and enough of them are added to make the index grow.
TEST(ByteKeyIndex, FindsEachKeyAndNoKeyOneByteAway) {
    std::mt19937 random(20240401);
    std::vector<std::string> keys;
    for (const std::size_t size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 23, 24, 25, 31, 32, 33, 40}) {
        std::string key(size, '\0');
        for (char& byte : key) byte = static_cast<char>(random() % 3 == 0 ? 0 : random());
        keys.push_back(key);
        for (std::size_t at = 0; at < size; ++at) {
            std::string near = key;
            near[at] = static_cast<char>(near[at] ^ 0x01);
            keys.push_back(near);
        }
    }
    // Keys of one repeated byte have the same ends at every size.
    for (const char byte : {'\0', 'a'}) {
        for (const std::size_t size : {1, 2, 3, 7, 8, 9, 16, 17, 18, 25}) keys.push_back(std::string(size, byte));
    }

    ByteKeyIndex index;
    std::map<std::string, int> added;
    for (std::size_t k = 0; k < keys.size(); k += 2) {
        const int number = index.add(keys[k]);
        ASSERT_EQ(number, static_cast<int>(added.size())) << "key " << k;
        added.emplace(keys[k], number);
    }
    for (const auto& [key, number] : added) EXPECT_EQ(index.add(key), number) << "an added key keeps its number";

    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string elsewhere = "x" + keys[k];
        const std::string_view key = std::string_view(elsewhere).substr(1);
        const auto known = added.find(keys[k]);
        EXPECT_EQ(index.find(key), known != added.end() ? known->second : -1)
            << "key " << k << " of " << keys[k].size() << " bytes";
    }
}

TEST(ByteKeyIndex, AnEmptyIndexFindsNothing) {
    const ByteKeyIndex index;
    for (const std::string_view key :
         {std::string_view(), std::string_view("\0", 1), std::string_view("abcdefghijklmnopq")})
        EXPECT_EQ(index.find(key), -1);
}

// Keys of every size up to 24, the sizes where the slot's words and the
// probe change (4, 8, 16) among them: each is found under its own number,
// and no key one byte away, one byte shorter or one byte longer is found.
// Looked up from another buffer that ends where the key does.
TEST(ByteKeyIndex, TellsKeysOfEverySizeUpTo24Apart) {
    std::mt19937 random(20261217);
    ByteKeyIndex index;
    std::map<std::string, int> added;
    for (std::size_t size = 0; size <= 24; ++size) {
        std::string key(size, '\0');
        for (char& byte : key) byte = static_cast<char>(random());
        added.emplace(key, index.add(key));
    }
    const auto numberOf = [&](const std::string& key) {
        const auto known = added.find(key);
        return known != added.end() ? known->second : -1;
    };
    for (const auto& [key, number] : added) {
        SCOPED_TRACE(key.size());
        const std::unique_ptr<char[]> copy(new char[key.size() + 1]);
        std::copy(key.begin(), key.end(), copy.get() + 1);
        EXPECT_EQ(index.find(std::string_view(copy.get() + 1, key.size())), number);
        std::vector<std::string> others = {key + key.substr(0, 1), key + 'x'};
        if (!key.empty()) others.push_back(key.substr(0, key.size() - 1));
        for (std::size_t at = 0; at < key.size(); ++at) {
            for (const int bit : {0x01, 0x80}) {
                std::string near = key;
                near[at] = static_cast<char>(near[at] ^ bit);
                others.push_back(near);
            }
        }
        for (const std::string& other : others) EXPECT_EQ(index.find(other), numberOf(other));
    }
}

// Mapping strings looked up by their CP932 bytes find the rows their text
// finds: short and long ones, repeated ones and the empty one. A text
// that CP932 does not carry is found by its text alone, bytes of no mapping
// string find nothing, and neither does a table made empty.
TEST(IndexedCodeTable, MatchesTheCp932BytesOfEachMappingStringAsItsText) {
    const std::vector<std::u16string> mappings = {
        u"G: 86歳～", u"1", u"3E", u"1:g(ml)",   u"b: 胸腔・縦隔",       u"E: 脊髄くも膜下硬膜外併用麻酔(CSEA)",
        u"1",         u"",  u"é",  u"x: その他", u"B: 全身麻酔（TIVA）", u"G: 86歳～",
    };
    std::vector<std::u16string> labels;
    for (std::size_t r = 0; r < mappings.size(); ++r) labels.push_back(r % 3 == 2 ? u"　子" : u"親");
    const CodeTable table = makeTable(labels, mappings);
    const IndexedCodeTable index(table);
    for (const std::u16string& mapping : mappings) {
        const std::optional<std::string> bytes = text::canonicalCp932Of(mapping);
        const IndexedCodeTable::Match byText = index.match(mapping);
        ASSERT_TRUE(byText);
        if (!bytes) {
            EXPECT_EQ(mapping, u"é");
            continue;
        }
        const IndexedCodeTable::Match byBytes = index.matchCp932(*bytes);
        ASSERT_TRUE(byBytes) << bytes->size() << " bytes";
        EXPECT_EQ(index.findRow(byBytes), index.findRow(byText));
        EXPECT_EQ(index.topLevelLookup(byBytes), index.topLevelLookup(byText));
        EXPECT_EQ(index.subLevelLookup(byBytes, 0), index.subLevelLookup(byText, 0));
    }
    for (const std::string_view none : {"2", "G: 86", "\x82\xa0", "E: nothing like a mapping string"})
        EXPECT_FALSE(index.matchCp932(none)) << none;
    const IndexedCodeTable empty;
    for (const std::string_view bytes : {"", "1", "G: 86\x8d\xce\x81\x60"}) EXPECT_FALSE(empty.matchCp932(bytes));
}

}  // namespace
}  // namespace pelka

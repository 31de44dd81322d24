// SPDX-License-Identifier: MIT
#include "settings/row_spellings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/mapping_marks.h"
#include "settings/row_path.h"
#include "settings/survey_settings.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// Each text that forEachTextStandingFor reports is copied in the order reported, so the list holds
// its own strings after the callback returns.
std::vector<std::u16string> textsOf(std::u16string_view mapping) {
    std::vector<std::u16string> texts;
    forEachTextStandingFor(mapping, [&](std::u16string_view text) { texts.emplace_back(text); });
    return texts;
}

// What stands for a row, mapping string by mapping string: each line a
// spelling, the empty line the empty cell, a spelling in quotes also its
// value as the reader now reads the quoted field.
TEST(RowSpellings, TheTextsThatStandForARow) {
    // The texts are listed in the order reported. A spelling wrapped whole in quotes comes first
    // as written, then as its unquoted value with doubled quotes reduced to one.
    struct Case {
        std::u16string_view mapping;
        std::vector<std::u16string> texts;
    };
    const std::vector<Case> cases = {
        {u"M: 男性", {u"M: 男性"}},
        {u"", {u""}},
        {u"全身麻酔（吸入）＋硬膜外\n全身麻酔（吸入）＋神経ブロック",
         {u"全身麻酔（吸入）＋硬膜外", u"全身麻酔（吸入）＋神経ブロック"}},
        {u"なし\n", {u"なし", u""}},
        {u"\nmL\n単位", {u"", u"mL", u"単位"}},
        {u" a \n a", {u" a ", u" a"}},  // nothing trimmed
        {u"\"男\"", {u"\"男\"", u"男"}},
        {u"\"ルート \"\"A\"\" 確保\"", {u"\"ルート \"\"A\"\" 確保\"", u"ルート \"A\" 確保"}},
        {u"\"\"", {u"\"\"", u""}},  // an empty quoted field reads empty
        {u"\"", {u"\""}},
        {u"\"a", {u"\"a"}},
        {u"a\"b\"", {u"a\"b\""}},  // only a spelling wrapped in quotes as a whole
        {u"x\n\"y\"", {u"x", u"\"y\"", u"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.mapping));
        EXPECT_EQ(textsOf(c.mapping), c.texts);
        // Every reported text must also pass standsFor, so the two functions cannot drift apart.
        for (const std::u16string& text : c.texts) EXPECT_TRUE(standsFor(c.mapping, text));
    }
    // "なし" has no empty line, so the empty cell does not stand for it. Neither the mapping string
    // joined by "\n" nor the lines run together count as spellings.
    EXPECT_FALSE(standsFor(u"なし", u""));
    EXPECT_FALSE(standsFor(u"a\nb", u"a\nb")) << "the joined text itself is no spelling";
    EXPECT_FALSE(standsFor(u"a\nb", u"ab"));
    EXPECT_FALSE(standsFor(u"M: 男性", u"M"));
    EXPECT_FALSE(standsFor(u"\"男\"", u"\"男"));
}

// writtenSpellings splits on "\n" and keeps empty pieces, so "" gives one empty spelling and "\n"
// gives two. joinSpellings has to restore the exact original string.
TEST(RowSpellings, WrittenSpellingsJoinBackToTheMappingString) {
    for (const std::u16string_view mapping : {u"", u"a", u"a\nb", u"\n", u"\na\n", u"\"x\"\ny"}) {
        const std::vector<std::u16string_view> spellings = writtenSpellings(mapping);
        EXPECT_EQ(joinSpellings(spellings), mapping);
    }
    EXPECT_EQ(writtenSpellings(u"a\n\nb"), (std::vector<std::u16string_view>{u"a", u"", u"b"}));
    EXPECT_EQ(writtenSpellings(u""), std::vector<std::u16string_view>{u""});
}

// withSpellingAdded appends after a "\n" unless some existing text already stands for the value.
// It returns nullopt for a value that contains a line break, which is the case canBeSpelling
// rejects.
TEST(RowSpellings, AddingASpellingKeepsTheOthers) {
    EXPECT_EQ(withSpellingAdded(u"単位", u"mL"), u"単位\nmL");
    EXPECT_EQ(withSpellingAdded(u"", u"mL"), u"\nmL") << "the empty spelling stays";
    EXPECT_EQ(withSpellingAdded(u"なし", u""), u"なし\n");
    EXPECT_EQ(withSpellingAdded(u"a\nb", u"b"), u"a\nb") << "a spelling already there is not added twice";
    EXPECT_EQ(withSpellingAdded(u"\"男\"", u"男"), u"\"男\"") << "the unquoted value already stands for it";
    EXPECT_EQ(withSpellingAdded(u"a", u"b\nc"), std::nullopt) << "a value with a line break is no spelling";
    EXPECT_TRUE(canBeSpelling(u""));
    EXPECT_FALSE(canBeSpelling(u"\n"));
}

// Rows are scanned in order. "" finds row 0 through its trailing empty line, even though row 2
// also has one. "有" and "\"有\"" both find row 1 through its quoted spelling, and the whole mapping
// string finds nothing.
TEST(RowSpellings, FindRowTakesTheFirstRowAnyOfWhoseTextsIsTheValue) {
    const CodeTable table{{u"0: なし", u"1: あり", u"2: 不明"}, {u"なし\n", u"あり\n\"有\"", u"\nなし"}};
    EXPECT_EQ(table.findRow(u"なし"), 0);
    EXPECT_EQ(table.findRow(u""), 0);
    EXPECT_EQ(table.findRow(u"有"), 1);
    EXPECT_EQ(table.findRow(u"\"有\""), 1);
    EXPECT_EQ(table.findRow(u"あり\n\"有\""), -1);
}

// A row is marked empty when any of its texts is empty, and repeated when
// one of its texts stands for an earlier row, naming the first such row
// and the text.
TEST(RowSpellings, MarksLookAtEveryTextOfARow) {
    // Row 1's trailing newline gives an empty text. Row 2's "y" repeats row 0. Row 3's "\"z\""
    // unquotes to "z", which row 1 has. Row 4's "\"\"" reads as empty, and the mark is empty even
    // though row 1 also has an empty text.
    const CodeTable table{{u"a", u"b", u"c", u"d", u"e"}, {u"x\ny", u"z\n", u"w\ny", u"\"z\"", u"q\n\"\""}};
    const std::vector<MappingMark> marks = mappingMarks(table);
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[0].kind, MappingMarkKind::none);
    EXPECT_EQ(marks[1].kind, MappingMarkKind::empty);
    EXPECT_EQ(marks[2].kind, MappingMarkKind::repeated);
    EXPECT_EQ(marks[2].earlierRow, 0);
    EXPECT_EQ(marks[2].spelling, u"y");
    EXPECT_EQ(marks[3].kind, MappingMarkKind::repeated) << "its unquoted value is a spelling of row 1";
    EXPECT_EQ(marks[3].earlierRow, 1);
    EXPECT_EQ(marks[3].spelling, u"z");
    EXPECT_EQ(marks[4].kind, MappingMarkKind::empty) << "\"\" reads as the empty cell";
    // A spelling repeated within its own row is compared with no earlier row, so it gets no mark.
    const CodeTable oneRow{{u"a"}, {u"x\nx"}};
    EXPECT_EQ(mappingMarks(oneRow)[0].kind, MappingMarkKind::none) << "a spelling given twice repeats no other row";
}

// rowPath joins the label of each enclosing group, outermost first, with " › " and drops the
// U+3000 indentation. The depth comes from the leading ideographic spaces, and the empty mappings
// list shows that only labels are read. Rows outside the table, such as 10 or -1, give "".
TEST(RowPath, NamesTheGroupsARowLiesUnder) {
    const CodeTable table{{u"1: 脳神経", u"　x: その他", u"2: 循環器", u"　a: 高血圧", u"　x: その他", u"A: 麻酔",
                           u"　1: 人", u"　　a: 過量", u"　2: 機器", u"　　a: 故障"},
                          {}};
    EXPECT_EQ(rowPath(table, 0), u"1: 脳神経");
    EXPECT_EQ(rowPath(table, 1), u"1: 脳神経 › x: その他");
    EXPECT_EQ(rowPath(table, 4), u"2: 循環器 › x: その他");
    EXPECT_EQ(rowPath(table, 7), u"A: 麻酔 › 1: 人 › a: 過量");
    EXPECT_EQ(rowPath(table, 9), u"A: 麻酔 › 2: 機器 › a: 故障");
    EXPECT_EQ(rowPath(table, 10), u"");
    EXPECT_EQ(rowPath(table, -1), u"");
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "settings/mapping_marks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/catalogue.h"

namespace pelka {
namespace {

// mappingMarks gives one mark per row. A first occurrence gets none, an empty mapping gets empty,
// and a later copy gets repeated with earlierRow set to the first row with that spelling; every
// other mark has earlierRow -1. Row 4 is marked empty, not repeated, even though row 1 is also
// empty.
TEST(MappingMarks, EmptyAndRepeatedSpellings) {
    const CodeTable table{{u"a", u"b", u"c", u"d", u"e", u"f"}, {u"x", u"", u"x", u"y", u"", u"x"}};
    const std::vector<MappingMark> marks = mappingMarks(table);
    const std::vector<MappingMarkKind> kinds = {MappingMarkKind::none,     MappingMarkKind::empty,
                                                MappingMarkKind::repeated, MappingMarkKind::none,
                                                MappingMarkKind::empty,    MappingMarkKind::repeated};
    ASSERT_EQ(marks.size(), kinds.size());
    for (std::size_t r = 0; r < kinds.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(marks[r].kind, kinds[r]);
        EXPECT_EQ(marks[r].earlierRow, kinds[r] == MappingMarkKind::repeated ? 0 : -1);
    }
}

// Looked up within their group, 開腹 under e and under f are no repeat;
// twice under one group they are.
TEST(MappingMarks, LowerLevelsRepeatOnlyWithinTheirGroup) {
    // Labels indented with U+3000 belong to the unindented row above them. Rows 1, 4 and 5 all map
    // to "開腹", and row 6 repeats row 0's "腹部".
    const CodeTable table{{u"e: 腹部", u"　1: 開腹", u"　2: 腹腔鏡", u"f: 骨盤", u"　1: 開腹", u"　2: 開腹", u"g: 他"},
                          {u"腹部", u"開腹", u"腹腔鏡", u"骨盤", u"開腹", u"開腹", u"腹部"}};
    // withinGroup compares an indented row only with rows in its own group. wholeTable compares
    // every row with all earlier rows.
    const std::vector<MappingMark> within = mappingMarks(table, MarkScope::withinGroup);
    const std::vector<MappingMark> whole = mappingMarks(table, MarkScope::wholeTable);
    const struct {
        std::size_t row;
        MappingMarkKind within, whole;
        int earlierWithin;
    } cases[] = {
        {1, MappingMarkKind::none, MappingMarkKind::none, -1},
        {4, MappingMarkKind::none, MappingMarkKind::repeated, -1},
        {5, MappingMarkKind::repeated, MappingMarkKind::repeated, 4},
        {6, MappingMarkKind::repeated, MappingMarkKind::repeated, 0},  // top rows share one group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(within[c.row].kind, c.within);
        EXPECT_EQ(whole[c.row].kind, c.whole);
        EXPECT_EQ(within[c.row].earlierRow, c.earlierWithin);
    }
    // The scope chosen for each table: surgical sites are compared within their group,
    // complications across the whole table.
    EXPECT_EQ(markScopeOf(CodeTableId::surgicalSite), MarkScope::withinGroup);
    EXPECT_EQ(markScopeOf(CodeTableId::complication), MarkScope::wholeTable);
}

// Three labels but only two mappings give two marks, so the shorter list decides the count.
TEST(MappingMarks, OnlyRowsWithBothListsAreMarked) {
    const CodeTable table{{u"a", u"b", u"c"}, {u"x", u"x"}};
    EXPECT_EQ(mappingMarks(table).size(), 2u);
}

// The default cause table repeats spellings such as "x: その他" under different groups, but it has no
// empty mapping.
TEST(MappingMarks, TheCatalogueRepeatsSomeSpellingsOnPurpose) {
    SurveySettings s;
    s.resetToDefaults();
    const std::vector<MappingMark> marks = mappingMarks(s.table(CodeTableId::cause));
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
                            [](const MappingMark& m) { return m.kind == MappingMarkKind::repeated; }));
    EXPECT_TRUE(std::none_of(marks.begin(), marks.end(),
                             [](const MappingMark& m) { return m.kind == MappingMarkKind::empty; }));
}

}  // namespace
}  // namespace pelka

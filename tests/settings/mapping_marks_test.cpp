#include "settings/mapping_marks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/catalogue.h"

namespace pelka {
namespace {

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

TEST(MappingMarks, OnlyRowsWithBothListsAreMarked) {
    const CodeTable table{{u"a", u"b", u"c"}, {u"x", u"x"}};
    EXPECT_EQ(mappingMarks(table).size(), 2u);
}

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

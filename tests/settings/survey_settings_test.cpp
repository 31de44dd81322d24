// SPDX-License-Identifier: MIT
#include "settings/survey_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/catalogue.h"

namespace pelka {
namespace {

using Items = std::vector<std::int32_t>;

// One parameterised case: the column list before an edit, the edit to apply to a map, and the list
// expected after it; `name` also becomes the test's name.
struct ColumnMapCase {
    const char* name;
    Items before;
    // Takes the map by reference so that one case can call any of moveUp, moveDown, insertBlank or
    // removeBlank on it.
    std::function<void(ColumnMap&)> edit;
    Items after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ColumnMapCase& c, std::ostream* out) { *out << c.name; }

class ColumnMapEditing : public testing::TestWithParam<ColumnMapCase> {};

// Gives the map three item names, loads the case's column list, applies the edit and compares. The
// second check shows that editing changes only the order and blanks of columnItems, never
// itemNames.
TEST_P(ColumnMapEditing, ReordersItemsAndOnlyAddsOrRemovesSkippedColumns) {
    const ColumnMapCase& c = GetParam();
    ColumnMap map;
    map.itemNames = {u"a", u"b", u"c"};
    map.columnItems = c.before;
    c.edit(map);
    EXPECT_EQ(map.columnItems, c.after);
    EXPECT_EQ(map.itemNames, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

// -1 is the entry insertBlank adds, and removeBlank drops only such entries. For example,
// moveUp(2) on {0,1,2} swaps positions 2 and 1, giving {0,2,1}; insertBlank(40) on {0,1} lies past
// the end, so it appends, giving {0,1,-1}; removeBlank(2) on {0,-1,1} points at item 1, so nothing
// changes. The final lambda turns each case's name into its test name, so the names must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnMapEditing,
    testing::Values(
        ColumnMapCase{"moveUpSwapsWithPrevious", {0, 1, 2}, [](ColumnMap& m) { m.moveUp(2); }, {0, 2, 1}},
        ColumnMapCase{"moveUpFirstDoesNothing", {0, 1, 2}, [](ColumnMap& m) { m.moveUp(0); }, {0, 1, 2}},
        ColumnMapCase{"moveUpPastEndDoesNothing", {0, 1, 2}, [](ColumnMap& m) { m.moveUp(7); }, {0, 1, 2}},
        ColumnMapCase{"moveDownSwapsWithNext", {0, -1, 2}, [](ColumnMap& m) { m.moveDown(0); }, {-1, 0, 2}},
        ColumnMapCase{"moveDownLastDoesNothing", {0, 1, 2}, [](ColumnMap& m) { m.moveDown(2); }, {0, 1, 2}},
        ColumnMapCase{"moveDownPastEndDoesNothing", {0, 1, 2}, [](ColumnMap& m) { m.moveDown(9); }, {0, 1, 2}},
        ColumnMapCase{"moveDownOnEmptyDoesNothing", {}, [](ColumnMap& m) { m.moveDown(0); }, {}},
        ColumnMapCase{"insertBlankShiftsTheRestBack", {0, 1, 2}, [](ColumnMap& m) { m.insertBlank(1); }, {0, -1, 1, 2}},
        ColumnMapCase{"insertBlankAtFront", {0, 1}, [](ColumnMap& m) { m.insertBlank(0); }, {-1, 0, 1}},
        ColumnMapCase{"insertBlankAtEndAppends", {0, 1}, [](ColumnMap& m) { m.insertBlank(2); }, {0, 1, -1}},
        ColumnMapCase{"insertBlankPastEndAppends", {0, 1}, [](ColumnMap& m) { m.insertBlank(40); }, {0, 1, -1}},
        ColumnMapCase{"insertBlankWithoutPositionAppends", {0, 1}, [](ColumnMap& m) { m.insertBlank(); }, {0, 1, -1}},
        ColumnMapCase{"insertBlankOnEmptyGivesOneBlank", {}, [](ColumnMap& m) { m.insertBlank(); }, {-1}},
        ColumnMapCase{
            "removeBlankRemovesSkippedColumn", {0, -1, 1, -1}, [](ColumnMap& m) { m.removeBlank(3); }, {0, -1, 1}},
        ColumnMapCase{"removeBlankKeepsAnItem", {0, -1, 1}, [](ColumnMap& m) { m.removeBlank(2); }, {0, -1, 1}},
        ColumnMapCase{"removeBlankPastEndDoesNothing", {0, -1}, [](ColumnMap& m) { m.removeBlank(2); }, {0, -1}}),
    [](const testing::TestParamInfo<ColumnMapCase>& info) { return std::string(info.param.name); });

// Adds one label per mapping ("label0", "label1", …) so that both lists have the same length and
// every mapping is a row.
CodeTable tableWith(std::vector<std::u16string> mappings) {
    CodeTable table;
    for (std::size_t i = 0; i < mappings.size(); ++i)
        table.labels.push_back(u"label" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    table.mappings = std::move(mappings);
    return table;
}

// "M: 男性" appears at rows 0 and 3, and findRow returns 0. Matching compares exact UTF-16 code
// units, so width, case and trailing spaces all count.
TEST(CodeTableFindRow, MatchesExactCodeUnitsOnlyAndTheFirstRowWins) {
    const CodeTable table = tableWith({u"M: 男性", u"F: 女性", u"x", u"M: 男性", u"ｘ", u""});
    EXPECT_EQ(table.findRow(u"M: 男性"), 0);
    EXPECT_EQ(table.findRow(u"F: 女性"), 1);
    EXPECT_EQ(table.findRow(u"ｘ"), 4);  // full-width differs from half-width "x"
    EXPECT_EQ(table.findRow(u""), 5);    // an empty cell finds a cleared mapping string
    EXPECT_EQ(table.findRow(u"M"), -1);
    EXPECT_EQ(table.findRow(u"M: 男性 "), -1);  // nothing is trimmed
    EXPECT_EQ(table.findRow(u"m: 男性"), -1);   // nor case-folded
    EXPECT_EQ(table.findRow(u"X"), -1);
}

// -1 means no row matched, and it is also the result for a table with no rows at all.
TEST(CodeTableFindRow, EmptyValueFindsNothingWhenNoMappingIsEmpty) {
    EXPECT_EQ(tableWith({u"a", u"b"}).findRow(u""), -1);
    EXPECT_EQ(CodeTable{}.findRow(u""), -1);
}

// rowCount is the shorter of labels and mappings. In the first table, "two" sits at mapping index
// 1, but there is no label 1, so it is not a row and findRow gives -1.
TEST(CodeTableFindRow, NeverReturnsARowMissingFromEitherList) {
    CodeTable moreMappings;
    moreMappings.labels = {u"1: one"};
    moreMappings.mappings = {u"one", u"two"};
    EXPECT_EQ(moreMappings.rowCount(), 1u);
    EXPECT_EQ(moreMappings.findRow(u"one"), 0);
    EXPECT_EQ(moreMappings.findRow(u"two"), -1);

    CodeTable moreLabels;
    moreLabels.labels = {u"1: one", u"2: two"};
    moreLabels.mappings = {u"one"};
    EXPECT_EQ(moreLabels.rowCount(), 1u);
    EXPECT_EQ(moreLabels.findRow(u"one"), 0);
}

// setMapping rewrites only the mapping string, so the old value "b" stops matching and the new one
// matches at row 1.
TEST(CodeTableSetMapping, ReplacesOneMappingAndLeavesLabelsAlone) {
    CodeTable table = tableWith({u"a", u"b", u"c"});
    const std::vector<std::u16string> labels = table.labels;
    table.setMapping(1, u"男");
    EXPECT_EQ(table.mappings, (std::vector<std::u16string>{u"a", u"男", u"c"}));
    EXPECT_EQ(table.labels, labels);
    EXPECT_EQ(table.findRow(u"男"), 1);
    EXPECT_EQ(table.findRow(u"b"), -1);

    // Index 3 equals the row count, so the call is ignored and the mappings stay as they were.
    table.setMapping(3, u"outside");
    EXPECT_EQ(table.mappings, (std::vector<std::u16string>{u"a", u"男", u"c"}));
}

// Puts non-default values into the hospital data, paths, options, column maps and code tables, so
// each check after a reset can tell reset values from kept ones.
SurveySettings customisedSettings() {
    SurveySettings s;
    s.hospital.hospitalType = 3;
    s.hospital.location = 12;
    s.hospital.beds = u"500";
    s.hospital.rotators = u"4";
    s.patientFilePath = u"/data/cases.csv";
    s.incidentFilePath = u"/data/incidents.csv";
    s.reservedText = u"kept";
    s.useIncidentFile = 1;
    s.dataEncoding = DataEncoding::utf16le;
    s.delimiter = u"\t";
    s.formatVersion = u"3.0";
    s.firstRowIsHeader = 0;
    s.patientColumns.itemNames = {u"only"};
    s.patientColumns.columnItems = {5, -1, 5};
    s.incidentColumns.columnItems = {-1};
    s.table(CodeTableId::sex).labels.push_back(u"extra");
    s.table(CodeTableId::cause).mappings = {u"x"};
    s.complicationCodes = {u"zz"};
    return s;
}

// The reset restores file options, column maps and the catalogue, but keeps the hospital data,
// both file paths and reservedText.
TEST(ResetToDefaults, SetsOptionsAndCatalogueButKeepsHospitalAndPaths) {
    SurveySettings s = customisedSettings();
    s.resetToDefaults();

    EXPECT_EQ(s.dataEncoding, DataEncoding::cp932);
    EXPECT_EQ(s.delimiter, u",");
    EXPECT_EQ(s.useIncidentFile, 0);
    EXPECT_EQ(s.formatVersion, u"4.0");
    EXPECT_EQ(s.firstRowIsHeader, 1);

    // A fresh copy is built because s was reset in place, leaving nothing else to compare the kept
    // fields against.
    const SurveySettings before = customisedSettings();
    EXPECT_EQ(s.hospital, before.hospital);
    EXPECT_EQ(s.patientFilePath, before.patientFilePath);
    EXPECT_EQ(s.incidentFilePath, before.incidentFilePath);
    EXPECT_EQ(s.reservedText, before.reservedText);

    // Every item once, in item order; the names and the catalogue are pinned
    // with the bytes of the default settings file.
    EXPECT_EQ(s.patientColumns.itemNames.size(), 28u);
    EXPECT_EQ(s.incidentColumns.itemNames.size(), 21u);
    // After a reset, position i holds item i, so every item appears exactly once in item order.
    Items identity28(28), identity21(21);
    for (int i = 0; i < 28; ++i) identity28[i] = i;
    for (int i = 0; i < 21; ++i) identity21[i] = i;
    EXPECT_EQ(s.patientColumns.columnItems, identity28);
    EXPECT_EQ(s.incidentColumns.columnItems, identity21);

    EXPECT_EQ(s.table(CodeTableId::cause).labels.front(), u"A: 麻酔管理が原因");
}

// Resetting an already reset copy must equal the first result, and the counts stay at 111 labels
// and 41 codes. This shows the lists are replaced rather than appended to.
TEST(ResetToDefaults, ReplacesListsRatherThanAppending) {
    SurveySettings once;
    once.resetToDefaults();
    SurveySettings twice = once;
    twice.resetToDefaults();
    EXPECT_EQ(twice, once);
    EXPECT_EQ(twice.table(CodeTableId::cause).labels.size(), 111u);
    EXPECT_EQ(twice.complicationCodes.size(), 41u);
}

}  // namespace
}  // namespace pelka

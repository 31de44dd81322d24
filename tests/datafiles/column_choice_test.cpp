// SPDX-License-Identifier: MIT
#include "datafiles/column_choice.h"

#include <gtest/gtest.h>

#include <numeric>

#include "settings/catalogue.h"

namespace pelka {
namespace {

// Checks how a column map is laid against a preview of a file and how choosing an item for one
// column rewrites that map. columnChoices pairs each column of the widest preview line with its
// item and the values the lines hold there, and lists the items that fall past the file.
// chooseColumnItem returns the whole new item order, which each case compares with an expected
// list built from range and joined. After each choice, expectEveryItemOnce checks that no item was
// lost or doubled.
std::vector<std::int32_t> range(std::int32_t first, std::int32_t last) {
    // Both ends are included: range(4, 9) sizes the vector 9 - 4 + 1 = 6 and fills it with 4
    // through 9.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

std::vector<std::int32_t> joined(std::vector<std::int32_t> head, const std::vector<std::int32_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

PreviewLines linesOf(std::vector<std::vector<std::u16string>> lines) {
    PreviewLines read;
    read.status = LineReadStatus::ok;
    read.lines = std::move(lines);
    return read;
}

// Each item exactly once, skipped columns anywhere.
void expectEveryItemOnce(const std::vector<std::int32_t>& order, std::size_t items) {
    // Only ids 0 to items - 1 are counted, so any number of -1 entries for skipped columns passes.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(items); ++id)
        EXPECT_EQ(std::count(order.begin(), order.end(), id), 1) << "item " << id;
}

TEST(ColumnChoice, EveryColumnOfTheFileWithItsLinesAndTheItemsItLacks) {
    SurveySettings s;
    s.resetToDefaults();
    s.useIncidentFile = 1;
    // Five lines, the last one longer than the map's first entries.
    const PreviewLines lines = linesOf({{u"番号", u"日", u"年", u"性"},
                                        {u"1", u"2025/4/1", u"40", u"M"},
                                        {u"2"},
                                        {u"3", u"", u"", u"F"},
                                        {u"4", u"", u"", u"M", u"extra"}});
    const ColumnChoices choices = columnChoices(s, ColumnMapKind::patient, lines);
    ASSERT_EQ(choices.columns.size(), 5u);  // the widest line's columns, not only the first's
    EXPECT_EQ(choices.columns[3].item, patient_item::sex);
    EXPECT_EQ(choices.columns[3].lines, (std::vector<std::u16string>{u"性", u"M", u"", u"F", u"M"}));
    EXPECT_EQ(choices.columns[4].item, 4);
    // The file is five columns wide and the default order is the identity, so items 0 to 4 sit in
    // the file and every later item counts as not in it.
    EXPECT_EQ(choices.notInFile, range(5, patient_item::count - 1));
}

TEST(ColumnChoice, ChoosingMovesTheItemAndSkipsItsOldColumn) {
    SurveySettings s;
    s.resetToDefaults();
    s.useIncidentFile = 1;
    const PreviewLines lines = linesOf({{u"a", u"b", u"c", u"d"}});
    struct Case {
        const char* what;
        std::size_t column;
        std::int32_t item;
        std::vector<std::int32_t> order;
    };
    const std::int32_t last = patient_item::count - 1;
    // The file has four columns, so map index 4 is the first slot past it: a displaced item goes
    // there, and a chosen item's old column inside the file becomes -1.
    const Case cases[] = {
        {"an item used elsewhere moves here; the one here goes past the file", 0, patient_item::sex,
         joined({patient_item::sex, 1, 2, -1, 0}, range(4, last))},
        {"（対象外）: the item goes past the file", 2, -1, joined({0, 1, -1, 3, 2}, range(4, last))},
        {"an item past the file comes in", 1, 10, joined({0, 10, 2, 3, 1}, joined(range(4, 9), range(11, last)))},
        {"the same item again changes nothing", 1, 1, range(0, last)},
        {"a column past the file changes nothing", 7, 0, range(0, last)},
        {"the incident block of a separate file is not offered", 0, patient_item::incidentBlock, range(0, last)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::int32_t> order = chooseColumnItem(s, ColumnMapKind::patient, lines, c.column, c.item);
        EXPECT_EQ(order, c.order);
        expectEveryItemOnce(order, s.patientColumns.itemNames.size());
    }
}

TEST(ColumnChoice, IncidentBlockInsideTheCaseLine) {
    SurveySettings s;
    s.resetToDefaults();
    // With 0 the incident block lives in the case line; with 1, as above, choosing the block
    // changes nothing.
    s.useIncidentFile = 0;
    const std::int32_t last = patient_item::count - 1;
    s.patientColumns.columnItems = joined({0, patient_item::incidentBlock}, range(1, last - 1));
    // Three entries span only two file columns: the leading patient number entry takes no column,
    // as the views below show.
    s.incidentColumns.columnItems = {incident_item::patientNumber, incident_item::category1, incident_item::cause1};
    const PreviewLines lines =
        linesOf({{u"番号", u"種類", u"原因", u"日", u"年"}, {u"1", u"危機的", u"x", u"d", u"9"}});

    const ColumnChoices cases = columnChoices(s, ColumnMapKind::patient, lines);
    ASSERT_EQ(cases.columns.size(), 5u);
    EXPECT_EQ(cases.columns[1].item, patient_item::incidentBlock);
    EXPECT_TRUE(cases.columns[2].inIncidentBlock);
    // The block at map index 1 covers file columns 1 and 2, so file column 3 reads map index 2,
    // which holds item 1.
    EXPECT_EQ(cases.columns[3].item, 1);

    // The incident map's view is the block's two columns.
    const ColumnChoices block = columnChoices(s, ColumnMapKind::incident, lines);
    ASSERT_EQ(block.columns.size(), 2u);
    // The incident view counts its columns from the block's start but reports each one's file
    // column, here 1.
    EXPECT_EQ(block.columns[0].column, 1u);
    EXPECT_EQ(block.columns[1].item, incident_item::cause1);
    EXPECT_EQ(block.columns[1].lines, (std::vector<std::u16string>{u"原因", u"x"}));

    // Inside the block the number of columns is fixed: items change places.
    EXPECT_EQ(chooseColumnItem(s, ColumnMapKind::incident, lines, 0, incident_item::cause1),
              (std::vector<std::int32_t>{0, incident_item::cause1, incident_item::category1}));
    // With no -1 in the block, neither skipping a column nor choosing the patient number entry,
    // which has no column, changes the map.
    EXPECT_EQ(chooseColumnItem(s, ColumnMapKind::incident, lines, 0, -1), s.incidentColumns.columnItems);
    EXPECT_EQ(chooseColumnItem(s, ColumnMapKind::incident, lines, 0, incident_item::patientNumber),
              s.incidentColumns.columnItems);
    SurveySettings withBlank = s;
    // With a -1 already in the block, choosing -1 for column 0 swaps it with category1, so the
    // block keeps its width.
    withBlank.incidentColumns.columnItems = {0, incident_item::category1, -1};
    EXPECT_EQ(chooseColumnItem(withBlank, ColumnMapKind::incident, lines, 0, -1),
              (std::vector<std::int32_t>{0, -1, incident_item::category1}));

    // A column of the block is chosen in the incident map, not here.
    EXPECT_EQ(chooseColumnItem(s, ColumnMapKind::patient, lines, 2, patient_item::sex), s.patientColumns.columnItems);
    // Moving the block: its old columns become skipped ones, the columns it
    // now covers give their items up.
    const std::vector<std::int32_t> moved =
        chooseColumnItem(s, ColumnMapKind::patient, lines, 3, patient_item::incidentBlock);
    // The block now covers file columns 3 and 4, so map index 4 already lies past the five-column
    // file, and items 1 onward all sit there.
    EXPECT_EQ(moved, joined({0, -1, -1, patient_item::incidentBlock}, range(1, last - 1)));
    expectEveryItemOnce(moved, s.patientColumns.itemNames.size());
}

}  // namespace
}  // namespace pelka

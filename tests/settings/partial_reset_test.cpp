// SPDX-License-Identifier: MIT
#include "settings/partial_reset.h"

#include <gtest/gtest.h>

namespace pelka {
namespace {

// Resetting one table restores only that table. Resetting the complication table also restores
// complicationCodes, while the edit to position survives.
TEST(PartialReset, OneTableLeavesTheOthers) {
    SurveySettings s;
    s.resetToDefaults();
    // This copy of the defaults is the reference for the comparisons, which relies on
    // SurveySettings being copyable and comparable with ==.
    const SurveySettings defaults = s;
    s.table(CodeTableId::sex).setMapping(0, u"男");
    s.table(CodeTableId::complication).setMapping(1, u"破裂");
    s.complicationCodes[1] = u"?";
    s.table(CodeTableId::position).setMapping(0, u"仰臥位");

    resetTableToDefaults(s, CodeTableId::sex);
    resetTableToDefaults(s, CodeTableId::complication);
    EXPECT_EQ(s.table(CodeTableId::sex), defaults.table(CodeTableId::sex));
    EXPECT_EQ(s.table(CodeTableId::complication), defaults.table(CodeTableId::complication));
    EXPECT_EQ(s.complicationCodes, defaults.complicationCodes);
    EXPECT_EQ(s.table(CodeTableId::position).mappings[0], u"仰臥位");
}

// With false, resetColumnMapToDefaults restores only the patient columns; the incident map keeps
// its extra blank column and the delimiter stays ";". With true, it restores the incident map.
TEST(PartialReset, OneColumnMapLeavesTheOtherAndTheOptions) {
    SurveySettings s;
    s.resetToDefaults();
    const SurveySettings defaults = s;
    s.patientColumns.insertBlank(0);
    s.patientColumns.moveDown(1);
    s.incidentColumns.insertBlank();
    s.delimiter = u";";

    resetColumnMapToDefaults(s, false);
    EXPECT_EQ(s.patientColumns, defaults.patientColumns);
    EXPECT_EQ(s.incidentColumns.columnItems.size(), defaults.incidentColumns.columnItems.size() + 1);
    EXPECT_EQ(s.delimiter, u";");
    resetColumnMapToDefaults(s, true);
    EXPECT_EQ(s.incidentColumns, defaults.incidentColumns);
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "datafiles/incident_file_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelka {
namespace {

// The built-in incident order reads the patient number from the first
// column. A number in quotes is read as the reader unquotes it, so its text
// lives in the split fields, not in the line.
TEST(IncidentFileLines, TheFirstLineHoldsAnIncidentOnlyWithADigitInItsNumberColumn) {
    SurveySettings settings;
    settings.resetToDefaults();
    const IncidentFileLines lines(settings, u",");
    const struct {
        std::u16string line;
        std::uint64_t lineNumber;
        bool holds;
    } cases[] = {
        {u"", 1, false},
        {u"", 2, false},
        {u"対応患者番号,偶発症種類１", 1, false},
        {u"\"12\",A: 危機的偶発症", 1, true},
        {u"\"患者 \"\"番号\"\"\",種類", 1, false},
        {u"\"1\"\"2\",A", 1, true},
        {u"番号,種類", 2, true},
    };
    for (const auto& c : cases) EXPECT_EQ(lines.holdsIncident(c.line, c.lineNumber), c.holds) << "case " << &c - cases;
}

}  // namespace
}  // namespace pelka

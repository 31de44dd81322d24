// SPDX-License-Identifier: MIT
#include "report/report_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text/cp932.h"

namespace pelka {
namespace {

// Converts a UTF-16 line to UTF-8, so expectations can be written as plain literals and failures
// print readably.
std::string utf8(std::u16string_view s) { return text::toUtf8(s); }

// Pins each fixed key line's byte size, its count of "_" separators and both of its ends,
// including the closing CR LF, so an added or dropped key changes a checked value.
TEST(KeyLines, HaveTheirByteLengthsKeyCountsAndLineEnds) {
    EXPECT_EQ(kSummaryKeyLine.size(), 974u);
    EXPECT_EQ(std::count(kSummaryKeyLine.begin(), kSummaryKeyLine.end(), '_'), 108);
    EXPECT_TRUE(kSummaryKeyLine.starts_with("HOSPITAL_LOCATION_BEDS_"));
    EXPECT_TRUE(kSummaryKeyLine.ends_with("_aTOTAL_maker_product_ver_FileFormatVersion\r\n"));

    EXPECT_EQ(kCaseKeyLine.size(), 319u);
    EXPECT_EQ(std::count(kCaseKeyLine.begin(), kCaseKeyLine.end(), '_'), 45);
    EXPECT_TRUE(kCaseKeyLine.starts_with("AGE_SEX_ASAPS_PART1_PART2_"));
    EXPECT_TRUE(kCaseKeyLine.ends_with("_x_postscript1_postscript2_postscript3\r\n"));
}

// "未選択" (0) is no choice, like -1.
TEST(HospitalChoices, AcceptOnlyChosenEntriesOfTheLists) {
    // Each tuple holds a hospital type, a location and whether the pair counts as chosen: 6/8
    // passes, while 0, -1, type 7 and location 9 each fail on either side.
    const std::tuple<std::int32_t, std::int32_t, bool> cases[] = {
        {1, 1, true},   {6, 8, true},   {0, 0, false}, {0, 1, false}, {1, 0, false},
        {-1, 1, false}, {1, -1, false}, {7, 1, false}, {1, 9, false},
    };
    for (const auto& [type, location, accepted] : cases) {
        HospitalInfo h;
        h.hospitalType = type;
        h.location = location;
        // Streaming the pair names the failing case, since every case is checked under the one
        // test.
        EXPECT_EQ(hospitalChoicesMade(h), accepted) << type << "/" << location;
    }
}

TEST(StaffSums, AddInSinglePrecision) {
    HospitalInfo h;
    h.fullTimeSpecialists = u"2";
    h.fullTimeAnaesthetists = u"3";
    h.partTimeAnaesthetists = u"0.5";
    h.rotators = u"1";
    // The subtotal 2 + 3 + 0.5 = 5.5 leaves out the rotators; the total adds their 1 for 6.5, and
    // both values are exact in float, so == is sound here.
    EXPECT_EQ(staffSums(h).subtotal, 5.5f);
    EXPECT_EQ(staffSums(h).total, 6.5f);

    HospitalInfo notNumbers;
    notNumbers.fullTimeSpecialists = u"abc";
    notNumbers.fullTimeAnaesthetists = u"２";  // a full-width digit ends the number at once
    notNumbers.rotators = u"1e1";
    // "abc" and the full-width digit each add 0, so the subtotal is 0; "1e1" is read with its
    // exponent as 10, which only the total includes.
    EXPECT_EQ(staffSums(notNumbers).subtotal, 0.0f);
    EXPECT_EQ(staffSums(notNumbers).total, 10.0f);
}

// The default settings supply the surgical-site table that the summary value line is built with.
SurveySettings defaults() {
    SurveySettings s;
    s.resetToDefaults();
    return s;
}

// Empty case tallies make every count field on the line zero, which is what zeros() stands for.
std::string valueLine(const HospitalInfo& h, std::size_t cases) {
    std::u16string line;
    appendSummaryValueLine(h, cases, CaseTallies{}, defaults().table(CodeTableId::surgicalSite), line);
    return utf8(line);
}

// Gives n "0_" pieces, each zero count followed by its separator.
std::string zeros(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "0_";
    return out;
}

TEST(SummaryValueLine, WritesHospitalTextsAsTypedAndTheComputedValues) {
    HospitalInfo h;
    h.hospitalType = 3;
    h.location = 4;
    h.beds = u"500_床";  // hospital texts are not escaped
    h.annualOperations = u"abc";
    h.stoppedCases = u"１２件";
    h.fullTimeSpecialists = u"2";
    h.fullTimeAnaesthetists = u"3";
    h.partTimeAnaesthetists = u"0.5";
    h.rotators = u"1";
    // The type is written as its number and location 4 as the letter "d"; the texts go out as
    // typed, so the "_" in "500_床" adds a piece, and the staff sums appear as 5.5 and 6.5.
    EXPECT_EQ(valueLine(h, 5),
              "3_d_500_床_abc_17_１２件_2_3_0.5_5.5_1_6.5_" + zeros(93) + "Morvinsoft_PelkaBook_1.0_4.0");
}

TEST(SummaryValueLine, UnchosenEntriesAndEmptyTexts) {
    HospitalInfo h;  // "未選択" in both lists, every text empty
    // Location 0 is written as the list's "未選択" entry and type 0 as 0; empty staff texts still
    // give sums written with one decimal, "0.0".
    EXPECT_EQ(valueLine(h, 0), "0_未選択___0_____0.0__0.0_" + zeros(93) + "Morvinsoft_PelkaBook_1.0_4.0");
}

TEST(SummaryValueLine, RoundsTheStaffSumsAsSinglePrecisionValues) {
    HospitalInfo h;
    h.hospitalType = 1;
    h.location = 8;
    h.fullTimeSpecialists = u"0.15";  // 0.15f lies above 0.15, the double below it
    h.rotators = u"abc";
    // Rounded to one decimal, 0.15f gives "0.2" for both sums, since rotators "abc" adds nothing
    // yet is still written as typed.
    EXPECT_TRUE(valueLine(h, 0).starts_with("1_h___0__0.15___0.2_abc_0.2_")) << valueLine(h, 0);
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "report/hospital_counts.h"

#include <gtest/gtest.h>

#include "report/report_layout.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// A count is what the report's decimal reading takes whole: digits with at
// most one point. Everything else would be written as typed and count 0.
TEST(CountText, IsDigitsWithAtMostOnePoint) {
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"0", true},   {u"450", true},  {u"1.5", true},  {u"12.", true}, {u".5", true},
        {u"", false},   {u"abc", false}, {u"6人", false}, {u"３", false}, {u"1.2.3", false},
        {u"-1", false}, {u" 3", false},  {u"3 ", false},  {u".", false},  {u"1e3", false},
    };
    for (const auto& [text, isCount] : cases) EXPECT_EQ(isCountText(text), isCount) << text::toUtf8(text);
}

TEST(CountText, TheFirstFaultyFieldIsNamedInTheWindowsOrder) {
    HospitalInfo h{1, 1, u"450", u"3000", u"0", u"2", u"4", u"1.5", u"1"};
    EXPECT_EQ(firstFaultyCount(h), std::nullopt);
    h.rotators = u"";
    h.partTimeAnaesthetists = u"6人";
    EXPECT_EQ(firstFaultyCount(h), u"非常勤麻酔科医");
    h.stoppedCases = u"x";
    EXPECT_EQ(firstFaultyCount(h), u"供給停止症例数");
}

// Each count up to what its field of the report holds as typed: nine digits
// before the point (ANESTHESIA adds the 32-bit supply-stop count to the
// cases), four for the staff counts, whose single-precision sums are written
// with one decimal. One more digit stops the run with the field's message,
// where it once wrote "inf" or a supply-stop count cut to 2147483647.
TEST(CountText, EveryCountStaysWithinWhatItsReportFieldHolds) {
    using Field = std::u16string HospitalInfo::*;
    const std::u16string digits39 = u"1" + std::u16string(38, u'0');
    const std::tuple<Field, std::u16string, std::optional<std::u16string_view>> cases[] = {
        {&HospitalInfo::beds, u"999999999", std::nullopt},
        {&HospitalInfo::beds, u"0000999999999.5", std::nullopt},  // leading zeros count for nothing
        {&HospitalInfo::beds, u"1000000000", u"病床数"},
        {&HospitalInfo::annualOperations, u"1000000000", u"年間手術数"},
        {&HospitalInfo::stoppedCases, u"999999999", std::nullopt},
        {&HospitalInfo::stoppedCases, u"2147483648", u"供給停止症例数"},
        {&HospitalInfo::stoppedCases, digits39, u"供給停止症例数"},
        {&HospitalInfo::fullTimeSpecialists, u"9999.9", std::nullopt},
        {&HospitalInfo::fullTimeSpecialists, u"10000", u"常勤専門医"},
        {&HospitalInfo::fullTimeSpecialists, digits39, u"常勤専門医"},
        {&HospitalInfo::fullTimeAnaesthetists, u"10000.0", u"常勤麻酔科医"},
        {&HospitalInfo::partTimeAnaesthetists, u"09999", std::nullopt},
        {&HospitalInfo::partTimeAnaesthetists, u"12345.6", u"非常勤麻酔科医"},
        {&HospitalInfo::rotators, digits39 + u".5", u"ローテーター"},
    };
    for (const auto& [field, text, faulty] : cases) {
        HospitalInfo h{1, 1, u"450", u"3000", u"0", u"2", u"4", u"1.5", u"1"};
        h.*field = text;
        EXPECT_EQ(firstFaultyCount(h), faulty) << text::toUtf8(text);
    }

    // At the bounds every value is written exactly: ANESTHESIA, SUBTOTAL and TOTAL.
    const HospitalInfo most{1, 1, u"999999999", u"999999999", u"999999999", u"9999.9", u"9999.9", u"9999.9", u"9999.9"};
    ASSERT_EQ(firstFaultyCount(most), std::nullopt);
    std::u16string line;
    SurveySettings settings;
    settings.resetToDefaults();
    appendSummaryValueLine(most, 5, CaseTallies{}, settings.table(CodeTableId::surgicalSite), line);
    EXPECT_TRUE(text::toUtf8(line).starts_with(
        "1_a_999999999_999999999_1000000004_999999999_9999.9_9999.9_9999.9_29999.7_9999.9_39999.6_"))
        << text::toUtf8(line).substr(0, 120);
}

}  // namespace
}  // namespace pelka

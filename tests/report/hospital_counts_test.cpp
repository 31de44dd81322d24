#include "report/hospital_counts.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelka

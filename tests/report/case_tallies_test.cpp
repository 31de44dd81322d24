// SPDX-License-Identifier: MIT
#include "report/case_tallies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp932.h"

namespace pelka {
namespace {

// Converts a UTF-16 message to UTF-8 so that EXPECT_EQ compares readable std::string values and
// prints them when a check fails.
std::string utf8(std::u16string_view s) { return text::toUtf8(s); }

// A case that every counter group accepts.
PatientRecord countable() {
    // Each field sits at an index the tests treat as valid. For example, AGE 4 with SEX 0 lands at
    // ageBySex[4 * 2 + 0] = 8.
    PatientRecord r;
    r.AGE = 4;
    r.SEX = 0;
    r.ASAPS = 7;
    r.PART2 = 2;
    r.POSITION = 0;
    r.ANESTHESIA = 0;
    return r;
}

// Rows go into the table in the given order, because tallyCases reports the first unusable row.
// The counts land in `tallies` through the reference, so a caller can inspect them even after a
// message.
std::optional<std::string> tallyMessage(const std::vector<PatientRecord>& rows, CaseTallies& tallies) {
    PatientTable t;
    for (const PatientRecord& r : rows) t.append(r);
    const auto message = tallyCases(t, tallies);
    if (!message) return std::nullopt;
    return utf8(*message);
}

// Row one has AGE 2 and SEX 1, so it counts at 2 * 2 + 1 = 5. Row two counts at 4 * 2 + 0 = 8. The
// other groups see both rows at the same index, so they hold 2.
TEST(TallyCases, CountsAgeBySexAtAgeTimesTwoPlusSex) {
    PatientRecord r = countable();
    r.AGE = 2;  // "C: ～5歳"
    r.SEX = 1;  // "F: 女性"
    CaseTallies tallies;
    EXPECT_EQ(tallyMessage({r, countable()}, tallies), std::nullopt);
    EXPECT_EQ(tallies.ageBySex[5], 1);  // Cf
    EXPECT_EQ(tallies.ageBySex[8], 1);  // Em
    EXPECT_EQ(tallies.asaPs[7], 2);
    EXPECT_EQ(tallies.site[2], 2);
    EXPECT_EQ(tallies.position[0], 2);
    EXPECT_EQ(tallies.method[0], 2);
}

TEST(TallyCases, TellsTheFirstUnusableIndexInRowAndCheckOrder) {
    struct Case {
        const char* what;
        std::vector<PatientRecord> rows;
        const char* message;
    };
    // The fold expression applies each change to a fresh countable record, left to right. A later
    // change to the same field wins.
    const auto with = [](auto... changes) {
        PatientRecord r = countable();
        (changes(r), ...);
        return r;
    };
    // Each factory returns a setter closure that captures its value, so a case reads as
    // with(age(-1), method(-1)).
    const auto age = [](std::int32_t v) { return [v](PatientRecord& r) { r.AGE = v; }; };
    const auto sex = [](std::int32_t v) { return [v](PatientRecord& r) { r.SEX = v; }; };
    const auto asa = [](std::int32_t v) { return [v](PatientRecord& r) { r.ASAPS = v; }; };
    const auto site = [](std::int32_t v) { return [v](PatientRecord& r) { r.PART2 = v; }; };
    const auto position = [](std::int32_t v) { return [v](PatientRecord& r) { r.POSITION = v; }; };
    const auto method = [](std::int32_t v) { return [v](PatientRecord& r) { r.ANESTHESIA = v; }; };
    // Where two fields are bad, only the message of the check made first is expected: age, then
    // method, then ASA-PS, then position, with site also before position. The upper cases use the
    // first value past each group: ASA-PS 12, site 58, position 6 and method 9. asaPs[11],
    // site[57], position[5] and method[8] are all filled in the test further down.
    const Case cases[] = {
        {"age before method", {with(age(-1), method(-1))}, "年齢区分の計数で予期せぬエラーです"},
        {"sex beyond its two rows", {with(sex(2))}, "年齢区分の計数で予期せぬエラーです"},
        {"method before ASA-PS", {with(method(-1), asa(-1))}, "麻酔法の計数で予期せぬエラーです"},
        {"ASA-PS before position", {with(asa(-1), position(-1))}, "ASAPSの計数で予期せぬエラーです"},
        {"ASA-PS beyond its group", {with(asa(12))}, "ASAPSの計数で予期せぬエラーです"},
        {"site before position", {with(site(-1), position(-1))}, "手術部位の計数で予期せぬエラーです"},
        {"site beyond the 58 rows", {with(site(58))}, "手術部位の計数で予期せぬエラーです"},
        {"position", {with(position(6))}, "手術体位の計数で予期せぬエラーです"},
        {"an earlier row first", {with(position(-1)), with(age(-1))}, "手術体位の計数で予期せぬエラーです"},
        {"method beyond its group", {with(method(9))}, "麻酔法の計数で予期せぬエラーです"},
    };
    // Fresh tallies for each case keep counts from an earlier case out of this one.
    for (const Case& c : cases) {
        CaseTallies tallies;
        EXPECT_EQ(tallyMessage(c.rows, tallies), c.message) << c.what;
    }
}

TEST(TallyCases, NeverCountsAnIndexIntoAnotherCounter) {
    PatientRecord sexTwo = countable();
    sexTwo.AGE = 0;
    // Taken as 0 * 2 + 2, this would count at index 2. The test requires a message instead and
    // that slot must stay 0.
    sexTwo.SEX = 2;  // 0 * 2 + 2 would be Bm
    CaseTallies tallies;
    EXPECT_TRUE(tallyMessage({sexTwo}, tallies).has_value());
    EXPECT_EQ(tallies.ageBySex[2], 0);
}

// Each value must end in '_'. For example, "1_0_" gives {"1", "0"}. Text after the last '_' is
// dropped and fails the check below.
std::vector<std::string> values(const std::u16string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(u'_', start)) != std::u16string::npos; start = end + 1)
        out.push_back(utf8(line.substr(start, end - start)));
    EXPECT_EQ(start, line.size()) << "every value is followed by _";
    return out;
}

// The default settings supply the surgical-site code table, which decides which site rows are
// written.
SurveySettings defaults() {
    SurveySettings s;
    s.resetToDefaults();
    return s;
}

// 93 = 14 age-by-sex values + 3 sums, then 12 ASA-PS values + 1 sum, 45 sites + 1 sum, 6 positions
// + 1 sum and 9 methods + 1 sum.
TEST(AppendTallyValues, NoCasesGiveNinetyThreeZeros) {
    std::u16string line;
    appendTallyValues(CaseTallies{}, defaults().table(CodeTableId::surgicalSite), line);
    EXPECT_EQ(values(line), std::vector<std::string>(93, "0"));
}

TEST(AppendTallyValues, WritesGroupsWithSumsAndOnlyTheIndentedSites) {
    CaseTallies t;
    t.ageBySex[0] = 1;   // Am
    t.ageBySex[5] = 2;   // Cf
    t.ageBySex[13] = 4;  // Gf
    t.asaPs[11] = 3;
    t.site[0] = 5;   // heading "a: 脳神経・脳血管": neither written nor summed
    t.site[2] = 6;   // "　2: 開頭", the second site value
    t.site[57] = 7;  // "　1: 全例" under "x: その他", the last one
    t.position[5] = 8;
    t.method[8] = 9;
    std::u16string line;
    appendTallyValues(t, defaults().table(CodeTableId::surgicalSite), line);

    // Am ... Gf, then TOTALm, TOTALf, gTOTAL
    std::vector<std::string> expected = {"1", "0", "0", "0", "0", "2", "0", "0", "0", "0", "0", "0", "0", "4"};
    // The male total takes the even indices (1). The female total takes indices 5 and 13 (2 + 4 =
    // 6). The grand total is 7.
    expected.insert(expected.end(), {"1", "6", "7"});
    for (int i = 0; i < 11; ++i) expected.push_back("0");
    expected.insert(expected.end(), {"3", "3"});
    // Only 45 of the 58 site rows are written. site[2] is the second written value and site[57] is
    // the last. The heading's 5 is left out, so the sum is 6 + 7 = 13.
    std::vector<std::string> sites(45, "0");
    sites[1] = "6";
    sites[44] = "7";
    expected.insert(expected.end(), sites.begin(), sites.end());
    expected.push_back("13");
    // Six position values with [5] = 8, followed by their sum.
    expected.insert(expected.end(), {"0", "0", "0", "0", "0", "8", "8"});
    // Nine method values with [8] = 9, followed by their sum.
    for (int i = 0; i < 8; ++i) expected.push_back("0");
    expected.insert(expected.end(), {"9", "9"});
    EXPECT_EQ(values(line), expected);
}

}  // namespace
}  // namespace pelka

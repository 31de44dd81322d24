// SPDX-License-Identifier: MIT
// The year beside last year, the survey year of a file name, and the
// summary laid out as text and as TAB-separated values.
#include "report/year_summary.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report/summary_text.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// Converts test strings to UTF-8 so that gtest failure messages print them readably.
std::string utf8(std::u16string_view s) { return text::toUtf8(s); }

// Builds a one-column table from labelled counts and appends a "計" row holding their sum. For
// example, rows {3: 10, 1: 90} give a final row of 100. The middle field of each row is always 0
// here.
SummaryTable oneColumn(std::u16string title, const std::vector<std::pair<std::u16string, std::int64_t>>& rows) {
    SummaryTable t{std::move(title), {u"症例数"}, {}};
    std::int64_t total = 0;
    for (const auto& [label, n] : rows) t.rows.push_back({label, 0, {n}}), total += n;
    t.rows.push_back({u"計", 0, {total}});
    return t;
}

// The first table holds a single row equal to `cases`, so its total is the year's case count. The
// second table is built from the `asa` rows, so tests can vary them without changing that total.
YearSummary yearOf(std::int32_t year, std::int64_t cases,
                   const std::vector<std::pair<std::u16string, std::int64_t>>& asa) {
    YearSummary s;
    s.surveyYear = year;
    s.tables.push_back(oneColumn(u"年齢区分・性別", {{u"E: ～65歳", cases}}));
    s.tables.push_back(oneColumn(u"ＡＳＡ-ＰＳ", asa));
    return s;
}

TEST(YearSummaryTest, LargeChangesArePointedOutAndSmallOnesAreNot) {
    struct Case {
        std::string what;
        std::int64_t now, last;
        bool large;
    };
    const std::vector<Case> cases = {
        {"halved", 10, 20, true},           {"less than half", 4, 20, true},
        {"doubled", 20, 10, true},          {"up by half", 15, 10, false},
        {"down by a third", 14, 21, false}, {"doubled but small", 8, 4, false},
        {"new and large", 12, 0, true},     {"gone", 0, 10, true},
        {"gone and small", 0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row "1" takes up the remainder of 100 in both years, so the total case count never
        // changes. That way no total-change notice muddies the check for the row "3" notice.
        const YearComparison cmp = compareYears(yearOf(2025, 100, {{u"3", c.now}, {u"1", 100 - c.now}}),
                                                yearOf(2024, 100, {{u"3", c.last}, {u"1", 100 - c.last}}));
        ASSERT_EQ(cmp.tables.size(), 2u);
        // Row "3" is listed first in both years, so it stays at index 0 of the second table.
        const ComparedRow& row = cmp.tables[1].rows[0];
        EXPECT_EQ(row.label, u"3");
        EXPECT_EQ(row.now, c.now);
        EXPECT_EQ(row.last, c.last);
        EXPECT_EQ(row.large, c.large);
        const bool told = std::any_of(cmp.notices.begin(), cmp.notices.end(), [](const std::u16string& n) {
            return n.find(u"「ＡＳＡ-ＰＳ」の「3」") != std::u16string::npos;
        });
        EXPECT_EQ(told, c.large);
        EXPECT_FALSE(cmp.tables[1].rows.back().large) << "the total is judged by the case count alone";
    }
}

TEST(YearSummaryTest, TotalCasesChangingByMoreThanAThirdIsPointedOut) {
    struct Case {
        std::int64_t now, last;
        bool told;
    };
    // The cases bracket a one-third change around 100: 133 and 67 pass quietly, while 134 and 66
    // (a change of 34) are reported. A rise from 0 is reported, but 0 to 0 is not.
    for (const Case& c : std::vector<Case>{{100, 100, false},
                                           {133, 100, false},
                                           {134, 100, true},
                                           {67, 100, false},
                                           {66, 100, true},
                                           {5, 0, true},
                                           {0, 0, false}}) {
        const YearComparison cmp = compareYears(yearOf(2025, c.now, {}), yearOf(2024, c.last, {}));
        const bool told = !cmp.notices.empty() && cmp.notices[0].starts_with(u"症例数の合計が");
        EXPECT_EQ(told, c.told) << c.now << " after " << c.last;
    }
    const YearComparison cmp = compareYears(yearOf(2025, 50, {}), yearOf(2024, 100, {}));
    ASSERT_FALSE(cmp.notices.empty());
    EXPECT_EQ(cmp.notices[0], u"症例数の合計が前年の100件から50件に変わりました（3分の1を超える変化です）。");
}

// Row "2" exists only last year. It must appear after this year's rows and before the total row,
// with 0 for this year.
TEST(YearSummaryTest, RowsOnlyLastYearHadAreShownWithNothingThisYear) {
    YearSummary now = yearOf(2025, 10, {{u"1", 10}});
    YearSummary last = yearOf(2024, 10, {{u"1", 5}, {u"2", 5}});
    const YearComparison cmp = compareYears(now, last);
    const std::vector<ComparedRow>& rows = cmp.tables[1].rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].label, u"2");
    EXPECT_EQ(rows[1].now, 0);
    EXPECT_EQ(rows[1].last, 5);
    EXPECT_EQ(rows[2].label, u"計");
}

TEST(YearSummaryTest, AMonthWithoutCasesOrFarFewerIsPointedOut) {
    struct Case {
        std::string what;
        std::array<std::int64_t, 12> months;
        std::vector<std::u16string> notices;
    };
    // A month is compared with the average of the other eleven months. A month of 4 against an
    // average of 10 falls below half and is reported; 5 is exactly half and is not. When counts
    // are small, only empty months are reported: March's 1 stays silent. An all-zero year reports
    // nothing.
    const std::vector<Case> cases = {
        {"even", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {}},
        {"March missing", {10, 10, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {u"3月の症例がありません。"}},
        {"a low month",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 4},
         {u"12月の症例は4件で、ほかの月の平均（10件）の半分に届きません。"}},
        {"just half", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5}, {}},
        {"few cases: only empty months count", {3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 0}, {u"12月の症例がありません。"}},
        {"no case at all", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YearSummary s;
        addCasesPerMonth(s, c.months);
        EXPECT_EQ(s.casesPerMonth, c.months);
        EXPECT_EQ(s.monthNotices, c.notices);
    }
}

TEST(YearSummaryTest, TheFileNameProposesTheSurveyYear) {
    // A name RIDyyyy.txt proposes year yyyy minus one, after stripping a path with either
    // separator. The extension may be upper case, but the prefix must be exactly "RID", followed
    // by four digits and nothing else.
    EXPECT_EQ(surveyYearOfFileName(u"RID2026.txt"), 2025);
    EXPECT_EQ(surveyYearOfFileName(u"C:\\報告\\RID2025.TXT"), 2024);
    EXPECT_EQ(surveyYearOfFileName(u"/home/a/RID2000.txt"), 1999);
    for (const std::u16string_view other :
         {u"RID26.txt", u"rid2026.txt", u"RID2026.csv", u"RIDabcd.txt", u"RID2026 (1).txt"})
        EXPECT_EQ(surveyYearOfFileName(other), std::nullopt) << utf8(other);
}

// Only lines ending in '\n' are collected; any text after the last newline is dropped.
std::vector<std::u16string> linesOf(const std::u16string& text) {
    std::vector<std::u16string> lines;
    for (std::size_t start = 0, end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(YearSummaryTest, TextTablesLineUpTheirNumbersAndTsvHasACellPerColumn) {
    YearSummary s = yearOf(2025, 1234, {{u"1", 1000}, {u"1E", 234}});
    s.tables[0] = {
        u"年齢区分・性別",
        {u"男性", u"女性", u"計"},
        {{u"A: ～1カ月", 0, {1, 22, 23}}, {u"G: 86歳～", 0, {1000, 211, 1211}}, {u"計", 0, {1001, 233, 1234}}}};
    const std::vector<std::u16string> text = linesOf(summaryText(s));
    EXPECT_EQ(text[0], u"報告ファイルの集計（2025年）");
    // Each row of a table ends at the same column, whatever its label's characters.
    std::size_t tables = 0;
    // Each table title line is followed by its header, and every line until the next blank one
    // must match the header's display width.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u"ＡＳＡ-ＰＳ" && text[i] != u"年齢区分・性別") continue;
        ++tables;
        const std::size_t width = displayWidth(text[i + 1]);
        for (std::size_t j = i + 1; j < text.size() && !text[j].empty(); ++j)
            EXPECT_EQ(displayWidth(text[j]), width) << utf8(text[j]);
    }
    EXPECT_EQ(tables, 2u);
    const std::u16string tsv = summaryTsv(s);
    EXPECT_NE(
        tsv.find(
            u"年齢区分・性別\n区分\t男性\t女性\t計\nA: ～1カ月\t1\t22\t23\nG: 86歳～\t1000\t211\t1211\n計\t1001\t233\t1234\n"),
        std::u16string::npos)
        << utf8(tsv);
    // Last year lacks row "1E". The comparison should therefore show 0 for last year, a signed
    // +234 difference and a large-change mark. Row "1" is unchanged, so it shows 0 and an empty
    // mark cell.
    const YearComparison cmp = compareYears(s, yearOf(2024, 1234, {{u"1", 1000}}));
    const std::u16string compared = summaryTsv(s, &cmp);
    EXPECT_NE(
        compared.find(u"ＡＳＡ-ＰＳ\n区分\t2025年\t2024年\t増減\t\n1\t1000\t1000\t0\t\n1E\t234\t0\t+234\t大きな変化\n"),
        std::u16string::npos)
        << utf8(compared);
}

}  // namespace
}  // namespace pelka

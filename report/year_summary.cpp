// SPDX-License-Identifier: MIT
#include "report/year_summary.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "report/case_line_fields.h"
#include "settings/label_indent.h"

namespace pelka {
namespace {

const SurveySettings& catalogue() { return surveyTables(); }

// Any character other than a digit, including a sign or a space, makes the whole value 0, and
// empty text also gives 0: "12" is 12, " 12" is 0.
std::int64_t countOf(std::u16string_view text) {
    std::int64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::u16string decimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

std::u16string shownLabel(std::u16string_view label) { return std::u16string(trimIdeographicSpaces(label)); }

// A doubly indented label gives 2, an indented one 1, anything else 0.
int levelOf(std::u16string_view label) { return isDoublyIndentedLabel(label) ? 2 : isIndentedLabel(label) ? 1 : 0; }

// Sums only level-0 rows, so indented rows are not counted twice; a sites heading already holds
// the sum of its items.
SummaryRow totalRow(const SummaryTable& table) {
    SummaryRow total{u"計", 0, std::vector<std::int64_t>(table.columns.size(), 0)};
    for (const SummaryRow& row : table.rows)
        if (row.level == 0)
            for (std::size_t c = 0; c < row.counts.size(); ++c) total.counts[c] += row.counts[c];
    return total;
}

// A one-column table of the summary values from `firstKey` on, one per row
// of `table`.
SummaryTable flatTable(const ReadReport& report, std::u16string title, CodeTableId table, std::string_view firstKey) {
    // Summary values are read by position: row r reads report.summary[first + r], and an index
    // past the end reads as 0.
    SummaryTable out{std::move(title), {u"症例数"}, {}};
    const std::size_t first = summaryIndex(firstKey);
    const std::vector<std::u16string>& labels = catalogue().table(table).labels;
    for (std::size_t row = 0; row < labels.size(); ++row) {
        const std::size_t at = first + row;
        out.rows.push_back(
            {shownLabel(labels[row]), 0, {at < report.summary.size() ? countOf(report.summary[at]) : 0}});
    }
    out.rows.push_back(totalRow(out));
    return out;
}

SummaryTable ageBySex(const ReadReport& report) {
    SummaryTable out{u"年齢区分・性別", {}, {}};
    const std::vector<std::u16string>& sexes = catalogue().table(CodeTableId::sex).labels;
    for (const std::u16string& sex : sexes) {
        const std::u16string_view text = trimIdeographicSpaces(sex);
        // With no space in the label, find returns npos and npos + 1 wraps to 0, so the whole
        // label is kept.
        out.columns.emplace_back(text.substr(text.find(u' ') + 1));  // "M: 男性" → "男性"
    }
    out.columns.push_back(u"計");
    // The values are age-major, with one value per sex inside each age class: with two sexes, age
    // 3 and sex 1 read first + 7.
    const std::size_t first = summaryIndex("Am");
    const std::vector<std::u16string>& ages = catalogue().table(CodeTableId::ageClass).labels;
    for (std::size_t age = 0; age < ages.size(); ++age) {
        SummaryRow row{shownLabel(ages[age]), 0, {}};
        std::int64_t sum = 0;
        for (std::size_t sex = 0; sex < sexes.size(); ++sex) {
            const std::size_t at = first + age * sexes.size() + sex;
            row.counts.push_back(at < report.summary.size() ? countOf(report.summary[at]) : 0);
            sum += row.counts.back();
        }
        row.counts.push_back(sum);
        out.rows.push_back(std::move(row));
    }
    out.rows.push_back(totalRow(out));
    return out;
}

// The site items under their headings; a heading counts the items under it.
SummaryTable sites(const ReadReport& report) {
    // Headings take no summary value; only an indented item advances `at`, and its count is added
    // both to its own row and to the latest heading.
    SummaryTable out{u"手術部位", {u"症例数"}, {}};
    std::size_t at = summaryIndex("CRANIOTOMY");
    std::size_t heading = 0;
    for (const std::u16string& label : catalogue().table(CodeTableId::surgicalSite).labels) {
        if (!isIndentedLabel(label)) {
            heading = out.rows.size();
            out.rows.push_back({shownLabel(label), 0, {0}});
            continue;
        }
        const std::int64_t count = at < report.summary.size() ? countOf(report.summary[at]) : 0;
        ++at;
        out.rows.push_back({shownLabel(label), 1, {count}});
        out.rows[heading].counts[0] += count;
    }
    out.rows.push_back(totalRow(out));
    return out;
}

// Incidents counted from the case lines by the row `field` names. Headings
// are always shown, the rows under them only when they count.
SummaryTable incidentTable(const ReadReport& report, std::u16string title, CodeTableId table, std::string_view key,
                           std::string_view lowerKey = {}) {
    const std::vector<std::string_view>& keys = caseLineKeys();
    const auto field = [&](std::string_view k) {
        return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), k) - keys.begin());
    };
    const std::vector<std::u16string>& labels = catalogue().table(table).labels;
    std::vector<std::int64_t> counts(labels.size(), 0);
    const std::size_t upper = field(key);
    const std::size_t lower = lowerKey.empty() ? upper : field(lowerKey);
    // Only cases with an incident count. Each case adds one to its upper row and, for two-key
    // tables, one to its lower row; a negative row means no row.
    for (const ReportCase& c : report.cases) {
        if (!c.hasIncident) continue;
        if (c.rows[upper] >= 0) ++counts[static_cast<std::size_t>(c.rows[upper])];
        if (lower != upper && c.rows[lower] >= 0) ++counts[static_cast<std::size_t>(c.rows[lower])];
    }
    SummaryTable out{std::move(title), {u"件数"}, {}};
    for (std::size_t row = 0; row < labels.size(); ++row) {
        const int level = levelOf(labels[row]);
        // Rows more than one level deep are always dropped. Level-1 rows show only in two-key
        // tables and only when their count is not zero; headings always show.
        if (level > 1 || (level == 1 && (lowerKey.empty() || counts[row] == 0))) continue;
        out.rows.push_back({shownLabel(labels[row]), level, {counts[row]}});
    }
    out.rows.push_back(totalRow(out));
    return out;
}

}  // namespace

// Hospital values are read by key in a fixed order, and the tables are built in a fixed order that
// summaryAs pairs by index and compareYears pairs by title.
YearSummary summarizeReport(const ReadReport& report) {
    YearSummary s;
    static constexpr std::array<std::pair<std::string_view, std::u16string_view>, 12> kHospital = {{
        {"HOSPITAL", u"病院の種類"},
        {"LOCATION", u"病院の所在地"},
        {"BEDS", u"病床数"},
        {"OPERATION", u"年間手術数"},
        {"ANESTHESIA", u"麻酔科管理症例数（供給停止症例を含む）"},
        {"STOP", u"供給停止症例数"},
        {"SPECIALISTS", u"常勤専門医"},
        {"FULLTIME", u"常勤麻酔科医"},
        {"PARTTIME", u"非常勤麻酔科医"},
        {"SUBTOTAL", u"麻酔科医の計"},
        {"NOVICE", u"ローテーター"},
        {"TOTAL", u"ローテーターを含む計"},
    }};
    for (const auto& [key, label] : kHospital)
        s.hospital.push_back({std::u16string(label), std::u16string(report.value(key))});
    s.tables.push_back(ageBySex(report));
    s.tables.push_back(flatTable(report, u"ＡＳＡ-ＰＳ", CodeTableId::asaPs, "ASA1"));
    s.tables.push_back(sites(report));
    s.tables.push_back(flatTable(report, u"体位", CodeTableId::position, "DORSAL"));
    s.tables.push_back(flatTable(report, u"麻酔法", CodeTableId::anaesthesiaMethod, "Inhalation"));
    s.tables.push_back(incidentTable(report, u"偶発症の種類", CodeTableId::incidentCategory, "category1", "category2"));
    s.tables.push_back(incidentTable(report, u"偶発症の発症時期", CodeTableId::onsetTime, "period"));
    s.tables.push_back(incidentTable(report, u"防止の可能性", CodeTableId::preventability, "prevention"));
    s.tables.push_back(incidentTable(report, u"転帰", CodeTableId::outcomeClass, "outcome"));
    s.tables.push_back(incidentTable(report, u"偶発症の原因", CodeTableId::cause, "cause1", "cause2"));
    s.cases = static_cast<std::int64_t>(report.cases.size());
    s.incidents =
        std::count_if(report.cases.begin(), report.cases.end(), [](const ReportCase& c) { return c.hasIncident; });
    return s;
}

// Replaces any earlier notices. A year whose months all hold zero keeps the months but gets no
// notices.
void addCasesPerMonth(YearSummary& summary, const std::array<std::int64_t, 12>& months) {
    summary.casesPerMonth = months;
    summary.monthNotices.clear();
    std::int64_t all = 0;
    for (const std::int64_t n : months) all += n;
    if (all == 0) return;  // a year without cases says so elsewhere
    for (std::size_t m = 0; m < months.size(); ++m) {
        const std::u16string month = decimal(static_cast<std::int64_t>(m) + 1) + u"月";
        // Twice the count against the average of the other eleven months.
        const std::int64_t others = all - months[m];
        // A month with no case is always noticed. Otherwise the month must be below half the
        // others' average, tested in integers as months[m] * 22 < others: with others 1100, 49 is
        // noticed and 50 is not.
        if (months[m] == 0)
            summary.monthNotices.push_back(month + u"の症例がありません。");
        else if (others >= kNoticedMonthAverage * 11 && months[m] * 2 * 11 < others)
            summary.monthNotices.push_back(month + u"の症例は" + decimal(months[m]) + u"件で、ほかの月の平均（" +
                                           decimal((others + 5) / 11) + u"件）の半分に届きません。");
    }
}

// The name without its directory must have exactly 11 characters, start with "RID", then four
// digits, then ".txt" or ".TXT"; "RID2026.txt" gives 2025, one less than its digits.
std::optional<std::int32_t> surveyYearOfFileName(std::u16string_view name) {
    if (const std::size_t slash = name.find_last_of(u"/\\"); slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    if (name.size() != 11 || !name.starts_with(u"RID") || !(name.ends_with(u".txt") || name.ends_with(u".TXT")))
        return std::nullopt;
    std::int32_t year = 0;
    for (const char16_t c : name.substr(3, 4)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        year = year * 10 + (c - u'0');
    }
    return year - 1;
}

// The total is the last count of the last row of the first table, or 0 without one. A notice is
// added when three times the difference exceeds last year's total: 300 to 401 is noticed, 300 to
// 400 is not.
YearComparison compareYears(const YearSummary& now, const YearSummary& last) {
    YearComparison out{now.surveyYear, last.surveyYear, {}, {}};
    const auto total = [](const YearSummary& s) {
        return s.tables.empty() || s.tables[0].rows.empty() ? 0 : s.tables[0].rows.back().counts.back();
    };
    const std::int64_t casesNow = total(now), casesLast = total(last);
    if (std::max(casesNow, casesLast) > 0 &&
        3 * (casesNow > casesLast ? casesNow - casesLast : casesLast - casesNow) > casesLast)
        out.notices.push_back(u"症例数の合計が前年の" + decimal(casesLast) + u"件から" + decimal(casesNow) +
                              u"件に変わりました（3分の1を超える変化です）。");
    for (const SummaryTable& table : now.tables) {
        ComparedTable compared{table.title, {}};
        const SummaryTable* before = nullptr;
        // Tables are paired by title; if a title repeats, the last match is used.
        for (const SummaryTable& t : last.tables)
            if (t.title == table.title) before = &t;
        // Last year's count is found by label, with 0 when the table or the row is missing.
        const auto lastCount = [&](const std::u16string& label) -> std::int64_t {
            if (before == nullptr) return 0;
            for (const SummaryRow& r : before->rows)
                if (r.label == label) return r.counts.back();
            return 0;
        };
        // Only the last column is compared, which in the age table is the row total.
        for (const SummaryRow& row : table.rows)
            compared.rows.push_back({row.label, row.level, row.counts.back(), lastCount(row.label), false});
        // Rows only last year had, before the total.
        if (before != nullptr)
            for (const SummaryRow& r : before->rows) {
                // Rows only last year had go in before the last row with a count of 0 for this
                // year; compared.rows is never empty here because every table ends with its total
                // row.
                const bool shown = std::any_of(compared.rows.begin(), compared.rows.end(),
                                               [&](const ComparedRow& c) { return c.label == r.label; });
                if (!shown)
                    compared.rows.insert(compared.rows.end() - 1, {r.label, r.level, 0, r.counts.back(), false});
            }
        for (ComparedRow& row : compared.rows) {
            // Total rows, and rows below kNoticedCount in both years, are skipped. A row is large
            // when it halves or doubles: 10 to 5 and 10 to 20 both count.
            if (row.label == u"計" || std::max(row.now, row.last) < kNoticedCount) continue;
            row.large = row.now * 2 <= row.last || row.now >= row.last * 2;
            if (!row.large) continue;
            out.notices.push_back(
                u"「" + table.title + u"」の「" + row.label + u"」が前年の" + decimal(row.last) + u"件から" +
                decimal(row.now) +
                (row.now > row.last ? u"件へ、倍以上に増えました。" : u"件へ、半分以下に減りました。"));
        }
        out.tables.push_back(std::move(compared));
    }
    return out;
}

}  // namespace pelka

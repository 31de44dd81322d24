// SPDX-License-Identifier: MIT
// The reader of report files: every report this program writes passes its
// check and gives back the counts it was made from; each kind of damage is
// refused at its line and field.
#include "report/report_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/synthetic_cases.h"
#include "report/year_summary.h"
#include "settings/label_indent.h"
#include "tests/report/report_check_support.h"
#include "text/cp932.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::reportOf;

// The directory of the sample case files, fixed at build time through the PELKA_EXAMPLES_DIR
// macro.
const fs::path kExamples = PELKA_EXAMPLES_DIR;

std::string utf8(std::u16string_view s) { return text::toUtf8(s); }

// All problems joined into one text, streamed into failure messages so a failed check shows what
// the reader refused.
std::string problemsOf(const ReadReport& r) { return utf8(reportProblemsText(r.problems)); }

// Splits at every occurrence and keeps empty pieces: "a__b" on "_" gives "a", "", "b", and a text
// ending in the separator gives an empty last piece, as a report ending in CR LF does.
std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + separator.size();
    }
}

// The inverse of split: join(split(t, s), s) gives t back, so edited reports keep their empty
// fields and their final line end.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(separator) : "") + parts[i];
    return text;
}

const SummaryTable& tableOf(const YearSummary& s, std::u16string_view title) {
    const auto at =
        std::find_if(s.tables.begin(), s.tables.end(), [&](const SummaryTable& t) { return t.title == title; });
    EXPECT_NE(at, s.tables.end()) << utf8(title);
    return *at;
}

// Table labels may carry ideographic-space indents; trimming them gives the label as summary rows
// show it, so the source counts key on the same text.
std::u16string shown(std::u16string_view label) { return std::u16string(trimIdeographicSpaces(label)); }

// The case file's own counts, taken from its fields by the spellings of the
// default settings: what the summary of its report must show.
struct SourceCounts {
    // Keys are the shown labels; site keys join the group and item labels as "group/item".
    std::map<std::u16string, std::int64_t> age, male, female, asa, site, position, method, outcome, period;
    // Index 0 holds January.
    std::array<std::int64_t, 12> months{};
    std::int64_t cases = 0, incidents = 0;
};

// The month of a date as the generated and sample files write it: the year,
// one separator, then the month in ASCII or full-width digits.
std::size_t monthOf(std::u16string_view date) {
    // Reading starts at index 5, past four year digits and one separator, and stops at the first
    // non-digit, so "2025/11/03" gives 11.
    std::size_t month = 0;
    for (std::size_t i = 5; i < date.size(); ++i) {
        const char16_t c =
            date[i] >= u'０' && date[i] <= u'９' ? static_cast<char16_t>(u'0' + (date[i] - u'０')) : date[i];
        if (c < u'0' || c > u'9') break;
        month = month * 10 + (c - u'0');
    }
    return month;
}

SourceCounts countSource(const std::u16string& csv, std::int32_t year) {
    SurveySettings s;
    s.resetToDefaults();
    SourceCounts c;
    const std::string y = std::to_string(year);
    // The year is matched in both spellings, since dates may be written in ASCII or full-width
    // digits.
    const std::u16string ascii(y.begin(), y.end()), wide = bench::fullWidth(y);
    // Looks a code up in a default table; a code missing from it is counted under "?".
    const auto label = [&](CodeTableId id, std::u16string_view value) {
        const int row = s.table(id).findRow(value);
        return row < 0 ? std::u16string(u"?") : shown(s.table(id).labels[static_cast<std::size_t>(row)]);
    };
    bool header = true;
    // Lines are cut at each CR LF and the text after the last one is dropped, so the last case
    // counts only if the file ends with a line end.
    for (const std::u16string& line : [&] {
             std::vector<std::u16string> lines;
             for (std::size_t start = 0, end; (end = csv.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
                 lines.push_back(csv.substr(start, end - start));
             return lines;
         }()) {
        // std::exchange yields true for the first line alone, so only the header is skipped.
        if (std::exchange(header, false)) continue;
        std::vector<std::u16string> f;
        // Fields are split at every comma with no quoting, so the sources must hold no comma
        // within a field.
        for (std::size_t start = 0;;) {
            const std::size_t end = line.find(u',', start);
            f.push_back(line.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
            if (end == std::u16string::npos) break;
            start = end + 1;
        }
        // Only cases dated in the report's year are counted.
        if (!f[1].starts_with(ascii) && !f[1].starts_with(wide)) continue;
        ++c.cases;
        // A month of 0 would index at -1, which at() refuses with an exception.
        ++c.months.at(monthOf(f[1]) - 1);
        const std::u16string age = label(CodeTableId::ageClass, f[2]);
        ++c.age[age];
        ++(label(CodeTableId::sex, f[3]).starts_with(u"M") ? c.male : c.female)[age];
        ++c.asa[label(CodeTableId::asaPs, f[4])];
        const CodeTable& sites = s.table(CodeTableId::surgicalSite);
        // The item code is searched only among the indented rows directly under its group's row;
        // the scan ends at the next unindented row, and the first match counts.
        const auto part1 = static_cast<std::size_t>(sites.findRow(f[5]));
        for (std::size_t row = part1 + 1; row < sites.labels.size() && isIndentedLabel(sites.labels[row]); ++row)
            if (sites.mappings[row] == f[6]) {
                ++c.site[shown(sites.labels[part1]) + u"/" + shown(sites.labels[row])];
                break;
            }
        ++c.position[label(CodeTableId::position, f[7])];
        ++c.method[label(CodeTableId::anaesthesiaMethod, f[8])];
        // Field 27 opens the incident part; an absent or empty one means no incident, so onset
        // (field 29) and outcome (field 31) are tallied only for cases with one.
        if (f.size() > 27 && !f[27].empty()) {
            ++c.incidents;
            ++c.period[label(CodeTableId::onsetTime, f[29])];
            ++c.outcome[label(CodeTableId::outcomeClass, f[31])];
        }
    }
    return c;
}

// Every row of the summary's case and incident tables against the source.
void expectSummaryOfSource(const YearSummary& summary, const SourceCounts& c) {
    EXPECT_EQ(summary.cases, c.cases);
    EXPECT_EQ(summary.incidents, c.incidents);
    // Each top-level row other than "計" must show the source's count in the given column, or 0 for
    // a label the source never had; the table's last row must equal their sum.
    const auto same = [&](std::u16string_view title, const std::map<std::u16string, std::int64_t>& counts,
                          std::size_t column = 0) {
        const SummaryTable& table = tableOf(summary, title);
        std::int64_t total = 0;
        for (const SummaryRow& row : table.rows) {
            // Rows with a level above 0 sit under headings and are left out, so the sum covers
            // top-level rows only.
            if (row.label == u"計" || row.level > 0) continue;
            const auto at = counts.find(row.label);
            EXPECT_EQ(row.counts[column], at == counts.end() ? 0 : at->second) << utf8(title) << " " << utf8(row.label);
            total += row.counts[column];
        }
        EXPECT_EQ(table.rows.back().counts[column], total) << utf8(title);
    };
    // In the age table, column 0 counts males, 1 females and 2 both.
    same(u"年齢区分・性別", c.male, 0);
    same(u"年齢区分・性別", c.female, 1);
    same(u"年齢区分・性別", c.age, 2);
    same(u"ＡＳＡ-ＰＳ", c.asa);
    same(u"体位", c.position);
    same(u"麻酔法", c.method);
    same(u"転帰", c.outcome);
    same(u"偶発症の発症時期", c.period);
    EXPECT_EQ(tableOf(summary, u"年齢区分・性別").rows.back().counts[2], c.cases);
    // Site items under their headings.
    const SummaryTable& sites = tableOf(summary, u"手術部位");
    // Site items are matched by the latest level-0 row as heading plus their own label; the walk
    // stops at the "計" row.
    std::u16string heading;
    std::int64_t items = 0;
    for (const SummaryRow& row : sites.rows) {
        if (row.label == u"計") break;
        if (row.level == 0) {
            heading = row.label;
            continue;
        }
        const auto at = c.site.find(heading + u"/" + row.label);
        EXPECT_EQ(row.counts[0], at == c.site.end() ? 0 : at->second) << utf8(heading) << " " << utf8(row.label);
        items += row.counts[0];
    }
    // The item counts must add up to the case count.
    EXPECT_EQ(items, c.cases);
    EXPECT_EQ(sites.rows.back().counts[0], c.cases);
}

std::u16string generatedCases(std::size_t count, std::int32_t year, std::uint64_t seed) {
    SurveySettings s;
    s.resetToDefaults();
    // The header and the generated lines are joined by CR LF.
    return bench::CaseWriter(s, year).header() + u"\r\n" + bench::caseLines(s, count, year, seed);
}

TEST(ReportReaderTest, EveryReportThisProgramWritesPassesItsCheckAndGivesBackItsCounts) {
    struct Source {
        std::string name;
        std::u16string csv;
        std::int32_t year;
        std::optional<std::string> incidents;
    };
    // The sample is kept as raw bytes and decoded from CP932 for counting; the report is made from
    // the re-encoded text.
    const std::string sample = readBytes(kExamples / "cases_with_incidents_2025.csv");
    std::vector<Source> sources = {
        {"the bundled sample, single file", text::decodeCp932(sample), 2025, std::nullopt},
        {"generated, 3000 cases", generatedCases(3000, 2024, 20251215), 2024, std::nullopt},
        {"generated, 40 cases", generatedCases(40, 2024, 7), 2024, std::nullopt},
        {"generated, one case", generatedCases(1, 2024, 1), 2024, std::nullopt},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        std::array<std::int64_t, 12> months{};
        const std::string bytes =
            reportOf(text::encodeCp932(source.csv), source.year, test_support::sampleHospital(), std::nullopt, &months);
        ASSERT_FALSE(bytes.empty());
        // The months come from the run alone: the report file holds no dates.
        EXPECT_EQ(months, countSource(source.csv, source.year).months);
        const ReadReport read = readReport(bytes);
        EXPECT_TRUE(read.ok()) << problemsOf(read);
        expectSummaryOfSource(summarizeReport(read), countSource(source.csv, source.year));
    }
    // The sample with a separate incident file writes the same report.
    const std::string separate = reportOf(readBytes(kExamples / "cases_2025.csv"), 2025, test_support::sampleHospital(),
                                          readBytes(kExamples / "incidents_2025.csv"));
    // The sample split into a case file and an incident file must give the byte-identical report.
    EXPECT_EQ(separate, reportOf(sample, 2025));
    // A year without cases: the three fixed lines.
    const std::string empty = reportOf(text::encodeCp932(generatedCases(20, 2024, 3)), 1990);
    // Three lines plus the empty piece after the final CR LF make four.
    ASSERT_EQ(split(empty, "\r\n").size(), 4u);
    EXPECT_TRUE(readReport(empty).ok()) << problemsOf(readReport(empty));
    EXPECT_EQ(summarizeReport(readReport(empty)).cases, 0);
}

// Hospital values as typed, staff sums with a decimal, free texts with "_".
TEST(ReportReaderTest, HospitalTextsAndFreeTextsAsWrittenPassTheCheck) {
    // Type 6 and location 8 are the highest chosen entries; the staff texts give the sums 5.5 and
    // 6.5, and location 8 is written as "h".
    const HospitalInfo hospital{6, 8, u"0", u"12", u"0", u"2", u"3", u"0.5", u"1"};
    const std::string bytes = reportOf(text::encodeCp932(generatedCases(200, 2024, 99)), 2024, hospital);
    const ReadReport read = readReport(bytes);
    EXPECT_TRUE(read.ok()) << problemsOf(read);
    EXPECT_EQ(read.value("SUBTOTAL"), u"5.5");
    EXPECT_EQ(read.value("TOTAL"), u"6.5");
    EXPECT_EQ(read.value("LOCATION"), u"h");
    const bool escaped = std::any_of(read.cases.begin(), read.cases.end(),
                                     [](const ReportCase& c) { return c.fields[25] == u"術中＿自己血回収あり"; });
    EXPECT_TRUE(escaped) << "the generated remarks hold a \"_\", written as a full-width one";
}

// One field of line `line` (counting from 1) replaced.
std::string withField(const std::string& report, std::size_t line, std::string_view key, const std::string& value) {
    std::vector<std::string> lines = split(report, "\r\n");
    std::vector<std::string> fields = split(lines[line - 1], "_");
    const auto& keys = line == 2 ? summaryKeys() : caseLineKeys();
    const auto at = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    fields.at(at) = value;
    lines[line - 1] = join(fields, "_");
    return join(lines, "\r\n");
}

// Replaces line `line` (counting from 1) with what `change` makes of it.
std::string withLine(const std::string& report, std::size_t line,
                     const std::function<std::string(const std::string&)>& change) {
    std::vector<std::string> lines = split(report, "\r\n");
    lines[line - 1] = change(lines[line - 1]);
    return join(lines, "\r\n");
}

// Drops line `line` (counting from 1) together with its line end.
std::string withoutLine(const std::string& report, std::size_t line) {
    std::vector<std::string> lines = split(report, "\r\n");
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    return join(lines, "\r\n");
}

// The first case line whose `key` holds `value`.
std::size_t lineWith(const std::string& report, std::string_view key, const std::string& value) {
    const std::vector<std::string> lines = split(report, "\r\n");
    const auto& keys = caseLineKeys();
    const auto at = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], "_");
        if (fields.size() > at && fields[at] == value) return i + 1;
    }
    ADD_FAILURE() << "no line has " << key << " " << value;
    return 4;
}

TEST(ReportReaderTest, EachKindOfDamageIsNamedByItsLineAndField) {
    const std::string sound = reportOf(readBytes(kExamples / "cases_with_incidents_2025.csv"), 2025);
    ASSERT_TRUE(readReport(sound).ok());
    // The split's size minus one is the number of the last line, where a missing final CR LF must
    // be reported.
    const std::size_t last = split(sound, "\r\n").size() - 1;  // the text after the last CR LF is empty
    // causeA and causeB are incident lines whose first cause is "A" and "B"; plain is a case line
    // without an incident.
    const std::size_t causeA = lineWith(sound, "cause1", "A");
    const std::size_t causeB = lineWith(sound, "cause1", "B");
    const std::size_t plain = lineWith(sound, "category1", "");  // a case without an incident, 27 pieces
    struct Damage {
        std::string what;
        std::string bytes;
        std::size_t line;
        std::string_view key;
    };
    const std::vector<Damage> damages = {
        {"empty file", "", 0, ""},
        {"LF alone", withLine(sound, 5, [](const std::string& l) { return l + std::string("\n") + l; }), 5, ""},
        {"no line end at the end", sound.substr(0, sound.size() - 2), last, ""},
        {"summary key misspelt", withLine(sound, 1, [](const std::string& l) { return "HOSPITEL" + l.substr(8); }), 1,
         ""},
        {"case key line missing a key", withLine(sound, 3, [](const std::string& l) { return l.substr(4); }), 3, ""},
        {"summary line short of a value",
         withLine(sound, 2, [](const std::string& l) { return l.substr(l.find('_') + 1); }), 2, ""},
        {"case line short of a field",
         withLine(sound, plain, [](const std::string& l) { return l.substr(l.find('_') + 1); }), plain, ""},
        {"bytes that are no Shift-JIS", withField(sound, plain, "POSTSCRIPT", "\x81\x20"), plain, ""},
        {"age class not in its table", withField(sound, plain, "AGE", "Z"), plain, "AGE"},
        {"sex empty", withField(sound, plain, "SEX", ""), plain, "SEX"},
        {"ASA-PS not in its table", withField(sound, plain, "ASAPS", "7"), plain, "ASAPS"},
        {"site group not in its table", withField(sound, plain, "PART1", "z"), plain, "PART1"},
        {"site item not under its group", withField(withField(sound, plain, "PART1", "g"), plain, "PART2", "5"), plain,
         "PART2"},
        {"position not in its table", withField(sound, plain, "POSITION", "9"), plain, "POSITION"},
        {"method not in its table", withField(sound, plain, "ANESTHESIA", "Q"), plain, "ANESTHESIA"},
        {"complication not in its list", withField(sound, plain, "COMPLICATION2", "9z"), plain, "COMPLICATION2"},
        {"amount not a number", withField(sound, plain, "CRC", "12ml"), plain, "CRC"},
        {"blood unit not in its table", withField(sound, plain, "WBUNIT", "3"), plain, "WBUNIT"},
        {"albumin unit other than 1", withField(sound, plain, "ALB5UNIT", "2"), plain, "ALB5UNIT"},
        {"incident kind not under its heading", withField(sound, causeA, "category2", "zz"), causeA, "category2"},
        {"onset not in its table", withField(sound, causeA, "period", "4"), causeA, "period"},
        {"preventability not in its table", withField(sound, causeA, "prevention", "M"), causeA, "prevention"},
        {"outcome not in its table", withField(sound, causeA, "outcome", "q"), causeA, "outcome"},
        {"cause item not under its sub-heading", withField(sound, causeA, "cause3", "zz"), causeA, "cause3"},
        {"factor missing where the cause is anaesthesia", withField(sound, causeA, "d", ""), causeA, "d"},
        {"factor given where the cause is another", withField(sound, causeB, "a", "1"), causeB, "a"},
        {"hospital type not chosen", withField(sound, 2, "HOSPITAL", "0"), 2, "HOSPITAL"},
        {"location not in its list", withField(sound, 2, "LOCATION", "z"), 2, "LOCATION"},
        {"beds not a number", withField(sound, 2, "BEDS", text::encodeCp932(u"612床")), 2, "BEDS"},
        {"subtotal not the staff sum", withField(sound, 2, "SUBTOTAL", "28.0"), 2, "SUBTOTAL"},
        {"total not the staff sum", withField(sound, 2, "TOTAL", "27.0"), 2, "TOTAL"},
        {"cases and stopped cases disagree", withField(sound, 2, "ANESTHESIA", "52"), 2, "ANESTHESIA"},
        {"a case line dropped", withoutLine(sound, plain), 2, "ANESTHESIA"},
        {"count not a number", withField(sound, 2, "ASA3", "x"), 2, "ASA3"},
        {"count not what the case lines hold", withField(sound, 2, "Ef", "99"), 2, "Ef"},
        {"sum not the sum of its counts", withField(sound, 2, "pTOTAL", "49"), 2, "pTOTAL"},
        {"another format version", withField(sound, 2, "FileFormatVersion", "3.0"), 2, "FileFormatVersion"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const ReadReport read = readReport(d.bytes);
        ASSERT_FALSE(read.ok());
        // The damage must be named at its own line and key.
        const bool named = std::any_of(read.problems.begin(), read.problems.end(),
                                       [&](const ReportProblem& p) { return p.line == d.line && p.key == d.key; });
        EXPECT_TRUE(named) << "line " << d.line << " " << d.key << ":\n" << problemsOf(read);
        // Nothing else but the counts of line 2 that follow from it.
        for (const ReportProblem& p : read.problems) EXPECT_TRUE(p.line == d.line || p.line == 2) << problemsOf(read);
    }
}

TEST(ReportReaderTest, ProblemsReadAsLinesWithTheirLineAndField) {
    const std::string sound = reportOf(readBytes(kExamples / "cases_with_incidents_2025.csv"), 2025);
    const std::size_t plain = lineWith(sound, "category1", "");
    // Code "7" is no ASA-PS entry, so the edited case no longer counts under any ASA class.
    const ReadReport read = readReport(withField(sound, plain, "ASAPS", "7"));
    const std::string n = std::to_string(plain);
    // The counts of line 2 no longer agree with the case lines, and say so.
    EXPECT_EQ(problemsOf(read),
              "2行目 ASA1：「15」：症例の行から数えた数14と合いません\r\n"
              "2行目 asaTOTAL：「50」：症例の行から数えた合計49と合いません\r\n" +
                  n + "行目 ASAPS：「7」は「ASAPS対応文字列」の表にない符号です\r\n");
}

}  // namespace
}  // namespace pelka

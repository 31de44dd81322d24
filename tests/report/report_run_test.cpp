// SPDX-License-Identifier: MIT
// Whole runs over small data files in a temporary folder, with a scripted user
// interface that records what the user would have seen.
#include "report/report_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "fileio/file_io.h"
#include "report/report_layout.h"
#include "tests/support/temp_folder.h"
#include "text/cp932.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::writeBytes;

std::string utf8(std::u16string_view s) { return text::toUtf8(s); }

std::u16string join(const std::vector<std::u16string>& fields, std::u16string_view separator) {
    std::u16string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.append(separator);
        out.append(fields[i]);
    }
    return out;
}

// A case file line, spelled as the default settings expect; by default the case
// of the worked example line. `other` serves as a tag to find the line again.
struct CaseLine {
    std::u16string number = u"1", date = u"2011/04/01";
    std::u16string age = u"E: ～65歳", sex = u"M: 男性", asa = u"2E";
    std::u16string site1 = u"a: 脳神経・脳血管", site2 = u"2: 開頭";
    std::u16string position = u"1: 仰臥位", method = u"A: 全身麻酔（吸入）";
    std::u16string amount = u"0", unit = u"1:g(ml)";
    std::u16string other, postscript;

    std::u16string csv() const {
        return join(
            {number, date, age,    sex,  asa,    site1, site2,  position, method, u"",   u"",    u"",  amount,    unit,
             amount, unit, amount, unit, amount, unit,  amount, unit,     amount, other, amount, unit, postscript},
            u",");
    }
};
// The incident columns 1-20; by default the incident of the worked example.
struct IncidentLine {
    std::u16string category1 = u"A: 危機的偶発症", category2 = u"a: 心停止", period = u"2: 手術中";
    std::u16string prevention = u"N: no", outcome = u"a: 後遺症無し";
    std::u16string cause1 = u"B: 術中発症の病態が原因", cause2 = u"1: 全例", cause3 = u"c: 重症不整脈";
    std::vector<std::u16string> factors = std::vector<std::u16string>(9);
    std::u16string postscript1 = u"VF_2回", postscript2, postscript3;

    std::u16string csv() const {
        std::vector<std::u16string> f = {category1, category2, period, prevention, outcome, cause1, cause2, cause3};
        f.insert(f.end(), factors.begin(), factors.end());
        f.insert(f.end(), {postscript1, postscript2, postscript3});
        return join(f, u",");
    }
    static IncidentLine causeA(std::u16string_view level) {
        IncidentLine i;
        i.cause1 = u"A: 麻酔管理が原因";
        i.cause2 = u"1: ヒューマンファクター";
        i.cause3 = u"a: 主麻酔薬過量投与";
        i.factors.assign(9, std::u16string(level));
        return i;
    }
};

// The marks of nine empty factor columns; a cause other than A is written with them.
const std::string kNoFactorMarks =
    ":術前評価不十分:知識不足:技術不足:状況判断の遅れ:コミュニケーション不足:看視不十分:過重労働:マンパワー不足:"
    "sub項目その他";

std::u16string singleFileLine(const CaseLine& c, const std::optional<IncidentLine>& incident = std::nullopt) {
    return c.csv() + u"," + (incident ? incident->csv() : std::u16string(19, u','));
}

std::u16string incidentFileLine(std::u16string_view number, const IncidentLine& incident) {
    return std::u16string(number) + u"," + incident.csv();
}

std::string cp932File(const std::vector<std::u16string>& lines) {
    return text::encodeCp932(join(lines, u"\r\n") + u"\r\n");
}

std::string utf16File(const std::vector<std::u16string>& lines) {
    const std::u16string text = u"\uFEFF" + join(lines, u"\r\n") + u"\r\n";
    std::string bytes;
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// What the user saw, in order.
struct Seen {
    enum Kind { commit, message, viewer, ask, refresh, question } kind;
    std::string text;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    static const char* names[] = {"commit", "message", "viewer", "ask", "refresh", "question"};
    return os << names[s.kind] << "(" << s.text << ")";
}

class ScriptedUi final : public ReportRunUi {
public:
    std::int32_t surveyYear = 2011;        // the year field as the commit takes it
    std::optional<std::u16string> answer;  // the path chosen in the save dialog; none = cancel
    bool goOn = true;                      // the answer to the run's questions
    std::vector<Seen> seen;
    std::u16string proposedName, extension, filter;
    std::string account;                  // shown with the finished report
    std::optional<RowProblems> problems;  // shown when faulty rows stop the run

    void ShowMessage(std::u16string_view text) override { seen.push_back({Seen::message, utf8(text)}); }
    void ShowReportText(std::u16string_view text) override { seen.push_back({Seen::viewer, utf8(text)}); }
    void ShowProblems(const RowProblems& p) override {
        problems = p;
        ReportRunUi::ShowProblems(p);
    }
    void ShowFinishedReport(const ReportBytes& bytes, std::u16string_view accountText) override {
        account = utf8(accountText);
        ReportRunUi::ShowFinishedReport(bytes, accountText);
    }
    bool AskToGoOn(RunQuestion, std::u16string_view text) override {
        seen.push_back({Seen::question, utf8(text)});
        return goOn;
    }
    std::optional<std::u16string> AskReportPath(std::u16string_view name, std::u16string_view ext,
                                                std::u16string_view f) override {
        seen.push_back({Seen::ask, {}});
        proposedName = name, extension = ext, filter = f;
        return answer;
    }
    std::optional<std::int32_t> CommitFields() override {
        seen.push_back({Seen::commit, {}});
        return surveyYear;
    }
    void RefreshFields() override { seen.push_back({Seen::refresh, {}}); }
};

// Hospital information that passes the checks: both choices made, every count a number.
HospitalInfo filledHospital() { return HospitalInfo{1, 1, u"450", u"3000", u"0", u"2", u"4", u"1.5", u"1"}; }

// Public members: the scenarios of a table set the fixture up through a reference.
class ReportRunTest : public ::testing::Test {
public:
    ReportRunTest() {
        settings.resetToDefaults();
        settings.hospital = filledHospital();
        settings.patientFilePath = fileio::fromPath(casesPath());
        settings.incidentFilePath = fileio::fromPath(incidentsPath());
        ui.answer = fileio::fromPath(outPath());
    }

    fs::path casesPath() const { return folder.path() / "cases.csv"; }
    fs::path incidentsPath() const { return folder.path() / "incidents.csv"; }
    fs::path outPath() const { return folder.path() / "RID.txt"; }

    void writeCases(const std::vector<std::u16string>& lines) { writeBytes(casesPath(), cp932File(lines)); }
    void writeIncidents(const std::vector<std::u16string>& lines) {
        settings.useIncidentFile = 1;
        writeBytes(incidentsPath(), cp932File(lines));
    }

    ReportOutcome run() { return ReportRun(settings, ui); }

    // The case lines of the written report, decoded.
    std::vector<std::string> caseLines() const {
        const std::string report = utf8(text::decodeCp932(readBytes(outPath())));
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(report.substr(start, end - start));
        EXPECT_GE(lines.size(), 3u);
        if (lines.size() >= 3) lines.erase(lines.begin(), lines.begin() + 3);
        return lines;
    }

    // Each case line as its OTHER tag, with "+" and the incident's first note when it has one.
    std::vector<std::string> caseLineTags() const {
        std::vector<std::string> tags;
        for (const std::string& line : caseLines()) {
            std::vector<std::string> fields;
            for (std::size_t start = 0;;) {
                const std::size_t end = line.find('_', start);
                fields.push_back(line.substr(start, end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            if (fields.size() == 27 && fields.back().empty())
                tags.push_back(fields[22]);
            else if (fields.size() == 46)
                tags.push_back(fields[22] + "+" + fields[43]);
            else
                tags.push_back("bad line: " + line);
        }
        return tags;
    }

    test_support::TempFolder folder{"pelka_report_test"};
    SurveySettings settings;
    ScriptedUi ui;
};

CaseLine tagged(std::u16string_view number, std::u16string_view tag, std::u16string_view date = u"2011/04/01") {
    CaseLine c;
    c.number = number;
    c.other = tag;
    c.date = date;
    return c;
}

IncidentLine noted(std::u16string_view note) {
    IncidentLine i;
    i.postscript1 = note;
    return i;
}

TEST_F(ReportRunTest, WritesTheWorkedCaseLineByteForByte) {
    writeCases({singleFileLine(CaseLine{}, IncidentLine{})});
    ASSERT_EQ(run(), ReportOutcome::written);

    const std::string report = readBytes(outPath());
    const std::string expectedLine =
        text::encodeCp932(u"E_M_2E_a_2_1_A____0_1_0_1_0_1_0_1_0_1_0_1__0_1__A_a_2_N_a_B_1_c__________VF＿2回__\r\n");
    ASSERT_TRUE(report.starts_with(kSummaryKeyLine));
    EXPECT_TRUE(report.ends_with(std::string(kCaseKeyLine) + expectedLine));
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);
    const std::vector<Seen> expected = {
        {Seen::commit, ""}, {Seen::viewer, utf8(text::decodeCp932(report))}, {Seen::ask, ""}, {Seen::refresh, ""}};
    EXPECT_EQ(ui.seen, expected);
}

TEST_F(ReportRunTest, ReadsUtf16FilesToTheSameReport) {
    const std::vector<std::u16string> lines = {singleFileLine(tagged(u"1", u"甲")),
                                               singleFileLine(CaseLine{}, IncidentLine{})};
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    const std::string fromCp932 = readBytes(outPath());

    writeBytes(casesPath(), utf16File(lines));
    settings.dataEncoding = DataEncoding::utf16le;
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(readBytes(outPath()), fromCp932);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"+VF＿2回", "甲"}));
}

// A case list saved as a CSV in Shift-JIS and an incident list saved as a
// 「Unicode テキスト」 (UTF-16 LE with its mark, TAB-separated), under the
// settings 「SJIS」 and ",": each file is read in its own form.
TEST_F(ReportRunTest, ACsvCaseFileAndAUnicodeTextIncidentFileAreReadTogether) {
    writeCases({u"患者番号,手術日", tagged(u"1", u"c1").csv(), tagged(u"2", u"c2").csv()});
    std::u16string incidents =
        join({u"対応患者番号,偶発症種類１", incidentFileLine(u"2", noted(u"i2")), incidentFileLine(u"1", noted(u"i1"))},
             u"\r\n") +
        u"\r\n";
    std::replace(incidents.begin(), incidents.end(), u',', u'\t');
    settings.useIncidentFile = 1;
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : incidents) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    writeBytes(incidentsPath(), bytes);

    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"c2+i2", "c1+i1"}));
    EXPECT_EQ(ui.account,
              "読み込みの記録\r\n"
              "患者リストファイル：3行を読み込みました\r\n"
              "  読み方：Shift-JIS、区切り文字「,」、行末 CR LF\r\n"
              "  除外：項目名の行 1行\r\n"
              "2011年の症例：2件\r\n"
              "偶発症：2件を読み込み、2件を報告に記入しました\r\n"
              "  偶発症ファイルの読み方：UTF-16（BOM付き）、区切り文字「タブ」、行末 CR LF\r\n"
              "    ファイルの先頭にBOMがあるため、設定の文字コード「SJIS」ではなくUTF-16で読みました\r\n"
              "    1行目に「,」がなくタブがあるため、設定の区切り文字「,」ではなくタブで区切りました\r\n");
}

// The same cases in every form the files may take give the same report; the
// account tells the form, and counts no empty line after a last line end.
TEST_F(ReportRunTest, EveryFormOfTheCaseFileGivesTheSameReport) {
    const std::vector<std::u16string> lines = {tagged(u"1", u"甲").csv(), singleFileLine(CaseLine{}, IncidentLine{})};
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    const std::string fromCsv = readBytes(outPath());

    const std::u16string crlf = join(lines, u"\r\n") + u"\r\n";
    const std::u16string lf = join(lines, u"\n") + u"\n";
    std::u16string tabs = crlf;
    std::replace(tabs.begin(), tabs.end(), u',', u'\t');
    const struct {
        const char* name;
        std::string bytes;
        DataEncoding setting;
        std::string form;
    } forms[] = {
        {"Shift-JIS, LF", text::encodeCp932(lf), DataEncoding::cp932, "Shift-JIS、区切り文字「,」、行末 LF\r\n"},
        {"Shift-JIS, TAB", text::encodeCp932(tabs), DataEncoding::cp932,
         "Shift-JIS、区切り文字「タブ」、行末 CR LF\r\n"
         "    1行目に「,」がなくタブがあるため、設定の区切り文字「,」ではなくタブで区切りました\r\n"},
        {"UTF-8 under UTF-8", text::toUtf8(crlf), DataEncoding::utf8, "UTF-8、区切り文字「,」、行末 CR LF\r\n"},
        {"UTF-8 with LF under UTF-8", text::toUtf8(lf), DataEncoding::utf8, "UTF-8、区切り文字「,」、行末 LF\r\n"},
        {"UTF-8 with its mark under Unicode", "\xEF\xBB\xBF" + text::toUtf8(crlf), DataEncoding::utf16le,
         "UTF-8（BOM付き）、区切り文字「,」、行末 CR LF\r\n"
         "    ファイルの先頭にBOMがあるため、設定の文字コード「Unicode」ではなくUTF-8で読みました\r\n"},
        {"UTF-16 with its mark under SJIS", utf16File(lines), DataEncoding::cp932,
         "UTF-16（BOM付き）、区切り文字「,」、行末 CR LF\r\n"
         "    ファイルの先頭にBOMがあるため、設定の文字コード「SJIS」ではなくUTF-16で読みました\r\n"},
        {"UTF-16 with its mark under Unicode", utf16File(lines), DataEncoding::utf16le,
         "UTF-16（BOM付き）、区切り文字「,」、行末 CR LF\r\n"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        writeBytes(casesPath(), f.bytes);
        settings.dataEncoding = f.setting;
        fs::remove(outPath());
        ASSERT_EQ(run(), ReportOutcome::written);
        EXPECT_EQ(readBytes(outPath()), fromCsv);
        EXPECT_TRUE(ui.account.starts_with("読み込みの記録\r\n患者リストファイル：2行を読み込みました\r\n  読み方：" +
                                           f.form + "2011年の症例：2件\r\n"))
            << ui.account;
    }
}

// A UTF-16 file in big-endian order is not read; the message says why. An
// encoding value the program does not know reads no lines, and says so.
TEST_F(ReportRunTest, AFileInAFormTheProgramCannotReadSaysWhy) {
    const std::string bigEndian = "\xFE\xFF\x00\x31\x00\x2C";
    const std::string reason =
        "（UTF-16 BE（ビッグエンディアン）のファイルは読めません。"
        "Shift-JIS、UTF-8 または UTF-16 LE で保存し直してください）";
    writeBytes(casesPath(), bigEndian);
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_EQ(ui.seen.size(), 2u);
    EXPECT_EQ(ui.seen[1], (Seen{Seen::message, "患者データファイルを開くことができませんでした。\r\n" +
                                                   utf8(settings.patientFilePath) + reason}));

    writeCases({tagged(u"1", u"c1").csv()});
    settings.useIncidentFile = 1;
    writeBytes(incidentsPath(), bigEndian);
    ui.seen.clear();
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_EQ(ui.seen.size(), 2u);
    EXPECT_EQ(ui.seen[1], (Seen{Seen::message, "偶発症データファイルを開くことができませんでした。\r\n" +
                                                   utf8(settings.incidentFilePath) + reason}));

    settings.useIncidentFile = 0;
    settings.dataEncoding = static_cast<DataEncoding>(3);
    ui.seen.clear();
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_TRUE(caseLines().empty());
    EXPECT_TRUE(
        ui.account.starts_with("読み込みの記録\r\n患者リストファイル：0行を読み込みました\r\n"
                               "  読み方：設定の文字コード（値 3）では読めないため、行を読みませんでした\r\n"))
        << ui.account;
}

// Every field in quote marks, as many hospital systems write an export,
// gives the report of the same lines without them, in either encoding.
TEST_F(ReportRunTest, AFullyQuotedExportGivesTheReportOfItsUnquotedTwin) {
    const std::vector<std::u16string> lines = {singleFileLine(tagged(u"1", u"甲")),
                                               singleFileLine(CaseLine{}, IncidentLine{}),
                                               singleFileLine(tagged(u"3", u"乙", u"2010/01/01"))};
    std::vector<std::u16string> quoted;
    for (const std::u16string& line : lines) {
        std::u16string q = u"\"";
        for (const char16_t c : line) q += c == u',' ? std::u16string(u"\",\"") : std::u16string(1, c);
        quoted.push_back(q + u"\"");
    }
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    const std::string unquoted = readBytes(outPath());
    writeCases(quoted);
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(readBytes(outPath()), unquoted);
    writeBytes(casesPath(), utf16File(quoted));
    settings.dataEncoding = DataEncoding::utf16le;
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(readBytes(outPath()), unquoted);
}

// Remarks as a spreadsheet saves them: one holding a comma, one holding
// quote marks, one holding a line break. Each stays one field, written
// without the quote marks that only delimited it, its line break as spaces;
// the fields after it stay in their places.
TEST_F(ReportRunTest, RemarksInQuotesKeepTheirCommasQuotesAndLineBreaks) {
    CaseLine comma = tagged(u"1", u"甲");
    comma.postscript = u"\"RCC 4単位, FFP 4単位 追加\"";
    CaseLine quotes = tagged(u"2", u"乙");
    quotes.postscript = u"\"ルート \"\"A\"\" 確保\"";
    CaseLine lineBreak = tagged(u"3", u"丙");
    lineBreak.postscript = u"\"一行目\r\n二行目\"";
    const std::vector<std::u16string> lines = {singleFileLine(comma), singleFileLine(quotes),
                                               singleFileLine(lineBreak)};
    for (const DataEncoding encoding : {DataEncoding::cp932, DataEncoding::utf16le}) {
        SCOPED_TRACE(encoding == DataEncoding::cp932 ? "CP932" : "UTF-16");
        settings.dataEncoding = encoding;
        writeBytes(casesPath(), encoding == DataEncoding::cp932 ? cp932File(lines) : utf16File(lines));
        ASSERT_EQ(run(), ReportOutcome::written);
        const std::vector<std::string> written = caseLines();
        ASSERT_EQ(written.size(), 3u);
        EXPECT_TRUE(written[0].ends_with("_甲_0_1_RCC 4単位, FFP 4単位 追加_")) << written[0];
        EXPECT_TRUE(written[1].ends_with("_乙_0_1_ルート \"A\" 確保_")) << written[1];
        EXPECT_TRUE(written[2].ends_with("_丙_0_1_一行目  二行目_")) << written[2];
    }
}

TEST_F(ReportRunTest, AnEmptyPatientFileGivesExactlyTheThreeFixedLinesWhenTheUserInsists) {
    writeBytes(casesPath(), "");
    settings.hospital.stoppedCases = u"3";
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(ui.seen.at(1).kind, Seen::question);
    std::string zeros;
    for (int i = 0; i < 93; ++i) zeros += "0_";
    EXPECT_EQ(readBytes(outPath()), std::string(kSummaryKeyLine) + "1_a_450_3000_3_3_2_4_1.5_7.5_1_8.5_" + zeros +
                                        "Morvinsoft_PelkaBook_1.0_4.0\r\n" + std::string(kCaseKeyLine));
}

// Each scenario holds several problems; the one the user is told about is the
// first in the order of the checks, and nothing is written.
TEST_F(ReportRunTest, TellsTheFirstProblemInTheOrderOfTheChecks) {
    struct Scenario {
        const char* name;
        std::function<void(ReportRunTest&)> setUp;
        Seen told;
    };
    const auto badSex = [] {
        CaseLine c = tagged(u"7", u"");
        c.sex = u"男";
        return c;
    };
    const auto badSite = [] {
        CaseLine c = tagged(u"8", u"");
        c.site1 = u"z: 不明";
        return c;
    };
    const auto withoutColumn = [](ReportRunTest& t, int item) {
        for (auto& id : t.settings.patientColumns.columnItems)
            if (id == item) id = ColumnMap::kSkippedColumn;
    };
    IncidentLine noOutcome;
    noOutcome.outcome = u"";
    IncidentLine noCategory;
    noCategory.category1 = u"";
    // Its columns of the two levels are read the other way round (below):
    // the empty first column holds the lower level.
    const auto emptySite2 = [] {
        CaseLine c = tagged(u"8", u"");
        c.site2 = c.site1;
        c.site1 = u"";
        return c;
    };
    IncidentLine emptyCategory2;
    emptyCategory2.category2 = emptyCategory2.category1;
    emptyCategory2.category1 = u"";
    const auto swapColumns = [](ColumnMap& map, int first, int second) {
        for (auto& id : map.columnItems) id = id == first ? second : id == second ? first : id;
    };
    const Scenario scenarios[] = {
        {"unreadable patient file",
         [&](ReportRunTest& t) {
             t.writeIncidents({});
             fs::remove(t.incidentsPath());
             t.settings.hospital.location = -1;
         },
         {Seen::message, "患者データファイルを開くことができませんでした。\r\n" + casesPath().string() +
                             "（ファイルまたはフォルダーが見つかりません）"}},
        {"no patient file chosen",
         [&](ReportRunTest& t) { t.settings.patientFilePath.clear(); },
         {Seen::message, "患者データファイルを開くことができませんでした。\r\nファイルが選ばれていません"}},
        {"unreadable incident file",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(badSex())});
             t.writeIncidents({});
             fs::remove(t.incidentsPath());
         },
         {Seen::message, "偶発症データファイルを開くことができませんでした。\r\n" + incidentsPath().string() +
                             "（ファイルまたはフォルダーが見つかりません）"}},
        {"incident file is a folder",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{})});
             t.settings.useIncidentFile = 1;
             t.settings.incidentFilePath = fileio::fromPath(t.folder.path());
         },
         {Seen::message, "偶発症データファイルを開くことができませんでした。\r\n" + folder.path().string() +
                             "（ファイルではなくフォルダーです）"}},
        {"case errors, listed together",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(badSex()), singleFileLine(tagged(u"2", u"")), singleFileLine(badSite())});
             withoutColumn(t, 7);  // no position column: a tally problem as well
             t.settings.hospital.hospitalType = -1;
         },
         {Seen::viewer, "エラーがあります\r\n7::性別\r\n8::手術部位1\r\n"}},
        // An empty lower level read before its level above is looked up
        // under it as it would be after it: it finds no row and marks the
        // row, rather than being left unread.
        {"an empty second site read before the first",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(emptySite2())});
             swapColumns(t.settings.patientColumns, 5, 6);
         },
         {Seen::viewer, "エラーがあります\r\n8::手術部位2\r\n"}},
        {"an empty second kind read before the first",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(tagged(u"3", u""), emptyCategory2)});
             swapColumns(t.settings.incidentColumns, 1, 2);
         },
         {Seen::viewer, "以下の偶発症データーに不備があります\r\n3:種類2" + kNoFactorMarks + "\r\n"}},
        {"unexpected value in the tallies",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{}, noOutcome)});
             withoutColumn(t, 7);
             t.settings.hospital.hospitalType = -1;
         },
         {Seen::message, "手術体位の計数で予期せぬエラーです"}},
        {"hospital type not chosen",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{}, noOutcome)});
             t.settings.hospital.hospitalType = -1;
         },
         {Seen::message, "病院基本情報に未入力項目があります\n「病院の種類」を選んでください。"}},
        {"location not chosen",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{})});
             t.settings.hospital.location = -1;
         },
         {Seen::message, "病院基本情報に未入力項目があります\n「病院の所在地」を選んでください。"}},
        {"hospital type left at 未選択",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{})});
             t.settings.hospital.hospitalType = 0;
         },
         {Seen::message, "病院基本情報に未入力項目があります\n「病院の種類」を選んでください。"}},
        {"location left at 未選択",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{}, noOutcome)});
             t.settings.hospital.location = 0;
         },
         {Seen::message, "病院基本情報に未入力項目があります\n「病院の所在地」を選んでください。"}},
        {"a count with its unit",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{}, noOutcome)});
             t.settings.hospital.partTimeAnaesthetists = u"6人";
             t.settings.hospital.rotators = u"";
         },
         {Seen::message, "「非常勤麻酔科医」に数を入力してください（数字と小数点1つまで。いない場合は 0）。"}},
        {"an empty count",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{})});
             t.settings.hospital.beds = u"";
         },
         {Seen::message, "「病床数」に数を入力してください（数字と小数点1つまで。いない場合は 0）。"}},
        {"location beyond its list",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(CaseLine{})});
             t.settings.hospital.location = 9;
         },
         {Seen::message, "病院基本情報に未入力項目があります\n「病院の所在地」を選んでください。"}},
        {"incomplete incidents, listed together",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(tagged(u"3", u""), noCategory), singleFileLine(CaseLine{}),
                           singleFileLine(tagged(u"4", u""), noOutcome)});
         },
         {Seen::viewer,
          "以下の偶発症データーに不備があります\r\n3:種類1" + kNoFactorMarks + "\r\n4:転帰" + kNoFactorMarks + "\r\n"}},
        {"a code the settings' table does not hold",
         [&](ReportRunTest& t) {
             t.writeCases({singleFileLine(tagged(u"5", u""))});
             withoutColumn(t, 13);  // CRCUNIT stays -1 without an error mark
         },
         {Seen::message, "コード表にない値があるため報告ファイルを作成できません（患者番号 5、項目 CRCUNIT）"}},
        {"a loaded table longer than the tallies' group",
         [&](ReportRunTest& t) {
             CaseLine c;
             c.age = u"H: 100歳～";
             t.writeCases({singleFileLine(c)});
             t.settings.table(CodeTableId::ageClass).labels.push_back(u"H: 100歳～");
             t.settings.table(CodeTableId::ageClass).mappings.push_back(u"H: 100歳～");
         },
         {Seen::message, "年齢区分の計数で予期せぬエラーです"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        ReportRunTest& t = *this;
        t.settings.resetToDefaults();
        t.settings.hospital = filledHospital();
        t.settings.useIncidentFile = 0;
        t.settings.patientFilePath = fileio::fromPath(t.casesPath());
        t.settings.incidentFilePath = fileio::fromPath(t.incidentsPath());
        fs::remove(t.casesPath());
        s.setUp(t);
        EXPECT_EQ(run(), ReportOutcome::stopped);
        EXPECT_EQ(ui.seen, (std::vector<Seen>{{Seen::commit, ""}, s.told}));
        EXPECT_FALSE(fs::exists(outPath()));
        ui.seen.clear();
    }
}

TEST_F(ReportRunTest, KeepsOnlyTheSurveyYearWhateverTheOtherRowsHold) {
    CaseLine faulty2010 = tagged(u"1", u"x", u"2010/12/31");
    faulty2010.sex = u"?";
    faulty2010.position = u"?";
    CaseLine faulty2012 = tagged(u"2", u"y", u"2012/01/01");
    faulty2012.asa = u"";
    CaseLine noDate = tagged(u"3", u"z", u"H23/6/1");
    std::vector<std::u16string> lines = {u"患者番号,手術日,年齢",  // a line of item names has no date
                                         singleFileLine(faulty2010, IncidentLine{}),
                                         singleFileLine(tagged(u"4", u"a", u"2011年12月31日")),
                                         singleFileLine(faulty2012),
                                         singleFileLine(noDate),
                                         singleFileLine(tagged(u"5", u"b", u"2011/2/30"))};
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"a", "b"}));
    const std::string report = utf8(text::decodeCp932(readBytes(outPath())));
    EXPECT_NE(report.find("\r\n1_a_450_3000_2_"), std::string::npos) << "ANESTHESIA counts the two cases of 2011";
}

TEST_F(ReportRunTest, WritesIncidentCasesFirstInIncidentOrderThenTheOthersInFileOrder) {
    writeCases(
        {tagged(u"1", u"c1").csv(), tagged(u"2", u"c2").csv(), tagged(u"3", u"c3").csv(), tagged(u"4", u"c4").csv()});
    writeIncidents({incidentFileLine(u"3", noted(u"i3")), incidentFileLine(u"1", noted(u"i1"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"c3+i3", "c1+i1", "c2", "c4"}));
}

TEST_F(ReportRunTest, PairsDuplicatePatientNumbersInOrderOnBothSides) {
    writeCases({tagged(u"7", u"c1").csv(), tagged(u"8", u"c2").csv(), tagged(u"7", u"c3").csv()});
    IncidentLine third = noted(u"i3");
    third.outcome = u"";  // incomplete, but no case of 7 is left for it: skipped, not listed
    writeIncidents(
        {incidentFileLine(u"7", noted(u"i1")), incidentFileLine(u"7", noted(u"i2")), incidentFileLine(u"7", third)});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"c1+i1", "c3+i2", "c2"}));
}

TEST_F(ReportRunTest, AnIncompleteIncidentLeavesItsCaseToTheNextIncident) {
    writeCases({tagged(u"7", u"c1").csv()});
    IncidentLine first = noted(u"i1");
    first.cause3 = u"";
    IncidentLine second = noted(u"i2");
    second.outcome = u"";
    writeIncidents({incidentFileLine(u"7", first), incidentFileLine(u"7", second)});
    EXPECT_EQ(run(), ReportOutcome::stopped);
    EXPECT_EQ(ui.seen.back(), (Seen{Seen::viewer, "以下の偶発症データーに不備があります\r\n7:原因３" + kNoFactorMarks +
                                                      "\r\n7:転帰" + kNoFactorMarks + "\r\n"}));
}

TEST_F(ReportRunTest, SkipsAnIncidentOfNoCaseOfTheYearEvenWhenIncomplete) {
    writeCases({tagged(u"1", u"c1").csv(), tagged(u"99", u"old", u"2010/05/05").csv()});
    IncidentLine incomplete = noted(u"i99");
    incomplete.category2 = u"";
    writeIncidents(
        {u"対応患者番号,偶発症種類１", incidentFileLine(u"99", incomplete), incidentFileLine(u"1", noted(u"i1"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"c1+i1"}));
}

TEST_F(ReportRunTest, CauseAWritesItsFactorsAndNeedsAllNine) {
    writeCases({singleFileLine(tagged(u"1", u"c1"), IncidentLine::causeA(u"0: 関与無し"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    ASSERT_EQ(caseLines().size(), 1u);
    EXPECT_TRUE(caseLines()[0].ends_with("_A_a_2_N_a_A_1_a_0_0_0_0_0_0_0_0_0_VF＿2回__")) << caseLines()[0];

    IncidentLine oneMissing = IncidentLine::causeA(u"4: 高度に関与");
    oneMissing.factors[0] = u"";
    writeCases({singleFileLine(tagged(u"1", u"c1"), oneMissing)});
    ui.seen.clear();
    EXPECT_EQ(run(), ReportOutcome::stopped);
    EXPECT_EQ(ui.seen.back(), (Seen{Seen::viewer, "以下の偶発症データーに不備があります\r\n1:術前評価不十分\r\n"}));
}

TEST_F(ReportRunTest, ACancelledSaveShowsTheReportFirstAndWritesNothing) {
    ui.surveyYear = 2010;
    writeCases({singleFileLine(tagged(u"1", u"c1", u"2010/07/07"))});
    ui.answer.reset();
    EXPECT_EQ(run(), ReportOutcome::cancelled);
    ASSERT_EQ(ui.seen.size(), 5u);
    EXPECT_EQ(ui.seen[1].kind, Seen::viewer);
    EXPECT_TRUE(ui.seen[1].text.starts_with("HOSPITAL_LOCATION_"));
    EXPECT_EQ(ui.seen[2].kind, Seen::ask);
    EXPECT_EQ(ui.seen[3], (Seen{Seen::message, "ファイルを出力せずに終了しました。"}));
    EXPECT_EQ(ui.seen[4].kind, Seen::refresh);
    EXPECT_EQ(utf8(ui.proposedName), "RID2011.txt");
    EXPECT_EQ(utf8(ui.extension), "txt");
    EXPECT_EQ(utf8(ui.filter), "テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||");
    EXPECT_FALSE(fs::exists(outPath()));
}

TEST_F(ReportRunTest, AFailedWriteIsAnErrorAndKeepsTheOldFile) {
    writeCases({singleFileLine(CaseLine{})});
    writeBytes(outPath(), "old report");
    const ReportOutcome outcome = [&] {
        const fileio::WriteFaultForTesting diskFull([](std::size_t) { return false; });
        return run();
    }();

    EXPECT_EQ(outcome, ReportOutcome::writeFailed);
    EXPECT_EQ(readBytes(outPath()), "old report");
    ASSERT_EQ(ui.seen.size(), 5u);
    EXPECT_EQ(ui.seen[3].kind, Seen::message);
    EXPECT_TRUE(ui.seen[3].text.starts_with("報告ファイルを書き込むことができませんでした。\r\n" + outPath().string()))
        << ui.seen[3].text;
    EXPECT_EQ(ui.seen[4].kind, Seen::refresh);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "no temporary file is left beside the target";
}

TEST_F(ReportRunTest, AnOutputPathThatCannotBeCreatedIsAnError) {
    writeCases({singleFileLine(CaseLine{})});
    ui.answer = fileio::fromPath(casesPath() / "RID.txt");  // below a file, not a folder
    EXPECT_EQ(run(), ReportOutcome::writeFailed);
    EXPECT_EQ(ui.seen[3].kind, Seen::message);
}

// Saving the report onto a file the run read would lose it: refused with
// both names, whatever name or link the save dialog was given.
TEST_F(ReportRunTest, TheReportIsNeverSavedOntoTheFilesItWasMadeFrom) {
    writeCases({singleFileLine(CaseLine{})});
    writeIncidents({incidentFileLine(u"1", IncidentLine{})});
#ifdef _WIN32
    fs::create_hard_link(incidentsPath(), folder.path() / "link.txt");  // links to files need rights there
#else
    fs::create_symlink(incidentsPath(), folder.path() / "link.txt");
#endif
    struct Case {
        const char* name;
        fs::path chosen;
        fs::path input;
    };
    for (const Case& c : {Case{"the case file", casesPath(), casesPath()},
                          Case{"a link to the incident file", folder.path() / "link.txt", incidentsPath()}}) {
        SCOPED_TRACE(c.name);
        const std::string before = readBytes(c.input);
        ui.answer = fileio::fromPath(c.chosen);
        ui.seen.clear();
        EXPECT_EQ(run(), ReportOutcome::writeFailed);
        ASSERT_EQ(ui.seen.size(), 5u);
        EXPECT_EQ(ui.seen[3].kind, Seen::message);
        EXPECT_NE(ui.seen[3].text.find("出力先: " + c.chosen.string()), std::string::npos) << ui.seen[3].text;
        EXPECT_NE(ui.seen[3].text.find(": " + c.input.string()), std::string::npos) << ui.seen[3].text;
        EXPECT_EQ(readBytes(c.input), before);
    }
}

// An incident in the case file belongs to the line that carries it, not to
// whichever case first has the same patient number.
TEST_F(ReportRunTest, SingleFileIncidentsStayOnTheirOwnCaseLine) {
    writeCases({singleFileLine(tagged(u"5", u"2010 op", u"2010/11/11"), noted(u"of 2010")),
                singleFileLine(tagged(u"5", u"2011 op"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"2011 op"}));

    writeCases({singleFileLine(tagged(u"5", u"first op")), singleFileLine(tagged(u"5", u"second op"), noted(u"i2"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"second op+i2", "first op"}));
}

// A case file large enough to be read in pieces, on several threads where
// the machine has several cores: the rows must still follow file order and
// every incident stay on its own case line, whichever piece carried it.
TEST_F(ReportRunTest, LargeFilesKeepFileOrderAndTheirIncidentsAcrossPieces) {
    std::vector<std::u16string> lines;
    std::vector<std::string> expectedFirst, expectedAfter;
    std::size_t bytes = 0;
    for (int n = 0; bytes < 2 * kDataFilePieceBytes + 4096; ++n) {
        const std::u16string tag = u"t" + text::fromUtf8(std::to_string(n));
        const bool otherYear = n % 3 == 1;
        const bool withIncident = n % 5 == 2;
        lines.push_back(withIncident ? singleFileLine(tagged(u"7", tag, otherYear ? u"2010/04/01" : u"2011/04/01"),
                                                      noted(u"n" + tag))
                                     : singleFileLine(tagged(u"7", tag, otherYear ? u"2010/04/01" : u"2011/04/01")));
        bytes += lines.back().size() + 2;
        if (otherYear) continue;
        if (withIncident)
            expectedFirst.push_back(text::toUtf8(tag + u"+n" + tag));
        else
            expectedAfter.push_back(text::toUtf8(tag));
    }
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    expectedFirst.insert(expectedFirst.end(), expectedAfter.begin(), expectedAfter.end());
    EXPECT_EQ(caseLineTags(), expectedFirst);
}

// A large file whose every remark holds a line break in quotes: the pieces
// the file is read in are cut at line ends, most of them inside quotes, and
// the file is then read again as one piece, with no line lost or doubled.
TEST_F(ReportRunTest, LargeQuotedFilesKeepEveryLineWhereverThePiecesAreCut) {
    std::vector<std::u16string> lines;
    std::vector<std::string> expected;
    std::size_t bytes = 0;
    for (int n = 0; bytes < 2 * kDataFilePieceBytes + 4096; ++n) {
        const std::u16string tag = u"t" + text::fromUtf8(std::to_string(n));
        CaseLine c = tagged(u"7", tag, n % 3 == 1 ? u"2010/04/01" : u"2011/04/01");
        c.postscript = u"\"備考\r\n続き\"";
        lines.push_back(singleFileLine(c));
        bytes += lines.back().size() + 2;
        if (n % 3 != 1) expected.push_back(text::toUtf8(tag));
    }
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), expected);
    const std::vector<std::string> written = caseLines();
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written.back().ends_with("_備考  続き_")) << written.back();
}

// The case lines of a large report are built in batches as the file is
// read, or in row ranges on several threads where the machine has several
// cores: the row that stops the run must still be the first in file order,
// whichever batch or range holds it.
TEST_F(ReportRunTest, LargeReportsStopAtTheFirstUnwritableRowInFileOrder) {
    const CodeTable& complications = settings.table(CodeTableId::complication);
    const std::size_t last = complications.rowCount() - 1;
    ASSERT_EQ(settings.complicationCodes.size(), complications.rowCount());
    settings.complicationCodes.resize(last);  // the last complication has no report code now
    constexpr int kRows = 100'000;
    const std::vector<int> unwritable = {kRows - 5, kRows / 2 + 3, kRows / 2 - 7};
    std::vector<std::u16string> lines;
    for (int n = 0; n < kRows; ++n) {
        std::u16string line = singleFileLine(tagged(text::fromUtf8(std::to_string(n)), u"t"));
        if (std::find(unwritable.begin(), unwritable.end(), n) != unwritable.end()) {
            // The tenth column holds the first complication.
            std::size_t at = 0;
            for (int comma = 0; comma < 9; ++comma) at = line.find(u',', at) + 1;
            line.insert(at, complications.mappings[last]);
        }
        lines.push_back(std::move(line));
    }
    writeCases(lines);
    EXPECT_EQ(run(), ReportOutcome::stopped);
    const std::string expected = "コード表にない値があるため報告ファイルを作成できません（患者番号 " +
                                 std::to_string(kRows / 2 - 7) + "、項目 COMPLICATION1）";
    EXPECT_EQ(ui.seen.at(1), (Seen{Seen::message, expected}));

    // With a separate incident file the rows are all written at once, in
    // ranges side by side.
    writeIncidents({});
    ui.seen.clear();
    EXPECT_EQ(run(), ReportOutcome::stopped);
    EXPECT_EQ(ui.seen.at(1), (Seen{Seen::message, expected}));
}

// Rows of other years leave the table as they are read: the incidents of the
// rows after them must still land on their own lines.
TEST_F(ReportRunTest, SingleFileIncidentsKeepTheirCaseAcrossRowsOfOtherYears) {
    writeCases({singleFileLine(tagged(u"1", u"op 1")),
                singleFileLine(tagged(u"2", u"op 2", u"2010/01/01"), noted(u"i2")),
                singleFileLine(tagged(u"3", u"op 3", u"2012/01/01")),
                singleFileLine(tagged(u"4", u"op 4"), noted(u"i4")), singleFileLine(tagged(u"5", u"op 5"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"op 4+i4", "op 1", "op 5"}));
}

// A case file with a line of item names, empty lines, other years and
// unreadable dates, and an incident file whose incidents find their case,
// find it of another year or without a date, find none, or come second.
TEST_F(ReportRunTest, TheAccountCountsEveryLineAndIncidentAndLetsTheUserDecide) {
    writeCases({u"患者番号,手術日,年齢", tagged(u"1", u"c1").csv(), u"", tagged(u"2", u"old", u"2010/05/05").csv(),
                tagged(u"3", u"bad date", u"2011/13/01").csv(), tagged(u"4", u"c4").csv(),
                tagged(u"5", u"no date", u"").csv(), tagged(u"6", u"new", u"2012/01/01").csv(), u""});
    writeIncidents({u"対応患者番号,偶発症種類１", incidentFileLine(u"1", noted(u"i1")),
                    incidentFileLine(u"2", noted(u"i2")), incidentFileLine(u"3", noted(u"i3")),
                    incidentFileLine(u"99", noted(u"i99")), incidentFileLine(u"1", noted(u"second")),
                    incidentFileLine(u"4", noted(u"i4"))});
    const std::string warning =
        "次のデータは報告に入りません。\r\n・手術日を読めない行：2行\r\n・その患者番号の症例がない偶発症：1件\r\n"
        "・同じ症例の2件目以降の偶発症：1件\r\n行番号と患者番号は読み込みの記録にあります。\r\n";

    ui.goOn = false;
    EXPECT_EQ(run(), ReportOutcome::declined);
    EXPECT_FALSE(fs::exists(outPath()));
    ASSERT_EQ(ui.seen.size(), 3u);
    EXPECT_EQ(ui.seen[2], (Seen{Seen::question, warning}));

    ui.goOn = true;
    ui.seen.clear();
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"c1+i1", "c4+i4"}));
    EXPECT_EQ(ui.account,
              "読み込みの記録\r\n"
              "患者リストファイル：9行を読み込みました\r\n"
              "  読み方：Shift-JIS、区切り文字「,」、行末 CR LF\r\n"
              "  除外：項目名の行 1行\r\n"
              "  除外：空の行 2行\r\n"
              "  除外：他の年の症例 2行（2010年 1行、2012年 1行）\r\n"
              "  除外：手術日を読めない行 2行\r\n"
              "    5行目　患者番号 3　手術日「2011/13/01」\r\n"
              "    7行目　患者番号 5　手術日は空欄\r\n"
              "2011年の症例：2件\r\n"
              "偶発症：6件を読み込み、2件を報告に記入しました\r\n"
              "  偶発症ファイルの読み方：Shift-JIS、区切り文字「,」、行末 CR LF\r\n"
              "  除外：症例が他の年か手術日を読めない偶発症 2件\r\n"
              "    偶発症ファイル 3行目　患者番号 2\r\n"
              "    偶発症ファイル 4行目　患者番号 3\r\n"
              "  除外：その患者番号の症例がない偶発症 1件\r\n"
              "    偶発症ファイル 5行目　患者番号 99\r\n"
              "  除外：同じ症例の2件目以降の偶発症 1件\r\n"
              "    偶発症ファイル 6行目　患者番号 1\r\n");
}

// A line without a readable date is listed with what its date column held,
// on one line and cut short, read from the bytes of a Shift-JIS file as from
// the text of a UTF-16 one; a map without a date column has nothing to show.
TEST_F(ReportRunTest, TheAccountShowsWhatAnUnreadableDateHeld) {
    const std::u16string longText(100, u'未');
    const std::vector<std::u16string> lines = {tagged(u"1", u"c1").csv(),
                                               tagged(u"2", u"", u"2011/13/01").csv(),
                                               tagged(u"3", u"", u"").csv(),
                                               tagged(u"4", u"", u"平成23年	4月").csv(),
                                               tagged(u"5", u"", longText).csv(),
                                               tagged(u"6", u"", u"２０１１／１３／１").csv(),
                                               tagged(u"7", u"c7", u"2011-04-30").csv()};
    const std::string listed =
        "  除外：手術日を読めない行 5行\r\n"
        "    2行目　患者番号 2　手術日「2011/13/01」\r\n"
        "    3行目　患者番号 3　手術日は空欄\r\n"
        "    4行目　患者番号 4　手術日「平成23年 4月」\r\n"
        "    5行目　患者番号 5　手術日「" +
        utf8(longText.substr(0, 64)) +
        "…」\r\n"
        "    6行目　患者番号 6　手術日「２０１１／１３／１」\r\n"
        "2011年の症例：2件\r\n";
    for (const DataEncoding encoding : {DataEncoding::cp932, DataEncoding::utf16le}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        settings.dataEncoding = encoding;
        writeBytes(casesPath(), encoding == DataEncoding::cp932 ? cp932File(lines) : utf16File(lines));
        ASSERT_EQ(run(), ReportOutcome::written);
        EXPECT_NE(ui.account.find(listed), std::string::npos) << ui.account;
    }

    settings.dataEncoding = DataEncoding::cp932;
    writeCases({u"1,2011/04/01", u"2,2011/13/01"});
    settings.patientColumns.columnItems = {0};  // the patient number alone
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_NE(ui.account.find("    1行目　患者番号 1\r\n    2行目　患者番号 2\r\n"), std::string::npos) << ui.account;
}

// The format links an incident to the first free case of its patient
// number. When other cases of the year hold that number too, the account
// and the question before the save name the number, the case line that
// took the incident and the other lines, which the user may have meant.
TEST_F(ReportRunTest, AnIncidentOfAPatientWithSeveralCasesIsNamedWithItsLines) {
    writeCases({u"患者番号,手術日", tagged(u"1", u"c1").csv(), tagged(u"3", u"op a").csv(), tagged(u"2", u"c2").csv(),
                tagged(u"3", u"op b").csv(), tagged(u"3", u"op c", u"2010/05/05").csv()});
    writeIncidents({u"対応患者番号,偶発症種類１", incidentFileLine(u"3", noted(u"i3"))});
    const std::string named =
        "患者番号 3　偶発症ファイル 2行目 → 患者リストファイル 3行目に記入（同じ患者番号の行：5行目）\r\n";
    ui.goOn = false;
    EXPECT_EQ(run(), ReportOutcome::declined);
    EXPECT_FALSE(fs::exists(outPath()));
    ASSERT_EQ(ui.seen.size(), 3u);
    EXPECT_EQ(ui.seen[2],
              (Seen{Seen::question,
                    "同じ患者番号の症例が複数あるため、次の偶発症は患者リストファイルで先にある症例に記入しま"
                    "した。別の手術の偶発症であれば、患者リストファイルでその手術の行を先にしてください。\r\n"
                    "・" +
                        named + "行番号と患者番号は読み込みの記録にあります。\r\n"}));
    EXPECT_NE(ui.account.find("  同じ患者番号の症例が複数ある偶発症 1件（患者リストファイルで先の症例に記入）\r\n    " +
                              named),
              std::string::npos)
        << ui.account;

    ui.goOn = true;
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(caseLineTags(), (std::vector<std::string>{"op a+i3", "c1", "c2", "op b"}));

    // Eight cases of one number and two incidents: each takes the next case,
    // and each names the other seven, the first five of them.
    std::vector<std::u16string> cases;
    for (int k = 1; k <= 8; ++k) cases.push_back(tagged(u"5", u"op").csv());
    writeCases(cases);
    writeIncidents({incidentFileLine(u"5", noted(u"i1")), incidentFileLine(u"5", noted(u"i2"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_NE(ui.account.find("    患者番号 5　偶発症ファイル 1行目 → 患者リストファイル 1行目に記入"
                              "（同じ患者番号の行：2行目、3行目、4行目、5行目、6行目 ほか 2行）\r\n"
                              "    患者番号 5　偶発症ファイル 2行目 → 患者リストファイル 2行目に記入"
                              "（同じ患者番号の行：1行目、3行目、4行目、5行目、6行目 ほか 2行）\r\n"),
              std::string::npos)
        << ui.account;

    // One case a number: nothing to name, nothing to ask.
    writeCases({tagged(u"1", u"c1").csv(), tagged(u"2", u"c2").csv()});
    writeIncidents({incidentFileLine(u"2", noted(u"i2"))});
    ui.seen.clear();
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(std::count_if(ui.seen.begin(), ui.seen.end(), [](const Seen& s) { return s.kind == Seen::question; }), 0);
    EXPECT_EQ(ui.account.find("同じ患者番号の症例が複数"), std::string::npos);
}

// In the case file's own columns, the incidents of left-out lines are
// counted by the lines that carry them; no question is needed for them.
TEST_F(ReportRunTest, SingleFileIncidentsOfLeftOutLinesAreCountedByTheirLine) {
    writeCases({singleFileLine(tagged(u"1", u"c1"), noted(u"i1")),
                singleFileLine(tagged(u"2", u"old", u"2010/05/05"), noted(u"i2")),
                singleFileLine(tagged(u"3", u"c3"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(ui.account,
              "読み込みの記録\r\n"
              "患者リストファイル：3行を読み込みました\r\n"
              "  読み方：Shift-JIS、区切り文字「,」、行末 CR LF\r\n"
              "  除外：他の年の症例 1行（2010年 1行）\r\n"
              "2011年の症例：2件\r\n"
              "偶発症：2件を読み込み、1件を報告に記入しました\r\n"
              "  除外：症例が他の年か手術日を読めない偶発症 1件\r\n"
              "    2行目　患者番号 2\r\n");
    EXPECT_EQ(std::count_if(ui.seen.begin(), ui.seen.end(), [](const Seen& s) { return s.kind == Seen::question; }), 0);
}

// A file the settings cannot read into cases of the year gives no report
// unless the user insists, and the question names what the file suggests.
TEST_F(ReportRunTest, AYearWithoutCasesAsksAndNamesTheLikelyCause) {
    const std::vector<std::u16string> lines = {u"患者番号,手術日", singleFileLine(tagged(u"1", u"c1")),
                                               singleFileLine(tagged(u"2", u"c2"))};
    std::u16string semicolons = join(lines, u"\r\n") + u"\r\n";
    std::replace(semicolons.begin(), semicolons.end(), u',', u';');
    const struct {
        const char* name;
        std::string bytes;
        DataEncoding encoding;
        std::int32_t year;
        std::string cause;
    } cases[] = {
        {"UTF-16 without its mark read as SJIS", utf16File(lines).substr(2), DataEncoding::cp932, 2011,
         "ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。"},
        {"SJIS read as UTF-16", cp932File(lines), DataEncoding::utf16le, 2011,
         "ファイルはShift-JISのようですが、設定の文字コードは「Unicode」です。"},
        {"semicolon-separated", text::encodeCp932(semicolons), DataEncoding::cp932, 2011,
         "1行目が設定の区切り文字「,」で分かれず、最初の行にセミコロン（;）が"},
        {"another year", cp932File(lines), DataEncoding::cp932, 2012, "手術日がすべて他の年です（2011年 2行）。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(casesPath(), c.bytes);
        settings.dataEncoding = c.encoding;
        ui.surveyYear = c.year;
        ui.seen.clear();
        ui.goOn = false;
        EXPECT_EQ(run(), ReportOutcome::declined);
        ASSERT_EQ(ui.seen.size(), 2u);
        EXPECT_EQ(ui.seen[1].kind, Seen::question);
        EXPECT_TRUE(ui.seen[1].text.starts_with(std::to_string(c.year) + "年の症例が1件もありません"))
            << ui.seen[1].text;
        EXPECT_NE(ui.seen[1].text.find("考えられる原因：\r\n・" + c.cause), std::string::npos) << ui.seen[1].text;
        EXPECT_FALSE(fs::exists(outPath()));
    }
    ui.goOn = true;
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_TRUE(caseLines().empty());
}

// An incident file that yields no incident, or whose incidents mostly hold
// no patient number or no code, or whose bytes show it is read the wrong
// way, makes the run ask before the save, naming the causes found in the
// incident file itself; the report is written only when the user goes on.
TEST_F(ReportRunTest, AnIncidentFileReadTheWrongWayAsksBeforeTheSave) {
    writeCases({tagged(u"1", u"c1").csv(), tagged(u"2", u"c2").csv()});
    const std::u16string header = u"対応患者番号,偶発症種類１";
    const std::vector<std::u16string> incidents = {header, incidentFileLine(u"1", noted(u"i1")),
                                                   incidentFileLine(u"2", noted(u"i2"))};
    std::vector<std::u16string> tabbed = incidents;  // a spreadsheet's 「Unicode テキスト」
    for (std::u16string& line : tabbed) std::replace(line.begin(), line.end(), u',', u'\t');
    const struct {
        const char* name;
        std::string bytes;
        std::string told;  // the first item of the question that names the file
        std::string cause;
    } cases[] = {
        {"UTF-16 with TABs and without a mark read as SJIS with commas", utf16File(tabbed).substr(2),
         "・偶発症ファイルの偶発症 3件のうち 3件は、患者番号か偶発症の項目を読めません\r\n",
         "  考えられる原因：\r\n  ・ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。\r\n"},
        {"an empty file", "", "・偶発症ファイルから偶発症を1件も読み込めませんでした（ファイルは 0行）\r\n",
         "  ・ファイルが空です。偶発症ファイルの選択を確かめてください。\r\n"
         "  偶発症が本当に1件もない年なら、このままで構いません。\r\n"},
        {"the item names alone", cp932File({header}),
         "・偶発症ファイルから偶発症を1件も読み込めませんでした（ファイルは 1行）\r\n",
         "  原因はファイルからは分かりませんでした。\r\n"},
        {"the patient number in another column",
         cp932File({header, noted(u"i1").csv() + u",1", noted(u"i2").csv() + u",2"}),
         "・偶発症ファイルの偶発症 2件のうち 2件は、患者番号か偶発症の項目を読めません\r\n",
         "  ・どの行の患者番号も読めません。設定の「偶発症データ順」で「対応患者番号」の列を確かめてください。\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.useIncidentFile = 1;
        writeBytes(incidentsPath(), c.bytes);
        ui.seen.clear();
        ui.goOn = false;
        EXPECT_EQ(run(), ReportOutcome::declined);
        EXPECT_FALSE(fs::exists(outPath()));
        ASSERT_EQ(ui.seen.size(), 3u);
        ASSERT_EQ(ui.seen[2].kind, Seen::question);
        const std::string& question = ui.seen[2].text;
        EXPECT_TRUE(question.starts_with("次のデータは報告に入りません。\r\n")) << question;
        const std::size_t told = question.find(c.told);
        ASSERT_NE(told, std::string::npos) << question;
        EXPECT_NE(question.find(c.cause, told), std::string::npos) << question;
        EXPECT_TRUE(question.ends_with("行番号と患者番号は読み込みの記録にあります。\r\n")) << question;
    }
    ui.goOn = true;
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_NE(ui.account.find("偶発症：2件を読み込み、0件を報告に記入しました\r\n"), std::string::npos) << ui.account;

    // A good file asks nothing; its few unreadable incidents are counted.
    writeIncidents({header, incidentFileLine(u"1", noted(u"i1")), incidentFileLine(u"2", noted(u"i2")),
                    incidentFileLine(u"", noted(u"no number"))});
    ui.seen.clear();
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_EQ(std::count_if(ui.seen.begin(), ui.seen.end(), [](const Seen& s) { return s.kind == Seen::question; }), 1)
        << "the incident of no case is asked about, the file is not";
    EXPECT_EQ(ui.seen[2].text.find("偶発症ファイルの偶発症"), std::string::npos) << ui.seen[2].text;
    EXPECT_NE(ui.account.find("  患者番号か偶発症の項目を読めない偶発症 1件（偶発症ファイルの 3件のうち）\r\n"),
              std::string::npos)
        << ui.account;
}

// Each failing item of a faulty row with its line and the value found, and
// the same problems grouped by item and value, largest group first.
TEST_F(ReportRunTest, FaultyRowsShowTheirLineAndTheValueFoundGroupedByItemAndValue) {
    const auto withSex = [](std::u16string_view number, std::u16string_view sex) {
        CaseLine c = tagged(number, u"");
        c.sex = sex;
        return c.csv();
    };
    CaseLine badAsa = tagged(u"5", u"");
    badAsa.asa = u"9";
    badAsa.sex = u"女";
    writeCases({u"患者番号,手術日", withSex(u"1", u"男"), withSex(u"2", u"女"), tagged(u"3", u"").csv(),
                withSex(u"4", u"男"), badAsa.csv(), withSex(u"6", u"男")});
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_TRUE(ui.problems.has_value());
    EXPECT_EQ(utf8(ui.problems->list),
              "エラーがあります\r\n1::性別\r\n2::性別\r\n4::性別\r\n5::性別:ASAPS\r\n6::性別\r\n");
    std::vector<std::string> overview;
    for (const ProblemGroup& g : ui.problems->overview) overview.push_back(utf8(overviewLine(g)));
    EXPECT_EQ(overview, (std::vector<std::string>{
                            "性別「男」: 3行 — 設定の「性別」のどの行の文字列とも一致しません",
                            "性別「女」: 2行 — 設定の「性別」のどの行の文字列とも一致しません",
                            "ASAPS「9」: 1行 — 設定の「ASAPS対応文字列」のどの行の文字列とも一致しません"}));
    std::vector<std::string> details;
    for (const RowProblem& p : ui.problems->details)
        details.push_back(std::to_string(p.line) + " " + std::to_string(p.patientNumber) + " " + utf8(p.item) + "=" +
                          utf8(p.value));
    EXPECT_EQ(details, (std::vector<std::string>{"2 1 性別=男", "3 2 性別=女", "5 4 性別=男", "6 5 性別=女",
                                                 "6 5 ASAPS=9", "7 6 性別=男"}));
    EXPECT_EQ(ui.problems->details[0].table, CodeTableId::sex);

    // Incomplete incidents: the values of their failing items, by incident file line.
    writeCases({tagged(u"1", u"c1").csv()});
    IncidentLine badOutcome = noted(u"i1");
    badOutcome.outcome = u"悪化";
    writeIncidents({u"対応患者番号,偶発症種類１", incidentFileLine(u"1", badOutcome)});
    ui.problems.reset();
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_TRUE(ui.problems.has_value());
    ASSERT_EQ(ui.problems->details.size(), 10u);  // the outcome and the nine empty factors
    EXPECT_EQ(ui.problems->details[0].line, 2u);
    EXPECT_EQ(utf8(ui.problems->details[0].item), "転帰");
    EXPECT_EQ(utf8(ui.problems->details[0].value), "悪化");
    EXPECT_EQ(ui.problems->details[0].table, CodeTableId::outcomeClass);
}

// A single file's lines are written a few thousand rows at a time as they
// are read: the incidents' lines still come first in file order, and an
// incomplete incident far down the file is listed with its own line and
// patient number.
TEST_F(ReportRunTest, IncidentsFarApartInALongSingleFileKeepTheirOrderAndTheirRows) {
    std::vector<std::u16string> lines;
    for (int k = 1; k <= 10000; ++k) {
        const std::u16string number = text::fromUtf8(std::to_string(k));
        const bool carries = k == 3 || k == 5000 || k == 9000;
        lines.push_back(singleFileLine(tagged(number, u"t" + number),
                                       carries ? std::optional(noted(u"i" + number)) : std::nullopt));
    }
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    const std::vector<std::string> tags = caseLineTags();
    ASSERT_EQ(tags.size(), 10000u);
    EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 5),
              (std::vector<std::string>{"t3+i3", "t5000+i5000", "t9000+i9000", "t1", "t2"}));
    EXPECT_EQ(tags.back(), "t10000");

    IncidentLine incomplete = noted(u"i9500");
    incomplete.outcome = u"悪化";
    lines[9500 - 1] = singleFileLine(tagged(u"9500", u"t9500"), incomplete);
    writeCases(lines);
    ui.problems.reset();
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_TRUE(ui.problems.has_value());
    EXPECT_TRUE(utf8(ui.problems->list).starts_with("以下の偶発症データーに不備があります\r\n9500:転帰"))
        << utf8(ui.problems->list);
    ASSERT_FALSE(ui.problems->details.empty());
    EXPECT_EQ(ui.problems->details[0].line, 9500u);
    EXPECT_EQ(ui.problems->details[0].patientNumber, 9500);
}

// The case file is read in pieces side by side: line numbers still count
// from the start of the file, for faulty rows and left-out lines alike.
TEST_F(ReportRunTest, LineNumbersCountFromTheStartOfTheFileAcrossPieces) {
    std::vector<std::u16string> lines;
    for (std::size_t bytes = 0; bytes < 2 * kDataFilePieceBytes + 4096;) {
        lines.push_back(tagged(text::fromUtf8(std::to_string(lines.size() + 1)), u"t").csv());
        bytes += lines.back().size() + 2;
    }
    const std::size_t undatedLine = lines.size() - 5;
    const std::size_t faultyLine = lines.size() - 2;
    lines[undatedLine - 1] = tagged(u"77777", u"u", u"2011/02/31/").csv();
    CaseLine faulty = tagged(u"88888", u"f");
    faulty.sex = u"男";
    lines[faultyLine - 1] = faulty.csv();
    writeCases(lines);
    EXPECT_EQ(run(), ReportOutcome::stopped);
    ASSERT_TRUE(ui.problems.has_value());
    ASSERT_EQ(ui.problems->details.size(), 1u);
    EXPECT_EQ(ui.problems->details[0].line, faultyLine);
    EXPECT_EQ(ui.problems->details[0].patientNumber, 88888);

    lines[faultyLine - 1] = tagged(u"88888", u"f").csv();
    lines[undatedLine - 1] = tagged(u"77777", u"u", u"2011/99/31").csv();
    writeCases(lines);
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_NE(ui.account.find("  除外：手術日を読めない行 1行\r\n    " + std::to_string(undatedLine) +
                              "行目　患者番号 77777　手術日「2011/99/31」\r\n"),
              std::string::npos)
        << ui.account.substr(0, 400);
    EXPECT_NE(ui.account.find("患者リストファイル：" + std::to_string(lines.size()) + "行を読み込みました"),
              std::string::npos);

    // A patient number of the first piece and of the last: the incident's
    // case lines are counted from the start of the file too.
    lines[faultyLine - 1] = tagged(u"1", u"f").csv();
    writeCases(lines);
    writeIncidents({incidentFileLine(u"1", noted(u"i1"))});
    ASSERT_EQ(run(), ReportOutcome::written);
    EXPECT_NE(
        ui.account.find("    患者番号 1　偶発症ファイル 1行目 → 患者リストファイル 1行目に記入（同じ患者番号の行：" +
                        std::to_string(faultyLine) + "行目）\r\n"),
        std::string::npos)
        << ui.account.substr(0, 800);
}

}  // namespace
}  // namespace pelka

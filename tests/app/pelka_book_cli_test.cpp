#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/survey_settings.h"
#include "tests/support/temp_folder.h"
#include "text/cp932.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::writeBytes;

const fs::path kExamples = PELKA_EXAMPLES_DIR;

std::string shellQuoted(std::string_view arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> lines(const std::string& text, std::string_view end) {
    std::vector<std::string> out;
    for (std::size_t start = 0, stop; (stop = text.find(end, start)) != std::string::npos; start = stop + end.size())
        out.push_back(text.substr(start, stop - start));
    return out;
}

// Hospital values that pass the run's checks, as the window's sample fields.
const std::vector<std::string> kHospital = {"--hospital-type", "1", "--location", "4", "--beds", "612",
                                            "--operations", "5840", "--stopped-cases", "3", "--specialists", "9",
                                            "--full-time", "14", "--part-time", "4", "--rotators", "6"};

std::vector<std::string> withHospital(std::vector<std::string> args) {
    args.insert(args.end(), kHospital.begin(), kHospital.end());
    return args;
}

// The account of a run over the sample case file.
const std::string kSampleAccount =
    "読み込みの記録\n"
    "患者リストファイル：51行を読み込みました\n"
    "  除外：項目名の行 1行\n"
    "2025年の症例：50件\n"
    "偶発症：4件を読み込み、4件を報告に記入しました\n";

struct CliResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with a private, empty standard settings folder, so that a
// settings file of the machine's user never changes the outcome.
class CliTest : public ::testing::Test {
protected:
    CliTest() { fs::create_directory(folder.path() / "data"); }

    // `shellSetUp` runs in the shell first, to change the program's environment.
    CliResult run(const std::vector<std::string>& args, std::string_view shellSetUp = {}) const {
        std::string command = std::string(shellSetUp) + "env XDG_DATA_HOME=" + shellQuoted((folder.path() / "data").string()) +
                              " " + shellQuoted(PELKA_CLI_PATH);
        for (const std::string& arg : args) command += " " + shellQuoted(arg);
        command += " >" + shellQuoted((folder.path() / "stdout").string()) + " 2>" + shellQuoted((folder.path() / "stderr").string());
        const int status = std::system(command.c_str());
        return CliResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(folder.path() / "stdout"),
                         readBytes(folder.path() / "stderr")};
    }

    // The program opens a data file exclusively, as a department's other
    // programs may expect; each test therefore reads its own copy, so that
    // tests running side by side never keep each other out.
    std::string example(const char* name) const {
        const fs::path copy = folder.path() / "examples" / name;
        fs::create_directories(copy.parent_path());
        if (!fs::exists(copy)) fs::copy_file(kExamples / name, copy);
        return copy.string();
    }

    fs::path out() const { return folder.path() / "RID2026.txt"; }
    fs::path standardSettingsFile() const { return folder.path() / "data" / "pelka_book" / "pelka_book.dat"; }

    test_support::TempFolder folder{"pelka_cli_test"};
};

TEST_F(CliTest, WritesTheSampleReportTheSameFromOneFileOrTwo) {
    const CliResult single = run(withHospital({"--year", "2025", "--patient-file",
                                               example("cases_with_incidents_2025.csv"), "--single-file", "--out",
                                               out().string()}));
    EXPECT_EQ(single.exitCode, 0);
    EXPECT_EQ(single.out, "");
    EXPECT_EQ(single.err, kSampleAccount);
    const std::string report = readBytes(out());

    const CliResult separate = run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"),
                                                 "--incident-file", example("incidents_2025.csv"), "--out", "-"}));
    EXPECT_EQ(separate.exitCode, 0);
    EXPECT_EQ(separate.err, kSampleAccount) << "the incident file's line of item names is no incident";
    EXPECT_EQ(separate.out, report);

    const std::vector<std::string> reportLines = lines(report, "\r\n");
    ASSERT_EQ(reportLines.size(), 53u);  // key, values, key, 50 cases
    EXPECT_TRUE(reportLines[0].starts_with("HOSPITAL_LOCATION_"));
    EXPECT_TRUE(reportLines[1].starts_with("1_d_612_5840_53_3_9_14_4_27.0_6_33.0_")) << reportLines[1];
    for (std::size_t i = 3; i < reportLines.size(); ++i) {
        const auto underscores = std::count(reportLines[i].begin(), reportLines[i].end(), '_');
        EXPECT_EQ(underscores, i < 7 ? 45 : 26) << "line " << i;  // the four incident cases come first
    }
    EXPECT_TRUE(reportLines[3].ends_with(text::encodeCp932(u"_VF＿2回_除細動で回復_")));
    EXPECT_EQ(report.find("\n\n"), std::string::npos);
}

TEST_F(CliTest, ListsTheFaultyRowsOnStandardErrorAndWritesNothing) {
    const CliResult r =
        run({"--year", "2025", "--patient-file", example("cases_with_faults_2025.csv"), "--out", out().string()});
    EXPECT_EQ(r.exitCode, 1);
    // The list as it has always read, an empty line, the overview by item and value, and each value found.
    EXPECT_EQ(r.err,
              "エラーがあります\n25001::CRC単位\n25002::性別\n25004::年齢区分:手術部位2\n"
              "\n"
              "CRC単位「ml」: 1行 — 設定の「血液製剤の単位」のどの行の文字列とも一致しません\n"
              "性別「男」: 1行 — 設定の「性別」のどの行の文字列とも一致しません\n"
              "年齢区分「E:～65歳」: 1行 — 設定の「年齢区分」のどの行の文字列とも一致しません\n"
              "手術部位2「3: 経尿道・膣的手術」: 1行 — 設定の「手術部位」で上の階層の行の下にある、どの行の文字列とも一致しません\n"
              "\n"
              "2行目　患者番号 25001　CRC単位「ml」\n"
              "3行目　患者番号 25002　性別「男」\n"
              "5行目　患者番号 25004　年齢区分「E:～65歳」\n"
              "5行目　患者番号 25004　手術部位2「3: 経尿道・膣的手術」\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(CliTest, EndsWithTheRunsMessageWhenNothingCanBeWritten) {
    const CliResult missing = run({"--patient-file", (folder.path() / "none.csv").string(), "--out", out().string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "患者データファイルを開くことができませんでした。\n");

    const fs::path unwritable = folder.path() / "no such folder" / "RID.txt";
    const CliResult failed =
        run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out", unwritable.string()}));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.starts_with("報告ファイルを書き込むことができませんでした。\n" + unwritable.string() + "\n"))
        << failed.err;
    EXPECT_FALSE(fs::exists(unwritable.parent_path()));
}

// A report that cannot be written ends the program with status 1 and the
// file's name, and an older report stays as it was.
TEST_F(CliTest, AReportThatCannotBeWrittenIsAnErrorNamingTheFile) {
    const std::vector<std::string> sample = withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv")});
    writeBytes(out(), "an older report");
    struct Case {
        const char* name;
        fs::path target;
        std::string shellSetUp;
    };
    const Case cases[] = {
        {"a folder", folder.path() / "data", ""},
        // The file size limit stops the write after its first kilobyte or
        // less, as a full disk would; the report is several kilobytes.
        {"a write stopped part way", out(), "trap '' XFSZ; ulimit -f 1; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = sample;
        args.push_back("--out");
        args.push_back(c.target.string());
        const CliResult r = run(args, c.shellSetUp);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.starts_with("報告ファイルを書き込むことができませんでした。\n" + c.target.string() + "\n"))
            << r.err;
        EXPECT_EQ(readBytes(out()), "an older report");
        EXPECT_TRUE(fs::is_directory(folder.path() / "data"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 5)
        << "data, examples, stdout, stderr and the older report; no temporary file";
}

TEST_F(CliTest, RefusesAnUnusableCommandLineWithTheUsage) {
    const std::string o = out().string();
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus", "--out", o},
        {"--year", "2025"},
        {"--out"},
        {"--year", "20x5", "--out", o},
        {"--incident-file", example("incidents_2025.csv"), "--single-file", "--out", o},
        {"--hospital-type", "university", "--out", o},
        {"--out", o, "--rotators"},
    };
    for (const auto& args : cases) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage: pelka_book_cli"), std::string::npos) << args[0];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(out()));

    const CliResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("usage: pelka_book_cli")) << help.out;
}

SurveySettings sampleSettings(std::int32_t hospitalType, const std::string& patientFile) {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital = HospitalInfo{hospitalType, 1, u"300", u"2500", u"0", u"2", u"4", u"1", u"1"};
    s.patientFilePath = text::fromUtf8(patientFile);
    return s;
}

TEST_F(CliTest, UsesANamedSettingsFileWithoutChangingIt) {
    const fs::path file = folder.path() / "my.dat";
    SurveySettings settings = sampleSettings(2, example("cases_with_faults_2025.csv"));
    settings.useIncidentFile = 1;
    settings.incidentFilePath = text::fromUtf8((folder.path() / "no incidents.csv").string());
    ASSERT_TRUE(saveSettings(settings, file).ok());
    const std::string before = readBytes(file);
    const CliResult r = run({"--settings", file.string(), "--year", "2025", "--patient-file",
                             example("cases_with_incidents_2025.csv"), "--single-file", "--out", out().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(lines(readBytes(out()), "\r\n").at(1).starts_with("2_a_"));
}

TEST_F(CliTest, ReadsTheStandardSettingsWhenNoneIsNamed) {
    fs::create_directories(standardSettingsFile().parent_path());
    ASSERT_TRUE(saveSettings(sampleSettings(5, example("cases_with_faults_2025.csv")), standardSettingsFile()).ok());
    const CliResult faults = run({"--year", "2025", "--out", out().string()});  // the settings' own case file
    EXPECT_EQ(faults.exitCode, 1);
    EXPECT_TRUE(faults.err.starts_with("エラーがあります\n")) << faults.err;

    const CliResult r = run({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out", out().string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(lines(readBytes(out()), "\r\n").at(1).starts_with("5_a_"));
}

TEST_F(CliTest, AnUnreadableSettingsFileIsAnError) {
    writeBytes(folder.path() / "damaged.dat", "\xFF\xFE\xFF");
    const CliResult damaged = run({"--settings", (folder.path() / "damaged.dat").string(), "--out", out().string()});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.err.find("damaged.dat"), std::string::npos) << damaged.err;

    const CliResult missing = run({"--settings", (folder.path() / "missing.dat").string(), "--out", out().string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(fs::exists(out()));

    fs::create_directories(standardSettingsFile().parent_path());
    writeBytes(standardSettingsFile(), "\xFF\xFE\xFF");
    EXPECT_EQ(run({"--out", out().string()}).exitCode, 2);
}

TEST_F(CliTest, TheSurveyYearDefaultsToLastYear) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int thisYear = local.tm_year + 1900;
    const std::vector<std::string> sample = lines(readBytes(kExamples / "cases_2025.csv"), "\r\n");
    // The first sample case, once dated last year and once this year.
    const std::string caseAfterDate = sample.at(1).substr(sample.at(1).find(',', sample.at(1).find(',') + 1));
    writeBytes(folder.path() / "cases.csv", "1," + std::to_string(thisYear - 1) + "/06/01" + caseAfterDate + "\r\n2," +
                                         std::to_string(thisYear) + "/01/01" + caseAfterDate + "\r\n");
    const CliResult r = run(withHospital({"--patient-file", (folder.path() / "cases.csv").string(), "--out", out().string()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(readBytes(out()), "\r\n").size(), 4u);
}

// The sample case file made unreadable as the settings say: each gives no
// report unless --allow-empty insists, and the cause is named.
TEST_F(CliTest, AYearWithoutCasesWritesNothingUnlessAllowedAndNamesTheCause) {
    const std::string sample = readBytes(kExamples / "cases_2025.csv");
    std::string lfOnly = sample, tabbed = sample;
    for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
    std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : text::decodeCp932(sample)) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const struct {
        const char* name;
        std::string bytes;
        std::string year;
        std::string cause;
    } cases[] = {
        {"UTF-16 read as SJIS", utf16, "2025", "・ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。\n"},
        {"LF only", lfOnly, "2025", "・行末がLFだけです。"},
        {"TAB-separated", tabbed, "2025", "・1行目が設定の区切り文字「,」で分かれず、最初の行にタブが"},
        {"another year", sample, "2024", "・手術日がすべて他の年です（2025年 50行）。"},
    };
    const fs::path cases_ = folder.path() / "cases.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(cases_, c.bytes);
        fs::remove(out());
        const CliResult refused = run(withHospital({"--year", c.year, "--patient-file", cases_.string(), "--out", out().string()}));
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("年の症例が1件もありません"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("考えられる原因：\n" + c.cause), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("--allow-empty"), std::string::npos);
        EXPECT_FALSE(fs::exists(out()));

        const CliResult allowed = run(withHospital(
            {"--year", c.year, "--patient-file", cases_.string(), "--allow-empty", "--out", out().string()}));
        EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
        EXPECT_EQ(lines(readBytes(out()), "\r\n").size(), 3u) << "the three fixed lines and no case";
    }
}

// Lines without a readable date, incidents of no case and second incidents:
// the report is written and the warning printed, or with --strict nothing.
TEST_F(CliTest, LeftOutDataIsWarnedOfAndStrictWritesNothing) {
    const std::vector<std::string> sample = lines(readBytes(kExamples / "cases_2025.csv"), "\r\n");
    const std::vector<std::string> incidents = lines(readBytes(kExamples / "incidents_2025.csv"), "\r\n");
    const auto withNumber = [](std::string line, std::string_view number) {
        return std::string(number) + line.substr(line.find(','));
    };
    std::string undated = sample.at(1);
    const std::size_t date = undated.find(',') + 1;
    undated.replace(date, undated.find(',', date) - date, "2025/13/01");
    const struct {
        const char* name;
        std::string cases;
        std::string incidents;
        std::string warning;
    } cases[] = {
        {"a date that cannot be read", sample.at(0) + "\r\n" + undated + "\r\n" + sample.at(2) + "\r\n", "",
         "・手術日を読めない行：1行\n"},
        {"an incident of no case", sample.at(0) + "\r\n" + sample.at(1) + "\r\n",
         incidents.at(0) + "\r\n" + withNumber(incidents.at(1), "99999") + "\r\n", "・その患者番号の症例がない偶発症：1件\n"},
        {"a second incident of one case", sample.at(0) + "\r\n" + withNumber(sample.at(1), "7") + "\r\n",
         incidents.at(0) + "\r\n" + withNumber(incidents.at(1), "7") + "\r\n" + withNumber(incidents.at(2), "7") + "\r\n",
         "・同じ症例の2件目以降の偶発症：1件\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder.path() / "cases.csv", c.cases);
        writeBytes(folder.path() / "incidents.csv", c.incidents);
        std::vector<std::string> args = {"--year", "2025", "--patient-file", (folder.path() / "cases.csv").string(),
                                         "--incident-file", (folder.path() / "incidents.csv").string(), "--out",
                                         out().string()};
        fs::remove(out());
        const CliResult warned = run(withHospital(args));
        EXPECT_EQ(warned.exitCode, 0) << warned.err;
        EXPECT_TRUE(warned.err.starts_with("次のデータは報告に入りません。\n" + c.warning)) << warned.err;
        EXPECT_NE(warned.err.find("読み込みの記録\n"), std::string::npos) << "the account follows the written report";
        EXPECT_TRUE(fs::exists(out()));

        fs::remove(out());
        args.push_back("--strict");
        const CliResult strict = run(withHospital(args));
        EXPECT_EQ(strict.exitCode, 1);
        EXPECT_NE(strict.err.find(c.warning), std::string::npos);
        EXPECT_NE(strict.err.find("読み込みの記録\n"), std::string::npos) << "the lines concerned are shown";
        EXPECT_TRUE(strict.err.ends_with("--strict のため報告ファイルは作成しませんでした。\n")) << strict.err;
        EXPECT_FALSE(fs::exists(out()));
    }
}

// Hospital values from the command line or the settings are checked as the
// window's: both choices made, every count a number; full-width digits count.
TEST_F(CliTest, HospitalValuesMustBeReportable) {
    const struct {
        const char* name;
        std::vector<std::string> values;
        std::string told;  // empty: written
    } cases[] = {
        {"type left at 未選択", {"--hospital-type", "0"}, "病院基本情報に未入力項目があります\n"},
        {"location left at 未選択", {"--location", "0"}, "病院基本情報に未入力項目があります\n"},
        {"a count with its unit", {"--rotators", "6人"},
         "「ローテーター」に数を入力してください（数字と小数点1つまで。いない場合は 0）。\n"},
        {"an empty count", {"--beds", ""}, "「病床数」に数を入力してください（数字と小数点1つまで。いない場合は 0）。\n"},
        {"full-width digits", {"--beds", "４５０", "--part-time", "１．５"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out());
        std::vector<std::string> args =
            withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out", out().string()});
        args.insert(args.end(), c.values.begin(), c.values.end());  // the later value of an option counts
        const CliResult r = run(args);
        if (c.told.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(lines(readBytes(out()), "\r\n").at(1).starts_with("1_d_450_5840_53_3_9_14_1.5_24.5_6_30.5_"))
                << lines(readBytes(out()), "\r\n").at(1);
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, c.told);
            EXPECT_FALSE(fs::exists(out()));
        }
    }
}

}  // namespace
}  // namespace pelka

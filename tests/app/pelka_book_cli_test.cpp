// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/synthetic_cases.h"
#include "fileio/file_io.h"
#include "fileio/program_arguments.h"
#include "settings/settings_file.h"
#include "settings/survey_settings.h"
#include "tests/support/file_held_elsewhere.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windows_process.h"
#include "text/cp932.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::writeBytes;

const fs::path kExamples = PELKA_EXAMPLES_DIR;

#ifndef _WIN32
std::string shellQuoted(std::string_view arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
#endif

std::vector<std::string> lines(const std::string& text, std::string_view end) {
    std::vector<std::string> out;
    for (std::size_t start = 0, stop; (stop = text.find(end, start)) != std::string::npos; start = stop + end.size())
        out.push_back(text.substr(start, stop - start));
    return out;
}

// Hospital values that pass the run's checks, as the window's sample fields.
const std::vector<std::string> kHospital = {"--hospital-type", "1",    "--location",      "4", "--beds",        "612",
                                            "--operations",    "5840", "--stopped-cases", "3", "--specialists", "9",
                                            "--full-time",     "14",   "--part-time",     "4", "--rotators",    "6"};

std::vector<std::string> withHospital(std::vector<std::string> args) {
    args.insert(args.end(), kHospital.begin(), kHospital.end());
    return args;
}

// The account of a run over the sample case file.
const std::string kSampleAccount =
    "読み込みの記録\n"
    "患者リストファイル：51行を読み込みました\n"
    "  読み方：Shift-JIS、区切り文字「,」、行末 CR LF\n"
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

#ifdef _WIN32
    // The standard settings folder is %LOCALAPPDATA% there.
    CliResult run(const std::vector<std::string>& args) const {
        const std::optional<int> status =
            test_support::runProgram({PELKA_CLI_PATH, args, folder.path() / "stdout", folder.path() / "stderr",
                                      L"LOCALAPPDATA", folder.path() / "data"});
        return CliResult{status.value_or(-1), readBytes(folder.path() / "stdout"), readBytes(folder.path() / "stderr")};
    }
#else
    // `shellSetUp` runs in the shell first, to change the program's environment.
    CliResult run(const std::vector<std::string>& args, std::string_view shellSetUp = {}) const {
        std::string command = std::string(shellSetUp) +
                              "env XDG_DATA_HOME=" + shellQuoted((folder.path() / "data").string()) + " " +
                              shellQuoted(PELKA_CLI_PATH);
        for (const std::string& arg : args) command += " " + shellQuoted(arg);
        command += " >" + shellQuoted((folder.path() / "stdout").string()) + " 2>" +
                   shellQuoted((folder.path() / "stderr").string());
        const int status = std::system(command.c_str());
        return CliResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(folder.path() / "stdout"),
                         readBytes(folder.path() / "stderr")};
    }
#endif

    // Each test reads its own copy of an example, which it may change,
    // replace or link to without touching the examples themselves.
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
    const CliResult single =
        run(withHospital({"--year", "2025", "--patient-file", example("cases_with_incidents_2025.csv"), "--single-file",
                          "--out", out().string()}));
    EXPECT_EQ(single.exitCode, 0);
    EXPECT_EQ(single.out, "");
    EXPECT_EQ(single.err, kSampleAccount);
    const std::string report = readBytes(out());

    const CliResult separate = run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"),
                                                 "--incident-file", example("incidents_2025.csv"), "--out", "-"}));
    EXPECT_EQ(separate.exitCode, 0);
    EXPECT_EQ(separate.err, kSampleAccount + "  偶発症ファイルの読み方：Shift-JIS、区切り文字「,」、行末 CR LF\n")
        << "the incident file's line of item names is no incident";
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
    EXPECT_EQ(
        r.err,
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
    const fs::path none = folder.path() / "none.csv";
    const CliResult missing = run({"--patient-file", none.string(), "--out", out().string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "患者データファイルを開くことができませんでした。\n" + none.string() +
                               "（ファイルまたはフォルダーが見つかりません）\n");

    const fs::path unwritable = folder.path() / "no such folder" / "RID.txt";
    const CliResult failed = run(
        withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out", unwritable.string()}));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.starts_with("報告ファイルを書き込むことができませんでした。\n" + unwritable.string() + "\n"))
        << failed.err;
    EXPECT_FALSE(fs::exists(unwritable.parent_path()));
}

// A report that cannot be written ends the program with status 1 and the
// file's name, and an older report stays as it was.
TEST_F(CliTest, AReportThatCannotBeWrittenIsAnErrorNamingTheFile) {
    const std::vector<std::string> sample =
        withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv")});
    writeBytes(out(), "an older report");
    struct Case {
        const char* name;
        fs::path target;
        std::string shellSetUp;
    };
    const Case cases[] = {
        {"a folder", folder.path() / "data", ""},
#ifndef _WIN32
        // The file size limit stops the write after its first kilobyte or
        // less, as a full disk would; the report is several kilobytes.
        // POSIX only: Windows has no file size limit of a process.
        {"a write stopped part way", out(), "trap '' XFSZ; ulimit -f 1; "},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = sample;
        args.push_back("--out");
        args.push_back(c.target.string());
#ifdef _WIN32
        const CliResult r = run(args);
#else
        const CliResult r = run(args, c.shellSetUp);
#endif
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.starts_with("報告ファイルを書き込むことができませんでした。\n" + c.target.string() + "\n"))
            << r.err;
        EXPECT_EQ(readBytes(out()), "an older report");
        EXPECT_TRUE(fs::is_directory(folder.path() / "data"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 5)
        << "data, examples, stdout, stderr and the older report; no temporary file";
}

TEST_F(CliTest, CensusListsTheYearsValuesAndTheRowsTheyFind) {
    const CliResult r = run({"--census", "--year", "2025", "--patient-file", example("cases_with_faults_2025.csv")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> listed = lines(r.out, "\n");
    ASSERT_FALSE(listed.empty());
    EXPECT_TRUE(listed.front().starts_with("年齢\t")) << listed.front();  // the first coded item of the map
    const auto has = [&](const std::string& line) {
        return std::find(listed.begin(), listed.end(), line) != listed.end();
    };
    EXPECT_TRUE(has("性別\t男\t1\t"));  // a spelling no row takes
    EXPECT_TRUE(has("単位（ＣＲＣ）\tml\t1\t"));
    EXPECT_TRUE(has("年齢\tE:～65歳\t1\t"));
    EXPECT_FALSE(has("ＡＳＡＰＳ\t7\t1\t"));  // only on a case of 2024
    // Within an item the values come by falling count.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        const auto fields = [](const std::string& line) { return lines(line + "\t", "\t"); };
        const std::vector<std::string> a = fields(listed[i - 1]), b = fields(listed[i]);
        ASSERT_EQ(b.size(), 4u) << listed[i];
        if (a[0] == b[0]) {
            EXPECT_GE(std::stol(a[2]), std::stol(b[2])) << listed[i];
        }
    }

    const CliResult missing = run({"--census", "--patient-file", (folder.path() / "none.csv").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "患者データファイルを開くことができませんでした。\n");
    EXPECT_EQ(missing.out, "");
}

// The reason and the usage are Japanese, as every other text of the program.
TEST_F(CliTest, RefusesAnUnusableCommandLineWithTheUsage) {
    const std::string o = out().string();
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"--bogus", "--out", o}, "知らないオプションです: --bogus"},
        {{"--year", "2025"}, "--out ファイル で指定してください"},
        {{"--out"}, "--out の後に値を指定してください"},
        {{"--year", "20x5", "--out", o}, "--year には年を整数で指定してください: 20x5"},
        {{"--incident-file", example("incidents_2025.csv"), "--single-file", "--out", o}, "同時に指定できません"},
        {{"--census", "--out", o}, "--out は指定できません"},
        {{"--hospital-type", "university", "--out", o}, "--hospital-type には整数を指定してください: university"},
        {{"--out", o, "--rotators"}, "--rotators の後に値を指定してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.starts_with(std::string("pelka_book_cli: ") + c.reason) ||
                    r.err.find(c.reason) != std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("使い方: pelka_book_cli"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(out()));

    const CliResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("使い方: pelka_book_cli")) << help.out;
    for (const char* option : {"--settings", "--year", "--patient-file", "--incident-file", "--single-file", "--out",
                               "--census", "--strict", "--allow-empty", "--hospital-type", "--rotators"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.out.find("usage"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);

    // The one version of the project, whatever else is on the line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"--year", "2025", "--version"}}) {
        const CliResult version = run(args);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, "pelka_book_cli " PELKA_PROJECT_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
    EXPECT_FALSE(fs::exists(out()));
}

#ifdef _WIN32
// A console shows characters, whatever its code page: the program writes
// them as such there, and UTF-8 bytes into a file (see the test above and
// every other). Read back from the console's own buffer: the help, a
// message on standard error, and the report of --out - as its text.
TEST_F(CliTest, AConsoleShowsJapaneseAsCharacters) {
    ::FreeConsole();
    if (!::AllocConsole()) GTEST_SKIP() << "no console could be made here";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << ::GetLastError();
    CONSOLE_SCREEN_BUFFER_INFO probe{};
    if (!::GetConsoleScreenBufferInfo(screen, &probe)) {
        ::FreeConsole();
        GTEST_SKIP() << "this console keeps no screen buffer to read back (Wine without a console window)";
    }
    ::SetConsoleOutputCP(437);  // a code page without Japanese: characters must not depend on it
    const auto shown = [&](const std::vector<std::string>& args) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        COORD origin{0, 0};
        DWORD cleared = 0;
        ::GetConsoleScreenBufferInfo(screen, &info);
        ::FillConsoleOutputCharacterW(screen, L' ', info.dwSize.X * info.dwSize.Y, origin, &cleared);
        ::SetConsoleCursorPosition(screen, origin);
        const std::optional<int> status = test_support::runProgramInConsole(
            {PELKA_CLI_PATH, args, {}, {}, L"LOCALAPPDATA", folder.path() / "data"}, screen);
        EXPECT_TRUE(status.has_value());
        std::wstring cells(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
        DWORD read = 0;
        const bool gotCells =
            ::ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), origin, &read);
        EXPECT_TRUE(gotCells && read > 0)
            << "screen " << info.dwSize.X << "x" << info.dwSize.Y << ", error " << ::GetLastError();
        cells.resize(read);
        return std::u16string(cells.begin(), cells.end());
    };
    const std::u16string help = shown({"--help"});
    EXPECT_NE(help.find(u"使い方: pelka_book_cli"), std::u16string::npos) << text::toUtf8(help).substr(0, 400);
    const std::u16string usage = shown({"--bogus"});
    EXPECT_NE(usage.find(u"知らないオプションです"), std::u16string::npos) << text::toUtf8(usage).substr(0, 400);
    const std::vector<std::string> sample =
        withHospital({"--year", "2025", "--patient-file", example("cases_with_incidents_2025.csv"), "--single-file"});
    std::vector<std::string> toFile = sample;
    toFile.insert(toFile.end(), {"--out", out().string()});
    ASSERT_EQ(run(toFile).exitCode, 0);
    // The report's last line, as its text: in the console just above the account.
    const std::u16string reportText = text::decodeCp932(readBytes(out()));
    const std::size_t lastLine = reportText.rfind(u"\r\n", reportText.size() - 3);
    ASSERT_NE(lastLine, std::u16string::npos);
    const std::u16string lastLineStart = reportText.substr(lastLine + 2, 30);
    std::vector<std::string> toConsole = sample;
    toConsole.insert(toConsole.end(), {"--out", "-"});
    const std::u16string report = shown(toConsole);
    EXPECT_NE(report.find(lastLineStart), std::u16string::npos) << text::toUtf8(report).substr(0, 4000);
    EXPECT_NE(report.find(u"読み込みの記録"), std::u16string::npos) << text::toUtf8(report).substr(0, 4000);
    ::CloseHandle(screen);
    ::FreeConsole();
}
#endif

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

// A standard settings file that another program holds at that moment is
// there, so the run must not go on with the built-in settings: exit 2 with
// the path and the reason, and no report. Without one, the built-in settings.
TEST_F(CliTest, AStandardSettingsFileHeldByAnotherProgramIsAnError) {
    const std::vector<std::string> args = {"--year", "2025",        "--patient-file", example("cases_2025.csv"),
                                           "--out",  out().string()};
    EXPECT_EQ(run(withHospital(args)).exitCode, 0) << "no standard file: the built-in settings";
    fs::remove(out());

    fs::create_directories(standardSettingsFile().parent_path());
    ASSERT_TRUE(saveSettings(sampleSettings(5, example("cases_2025.csv")), standardSettingsFile()).ok());
    test_support::FileHeldElsewhere held(standardSettingsFile(), folder.path() / "held");
    ASSERT_TRUE(held.ok());
    const CliResult refused = run(args);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find(fileio::argumentText(standardSettingsFile())), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("使用中"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(out()));

    held.release();
    const CliResult afterwards = run(args);
    EXPECT_EQ(afterwards.exitCode, 0) << afterwards.err;
    EXPECT_TRUE(lines(readBytes(out()), "\r\n").at(1).starts_with("5_a_"));
}

TEST_F(CliTest, TheSurveyYearDefaultsToLastYear) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const int thisYear = local.tm_year + 1900;
    const std::vector<std::string> sample = lines(readBytes(kExamples / "cases_2025.csv"), "\r\n");
    // The first sample case, once dated last year and once this year.
    const std::string caseAfterDate = sample.at(1).substr(sample.at(1).find(',', sample.at(1).find(',') + 1));
    writeBytes(folder.path() / "cases.csv", "1," + std::to_string(thisYear - 1) + "/06/01" + caseAfterDate + "\r\n2," +
                                                std::to_string(thisYear) + "/01/01" + caseAfterDate + "\r\n");
    const CliResult r =
        run(withHospital({"--patient-file", (folder.path() / "cases.csv").string(), "--out", out().string()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(readBytes(out()), "\r\n").size(), 4u);
}

// Whatever name leads to it, a file the run reads is never the report's
// destination: the case file would be lost, and the command line never
// changes a settings file.
TEST_F(CliTest, TheReportNeverReplacesAFileTheRunReads) {
    const std::string cases = example("cases_2025.csv");
    const std::string incidents = example("incidents_2025.csv");
    const fs::path settingsFile = folder.path() / "my.dat";
    ASSERT_TRUE(saveSettings(sampleSettings(2, cases), settingsFile).ok());
    fs::create_directories(standardSettingsFile().parent_path());
    ASSERT_TRUE(saveSettings(sampleSettings(3, cases), standardSettingsFile()).ok());
#ifdef _WIN32
    fs::create_hard_link(incidents, folder.path() / "link to incidents.txt");  // links to files need rights there
#else
    fs::create_symlink(incidents, folder.path() / "link to incidents.txt");
#endif
    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path out;
        fs::path input;  // named in the message and left as it was
    };
    const std::vector<std::string> run2025 = {"--year", "2025", "--patient-file", cases};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = run2025;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case clashes[] = {
        {"the case file", with({"--single-file", "--out", cases}), cases, cases},
        {"the incident file by a link",
         with({"--incident-file", incidents, "--out", (folder.path() / "link to incidents.txt").string()}),
         folder.path() / "link to incidents.txt", incidents},
        {"the named settings file", with({"--settings", settingsFile.string(), "--out", settingsFile.string()}),
         settingsFile, settingsFile},
        {"the standard settings file", with({"--out", standardSettingsFile().string()}), standardSettingsFile(),
         standardSettingsFile()},
    };
    for (const Case& c : clashes) {
        SCOPED_TRACE(c.name);
        const std::string before = readBytes(c.input);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("出力先: " + c.out.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(": " + c.input.string()), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(c.input), before);
    }
}

// Names that are not UTF-8 (older programs wrote CP932 names) reach the
// file system byte for byte: the case file opens, and two different report
// names stay two files.
// Windows hands names over as UTF-16: Japanese names reach the files as given.
TEST_F(CliTest, PathsKeepTheBytesGiven) {
#ifdef _WIN32
    const fs::path cases = folder.path() / fileio::toPath(u"患者.csv");
    const fs::path outs[] = {folder.path() / fileio::toPath(u"報告①.txt"),
                             folder.path() / fileio::toPath(u"報告②.txt")};
#else
    const fs::path cases = folder.path() / "\x8a\xb3\x8e\xd2.csv";
    const fs::path outs[] = {folder.path() / "\xff report.txt", folder.path() / "\xfe report.txt"};
#endif
    fs::copy_file(example("cases_2025.csv"), cases);
    for (const fs::path& out : outs) {
        const CliResult r = run(withHospital(
            {"--year", "2025", "--patient-file", fileio::argumentText(cases), "--out", fileio::argumentText(out)}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_FALSE(readBytes(outs[0]).empty());
    EXPECT_EQ(readBytes(outs[0]), readBytes(outs[1]));
    EXPECT_FALSE(fs::exists(folder.path() / "\xef\xbf\xbd report.txt"));
}

// "--out -" goes straight to standard output, so a missing TMPDIR does not
// matter; a FIFO named by --out is written like standard output.
TEST_F(CliTest, StandardOutputAndFifosTakeTheReportDirectly) {
    const std::vector<std::string> run2025 =
        withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv")});
    std::vector<std::string> toFile = run2025;
    toFile.insert(toFile.end(), {"--out", out().string()});
    ASSERT_EQ(run(toFile).exitCode, 0);
    const std::string report = readBytes(out());

    std::vector<std::string> toStdout = run2025;
    toStdout.insert(toStdout.end(), {"--out", "-"});
#ifdef _WIN32
    // Standard output takes the bytes as they are, CR LF and all. A device
    // name (which would swallow the report) or a name that Windows would
    // change is refused with the reason, and nothing appears.
    const CliResult direct = run(toStdout);
    EXPECT_EQ(direct.exitCode, 0) << direct.err;
    EXPECT_EQ(direct.out, report);
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()); };
    const auto before = entries();
    for (const char* name : {"NUL", "nul.csv", "COM1.txt", "RID2025.txt."}) {
        SCOPED_TRACE(name);
        std::vector<std::string> toDevice = run2025;
        toDevice.insert(toDevice.end(), {"--out", (folder.path() / name).string()});
        const CliResult device = run(toDevice);
        EXPECT_EQ(device.exitCode, 1) << device.err;
        EXPECT_NE(device.err.find(std::string("「") + name + "」"), std::string::npos) << device.err;
    }
    EXPECT_EQ(entries(), before);
#else
    const CliResult noTemp = run(toStdout, "TMPDIR=" + shellQuoted((folder.path() / "missing").string()) + " ");
    EXPECT_EQ(noTemp.exitCode, 0) << noTemp.err;
    EXPECT_EQ(noTemp.out, report);

    const fs::path fifo = folder.path() / "pipe";
    const fs::path copy = folder.path() / "copy";
    const fs::path finished = folder.path() / "finished";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> toFifo = run2025;
    toFifo.insert(toFifo.end(), {"--out", fifo.string()});
    // The reader gives up after a while, so that a program that never opens
    // the FIFO leaves no process behind.
    const CliResult piped =
        run(toFifo, "(timeout 10 cat " + shellQuoted(fifo.string()) + " >" + shellQuoted(copy.string()) + "; touch " +
                        shellQuoted(finished.string()) + ") & sleep 0.2; ");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    for (int wait = 0; wait < 100 && !fs::exists(finished); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readBytes(copy), report);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
#endif
}

// A reader that stops early (a pipe into head) or a full disk makes the
// write fail, for the report on standard output and for the census alike: a
// message and exit 1, not a death by signal nor a list cut off without a word.
TEST_F(CliTest, AReaderThatStopsEarlyEndsTheRunWithAMessage) {
    const std::string cases = example("cases_2025.csv");
    const std::vector<std::vector<std::string>> commands = {
        withHospital({"--year", "2025", "--patient-file", cases, "--out", "-"}),
        {"--census", "--year", "2025", "--patient-file", cases},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
#ifdef _WIN32
        const std::optional<int> status = test_support::runProgram(
            {PELKA_CLI_PATH, command, {}, folder.path() / "stderr", L"LOCALAPPDATA", folder.path() / "data"});
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        EXPECT_NE(readBytes(folder.path() / "stderr").find("標準出力に書き込めません"), std::string::npos)
            << readBytes(folder.path() / "stderr");
#else
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // nobody will read
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        for (const int out : {ends[1], full}) {
            SCOPED_TRACE(out == full ? "/dev/full" : "a closed pipe");
            const std::string errFile = (folder.path() / "stderr").string();
            const std::string dataHome = (folder.path() / "data").string();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
                ::dup2(out, STDOUT_FILENO);
                const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(err, STDERR_FILENO);
                ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
                std::vector<std::string> args = {PELKA_CLI_PATH};
                args.insert(args.end(), command.begin(), command.end());
                std::vector<char*> argv;
                for (std::string& arg : args) argv.push_back(arg.data());
                argv.push_back(nullptr);
                ::execv(PELKA_CLI_PATH, argv.data());
                ::_exit(127);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_NE(readBytes(errFile).find("標準出力に書き込めません"), std::string::npos) << readBytes(errFile);
        }
        ::close(ends[1]);
        ::close(full);
#endif
    }
}

// A FIFO where a settings file is expected is refused at once, never waited on.
TEST_F(CliTest, AFifoAsSettingsFileDoesNotHang) {
#ifdef _WIN32
    // Windows: a device where a settings file is expected is refused at once.
    const CliResult named = run({"--settings", "NUL", "--out", out().string()});
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_NE(named.err.find("通常のファイルではありません"), std::string::npos) << named.err;
#else
    const fs::path fifo = folder.path() / "settings.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CliResult named = run({"--settings", fifo.string(), "--out", out().string()}, "timeout 20 ");
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_NE(named.err.find("通常のファイルではありません"), std::string::npos) << named.err;

    fs::create_directories(standardSettingsFile().parent_path());
    ASSERT_EQ(::mkfifo(standardSettingsFile().c_str(), 0600), 0);
    const CliResult standard =
        run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out", out().string()}),
            "timeout 20 ");
    EXPECT_EQ(standard.exitCode, 2) << "something is there that is no settings file: not the built-in settings";
    EXPECT_NE(standard.err.find("通常のファイルではありません"), std::string::npos) << standard.err;
    EXPECT_FALSE(fs::exists(out()));
#endif
}

// Blank lines at the top of a large case file once made the run reserve room
// for millions of rows; under a memory limit the run must still finish, and
// where memory truly runs out it says so and writes nothing.
TEST_F(CliTest, MemoryLimitsAreMetWithAMessageNotAnAbort) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: the address-space limit is set with ulimit";
#else
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer maps terabytes of shadow memory at start, which no
    // address-space limit lets through; the normal build runs this test.
    GTEST_SKIP() << "an address-space limit stops a program built with AddressSanitizer at its start";
#endif
    const fs::path blankTop = folder.path() / "blank top.csv";
    std::string bytes = std::string(2'000'000, '\r');
    for (std::size_t k = 1; k < bytes.size(); k += 2) bytes[k] = '\n';
    writeBytes(blankTop, bytes + readBytes(example("cases_2025.csv")));
    const CliResult r =
        run(withHospital({"--year", "2025", "--patient-file", blankTop.string(), "--out", out().string()}),
            "ulimit -v 400000; ");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(readBytes(out()), "\r\n").size(), 53u);

    // A CP932 line is held as its bytes: one of 100 MB needs more than 150 MB
    // only while its buffer grows.
    const fs::path oneLine = folder.path() / "one line.csv";
    writeBytes(oneLine, std::string(100'000'000, 'a'));
    const CliResult tooLarge = run(withHospital({"--year", "2025", "--patient-file", oneLine.string(), "--out",
                                                 (folder.path() / "none.txt").string()}),
                                   "ulimit -v 150000; ");
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_NE(tooLarge.err.find("メモリが足りない"), std::string::npos) << tooLarge.err;
    EXPECT_FALSE(fs::exists(folder.path() / "none.txt"));
#endif
}

// Room is made as rows and lines come, never by the file's size: a file of
// 400 MB whose cases of the year need a few hundred kilobytes (the year's
// cases at the top, then long lines of another year) once asked for about
// half its size for the report's lines, or with a separate incident file
// for room for millions of rows judged from the first lines, and failed
// under an address-space limit of 200 MB in both.
TEST_F(CliTest, RoomGrowsWithTheRowsReadNotWithTheFileSize) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: the address-space limit is set with ulimit";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit stops a program built with AddressSanitizer at its start";
#endif
    const std::string sample = readBytes(example("cases_2025.csv"));
    const std::size_t header = sample.find("\r\n") + 2;
    std::string bytes = sample.substr(0, header);
    for (int k = 0; k < 40; ++k) bytes += sample.substr(header);  // 2,000 cases of 2025
    std::string otherYear;
    for (int k = 0; k < 1000; ++k) otherYear += "9,2010/4/1," + std::string(1000, 'a') + "\r\n";
    const fs::path cases = folder.path() / "mostly other years.csv";
    {
        std::ofstream out(cases, std::ios::binary);
        out << bytes;
        for (int k = 0; k < 400; ++k) out << otherYear;
        ASSERT_TRUE(out.good());
    }
    for (const char* incidents : {"", "incidents_2025.csv"}) {
        SCOPED_TRACE(*incidents ? "a separate incident file" : "incidents in the case file");
        std::vector<std::string> args = {"--year", "2025", "--patient-file", cases.string(), "--out", out().string()};
        if (*incidents)
            args.insert(args.end(), {"--incident-file", example(incidents)});
        else
            args.push_back("--single-file");
        const CliResult r = run(withHospital(args), "ulimit -v 200000; ");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string report = readBytes(out());
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3 + 2000) << r.err;
    }
#endif
}

// The sample case file made unreadable as the settings say: each gives no
// report unless --allow-empty insists, and the cause is named.
TEST_F(CliTest, AYearWithoutCasesWritesNothingUnlessAllowedAndNamesTheCause) {
    const std::string sample = readBytes(kExamples / "cases_2025.csv");
    std::string semicolons = sample;
    std::replace(semicolons.begin(), semicolons.end(), ',', ';');
    std::string utf16;  // without a mark, which would name its encoding
    for (const char16_t c : text::decodeCp932(sample))
        utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const struct {
        const char* name;
        std::string bytes;
        std::string year;
        std::string cause;
    } cases[] = {
        {"UTF-16 read as SJIS", utf16, "2025",
         "・ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。\n"},
        {"semicolon-separated", semicolons, "2025",
         "・1行目が設定の区切り文字「,」で分かれず、最初の行にセミコロン（;）が"},
        {"another year", sample, "2024", "・手術日がすべて他の年です（2025年 50行）。"},
    };
    const fs::path cases_ = folder.path() / "cases.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(cases_, c.bytes);
        fs::remove(out());
        const CliResult refused =
            run(withHospital({"--year", c.year, "--patient-file", cases_.string(), "--out", out().string()}));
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

// The sample files saved as spreadsheets and other systems save them, each
// file read by what its own bytes show, under the settings "SJIS" and ",":
// the same report, and the account says how each file was read.
TEST_F(CliTest, EachFileIsReadInTheFormItsOwnBytesShow) {
    const std::string cases = readBytes(kExamples / "cases_2025.csv");
    const std::string incidents = readBytes(kExamples / "incidents_2025.csv");
    const CliResult plain = run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"),
                                              "--incident-file", example("incidents_2025.csv"), "--out", "-"}));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    const auto unicodeText = [](const std::string& cp932) {  // UTF-16 LE with its mark, TAB-separated
        std::u16string text = text::decodeCp932(cp932);
        std::replace(text.begin(), text.end(), u',', u'\t');
        std::string bytes = "\xFF\xFE";
        for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return bytes;
    };
    std::string lfOnly = cases;
    for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
    const std::string csvUtf8 = "\xEF\xBB\xBF" + text::toUtf8(text::decodeCp932(cases));
    const std::string sjisForm = "Shift-JIS、区切り文字「,」、行末 CR LF\n";
    const std::string unicodeForm =
        "UTF-16（BOM付き）、区切り文字「タブ」、行末 CR LF\n"
        "    ファイルの先頭にBOMがあるため、設定の文字コード「SJIS」ではなくUTF-16で読みました\n"
        "    1行目に「,」がなくタブがあるため、設定の区切り文字「,」ではなくタブで区切りました\n";
    const struct {
        const char* name;
        std::string cases, incidents;
        std::string caseForm, incidentForm;
    } forms[] = {
        {"a CSV and a Unicode text", cases, unicodeText(incidents), sjisForm, unicodeForm},
        {"a Unicode text and a CSV", unicodeText(cases), incidents, unicodeForm, sjisForm},
        {"LF line ends", lfOnly, incidents, "Shift-JIS、区切り文字「,」、行末 LF\n", sjisForm},
        {"a CSV UTF-8 with its mark", csvUtf8, incidents,
         "UTF-8（BOM付き）、区切り文字「,」、行末 CR LF\n"
         "    ファイルの先頭にBOMがあるため、設定の文字コード「SJIS」ではなくUTF-8で読みました\n",
         sjisForm},
    };
    const fs::path casesFile = folder.path() / "cases.txt";
    const fs::path incidentsFile = folder.path() / "incidents.txt";
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        writeBytes(casesFile, f.cases);
        writeBytes(incidentsFile, f.incidents);
        const CliResult read = run(withHospital({"--year", "2025", "--patient-file", casesFile.string(),
                                                 "--incident-file", incidentsFile.string(), "--out", "-"}));
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, plain.out);
        EXPECT_NE(read.err.find("  読み方：" + f.caseForm + "  除外：項目名の行 1行\n"), std::string::npos) << read.err;
        EXPECT_NE(read.err.find("偶発症：4件を読み込み、4件を報告に記入しました\n  偶発症ファイルの読み方：" +
                                f.incidentForm),
                  std::string::npos)
            << read.err;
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
         incidents.at(0) + "\r\n" + withNumber(incidents.at(1), "99999") + "\r\n",
         "・その患者番号の症例がない偶発症：1件\n"},
        {"a second incident of one case", sample.at(0) + "\r\n" + withNumber(sample.at(1), "7") + "\r\n",
         incidents.at(0) + "\r\n" + withNumber(incidents.at(1), "7") + "\r\n" + withNumber(incidents.at(2), "7") +
             "\r\n",
         "・同じ症例の2件目以降の偶発症：1件\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder.path() / "cases.csv", c.cases);
        writeBytes(folder.path() / "incidents.csv", c.incidents);
        std::vector<std::string> args = {"--year",          "2025",
                                         "--patient-file",  (folder.path() / "cases.csv").string(),
                                         "--incident-file", (folder.path() / "incidents.csv").string(),
                                         "--out",           out().string()};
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

// The sample's incident list saved as UTF-16 with TABs but without a mark
// (which would name its encoding) while the settings say 「SJIS」 and ",":
// the report is written with the warning and the cause found in the
// incident file, or with --strict not.
TEST_F(CliTest, AnIncidentFileThatYieldsNothingIsWarnedOfAndStrictWritesNothing) {
    std::u16string tabbed = text::decodeCp932(readBytes(kExamples / "incidents_2025.csv"));
    std::replace(tabbed.begin(), tabbed.end(), u',', u'\t');
    std::string utf16;
    for (const char16_t c : tabbed) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    writeBytes(folder.path() / "incidents.txt", utf16);
    std::vector<std::string> args = {"--year",          "2025",
                                     "--patient-file",  (kExamples / "cases_2025.csv").string(),
                                     "--incident-file", (folder.path() / "incidents.txt").string(),
                                     "--out",           out().string()};
    const std::string cause = "  ・ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。\n";
    const CliResult warned = run(withHospital(args));
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_NE(warned.err.find("・偶発症ファイル"), std::string::npos) << warned.err;
    EXPECT_NE(warned.err.find(cause), std::string::npos) << warned.err;
    EXPECT_TRUE(fs::exists(out()));

    fs::remove(out());
    args.push_back("--strict");
    const CliResult strict = run(withHospital(args));
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find(cause), std::string::npos) << strict.err;
    EXPECT_TRUE(strict.err.ends_with("--strict のため報告ファイルは作成しませんでした。\n")) << strict.err;
    EXPECT_FALSE(fs::exists(out()));
}

// Hospital values from the command line or the settings are checked as the
// window's: both choices made, every count a number; full-width digits count.
TEST_F(CliTest, HospitalValuesMustBeReportable) {
    const struct {
        const char* name;
        std::vector<std::string> values;
        std::string told;  // empty: written
    } cases[] = {
        {"type left at 未選択",
         {"--hospital-type", "0"},
         "病院基本情報に未入力項目があります\n「病院の種類」を選んでください。\n"},
        {"location left at 未選択",
         {"--location", "0"},
         "病院基本情報に未入力項目があります\n「病院の所在地」を選んでください。\n"},
        {"a count with its unit",
         {"--rotators", "6人"},
         "「ローテーター」に数を入力してください（数字と小数点1つまで。いない場合は 0）。\n"},
        {"an empty count",
         {"--beds", ""},
         "「病床数」に数を入力してください（数字と小数点1つまで。いない場合は 0）。\n"},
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

// ---- Pinned bytes ------------------------------------------------------------
// The report and settings bytes of known inputs, pinned by their SHA-256: a
// change of the code that is meant to keep every byte must keep these values.
// A change meant to alter the bytes updates them and says so.

TEST(PinnedBytesHash, MatchesTheStandardTestVectors) {
    EXPECT_EQ(test_support::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(test_support::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(test_support::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Built-in settings with a filled-in hospital and spellings of a system of
// its own: every part of the settings file differs from its default somewhere.
SurveySettings editedSettings() {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital = HospitalInfo{3, 6, u"450", u"3200", u"7", u"5", u"8", u"2.5", u"3"};
    s.patientFilePath = u"C:\\手術記録\\症例2025.csv";
    s.incidentFilePath = u"C:\\手術記録\\偶発症2025.csv";
    s.firstRowIsHeader = 1;
    s.table(CodeTableId::sex).setMapping(0, u"男");
    s.table(CodeTableId::sex).setMapping(1, u"女");
    s.table(CodeTableId::bloodUnit).setMapping(0, u"mL");
    s.table(CodeTableId::position).setMapping(3, u"砕石位");
    s.incidentColumns.moveDown(18);
    s.patientColumns.insertBlank();
    return s;
}

TEST(PinnedBytes, SettingsFileOfTheDefaultsAndOfEditedSettings) {
    SurveySettings defaults;
    defaults.resetToDefaults();
    EXPECT_EQ(test_support::sha256Hex(serializeSettings(defaults)),
              "06a86a4c28738a44d5a4ca033d9934670964c2f0c946a7d9fd8abd2f04391853");
    EXPECT_EQ(test_support::sha256Hex(serializeSettings(editedSettings())),
              "bb3331cb8de4b1fa4fe9160dc2fb8ff181822fdff8925644dc3eaf8afc64bd5c");
}

TEST_F(CliTest, PinnedBytesOfTheSampleReport) {
    const CliResult r = run(withHospital(
        {"--year", "2025", "--patient-file", example("cases_with_incidents_2025.csv"), "--single-file", "--out", "-"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test_support::sha256Hex(r.out), "730ca4771262afcc4e8961bce72f0c9653a457ce404a81aa720da8411237d9d1");
}

// 20,000 synthetic cases in the edited spellings, read from CP932 and from
// UTF-16: the same report either way.
TEST_F(CliTest, PinnedBytesOfTheReportOfSyntheticCases) {
    SurveySettings settings = editedSettings();
    settings.incidentColumns.moveUp(19);  // the synthetic lines keep the built-in column order
    settings.patientColumns.columnItems.pop_back();
    const std::u16string lines =
        bench::CaseWriter(settings, 2025).header() + u"\r\n" + bench::caseLines(settings, 20000, 2025);
    const fs::path sjisFile = folder.path() / "cases.sjis.csv", utf16File = folder.path() / "cases.utf16.csv";
    writeBytes(sjisFile, text::encodeCp932(lines));
    writeBytes(utf16File, std::string_view(reinterpret_cast<const char*>(lines.data()), lines.size() * 2));

    const fs::path settingsFile = folder.path() / "synthetic.dat";
    ASSERT_TRUE(saveSettings(settings, settingsFile).ok());
    const CliResult sjis = run({"--settings", settingsFile.string(), "--year", "2025", "--single-file",
                                "--patient-file", sjisFile.string(), "--out", "-"});
    ASSERT_EQ(sjis.exitCode, 0) << sjis.err;
    EXPECT_EQ(test_support::sha256Hex(sjis.out), "8a06aaa182372939e7af01bef3035f888139279267441804540856fa40a8fd7e");

    settings.dataEncoding = DataEncoding::utf16le;
    ASSERT_TRUE(saveSettings(settings, settingsFile).ok());
    const CliResult utf16 = run({"--settings", settingsFile.string(), "--year", "2025", "--single-file",
                                 "--patient-file", utf16File.string(), "--out", "-"});
    ASSERT_EQ(utf16.exitCode, 0) << utf16.err;
    EXPECT_EQ(utf16.out, sjis.out);
}

// --check passes every report the program writes here, whatever settings
// and data made it, and prints nothing.
TEST_F(CliTest, CheckPassesEveryReportTheProgramWritesAndSaysNothing) {
    const fs::path synthetic = folder.path() / "synthetic.csv";
    SurveySettings settings = editedSettings();
    settings.incidentColumns.moveUp(19);
    settings.patientColumns.columnItems.pop_back();
    writeBytes(synthetic, text::encodeCp932(bench::CaseWriter(settings, 2025).header() + u"\r\n" +
                                            bench::caseLines(settings, 5000, 2025)));
    const fs::path settingsFile = folder.path() / "synthetic.dat";
    ASSERT_TRUE(saveSettings(settings, settingsFile).ok());
    const std::vector<std::vector<std::string>> runs = {
        withHospital({"--year", "2025", "--single-file", "--patient-file", example("cases_with_incidents_2025.csv")}),
        withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--incident-file",
                      example("incidents_2025.csv")}),
        withHospital({"--settings", settingsFile.string(), "--year", "2025", "--single-file", "--patient-file",
                      synthetic.string()}),
        withHospital({"--year", "1999", "--allow-empty", "--patient-file", example("cases_2025.csv")}),
    };
    for (std::vector<std::string> args : runs) {
        args.insert(args.end(), {"--out", out().string()});
        ASSERT_EQ(run(args).exitCode, 0) << args[2];
        const CliResult check = run({"--check", out().string()});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.err, "");
    }
}

TEST_F(CliTest, CheckListsWhatIsWrongByLineAndField) {
    ASSERT_EQ(run(withHospital({"--year", "2025", "--single-file", "--patient-file",
                                example("cases_with_incidents_2025.csv"), "--out", out().string()}))
                  .exitCode,
              0);
    std::string bytes = readBytes(out());
    const std::size_t line4 =
        lines(bytes, "\r\n")[0].size() + lines(bytes, "\r\n")[1].size() + lines(bytes, "\r\n")[2].size() + 6;
    bytes.replace(line4, 1, "Z");  // the age class of the first case
    const fs::path damaged = folder.path() / "damaged.txt";
    writeBytes(damaged, bytes);
    const CliResult check = run({"--check", damaged.string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("4行目 AGE：「Z」は「年齢区分」の表にない符号です\n"), std::string::npos) << check.out;
    EXPECT_EQ(run({"--check", (folder.path() / "none.txt").string()}).exitCode, 2);
}

// The summary after a run is the summary of the file it wrote, read back,
// with the cases per month that only the run knows.
TEST_F(CliTest, TheSummaryOfARunIsTheSummaryOfItsFileReadBack) {
    const std::string months[] = {
        "\n月別の症例数\n  月    症例数\n  1月        5\n  2月        4\n  3月        4\n  4月        4\n  5月        4\n"
        "  6月        4\n  7月        5\n  8月        4\n  9月        4\n  10月       4\n  11月       4\n  12月       4\n"
        "  計        50\n",
        "\n月別の症例数\n月\t症例数\n1月\t5\n2月\t4\n3月\t4\n4月\t4\n5月\t4\n6月\t4\n7月\t5\n8月\t4\n9月\t4\n"
        "10月\t4\n11月\t4\n12月\t4\n計\t50\n"};
    int form = 0;
    for (const std::string format : {"text", "tsv"}) {
        const CliResult made = run(
            withHospital({"--year", "2025", "--single-file", "--patient-file", example("cases_with_incidents_2025.csv"),
                          "--out", out().string(), "--summary", "--summary-format", format}));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(made.err, kSampleAccount);
        const CliResult read = run({"--check", out().string(), "--summary", "--summary-format", format});
        EXPECT_EQ(read.exitCode, 0) << read.out;
        std::string withoutMonths = made.out;
        const std::size_t at = withoutMonths.find(months[form]);
        ASSERT_NE(at, std::string::npos) << made.out;
        withoutMonths.erase(at, months[form++].size());
        EXPECT_EQ(read.out, withoutMonths);
        EXPECT_EQ(lines(made.out, "\n")[0], "報告ファイルの集計（2025年）");
    }
    const CliResult tsv = run({"--check", out().string(), "--summary", "--summary-format", "tsv"});
    EXPECT_NE(tsv.out.find("\n年齢区分・性別\n区分\t男性\t女性\t計\n"), std::string::npos) << tsv.out;
    EXPECT_NE(tsv.out.find("\n計\t30\t20\t50\n"), std::string::npos) << tsv.out;
}

TEST_F(CliTest, CompareSetsLastYearBesideAndPointsOutLargeChanges) {
    // Last year: the sample's first twenty cases, as the cases of 2024.
    std::string lastYear;
    for (const std::string& line : lines(readBytes(kExamples / "cases_2025.csv"), "\r\n")) {
        if (lines(lastYear, "\r\n").size() == 21) break;
        std::string shifted = line;
        if (const std::size_t at = shifted.find(",2025/"); at != std::string::npos) shifted.replace(at, 6, ",2024/");
        lastYear += shifted + "\r\n";
    }
    const fs::path lastCases = folder.path() / "cases_2024.csv", lastReport = folder.path() / "RID2025.txt";
    writeBytes(lastCases, lastYear);
    ASSERT_EQ(run(withHospital({"--year", "2024", "--patient-file", lastCases.string(), "--out", lastReport.string()}))
                  .exitCode,
              0);
    const CliResult compared = run(withHospital({"--year", "2025", "--patient-file", example("cases_2025.csv"), "--out",
                                                 out().string(), "--summary", "--compare", lastReport.string()}));
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_NE(
        compared.out.find(
            "前年（2024年）との比較\n  症例数の合計が前年の20件から50件に変わりました（3分の1を超える変化です）。\n"),
        std::string::npos)
        << compared.out;
    EXPECT_NE(compared.out.find("区分         2025年  2024年  増減"), std::string::npos) << compared.out;
}

TEST_F(CliTest, SummaryOptionsThatCannotWorkTogetherAreUsageErrors) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--summary", "--out", "-"},
        {"--check", "a.txt", "--compare", "b.txt"},
        {"--check", "a.txt", "--out", "b.txt"},
        {"--check", "a.txt", "--summary", "--summary-format", "xml"},
        {"--census", "--summary"},
        {"--check"},
    };
    for (const std::vector<std::string>& args : wrong) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace pelka

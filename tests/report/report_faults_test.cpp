// SPDX-License-Identifier: MIT
// Whole runs over damaged, hostile and huge data files, each with its defined
// outcome, and report saves that the environment makes fail.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "fileio/file_io.h"
#include "report/report_layout.h"
#include "report/report_run.h"
#include "text/cp932.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"
#endif
#include "tests/support/temp_folder.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::writeBytes;
using namespace std::string_literals;

std::string utf16(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// The case lines of a report, without the three fixed lines.
std::vector<std::string> caseLines(const std::string& report) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(report.substr(start, end - start));
    EXPECT_GE(lines.size(), 3u);
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(3, std::ssize(lines)));
    return lines;
}

// A valid case of 2025 in the default column order; `remark` is its last column.
std::u16string caseLine(std::u16string_view remark, std::u16string_view sex = u"M: 男性") {
    return u"25001,2025/01/26,D: ～18歳," + std::u16string(sex) +
           u",1,f: 下腹部内臓,1: 非内視鏡手術,2: 腹臥位,G: 脊髄くも膜下麻酔,,,,0,2:単位,0,1:g(ml),0,2:単位,0,"
           u"2:単位,0,1:g(ml),0,,,1:g(ml)," +
           std::u16string(remark);
}
// Its case line up to the remark, which comes next, followed by "_".
const std::string kCaseLineStart = "D_M_1_f_1_2_G____0_2_0_1_0_2_0_2_0_1_0_1__0_1_";

// The same case with the sex column holding `bytes` as they stand.
std::string withSexBytes(std::string_view bytes) {
    std::string line = text::encodeCp932(caseLine(u"", u"SEX"));
    return line.replace(line.find("SEX"), 3, bytes);
}

struct Seen {
    std::vector<std::string> messages;
    std::vector<std::string> viewer;
    int asks = 0, refreshes = 0;
};

class ScriptedUi final : public ReportRunUi {
public:
    std::optional<std::u16string> answer;
    std::int32_t surveyYear = 2025;  // the year field as the commit takes it
    Seen seen;

    void ShowMessage(std::u16string_view text) override { seen.messages.push_back(text::toUtf8(text)); }
    void ShowReportText(std::u16string_view text) override { seen.viewer.push_back(text::toUtf8(text)); }
    std::optional<std::u16string> AskReportPath(std::u16string_view, std::u16string_view,
                                                std::u16string_view) override {
        ++seen.asks;
        return answer;
    }
    bool AskToGoOn(RunQuestion, std::u16string_view) override { return true; }
    std::optional<std::int32_t> CommitFields() override { return surveyYear; }
    void RefreshFields() override { ++seen.refreshes; }
};

class ReportFaults : public testing::Test {
protected:
    ReportFaults() {
        settings.resetToDefaults();
        settings.hospital = HospitalInfo{1, 1, u"450", u"3000", u"0", u"2", u"4", u"1", u"1"};
        settings.patientFilePath = fileio::fromPath(casesPath());
        settings.incidentFilePath = fileio::fromPath(incidentsPath());
        ui.answer = fileio::fromPath(outPath());
    }

    fs::path casesPath() const { return folder.path() / "cases.csv"; }
    fs::path incidentsPath() const { return folder.path() / "incidents.csv"; }
    fs::path outPath() const { return folder.path() / "RID2026.txt"; }

    ReportOutcome run() {
        ui.seen = {};
        return ReportRun(settings, ui);
    }

    std::set<fs::path> listing() const {
        std::set<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) paths.insert(entry.path());
        return paths;
    }

    test_support::TempFolder folder{"pelka_report_faults"};
    SurveySettings settings;
    ScriptedUi ui;
};

// A linear run over the largest of these files takes a few seconds in a
// sanitizer build; one quadratic pass would take hours.
constexpr auto kBudget = std::chrono::seconds(30);

struct BadRun {
    const char* name;
    DataEncoding encoding;
    bool separateIncidentFile;
    std::string cases;
    std::string incidents;
    ReportOutcome outcome{};
    std::function<void(const Seen&, const std::string& report)> check;
};

void expectNoCaseLines(const Seen&, const std::string& report) { EXPECT_TRUE(caseLines(report).empty()); }

TEST_F(ReportFaults, DamagedAndHugeDataFilesGiveTheirDefinedOutcome) {
    const std::string caseFile = text::encodeCp932(caseLine(u"") + u"\r\n");
    const BadRun cases[] = {
        // Rows without a date are not of the survey year, whatever else they hold.
        {"only zero bytes, CP932", DataEncoding::cp932, false, std::string(4096, '\0'), "", ReportOutcome::written,
         expectNoCaseLines},
        {"only zero bytes, UTF-16", DataEncoding::utf16le, false, std::string(4096, '\0'), "", ReportOutcome::written,
         expectNoCaseLines},
        {"only commas", DataEncoding::cp932, false, std::string(5000, ','), "", ReportOutcome::written,
         expectNoCaseLines},
        {"only CR LF", DataEncoding::cp932, false, repeat("\r\n", 5000), "", ReportOutcome::written, expectNoCaseLines},
        {"only LF, UTF-16", DataEncoding::utf16le, false, utf16(std::u16string(5000, u'\n')), "",
         ReportOutcome::written, expectNoCaseLines},
        {"a single 50 MB line", DataEncoding::cp932, false, std::string(50'000'000, 'a'), "", ReportOutcome::written,
         expectNoCaseLines},
        // Control characters in a free text become spaces: one case, one line.
        {"a zero byte in the remark", DataEncoding::cp932, false, text::encodeCp932(caseLine(u"a\0b"s)), "",
         ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "a b_"s});
         }},
        {"DEL in the remark, CP932", DataEncoding::cp932, false,
         text::encodeCp932(caseLine(u"a\x7F"
                                    u"b")),
         "", ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "a b_"s});
         }},
        {"DEL in the remark, UTF-16", DataEncoding::utf16le, false,
         utf16(caseLine(u"\x7F"
                        u"b\x7F")),
         "", ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + " b _"s});
         }},
        // (A file with an LF and no CR LF anywhere is read at LF: the line
        // here ends in CR LF.)
        {"a lone CR, a lone LF and a tab in the remark", DataEncoding::cp932, false,
         text::encodeCp932(caseLine(u"a\rb\nc\td") + u"\r\n"), "", ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "a b c d_"s});
         }},
        // A byte that is no CP932 character becomes U+FFFD, which the report
        // writes as "?"; in a coded column it matches no code.
        {"invalid CP932 in the remark", DataEncoding::cp932, false, text::encodeCp932(caseLine(u"a")) + "\x81,", "",
         ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "a?_"});
         }},
        {"invalid CP932 in a coded column", DataEncoding::cp932, false, withSexBytes("\x81"), "",
         ReportOutcome::stopped,
         [](const Seen& seen, const std::string&) {
             EXPECT_EQ(seen.viewer, std::vector<std::string>{"エラーがあります\r\n25001::性別\r\n"});
         }},
        {"odd-length UTF-16", DataEncoding::utf16le, false, utf16(caseLine(u"x")) + "\x0D", "", ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "x_"});
         }},
        // Columns past the map are ignored; in the single-file layout they
        // would be the case's incident.
        {"100 000 columns", DataEncoding::cp932, true, text::encodeCp932(caseLine(u"r")) + repeat(",x", 100'000 - 27),
         "", ReportOutcome::written,
         [](const Seen&, const std::string& report) {
             EXPECT_EQ(caseLines(report), std::vector<std::string>{kCaseLineStart + "r_"});
         }},
        {"100 000 columns in the single-file layout", DataEncoding::cp932, false,
         text::encodeCp932(caseLine(u"r")) + repeat(",x", 100'000 - 27), "", ReportOutcome::stopped,
         [](const Seen& seen, const std::string&) {
             ASSERT_EQ(seen.viewer.size(), 1u);
             EXPECT_TRUE(seen.viewer[0].starts_with("以下の偶発症データーに不備があります\r\n25001:種類1"))
                 << seen.viewer[0];
         }},
        // Incidents of no case of the survey year are passed over silently.
        {"an incident file of zero bytes", DataEncoding::cp932, true, caseFile, std::string(4096, '\0'),
         ReportOutcome::written,
         [](const Seen&, const std::string& report) { EXPECT_EQ(caseLines(report).size(), 1u); }},
        {"an incident file of only commas and line ends", DataEncoding::utf16le, true, utf16(caseLine(u"")),
         utf16(std::u16string(3000, u',') + u"\r\n\r\n\n"), ReportOutcome::written,
         [](const Seen&, const std::string& report) { EXPECT_EQ(caseLines(report).size(), 1u); }},
    };
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.name);
        settings.dataEncoding = c.encoding;
        settings.useIncidentFile = c.separateIncidentFile ? 1 : 0;
        writeBytes(casesPath(), c.cases);
        writeBytes(incidentsPath(), c.incidents);
        fs::remove(outPath());

        const auto start = std::chrono::steady_clock::now();
        const ReportOutcome outcome = run();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, kBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(ui.seen.messages.empty()) << ui.seen.messages.front();
        const std::string report = outcome == ReportOutcome::written ? readBytes(outPath()) : std::string();
        if (outcome == ReportOutcome::written) {
            ASSERT_EQ(ui.seen.viewer.size(), 1u);
            EXPECT_EQ(ui.seen.viewer[0], text::toUtf8(text::decodeCp932(report)));
            EXPECT_TRUE(report.starts_with(kSummaryKeyLine));
        } else {
            EXPECT_FALSE(fs::exists(outPath()));
        }
        c.check(ui.seen, report);
    }
}

#ifndef _WIN32
using pelka::test_support::FileSizeLimit;
#endif

struct FailedSave {
    const char* name;
    std::function<fs::path(const fs::path& folder)> target;  // sets up the fault, gives the chosen path
    bool hasOldFile;
};

// The report is shown, the save fails, the user is told which file could not
// be written, an older report stays as it was and no temporary file is left.
TEST_F(ReportFaults, AFailedSaveNamesTheFileAndKeepsTheOldReport) {
    // A remark of 3 MB makes a report of several of the file layer's 1 MiB blocks.
    writeBytes(casesPath(), text::encodeCp932(caseLine(std::u16string(3'000'000, u'r'))));
    std::size_t writtenBeforeTheFault = 0;
    std::optional<fileio::WriteFaultForTesting> fault;
    const auto partWay = [&](const fs::path& f) {
        fault.emplace([&](std::size_t soFar) {
            writtenBeforeTheFault = soFar;
            return soFar < (std::size_t{2} << 20);
        });
        return f / "RID2026.txt";
    };
#ifndef _WIN32
    std::optional<FileSizeLimit> limit;  // POSIX only: Windows has no file size limit of a process
#endif
    const FailedSave cases[] = {
        {"missing folder", [](const fs::path& f) { return f / "missing" / "RID2026.txt"; }, false},
        {"path that is a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "RID2026.txt");
             return f / "RID2026.txt";
         },
         false},
        {"folder that is a file", [this](const fs::path&) { return casesPath() / "RID2026.txt"; }, false},
        {"write that fails part way", partWay, true},
#ifndef _WIN32
        {"write stopped by the file size limit",
         [&](const fs::path& f) {
             limit.emplace(1 << 20);
             EXPECT_TRUE(limit->ok());
             return f / "RID2026.txt";
         },
         true},
#endif
    };
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path old = folder.path() / "RID2026.txt";
        if (c.hasOldFile) writeBytes(old, "an older report");
        const fs::path target = c.target(folder.path());
        ui.answer = fileio::fromPath(target);
        const std::set<fs::path> before = listing();

        const ReportOutcome outcome = run();
#ifndef _WIN32
        limit.reset();
#endif
        fault.reset();

        EXPECT_EQ(outcome, ReportOutcome::writeFailed);
        EXPECT_EQ(ui.seen.viewer.size(), 1u) << "the report is shown before the save";
        EXPECT_EQ(ui.seen.asks, 1);
        ASSERT_EQ(ui.seen.messages.size(), 1u);
        EXPECT_TRUE(ui.seen.messages[0].starts_with("報告ファイルを書き込むことができませんでした。\r\n" +
                                                    target.string() + "\r\n"))
            << ui.seen.messages[0];
        EXPECT_EQ(ui.seen.refreshes, 1);
        if (c.hasOldFile) {
            EXPECT_EQ(readBytes(old), "an older report");
        }
        EXPECT_EQ(listing(), before);

        std::error_code ignored;
        fs::remove_all(folder.path() / "RID2026.txt", ignored);
    }
    EXPECT_GE(writtenBeforeTheFault, std::size_t{2} << 20) << "the seam failed the write after two blocks";
}

TEST_F(ReportFaults, AReadOnlyFolderRefusesTheReportAndKeepsTheOldOne) {
    writeBytes(casesPath(), text::encodeCp932(caseLine(u"")));
    const fs::path readOnly = folder.path() / "read-only";
    fs::create_directory(readOnly);
    writeBytes(readOnly / "RID2026.txt", "an older report");
    ui.answer = fileio::fromPath(readOnly / "RID2026.txt");
    ReportOutcome outcome{};
#ifdef _WIN32
    // A folder on Windows takes new files whatever its attributes; a file
    // with the read-only attribute is refused.
    fs::permissions(readOnly / "RID2026.txt", fs::perms::owner_read);
    outcome = run();
    fs::permissions(readOnly / "RID2026.txt", fs::perms::owner_all);
#else
    fs::permissions(folder.path(), test_support::kReadOnlyForAll);
    fs::permissions(readOnly, test_support::kReadOnlyForAll);
    {
        const test_support::OrdinaryUser user;
        if (!user.ok()) GTEST_SKIP() << "root could not act as an ordinary user";
        outcome = run();
    }
    fs::permissions(readOnly, fs::perms::owner_all);
    fs::permissions(folder.path(), fs::perms::owner_all);
#endif
    EXPECT_EQ(outcome, ReportOutcome::writeFailed);
    ASSERT_EQ(ui.seen.messages.size(), 1u);
    EXPECT_NE(ui.seen.messages[0].find((readOnly / "RID2026.txt").string()), std::string::npos);
    EXPECT_EQ(readBytes(readOnly / "RID2026.txt"), "an older report");
    EXPECT_EQ(std::distance(fs::directory_iterator(readOnly), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pelka

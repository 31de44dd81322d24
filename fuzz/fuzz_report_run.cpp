// SPDX-License-Identifier: MIT
// The whole report run, from a case file and an incident file on disk to the
// report file, with a scripted user interface that answers every question.
//
// Input: a flag byte, a survey year byte, then the case file's bytes, and,
// after the separator line kSeparator, the incident file's bytes.
//   bit 0     both files are UTF-16LE (else CP932)
//   bit 1     incidents come from the separate file (else from the case lines)
//   bits 2-3  hospital type: 0, 1, -1 (not chosen) or 5
//   bits 4-5  location: 0, 1, -1 (not chosen) or 12
//   bit 6     the save dialog is cancelled and every question declined
//   bit 7     the case file is missing
// The survey year is 1990 plus the year byte.
//
// Checked: no sanitizer report; every run ends with exactly the outcome its
// messages say; a report reaches the disk only when the run says so, and then
// byte for byte what the viewer showed; nothing else is left in the folder.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fileio/file_io.h"
#include "report/report_layout.h"
#include "report/report_reader.h"
#include "report/report_run.h"
#include "report/report_run_ui.h"
#include "settings/survey_settings.h"
#include "text/cp932.h"

namespace {

using namespace pelka;
namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n--incidents--\n";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_report_run: %s\n", what);
    std::abort();
}

// One folder per fuzzing process, removed when it ends.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "pelka_fuzz_report-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a temporary folder");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const Folder& folder() {
    static const Folder f;
    return f;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write an input file");
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScriptedUi final : public ReportRunUi {
public:
    std::optional<std::u16string> answer;
    bool goOn = true;
    int messages = 0, viewers = 0, asks = 0, commits = 0, refreshes = 0, questions = 0;
    std::u16string lastViewerText;
    std::int32_t surveyYear = 0;  // the year field as the commit takes it

    void ShowMessage(std::u16string_view) override { ++messages; }
    void ShowReportText(std::u16string_view text) override {
        ++viewers;
        lastViewerText = text;
    }
    std::optional<std::u16string> AskReportPath(std::u16string_view, std::u16string_view,
                                                std::u16string_view) override {
        ++asks;
        return answer;
    }
    bool AskToGoOn(RunQuestion, std::u16string_view) override {
        ++questions;
        return goOn;
    }
    std::optional<std::int32_t> CommitFields() override {
        ++commits;
        return surveyYear;
    }
    void RefreshFields() override { ++refreshes; }
};

// Three fixed lines, then one line per case: 26 fields each followed by "_",
// or those and 20 incident fields with "_" between them. A free text can
// never add a "_", so the count of "_" tells the two kinds apart exactly.
void checkReportLines(std::u16string_view report) {
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find(u"\r\n", start)) != std::u16string_view::npos; start = end + 2) {
        const std::u16string_view line = report.substr(start, end - start);
        if (lineNumber == 0 && text::encodeCp932(line) + "\r\n" != kSummaryKeyLine)
            fail("the first line is not the key line");
        if (lineNumber == 2 && text::encodeCp932(line) + "\r\n" != kCaseKeyLine)
            fail("the third line is not the case key line");
        if (lineNumber >= 3) {
            const auto fields = std::count(line.begin(), line.end(), u'_');
            if (fields != 26 && fields != 45) fail("a case line with a wrong number of fields");
        }
        ++lineNumber;
    }
    if (start != report.size()) fail("the report does not end with a line end");
    if (lineNumber < 3) fail("the report lacks its fixed lines");
}

std::int32_t choice(int bits, std::int32_t other) {
    switch (bits & 3) {
        case 0: return 0;
        case 1: return 1;
        case 2: return -1;
        default: return other;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::int32_t surveyYear = 1990 + data[1];
    const std::string_view files(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = files.find(kSeparator);
    const std::string_view caseBytes = files.substr(0, split);
    const std::string_view incidentBytes =
        split == std::string_view::npos ? std::string_view() : files.substr(split + kSeparator.size());

    const fs::path cases = folder().path() / "cases.csv";
    const fs::path incidents = folder().path() / "incidents.csv";
    const fs::path report = folder().path() / "RID.txt";
    std::error_code ignored;
    fs::remove(cases, ignored);
    fs::remove(report, ignored);
    if (!(flags & 0x80)) writeFile(cases, caseBytes);
    writeFile(incidents, incidentBytes);

    SurveySettings settings;
    settings.resetToDefaults();
    settings.dataEncoding = (flags & 1) != 0 ? DataEncoding::utf16le : DataEncoding::cp932;
    settings.useIncidentFile = (flags >> 1) & 1;
    settings.hospital.hospitalType = choice(flags >> 2, 5);
    settings.hospital.location = choice(flags >> 4, 12);
    settings.hospital.beds = u"300";
    settings.hospital.annualOperations = u"2500";
    settings.hospital.stoppedCases = u"2";
    settings.hospital.fullTimeSpecialists = u"3";
    settings.hospital.fullTimeAnaesthetists = u"5";
    settings.hospital.partTimeAnaesthetists = u"1.5";
    settings.hospital.rotators = u"2";
    settings.patientFilePath = fileio::fromPath(cases);
    settings.incidentFilePath = fileio::fromPath(incidents);

    ScriptedUi ui;
    if (!(flags & 0x40)) ui.answer = fileio::fromPath(report);
    ui.goOn = !(flags & 0x40);
    ui.surveyYear = surveyYear;
    const ReportOutcome outcome = ReportRun(settings, ui);

    if (ui.commits != 1) fail("the fields were not committed exactly once");
    const bool written = fs::exists(report);
    switch (outcome) {
        case ReportOutcome::written:
            if (!written) fail("a written report is not on disk");
            if (ui.asks != 1 || ui.messages != 0 || ui.viewers != 1 || ui.refreshes != 1)
                fail("a written report without exactly one viewer, one question and no message");
            if (text::decodeCp932(readFile(report)) != ui.lastViewerText)
                fail("the file is not what the viewer showed");
            checkReportLines(ui.lastViewerText);
            if (const ReadReport read = readReport(readFile(report)); !read.ok()) {
                std::fputs(text::toUtf8(reportProblemsText(read.problems)).c_str(), stderr);
                fail("a written report fails the reader's check");
            }
            break;
        case ReportOutcome::cancelled:
            if (written) fail("a cancelled save wrote a file");
            if (ui.asks != 1 || ui.messages != 1 || ui.viewers != 1) fail("a cancelled save without its message");
            break;
        case ReportOutcome::stopped:
            if (written) fail("a stopped run wrote a file");
            if (ui.asks != 0 || ui.messages + ui.viewers != 1 || ui.refreshes != 0)
                fail("a stopped run without exactly one message or list");
            break;
        case ReportOutcome::declined:
            if (written) fail("a declined run wrote a file");
            if (ui.goOn || ui.questions != 1 || ui.asks != 0) fail("a run declined without its question");
            break;
        case ReportOutcome::writeFailed: fail("a report into a writable folder failed");
    }
    if ((flags & 0x80) && outcome != ReportOutcome::stopped) fail("a missing case file did not stop the run");

    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder().path())) {
        (void)entry;
        ++entries;
    }
    if (entries != 1u + (written ? 1 : 0) + ((flags & 0x80) ? 0 : 1)) fail("a stray file was left in the folder");
    return 0;
}

// The report run without a window, for batch use and scripts:
//   pelka_book_cli [--settings FILE] [--year N] [--patient-file FILE]
//                  [--incident-file FILE | --single-file] [hospital values]
//                  [--strict] [--allow-empty] --out FILE
// Exit 0: report written (the run's account on standard error). 1: the run
// ended without writing (its message or list on standard error). 2: usage
// error or unreadable settings.
// The settings file is only ever read.

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "fileio/file_io.h"
#include "report/report_run.h"
#include "report/report_run_ui.h"
#include "report/row_problems.h"
#include "settings/settings_file.h"
#include "settings/survey_settings.h"
#include "text/cp932.h"
#include "text/numbers.h"

namespace {

using namespace pelka;

constexpr int kExitWritten = 0;
constexpr int kExitNotWritten = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "usage: pelka_book_cli [--settings FILE] [--year N] [--patient-file FILE]\n"
    "                      [--incident-file FILE | --single-file] [hospital values]\n"
    "                      [--strict] [--allow-empty] --out FILE\n"
    "\n"
    "Makes the yearly survey report from the case file (and incident file) named\n"
    "in the settings or on the command line.\n"
    "\n"
    "  --settings FILE       settings file to read (default: the standard settings\n"
    "                        file, or the built-in defaults when there is none)\n"
    "  --year N              survey year (default: last calendar year)\n"
    "  --patient-file FILE   case file, in place of the one in the settings\n"
    "  --incident-file FILE  read incidents from this separate file\n"
    "  --single-file         read incidents from the case file's own columns\n"
    "  --out FILE            where the report goes; - for standard output\n"
    "  --strict              write nothing when lines without a readable date,\n"
    "                        incidents of no case or second incidents are left out\n"
    "  --allow-empty         write a report even when the year has no case\n"
    "  --help                show this text\n"
    "\n"
    "Hospital values, in place of those in the settings (numbers as in the window):\n"
    "  --hospital-type N (1-6)  --location N (1-8)  --beds N  --operations N\n"
    "  --stopped-cases N  --specialists N  --full-time N  --part-time N  --rotators N\n"
    "\n"
    "The run's account (lines read, left out and written) goes to standard error.\n"
    "Exit status: 0 report written, 1 ended without writing (reason on standard\n"
    "error), 2 usage error or unreadable settings.\n";

// The hospital values the command line may set, by option.
struct HospitalOption {
    std::string_view name;
    std::u16string HospitalInfo::*text;  // nullptr: one of the two choices
};
constexpr HospitalOption kHospitalOptions[] = {
    {"--hospital-type", nullptr},
    {"--location", nullptr},
    {"--beds", &HospitalInfo::beds},
    {"--operations", &HospitalInfo::annualOperations},
    {"--stopped-cases", &HospitalInfo::stoppedCases},
    {"--specialists", &HospitalInfo::fullTimeSpecialists},
    {"--full-time", &HospitalInfo::fullTimeAnaesthetists},
    {"--part-time", &HospitalInfo::partTimeAnaesthetists},
    {"--rotators", &HospitalInfo::rotators},
};

const HospitalOption* hospitalOption(std::string_view arg) {
    for (const HospitalOption& option : kHospitalOptions)
        if (option.name == arg) return &option;
    return nullptr;
}

struct Options {
    std::optional<std::string> settingsFile;
    std::optional<std::int32_t> year;
    std::optional<std::string> patientFile;
    std::optional<std::string> incidentFile;
    bool singleFile = false;
    bool strict = false;
    bool allowEmpty = false;
    std::vector<std::pair<const HospitalOption*, std::string>> hospital;
    std::string out;
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // why the command line is not usable
};

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    std::int32_t year = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return year;
}

ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
    Options o;
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help") {
            o.help = true;
            return {o, {}};
        }
        if (arg == "--single-file" || arg == "--strict" || arg == "--allow-empty") {
            (arg == "--single-file" ? o.singleFile : arg == "--strict" ? o.strict : o.allowEmpty) = true;
            continue;
        }
        const HospitalOption* hospital = hospitalOption(arg);
        const bool takesValue = arg == "--settings" || arg == "--year" || arg == "--patient-file" ||
                                arg == "--incident-file" || arg == "--out" || hospital != nullptr;
        if (!takesValue) return {std::nullopt, "unknown argument: " + std::string(arg)};
        if (i + 1 == args.size()) return {std::nullopt, std::string(arg) + " needs a value"};
        const std::string value(args[++i]);
        if (arg == "--settings") o.settingsFile = value;
        if (arg == "--patient-file") o.patientFile = value;
        if (arg == "--incident-file") o.incidentFile = value;
        if (arg == "--out") o.out = value, haveOut = true;
        if (hospital != nullptr) {
            if (hospital->text == nullptr && !parseWholeNumber(value))
                return {std::nullopt, std::string(arg) + " needs a whole number: " + value};
            o.hospital.emplace_back(hospital, value);
        }
        if (arg == "--year") {
            o.year = parseWholeNumber(value);
            if (!o.year) return {std::nullopt, "--year needs a whole number: " + value};
        }
    }
    if (o.incidentFile && o.singleFile) return {std::nullopt, "--incident-file and --single-file exclude each other"};
    if (!haveOut || o.out.empty()) return {std::nullopt, "--out FILE is required"};
    return {o, {}};
}

std::int32_t previousCalendarYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900 - 1;
}

// Prints a message or list of the run, one terminal line per CR LF line.
void printToStderr(std::u16string_view text) {
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        lines += text::toUtf8(text.substr(start, end - start));
        lines += '\n';
        start = end + 2;
    }
    std::fputs(lines.c_str(), stderr);
}

// Answers the run's questions from the command line. The finished report
// goes to its file only, so a text still held when the run ends without
// writing is one of its lists. Warnings are told at once; the account
// follows a written report.
class CommandLineUi final : public ReportRunUi {
public:
    CommandLineUi(const Options& options, SurveySettings& settings, std::int32_t& year, std::u16string outPath)
        : options_(options), settings_(settings), year_(year), outPath_(std::move(outPath)) {}

    void ShowMessage(std::u16string_view text) override { printToStderr(text); }
    void ShowReportText(std::u16string_view text) override { heldText_ = text; }
    // The error list as always, then an empty line, the overview and the details.
    void ShowProblems(const RowProblems& problems) override { heldText_ = problemsText(problems); }
    void ShowFinishedReport(std::string_view, std::u16string_view account) override { account_ = account; }
    bool AskToGoOn(RunQuestion question, std::u16string_view text) override {
        printToStderr(text);
        if (question == RunQuestion::emptyYear) {
            if (!options_.allowEmpty) printToStderr(u"報告ファイルは作成しませんでした（空の報告を作るには --allow-empty）。\r\n");
            return options_.allowEmpty;
        }
        if (!options_.strict) return true;
        // No report follows, so the account with the lines concerned is shown now.
        printToStderr(account_);
        printToStderr(u"--strict のため報告ファイルは作成しませんでした。\r\n");
        return false;
    }
    std::optional<std::u16string> AskReportPath(std::u16string_view, std::u16string_view,
                                                std::u16string_view) override {
        heldText_.clear();
        return outPath_;
    }
    // Counts in the settings or on the command line are taken in ASCII, as the window takes them.
    bool CommitFields() override {
        for (const auto& [option, value] : options_.hospital) {
            if (option->text != nullptr)
                settings_.hospital.*option->text = text::fromUtf8(value);
            else
                (option->name == "--location" ? settings_.hospital.location : settings_.hospital.hospitalType) =
                    *parseWholeNumber(value);
        }
        for (const HospitalOption& option : kHospitalOptions) {
            if (option.text != nullptr)
                settings_.hospital.*option.text = text::asciiNumberText(settings_.hospital.*option.text);
        }
        if (options_.year) year_ = *options_.year;
        if (options_.patientFile) settings_.patientFilePath = text::fromUtf8(*options_.patientFile);
        if (options_.incidentFile) {
            settings_.useIncidentFile = 1;
            settings_.incidentFilePath = text::fromUtf8(*options_.incidentFile);
        }
        if (options_.singleFile) settings_.useIncidentFile = 0;
        return true;
    }
    void RefreshFields() override {}

    void printHeldList() const {
        if (!heldText_.empty()) printToStderr(heldText_);
    }
    void printAccount() const { printToStderr(account_); }

private:
    const Options& options_;
    SurveySettings& settings_;
    std::int32_t& year_;
    std::u16string outPath_;
    std::u16string heldText_;
    std::u16string account_;
};

bool loadSettingsFor(const Options& options, SurveySettings& settings) {
    const SettingsFileResult result = options.settingsFile
                                          ? loadSettings(settings, std::filesystem::path(*options.settingsFile))
                                          : loadStandardSettings(settings);
    if (result.ok()) return true;
    // Without --settings a missing standard file means the built-in defaults,
    // as at the window's start; a file named on purpose must be there.
    if (result.status == SettingsFileResult::Status::cannotOpen && !options.settingsFile) return true;
    const char* what = result.status == SettingsFileResult::Status::cannotOpen
                           ? "設定ファイルを開くことができませんでした"
                           : "設定ファイルを読み込むことができませんでした";
    std::fprintf(stderr, "%s: %s%s%s\n", what, result.path.string().c_str(), result.detail.empty() ? "" : ": ",
                 result.detail.c_str());
    return false;
}

// "--out -": the run writes to a private temporary file, copied to standard
// output once complete, so standard output never gets half a report.
class StdoutStaging {
public:
    StdoutStaging() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelka_book_cli-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
    }
    ~StdoutStaging() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    StdoutStaging(const StdoutStaging&) = delete;
    StdoutStaging& operator=(const StdoutStaging&) = delete;

    bool ready() const { return !folder_.empty(); }
    std::filesystem::path file() const { return folder_ / "report.txt"; }

    bool copyToStdout() const {
        const fileio::ReadResult read = fileio::readWholeFile(file());
        if (read.status != fileio::ReadStatus::ok) return false;
        return std::fwrite(read.bytes.data(), 1, read.bytes.size(), stdout) == read.bytes.size() &&
               std::fflush(stdout) == 0;
    }

private:
    std::filesystem::path folder_;
};

int run(const Options& options) {
    SurveySettings settings;
    if (!loadSettingsFor(options, settings)) return kExitUsage;
    std::int32_t year = previousCalendarYear();

    const bool toStdout = options.out == "-";
    std::optional<StdoutStaging> staging;
    if (toStdout) {
        staging.emplace();
        if (!staging->ready()) {
            std::fputs("一時フォルダーを作成できませんでした\n", stderr);
            return kExitNotWritten;
        }
    }
    const std::u16string outPath = toStdout ? fileio::fromPath(staging->file()) : text::fromUtf8(options.out);

    CommandLineUi ui(options, settings, year, outPath);
    const ReportOutcome outcome = ReportRun(settings, year, ui);
    if (outcome != ReportOutcome::written) {
        ui.printHeldList();
        return kExitNotWritten;
    }
    if (toStdout && !staging->copyToStdout()) {
        std::fputs("標準出力に書き込むことができませんでした\n", stderr);
        return kExitNotWritten;
    }
    ui.printAccount();
    return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "pelka_book_cli: %s\n\n%.*s", parsed.error.c_str(), static_cast<int>(kUsage.size()),
                     kUsage.data());
        return kExitUsage;
    }
    if (parsed.options->help) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return kExitWritten;
    }
    return run(*parsed.options);
}

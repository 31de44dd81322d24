// The report run without a window, for batch use and scripts:
//   pelka_book_cli [--settings FILE] [--year N] [--patient-file FILE]
//                  [--incident-file FILE | --single-file] [hospital values]
//                  [--strict] [--allow-empty] --out FILE
// Exit 0: report written (the run's account on standard error). 1: the run
// ended without writing (its message or list on standard error). 2: usage
// error or unreadable settings.
// With --census in place of --out it lists the year's values of every coded
// item instead: exit 0, or 1 when a data file cannot be read.
// The settings file is only ever read, and no input is ever the output.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "datafiles/value_census.h"
#include "fileio/file_io.h"
#include "fileio/local_calendar.h"
#include "fileio/outcome.h"
#include "fileio/program_arguments.h"
#include "fileio/standard_output.h"
#include "report/output_clash.h"
#include "report/report_reader.h"
#include "report/report_run.h"
#include "report/report_run_ui.h"
#include "report/row_problems.h"
#include "report/summary_text.h"
#include "report/year_summary.h"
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
    "       pelka_book_cli --census [--settings FILE] [--year N] [--patient-file FILE]\n"
    "                      [--incident-file FILE | --single-file]\n"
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
    "  --out FILE            where the report goes; - for standard output; never\n"
    "                        one of the files read\n"
    "  --census              write no report: list, for every coded item, each\n"
    "                        distinct value of the year's rows as UTF-8 lines\n"
    "                        item TAB value TAB count TAB row label (empty when\n"
    "                        no row matches), most frequent first\n"
    "  --strict              write nothing when lines without a readable date,\n"
    "                        incidents of no case or second incidents are left out\n"
    "  --allow-empty         write a report even when the year has no case\n"
    "  --help                show this text\n"
    "\n"
    "Report files and the year's summary:\n"
    "  --check FILE          read a report file and list what is wrong with it, by\n"
    "                        line and field (exit 1), or nothing (exit 0)\n"
    "  --summary             print the year's summary as UTF-8 tables: after a run\n"
    "                        that writes its report to a file, or with --check\n"
    "  --summary-format F    text (default) or tsv (TAB-separated, for a spreadsheet)\n"
    "  --compare FILE        beside last year's report file, with the large changes\n"
    "\n"
    "Hospital values, in place of those in the settings (numbers as in the window):\n"
    "  --hospital-type N (1-6)  --location N (1-8)  --beds N  --operations N\n"
    "  --stopped-cases N  --specialists N  --full-time N  --part-time N  --rotators N\n"
    "\n"
    "The run's account (lines read, left out and written) goes to standard error.\n"
    "Exit status: 0 report written, 1 ended without writing (reason on standard\n"
    "error), 2 usage error or unreadable settings. With --census: 0 listed, 1 a data\n"
    "file cannot be read, 2 usage error or unreadable settings.\n";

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

// --check, --summary, --summary-format and --compare.
struct SummaryOptions {
    std::optional<std::string> check;  // the report file to read and check
    bool summary = false;
    bool tsv = false;
    std::optional<std::string> compare;  // last year's report file
    bool any() const { return check || summary || compare; }
};

struct Options {
    std::optional<std::string> settingsFile;
    std::optional<std::int32_t> year;
    std::optional<std::string> patientFile;
    std::optional<std::string> incidentFile;
    bool singleFile = false;
    bool census = false;
    bool strict = false;
    bool allowEmpty = false;
    std::vector<std::pair<const HospitalOption*, std::string>> hospital;
    std::string out;
    bool help = false;
    SummaryOptions summary;
};

enum class OptionsStatus { ok, unusable };

// On a failure the message says why the command line is not usable.
struct ParsedOptions : fileio::Outcome<OptionsStatus> {
    Options options;
};

ParsedOptions usable(Options options) {
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
}

ParsedOptions unusable(std::string why) {
    ParsedOptions parsed;
    parsed.status = OptionsStatus::unusable;
    parsed.message = std::move(why);
    return parsed;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    std::int32_t year = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return year;
}

// Takes the option at args[i] (and its value) when it is one of the summary
// options: nullopt when it is not, an empty text when taken, else why not.
std::optional<std::string> takeSummaryOption(const std::vector<std::string>& args, std::size_t& i, SummaryOptions& o) {
    const std::string_view arg = args[i];
    if (arg == "--summary") {
        o.summary = true;
        return std::string();
    }
    if (arg != "--check" && arg != "--summary-format" && arg != "--compare") return std::nullopt;
    if (i + 1 == args.size()) return std::string(arg) + " needs a value";
    const std::string value = args[++i];
    if (arg == "--check") o.check = value;
    if (arg == "--compare") o.compare = value;
    if (arg == "--summary-format") {
        if (value != "text" && value != "tsv") return "--summary-format is text or tsv: " + value;
        o.tsv = value == "tsv";
    }
    return std::string();
}

std::optional<std::string> summaryOptionsClash(const SummaryOptions& o, bool census, bool haveOut,
                                               const std::string& out) {
    if (!o.any()) return std::nullopt;
    if (census) return std::string("--census lists values: it makes no summary");
    if (o.check && haveOut) return std::string("--check reads a report: leave out --out");
    if (!o.summary && o.compare) return std::string("--compare needs --summary");
    if (o.summary && !o.check && out == "-")
        return std::string("--summary prints to standard output: write the report to a file");
    return std::nullopt;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help") {
            o.help = true;
            return usable(std::move(o));
        }
        if (arg == "--single-file" || arg == "--strict" || arg == "--allow-empty") {
            (arg == "--single-file" ? o.singleFile : arg == "--strict" ? o.strict : o.allowEmpty) = true;
            continue;
        }
        if (arg == "--census") {
            o.census = true;
            continue;
        }
        if (const std::optional<std::string> why = takeSummaryOption(args, i, o.summary)) {
            if (!why->empty()) return unusable(*why);
            continue;
        }
        const HospitalOption* hospital = hospitalOption(arg);
        const bool takesValue = arg == "--settings" || arg == "--year" || arg == "--patient-file" ||
                                arg == "--incident-file" || arg == "--out" || hospital != nullptr;
        if (!takesValue) return unusable("unknown argument: " + std::string(arg));
        if (i + 1 == args.size()) return unusable(std::string(arg) + " needs a value");
        const std::string value(args[++i]);
        if (arg == "--settings") o.settingsFile = value;
        if (arg == "--patient-file") o.patientFile = value;
        if (arg == "--incident-file") o.incidentFile = value;
        if (arg == "--out") o.out = value, haveOut = true;
        if (hospital != nullptr) {
            if (hospital->text == nullptr && !parseWholeNumber(value))
                return unusable(std::string(arg) + " needs a whole number: " + value);
            o.hospital.emplace_back(hospital, value);
        }
        if (arg == "--year") {
            o.year = parseWholeNumber(value);
            if (!o.year) return unusable("--year needs a whole number: " + value);
        }
    }
    if (o.incidentFile && o.singleFile) return unusable("--incident-file and --single-file exclude each other");
    if (o.census && haveOut) return unusable("--census writes no report: leave out --out");
    if (const std::optional<std::string> why = summaryOptionsClash(o.summary, o.census, haveOut, o.out))
        return unusable(*why);
    if (!o.census && !o.summary.check && (!haveOut || o.out.empty())) return unusable("--out FILE is required");
    return usable(std::move(o));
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

bool toStandardOutput(const Options& options) { return options.out == "-"; }

// A file named on the command line as the settings hold it.
std::u16string pathText(const std::string& argument) { return fileio::fromPath(fileio::argumentPath(argument)); }

// The files as a report run would take them from the command line. Paths
// keep the bytes given, whether UTF-8 or not.
void applyFileOptions(const Options& options, SurveySettings& settings) {
    if (options.patientFile) settings.patientFilePath = pathText(*options.patientFile);
    if (options.incidentFile) {
        settings.useIncidentFile = 1;
        settings.incidentFilePath = pathText(*options.incidentFile);
    }
    if (options.singleFile) settings.useIncidentFile = 0;
}

// Answers the run's questions from the command line. The finished report
// goes to its file only, so a text still held when the run ends without
// writing is one of its lists. Warnings are told at once; the account
// follows a written report.
class CommandLineUi final : public ReportRunUi {
public:
    CommandLineUi(const Options& options, SurveySettings& settings, std::int32_t year)
        : options_(options), settings_(settings), year_(year), outPath_(pathText(options.out)) {}

    void ShowMessage(std::u16string_view text) override { printToStderr(text); }
    void ShowReportText(std::u16string_view text) override { heldText_ = text; }
    // The error list as always, then an empty line, the overview and the details.
    void ShowProblems(const RowProblems& problems) override { heldText_ = problemsText(problems); }
    void ShowFinishedReport(const ReportBytes& report, std::u16string_view account) override {
        account_ = account;
        if (options_.summary.summary)
            for (const std::string_view part : report.parts()) reportBytes_ += part;
    }
    bool AskToGoOn(RunQuestion question, std::u16string_view text) override {
        printToStderr(text);
        if (question == RunQuestion::emptyYear) {
            if (!options_.allowEmpty)
                printToStderr(u"報告ファイルは作成しませんでした（空の報告を作るには --allow-empty）。\r\n");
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
    std::optional<std::int32_t> CommitFields() override {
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
        applyFileOptions(options_, settings_);
        return year_;
    }
    void RefreshFields() override {}
    fileio::WriteResult WriteReport(std::u16string_view path, const ReportBytes& reportBytes) override {
        if (!toStandardOutput(options_)) return ReportRunUi::WriteReport(path, reportBytes);
        for (const std::string_view part : reportBytes.parts()) {
            if (fileio::WriteResult written = fileio::writeToStandardOutput(part); !written.ok()) return written;
        }
        return fileio::WriteResult{};
    }

    void printHeldList() const {
        if (!heldText_.empty()) printToStderr(heldText_);
    }
    void printAccount() const { printToStderr(account_); }
    void ShowCasesPerMonth(const std::array<std::int64_t, 12>& months) override { casesPerMonth_ = months; }
    // The written report's bytes and the cases per month, kept only for --summary.
    const std::string& reportBytes() const { return reportBytes_; }
    const std::array<std::int64_t, 12>& casesPerMonth() const { return casesPerMonth_; }

private:
    const Options& options_;
    SurveySettings& settings_;
    std::int32_t year_;  // the year the run reports
    std::u16string outPath_;
    std::u16string heldText_;
    std::u16string account_;
    std::string reportBytes_;
    std::array<std::int64_t, 12> casesPerMonth_{};
};

bool loadSettingsFor(const Options& options, SurveySettings& settings) {
    const SettingsFileResult result = options.settingsFile
                                          ? loadSettings(settings, fileio::argumentPath(*options.settingsFile))
                                          : loadStandardSettings(settings);
    if (result.ok()) return true;
    // Without --settings a missing standard file means the built-in defaults,
    // as at the window's start; a file named on purpose must be there. A
    // standard file that is there but cannot be read (held by another
    // program, not readable) is never taken for a missing one.
    if (result.status == SettingsFileStatus::missing && !options.settingsFile) return true;
    const bool notOpened =
        result.status == SettingsFileStatus::missing || result.status == SettingsFileStatus::cannotOpen;
    const char* what =
        notOpened ? "設定ファイルを開くことができませんでした" : "設定ファイルを読み込むことができませんでした";
    std::fprintf(stderr, "%s: %s%s%s\n", what, fileio::argumentText(result.path).c_str(),
                 result.message.empty() ? "" : ": ", result.message.c_str());
    return false;
}

// The report must not replace a file the run reads: the data files and the
// settings file (the standard one too, which the window reads at start).
std::vector<RunInput> inputsOf(const Options& options, const SurveySettings& settings) {
    std::vector<RunInput> inputs = dataFilesOf(settings);
    if (options.settingsFile) inputs.push_back({kSettingsFileName, fileio::argumentPath(*options.settingsFile)});
    inputs.push_back({kSettingsFileName, standardSettingsPath()});
    return inputs;
}

int runCensus(const Options& options) {
    SurveySettings settings;
    if (!loadSettingsFor(options, settings)) return kExitUsage;
    applyFileOptions(options, settings);
    const CensusResult result = takeValueCensus(settings, options.year.value_or(fileio::previousCalendarYear()));
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return kExitNotWritten;
    }
    const std::string lines = censusLines(result.census, settings);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return kExitWritten;
}

// A report file named on the command line, read and checked; nullopt, with
// the reason on standard error, when it cannot be read.
std::optional<ReadReport> readReportFile(const std::string& argument) {
    const fileio::ReadResult file = fileio::readWholeFile(fileio::argumentPath(argument));
    if (!file.ok()) {
        std::fprintf(stderr, "報告ファイルを読み込むことができませんでした: %s%s%s\n", argument.c_str(),
                     file.message.empty() ? "" : ": ", file.message.c_str());
        return std::nullopt;
    }
    return readReport(file.bytes);
}

void printUtf8(std::u16string_view text) {
    const std::string bytes = text::toUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Prints the summary of `report`, beside last year's with --compare. Exit 2
// when last year's file cannot be read; its faults are told, not fatal.
int printSummary(const SummaryOptions& options, const ReadReport& report, std::optional<std::int32_t> year,
                 const std::array<std::int64_t, 12>* casesPerMonth = nullptr) {
    YearSummary summary = summarizeReport(report);
    summary.surveyYear = year;
    if (casesPerMonth != nullptr) addCasesPerMonth(summary, *casesPerMonth);
    std::optional<YearComparison> comparison;
    if (options.compare) {
        const std::optional<ReadReport> last = readReportFile(*options.compare);
        if (!last) return kExitUsage;
        if (!last->ok()) {
            printToStderr(u"前年の報告ファイルに問題があります。そのまま比べます。\r\n");
            printToStderr(reportProblemsText(last->problems));
        }
        YearSummary lastSummary = summarizeReport(*last);
        lastSummary.surveyYear = surveyYearOfFileName(pathText(*options.compare));
        if (!lastSummary.surveyYear && year) lastSummary.surveyYear = *year - 1;
        comparison = compareYears(summary, lastSummary);
    }
    const YearComparison* compared = comparison ? &*comparison : nullptr;
    printUtf8(options.tsv ? summaryTsv(summary, compared) : summaryText(summary, compared));
    return kExitWritten;
}

// --check FILE: the faults on standard output and exit 1, or nothing and 0;
// with --summary the summary follows.
int runCheck(const Options& options) {
    const std::optional<ReadReport> report = readReportFile(*options.summary.check);
    if (!report) return kExitUsage;
    std::u16string problems = reportProblemsText(report->problems);
    for (std::size_t at; (at = problems.find(u"\r\n")) != std::u16string::npos;) problems.erase(at, 1);
    printUtf8(problems);
    if (options.summary.summary) {
        const int printed =
            printSummary(options.summary, *report, surveyYearOfFileName(pathText(*options.summary.check)));
        if (printed != kExitWritten) return printed;
    }
    return report->ok() ? kExitWritten : kExitNotWritten;
}

int run(const Options& options) {
    if (options.census) return runCensus(options);
    if (options.summary.check) return runCheck(options);
    SurveySettings settings;
    if (!loadSettingsFor(options, settings)) return kExitUsage;
    CommandLineUi ui(options, settings, fileio::previousCalendarYear());
    ui.CommitFields();  // the run commits again; the check needs the files it will read
    if (!toStandardOutput(options)) {
        if (const auto clash = outputClash(fileio::argumentPath(options.out), inputsOf(options, settings))) {
            printToStderr(*clash);
            return kExitUsage;
        }
    }
    const ReportOutcome outcome = ReportRun(settings, ui);
    if (outcome != ReportOutcome::written) {
        ui.printHeldList();
        return kExitNotWritten;
    }
    ui.printAccount();
    if (options.summary.summary)
        return printSummary(options.summary, readReport(ui.reportBytes()),
                            options.year.value_or(fileio::previousCalendarYear()), &ui.casesPerMonth());
    return kExitWritten;
}

int runProgram(const std::vector<std::string>& args) {
    fileio::prepareStandardStreams();
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "pelka_book_cli: %s\n\n%.*s", parsed.message.c_str(), static_cast<int>(kUsage.size()),
                     kUsage.data());
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return kExitWritten;
    }
    try {
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        std::fputs("メモリが足りないため終了しました。ファイルは変更していません。\n", stderr);
        return kExitNotWritten;
    }
}

}  // namespace

// Windows hands the arguments over as UTF-16 only through wmain.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return runProgram(fileio::programArguments(argc, argv)); }
#else
int main(int argc, char** argv) { return runProgram(fileio::programArguments(argc, argv)); }
#endif

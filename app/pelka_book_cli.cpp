// SPDX-License-Identifier: MIT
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
    "使い方: pelka_book_cli [--settings ファイル] [--year 年] [--patient-file ファイル]\n"
    "                       [--incident-file ファイル | --single-file] [病院情報]\n"
    "                       [--strict] [--allow-empty] --out ファイル\n"
    "        pelka_book_cli --census [--settings ファイル] [--year 年] [--patient-file ファイル]\n"
    "                       [--incident-file ファイル | --single-file]\n"
    "\n"
    "設定またはコマンドラインで指定した患者リストファイル（と偶発症ファイル）から、\n"
    "その年の報告ファイルを作成します。\n"
    "\n"
    "  --settings ファイル       読み込む設定ファイル（指定しないときは標準の設定\n"
    "                            ファイル。それもないときは初期設定）\n"
    "  --year 年                 報告する年（指定しないときは前の年）\n"
    "  --patient-file ファイル   設定の患者リストファイルの代わりに読み込むファイル\n"
    "  --incident-file ファイル  偶発症をこの偶発症ファイルから読み込む\n"
    "  --single-file             偶発症を患者リストファイルの列から読み込む\n"
    "  --out ファイル            報告ファイルの保存先。- のときは標準出力。読み込む\n"
    "                            ファイルは指定できません\n"
    "  --census                  報告ファイルは作成せず、その年の行にある値を項目\n"
    "                            ごとに、多い順に一覧にする（UTF-8 で 1 行に\n"
    "                            項目 TAB 値 TAB 行数 TAB 一致した行の名前。一致\n"
    "                            する行がないときは空）\n"
    "  --strict                  日付を読めない行、該当する症例のない偶発症、同じ\n"
    "                            症例の2件目以降の偶発症があるときは、報告ファイル\n"
    "                            を作成しない\n"
    "  --allow-empty             その年の症例が1件もなくても報告ファイルを作成する\n"
    "  --help                    この説明を表示する\n"
    "  --version                 バージョンを表示する\n"
    "\n"
    "報告ファイルと年の集計:\n"
    "  --check ファイル          報告ファイルを読んで、問題を行と項目ごとに一覧にする\n"
    "                            （問題があれば終了コード 1、なければ何も表示せず 0）\n"
    "  --summary                 年の集計を UTF-8 の表で表示する（報告ファイルを\n"
    "                            ファイルに作成したとき、または --check と一緒に）\n"
    "  --summary-format 形式     text（既定）または tsv（表計算ソフト向けのタブ区切り）\n"
    "  --compare ファイル        前年の報告ファイルと並べ、大きな変化を示す\n"
    "\n"
    "病院情報（設定の代わりに使う値。数字は画面と同じ）:\n"
    "  --hospital-type 番号 (1-6)  --location 番号 (1-8)  --beds 数  --operations 数\n"
    "  --stopped-cases 数  --specialists 数  --full-time 数  --part-time 数  --rotators 数\n"
    "\n"
    "読み込みの記録（読み込んだ行、除外した行、報告に記入した件数）は標準エラー出力に\n"
    "表示します。\n"
    "終了コード: 0 報告ファイルを作成した、1 作成せずに終了した（理由は標準エラー出力）、\n"
    "2 指定の誤り、または設定ファイルを読み込めない。--census のとき: 0 一覧を表示した、\n"
    "1 データファイルを読み込めないか一覧を書き出せない、\n"
    "2 指定の誤り、または設定ファイルを読み込めない。\n"
    "コンソールには文字として、ファイルやパイプには UTF-8 で書き出します（--out - の\n"
    "報告ファイルは、コンソールには内容を表示し、ファイルやパイプにはそのままの\n"
    "Shift-JIS で書き出します）。\n";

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
    bool version = false;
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
        if (value != "text" && value != "tsv") return "--summary-format には text か tsv を指定してください: " + value;
        o.tsv = value == "tsv";
    }
    return std::string();
}

std::optional<std::string> summaryOptionsClash(const SummaryOptions& o, bool census, bool haveOut,
                                               const std::string& out) {
    if (!o.any()) return std::nullopt;
    if (census) return std::string("--census は値の一覧を表示するため、--summary などとは一緒に指定できません");
    if (o.check && haveOut) return std::string("--check は報告ファイルを読むだけのため、--out は指定できません");
    if (!o.summary && o.compare) return std::string("--compare は --summary と一緒に指定してください");
    if (o.summary && !o.check && out == "-")
        return std::string(
            "--summary は集計を標準出力に表示するため、報告ファイルは --out ファイル でファイルに作成してください");
    return std::nullopt;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? o.help : o.version) = true;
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
        if (!takesValue) return unusable("知らないオプションです: " + std::string(arg));
        if (i + 1 == args.size()) return unusable(std::string(arg) + " の後に値を指定してください");
        const std::string value(args[++i]);
        if (arg == "--settings") o.settingsFile = value;
        if (arg == "--patient-file") o.patientFile = value;
        if (arg == "--incident-file") o.incidentFile = value;
        if (arg == "--out") o.out = value, haveOut = true;
        if (hospital != nullptr) {
            if (hospital->text == nullptr && !parseWholeNumber(value))
                return unusable(std::string(arg) + " には整数を指定してください: " + value);
            o.hospital.emplace_back(hospital, value);
        }
        if (arg == "--year") {
            o.year = parseWholeNumber(value);
            if (!o.year) return unusable("--year には年を整数で指定してください: " + value);
        }
    }
    if (o.incidentFile && o.singleFile) return unusable("--incident-file と --single-file は同時に指定できません");
    if (o.census && haveOut) return unusable("--census は報告ファイルを作成しないため、--out は指定できません");
    if (const std::optional<std::string> why = summaryOptionsClash(o.summary, o.census, haveOut, o.out))
        return unusable(*why);
    if (!o.census && !o.summary.check && (!haveOut || o.out.empty()))
        return unusable("報告ファイルの保存先を --out ファイル で指定してください");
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
    fileio::writeText(fileio::StandardStream::error, lines);
}

void printUtf8ToStderr(const std::string& line) { fileio::writeText(fileio::StandardStream::error, line + "\n"); }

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
        return fileio::writeReportToStandardOutput(reportBytes.parts());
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
    printUtf8ToStderr(std::string(what) + ": " + fileio::argumentText(result.path) +
                      (result.message.empty() ? "" : ": ") + result.message);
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
        printUtf8ToStderr(result.message);
        return kExitNotWritten;
    }
    // As with "--out -": a full disk or a reader that stops early is a
    // failure with its reason, not a list that silently broke off.
    const std::string lines = censusLines(result.census, settings);
    if (const fileio::WriteResult written = fileio::writeToStandardOutput(lines); !written.ok()) {
        std::fprintf(stderr, "%s\n", written.message.c_str());
        return kExitNotWritten;
    }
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
        fileio::writeText(fileio::StandardStream::error,
                          "pelka_book_cli: " + parsed.message + "\n\n" + std::string(kUsage));
        return kExitUsage;
    }
    if (parsed.options.help) {
        const bool shown = fileio::writeText(fileio::StandardStream::output, kUsage).ok();
        return shown ? kExitWritten : kExitNotWritten;
    }
    if (parsed.options.version) {
        std::fputs("pelka_book_cli " PELKA_VERSION "\n", stdout);
        return kExitWritten;
    }
    try {
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        printUtf8ToStderr("メモリが足りないため終了しました。ファイルは変更していません。");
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

#include "report/report_run.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/parallel_pieces.h"
#include "datafiles/row_interpreter.h"
#include "datafiles/tables.h"
#include "fileio/file_head.h"
#include "fileio/file_io.h"
#include "fileio/large_arrays.h"
#include "report/case_line_fields.h"
#include "report/case_links.h"
#include "report/case_tallies.h"
#include "report/decimal_text.h"
#include "report/hospital_counts.h"
#include "report/likely_causes.h"
#include "report/output_clash.h"
#include "report/report_layout.h"
#include "report/run_account.h"
#include "text/cp932.h"
#include "text/numbers.h"

namespace pelka {
namespace {

constexpr std::u16string_view kNoFileChosen = u"ファイルが選ばれていません";
constexpr std::u16string_view kCaseErrorsHeading = u"エラーがあります\r\n";
constexpr std::u16string_view kHospitalIncomplete = u"病院基本情報に未入力項目があります";
constexpr std::u16string_view kIncompleteIncidentsHeading = u"以下の偶発症データーに不備があります\r\n";
constexpr std::u16string_view kNotEnoughMemory = u"メモリが足りないため報告ファイルを作成できませんでした。";
constexpr std::u16string_view kSaveCancelled = u"ファイルを出力せずに終了しました。";
constexpr std::u16string_view kReportExtension = u"txt";
constexpr std::u16string_view kReportFilter = u"テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||";

// What a run that ends early tells the user: a message box, or a list of
// faulty rows with what was found in them.
struct Stop {
    bool isList = false;
    std::u16string text;
    RowProblems problems;  // lists: the list is problems.list
};

ReportOutcome tell(ReportRunUi& ui, const Stop& stop) {
    if (stop.isList)
        ui.ShowProblems(stop.problems);
    else
        ui.ShowMessage(stop.text);
    return ReportOutcome::stopped;
}

Stop listStop(std::u16string list, std::vector<RowProblem> details) {
    Stop stop{true, {}, {}};
    stop.problems.overview = groupProblems(details);
    stop.problems.details = std::move(details);
    stop.problems.list = std::move(list);
    return stop;
}

// What the run read: the two tables, the values that faulty rows held and
// the account of the lines and incidents left out.
struct ReadData {
    PatientTable cases;
    IncidentTable incidents;
    FoundValues found;
    RunAccount account;
    std::vector<std::int32_t> leftOutNumbers;  // of left-out case lines, sorted; separate incident file only
    std::vector<bool> notIncident;             // incident file lines that hold no incident (empty, item names)
};

// Room for as many case rows as `bytes` of the file may hold, judged from
// the rows kept among the lines read so far. Columns that grow by doubling
// instead would be copied through fresh pages again and again; room reserved
// beyond the rows read is never touched and so costs no memory. Judging by
// rows kept, not lines read, keeps blank lines or other years at the top of
// a file from asking for room for millions of rows that never come.
class CaseRowReservation {
public:
    CaseRowReservation(std::uintmax_t bytes, DataEncoding dataEncoding)
        : bytesPerUnit_(
              dataEncoding == DataEncoding::utf16le ? 2 : 1),  // CP932 takes one or two bytes a unit: the most rows
          bytes_(bytes) {}

    void sample(std::size_t lineUnits, PatientTable& cases) {
        if (reserved_) return;
        units_ += lineUnits + 2;  // with its line end
        if (++lines_ % kSampleLines != 0 || cases.rowCount() == 0) return;
        const std::uintmax_t bytesRead = units_ * bytesPerUnit_;
        const std::uintmax_t rows = cases.rowCount() * (bytes_ / bytesRead + 1);
        cases.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(rows + rows / 8, kMostRows)));
        reserved_ = true;
    }

private:
    static constexpr std::uintmax_t kSampleLines = 1024;
    static constexpr std::uintmax_t kMostRows = std::uintmax_t{1} << 28;

    std::uintmax_t bytesPerUnit_;
    std::uintmax_t bytes_;
    std::uintmax_t lines_ = 0;
    std::uintmax_t units_ = 0;
    bool reserved_ = false;
};

// The case file is read in pieces on as many threads as the process may use
// (a few at most); each piece has an interpreter and tables of its own.
struct CasePiece {
    CasePiece(const SurveySettings& settings, std::uintmax_t bytes)
        : interpreter(settings), reservation(bytes, settings.dataEncoding), leftOut(settings.useIncidentFile != 0) {
        interpreter.collectFoundValues(&found);
    }

    // One line of the piece, as text or as the bytes of a CP932 file;
    // `firstOfFile` when it is the file's first line.
    template <typename Line>
    void read(std::int32_t year, Line line, bool firstOfFile) {
        ++lines;
        lastLineEmpty = line.empty();
        reservation.sample(line.size(), cases);
        const std::size_t foundBefore = found.size();
        leftOut.add(interpret(year, line, firstOfFile), lines);
        for (std::size_t k = foundBefore; k < found.size(); ++k) found[k].line = lines;
    }

    LineVerdict interpret(std::int32_t year, std::u16string_view line, bool firstOfFile) {
        return interpreter.interpretPatientLineOf(year, line, firstOfFile, cases, incidents);
    }
    LineVerdict interpret(std::int32_t year, std::string_view cp932Line, bool firstOfFile) {
        return interpreter.interpretCp932PatientLineOf(year, cp932Line, firstOfFile, cases, incidents);
    }

    RowInterpreter interpreter;
    CaseRowReservation reservation;
    PatientTable cases;
    IncidentTable incidents;
    FoundValues found;
    LeftOutLines leftOut;
    std::uint64_t lines = 0;
    bool lastLineEmpty = false;
};

// The found values of a piece behind those of the pieces before it.
void appendFound(FoundValues& to, FoundValues& from, std::size_t caseRows, std::size_t incidentRows,
                 std::uint64_t lines) {
    for (FoundValue& v : from) {
        v.row += v.of == FoundValue::Of::caseRow ? caseRows : incidentRows;
        v.line += lines;
        to.push_back(std::move(v));
    }
}

// Keeps only the case rows dated in `year`, reading no further than the date
// of any other line, so that a file of many years never holds them all; an
// incident on such a line, which no case could take, is not read either.
// The pieces' rows then follow one another in file order.
LineReadResult readCaseFile(const SurveySettings& settings, std::int32_t year, ReadData& data) {
    const std::filesystem::path path = fileio::toPath(settings.patientFilePath);
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, error);
    const std::size_t count = casePieceCount();
    std::vector<std::unique_ptr<CasePiece>> pieces;
    for (std::size_t k = 0; k < count; ++k) {
        // The first piece takes in the others' rows at the end: room for all.
        const std::uintmax_t bytes = error ? 0 : k == 0 ? fileBytes : fileBytes / count;
        pieces.push_back(std::make_unique<CasePiece>(settings, bytes));
    }
    // A CP932 file is read as its bytes: most of a line is codes, which are
    // compared without decoding them.
    const auto onLine = [&](std::size_t k, auto line) {
        CasePiece& piece = *pieces[k];
        piece.read(year, line, k == 0 && piece.lines == 0);
    };
    const LineReadResult read = settings.dataEncoding == DataEncoding::cp932
                                    ? forEachCp932LineInPieces(path, count, onLine)
                                    : forEachLineInPieces(path, settings.dataEncoding, count, onLine);
    if (!read.ok()) return read;

    PatientTable& cases = data.cases;
    IncidentTable& incidents = data.incidents;
    cases = std::move(pieces[0]->cases);
    incidents = std::move(pieces[0]->incidents);
    data.found = std::move(pieces[0]->found);
    pieces[0]->leftOut.addTo(data.account, 0, data.leftOutNumbers);
    std::uint64_t linesBefore = pieces[0]->lines;
    for (std::size_t k = 1; k < count; ++k) {
        CasePiece& piece = *pieces[k];
        const auto rowsBefore = static_cast<std::int64_t>(cases.rowCount());
        for (std::int64_t& row : piece.incidents.caseRow) {
            if (row >= 0) row += rowsBefore;
        }
        appendFound(data.found, piece.found, cases.rowCount(), incidents.rowCount(), linesBefore);
        piece.leftOut.addTo(data.account, linesBefore, data.leftOutNumbers);
        linesBefore += piece.lines;
        cases.appendRows(std::move(piece.cases));
        incidents.appendRows(std::move(piece.incidents));
    }
    data.account.linesRead = linesBefore;
    // A Shift-JIS file ending in CR LF, as nearly all do, gives an empty
    // last line that no one would count as a line of the file.
    const auto last = std::find_if(pieces.rbegin(), pieces.rend(), [](const auto& p) { return p->lines > 0; });
    if (settings.dataEncoding == DataEncoding::cp932 && last != pieces.rend() && (*last)->lastLineEmpty) {
        --data.account.linesRead;
        --data.account.emptyLines;
    }
    data.account.casesOfYear = cases.rowCount();
    data.account.incidentsRead = incidents.rowCount() + data.account.incidentsOfOtherYears.size();
    std::sort(data.leftOutNumbers.begin(), data.leftOutNumbers.end());
    return read;
}

// The column of the linked patient number in the incident file, if any.
std::optional<std::size_t> incidentNumberField(const SurveySettings& settings) {
    const auto& entries = settings.incidentColumns.columnItems;
    const auto found = std::find(entries.rbegin(), entries.rend(), 0);
    if (found == entries.rend()) return std::nullopt;
    return static_cast<std::size_t>(entries.rend() - found - 1);
}

// The heading, then the file and why it failed, so the user knows what to fix.
Stop unreadableFile(std::u16string_view heading, std::u16string_view path, const LineReadResult& read) {
    Stop stop{false, std::u16string(heading), {}};
    stop.text.append(u"\r\n");
    if (path.empty()) {
        stop.text.append(kNoFileChosen);
        return stop;
    }
    stop.text.append(path);
    stop.text.append(u"（");
    stop.text.append(text::fromUtf8(read.message));
    stop.text.append(u"）");
    return stop;
}

// An empty line, or a first line whose number column holds no digit (the
// item names), is no incident.
bool holdsNoIncident(std::u16string_view line, std::uint64_t lineNumber, const SurveySettings& settings) {
    if (line.empty()) return true;
    if (lineNumber != 1) return false;
    const std::optional<std::size_t> field = incidentNumberField(settings);
    if (!field) return false;
    const std::u16string_view delimiter = settings.delimiter.empty() ? std::u16string_view(u",") : settings.delimiter;
    const std::u16string_view number = fieldOrEmpty(splitFields(line, delimiter), *field);
    return std::none_of(number.begin(), number.end(), [](char16_t c) { return text::digitValue(c) >= 0; });
}

// Every line of the incident file is an incident record, as the column map
// reads it; its line number is its row plus one.
LineReadResult readIncidentFile(const SurveySettings& settings, ReadData& data) {
    RowInterpreter interpreter(settings);
    interpreter.collectFoundValues(&data.found);
    std::uint64_t lines = 0;
    return forEachLine(fileio::toPath(settings.incidentFilePath), settings.dataEncoding, [&](std::u16string_view line) {
        ++lines;
        const std::size_t foundBefore = data.found.size();
        interpreter.interpretIncidentLine(line, data.incidents);
        for (std::size_t k = foundBefore; k < data.found.size(); ++k) data.found[k].line = lines;
        const bool none = holdsNoIncident(line, lines, settings);
        data.notIncident.push_back(none);
        if (!none) ++data.account.incidentsRead;
    });
}

std::optional<Stop> caseErrorList(const PatientTable& cases, const FoundValues& found) {
    std::u16string list(kCaseErrorsHeading);
    for (std::size_t k = 0; k < cases.rowCount(); ++k) {
        if (cases.errorText[k].empty()) continue;
        appendDecimal(list, cases.patientNumber[k]);
        list.push_back(u':');
        list.append(cases.errorText[k]);
        list.append(u"\r\n");
    }
    if (list.size() == kCaseErrorsHeading.size()) return std::nullopt;
    // Every faulty row of the table is listed.
    const auto listedNumber = [&](std::size_t row) { return std::optional<std::int32_t>(cases.patientNumber[row]); };
    return listStop(std::move(list), problemsOf(found, FoundValue::Of::caseRow, listedNumber));
}

CaseLinks linksFor(const SurveySettings& settings, const PatientTable& cases, const IncidentTable& incidents) {
    if (settings.useIncidentFile != 0) return CaseLinks::byPatientNumber(cases.patientNumber);
    return CaseLinks::byCarryingRow(cases.rowCount(), incidents.caseRow);
}

Stop outOfTable(std::int32_t patientNumber, std::string_view key) {
    Stop stop{false, u"コード表にない値があるため報告ファイルを作成できません（患者番号 ", {}};
    appendDecimal(stop.text, patientNumber);
    stop.text.append(u"、項目 ");
    appendAscii(stop.text, key);
    stop.text.append(u"）");
    return stop;
}

// The report file as it grows, in CP932 bytes: the case lines are written
// straight in.
class ReportText {
public:
    explicit ReportText(std::size_t caseCount) {
        bytes_.reserve(2048 + caseCount * 128);
        fileio::preferLargePages(bytes_.data(), bytes_.capacity());
    }

    void appendAsciiLine(std::string_view line) { bytes_.append(line); }
    void appendTextLine(std::u16string_view line) {
        text::Cp932Encoder().encode(line, bytes_);
        endLine();
    }
    void appendReport(const ReportText& other) { bytes_.append(other.bytes_); }
    std::string& line() { return bytes_; }
    void endLine() { bytes_.append("\r\n"); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// An incident of the separate file that found no free case row: its case
// took an earlier incident, is of another year, or is not in the file.
void accountUnlinked(const ReadData& data, const CaseLinks& links, std::size_t incident, RunAccount& account) {
    const std::int32_t number = data.incidents.patientNumber[incident];
    const AccountEntry entry{incident + 1, number};
    if (links.hasCaseNumbered(number))
        account.secondIncidents.push_back(entry);
    else if (std::binary_search(data.leftOutNumbers.begin(), data.leftOutNumbers.end(), number))
        account.incidentsOfOtherYears.push_back(entry);
    else
        account.incidentsWithoutCase.push_back(entry);
}

// Case lines: each complete incident on its case's line, in incident order;
// incomplete ones are listed and stop the run once all are known.
std::optional<Stop> appendIncidentCaseLines(const ReportCodes& codes, ReadData& data, CaseLinks& links,
                                            ReportText& report) {
    const PatientTable& cases = data.cases;
    const IncidentTable& incidents = data.incidents;
    std::u16string incomplete(kIncompleteIncidentsHeading);
    std::vector<std::size_t> incompleteRows;
    for (std::size_t k = 0; k < incidents.rowCount(); ++k) {
        if (k < data.notIncident.size() && data.notIncident[k]) continue;
        const std::int32_t number = incidents.patientNumber[k];
        const std::optional<std::size_t> row = links.caseOf(k, number);
        if (!row) {
            accountUnlinked(data, links, k, data.account);
            continue;
        }
        if (!IsIncidentComplete(incidents, k)) {
            incompleteRows.push_back(k);
            appendDecimal(incomplete, number);
            incomplete.append(incidents.errorText[k]);
            incomplete.append(u"\r\n");
            continue;
        }
        if (const FieldsResult r = BuildCaseFields(cases, *row, codes, report.line()); !r.ok())
            return outOfTable(cases.patientNumber[*row], r.outOfTableKey);
        if (const FieldsResult r = BuildIncidentFields(incidents, k, codes, report.line()); !r.ok())
            return outOfTable(number, r.outOfTableKey);
        report.endLine();
        links.take(*row, number);
        ++data.account.incidentsWritten;
    }
    if (incompleteRows.empty()) return std::nullopt;
    const auto listedNumber = [&](std::size_t row) -> std::optional<std::int32_t> {
        if (!std::binary_search(incompleteRows.begin(), incompleteRows.end(), row)) return std::nullopt;
        return incidents.patientNumber[row];
    };
    return listStop(std::move(incomplete), problemsOf(data.found, FoundValue::Of::incident, listedNumber));
}

// The lines of the case rows in [first, last) that no incident took; the
// first row that cannot be written stops them.
std::optional<Stop> appendOtherCaseLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links,
                                         std::size_t first, std::size_t last, ReportText& report) {
    for (std::size_t k = first; k < last; ++k) {
        if (links.isTaken(k)) continue;
        if (const FieldsResult r = BuildCaseFields(cases, k, codes, report.line()); !r.ok())
            return outOfTable(cases.patientNumber[k], r.outOfTableKey);
        report.endLine();
    }
    return std::nullopt;
}

// A large report's remaining case lines are built in consecutive row ranges
// on several threads, the first range straight into the report and the
// others into texts of their own, then joined in row order. The first row
// that cannot be written, in row order, still stops them.
std::optional<Stop> appendOtherCaseLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links,
                                         ReportText& report) {
    constexpr std::size_t kRowsPerThread = std::size_t{1} << 14;
    const std::size_t rows = cases.rowCount();
    const std::size_t parts = std::clamp<std::size_t>(rows / kRowsPerThread, 1, casePieceCount());
    if (parts == 1) return appendOtherCaseLines(codes, cases, links, 0, rows, report);

    std::vector<std::unique_ptr<ReportText>> texts;
    std::vector<std::optional<Stop>> stops(parts);
    for (std::size_t k = 0; k < parts; ++k)
        texts.push_back(k == 0 ? nullptr : std::make_unique<ReportText>(rows / parts + 1));
    runPieces(parts, [&](std::size_t k) {
        stops[k] = appendOtherCaseLines(codes, cases, links, rows * k / parts, rows * (k + 1) / parts,
                                        k == 0 ? report : *texts[k]);
    });
    for (std::size_t k = 0; k < parts; ++k) {
        if (stops[k]) return stops[k];
        if (k > 0) report.appendReport(*texts[k]);
    }
    return std::nullopt;
}

std::u16string proposedReportName(std::int32_t surveyYear) {
    std::u16string name = u"RID";
    appendDecimal(name, static_cast<std::int64_t>(surveyYear) + 1);
    name.append(u".txt");
    return name;
}

ReportOutcome saveReport(const std::string& bytes, const SurveySettings& settings, std::int32_t surveyYear,
                         ReportRunUi& ui) {
    const std::optional<std::u16string> path =
        ui.AskReportPath(proposedReportName(surveyYear), kReportExtension, kReportFilter);
    if (!path) {
        ui.ShowMessage(kSaveCancelled);
        return ReportOutcome::cancelled;
    }
    if (const auto clash = outputClash(fileio::toPath(*path), dataFilesOf(settings))) {
        ui.ShowMessage(*clash);
        return ReportOutcome::writeFailed;
    }
    const fileio::WriteResult written = ui.WriteReport(*path, bytes);
    if (written.ok()) return ReportOutcome::written;
    std::u16string message = u"報告ファイルを書き込むことができませんでした。\r\n";
    message.append(*path);
    message.append(u"\r\n");
    message.append(text::fromUtf8(written.message));
    ui.ShowMessage(message);
    return ReportOutcome::writeFailed;
}

// No case of the year: the user decides, told what the file suggests.
bool emptyReportWanted(const SurveySettings& settings, const RunAccount& account, ReportRunUi& ui) {
    const std::string head = fileio::readFileHead(fileio::toPath(settings.patientFilePath), kLikelyCauseHeadBytes);
    const std::vector<std::u16string> causes = likelyCauses(head, settings.dataEncoding, settings.delimiter, account);
    return ui.AskToGoOn(RunQuestion::emptyYear, emptyYearText(account, causes));
}

std::optional<Stop> hospitalProblem(const HospitalInfo& hospital) {
    if (!hospitalChoicesMade(hospital)) return Stop{false, std::u16string(kHospitalIncomplete), {}};
    if (const std::optional<std::u16string_view> field = firstFaultyCount(hospital))
        return Stop{false, faultyCountMessage(*field), {}};
    return std::nullopt;
}

}  // namespace

void ReportRunUi::ShowProblems(const RowProblems& problems) { ShowReportText(problems.list); }

void ReportRunUi::ShowFinishedReport(std::string_view reportBytes, std::u16string_view) {
    ShowReportText(text::decodeCp932(reportBytes));
}

fileio::WriteResult ReportRunUi::WriteReport(std::u16string_view path, std::string_view reportBytes) {
    return fileio::writeFileAtomically(fileio::toPath(path), reportBytes);
}

namespace {

ReportOutcome runReport(const SurveySettings& settings, std::int32_t year, ReportRunUi& ui) {
    ReadData data;
    data.account.year = year;
    data.account.separateIncidentFile = settings.useIncidentFile != 0;
    if (const LineReadResult read = readCaseFile(settings, year, data); !read.ok())
        return tell(ui, unreadableFile(kPatientFileUnreadable, settings.patientFilePath, read));
    if (settings.useIncidentFile != 0) {
        if (const LineReadResult read = readIncidentFile(settings, data); !read.ok())
            return tell(ui, unreadableFile(kIncidentFileUnreadable, settings.incidentFilePath, read));
    }
    const PatientTable& cases = data.cases;
    if (cases.rowCount() == 0 && !emptyReportWanted(settings, data.account, ui)) return ReportOutcome::declined;

    if (auto list = caseErrorList(cases, data.found)) return tell(ui, *list);

    CaseTallies tallies;
    if (auto message = tallyCases(cases, tallies)) return tell(ui, {false, std::u16string(*message), {}});

    ReportText report(cases.rowCount());
    report.appendAsciiLine(kSummaryKeyLine);
    if (auto stop = hospitalProblem(settings.hospital)) return tell(ui, *stop);
    std::u16string summary;
    appendSummaryValueLine(settings.hospital, cases.rowCount(), tallies, settings.table(CodeTableId::surgicalSite),
                           summary);
    report.appendTextLine(summary);
    report.appendAsciiLine(kCaseKeyLine);

    CaseLinks links = linksFor(settings, cases, data.incidents);
    const ReportCodes codes(settings);
    if (auto stop = appendIncidentCaseLines(codes, data, links, report)) return tell(ui, *stop);
    if (auto stop = appendOtherCaseLines(codes, cases, links, report)) return tell(ui, *stop);

    ui.ShowFinishedReport(report.bytes(), accountText(data.account));
    if (data.account.needsDecision() && !ui.AskToGoOn(RunQuestion::warnings, warningText(data.account)))
        return ReportOutcome::declined;
    const ReportOutcome outcome = saveReport(report.bytes(), settings, year, ui);
    ui.RefreshFields();
    return outcome;
}

}  // namespace

ReportOutcome ReportRun(const SurveySettings& settings, ReportRunUi& ui) {
    const std::optional<std::int32_t> surveyYear = ui.CommitFields();
    if (!surveyYear) return ReportOutcome::stopped;  // the commit has told the user what to mend
    ReportOutcome outcome = ReportOutcome::stopped;
    try {
        outcome = runReport(settings, *surveyYear, ui);
    } catch (const std::bad_alloc&) {
        // Everything the run held is freed by now; nothing was written.
        ui.ShowMessage(kNotEnoughMemory);
    }
    return outcome;
}

}  // namespace pelka

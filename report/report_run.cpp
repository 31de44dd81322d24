// SPDX-License-Identifier: MIT
#include "report/report_run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/file_evidence.h"
#include "datafiles/incident_file_lines.h"
#include "datafiles/parallel_pieces.h"
#include "datafiles/row_interpreter.h"
#include "datafiles/tables.h"
#include "fileio/file_head.h"
#include "fileio/file_io.h"
#include "report/case_line_fields.h"
#include "report/case_lines.h"
#include "report/case_links.h"
#include "report/case_tallies.h"
#include "report/decimal_text.h"
#include "report/hospital_counts.h"
#include "report/likely_causes.h"
#include "report/output_clash.h"
#include "report/report_layout.h"
#include "report/run_account.h"
#include "settings/case_fields.h"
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

// What the run read: the case lines written so far, the tables of rows not
// yet written, the values that faulty rows held and the account of the
// lines and incidents left out.
struct ReadData {
    CaseLines lines;
    PatientTable cases;  // separate incident file only: every case row of the year
    IncidentTable incidents;
    FoundValues found;
    RunAccount account;
    std::vector<std::int32_t> leftOutNumbers;  // of left-out case lines, sorted; separate incident file only
    std::vector<std::uint64_t> caseLines;      // separate incident file: the line of each case row
    std::vector<bool> notIncident;             // incident file lines that hold no incident (empty, item names)
    std::string caseHead;                      // the case file's first bytes, which decided its form
};

// The case file is read in pieces on as many threads as the process may use
// (a few at most); each piece has an interpreter and tables of its own. A
// single file's piece writes its rows' case lines a batch at a time as it
// reads them (`codes` given), so its tables never hold more than a batch;
// with a separate incident file the rows wait in the tables for the
// incidents. Tables and lines grow by doubling as rows come, never by the
// file's size: a file's rows may need a small part of it (most lines of
// other years, long texts not reported), and large arrays grow by moving
// their pages, not copying them (fileio/large_arrays.h).
struct CasePiece {
    CasePiece(const SurveySettings& settings, const FileForm& form, const ReportCodes* codes)
        : interpreter(settings, form.delimiter), codes(codes), leftOut(settings.useIncidentFile != 0) {
        interpreter.collectFoundValues(&found);
        interpreter.collectUndatedDates(leftOut.undatedDates(), kListedEntries);
    }

    // One line of the piece, as text or as the bytes of a CP932 file;
    // `firstOfFile` when it is the file's first line.
    template <typename Line>
    void read(std::int32_t year, Line line, bool firstOfFile) {
        lastLineEmpty = line.empty();
        readLine(year, line, firstOfFile);
        if (codes != nullptr && cases.rowCount() == kBatchRows) writeBatch();
    }

    // A run of CP932 lines, the first of the file when `startsFile`. Where
    // the lines are written as they are read, the interpreter takes the run
    // in parts that end where a batch may fill (a line adds at most one case
    // row), so that neither a line nor its verdict needs a call or a test of
    // the batch of its own.
    void readCp932Run(std::int32_t year, std::span<const std::string_view> run, bool startsFile, bool holdsNoQuote) {
        if (codes == nullptr) {
            for (const std::string_view line : run) read(year, line, startsFile && lines == 0);
            return;
        }
        if (startsFile && lines == 0) {
            read(year, run.front(), true);
            run = run.subspan(1);
        }
        if (run.empty()) return;
        lastLineEmpty = run.back().empty();
        while (!run.empty()) {
            const std::span<const std::string_view> part =
                run.first(std::min(run.size(), kBatchRows - cases.rowCount()));
            const std::size_t foundBefore = found.size();
            interpreter.interpretCp932PatientLinesOf(year, part, cases, incidents, verdicts, holdsNoQuote);
            for (std::size_t k = 0; k < part.size(); ++k) leftOut.add(verdicts[k], lines + k + 1);
            // The interpreter numbered the lines of the part from 1.
            for (std::size_t k = foundBefore; k < found.size(); ++k) placeFoundValue(found[k], lines + found[k].line);
            lines += part.size();
            if (cases.rowCount() == kBatchRows) writeBatch();
            run = run.subspan(part.size());
        }
    }

    // What every line takes: its verdict, and its line number and rows on
    // the values found in it.
    template <typename Line>
    void readLine(std::int32_t year, Line line, bool firstOfFile) {
        ++lines;
        const std::size_t foundBefore = found.size();
        const LineVerdict verdict = interpret(year, line, firstOfFile);
        leftOut.add(verdict, lines);
        if (codes == nullptr && verdict.kind == LineVerdict::Kind::kept) rowLines.push_back(lines);
        if (found.size() != foundBefore) placeFound(foundBefore);
    }

    void placeFound(std::size_t from) {
        for (std::size_t k = from; k < found.size(); ++k) placeFoundValue(found[k], lines);
    }
    // Found values come with the row in the interpreter's tables, which
    // hold only the rows not yet written.
    void placeFoundValue(FoundValue& value, std::uint64_t line) const {
        value.line = line;
        value.row += value.of == FoundValue::Of::caseRow ? written.rows : written.incidentRows;
    }

    LineVerdict interpret(std::int32_t year, std::u16string_view line, bool firstOfFile) {
        return interpreter.interpretPatientLineOf(year, line, firstOfFile, cases, incidents);
    }
    LineVerdict interpret(std::int32_t year, std::string_view cp932Line, bool firstOfFile) {
        return interpreter.interpretCp932PatientLineOf(year, cp932Line, firstOfFile, cases, incidents);
    }

    // The lines of the rows in the tables; an incident of a single file is
    // on its own case's line, which always holds it.
    void writeBatch() {
        CaseLinks links = CaseLinks::byCarryingRow(cases.rowCount(), incidents.caseRow);
        written.write(*codes, cases, incidents, links, {}, [](std::size_t) {});
        cases.clear();
        incidents.clear();
    }

    // Small enough to stay in the processor's caches between reading a row
    // and writing its line.
    static constexpr std::size_t kBatchRows = 4096;
    // The verdicts of the lines of a part, which is never longer than a batch.
    std::array<LineVerdict, kBatchRows> verdicts;

    RowInterpreter interpreter;
    const ReportCodes* codes;
    CaseLines written;
    PatientTable cases;
    IncidentTable incidents;
    FoundValues found;
    LeftOutLines leftOut;
    std::vector<std::uint64_t> rowLines;  // rows waiting for the incidents: the line of each, in the piece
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
// A single file's lines are written as they are read (`codes` given), the
// pieces' lines following one another in file order; otherwise the pieces'
// rows are joined in file order for the incidents to come.
LineReadResult readCaseFile(const SurveySettings& settings, std::int32_t year, const ReportCodes* codes,
                            ReadData& data) {
    const std::filesystem::path path = fileio::toPath(settings.patientFilePath);
    data.caseHead = fileio::readFileHead(path, kFileFormHeadBytes);
    const DecidedForm& decided =
        data.account.caseFileForm.emplace(decideFileForm(data.caseHead, settings.dataEncoding, settings.delimiter));
    if (decided.refused()) return {LineReadStatus::readError, decided.refusal};
    const FileForm& form = decided.form;
    const std::size_t count = casePieceCount();
    std::vector<std::unique_ptr<CasePiece>> pieces;
    for (std::size_t k = 0; k < count; ++k) pieces.push_back(std::make_unique<CasePiece>(settings, form, codes));
    const auto onLine = [&](std::size_t k, std::u16string_view line) {
        CasePiece& piece = *pieces[k];
        piece.read(year, line, k == 0 && piece.lines == 0);
    };
    // A CP932 file is read as its bytes: most of a line is codes, which are
    // compared without decoding them. Its lines come in runs, each read
    // here in one loop; a run of a block without quote marks is split
    // without a search for them.
    const auto onCp932Lines = [&](std::size_t k, std::span<const std::string_view> lines, bool holdsNoQuote) {
        pieces[k]->readCp932Run(year, lines, k == 0, holdsNoQuote);
    };
    // A line end that turns out to lie within a quoted field at a piece's
    // cut makes the file be read again as one piece.
    const auto restart = [&] {
        for (std::size_t k = 0; k < count; ++k) pieces[k] = std::make_unique<CasePiece>(settings, form, codes);
    };
    const LineReadResult read =
        form.encoding == FileEncoding::cp932
            ? forEachCp932LineInPieces(path, form, count, onCp932Lines, kDataFilePieceBytes, restart)
            : forEachLineInPieces(path, form, count, onLine, kDataFilePieceBytes, restart);
    if (!read.ok()) return read;

    std::uint64_t linesBefore = 0;
    for (std::size_t k = 0; k < count; ++k) {
        CasePiece& piece = *pieces[k];
        if (codes != nullptr) piece.writeBatch();
        const std::size_t caseRows = data.lines.rows + data.cases.rowCount();
        const std::size_t incidentRows = data.lines.incidentRows + data.incidents.rowCount();
        for (std::int64_t& row : piece.incidents.caseRow) {
            if (row >= 0) row += static_cast<std::int64_t>(caseRows);
        }
        appendFound(data.found, piece.found, caseRows, incidentRows, linesBefore);
        std::move(piece.leftOut).addTo(data.account, linesBefore, data.leftOutNumbers);
        for (const std::uint64_t line : piece.rowLines) data.caseLines.push_back(linesBefore + line);
        linesBefore += piece.lines;
        if (k == 0) {
            data.lines = std::move(piece.written);
            data.cases = std::move(piece.cases);
            data.incidents = std::move(piece.incidents);
        } else {
            data.lines.append(std::move(piece.written));
            data.cases.appendRows(std::move(piece.cases));
            data.incidents.appendRows(std::move(piece.incidents));
        }
    }
    data.account.linesRead = linesBefore;
    // A Shift-JIS or UTF-8 file ending in a line end, as nearly all do,
    // gives an empty last line that no one would count as a line of the file.
    const auto last = std::find_if(pieces.rbegin(), pieces.rend(), [](const auto& p) { return p->lines > 0; });
    if (form.encoding != FileEncoding::utf16le && last != pieces.rend() && (*last)->lastLineEmpty) {
        --data.account.linesRead;
        --data.account.emptyLines;
    }
    data.account.casesOfYear = data.lines.rows + data.cases.rowCount();
    data.account.incidentsRead =
        data.lines.incidentRows + data.incidents.rowCount() + data.account.incidentsOfOtherYears.size();
    std::sort(data.leftOutNumbers.begin(), data.leftOutNumbers.end());
    return read;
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

// Whether any code of incident `row` found its row in its table.
bool anyCodeFound(const IncidentTable& incidents, std::size_t row) {
    for (std::size_t k = 0; k < kIncidentFields.size(); ++k) {
        const auto column = kIncidentFieldStores[k].numbers;
        if (!kIncidentFields[k].mark.empty() && column != nullptr && (incidents.*column)[row] >= 0) return true;
    }
    return false;
}

// Every line of the incident file is an incident record, as the column map
// reads it; its line number is its row plus one. An empty line, or a first
// line whose number column holds no digit (the item names), is no incident.
LineReadResult readIncidentFile(const SurveySettings& settings, ReadData& data) {
    const std::filesystem::path path = fileio::toPath(settings.incidentFilePath);
    const DecidedForm& decided =
        data.account.incidentFileForm.emplace(decideFileFormOf(path, settings.dataEncoding, settings.delimiter));
    if (decided.refused()) return {LineReadStatus::readError, decided.refusal};
    const std::u16string_view delimiter = decided.form.delimiter;
    RowInterpreter interpreter(settings, delimiter);
    interpreter.collectFoundValues(&data.found);
    const IncidentFileLines incidentLines(settings, delimiter);
    IncidentFileReading& reading = data.account.incidentFile;
    std::uint64_t lines = 0;
    bool lastLineEmpty = false;
    const LineReadResult read = forEachLine(path, decided.form, [&](std::u16string_view line) {
        ++lines;
        lastLineEmpty = line.empty();
        const std::size_t foundBefore = data.found.size();
        interpreter.interpretIncidentLine(line, data.incidents);
        for (std::size_t k = foundBefore; k < data.found.size(); ++k) data.found[k].line = lines;
        const bool none = !incidentLines.holdsIncident(line, lines);
        data.notIncident.push_back(none);
        if (none) return;
        ++data.account.incidentsRead;
        ++reading.incidents;
        const bool numbered = incidentLines.numberHoldsDigit(line);
        const bool coded = anyCodeFound(data.incidents, data.incidents.rowCount() - 1);
        reading.withoutNumber += numbered ? 0 : 1;
        reading.withoutCode += coded ? 0 : 1;
        reading.unread += numbered && coded ? 0 : 1;
    });
    // As in the case file, the empty line after a final line end of a
    // Shift-JIS or UTF-8 file is no line.
    reading.lines = lines - (decided.form.encoding != FileEncoding::utf16le && lastLineEmpty ? 1 : 0);
    // The file's own bytes are looked at whatever the counts: a file read
    // the wrong way may still yield lines that look like incidents.
    if (read.ok()) {
        const std::string head = fileio::readFileHead(path, kLikelyCauseHeadBytes);
        data.account.incidentFileCauses = incidentFileCauses(head, settings.dataEncoding, settings.delimiter, reading);
    }
    return read;
}

// The patient number of `row` when `rows` (in row order) lists it.
std::optional<std::int32_t> listedNumber(const std::vector<ListedRow>& rows, std::size_t row) {
    const auto found =
        std::lower_bound(rows.begin(), rows.end(), row, [](const ListedRow& r, std::size_t k) { return r.row < k; });
    if (found == rows.end() || found->row != row) return std::nullopt;
    return found->patientNumber;
}

// `rows` under `heading`, as `lines` lists them, with the values their
// faulty items held: every faulty case row of the year, or every incomplete
// incident.
std::optional<Stop> rowList(std::u16string_view heading, std::u16string_view lines, const std::vector<ListedRow>& rows,
                            const FoundValues& found, FoundValue::Of of) {
    if (rows.empty()) return std::nullopt;
    std::u16string list(heading);
    list.append(lines);
    const auto number = [&](std::size_t row) { return listedNumber(rows, row); };
    return listStop(std::move(list), problemsOf(found, of, number));
}

Stop outOfTable(const LineFault& fault) {
    Stop stop{false, u"コード表にない値があるため報告ファイルを作成できません（患者番号 ", {}};
    appendDecimal(stop.text, fault.patientNumber);
    stop.text.append(u"、項目 ");
    appendAscii(stop.text, fault.key);
    stop.text.append(u"）");
    return stop;
}

// An incident of the separate file that found no free case row: its case
// took an earlier incident, is of another year, or is not in the file.
void accountUnlinked(ReadData& data, const CaseLinks& links, std::size_t incident) {
    const std::int32_t number = data.incidents.patientNumber[incident];
    const AccountEntry entry{incident + 1, number};
    if (links.hasCaseNumbered(number))
        data.account.secondIncidents.push_back(entry);
    else if (std::binary_search(data.leftOutNumbers.begin(), data.leftOutNumbers.end(), number))
        data.account.incidentsOfOtherYears.push_back(entry);
    else
        data.account.incidentsWithoutCase.push_back(entry);
}

// The incidents written onto a case whose patient number other cases of the
// year hold too, with the line that took each and the other lines.
void accountSharedNumbers(ReadData& data, const CaseLinks& links) {
    RunAccount& account = data.account;
    account.sharedNumberIncidentCount = links.sharedTakes().size();
    for (const CaseLinks::SharedTake& take : links.sharedTakes()) {
        if (account.sharedNumberIncidents.size() == kListedEntries) break;
        SharedNumberEntry entry{take.patientNumber, take.incident + 1, data.caseLines[take.row], {}, 0};
        for (const std::size_t row : links.rowsNumbered(take.patientNumber)) {
            if (row == take.row) continue;
            if (entry.otherLines.size() < kListedOtherLines) entry.otherLines.push_back(data.caseLines[row]);
            ++entry.otherCount;
        }
        account.sharedNumberIncidents.push_back(std::move(entry));
    }
}

// With a separate incident file every case row waits for the incidents:
// each goes on the first free case row with its patient number.
void writeLinkedLines(const ReportCodes& codes, ReadData& data) {
    data.lines = CaseLines(2048 + data.cases.rowCount() * 128);
    CaseLinks links = CaseLinks::byPatientNumber(data.cases.patientNumber);
    data.lines.write(codes, data.cases, data.incidents, links, data.notIncident,
                     [&](std::size_t incident) { accountUnlinked(data, links, incident); });
    accountSharedNumbers(data, links);
}

// The report's bytes: the summary and the key lines before the case lines,
// which stay in the buffers they were written in.
ReportBytes reportBytes(std::u16string_view summary, CaseLines& lines) {
    std::string head(kSummaryKeyLine);
    text::Cp932Encoder().encode(summary, head);
    head.append("\r\n");
    head.append(kCaseKeyLine);
    ReportBytes report(head);
    report.add(std::move(lines.incidentLines));
    for (LineBytes& later : lines.laterIncidentLines) report.add(std::move(later));
    report.add(std::move(lines.otherLines));
    for (LineBytes& later : lines.laterOtherLines) report.add(std::move(later));
    return report;
}

std::u16string proposedReportName(std::int32_t surveyYear) {
    std::u16string name = u"RID";
    appendDecimal(name, static_cast<std::int64_t>(surveyYear) + 1);
    name.append(u".txt");
    return name;
}

ReportOutcome saveReport(const ReportBytes& bytes, const SurveySettings& settings, std::int32_t surveyYear,
                         ReportRunUi& ui) {
    const std::optional<std::u16string> path =
        ui.AskReportPath(proposedReportName(surveyYear), kReportExtension, kReportFileFilter);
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
bool emptyReportWanted(const ReadData& data, ReportRunUi& ui) {
    const RunAccount& account = data.account;
    const std::vector<std::u16string> causes = likelyCauses(data.caseHead, *account.caseFileForm, account);
    return ui.AskToGoOn(RunQuestion::emptyYear, emptyYearText(account, causes));
}

std::optional<Stop> hospitalProblem(const HospitalInfo& hospital) {
    // The heading line as before, then the field to choose.
    if (!hospitalChoicesMade(hospital)) {
        std::u16string message(kHospitalIncomplete);
        message.append(u"\n「")
            .append(firstUnchosenChoice(hospital).value_or(u"病院の種類"))
            .append(u"」を選んでください。");
        return Stop{false, std::move(message), {}};
    }
    if (const std::optional<std::u16string_view> field = firstFaultyCount(hospital))
        return Stop{false, faultyCountMessage(*field), {}};
    return std::nullopt;
}

}  // namespace

void ReportRunUi::ShowProblems(const RowProblems& problems) { ShowReportText(problems.list); }

void ReportRunUi::ShowFinishedReport(const ReportBytes& reportBytes, std::u16string_view) {
    ShowReportText(reportBytes.text());
}

fileio::WriteResult ReportRunUi::WriteReport(std::u16string_view path, const ReportBytes& reportBytes) {
    return fileio::writeFileAtomically(fileio::toPath(path), reportBytes.parts());
}

namespace {

ReportOutcome runReport(const SurveySettings& settings, std::int32_t year, ReportRunUi& ui) {
    const bool separateFile = settings.useIncidentFile != 0;
    const ReportCodes codes(settings);
    ReadData data;
    data.account.year = year;
    data.account.separateIncidentFile = separateFile;
    if (const LineReadResult read = readCaseFile(settings, year, separateFile ? nullptr : &codes, data); !read.ok())
        return tell(ui, unreadableFile(kPatientFileUnreadable, settings.patientFilePath, read));
    if (separateFile) {
        if (const LineReadResult read = readIncidentFile(settings, data); !read.ok())
            return tell(ui, unreadableFile(kIncidentFileUnreadable, settings.incidentFilePath, read));
    }
    if (data.account.casesOfYear == 0 && !emptyReportWanted(data, ui)) return ReportOutcome::declined;
    if (separateFile) writeLinkedLines(codes, data);
    CaseLines& lines = data.lines;

    if (auto list =
            rowList(kCaseErrorsHeading, lines.errorLines, lines.faultyRows, data.found, FoundValue::Of::caseRow))
        return tell(ui, *list);
    if (lines.tallyFault) return tell(ui, {false, std::u16string(*lines.tallyFault), {}});
    if (auto stop = hospitalProblem(settings.hospital)) return tell(ui, *stop);
    std::u16string summary;
    appendSummaryValueLine(settings.hospital, lines.rows, lines.tallies, settings.table(CodeTableId::surgicalSite),
                           summary);
    if (lines.incidentFault) return tell(ui, outOfTable(*lines.incidentFault));
    if (auto list = rowList(kIncompleteIncidentsHeading, lines.incompleteLines, lines.incompleteIncidents, data.found,
                            FoundValue::Of::incident))
        return tell(ui, *list);
    if (lines.otherFault) return tell(ui, outOfTable(*lines.otherFault));
    data.account.incidentsWritten = lines.incidentsWritten;
    const ReportBytes report = reportBytes(summary, lines);

    ui.ShowCasesPerMonth(lines.tallies.month);
    ui.ShowFinishedReport(report, accountText(data.account));
    if (data.account.needsDecision() && !ui.AskToGoOn(RunQuestion::warnings, warningText(data.account)))
        return ReportOutcome::declined;
    const ReportOutcome outcome = saveReport(report, settings, year, ui);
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

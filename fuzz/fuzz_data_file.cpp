// SPDX-License-Identifier: MIT
// The data file reader and both row interpreters on arbitrary bytes.
//
// Input: one flag byte, then (when the flags say so) column maps and a
// delimiter taken from the input, then the file's bytes.
//   bit 0     the file is UTF-16LE (else CP932)
//   bit 1     the column maps and delimiter come from the input (else defaults)
//   bit 2     incidents come from a separate file (else from the case line)
//   bits 3-5  block size of a second reading, which must give the same lines
//   bits 6-7  how a third reading, from a file in pieces on several threads,
//             cuts the file: 2 or 4 pieces of at least 1 or 5 bytes
// Column maps: a count byte, then one byte per entry; each entry is an item id
// from -1 up to one past the last item, so skipped columns and ids that mean
// nothing both occur. The delimiter: a byte choosing empty, ",", one or two
// units from the input. Maps of up to 255 entries each can make a case line
// of some 65,000 fields, past what a settings file may make the reading
// take (settings/line_fields.h): such maps are refused, as a loaded file
// holding them would be, and the reading is held to the bound below them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "allocation_bound.h"
#include "datafiles/data_file_reader.h"
#include "datafiles/row_interpreter.h"
#include "datafiles/tables.h"
#include "settings/catalogue.h"
#include "settings/line_fields.h"
#include "settings/survey_settings.h"

namespace {

using namespace pelka;

[[noreturn]] void fail(const char* what, std::size_t row = 0) {
    std::fprintf(stderr, "fuzz_data_file: %s (row %zu)\n", what, row);
    std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data_) + at_, size_ - at_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void readColumnMap(Input& in, int itemCount, std::vector<std::int32_t>& columnItems) {
    columnItems.clear();
    for (int n = in.byte(); n > 0 && !in.empty(); --n) columnItems.push_back(in.byte() % (itemCount + 2) - 1);
}

std::u16string readDelimiter(Input& in) {
    std::u16string delimiter;
    switch (in.byte() % 4) {
        case 0: break;  // empty: the reader's ","
        case 1: delimiter = u","; break;
        case 2: delimiter.push_back(in.byte()); break;
        case 3: delimiter.push_back(in.byte()), delimiter.push_back(in.byte()); break;
    }
    return delimiter;
}

// The file of the piecewise reading, in a folder of this process's own,
// removed when it ends.
class ScratchFile {
public:
    ScratchFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelka_fuzz_data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a temporary folder");
        folder_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path write(std::string_view bytes) const {
        const std::filesystem::path path = folder_ / "data.csv";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write the scratch file");
        return path;
    }

private:
    std::filesystem::path folder_;
};

// The lines of all pieces in piece order; a cut that falls within quotes
// makes the reader start again as one piece.
std::vector<std::u16string> linesInPieces(std::string_view file, const FileForm& form, std::size_t pieces,
                                          std::size_t minPieceBytes) {
    static const ScratchFile scratch;
    std::vector<std::vector<std::u16string>> byPiece(pieces);
    const LineReadResult read = forEachLineInPieces(
        scratch.write(file), form, pieces,
        [&](std::size_t piece, std::u16string_view line) {
            if (piece >= pieces) fail("a line of a piece that was not asked for");
            byPiece[piece].emplace_back(line);
        },
        minPieceBytes, [&] { byPiece.assign(pieces, {}); });
    if (!read.ok()) fail("a readable file failed to read in pieces");
    std::vector<std::u16string> lines;
    for (auto& piece : byPiece)
        for (auto& line : piece) lines.push_back(std::move(line));
    return lines;
}

const SurveySettings& defaults() {
    static const SurveySettings s = [] {
        SurveySettings r;
        r.resetToDefaults();
        return r;
    }();
    return s;
}

void requireIndex(std::int32_t index, const SurveySettings& s, CodeTableId table, std::size_t row) {
    if (index < -1 || (index >= 0 && static_cast<std::size_t>(index) >= s.table(table).rowCount()))
        fail("a code index outside its table", row);
}

void requireMarks(std::u16string_view errorText, std::size_t row) {
    if (!errorText.empty() && errorText.front() != u':') fail("an error text that is not a list of marks", row);
}

template <class... Columns>
void requireRows(std::size_t rows, const Columns&... columns) {
    if (((columns.size() != rows) || ...)) fail("the arrays of a table differ in length", rows);
}

void checkPatients(const PatientTable& t, const SurveySettings& s) {
    const std::size_t n = t.rowCount();
    requireRows(n, t.patientNumber, t.operationDate, t.AGE, t.SEX, t.ASAPS, t.PART1, t.PART2, t.POSITION, t.ANESTHESIA,
                t.COMPLICATION1, t.COMPLICATION2, t.COMPLICATION3, t.CRC, t.CRCUNIT, t.WB, t.WBUNIT, t.FFP, t.FFPUNIT,
                t.PC, t.PCUNIT, t.ABT, t.ABTUNIT, t.ALB5, t.OTHER, t.OTHERAMOUNT, t.OTHERUNIT, t.POSTSCRIPT,
                t.errorText);
    using Table = CodeTableId;
    for (std::size_t k = 0; k < n; ++k) {
        requireIndex(t.AGE[k], s, Table::ageClass, k);
        requireIndex(t.SEX[k], s, Table::sex, k);
        requireIndex(t.ASAPS[k], s, Table::asaPs, k);
        requireIndex(t.PART1[k], s, Table::surgicalSite, k);
        requireIndex(t.PART2[k], s, Table::surgicalSite, k);
        if (t.PART2[k] >= 0 && t.PART2[k] <= t.PART1[k]) fail("a second surgical site not below the first", k);
        requireIndex(t.POSITION[k], s, Table::position, k);
        requireIndex(t.ANESTHESIA[k], s, Table::anaesthesiaMethod, k);
        for (const auto* c : {&t.COMPLICATION1, &t.COMPLICATION2, &t.COMPLICATION3})
            requireIndex((*c)[k], s, Table::complication, k);
        for (const auto* u : {&t.CRCUNIT, &t.WBUNIT, &t.FFPUNIT, &t.PCUNIT, &t.ABTUNIT, &t.OTHERUNIT})
            requireIndex((*u)[k], s, Table::bloodUnit, k);
        const CalendarDate date = t.operationDate[k];
        if (date.isDate() && (date.year < 1970 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31))
            fail("an impossible date", k);
        requireMarks(t.errorText[k], k);
    }
}

void checkIncidents(const IncidentTable& t, const SurveySettings& s, std::size_t caseRows) {
    const std::size_t n = t.rowCount();
    requireRows(n, t.patientNumber, t.category1, t.category2, t.period, t.prevention, t.outcome, t.cause1, t.cause2,
                t.cause3, t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h, t.x, t.postscript1, t.postscript2, t.postscript3,
                t.errorText, t.caseRow);
    using Table = CodeTableId;
    for (std::size_t k = 0; k < n; ++k) {
        requireIndex(t.category1[k], s, Table::incidentCategory, k);
        requireIndex(t.category2[k], s, Table::incidentCategory, k);
        requireIndex(t.period[k], s, Table::onsetTime, k);
        requireIndex(t.prevention[k], s, Table::preventability, k);
        requireIndex(t.outcome[k], s, Table::outcomeClass, k);
        requireIndex(t.cause1[k], s, Table::cause, k);
        requireIndex(t.cause2[k], s, Table::cause, k);
        requireIndex(t.cause3[k], s, Table::cause, k);
        for (const auto* f : {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f, &t.g, &t.h, &t.x})
            requireIndex((*f)[k], s, Table::contributionLevel, k);
        if (t.caseRow[k] < -1 || t.caseRow[k] >= static_cast<std::int64_t>(caseRows))
            fail("an incident carried by a case row that does not exist", k);
        requireMarks(t.errorText[k], k);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.byte();
    SurveySettings settings = defaults();
    settings.dataEncoding = (flags & 1) != 0 ? DataEncoding::utf16le : DataEncoding::cp932;
    settings.useIncidentFile = (flags >> 2) & 1;
    if (flags & 2) {
        readColumnMap(in, patient_item::count, settings.patientColumns.columnItems);
        readColumnMap(in, incident_item::count, settings.incidentColumns.columnItems);
        settings.delimiter = readDelimiter(in);
        const ColumnMap& patient = settings.patientColumns;
        const ColumnMap& incident = settings.incidentColumns;
        if (!caseLineFieldsFault(patient, incident).empty() || !incidentLineFieldsFault(incident).empty()) return 0;
    }
    const std::string_view file = in.rest();
    const std::size_t smallBlock = 1 + ((flags >> 3) & 7);

    // Lines, counted only: the reader alone holds at most the current line
    // and one block of text, two bytes of UTF-16 per input byte, in a
    // string that may have doubled its capacity once more than it needed.
    // The fixed part is the CP932 table, built on its first use.
    // Records are cut by the rule of quoted fields under the settings' delimiter.
    const FileForm form = formOfSettings(settings.dataEncoding, settings.delimiter);
    std::size_t lineCount = 0;
    const std::int64_t readerPeak =
        fuzz::peakHeapBytesDuring([&] { forEachLineOfBytes(file, form, [&](std::u16string_view) { ++lineCount; }); });
    fuzz::requireBound("line reader", readerPeak, file.size(), 8, 256 * 1024);

    std::vector<std::u16string> lines;
    forEachLineOfBytes(file, form, [&](std::u16string_view line) { lines.emplace_back(line); });
    std::vector<std::u16string> again;
    forEachLineOfBytes(
        file, form, [&](std::u16string_view line) { again.emplace_back(line); }, smallBlock);
    if (lines != again) fail("the lines depend on where the blocks end");
    if (lines.size() != lineCount) fail("the line count differs between two readings");
    const std::size_t pieces = (flags & 0x40) ? 4 : 2;
    const std::size_t minPieceBytes = (flags & 0x80) ? 1 : 5;
    if (linesInPieces(file, form, pieces, minPieceBytes) != lines)
        fail("the lines depend on where the file is cut into pieces");

    // Every line makes a case record and an incident record or two, each of
    // a few hundred bytes, in tables that may be growing by half again; and
    // each entry of a column map can add an error mark of at most 12 units to
    // a row, so a map's length counts once per line. The eight free texts of
    // a line's records hold parts of it, two bytes per input byte at most. The
    // fields of a line are views in one reused list, and a short line is
    // filled up to the fields the steps read in another, each of at most
    // kMostLineFields views. The fixed part is the interpreter's indexes of
    // the code tables, with room for those lists.
    PatientTable cases;
    IncidentTable incidents;
    IncidentTable separateIncidents;
    const std::int64_t tablePeak = fuzz::peakHeapBytesDuring([&] {
        RowInterpreter interpreter(settings);
        for (const std::u16string& line : lines) interpreter.interpretPatientRow(line, cases, incidents);
        for (const std::u16string& line : lines) interpreter.interpretIncidentLine(line, separateIncidents);
    });
    const std::size_t mapEntries =
        settings.patientColumns.columnItems.size() + settings.incidentColumns.columnItems.size();
    const std::int64_t perLine = 4096 + 128 * static_cast<std::int64_t>(mapEntries);
    fuzz::requireBound("row interpreters", tablePeak, file.size(), 32,
                       perLine * static_cast<std::int64_t>(lines.size()) + 256 * 1024);

    if (cases.rowCount() != lines.size()) fail("not exactly one case row per line", cases.rowCount());
    if (separateIncidents.rowCount() != lines.size()) fail("not exactly one incident row per incident line");
    if (settings.useIncidentFile != 0 && incidents.rowCount() != 0) fail("case lines gave incidents in two-file mode");
    if (incidents.rowCount() > lines.size()) fail("more incidents than case lines");
    checkPatients(cases, settings);
    checkIncidents(incidents, settings, cases.rowCount());
    checkIncidents(separateIncidents, settings, 0);
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// Interprets case and incident lines through the column maps and code tables
// into PatientTable and IncidentTable rows. Never fails: faults become error
// marks in the row's errorText.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/found_values.h"
#include "datafiles/tables.h"
#include "settings/survey_settings.h"

namespace pelka {

// How a coded item finds its row: the plain lookup, or one restricted to a
// level of a hierarchical table (under the row of the level above).
enum class LookupKind : std::uint8_t { plain, topLevel, subLevel, secondLevel, thirdLevel };

// One coded value of a line as the interpretation met it: the item, the
// text of its field, and the row it found. A lower-level value is looked up
// under the row its level above found (parentRow); when that found none it
// is never looked up, and comes with parentRow and row both -1.
struct CodedValue {
    bool incidentItem = false;  // an item of the incident column map, else of the case map
    std::int32_t item = -1;     // item id in its column map
    CodeTableId table = CodeTableId::asaPs;
    LookupKind lookup = LookupKind::plain;
    std::u16string_view value;  // valid only during the call
    int parentRow = -1;
    int row = -1;
    bool faultWhenNone = true;  // a value that finds no row marks the row as faulty
};

// Told of every coded value of the lines a RowInterpreter observes.
class CodedValueObserver {
public:
    virtual ~CodedValueObserver() = default;
    virtual void codedValue(const CodedValue& value) = 0;
    // A case line of the year has been read, with the number of its patient.
    virtual void caseLineEnd(std::int32_t patientNumber) = 0;
    // A line of a separate incident file has been read; its values all
    // belong to the case with this patient number.
    virtual void incidentLineEnd(std::int32_t patientNumber) = 0;
};

// Why a line of the patient file was kept or left out by the year filter.
struct LineVerdict {
    enum class Kind : std::uint8_t { kept, empty, itemNames, otherYear, noDate };
    // In this order the members fill eight bytes, which a call returns in
    // one register, once for every line of a file.
    Kind kind = Kind::kept;
    bool carriesIncident = false;  // left-out lines, single file: its incident block is not empty
    std::int16_t year = 0;         // otherYear: the year of its date
    // Left-out lines without a readable date or carrying an incident, and all
    // left-out lines in separate-file mode: the number the line holds (-1
    // without a column or when not read).
    std::int32_t patientNumber = -1;
};

// What the date field held on each line left out without a readable date
// (LineVerdict::Kind::noDate), in line order, as a user is shown it
// (text::shownValue); none where the case map gives the date no column.
using UndatedDates = std::vector<std::optional<std::u16string>>;

// Interpretation of one run. Set up once from the settings (level marks,
// lookup indexes, delimiter), then fed line after line without per-line set-up.
// The settings must outlive the interpreter and stay unchanged meanwhile.
class RowInterpreter {
public:
    explicit RowInterpreter(const SurveySettings& settings);
    // For a file read at `delimiter` in place of the settings' own (empty:
    // ","); the text must outlive the interpreter, as the settings must.
    RowInterpreter(const SurveySettings& settings, std::u16string_view delimiter);
    ~RowInterpreter();
    RowInterpreter(const RowInterpreter&) = delete;
    RowInterpreter& operator=(const RowInterpreter&) = delete;

    // One line of the patient file: appends exactly one PatientRecord and, in
    // single-file mode with a non-empty incident block, one IncidentRecord.
    void interpretPatientRow(std::u16string_view line, PatientTable& patients, IncidentTable& incidents);
    // The same for a run that keeps only the cases dated in `year`: a line
    // dated otherwise, or not at all, is read only as far as its date and
    // appends nothing. Returns whether the line was kept.
    bool interpretPatientRowOf(std::int32_t year, std::u16string_view line, PatientTable& patients,
                               IncidentTable& incidents);
    // The same walks for a census of the values: every coded value of a line
    // goes to `observer` with the row it finds, and nothing is appended.
    // Returns whether the line is dated in `year`; other lines tell nothing.
    bool observePatientRowOf(std::int32_t year, std::u16string_view line, CodedValueObserver& observer);
    void observeIncidentLine(std::u16string_view line, CodedValueObserver& observer);

    // The same, telling why a line was left out. A line without a readable
    // date is a line of item names when it is the file's first (`firstLine`)
    // and its date field holds no digit at all.
    LineVerdict interpretPatientLineOf(std::int32_t year, std::u16string_view line, bool firstLine,
                                       PatientTable& patients, IncidentTable& incidents);
    // The same for a line of a CP932 file given as its bytes: the verdict,
    // the rows and the found values are those of the line's text. Only the
    // fields whose text is needed are decoded; codes are compared as bytes.
    LineVerdict interpretCp932PatientLineOf(std::int32_t year, std::string_view line, bool firstLine,
                                            PatientTable& patients, IncidentTable& incidents);
    // The same for each of a run of lines, none of them the file's first:
    // verdicts[k] (room for every line) is that of lines[k], and a value
    // found in lines[k] carries k + 1 as its line, for the caller to place.
    // One call a run spares the cost of a call a line. With holdsNoQuote
    // (as the reader says of a run) the lines are split without a search
    // for quote marks.
    void interpretCp932PatientLinesOf(std::int32_t year, std::span<const std::string_view> lines,
                                      PatientTable& patients, IncidentTable& incidents, std::span<LineVerdict> verdicts,
                                      bool holdsNoQuote = false);
    // One line of a separate incident file: split, then interpretIncidentRow with -1.
    void interpretIncidentLine(std::u16string_view line, IncidentTable& incidents);
    // The fields of one incident: appends exactly one IncidentRecord.
    void interpretIncidentRow(std::span<const std::u16string_view> fields, IncidentTable& incidents,
                              std::int32_t casePatientNumber);

    // From now on every error mark also adds the value found to `sink`
    // (nullptr: none), with its table row; the line is left for the caller.
    void collectFoundValues(FoundValues* sink);
    // From now on the verdicts of the lines without a readable date add what
    // their date field held to `sink` (nullptr: none), until it holds `most`.
    void collectUndatedDates(UndatedDates* sink, std::size_t most);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelka

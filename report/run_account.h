// SPDX-License-Identifier: MIT
#pragma once
// The account of one report run: what it read, what it left out and why, and
// what it wrote, with numbers a user can check against their own systems.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_evidence.h"
#include "datafiles/row_interpreter.h"

namespace pelka {

// One left-out line or incident: where it stands and whose it is.
struct AccountEntry {
    std::uint64_t line = 0;           // 1-based line of its data file
    std::int32_t patientNumber = -1;  // -1: the file has no patient number column
};

// A separate incident file as its lines were read. A file that yields no
// incident, or most of whose incidents hold no patient number or no value
// that any code row takes, was most likely read the wrong way (encoding,
// delimiter, column order): the user decides, told the likely causes.
struct IncidentFileReading {
    std::uint64_t lines = 0;          // a Shift-JIS file's empty last line not counted
    std::uint64_t incidents = 0;      // lines holding an incident: not empty, not the item names
    std::uint64_t withoutNumber = 0;  // incidents whose patient number column holds no digit
    std::uint64_t withoutCode = 0;    // incidents none of whose code columns found a row
    std::uint64_t unread = 0;         // incidents of either kind

    bool looksUnread() const { return incidents == 0 || unread * 2 > incidents; }
};

// An incident written onto the first free case of its patient number while
// other cases of the year hold that number too.
struct SharedNumberEntry {
    std::int32_t patientNumber = -1;
    std::uint64_t incidentLine = 0;         // of the incident file
    std::uint64_t caseLine = 0;             // of the case file: the case that took the incident
    std::vector<std::uint64_t> otherLines;  // the other cases of the number, the first kListedOtherLines
    std::uint64_t otherCount = 0;           // all of them
};
inline constexpr std::size_t kListedOtherLines = 5;

struct RunAccount {
    std::int32_t year = 0;
    bool separateIncidentFile = false;

    // How each file was read, as its own first bytes decided; an account
    // not made by a run may leave them out. Quoted fields are those the
    // head showed (FileEvidence::quotedFields): where the reader comes to
    // tell of quotes met anywhere in the file, this is where it belongs.
    std::optional<DecidedForm> caseFileForm;
    std::optional<DecidedForm> incidentFileForm;  // a separate incident file

    // The case file.
    std::uint64_t linesRead = 0;
    std::uint64_t itemNameLines = 0;
    std::uint64_t emptyLines = 0;
    std::uint64_t otherYearLines = 0;
    std::map<std::int32_t, std::uint64_t> otherYears;  // year of the date -> lines
    std::vector<AccountEntry> undatedLines;
    UndatedDates undatedDates;  // what the date column held, for the first listed of undatedLines
    std::uint64_t casesOfYear = 0;

    // The incidents, from the case file's own columns or the incident file.
    std::uint64_t incidentsRead = 0;
    std::uint64_t incidentsWritten = 0;
    std::vector<AccountEntry> incidentsOfOtherYears;  // their case is of another year, or has no readable date
    std::vector<AccountEntry> incidentsWithoutCase;   // no line of the case file holds their number
    std::vector<AccountEntry> secondIncidents;        // their case already took an incident

    // Incidents whose patient number several cases of the year hold: the
    // first kListedEntries, and how many there are.
    std::vector<SharedNumberEntry> sharedNumberIncidents;
    std::uint64_t sharedNumberIncidentCount = 0;

    // The separate incident file, and the likely causes of its being read
    // the wrong way (likely_causes.h: incidentFileCauses).
    IncidentFileReading incidentFile;
    std::vector<std::u16string> incidentFileCauses;

    // The incident file's counts look unread, or its bytes show a cause.
    bool incidentFileLooksUnread() const {
        return separateIncidentFile && (incidentFile.looksUnread() || !incidentFileCauses.empty());
    }

    // Lines without a readable date, incidents of no case and second
    // incidents: a report may be complete without them, but the user decides;
    // so too when the incident file looks unread.
    bool leavesDataOut() const {
        return !undatedLines.empty() || !incidentsWithoutCase.empty() || !secondIncidents.empty() ||
               incidentFileLooksUnread();
    }
    // And whether an incident went onto the right one of its patient's cases.
    bool needsDecision() const { return leavesDataOut() || sharedNumberIncidentCount > 0; }
};

// What one piece of the case file left out, gathered while it is read (the
// pieces are read side by side), with line numbers counted from the piece's
// start until addTo moves them to the file's.
class LeftOutLines {
public:
    // `keepNumbers`: keep the patient number of every left-out line, so that
    // the incidents of a separate file can be told apart by them.
    explicit LeftOutLines(bool keepNumbers) : keepNumbers_(keepNumbers) {}

    // Most lines are kept: only a left-out line costs a call.
    void add(const LineVerdict& verdict, std::uint64_t line) {
        if (verdict.kind != LineVerdict::Kind::kept) addLeftOut(verdict, line);
    }
    // Moves these to `account`, the piece starting after `lineOffset` lines
    // of the file, and the kept patient numbers to `numbers`.
    void addTo(RunAccount& account, std::uint64_t lineOffset, std::vector<std::int32_t>& numbers) &&;
    // Where the interpreter of the piece puts what the date column held on
    // the first kListedEntries lines without a readable date.
    UndatedDates* undatedDates() { return &undatedDates_; }

private:
    void addLeftOut(const LineVerdict& verdict, std::uint64_t line);

    bool keepNumbers_;
    std::uint64_t itemNameLines_ = 0;
    std::uint64_t emptyLines_ = 0;
    std::uint64_t otherYearLines_ = 0;
    std::map<std::int32_t, std::uint64_t> otherYears_;
    std::int32_t lastYear_ = 0;  // files run in date order: one look-up per change of year
    std::uint64_t* lastYearLines_ = nullptr;
    std::vector<AccountEntry> undated_;
    UndatedDates undatedDates_;
    std::vector<AccountEntry> incidents_;  // single file: the incidents on left-out lines
    std::vector<std::int32_t> numbers_;
};

// The account for the user, lines ending in CR LF. Long lists show their
// first kListedEntries entries and how many more there are.
inline constexpr std::size_t kListedEntries = 100;
std::u16string accountText(const RunAccount& account);

// What in the account needs the user's decision, and the question, lines
// ending in CR LF; empty when nothing does.
std::u16string warningText(const RunAccount& account);

// A delimiter as the account and the likely causes name it: 「,」, 「タブ」.
std::u16string delimiterName(std::u16string_view delimiter);

// How one file was read, as the account tells it after `lead`: one line with
// its encoding, delimiter, line ends and quoted values, then a line for each
// choice that the file made over the settings; lines end in CR LF.
std::u16string formText(const DecidedForm& decided, std::u16string_view lead);

// "2024年 12行、2026年 3行": the other years found, for messages.
std::u16string otherYearsText(const RunAccount& account);

}  // namespace pelka

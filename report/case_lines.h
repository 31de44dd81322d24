// SPDX-License-Identifier: MIT
#pragma once
// The case lines of a run's rows and what writing them finds, gathered as
// the rows come: the counts of the summary line, the faulty rows, the lines
// of the cases with their incident and of those without, and what would
// stop each. A single file's rows are written a batch at a time while they
// are read, so that a run never holds them all; a run with a separate
// incident file writes its rows at once, when the incidents are known. The
// run looks at the result in the order of its checks once every row is in,
// exactly as it would at a table of all rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/tables.h"
#include "report/case_line_fields.h"
#include "report/case_links.h"
#include "report/case_tallies.h"
#include "report/line_bytes.h"

namespace pelka {

// A row of the run (its index among all case or incident rows) that a list
// names, with its patient number.
struct ListedRow {
    std::size_t row = 0;
    std::int32_t patientNumber = -1;
};

// A line that cannot be written: a code index outside its table.
struct LineFault {
    std::int32_t patientNumber = -1;
    std::string_view key;  // the report key of the field
};

class CaseLines {
public:
    // Room for about `bytes` bytes of lines, taken from the system only as
    // the lines fill it.
    explicit CaseLines(std::size_t bytes = 0);

    // Writes the rows of `cases` and `incidents`, which come after the rows
    // written before, linked by `links`. Incident rows whose `notIncident`
    // entry is true hold no incident; `unlinked(k)` is told of each incident
    // row k that finds no free case row.
    template <typename Unlinked>
    void write(const ReportCodes& codes, const PatientTable& cases, const IncidentTable& incidents, CaseLinks& links,
               const std::vector<bool>& notIncident, Unlinked&& unlinked) {
        countAndList(cases);
        if (linesWanted()) {
            for (std::size_t k = 0; k < incidents.rowCount() && !incidentFault; ++k) {
                if (k < notIncident.size() && notIncident[k]) continue;
                const std::optional<std::size_t> row = links.caseOf(k, incidents.patientNumber[k]);
                if (row)
                    writeIncidentLine(codes, cases, *row, incidents, k, links);
                else
                    unlinked(k);
            }
            writeOtherLines(codes, cases, links);
        }
        rows += cases.rowCount();
        incidentRows += incidents.rowCount();
    }
    // Takes in the rows of `later`, which come after these.
    void append(CaseLines&& later);

    std::size_t rows = 0;          // case rows written
    std::size_t incidentRows = 0;  // incident rows written
    CaseTallies tallies;
    std::optional<std::u16string_view> tallyFault;  // the message of the first count that failed
    std::u16string errorLines;                      // "number:marks" of each faulty case row, lines ending in CR LF
    std::vector<ListedRow> faultyRows;              // in row order
    LineBytes incidentLines;                        // each complete incident on its case's line, in incident order
    std::vector<LineBytes> laterIncidentLines;      // and after them, those of later pieces in buffers of their own
    std::u16string incompleteLines;  // "number" and marks of each incomplete incident, lines ending in CR LF
    std::vector<ListedRow> incompleteIncidents;  // in row order
    std::optional<LineFault> incidentFault;      // the first incident line that cannot be written
    LineBytes otherLines;                        // the case rows that no incident took, in row order
    std::vector<LineBytes> laterOtherLines;      // and after them, those written in buffers of their own
    std::optional<LineFault> otherFault;         // the first of those lines that cannot be written
    std::uint64_t incidentsWritten = 0;

private:
    // A faulty row or a failed count stops the run before any line is used,
    // so no more lines are written once there is one.
    bool linesWanted() const { return faultyRows.empty() && !tallyFault; }
    void countAndList(const PatientTable& cases);
    void writeIncidentLine(const ReportCodes& codes, const PatientTable& cases, std::size_t row,
                           const IncidentTable& incidents, std::size_t incident, CaseLinks& links);
    void writeOtherLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links);
};

}  // namespace pelka

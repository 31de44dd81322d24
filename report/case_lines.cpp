// SPDX-License-Identifier: MIT
#include "report/case_lines.h"

#include <algorithm>
#include <utility>

#include "datafiles/parallel_pieces.h"
#include "report/decimal_text.h"

namespace pelka {
namespace {

// The rows of `from`, which follow `rowsBefore` rows, behind those of `to`.
void appendListed(std::vector<ListedRow>& to, const std::vector<ListedRow>& from, std::size_t rowsBefore) {
    for (ListedRow listed : from) {
        listed.row += rowsBefore;
        to.push_back(listed);
    }
}

// The buffer `first` and those of `rest` behind the buffers of `to`, as they are.
void keepBehind(std::vector<LineBytes>& to, LineBytes& first, std::vector<LineBytes>& rest) {
    to.push_back(std::move(first));
    for (LineBytes& lines : rest) to.push_back(std::move(lines));
}

void addTallies(CaseTallies& to, const CaseTallies& from) {
    const auto add = [](auto& counters, const auto& more) {
        for (std::size_t k = 0; k < counters.size(); ++k) counters[k] += more[k];
    };
    add(to.ageBySex, from.ageBySex);
    add(to.asaPs, from.asaPs);
    add(to.site, from.site);
    add(to.position, from.position);
    add(to.method, from.method);
    add(to.month, from.month);
}

}  // namespace

CaseLines::CaseLines(std::size_t bytes) {
    // Lines with an incident are a few of all, as a rule; a guess that
    // falls short only costs a copy as the lines grow.
    // Large room comes on large pages: the system's faults on fresh pages
    // are dear.
    otherLines.reserve(bytes);
    incidentLines.reserve(bytes / 8);
}

void CaseLines::countAndList(const PatientTable& cases) {
    if (!tallyFault) tallyFault = tallyCases(cases, tallies);
    for (std::size_t k = 0; k < cases.rowCount(); ++k) {
        if (cases.errorText[k].empty()) continue;
        faultyRows.push_back({rows + k, cases.patientNumber[k]});
        appendDecimal(errorLines, cases.patientNumber[k]);
        errorLines.push_back(u':');
        errorLines.append(cases.errorText[k]);
        errorLines.append(u"\r\n");
    }
}

// A complete incident goes on its case's line; an incomplete one is listed,
// and its case row stays free.
void CaseLines::writeIncidentLine(const ReportCodes& codes, const PatientTable& cases, std::size_t row,
                                  const IncidentTable& incidents, std::size_t incident, CaseLinks& links) {
    const std::int32_t number = incidents.patientNumber[incident];
    if (!IsIncidentComplete(incidents, incident)) {
        incompleteIncidents.push_back({incidentRows + incident, number});
        appendDecimal(incompleteLines, number);
        incompleteLines.append(incidents.errorText[incident]);
        incompleteLines.append(u"\r\n");
        return;
    }
    if (const FieldsResult r = BuildCaseFields(cases, row, codes, incidentLines); !r.ok()) {
        incidentFault = LineFault{cases.patientNumber[row], r.outOfTableKey};
        return;
    }
    if (const FieldsResult r = BuildIncidentFields(incidents, incident, codes, incidentLines); !r.ok()) {
        incidentFault = LineFault{number, r.outOfTableKey};
        return;
    }
    incidentLines.append("\r\n");
    links.take(row, number, incident);
    ++incidentsWritten;
}

namespace {

// The lines of the rows in [first, last) that no incident took, behind
// `out`; the first line that cannot be written stops them.
std::optional<LineFault> writeUntakenLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links,
                                           std::size_t first, std::size_t last, LineBytes& out) {
    if (const std::optional<RowFault> fault = BuildUntakenCaseLines(cases, first, last, links, codes, out))
        return LineFault{cases.patientNumber[fault->row], fault->key};
    return std::nullopt;
}

}  // namespace

// Many rows at once (those of a separate incident file's run) are written
// in consecutive ranges on several threads, the first range straight into
// the lines and the others into texts of their own, joined in row order.
// A line of an incident that cannot be written stops the run before these
// are used.
void CaseLines::writeOtherLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links) {
    if (incidentFault || otherFault) return;
    constexpr std::size_t kRowsPerThread = std::size_t{1} << 14;
    const std::size_t rows = cases.rowCount();
    const std::size_t parts = std::clamp<std::size_t>(rows / kRowsPerThread, 1, casePieceCount());
    std::vector<LineBytes> texts(parts);
    std::vector<std::optional<LineFault>> faults(parts);
    const auto part = [&](std::size_t k) {
        const std::size_t first = rows * k / parts, last = rows * (k + 1) / parts;
        if (k > 0) texts[k].reserve((last - first) * 128);
        faults[k] = writeUntakenLines(codes, cases, links, first, last, k == 0 ? otherLines : texts[k]);
    };
    if (parts == 1)
        part(0);
    else
        runPieces(parts, part);
    for (std::size_t k = 0; k < parts; ++k) {
        otherFault = faults[k];
        if (otherFault) return;
        if (k > 0) laterOtherLines.push_back(std::move(texts[k]));
    }
}

void CaseLines::append(CaseLines&& later) {
    if (!tallyFault) {
        tallyFault = later.tallyFault;
        addTallies(tallies, later.tallies);
    }
    errorLines.append(later.errorLines);
    appendListed(faultyRows, later.faultyRows, rows);
    incompleteLines.append(later.incompleteLines);
    appendListed(incompleteIncidents, later.incompleteIncidents, incidentRows);
    if (!incidentFault) incidentFault = later.incidentFault;
    if (!otherFault) otherFault = later.otherFault;
    // The report's lines stay where they were written: copied behind
    // these, they would only fill fresh memory once more.
    keepBehind(laterIncidentLines, later.incidentLines, later.laterIncidentLines);
    keepBehind(laterOtherLines, later.otherLines, later.laterOtherLines);
    incidentsWritten += later.incidentsWritten;
    rows += later.rows;
    incidentRows += later.incidentRows;
    later = CaseLines();
}

}  // namespace pelka

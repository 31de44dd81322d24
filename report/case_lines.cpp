#include "report/case_lines.h"

#include <utility>

#include "fileio/large_arrays.h"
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

void addTallies(CaseTallies& to, const CaseTallies& from) {
    const auto add = [](auto& counters, const auto& more) {
        for (std::size_t k = 0; k < counters.size(); ++k) counters[k] += more[k];
    };
    add(to.ageBySex, from.ageBySex);
    add(to.asaPs, from.asaPs);
    add(to.site, from.site);
    add(to.position, from.position);
    add(to.method, from.method);
}

}  // namespace

CaseLines::CaseLines(std::size_t bytes) {
    // Lines with an incident are a few of all, as a rule; a guess that
    // falls short only costs a copy as the lines grow.
    otherLines.reserve(bytes);
    incidentLines.reserve(bytes / 8);
    // Fewer, larger pages: the system's faults on fresh pages are dear.
    fileio::preferLargePages(otherLines.data(), otherLines.capacity());
    fileio::preferLargePages(incidentLines.data(), incidentLines.capacity());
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
    links.take(row, number);
    ++incidentsWritten;
}

// The first line that cannot be written stops them; a line of an incident
// that cannot be written stops the run before these are used.
void CaseLines::writeOtherLines(const ReportCodes& codes, const PatientTable& cases, const CaseLinks& links) {
    if (incidentFault || otherFault) return;
    for (std::size_t k = 0; k < cases.rowCount(); ++k) {
        if (links.isTaken(k)) continue;
        if (const FieldsResult r = BuildCaseFields(cases, k, codes, otherLines); !r.ok()) {
            otherFault = LineFault{cases.patientNumber[k], r.outOfTableKey};
            return;
        }
        otherLines.append("\r\n");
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
    incidentLines.append(later.incidentLines);
    otherLines.append(later.otherLines);
    incidentsWritten += later.incidentsWritten;
    rows += later.rows;
    incidentRows += later.incidentRows;
    later = CaseLines();
}

}  // namespace pelka

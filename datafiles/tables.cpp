#include "datafiles/tables.h"

#include <utility>

namespace pelka {
namespace {

// Every array of the table, so that row-shaping operations cannot forget one.
template <typename Fn>
void forEachColumn(PatientTable& t, Fn&& fn) {
    fn(t.patientNumber), fn(t.operationDate);
    fn(t.AGE), fn(t.SEX), fn(t.ASAPS), fn(t.PART1), fn(t.PART2), fn(t.POSITION), fn(t.ANESTHESIA);
    fn(t.COMPLICATION1), fn(t.COMPLICATION2), fn(t.COMPLICATION3);
    fn(t.CRC), fn(t.CRCUNIT), fn(t.WB), fn(t.WBUNIT), fn(t.FFP), fn(t.FFPUNIT), fn(t.PC), fn(t.PCUNIT);
    fn(t.ABT), fn(t.ABTUNIT), fn(t.ALB5);
    fn(t.OTHER), fn(t.OTHERAMOUNT), fn(t.OTHERUNIT), fn(t.POSTSCRIPT), fn(t.errorText);
}

}  // namespace

void PatientTable::append(PatientRecord r) {
    patientNumber.push_back(r.patientNumber);
    operationDate.push_back(r.operationDate);
    AGE.push_back(r.AGE);
    SEX.push_back(r.SEX);
    ASAPS.push_back(r.ASAPS);
    PART1.push_back(r.PART1);
    PART2.push_back(r.PART2);
    POSITION.push_back(r.POSITION);
    ANESTHESIA.push_back(r.ANESTHESIA);
    COMPLICATION1.push_back(r.COMPLICATION1);
    COMPLICATION2.push_back(r.COMPLICATION2);
    COMPLICATION3.push_back(r.COMPLICATION3);
    CRC.push_back(r.CRC);
    CRCUNIT.push_back(r.CRCUNIT);
    WB.push_back(r.WB);
    WBUNIT.push_back(r.WBUNIT);
    FFP.push_back(r.FFP);
    FFPUNIT.push_back(r.FFPUNIT);
    PC.push_back(r.PC);
    PCUNIT.push_back(r.PCUNIT);
    ABT.push_back(r.ABT);
    ABTUNIT.push_back(r.ABTUNIT);
    ALB5.push_back(r.ALB5);
    OTHER.push_back(std::move(r.OTHER));
    OTHERAMOUNT.push_back(r.OTHERAMOUNT);
    OTHERUNIT.push_back(r.OTHERUNIT);
    POSTSCRIPT.push_back(std::move(r.POSTSCRIPT));
    errorText.push_back(std::move(r.errorText));
}

PatientRecord PatientTable::row(std::size_t k) const {
    PatientRecord r;
    r.patientNumber = patientNumber[k];
    r.operationDate = operationDate[k];
    r.AGE = AGE[k];
    r.SEX = SEX[k];
    r.ASAPS = ASAPS[k];
    r.PART1 = PART1[k];
    r.PART2 = PART2[k];
    r.POSITION = POSITION[k];
    r.ANESTHESIA = ANESTHESIA[k];
    r.COMPLICATION1 = COMPLICATION1[k];
    r.COMPLICATION2 = COMPLICATION2[k];
    r.COMPLICATION3 = COMPLICATION3[k];
    r.CRC = CRC[k];
    r.CRCUNIT = CRCUNIT[k];
    r.WB = WB[k];
    r.WBUNIT = WBUNIT[k];
    r.FFP = FFP[k];
    r.FFPUNIT = FFPUNIT[k];
    r.PC = PC[k];
    r.PCUNIT = PCUNIT[k];
    r.ABT = ABT[k];
    r.ABTUNIT = ABTUNIT[k];
    r.ALB5 = ALB5[k];
    r.OTHER = OTHER[k];
    r.OTHERAMOUNT = OTHERAMOUNT[k];
    r.OTHERUNIT = OTHERUNIT[k];
    r.POSTSCRIPT = POSTSCRIPT[k];
    r.errorText = errorText[k];
    return r;
}

bool PatientTable::removeRow(std::size_t k) {
    if (k >= rowCount()) return false;
    forEachColumn(*this, [k](auto& column) { column.erase(column.begin() + static_cast<std::ptrdiff_t>(k)); });
    return true;
}

void PatientTable::keepRows(const std::vector<bool>& keep) {
    const std::size_t rows = rowCount();
    forEachColumn(*this, [&](auto& column) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < rows; ++k) {
            if (k < keep.size() && keep[k]) {
                if (kept != k) column[kept] = std::move(column[k]);
                ++kept;
            }
        }
        column.resize(kept);
    });
}

void PatientTable::reserve(std::size_t rows) {
    forEachColumn(*this, [rows](auto& column) { column.reserve(rows); });
}

void IncidentTable::append(IncidentRecord r) {
    patientNumber.push_back(r.patientNumber);
    category1.push_back(r.category1);
    category2.push_back(r.category2);
    period.push_back(r.period);
    prevention.push_back(r.prevention);
    outcome.push_back(r.outcome);
    cause1.push_back(r.cause1);
    cause2.push_back(r.cause2);
    cause3.push_back(r.cause3);
    a.push_back(r.a);
    b.push_back(r.b);
    c.push_back(r.c);
    d.push_back(r.d);
    e.push_back(r.e);
    f.push_back(r.f);
    g.push_back(r.g);
    h.push_back(r.h);
    x.push_back(r.x);
    postscript1.push_back(std::move(r.postscript1));
    postscript2.push_back(std::move(r.postscript2));
    postscript3.push_back(std::move(r.postscript3));
    errorText.push_back(std::move(r.errorText));
    caseRow.push_back(r.caseRow);
}

IncidentRecord IncidentTable::row(std::size_t k) const {
    IncidentRecord r;
    r.patientNumber = patientNumber[k];
    r.category1 = category1[k];
    r.category2 = category2[k];
    r.period = period[k];
    r.prevention = prevention[k];
    r.outcome = outcome[k];
    r.cause1 = cause1[k];
    r.cause2 = cause2[k];
    r.cause3 = cause3[k];
    r.a = a[k];
    r.b = b[k];
    r.c = c[k];
    r.d = d[k];
    r.e = e[k];
    r.f = f[k];
    r.g = g[k];
    r.h = h[k];
    r.x = x[k];
    r.postscript1 = postscript1[k];
    r.postscript2 = postscript2[k];
    r.postscript3 = postscript3[k];
    r.errorText = errorText[k];
    r.caseRow = caseRow[k];
    return r;
}

}  // namespace pelka

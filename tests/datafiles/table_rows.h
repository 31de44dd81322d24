// SPDX-License-Identifier: MIT
#pragma once
// One row of a column-wise table as a whole record, field by field as the
// record names them, so that a test can compare rows whole and a field the
// tables keep in the wrong array shows.

#include <cstddef>

#include "datafiles/tables.h"

namespace pelka::fixtures {

inline PatientRecord rowOf(const PatientTable& t, std::size_t k) {
    PatientRecord r;
    r.patientNumber = t.patientNumber[k];
    r.operationDate = t.operationDate[k];
    r.AGE = t.AGE[k];
    r.SEX = t.SEX[k];
    r.ASAPS = t.ASAPS[k];
    r.PART1 = t.PART1[k];
    r.PART2 = t.PART2[k];
    r.POSITION = t.POSITION[k];
    r.ANESTHESIA = t.ANESTHESIA[k];
    r.COMPLICATION1 = t.COMPLICATION1[k];
    r.COMPLICATION2 = t.COMPLICATION2[k];
    r.COMPLICATION3 = t.COMPLICATION3[k];
    r.CRC = t.CRC[k];
    r.CRCUNIT = t.CRCUNIT[k];
    r.WB = t.WB[k];
    r.WBUNIT = t.WBUNIT[k];
    r.FFP = t.FFP[k];
    r.FFPUNIT = t.FFPUNIT[k];
    r.PC = t.PC[k];
    r.PCUNIT = t.PCUNIT[k];
    r.ABT = t.ABT[k];
    r.ABTUNIT = t.ABTUNIT[k];
    r.ALB5 = t.ALB5[k];
    r.OTHER = t.OTHER[k];
    r.OTHERAMOUNT = t.OTHERAMOUNT[k];
    r.OTHERUNIT = t.OTHERUNIT[k];
    r.POSTSCRIPT = t.POSTSCRIPT[k];
    r.errorText = t.errorText[k];
    return r;
}

inline IncidentRecord rowOf(const IncidentTable& t, std::size_t k) {
    IncidentRecord r;
    r.patientNumber = t.patientNumber[k];
    r.category1 = t.category1[k];
    r.category2 = t.category2[k];
    r.period = t.period[k];
    r.prevention = t.prevention[k];
    r.outcome = t.outcome[k];
    r.cause1 = t.cause1[k];
    r.cause2 = t.cause2[k];
    r.cause3 = t.cause3[k];
    r.a = t.a[k];
    r.b = t.b[k];
    r.c = t.c[k];
    r.d = t.d[k];
    r.e = t.e[k];
    r.f = t.f[k];
    r.g = t.g[k];
    r.h = t.h[k];
    r.x = t.x[k];
    r.postscript1 = t.postscript1[k];
    r.postscript2 = t.postscript2[k];
    r.postscript3 = t.postscript3[k];
    r.errorText = t.errorText[k];
    r.caseRow = t.caseRow[k];
    return r;
}

}  // namespace pelka::fixtures

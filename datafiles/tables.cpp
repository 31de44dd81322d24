#include "datafiles/tables.h"

#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

namespace pelka {
namespace {

// Every array of the table, so that row-shaping operations cannot forget
// one; with more tables, fn gets the same array of each.
template <typename Fn, typename... More>
void forEachColumn(PatientTable& t, Fn&& fn, More&... m) {
    fn(t.patientNumber, m.patientNumber...), fn(t.operationDate, m.operationDate...);
    fn(t.AGE, m.AGE...), fn(t.SEX, m.SEX...), fn(t.ASAPS, m.ASAPS...), fn(t.PART1, m.PART1...);
    fn(t.PART2, m.PART2...), fn(t.POSITION, m.POSITION...), fn(t.ANESTHESIA, m.ANESTHESIA...);
    fn(t.COMPLICATION1, m.COMPLICATION1...), fn(t.COMPLICATION2, m.COMPLICATION2...);
    fn(t.COMPLICATION3, m.COMPLICATION3...);
    fn(t.CRC, m.CRC...), fn(t.CRCUNIT, m.CRCUNIT...), fn(t.WB, m.WB...), fn(t.WBUNIT, m.WBUNIT...);
    fn(t.FFP, m.FFP...), fn(t.FFPUNIT, m.FFPUNIT...), fn(t.PC, m.PC...), fn(t.PCUNIT, m.PCUNIT...);
    fn(t.ABT, m.ABT...), fn(t.ABTUNIT, m.ABTUNIT...), fn(t.ALB5, m.ALB5...);
    fn(t.OTHER, m.OTHER...), fn(t.OTHERAMOUNT, m.OTHERAMOUNT...), fn(t.OTHERUNIT, m.OTHERUNIT...);
    fn(t.POSTSCRIPT, m.POSTSCRIPT...), fn(t.errorText, m.errorText...);
}

template <typename Fn, typename... More>
void forEachColumn(IncidentTable& t, Fn&& fn, More&... m) {
    fn(t.patientNumber, m.patientNumber...);
    fn(t.category1, m.category1...), fn(t.category2, m.category2...), fn(t.period, m.period...);
    fn(t.prevention, m.prevention...), fn(t.outcome, m.outcome...);
    fn(t.cause1, m.cause1...), fn(t.cause2, m.cause2...), fn(t.cause3, m.cause3...);
    fn(t.a, m.a...), fn(t.b, m.b...), fn(t.c, m.c...), fn(t.d, m.d...), fn(t.e, m.e...), fn(t.f, m.f...);
    fn(t.g, m.g...), fn(t.h, m.h...), fn(t.x, m.x...);
    fn(t.postscript1, m.postscript1...), fn(t.postscript2, m.postscript2...), fn(t.postscript3, m.postscript3...);
    fn(t.errorText, m.errorText...), fn(t.caseRow, m.caseRow...);
}

// The row-shaping operations on either kind of array.
template <typename T>
void eraseRow(std::vector<T>& column, std::size_t k) {
    column.erase(column.begin() + static_cast<std::ptrdiff_t>(k));
}
void eraseRow(TextColumn& column, std::size_t k) { column.eraseRow(k); }

template <typename T>
void keepRowsOf(std::vector<T>& column, const std::vector<bool>& keep, std::size_t rows) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < rows; ++k) {
        if (k < keep.size() && keep[k]) {
            if (kept != k) column[kept] = std::move(column[k]);
            ++kept;
        }
    }
    column.resize(kept);
}
void keepRowsOf(TextColumn& column, const std::vector<bool>& keep, std::size_t rows) { column.keepRows(keep, rows); }

// Frees each array of `from` as soon as it is moved.
template <typename T>
void moveRowsOf(std::vector<T>& to, std::vector<T>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    std::vector<T>().swap(from);
}
void moveRowsOf(TextColumn& to, TextColumn& from) { to.appendRows(std::move(from)); }

template <typename Table>
void moveRows(Table& to, Table& from) {
    forEachColumn(to, [](auto& toColumn, auto& fromColumn) { moveRowsOf(toColumn, fromColumn); }, from);
}

}  // namespace

void TextColumn::eraseRow(std::size_t k) {
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    const std::size_t length = ends_[k] - begin;
    units_.erase(begin, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::size_t j = k; j < ends_.size(); ++j) ends_[j] -= length;
}

void TextColumn::keepRows(const std::vector<bool>& keep, std::size_t rows) {
    std::size_t kept = 0;
    std::size_t keptUnits = 0;
    std::size_t begin = 0;
    for (std::size_t k = 0; k < rows && k < ends_.size(); ++k) {
        const std::size_t end = ends_[k];
        if (k < keep.size() && keep[k]) {
            std::char_traits<char16_t>::move(units_.data() + keptUnits, units_.data() + begin, end - begin);
            keptUnits += end - begin;
            ends_[kept++] = keptUnits;
        }
        begin = end;
    }
    units_.resize(keptUnits);
    ends_.resize(kept);
}

void TextColumn::appendRows(TextColumn&& other) {
    const std::size_t base = units_.size();
    units_.append(other.units_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::size_t end : other.ends_) ends_.push_back(base + end);
    other = TextColumn();
}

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
    OTHER.push_back(r.OTHER);
    OTHERAMOUNT.push_back(r.OTHERAMOUNT);
    OTHERUNIT.push_back(r.OTHERUNIT);
    POSTSCRIPT.push_back(r.POSTSCRIPT);
    errorText.push_back(r.errorText);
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
    forEachColumn(*this, [k](auto& column) { eraseRow(column, k); });
    return true;
}

void PatientTable::keepRows(const std::vector<bool>& keep) {
    const std::size_t rows = rowCount();
    forEachColumn(*this, [&](auto& column) { keepRowsOf(column, keep, rows); });
}

void PatientTable::appendRows(PatientTable&& other) { moveRows(*this, other); }

void IncidentTable::appendRows(IncidentTable&& other) { moveRows(*this, other); }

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
    postscript1.push_back(r.postscript1);
    postscript2.push_back(r.postscript2);
    postscript3.push_back(r.postscript3);
    errorText.push_back(r.errorText);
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

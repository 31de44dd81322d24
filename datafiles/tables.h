#pragma once
// The interpreted rows of one report run, kept as one array per field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelka {

// A calendar date; year 0 stands for "no date".
struct CalendarDate {
    std::int16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool isDate() const { return year != 0; }
    bool operator==(const CalendarDate&) const = default;
};

struct PatientRecord {
    std::int32_t patientNumber = -1;
    CalendarDate operationDate;
    std::int32_t AGE = -1, SEX = -1, ASAPS = -1, PART1 = -1, PART2 = -1, POSITION = -1, ANESTHESIA = -1;
    std::int32_t COMPLICATION1 = -1, COMPLICATION2 = -1, COMPLICATION3 = -1;
    std::int32_t CRC = -1, CRCUNIT = -1, WB = -1, WBUNIT = -1, FFP = -1, FFPUNIT = -1, PC = -1, PCUNIT = -1;
    std::int32_t ABT = -1, ABTUNIT = -1, ALB5 = -1;
    std::u16string OTHER;
    std::int32_t OTHERAMOUNT = -1, OTHERUNIT = -1;
    std::u16string POSTSCRIPT;
    std::u16string errorText;

    bool operator==(const PatientRecord&) const = default;
};

struct IncidentRecord {
    std::int32_t patientNumber = -1;
    std::int32_t category1 = -1, category2 = -1, period = -1, prevention = -1, outcome = -1;
    std::int32_t cause1 = -1, cause2 = -1, cause3 = -1;
    std::int32_t a = -1, b = -1, c = -1, d = -1, e = -1, f = -1, g = -1, h = -1, x = -1;
    std::u16string postscript1, postscript2, postscript3;
    std::u16string errorText;
    // Single-file mode: the PatientTable row of the line that carried the
    // incident, which is its case. -1 for an incident from a separate file,
    // which is linked by patient number alone.
    std::int64_t caseRow = -1;

    bool operator==(const IncidentRecord&) const = default;
};

// The texts of one field, one per row, kept end to end in one buffer: a row
// costs an offset instead of a string object of its own, which for a file
// of a million cases is much of the tables' memory and allocations.
class TextColumn {
public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::u16string_view operator[](std::size_t k) const {
        const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
        return std::u16string_view(units_.data() + begin, ends_[k] - begin);
    }
    void push_back(std::u16string_view text) {
        units_.append(text);
        ends_.push_back(units_.size());
    }
    void reserve(std::size_t rows) { ends_.reserve(rows); }
    void eraseRow(std::size_t k);
    // Keeps exactly the rows k below `rows` whose keep[k] is true, in order.
    void keepRows(const std::vector<bool>& keep, std::size_t rows);
    // Moves the rows of `other` behind these and leaves it empty.
    void appendRows(TextColumn&& other);

    bool operator==(const TextColumn&) const = default;

private:
    std::u16string units_;
    std::vector<std::size_t> ends_;  // where each row's text ends in units_
};

// One array per field of PatientRecord; row k is position k of every array.
// The arrays are read directly; rows are added and removed only through the
// member functions, which keep all arrays the same length.
class PatientTable {
public:
    std::vector<std::int32_t> patientNumber;
    std::vector<CalendarDate> operationDate;
    std::vector<std::int32_t> AGE, SEX, ASAPS, PART1, PART2, POSITION, ANESTHESIA;
    std::vector<std::int32_t> COMPLICATION1, COMPLICATION2, COMPLICATION3;
    std::vector<std::int32_t> CRC, CRCUNIT, WB, WBUNIT, FFP, FFPUNIT, PC, PCUNIT, ABT, ABTUNIT, ALB5;
    TextColumn OTHER;
    std::vector<std::int32_t> OTHERAMOUNT, OTHERUNIT;
    TextColumn POSTSCRIPT;
    TextColumn errorText;

    std::size_t rowCount() const { return patientNumber.size(); }
    void append(PatientRecord record);
    PatientRecord row(std::size_t k) const;
    // Deletes row k from every array; k outside the table changes nothing and returns false.
    bool removeRow(std::size_t k);
    // Keeps exactly the rows whose keep[k] is true, in order, in one pass.
    void keepRows(const std::vector<bool>& keep);
    // Moves every row of `other` behind the rows of this table, in order,
    // and leaves `other` empty.
    void appendRows(PatientTable&& other);
    void reserve(std::size_t rows);
};

// One array per field of IncidentRecord. Rows are never removed.
class IncidentTable {
public:
    std::vector<std::int32_t> patientNumber;
    std::vector<std::int32_t> category1, category2, period, prevention, outcome, cause1, cause2, cause3;
    std::vector<std::int32_t> a, b, c, d, e, f, g, h, x;
    TextColumn postscript1, postscript2, postscript3;
    TextColumn errorText;
    std::vector<std::int64_t> caseRow;

    std::size_t rowCount() const { return patientNumber.size(); }
    void append(IncidentRecord record);
    IncidentRecord row(std::size_t k) const;
    // Moves every row of `other` behind the rows of this table, in order,
    // and leaves `other` empty.
    void appendRows(IncidentTable&& other);
};

}  // namespace pelka

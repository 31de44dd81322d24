// SPDX-License-Identifier: MIT
#pragma once
// The interpreted rows of one report run, kept as one array per field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fileio/large_arrays.h"
#include "settings/case_fields.h"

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
    // The free texts in the report's form, escaped CP932 bytes
    // (text/free_text.h): they are only ever written into the report.
    std::string OTHER;
    std::int32_t OTHERAMOUNT = -1, OTHERUNIT = -1;
    std::string POSTSCRIPT;
    std::u16string errorText;

    bool operator==(const PatientRecord&) const = default;
};

struct IncidentRecord {
    std::int32_t patientNumber = -1;
    std::int32_t category1 = -1, category2 = -1, period = -1, prevention = -1, outcome = -1;
    std::int32_t cause1 = -1, cause2 = -1, cause3 = -1;
    std::int32_t a = -1, b = -1, c = -1, d = -1, e = -1, f = -1, g = -1, h = -1, x = -1;
    std::string postscript1, postscript2, postscript3;  // in the report's form, as PatientRecord's
    std::u16string errorText;
    // Single-file mode: the PatientTable row of the line that carried the
    // incident, which is its case. -1 for an incident from a separate file,
    // which is linked by patient number alone.
    std::int64_t caseRow = -1;

    bool operator==(const IncidentRecord&) const = default;
};

// One array of a table: a field's values, one per row. A file of a million
// cases makes arrays of megabytes, which come from the system as large
// arrays (fileio/large_arrays.h). Its table makes room in all its arrays at
// once, so that adding a row is a plain store into each (putWithinRoom)
// rather than a check of each array's room.
template <typename T>
class Column {
    static_assert(std::is_trivially_copyable_v<T>, "a column holds plain values");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Column() = default;
    Column(std::initializer_list<T> values) { append(values.begin(), values.size()); }
    Column(const Column& other) { append(other.data_, other.size_); }
    Column(Column&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    Column& operator=(Column other) noexcept {
        swap(other);
        return *this;
    }
    ~Column() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t k) { return data_[k]; }
    const T& operator[](std::size_t k) const { return data_[k]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(T value) {
        if (size_ == capacity_) reallocate(std::max(size_ + 1, capacity_ * 2));
        data_[size_++] = value;
    }
    // Sets row `row`, the one after the last, where the room has been made.
    void putWithinRoom(std::size_t row, T value) {
        data_[row] = value;
        size_ = row + 1;
    }
    // The same in two steps, for a row whose values come one by one: set
    // (and read back) within the room, then counted with the rest of the
    // row. Until then the value is not one of the rows.
    void setWithinRoom(std::size_t row, T value) { data_[row] = value; }
    T getWithinRoom(std::size_t row) const { return data_[row]; }
    void countWithinRoom(std::size_t rows) { size_ = rows; }
    // The values behind the last row.
    void append(const T* values, std::size_t count) {
        reserve(size_ + count);
        if (count != 0) std::copy_n(values, count, data_ + size_);
        size_ += count;
    }
    void reserve(std::size_t rows) {
        if (rows > capacity_) reallocate(rows);
    }
    // Removes every row and keeps the room.
    void clear() { size_ = 0; }
    void swap(Column& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    friend bool operator==(const Column& a, const Column& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void reallocate(std::size_t rows) {
        data_ = fileio::LargeArrayAllocator<T>().grow(data_, capacity_, size_, rows);
        capacity_ = rows;
    }
    void release() noexcept {
        if (data_ != nullptr) fileio::LargeArrayAllocator<T>().deallocate(data_, capacity_);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// How many rows every array of a table has room for. A copy's arrays, or
// those a table was moved from, may have less: both start from none.
class RowRoom {
public:
    RowRoom() = default;
    RowRoom(const RowRoom&) noexcept {}
    RowRoom(RowRoom&& other) noexcept : rows_(std::exchange(other.rows_, 0)) {}
    RowRoom& operator=(const RowRoom&) noexcept {
        rows_ = 0;
        return *this;
    }
    RowRoom& operator=(RowRoom&& other) noexcept {
        rows_ = std::exchange(other.rows_, 0);
        return *this;
    }

    // Whether row `row` fits without making room.
    bool holds(std::size_t row) const { return row < rows_; }
    // The rows there is room for once made for `least`: at least twice the
    // rows so far, as a row at a time would otherwise copy the arrays over
    // and over.
    std::size_t grown(std::size_t least) const { return std::max(least, rows_ * 2); }
    void set(std::size_t rows) { rows_ = rows; }
    void raise(std::size_t rows) { rows_ = std::max(rows_, rows); }

private:
    std::size_t rows_ = 0;
};

// The texts of one field, one per row, kept end to end in one buffer: a row
// costs an offset instead of a string object of its own, which for a file
// of a million cases is much of the tables' memory and allocations. Units
// are UTF-16 for texts shown to the user, bytes for free texts, which are
// kept in the report's form.
template <typename Unit>
class BasicTextColumn {
public:
    using View = std::basic_string_view<Unit>;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    View operator[](std::size_t k) const {
        const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
        return View(units_.data() + begin, ends_[k] - begin);
    }
    void push_back(View text) {
        appendUnits(text);
        ends_.push_back(units_.size());
    }
    // Sets row `row`, the one after the last, where its table has made the
    // room for the row (the room for the text itself is made here).
    void putWithinRoom(std::size_t row, View text) {
        appendUnits(text);
        ends_.putWithinRoom(row, units_.size());
    }
    void reserve(std::size_t rows) { ends_.reserve(rows); }
    // Removes every row and keeps the room.
    void clear() {
        units_.clear();
        ends_.clear();
    }
    // Moves the rows of `other` behind these and leaves it empty.
    void appendRows(BasicTextColumn&& other);

    bool operator==(const BasicTextColumn&) const = default;

private:
    void appendUnits(View text) {
        if (!text.empty()) units_.append(text);  // the most free texts are empty
    }

    std::basic_string<Unit, std::char_traits<Unit>, fileio::LargeArrayAllocator<Unit>> units_;
    Column<std::size_t> ends_;  // where each row's text ends in units_
};

using TextColumn = BasicTextColumn<char16_t>;
// Free texts as the report writes them: escaped CP932 bytes (text/free_text.h).
using FreeTextColumn = BasicTextColumn<char>;

// One array per field of PatientRecord; row k is position k of every array.
// The arrays are read directly; rows are added only through the member
// functions, which keep all arrays the same length and their room alike.
class PatientTable {
public:
    Column<std::int32_t> patientNumber;
    Column<CalendarDate> operationDate;
    Column<std::int32_t> AGE, SEX, ASAPS, PART1, PART2, POSITION, ANESTHESIA;
    Column<std::int32_t> COMPLICATION1, COMPLICATION2, COMPLICATION3;
    Column<std::int32_t> CRC, CRCUNIT, WB, WBUNIT, FFP, FFPUNIT, PC, PCUNIT, ABT, ABTUNIT, ALB5;
    FreeTextColumn OTHER;
    Column<std::int32_t> OTHERAMOUNT, OTHERUNIT;
    FreeTextColumn POSTSCRIPT;
    TextColumn errorText;

    std::size_t rowCount() const { return patientNumber.size(); }
    void append(const PatientRecord& record);
    // The same row stored where it stays, for a reader that would otherwise
    // fill a PatientRecord only to copy it: startRow() makes room for row
    // rowCount() and returns it; the reader sets every number of the row and
    // its date with setWithinRoom, and finishRow() adds its texts and counts
    // the row. Nothing else may change the table in between.
    std::size_t startRow();
    void finishRow(std::string_view other, std::string_view postscript, std::u16string_view errorText);
    // Moves every row of `other` behind the rows of this table, in order,
    // and leaves `other` empty.
    void appendRows(PatientTable&& other);
    void reserve(std::size_t rows);
    // Removes every row and keeps the room, for the next rows.
    void clear();

private:
    RowRoom room_;
};

// One array per field of IncidentRecord, kept as PatientTable keeps its own.
class IncidentTable {
public:
    Column<std::int32_t> patientNumber;
    Column<std::int32_t> category1, category2, period, prevention, outcome, cause1, cause2, cause3;
    Column<std::int32_t> a, b, c, d, e, f, g, h, x;
    FreeTextColumn postscript1, postscript2, postscript3;
    TextColumn errorText;
    Column<std::int64_t> caseRow;

    std::size_t rowCount() const { return patientNumber.size(); }
    void append(const IncidentRecord& record);
    // Moves every row of `other` behind the rows of this table, in order,
    // and leaves `other` empty.
    void appendRows(IncidentTable&& other);
    // Removes every row and keeps the room, for the next rows.
    void clear();

private:
    RowRoom room_;
};

// Where a field of kCaseFields or kIncidentFields is kept: its member of the
// record and its array of the table, in the item order of the description
// (checked below key by key). An entry without members is kept in a way of
// its own (the operation date) or not at all (the incident block).
template <typename Record, typename Table>
struct FieldStore {
    std::string_view key;
    std::int32_t Record::*number = nullptr;
    Column<std::int32_t> Table::*numbers = nullptr;
    std::string Record::*text = nullptr;
    FreeTextColumn Table::*texts = nullptr;
};

namespace field_store_detail {
template <typename Record, typename Table>
constexpr FieldStore<Record, Table> number(std::string_view key, std::int32_t Record::*field,
                                           Column<std::int32_t> Table::*column) {
    return {key, field, column, nullptr, nullptr};
}
template <typename Record, typename Table>
constexpr FieldStore<Record, Table> text(std::string_view key, std::string Record::*field,
                                         FreeTextColumn Table::*column) {
    return {key, nullptr, nullptr, field, column};
}
template <typename Store, std::size_t N>
constexpr bool keysMatch(const std::array<Store, N>& stores, const std::array<FieldDescription, N>& fields) {
    for (std::size_t id = 0; id < N; ++id)
        if (stores[id].key != fields[id].key) return false;
    return true;
}
}  // namespace field_store_detail

inline constexpr std::array<FieldStore<PatientRecord, PatientTable>, kCaseFields.size()> kCaseFieldStores = [] {
    using Record = PatientRecord;
    using Table = PatientTable;
    constexpr auto number = field_store_detail::number<Record, Table>;
    constexpr auto text = field_store_detail::text<Record, Table>;
    return std::array<FieldStore<Record, Table>, kCaseFields.size()>{{
        number("patientNumber", &Record::patientNumber, &Table::patientNumber),
        {"operationDate"},
        number("AGE", &Record::AGE, &Table::AGE),
        number("SEX", &Record::SEX, &Table::SEX),
        number("ASAPS", &Record::ASAPS, &Table::ASAPS),
        number("PART1", &Record::PART1, &Table::PART1),
        number("PART2", &Record::PART2, &Table::PART2),
        number("POSITION", &Record::POSITION, &Table::POSITION),
        number("ANESTHESIA", &Record::ANESTHESIA, &Table::ANESTHESIA),
        number("COMPLICATION1", &Record::COMPLICATION1, &Table::COMPLICATION1),
        number("COMPLICATION2", &Record::COMPLICATION2, &Table::COMPLICATION2),
        number("COMPLICATION3", &Record::COMPLICATION3, &Table::COMPLICATION3),
        number("CRC", &Record::CRC, &Table::CRC),
        number("CRCUNIT", &Record::CRCUNIT, &Table::CRCUNIT),
        number("WB", &Record::WB, &Table::WB),
        number("WBUNIT", &Record::WBUNIT, &Table::WBUNIT),
        number("FFP", &Record::FFP, &Table::FFP),
        number("FFPUNIT", &Record::FFPUNIT, &Table::FFPUNIT),
        number("PC", &Record::PC, &Table::PC),
        number("PCUNIT", &Record::PCUNIT, &Table::PCUNIT),
        number("ABT", &Record::ABT, &Table::ABT),
        number("ABTUNIT", &Record::ABTUNIT, &Table::ABTUNIT),
        number("ALB5", &Record::ALB5, &Table::ALB5),
        text("OTHER", &Record::OTHER, &Table::OTHER),
        number("OTHERAMOUNT", &Record::OTHERAMOUNT, &Table::OTHERAMOUNT),
        number("OTHERUNIT", &Record::OTHERUNIT, &Table::OTHERUNIT),
        text("POSTSCRIPT", &Record::POSTSCRIPT, &Table::POSTSCRIPT),
        {"incidentBlock"},
    }};
}();
static_assert(field_store_detail::keysMatch(kCaseFieldStores, kCaseFields),
              "kCaseFieldStores must keep the fields of kCaseFields in the same order");

inline constexpr std::array<FieldStore<IncidentRecord, IncidentTable>, kIncidentFields.size()> kIncidentFieldStores =
    [] {
        using Record = IncidentRecord;
        using Table = IncidentTable;
        constexpr auto number = field_store_detail::number<Record, Table>;
        constexpr auto text = field_store_detail::text<Record, Table>;
        return std::array<FieldStore<Record, Table>, kIncidentFields.size()>{{
            number("patientNumber", &Record::patientNumber, &Table::patientNumber),
            number("category1", &Record::category1, &Table::category1),
            number("category2", &Record::category2, &Table::category2),
            number("period", &Record::period, &Table::period),
            number("prevention", &Record::prevention, &Table::prevention),
            number("outcome", &Record::outcome, &Table::outcome),
            number("cause1", &Record::cause1, &Table::cause1),
            number("cause2", &Record::cause2, &Table::cause2),
            number("cause3", &Record::cause3, &Table::cause3),
            number("a", &Record::a, &Table::a),
            number("b", &Record::b, &Table::b),
            number("c", &Record::c, &Table::c),
            number("d", &Record::d, &Table::d),
            number("e", &Record::e, &Table::e),
            number("f", &Record::f, &Table::f),
            number("g", &Record::g, &Table::g),
            number("h", &Record::h, &Table::h),
            number("x", &Record::x, &Table::x),
            text("postscript1", &Record::postscript1, &Table::postscript1),
            text("postscript2", &Record::postscript2, &Table::postscript2),
            text("postscript3", &Record::postscript3, &Table::postscript3),
        }};
    }();
static_assert(field_store_detail::keysMatch(kIncidentFieldStores, kIncidentFields),
              "kIncidentFieldStores must keep the fields of kIncidentFields in the same order");

// Calls fn(store) for every entry of `Stores` as a constant expression, so
// that a loop over the fields compiles to the same straight code as a
// hand-written one.
template <const auto& Stores, typename Fn>
void forEachFieldStore(Fn&& fn) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (fn(std::integral_constant<std::size_t, I>{}), ...); }
    (std::make_index_sequence<Stores.size()>{});
}

}  // namespace pelka

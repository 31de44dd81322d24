#pragma once
// The interpreted rows of one report run, kept as one array per field.

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Moves the rows of `other` behind these and leaves it empty.
    void appendRows(TextColumn&& other);

    bool operator==(const TextColumn&) const = default;

private:
    std::u16string units_;
    std::vector<std::size_t> ends_;  // where each row's text ends in units_
};

// One array per field of PatientRecord; row k is position k of every array.
// The arrays are read directly; rows are added only through the member
// functions, which keep all arrays the same length.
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
    // Moves every row of `other` behind the rows of this table, in order,
    // and leaves `other` empty.
    void appendRows(IncidentTable&& other);
};

// Where a field of kCaseFields or kIncidentFields is kept: its member of the
// record and its array of the table, in the item order of the description
// (checked below key by key). An entry without members is kept in a way of
// its own (the operation date) or not at all (the incident block).
template <typename Record, typename Table>
struct FieldStore {
    std::string_view key;
    std::int32_t Record::*number = nullptr;
    std::vector<std::int32_t> Table::*numbers = nullptr;
    std::u16string Record::*text = nullptr;
    TextColumn Table::*texts = nullptr;
};

namespace field_store_detail {
template <typename Record, typename Table>
constexpr FieldStore<Record, Table> number(std::string_view key, std::int32_t Record::*field,
                                           std::vector<std::int32_t> Table::*column) {
    return {key, field, column, nullptr, nullptr};
}
template <typename Record, typename Table>
constexpr FieldStore<Record, Table> text(std::string_view key, std::u16string Record::*field,
                                         TextColumn Table::*column) {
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
    using P = PatientRecord;
    using T = PatientTable;
    constexpr auto number = field_store_detail::number<P, T>;
    constexpr auto text = field_store_detail::text<P, T>;
    return std::array<FieldStore<P, T>, kCaseFields.size()>{{
        number("patientNumber", &P::patientNumber, &T::patientNumber),
        {"operationDate"},
        number("AGE", &P::AGE, &T::AGE),
        number("SEX", &P::SEX, &T::SEX),
        number("ASAPS", &P::ASAPS, &T::ASAPS),
        number("PART1", &P::PART1, &T::PART1),
        number("PART2", &P::PART2, &T::PART2),
        number("POSITION", &P::POSITION, &T::POSITION),
        number("ANESTHESIA", &P::ANESTHESIA, &T::ANESTHESIA),
        number("COMPLICATION1", &P::COMPLICATION1, &T::COMPLICATION1),
        number("COMPLICATION2", &P::COMPLICATION2, &T::COMPLICATION2),
        number("COMPLICATION3", &P::COMPLICATION3, &T::COMPLICATION3),
        number("CRC", &P::CRC, &T::CRC),
        number("CRCUNIT", &P::CRCUNIT, &T::CRCUNIT),
        number("WB", &P::WB, &T::WB),
        number("WBUNIT", &P::WBUNIT, &T::WBUNIT),
        number("FFP", &P::FFP, &T::FFP),
        number("FFPUNIT", &P::FFPUNIT, &T::FFPUNIT),
        number("PC", &P::PC, &T::PC),
        number("PCUNIT", &P::PCUNIT, &T::PCUNIT),
        number("ABT", &P::ABT, &T::ABT),
        number("ABTUNIT", &P::ABTUNIT, &T::ABTUNIT),
        number("ALB5", &P::ALB5, &T::ALB5),
        text("OTHER", &P::OTHER, &T::OTHER),
        number("OTHERAMOUNT", &P::OTHERAMOUNT, &T::OTHERAMOUNT),
        number("OTHERUNIT", &P::OTHERUNIT, &T::OTHERUNIT),
        text("POSTSCRIPT", &P::POSTSCRIPT, &T::POSTSCRIPT),
        {"incidentBlock"},
    }};
}();
static_assert(field_store_detail::keysMatch(kCaseFieldStores, kCaseFields),
              "kCaseFieldStores must keep the fields of kCaseFields in the same order");

inline constexpr std::array<FieldStore<IncidentRecord, IncidentTable>, kIncidentFields.size()> kIncidentFieldStores =
    [] {
        using I = IncidentRecord;
        using T = IncidentTable;
        constexpr auto number = field_store_detail::number<I, T>;
        constexpr auto text = field_store_detail::text<I, T>;
        return std::array<FieldStore<I, T>, kIncidentFields.size()>{{
            number("patientNumber", &I::patientNumber, &T::patientNumber),
            number("category1", &I::category1, &T::category1),
            number("category2", &I::category2, &T::category2),
            number("period", &I::period, &T::period),
            number("prevention", &I::prevention, &T::prevention),
            number("outcome", &I::outcome, &T::outcome),
            number("cause1", &I::cause1, &T::cause1),
            number("cause2", &I::cause2, &T::cause2),
            number("cause3", &I::cause3, &T::cause3),
            number("a", &I::a, &T::a),
            number("b", &I::b, &T::b),
            number("c", &I::c, &T::c),
            number("d", &I::d, &T::d),
            number("e", &I::e, &T::e),
            number("f", &I::f, &T::f),
            number("g", &I::g, &T::g),
            number("h", &I::h, &T::h),
            number("x", &I::x, &T::x),
            text("postscript1", &I::postscript1, &T::postscript1),
            text("postscript2", &I::postscript2, &T::postscript2),
            text("postscript3", &I::postscript3, &T::postscript3),
        }};
    }();
static_assert(field_store_detail::keysMatch(kIncidentFieldStores, kIncidentFields),
              "kIncidentFieldStores must keep the fields of kIncidentFields in the same order");

// Calls fn(store) for every entry of `Stores` as a constant expression, so
// that a loop over the fields compiles to the same straight code as a
// hand-written one.
template <const auto& Stores, typename Fn>
void forEachFieldStore(Fn&& fn) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (fn(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<Stores.size()>{});
}

}  // namespace pelka

#include "datafiles/tables.h"

#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

namespace pelka {
namespace {

// The arrays of the described fields of the table; with more tables, fn
// gets the same array of each.
template <const auto& Stores, typename Table, typename Fn, typename... More>
void forEachFieldColumn(Table& t, Fn& fn, More&... m) {
    forEachFieldStore<Stores>([&](auto id) {
        constexpr auto& store = Stores[id];
        if constexpr (store.numbers != nullptr) fn(t.*store.numbers, m.*store.numbers...);
        if constexpr (store.texts != nullptr) fn(t.*store.texts, m.*store.texts...);
    });
}

// Every array of the table, so that row-shaping operations cannot forget
// one; with more tables, fn gets the same array of each.
template <typename Fn, typename... More>
void forEachColumn(PatientTable& t, Fn&& fn, More&... m) {
    forEachFieldColumn<kCaseFieldStores>(t, fn, m...);
    fn(t.operationDate, m.operationDate...);
    fn(t.errorText, m.errorText...);
}

template <typename Fn, typename... More>
void forEachColumn(IncidentTable& t, Fn&& fn, More&... m) {
    forEachFieldColumn<kIncidentFieldStores>(t, fn, m...);
    fn(t.errorText, m.errorText...);
    fn(t.caseRow, m.caseRow...);
}

// The fields of a record behind the rows of its table.
template <const auto& Stores, typename Table, typename Record>
void appendFields(Table& t, Record& r) {
    forEachFieldStore<Stores>([&](auto id) {
        constexpr auto& store = Stores[id];
        if constexpr (store.numbers != nullptr) (t.*store.numbers).push_back(r.*store.number);
        if constexpr (store.texts != nullptr) (t.*store.texts).push_back(r.*store.text);
    });
}

// Frees each array of `from` as soon as it is moved.
template <typename T>
void moveRowsOf(Column<T>& to, Column<T>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    Column<T>().swap(from);
}
void moveRowsOf(TextColumn& to, TextColumn& from) { to.appendRows(std::move(from)); }

template <typename Table>
void moveRows(Table& to, Table& from) {
    forEachColumn(
        to, [](auto& toColumn, auto& fromColumn) { moveRowsOf(toColumn, fromColumn); }, from);
}

}  // namespace

void TextColumn::appendRows(TextColumn&& other) {
    const std::size_t base = units_.size();
    units_.append(other.units_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::size_t end : other.ends_) ends_.push_back(base + end);
    other = TextColumn();
}

void PatientTable::append(PatientRecord r) {
    appendFields<kCaseFieldStores>(*this, r);
    operationDate.push_back(r.operationDate);
    errorText.push_back(r.errorText);
}

void PatientTable::appendRows(PatientTable&& other) { moveRows(*this, other); }

void IncidentTable::appendRows(IncidentTable&& other) { moveRows(*this, other); }

void PatientTable::reserve(std::size_t rows) {
    forEachColumn(*this, [rows](auto& column) { column.reserve(rows); });
}

void PatientTable::clear() {
    forEachColumn(*this, [](auto& column) { column.clear(); });
}

void IncidentTable::clear() {
    forEachColumn(*this, [](auto& column) { column.clear(); });
}

void IncidentTable::append(IncidentRecord r) {
    appendFields<kIncidentFieldStores>(*this, r);
    errorText.push_back(r.errorText);
    caseRow.push_back(r.caseRow);
}

}  // namespace pelka

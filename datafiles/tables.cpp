// SPDX-License-Identifier: MIT
#include "datafiles/tables.h"

#include <algorithm>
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

template <typename Table>
void reserveEach(Table& t, std::size_t rows) {
    forEachColumn(t, [rows](auto& column) { column.reserve(rows); });
}

// Room in every array of the table for row `row`, made before the row's
// values are stored so that storing them checks nothing.
template <typename Table>
void makeRoomFor(Table& t, RowRoom& room, std::size_t row) {
    if (room.holds(row)) return;
    const std::size_t rows = room.grown(row + 1);
    reserveEach(t, rows);
    room.set(rows);
}

// The described fields and the error text of a record as a new row of its
// table; returns the row, for the fields the table keeps in a way of its own.
template <const auto& Stores, typename Table, typename Record>
std::size_t putRow(Table& t, RowRoom& room, const Record& r) {
    const std::size_t row = t.rowCount();
    makeRoomFor(t, room, row);
    forEachFieldStore<Stores>([&](auto id) {
        constexpr auto& store = Stores[id];
        if constexpr (store.numbers != nullptr) (t.*store.numbers).putWithinRoom(row, r.*store.number);
        if constexpr (store.texts != nullptr) (t.*store.texts).putWithinRoom(row, r.*store.text);
    });
    t.errorText.putWithinRoom(row, r.errorText);
    return row;
}

// Frees each array of `from` as soon as it is moved.
template <typename T>
void moveRowsOf(Column<T>& to, Column<T>& from) {
    to.append(from.data(), from.size());
    Column<T>().swap(from);
}
template <typename Unit>
void moveRowsOf(BasicTextColumn<Unit>& to, BasicTextColumn<Unit>& from) {
    to.appendRows(std::move(from));
}

template <typename Table>
void moveRows(Table& to, Table& from) {
    forEachColumn(
        to, [](auto& toColumn, auto& fromColumn) { moveRowsOf(toColumn, fromColumn); }, from);
}

}  // namespace

template <typename Unit>
void BasicTextColumn<Unit>::appendRows(BasicTextColumn&& other) {
    const std::size_t base = units_.size();
    units_.append(other.units_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::size_t end : other.ends_) ends_.push_back(base + end);
    other = BasicTextColumn();
}

template class BasicTextColumn<char16_t>;
template class BasicTextColumn<char>;

void PatientTable::append(const PatientRecord& r) {
    const std::size_t row = putRow<kCaseFieldStores>(*this, room_, r);
    operationDate.putWithinRoom(row, r.operationDate);
}

std::size_t PatientTable::startRow() {
    const std::size_t row = rowCount();
    makeRoomFor(*this, room_, row);
    return row;
}

// finishRow takes the free texts by name.
static_assert(std::count_if(kCaseFieldStores.begin(), kCaseFieldStores.end(),
                            [](const auto& store) { return store.texts != nullptr; }) == 2,
              "PatientTable::finishRow stores OTHER and POSTSCRIPT, the only free texts");

void PatientTable::finishRow(std::string_view other, std::string_view postscript, std::u16string_view errors) {
    const std::size_t row = rowCount();
    forEachFieldStore<kCaseFieldStores>([&](auto id) {
        constexpr auto& store = kCaseFieldStores[id];
        if constexpr (store.numbers != nullptr) (this->*store.numbers).countWithinRoom(row + 1);
    });
    operationDate.countWithinRoom(row + 1);
    OTHER.putWithinRoom(row, other);
    POSTSCRIPT.putWithinRoom(row, postscript);
    errorText.putWithinRoom(row, errors);
}

void PatientTable::appendRows(PatientTable&& other) {
    moveRows(*this, other);
    other.room_.set(0);
}

void IncidentTable::appendRows(IncidentTable&& other) {
    moveRows(*this, other);
    other.room_.set(0);
}

void PatientTable::reserve(std::size_t rows) {
    reserveEach(*this, rows);
    room_.raise(rows);
}

void PatientTable::clear() {
    forEachColumn(*this, [](auto& column) { column.clear(); });
}

void IncidentTable::clear() {
    forEachColumn(*this, [](auto& column) { column.clear(); });
}

void IncidentTable::append(const IncidentRecord& r) {
    const std::size_t row = putRow<kIncidentFieldStores>(*this, room_, r);
    caseRow.putWithinRoom(row, r.caseRow);
}

}  // namespace pelka

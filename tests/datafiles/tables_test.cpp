// SPDX-License-Identifier: MIT
#include "datafiles/tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "table_rows.h"

namespace pelka {
namespace {

using fixtures::rowOf;

// Every field differs from field to field and from row to row, so a row
// read back shows at once any array that was not moved with the others or
// that keeps another field.
PatientRecord distinctRecord(int k) {
    PatientRecord r;
    // Each record takes its own block of 100 values from k*100 on, one per field in the order
    // listed: for k = 2, patientNumber is 200 and OTHERUNIT is 223. No two fields or rows share a
    // value while the 24 fields stay under 100.
    std::int32_t next = k * 100;
    for (std::int32_t* field :
         {&r.patientNumber, &r.AGE,        &r.SEX,           &r.ASAPS,         &r.PART1,         &r.PART2,
          &r.POSITION,      &r.ANESTHESIA, &r.COMPLICATION1, &r.COMPLICATION2, &r.COMPLICATION3, &r.CRC,
          &r.CRCUNIT,       &r.WB,         &r.WBUNIT,        &r.FFP,           &r.FFPUNIT,       &r.PC,
          &r.PCUNIT,        &r.ABT,        &r.ABTUNIT,       &r.ALB5,          &r.OTHERAMOUNT,   &r.OTHERUNIT}) {
        *field = next++;
    }
    // The year 2000 + k keeps dates apart per row: k = 3 gives 2003-1-1.
    r.operationDate = {static_cast<std::int16_t>(2000 + k), 1, 1};
    // The tag grows with the row, so the text fields differ too: k = 0 gives "otherx", and k = 2
    // gives "otherxxx".
    const std::u16string tag(static_cast<std::size_t>(k + 1), u'x');
    r.OTHER = "other" + std::string(tag.size(), 'x');
    r.POSTSCRIPT = "note" + std::string(tag.size(), 'x');
    r.errorText = u":mark" + tag;
    return r;
}

PatientTable tableOf(int rows) {
    PatientTable table;
    for (int k = 0; k < rows; ++k) table.append(distinctRecord(k));
    return table;
}

std::vector<std::size_t> arraySizes(const PatientTable& t) {
    return {
        t.patientNumber.size(), t.operationDate.size(), t.AGE.size(),      t.SEX.size(),        t.ASAPS.size(),
        t.PART1.size(),         t.PART2.size(),         t.POSITION.size(), t.ANESTHESIA.size(), t.COMPLICATION1.size(),
        t.COMPLICATION2.size(), t.COMPLICATION3.size(), t.CRC.size(),      t.CRCUNIT.size(),    t.WB.size(),
        t.WBUNIT.size(),        t.FFP.size(),           t.FFPUNIT.size(),  t.PC.size(),         t.PCUNIT.size(),
        t.ABT.size(),           t.ABTUNIT.size(),       t.ALB5.size(),     t.OTHER.size(),      t.OTHERAMOUNT.size(),
        t.OTHERUNIT.size(),     t.POSTSCRIPT.size(),    t.errorText.size()};
}

void expectRows(const PatientTable& table, const std::vector<int>& originalRows) {
    // 28 is the number of arrays arraySizes lists. Each array must hold exactly one entry per row,
    // even when rowCount alone looks right.
    EXPECT_EQ(arraySizes(table), std::vector<std::size_t>(28, originalRows.size()));
    // ASSERT stops the test here, so rowOf below never reads past the arrays.
    ASSERT_EQ(table.rowCount(), originalRows.size());
    for (std::size_t k = 0; k < originalRows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rowOf(table, k), distinctRecord(originalRows[k]));
    }
}

TEST(PatientTable, AppendedRowsReadBackWhole) {
    expectRows(tableOf(3), {0, 1, 2});
    PatientTable table;
    // A default record must also come back unchanged, default values included.
    table.append(PatientRecord{});
    EXPECT_EQ(rowOf(table, 0), PatientRecord{});
}

// A row stored in place, field by field, is the row append stores, among
// appended rows and across the growth of the arrays.
TEST(PatientTable, RowsStoredInPlaceReadBackAsAppendedOnes) {
    PatientTable table;
    table.append(distinctRecord(0));
    // Every third row is appended and the others are built with startRow and finishRow, so the two
    // paths interleave over the same arrays.
    for (int k = 1; k < 40; ++k) {
        if (k % 3 == 0) {
            table.append(distinctRecord(k));
            continue;
        }
        const PatientRecord r = distinctRecord(k);
        const std::size_t row = table.startRow();
        // startRow hands back the index of the row being built. That equals k, because each
        // earlier step added exactly one row.
        ASSERT_EQ(row, static_cast<std::size_t>(k));
        EXPECT_EQ(table.rowCount(), row) << "the row counts only once finished";
        // forEachFieldStore passes each index as a compile-time constant, so store is constexpr.
        // The if constexpr leaves out entries without a numbers member. Only number fields are
        // stored here: the date is set next, and the texts go in through finishRow.
        forEachFieldStore<kCaseFieldStores>([&](auto id) {
            constexpr auto& store = kCaseFieldStores[id];
            if constexpr (store.numbers != nullptr) (table.*store.numbers).setWithinRoom(row, r.*store.number);
        });
        table.operationDate.setWithinRoom(row, r.operationDate);
        // A value stored with setWithinRoom can already be read before the row is finished.
        EXPECT_EQ(table.PART1.getWithinRoom(row), r.PART1);
        // finishRow takes the three text fields and is the step that makes rowCount include the
        // row.
        table.finishRow(r.OTHER, r.POSTSCRIPT, r.errorText);
    }
    ASSERT_EQ(table.rowCount(), 40u);
    // Sizes are checked through the same store table, so a number or text array that rowOf would
    // skip is still checked.
    forEachFieldStore<kCaseFieldStores>([&](auto id) {
        constexpr auto& store = kCaseFieldStores[id];
        if constexpr (store.numbers != nullptr) {
            EXPECT_EQ((table.*store.numbers).size(), 40u) << store.key;
        }
        if constexpr (store.texts != nullptr) {
            EXPECT_EQ((table.*store.texts).size(), 40u) << store.key;
        }
    });
    EXPECT_EQ(table.operationDate.size(), 40u);
    EXPECT_EQ(table.errorText.size(), 40u);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(rowOf(table, static_cast<std::size_t>(k)), distinctRecord(k)) << k;
}

TEST(PatientTable, AppendRowsMovesEveryArrayBehindTheRowsThere) {
    PatientTable table = tableOf(3);
    PatientTable more;
    for (int k = 3; k < 5; ++k) more.append(distinctRecord(k));
    table.appendRows(std::move(more));
    expectRows(table, {0, 1, 2, 3, 4});
    // appendRows leaves the source with all 28 arrays empty.
    EXPECT_EQ(arraySizes(more), std::vector<std::size_t>(28, 0));

    PatientTable empty;
    // Here the target has no rows of its own before the move.
    empty.appendRows(tableOf(2));
    expectRows(empty, {0, 1});
}

// A table makes room for all its arrays at once; rows added after whatever
// left its arrays with other room than before land whole all the same.
TEST(PatientTable, RowsAddedAfterClearCopyMoveOrReserveReadBackWhole) {
    struct Case {
        const char* name;
        std::function<PatientTable()> make;
        std::vector<int> rows;
    };
    const auto withMore = [](PatientTable t, std::initializer_list<int> more) {
        for (const int k : more) t.append(distinctRecord(k));
        return t;
    };
    // Each case leaves a table's arrays in a different state before rows are added. make runs
    // inside the loop, so its own expectRows calls report under the case name.
    const std::vector<Case> cases = {
        {"cleared, keeping its room",
         [&] {
             PatientTable t = tableOf(5);
             // clear drops the rows, so 7 and 8 must become rows 0 and 1.
             t.clear();
             return withMore(std::move(t), {7, 8});
         },
         {7, 8}},
        {"a copy, whose arrays have no room to spare",
         [&] {
             const PatientTable original = tableOf(3);
             PatientTable copy = original;
             copy.append(distinctRecord(3));
             // Appending to the copy must leave the original's three rows untouched.
             expectRows(original, {0, 1, 2});
             return copy;
         },
         {0, 1, 2, 3}},
        {"moved from",
         [&] {
             PatientTable t = tableOf(3);
             const PatientTable taken = std::move(t);
             expectRows(taken, {0, 1, 2});
             // The moved-from t is expected to act as an empty table, with 9 as its only row.
             return withMore(std::move(t), {9});
         },
         {9}},
        {"emptied by appendRows",
         [&] {
             PatientTable more = tableOf(2);
             PatientTable t;
             t.appendRows(std::move(more));
             // The source emptied by appendRows is expected to take new rows like an empty table.
             return withMore(std::move(more), {6});
         },
         {6}},
        {"with rows moved in",
         [&] {
             PatientTable t = tableOf(1);
             t.appendRows(withMore(PatientTable(), {1, 2}));
             return withMore(std::move(t), {3, 4, 5});
         },
         {0, 1, 2, 3, 4, 5}},
        {"reserved for fewer rows than come",
         [&] {
             PatientTable t;
             // Reserving room for 2 rows and then appending 5 makes the arrays grow past the
             // reserved room.
             t.reserve(2);
             return withMore(std::move(t), {0, 1, 2, 3, 4});
         },
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRows(c.make(), c.rows);
    }
}

TEST(IncidentTable, AppendedRowsReadBackWithTheirCaseRow) {
    IncidentTable table;
    IncidentRecord first;
    // The comma operator sets several fields in one statement; the fields left alone keep their
    // defaults.
    first.patientNumber = 3, first.category1 = 1, first.x = 4, first.postscript3 = "p3", first.caseRow = 7;
    first.errorText = u":種類2";
    table.append(first);
    table.append(IncidentRecord{});
    ASSERT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(rowOf(table, 0), first);
    EXPECT_EQ(rowOf(table, 1), IncidentRecord{});
    // A default record stores -1 as its caseRow, next to the 7 given to the first record.
    EXPECT_EQ(table.caseRow, (Column<std::int64_t>{7, -1}));

    IncidentTable more;
    more.append(first);
    // The moved row lands after the two existing rows, at index 2, and row 1 stays the default
    // record.
    table.appendRows(std::move(more));
    ASSERT_EQ(table.rowCount(), 3u);
    EXPECT_EQ(rowOf(table, 2), first);
    EXPECT_EQ(rowOf(table, 1), IncidentRecord{});
    EXPECT_EQ(more.rowCount(), 0u);
    // Three arrays of different kinds stand for the whole source, which must be emptied by the
    // move.
    EXPECT_TRUE(more.caseRow.empty() && more.postscript3.empty() && more.x.empty());
}

}  // namespace
}  // namespace pelka

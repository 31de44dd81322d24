// SPDX-License-Identifier: MIT
#pragma once
// The census of a department's files: for every coded item, the distinct
// values among the cases of one year and their incidents, how many rows
// carry each, and the code row each finds as the report run finds it. This
// is how a user learns which spellings the files use that no mapping string
// matches yet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/row_interpreter.h"
#include "fileio/outcome.h"
#include "settings/survey_settings.h"

namespace pelka {

struct CensusValue {
    std::u16string value;
    // Lower levels: the row that the level above found on the same lines,
    // so one value is counted once per parent; -1 when that found none (the
    // value is then never looked up). Other items: -1.
    int parentRow = -1;
    int row = -1;  // the row the value finds; -1 for none
    std::int64_t count = 0;
};

struct CensusItem {
    bool incidentItem = false;  // of the incident column map, else of the case map
    std::int32_t item = -1;     // item id in its column map
    std::u16string name;        // the item's name in its column map
    CodeTableId table = CodeTableId::asaPs;
    LookupKind lookup = LookupKind::plain;
    // Whether a value that finds no row is an error of its row; a
    // complication that finds none is simply no complication.
    bool faultWhenNone = true;
    // A contributing factor that finds none is an error only of an incident
    // whose first main cause is anaesthesia management (cause row 0), as the
    // run judges it; faultWhenNone is then false.
    bool faultOnlyWhenAnaesthesiaCause = false;
    std::vector<CensusValue> values;  // by falling count, then value, then parent row
};

// Case items in case-map order, then incident items in incident-map order;
// an item that no row of the year carries is not listed.
struct ValueCensus {
    std::vector<CensusItem> items;
};

enum class CensusStatus { ok, patientFileUnreadable, incidentFileUnreadable };

// On a failure the message names the file that could not be read.
struct CensusResult : fileio::Outcome<CensusStatus> {
    ValueCensus census;
};

// Reads the files named in `settings` as the report run does: the case lines
// dated in `year` and, in single-file mode, their incident columns; with a
// separate incident file, the incidents whose patient number is that of a
// case of the year. Memory grows with the distinct values, not the rows.
CensusResult takeValueCensus(const SurveySettings& settings, std::int32_t year);

// How many rows of the census find `row` of table `id`, over every item
// that looks in that table: the rows that use the row's present spelling.
std::int64_t rowsFindingRow(const ValueCensus& census, CodeTableId id, int row);

// What giving row `row` of table `id` the mapping string `mapping` would
// cost: the rows of the census that find the row now and that no text of
// `mapping` stands for (settings/row_spellings.h), and their values, the
// most used first. Adding a spelling costs nothing; replacing may.
struct LostMatches {
    std::int64_t rows = 0;
    std::vector<std::u16string> values;
};
LostMatches matchesLostBy(const ValueCensus& census, CodeTableId id, int row, std::u16string_view mapping);

// The rows that a value of an item with this lookup could find, so the rows
// one of them may be given as its spelling: every row for the plain lookup,
// the top-level rows, or the rows of the level directly under `parentRow`
// (none when parentRow is -1).
std::vector<int> rowsOpenTo(const CodeTable& table, LookupKind lookup, int parentRow);

// The census for scripts: UTF-8 lines "item TAB value TAB count TAB row label"
// (the label empty when the value finds no row), each ended by LF; a
// backslash, TAB, CR or LF inside a text is written \\, \t, \r or \n.
std::string censusLines(const ValueCensus& census, const SurveySettings& settings);

}  // namespace pelka

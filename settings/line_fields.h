// SPDX-License-Identifier: MIT
#pragma once
// How many fields of a data file's line the column maps make the reading
// take, and how many a settings file may make it take. Each list of a file
// is bounded on its own, but in a case line that holds the incidents every
// entry of the incident block takes the incident map's columns, so the two
// maps' lengths multiply: 255 block entries over 255 incident entries make a
// line of 64,770 fields, up to which a short line is filled when an item
// stands behind the blocks. A real case line has some fifty.

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/survey_settings.h"

namespace pelka {

// The most fields a line of either data file may be read as: some eighty
// times a real line, and a bound on the work and memory a line takes
// whatever a settings file holds.
inline constexpr std::size_t kMostLineFields = 4096;

// The fields the incident block of a case line takes: one per entry of the
// incident map but one, as the linked patient number has no column there.
std::size_t incidentBlockFields(const ColumnMap& incidentColumns);

// The fields of a case line whose incidents are in it (single-file mode):
// one per entry of the case map, incidentBlockFields for each incident-block
// entry. With a separate incident file the block takes none.
std::uint64_t singleFileCaseLineFields(const ColumnMap& patientColumns, const ColumnMap& incidentColumns);

// Why the two maps would make a line too long for the reading, in the words
// of the settings file's read error; empty when they do not. The case line
// is judged as in single-file mode whatever the settings say, since the
// mode can be changed in the window without touching the maps.
std::string caseLineFieldsFault(const ColumnMap& patientColumns, const ColumnMap& incidentColumns);
std::string incidentLineFieldsFault(const ColumnMap& incidentColumns);
// The first of the two: what an editor that changes a map asks.
std::string lineFieldsFault(const ColumnMap& patientColumns, const ColumnMap& incidentColumns);

}  // namespace pelka

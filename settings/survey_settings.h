// SPDX-License-Identifier: MIT
#pragma once
// The one persisted settings record: hospital fields, data-file choice, the
// reading options, the two column maps and the fourteen code tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/data_encoding.h"

namespace pelka {

struct HospitalInfo {
    std::int32_t hospitalType = 0;  // index into the hospital type list; 0 = "未選択", -1 = none chosen
    std::int32_t location = 0;      // index into the location list; 0 = "未選択", -1 = none chosen
    std::u16string beds;
    std::u16string annualOperations;
    std::u16string stoppedCases;
    std::u16string fullTimeSpecialists;
    std::u16string fullTimeAnaesthetists;
    std::u16string partTimeAnaesthetists;
    std::u16string rotators;

    bool operator==(const HospitalInfo&) const = default;
};

// Which data-file column holds which item. Entry i of columnItems is the item
// id of column i, or kSkippedColumn. A loaded file may break the invariant
// (every id once); consumers must tolerate any values.
struct ColumnMap {
    static constexpr std::int32_t kSkippedColumn = -1;

    std::vector<std::u16string> itemNames;  // position = item id; display only
    std::vector<std::int32_t> columnItems;

    void moveUp(std::size_t i);
    void moveDown(std::size_t i);
    void insertBlank(std::size_t i);  // inserts -1 at i (i past the end appends)
    void insertBlank();               // appends -1
    void removeBlank(std::size_t i);  // only when entry i is -1

    bool operator==(const ColumnMap&) const = default;
};

// Addressed in the settings editor's order.
enum class CodeTableId : int {
    asaPs = 0,
    ageClass,
    sex,
    surgicalSite,
    position,
    anaesthesiaMethod,
    complication,
    bloodUnit,
    incidentCategory,
    onsetTime,
    preventability,
    outcomeClass,
    cause,
    contributionLevel,
};
inline constexpr int kCodeTableCount = 14;

// A survey code list: fixed labels (code, ":", text; U+3000 indentation gives
// the level) and one editable mapping string per row, which holds the row's
// spellings one per line (settings/row_spellings.h).
struct CodeTable {
    std::vector<std::u16string> labels;
    std::vector<std::u16string> mappings;

    // Rows usable by consumers: a loaded file may give the two lists
    // different lengths, and no access may go past either.
    std::size_t rowCount() const { return labels.size() < mappings.size() ? labels.size() : mappings.size(); }

    // First row that `value` stands for (settings/row_spellings.h: one of
    // the row's spellings, exactly in code units), else -1.
    int findRow(std::u16string_view value) const;
    // Replaces one mapping string; a row outside the list changes nothing.
    void setMapping(std::size_t row, std::u16string text);

    bool operator==(const CodeTable&) const = default;
};

struct SurveySettings {
    HospitalInfo hospital;
    std::u16string patientFilePath;
    std::int32_t useIncidentFile = 0;
    std::u16string incidentFilePath;
    std::u16string reservedText;
    DataEncoding dataEncoding = DataEncoding::cp932;
    std::u16string delimiter;
    std::u16string formatVersion;
    std::int32_t firstRowIsHeader = 0;
    ColumnMap patientColumns;
    ColumnMap incidentColumns;
    std::array<CodeTable, kCodeTableCount> tables;
    std::vector<std::u16string> complicationCodes;

    CodeTable& table(CodeTableId id) { return tables[static_cast<std::size_t>(id)]; }
    const CodeTable& table(CodeTableId id) const { return tables[static_cast<std::size_t>(id)]; }

    // Options, column maps, code tables and complication codes from the
    // built-in catalogue; hospital, paths and reservedText keep their values.
    void resetToDefaults();

    bool operator==(const SurveySettings&) const = default;
};

}  // namespace pelka

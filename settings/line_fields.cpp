// SPDX-License-Identifier: MIT
#include "settings/line_fields.h"

#include <algorithm>

#include "settings/catalogue.h"

namespace pelka {

// One field per incident-map entry but one, as the linked patient number has no column in the
// block. An empty map gives 0 rather than wrapping below zero, so 12 entries take 11 fields and 0
// entries take 0.
std::size_t incidentBlockFields(const ColumnMap& incidentColumns) {
    const std::size_t entries = incidentColumns.columnItems.size();
    return entries > 1 ? entries - 1 : 0;
}

std::uint64_t singleFileCaseLineFields(const ColumnMap& patientColumns, const ColumnMap& incidentColumns) {
    const auto& entries = patientColumns.columnItems;
    // Computed in 64 bits, since the product of two long lists can pass 32 bits. Example: 50 case
    // entries with 1 block and 12 incident entries make 50 − 1 + 1 × 11 = 60 fields.
    const auto blocks =
        static_cast<std::uint64_t>(std::count(entries.begin(), entries.end(), patient_item::incidentBlock));
    return entries.size() - blocks + blocks * incidentBlockFields(incidentColumns);
}

std::string caseLineFieldsFault(const ColumnMap& patientColumns, const ColumnMap& incidentColumns) {
    const std::uint64_t fields = singleFileCaseLineFields(patientColumns, incidentColumns);
    // An empty string means no fault.
    if (fields <= kMostLineFields) return {};
    std::string fault = "患者リストファイルの1行が " + std::to_string(fields) + " 列になり、上限の " +
                        std::to_string(kMostLineFields) + " 列を超えています";
    const auto& entries = patientColumns.columnItems;
    const auto blocks = std::count(entries.begin(), entries.end(), patient_item::incidentBlock);
    // The note is added only when blocks exist and each takes columns; otherwise the case map's
    // own length alone passes the bound.
    if (blocks > 0 && incidentBlockFields(incidentColumns) > 0) {
        fault += "（「一連の偶発症項目（単一ファイル時）」が " + std::to_string(blocks) +
                 " 件あり、それぞれが偶発症データ順の " + std::to_string(incidentBlockFields(incidentColumns)) +
                 " 列を取ります）";
    }
    return fault;
}

// An incident line has one field per entry, with no blocks to multiply.
std::string incidentLineFieldsFault(const ColumnMap& incidentColumns) {
    const std::size_t fields = incidentColumns.columnItems.size();
    if (fields <= kMostLineFields) return {};
    return "偶発症ファイルの1行が " + std::to_string(fields) + " 列になり、上限の " + std::to_string(kMostLineFields) +
           " 列を超えています";
}

// The incident map is judged only when the case line passes, so a single fault text comes back.
std::string lineFieldsFault(const ColumnMap& patientColumns, const ColumnMap& incidentColumns) {
    std::string fault = caseLineFieldsFault(patientColumns, incidentColumns);
    return fault.empty() ? incidentLineFieldsFault(incidentColumns) : fault;
}

}  // namespace pelka

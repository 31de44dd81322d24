// SPDX-License-Identifier: MIT
#pragma once
// The survey's fixed vocabulary: code table rows, default spellings,
// complication report codes and the item names of the two column maps.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "settings/case_fields.h"
#include "settings/survey_settings.h"

namespace pelka {

// Patient item ids: positions in kCaseFields.
namespace patient_item {
inline constexpr int patientNumber = fieldId(kCaseFields, "patientNumber"),
                     operationDate = fieldId(kCaseFields, "operationDate"), age = fieldId(kCaseFields, "AGE"),
                     sex = fieldId(kCaseFields, "SEX"), asaPs = fieldId(kCaseFields, "ASAPS"),
                     part1 = fieldId(kCaseFields, "PART1"), part2 = fieldId(kCaseFields, "PART2"),
                     complication3 = fieldId(kCaseFields, "COMPLICATION3"), ffpUnit = fieldId(kCaseFields, "FFPUNIT"),
                     abtUnit = fieldId(kCaseFields, "ABTUNIT"), alb5 = fieldId(kCaseFields, "ALB5"),
                     postscript = fieldId(kCaseFields, "POSTSCRIPT"),
                     incidentBlock = fieldId(kCaseFields, "incidentBlock");
inline constexpr int count = static_cast<int>(kCaseFields.size());
}  // namespace patient_item

// Incident item ids: positions in kIncidentFields.
namespace incident_item {
inline constexpr int patientNumber = fieldId(kIncidentFields, "patientNumber"),
                     category1 = fieldId(kIncidentFields, "category1"),
                     category2 = fieldId(kIncidentFields, "category2"), period = fieldId(kIncidentFields, "period"),
                     cause1 = fieldId(kIncidentFields, "cause1"), cause2 = fieldId(kIncidentFields, "cause2"),
                     cause3 = fieldId(kIncidentFields, "cause3"), factorA = fieldId(kIncidentFields, "a"),
                     factorX = fieldId(kIncidentFields, "x"), postscript1 = fieldId(kIncidentFields, "postscript1"),
                     postscript3 = fieldId(kIncidentFields, "postscript3");
inline constexpr int count = static_cast<int>(kIncidentFields.size());
}  // namespace incident_item

// The number of rows of each built-in code table, in CodeTableId order;
// catalogue.cpp checks them against its labels, and the counters of the
// report against them.
inline constexpr std::array<std::size_t, kCodeTableCount> kCatalogueRowCounts = {12, 7,  2, 58, 6, 9,   41,
                                                                                 2,  37, 3, 2,  9, 111, 5};
constexpr std::size_t catalogueRowCount(CodeTableId id) { return kCatalogueRowCounts[static_cast<std::size_t>(id)]; }

std::span<const std::u16string_view> patientItemNames();   // 28 names
std::span<const std::u16string_view> incidentItemNames();  // 21 names

// Empties the fourteen tables and complicationCodes, then fills them from the
// catalogue with the default mapping strings and complication codes.
void buildCatalogue(SurveySettings& settings);

}  // namespace pelka

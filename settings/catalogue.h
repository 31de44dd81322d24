#pragma once
// The survey's fixed vocabulary: code table rows, default spellings,
// complication report codes and the item names of the two column maps.

#include <span>
#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

// Patient item ids (position in the patient item names).
namespace patient_item {
inline constexpr int patientNumber = 0, operationDate = 1, age = 2, sex = 3, asaPs = 4, part1 = 5, part2 = 6,
                     position = 7, anaesthesia = 8, complication1 = 9, complication2 = 10, complication3 = 11,
                     crc = 12, crcUnit = 13, wb = 14, wbUnit = 15, ffp = 16, ffpUnit = 17, pc = 18, pcUnit = 19,
                     abt = 20, abtUnit = 21, alb5 = 22, other = 23, otherAmount = 24, otherUnit = 25,
                     postscript = 26, incidentBlock = 27;
inline constexpr int count = 28;
}  // namespace patient_item

// Incident item ids (position in the incident item names).
namespace incident_item {
inline constexpr int patientNumber = 0, category1 = 1, category2 = 2, period = 3, prevention = 4, outcome = 5,
                     cause1 = 6, cause2 = 7, cause3 = 8, factorA = 9, factorX = 17, postscript1 = 18,
                     postscript2 = 19, postscript3 = 20;
inline constexpr int count = 21;
}  // namespace incident_item

std::span<const std::u16string_view> patientItemNames();   // 28 names
std::span<const std::u16string_view> incidentItemNames();  // 21 names
std::span<const std::u16string_view> catalogueLabels(CodeTableId id);

// Empties the fourteen tables and complicationCodes, then fills them from the
// catalogue with the default mapping strings and complication codes.
void buildCatalogue(SurveySettings& settings);

}  // namespace pelka

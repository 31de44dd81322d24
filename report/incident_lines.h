#pragma once
// The case and incident fields of a report case line, and the check whether
// an incident is complete enough to be written.

#include <cstddef>
#include <string>
#include <string_view>

#include "datafiles/tables.h"
#include "settings/survey_settings.h"

namespace pelka {

// The code of a code-table label: the text before the first ASCII ":" once the
// U+3000 at both ends are gone; empty when there is no ":". A view into `label`.
std::u16string_view LabelCode(std::u16string_view label);

// Appends `text` with every "_" replaced by "＿" (U+FF3F), so that a free text
// can never split a field of the report.
void EscapeFreeText(std::u16string_view text, std::u16string& out);

// False when a code the survey requires is missing: kind (both levels),
// cause (three levels), outcome, period, preventability, and, for a cause of
// anaesthesia management (cause1 row 0), any of the nine factors.
bool IsIncidentComplete(const IncidentTable& incidents, std::size_t row);

// Outcome of a field builder. A code index outside its table (or a free index
// where a code is required) is an internal inconsistency: the line is then
// unusable and the report must not be written.
struct FieldsResult {
    std::string_view outOfTableKey;  // report key of the first such field; empty when every index fits
    bool ok() const { return outOfTableKey.empty(); }
};

// Appends the 26 case fields of `row`, each followed by "_".
FieldsResult BuildCaseFields(const PatientTable& cases, std::size_t row, const SurveySettings& settings,
                             std::u16string& out);

// Appends the 20 incident fields of `row`, separated by "_", nothing after the last.
FieldsResult BuildIncidentFields(const IncidentTable& incidents, std::size_t row, const SurveySettings& settings,
                                 std::u16string& out);

}  // namespace pelka

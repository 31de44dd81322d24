#pragma once
// The case and incident fields of a report case line, and the check whether
// an incident is complete enough to be written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/tables.h"
#include "settings/survey_settings.h"

namespace pelka {

// The code of a code-table label: the text before the first ASCII ":" once the
// U+3000 at both ends are gone; empty when there is no ":". A view into `label`.
std::u16string_view LabelCode(std::u16string_view label);

// Appends `text` with every "_" replaced by "＿" (U+FF3F) and every C0
// control character (CR, LF, NUL...) by a space, so that a free text can
// never split a field or a case line of the report.
void EscapeFreeText(std::u16string_view text, std::u16string& out);

// False when a code the survey requires is missing: kind (both levels),
// cause (three levels), outcome, period, preventability, and, for a cause of
// anaesthesia management (cause1 row 0), any of the nine factors.
bool IsIncidentComplete(const IncidentTable& incidents, std::size_t row);

// Outcome of a field builder. A code index outside its table (or a free index
// where a code is required) is an internal inconsistency: the line is then
// unusable and the report must not be written.
// Not a fileio::Outcome: built per case line, it names a field, not a message.
struct FieldsResult {
    std::string_view outOfTableKey;  // report key of the first such field; empty when every index fits
    bool ok() const { return outOfTableKey.empty(); }
};

// The report code of every label of the code tables and of every entry of
// the complication list, worked out once for a run rather than once for
// every field of every line. Holds views into `settings`, which must
// outlive it unchanged.
class ReportCodes {
public:
    explicit ReportCodes(const SurveySettings& settings);

    const SurveySettings& settings() const { return settings_; }
    // LabelCode of the label at `index`; nullptr when the index names none.
    const std::u16string_view* code(CodeTableId table, std::int32_t index) const {
        return at(codes_[static_cast<std::size_t>(table)], index);
    }
    const std::u16string_view* complicationCode(std::int32_t index) const { return at(complicationCodes_, index); }

private:
    static const std::u16string_view* at(const std::vector<std::u16string_view>& codes, std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < codes.size() ? &codes[static_cast<std::size_t>(index)]
                                                                            : nullptr;
    }

    const SurveySettings& settings_;
    std::array<std::vector<std::u16string_view>, kCodeTableCount> codes_;
    std::vector<std::u16string_view> complicationCodes_;
};

// Appends the 26 case fields of `row`, each followed by "_".
FieldsResult BuildCaseFields(const PatientTable& cases, std::size_t row, const ReportCodes& codes, std::u16string& out);

// Appends the 20 incident fields of `row`, separated by "_", nothing after the last.
FieldsResult BuildIncidentFields(const IncidentTable& incidents, std::size_t row, const ReportCodes& codes,
                                 std::u16string& out);

}  // namespace pelka

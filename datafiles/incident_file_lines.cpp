// SPDX-License-Identifier: MIT
#include "datafiles/incident_file_lines.h"

#include <algorithm>

#include "datafiles/data_file_reader.h"
#include "settings/catalogue.h"
#include "text/numbers.h"

namespace pelka {
namespace {

// The column of the patient number: with several, the last one, which is
// the one the interpretation keeps.
std::optional<std::size_t> numberFieldOf(const ColumnMap& map) {
    const auto& entries = map.columnItems;
    const auto found = std::find(entries.rbegin(), entries.rend(), incident_item::patientNumber);
    if (found == entries.rend()) return std::nullopt;
    return static_cast<std::size_t>(entries.rend() - found - 1);
}

}  // namespace

IncidentFileLines::IncidentFileLines(const SurveySettings& settings, std::u16string_view delimiter)
    : numberField_(numberFieldOf(settings.incidentColumns)), delimiter_(delimiter.empty() ? u"," : delimiter) {}

bool IncidentFileLines::holdsIncident(std::u16string_view line, std::uint64_t lineNumber) const {
    if (line.empty()) return false;
    if (lineNumber != 1 || !numberField_) return true;
    return numberHoldsDigit(line);
}

bool IncidentFileLines::numberHoldsDigit(std::u16string_view line) const {
    if (!numberField_) return false;
    // The fields own the text of a quoted one: they must outlive the view.
    const TextFields fields = splitFields(line, delimiter_);
    const std::u16string_view number = fieldOrEmpty(fields, *numberField_);
    return std::any_of(number.begin(), number.end(), [](char16_t c) { return text::digitValue(c) >= 0; });
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Which lines of a separate incident file hold an incident: every line but
// an empty one and a first line of item names, whose patient number column
// holds no digit. Such a line would read as an incident of patient 0; the
// report run leaves it out, and the census counts exactly the lines the run
// counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

class IncidentFileLines {
public:
    // `delimiter`: the one the incident file is read with.
    IncidentFileLines(const SurveySettings& settings, std::u16string_view delimiter);

    // Line `lineNumber` (from 1) of the incident file.
    bool holdsIncident(std::u16string_view line, std::uint64_t lineNumber) const;
    // Whether the line's patient number column holds a digit (false when the
    // map has no such column).
    bool numberHoldsDigit(std::u16string_view line) const;

private:
    std::optional<std::size_t> numberField_;  // the column of the patient number, if any
    std::u16string delimiter_;
};

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// One part of the settings back to the built-in catalogue, as resetToDefaults
// would leave it, while every other part keeps its value.

#include "settings/survey_settings.h"

namespace pelka {

// The table's labels and mapping strings (and, for the complications, their
// report codes).
void resetTableToDefaults(SurveySettings& settings, CodeTableId id);
// The item names and the order 0, 1, …, n-1 of one column map.
void resetColumnMapToDefaults(SurveySettings& settings, bool incidentMap);

}  // namespace pelka

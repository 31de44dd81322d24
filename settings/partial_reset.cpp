// SPDX-License-Identifier: MIT
#include "settings/partial_reset.h"

#include <utility>

namespace pelka {
namespace {

// The whole default settings are built, and only the part being reset is moved out of them.
SurveySettings defaults() {
    SurveySettings settings;
    settings.resetToDefaults();
    return settings;
}

}  // namespace

void resetTableToDefaults(SurveySettings& settings, CodeTableId id) {
    SurveySettings built = defaults();
    settings.table(id) = std::move(built.table(id));
    // The complication report codes are a list apart from the table, so they are reset along with
    // it.
    if (id == CodeTableId::complication) settings.complicationCodes = std::move(built.complicationCodes);
}

void resetColumnMapToDefaults(SurveySettings& settings, bool incidentMap) {
    SurveySettings built = defaults();
    if (incidentMap)
        settings.incidentColumns = std::move(built.incidentColumns);
    else
        settings.patientColumns = std::move(built.patientColumns);
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// A code row named with the rows it lies under, as the user reads it: the
// labels from the top level down, joined by " › " ("2: 循環器 › x: その他"),
// so that rows of the same text under different groups are told apart.

#include <string>

#include "settings/survey_settings.h"

namespace pelka {

// Empty for a row outside the table.
std::u16string rowPath(const CodeTable& table, int row);

}  // namespace pelka

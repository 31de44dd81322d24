// SPDX-License-Identifier: MIT
#pragma once
// The window's wording of texts the core states once for the window and the
// command line alike. Scripts read the command line's texts, so those stay;
// where a text reads wrongly in a window (a cancelled save that sounds as if
// the program quit, "いない" for beds), the window shows its own.

#include <QString>
#include <string_view>

#include "report/row_problems.h"
#include "settings/survey_settings.h"

namespace pelka {

// A message of a report run as the window shows it.
QString runMessageShown(std::u16string_view message);

// The question before the save of a report that leaves data out, with the
// lines it speaks of taken from `account` (which the user has just closed)
// in place of the pointer to it; at most `kWarningLinesShown` of each kind.
inline constexpr int kWarningLinesShown = 20;
QString warningShown(std::u16string_view warning, std::u16string_view account);

// A code table's name as the settings editor lists it.
QString tableNameShown(CodeTableId table);

// A line of the problems window's overview, naming the table as the editor does.
QString overviewLineShown(const ProblemGroup& group);

}  // namespace pelka

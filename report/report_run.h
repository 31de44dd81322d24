// SPDX-License-Identifier: MIT
#pragma once
// The one path from the data files to the report file.

#include "report/report_run_ui.h"
#include "settings/survey_settings.h"

#include <string_view>

namespace pelka {

// The file chooser's filter for report files, in the "name|pattern|...||" form.
inline constexpr std::u16string_view kReportFileFilter = u"テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||";

enum class ReportOutcome {
    written,      // the report file was written
    cancelled,    // the user cancelled the save; nothing written
    stopped,      // a check or a file failure ended the run with a message or list; nothing written
    writeFailed,  // the chosen file could not be written; any older file is intact
    declined      // the user chose not to go on after a warning; nothing written
};

// Runs the report: commits the window's fields (through `ui`), reads and
// interprets the data files, filters the survey year, checks, tallies, builds
// the report, shows it, asks for the output path and writes it. The survey
// year is the one the commit hands back; `settings` is read after the commit,
// so the caller passes the very object that CommitFields updates. Nothing is
// written unless the run reaches the save and the user chooses a path.
ReportOutcome ReportRun(const SurveySettings& settings, ReportRunUi& ui);

}  // namespace pelka

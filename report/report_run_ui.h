// SPDX-License-Identifier: MIT
#pragma once
// What a report run needs of its user interface. The main window, the command
// line and the tests each supply one. Every call blocks until answered.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/file_io.h"
#include "report/report_bytes.h"
#include "report/row_problems.h"

namespace pelka {

// The decisions a run leaves to the user.
enum class RunQuestion {
    warnings,   // the finished report leaves out lines or incidents the user should know of
    emptyYear,  // the year has no case at all; the text names the likely causes
};

class ReportRunUi {
public:
    virtual ~ReportRunUi() = default;

    // A message box with the application's title and a single OK button.
    virtual void ShowMessage(std::u16string_view text) = 0;
    // The report viewer showing a multi-line text (lines end in CR LF).
    virtual void ShowReportText(std::u16string_view text) = 0;
    // The faulty rows that stop the run. By default the error list alone
    // goes to ShowReportText.
    virtual void ShowProblems(const RowProblems& problems);
    // The finished report, as the bytes of the report file, with the run's
    // account (lines end in CR LF), shown right before AskReportPath. By
    // default the report is decoded and passed to ShowReportText; an
    // interface that never shows the report skips the decoding, which for a
    // large report costs time and twice its size in memory.
    virtual void ShowFinishedReport(const ReportBytes& reportBytes, std::u16string_view account);
    // The year's cases per month of their operation date (January first),
    // which the report file does not hold; told right before
    // ShowFinishedReport. By default nothing is done with them.
    virtual void ShowCasesPerMonth(const std::array<std::int64_t, 12>& casesPerMonth) { (void)casesPerMonth; }
    // Tells `text` and asks whether the run goes on; false ends it without writing.
    virtual bool AskToGoOn(RunQuestion question, std::u16string_view text) = 0;
    // A save-file dialog that asks before overwriting; nullopt when cancelled.
    // `filter` is in the form "name|pattern|name|pattern||".
    virtual std::optional<std::u16string> AskReportPath(std::u16string_view proposedName,
                                                        std::u16string_view defaultExtension,
                                                        std::u16string_view filter) = 0;
    // Writes the report to the path AskReportPath gave. By default the
    // crash-safe replace of fileio::writeFileAtomically; the command line
    // sends "-" to its standard output instead.
    virtual fileio::WriteResult WriteReport(std::u16string_view path, const ReportBytes& reportBytes);
    // The main window's field transfers. Commit takes the fields into the
    // settings the run reads and hands back the survey year it reports;
    // nullopt when a field could not be taken: it has told the user why, and
    // the run ends.
    virtual std::optional<std::int32_t> CommitFields() = 0;
    virtual void RefreshFields() = 0;
};

}  // namespace pelka

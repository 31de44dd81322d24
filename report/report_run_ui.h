#pragma once
// What a report run needs of its user interface. The main window, the command
// line and the tests each supply one. Every call blocks until answered.

#include <optional>
#include <string>
#include <string_view>

#include "fileio/file_io.h"

namespace pelka {

class ReportRunUi {
public:
    virtual ~ReportRunUi() = default;

    // A message box with the application's title and a single OK button.
    virtual void ShowMessage(std::u16string_view text) = 0;
    // The report viewer showing a multi-line text (lines end in CR LF).
    virtual void ShowReportText(std::u16string_view text) = 0;
    // The finished report, as the bytes of the report file, shown right
    // before AskReportPath. By default decoded and passed to ShowReportText;
    // an interface that never shows the report skips the decoding, which
    // for a large report costs time and twice its size in memory.
    virtual void ShowFinishedReport(std::string_view reportBytes);
    // A save-file dialog that asks before overwriting; nullopt when cancelled.
    // `filter` is in the form "name|pattern|name|pattern||".
    virtual std::optional<std::u16string> AskReportPath(std::u16string_view proposedName,
                                                        std::u16string_view defaultExtension,
                                                        std::u16string_view filter) = 0;
    // Writes the report to the path AskReportPath gave. By default the
    // crash-safe replace of fileio::writeFileAtomically; the command line
    // sends "-" to its standard output instead.
    virtual fileio::WriteResult WriteReport(std::u16string_view path, std::string_view reportBytes);
    // The main window's field transfers. Commit returns false when a field
    // could not be taken (the run goes on regardless).
    virtual bool CommitFields() = 0;
    virtual void RefreshFields() = 0;
};

}  // namespace pelka

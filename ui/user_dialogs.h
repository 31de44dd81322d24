// SPDX-License-Identifier: MIT
#pragma once
// The windows' only way to the user's standard dialogs and to the file
// system's choosers. Production shows Qt's dialogs; tests answer from a script.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "report/row_problems.h"
#include "settings/survey_settings.h"

class QWidget;

namespace pelka {

// What a file chooser is opened with. `filter` keeps the "name|pattern|...||"
// form in which the commands state it.
struct FileChoice {
    QString filter;
    QString defaultExtension;  // without the dot; empty for none
    QString initialName;
    QString initialFolder;  // empty: the chooser's own default
};

enum class MessageIcon { information, warning, error };

// A report file to be shown with the year's summary beside its text: one a
// run has just made, or one the user opened to check.
struct ReportFileView {
    QString text;                            // the report, lines ending in CR LF
    QString account;                         // the run's account or the check's result
    std::string bytes;                       // the report file's bytes, which the summary is read from
    std::optional<std::int32_t> surveyYear;  // when known
    QString fileName;                        // the file's name, or the name proposed for it
    std::optional<std::array<std::int64_t, 12>> casesPerMonth;  // from a run only
};

// The answer to the question asked when the window closes with unsaved work.
enum class CloseAnswer { saveAndClose, closeWithoutSaving, stay };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message box with a single OK button; returns when the user closed it.
    virtual void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) = 0;
    // The chosen file's full path, or nullopt when the user cancelled.
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const FileChoice& choice) = 0;
    // As above; the chooser asks before an existing file is replaced.
    virtual std::optional<QString> chooseFileToSave(QWidget* parent, const FileChoice& choice) = 0;
    // A question with two buttons; true when the user chose `goOnLabel`.
    // Closing the box any other way is `backLabel`.
    virtual bool ask(QWidget* parent, const QString& caption, const QString& text, const QString& goOnLabel,
                     const QString& backLabel) = 0;
    // The report viewer, modal; what the user does in it is of no consequence.
    // `account`, when not empty, is shown above the text.
    virtual void showReport(QWidget* parent, const QString& text, const QString& account = {}) = 0;
    // The viewer over a report file, with a tab of the year's summary.
    // Without its own window for it, the viewer alone.
    virtual void showReportFile(QWidget* parent, const ReportFileView& view) {
        showReport(parent, view.text, view.account);
    }
    // The problems window over the faulty rows of a run. Returns the code
    // table whose settings the user asked to open, with the value concerned.
    struct SettingsRequest {
        CodeTableId table;
        std::u16string value;
    };
    virtual std::optional<SettingsRequest> showProblems(QWidget* parent, const RowProblems& problems) = 0;
    // Whether to save the typed work before the window closes; Escape is stay.
    virtual CloseAnswer askBeforeClosing(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Whether to leave by replacing a settings file that is not what the
    // window last saw there (saveAndClose), to leave without saving, or to
    // stay; Escape is stay, and so is Enter alone.
    virtual CloseAnswer askBeforeOverwriting(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Shows a folder in the desktop's file manager.
    virtual void openFolder(const QString& folder) = 0;
};

}  // namespace pelka

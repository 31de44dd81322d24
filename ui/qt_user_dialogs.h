// SPDX-License-Identifier: MIT
#pragma once
// The dialogs a person answers: QMessageBox, QFileDialog and the report viewer.

#include "ui/user_dialogs.h"

namespace pelka {

// Each method below overrides a UserDialogs call; the class is final, so no subclass of it can
// replace them.
class QtUserDialogs final : public UserDialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const FileChoice& choice) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const FileChoice& choice) override;
    // Unlike QtUserQuestions::ask, whose buttons are fixed, this one takes both button labels from
    // the caller: one to go on and one to go back.
    bool ask(QWidget* parent, const QString& caption, const QString& text, const QString& goOnLabel,
             const QString& backLabel) override;
    void showReport(QWidget* parent, const QString& text, const QString& account) override;
    void showReportFile(QWidget* parent, const ReportFileView& view) override;
    // The request comes back as an optional, so a caller must handle the case where the problems
    // view returns none.
    std::optional<SettingsRequest> showProblems(QWidget* parent, const RowProblems& problems) override;
    CloseAnswer askBeforeClosing(QWidget* parent, const QString& caption, const QString& text) override;
    CloseAnswer askBeforeOverwriting(QWidget* parent, const QString& caption, const QString& text) override;
    void openFolder(const QString& folder) override;
};

}  // namespace pelka

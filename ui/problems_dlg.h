// SPDX-License-Identifier: MIT
#pragma once
// The problems window: the faulty rows of a run, grouped by item and value
// (largest group first) and one per failing item with its line and the value
// found, beside the error list itself. One button opens the settings editor
// at the table that decides the chosen value.

#include <QDialog>
#include <optional>

#include "report/row_problems.h"
#include "ui/user_dialogs.h"

class QListWidget;
class QPushButton;
class QTableWidget;

namespace pelka {

class CProblemsDlg : public QDialog {
    Q_OBJECT
public:
    // With `dialogs` the problems can also be saved as a text file; they can
    // always be copied.
    explicit CProblemsDlg(const RowProblems& problems, QWidget* parent = nullptr, UserDialogs* dialogs = nullptr);

    // The table and value the user asked to mend, once the window is closed.
    const std::optional<UserDialogs::SettingsRequest>& settingsRequest() const { return request_; }

private:
    void fillOverview();
    void fillDetails();
    void chooseGroup();
    void chooseDetail();
    void choose(std::optional<CodeTableId> table, std::u16string_view value);
    void openSettings();

    const RowProblems& problems_;
    std::optional<UserDialogs::SettingsRequest> chosen_;
    std::optional<UserDialogs::SettingsRequest> request_;
    QListWidget* overview_ = nullptr;
    QTableWidget* details_ = nullptr;
    QPushButton* openSettings_ = nullptr;
};

}  // namespace pelka

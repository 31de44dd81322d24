// SPDX-License-Identifier: MIT
#include "ui/qt_user_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <QPushButton>

#include "ui/file_choice.h"
#include "ui/problems_dlg.h"
#include "ui/report_dlg.h"
#include "ui/summary_view.h"
#include "ui/window_preferences.h"

namespace pelka {
namespace {

// Any value outside the three known icons falls back to a box with no icon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::information: return QMessageBox::Information;
        case MessageIcon::warning: return QMessageBox::Warning;
        case MessageIcon::error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Cancelling, or accepting with nothing selected, gives nullopt; otherwise only the first selected
// file is returned.
std::optional<QString> runChooser(QWidget* parent, const FileChoice& choice, ChooserMode mode) {
    QFileDialog dialog(parent);
    configureFileDialog(dialog, choice, mode);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}

}  // namespace

void QtUserDialogs::message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    // The box is modal with a single Ok button, so the call returns only after the user has
    // dismissed it.
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> QtUserDialogs::chooseFileToOpen(QWidget* parent, const FileChoice& choice) {
    return runChooser(parent, choice, ChooserMode::open);
}

std::optional<QString> QtUserDialogs::chooseFileToSave(QWidget* parent, const FileChoice& choice) {
    return runChooser(parent, choice, ChooserMode::save);
}

bool QtUserDialogs::ask(QWidget* parent, const QString& caption, const QString& text, const QString& goOnLabel,
                        const QString& backLabel) {
    // Starting with no standard buttons leaves exactly the two labelled ones. Closing the box by
    // any route other than the go-on button counts as going back.
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    QPushButton* goOn = box.addButton(goOnLabel, QMessageBox::AcceptRole);
    QPushButton* back = box.addButton(backLabel, QMessageBox::RejectRole);
    box.setDefaultButton(back);  // Enter alone must not write a doubtful report
    box.setEscapeButton(back);
    box.exec();
    return box.clickedButton() == goOn;
}

// This viewer gets this object as its dialogs, while showReportFile's viewer gets none. Both keep
// their placement under the same key, so the two share one remembered position.
void QtUserDialogs::showReport(QWidget* parent, const QString& text, const QString& account) {
    CReportDlg viewer(parent, this);
    viewer.setText(text);
    viewer.setAccount(account);
    WindowPreferences preferences;
    preferences.restorePlace(viewer, QStringLiteral("reportViewer"));
    viewer.exec();
    preferences.rememberPlace(viewer, QStringLiteral("reportViewer"));
}

void QtUserDialogs::showReportFile(QWidget* parent, const ReportFileView& view) {
    CReportDlg viewer(parent);
    viewer.setText(view.text);
    viewer.setAccount(view.account);
    // The summary tab is built from the parsed report bytes, along with the survey year and the
    // cases per month given in the view.
    viewer.addSummaryTab(new CSummaryView(*this, readReport(view.bytes), view.surveyYear, view.casesPerMonth));
    WindowPreferences preferences;
    preferences.restorePlace(viewer, QStringLiteral("reportViewer"));
    viewer.exec();
    preferences.rememberPlace(viewer, QStringLiteral("reportViewer"));
}

namespace {

// A question of three answers whose buttons say what they do, so the answer
// needs no reading of the text: the first closes after saving, the second
// closes without, the third stays. `firstIsDefault` makes Enter take the
// first; otherwise Enter stays.
CloseAnswer askThreeWays(QWidget* parent, const QString& caption, const QString& text, const QString& first,
                         bool firstIsDefault) {
    // When the first button is not the default it takes the destructive role, like the discard
    // button. Escape and the close box always count as staying.
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(first, firstIsDefault ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole);
    QPushButton* discard = box.addButton(QStringLiteral("保存せずに終了(&N)"), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(firstIsDefault ? save : stay);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == save) return CloseAnswer::saveAndClose;
    if (box.clickedButton() == discard) return CloseAnswer::closeWithoutSaving;
    // Any close not made through the save or discard button is treated as staying.
    return CloseAnswer::stay;
}

}  // namespace

CloseAnswer QtUserDialogs::askBeforeClosing(QWidget* parent, const QString& caption, const QString& text) {
    // Closing is the ordinary case, so Enter saves and closes.
    return askThreeWays(parent, caption, text, QStringLiteral("保存して終了(&S)"), true);
}

// Replacing what another window saved is never the default.
CloseAnswer QtUserDialogs::askBeforeOverwriting(QWidget* parent, const QString& caption, const QString& text) {
    // Enter and Escape both stay here; the user must pick overwriting or discarding on purpose.
    return askThreeWays(parent, caption, text, QStringLiteral("上書きして終了(&O)"), false);
}

// The local path becomes a file URL, and the desktop's handler opens it. Whether that succeeded is
// not checked.
void QtUserDialogs::openFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

std::optional<UserDialogs::SettingsRequest> QtUserDialogs::showProblems(QWidget* parent, const RowProblems& problems) {
    // Passing this gives the problems window its save-as-text button. Its placement is kept under
    // its own key, and the returned request is empty unless the user chose Open Settings.
    CProblemsDlg window(problems, parent, this);
    WindowPreferences preferences;
    preferences.restorePlace(window, QStringLiteral("problems"));
    window.exec();
    preferences.rememberPlace(window, QStringLiteral("problems"));
    return window.settingsRequest();
}

}  // namespace pelka

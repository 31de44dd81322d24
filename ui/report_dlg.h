// SPDX-License-Identifier: MIT
#pragma once
// The report viewer: one block of text, shown modally and read-only (select
// and copy work; Enter presses OK), with the run's account above it when
// there is one.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace pelka {

class UserDialogs;

class CReportDlg : public QDialog {
    Q_OBJECT
public:
    // With `dialogs` the account (or, without one, the text) can also be
    // saved as a text file; it can always be copied.
    explicit CReportDlg(QWidget* parent = nullptr, UserDialogs* dialogs = nullptr);

    // Lines are separated by CR LF.
    void setText(const QString& text);
    // The run's account; empty: no account pane.
    void setAccount(const QString& account);
    // Puts the text in a tab of its own, 「報告ファイル」, and `pane` in the
    // tab 「集計」 beside it; the viewer takes the pane.
    void addSummaryTab(QWidget* pane);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text_;
    QString account_;
    QPlainTextEdit* accountField_;
    QPlainTextEdit* field_;
    QSplitter* panes_;
    QPushButton* ok_;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace pelka

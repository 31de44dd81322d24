#pragma once
// The report viewer: one block of text, shown modally and read-only (select
// and copy work; Enter presses OK), with the run's account above it when
// there is one.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QSplitter;

namespace pelka {

class CReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReportDlg(QWidget* parent = nullptr);

    // Lines are separated by CR LF.
    void setText(const QString& text);
    // The run's account; empty: no account pane.
    void setAccount(const QString& account);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text_;
    QString account_;
    QPlainTextEdit* accountField_;
    QPlainTextEdit* field_;
    QSplitter* panes_;
};

}  // namespace pelka

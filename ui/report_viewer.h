#pragma once
// The report viewer: one block of text, shown modally, editable, and never
// read back by whoever showed it.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace pelka {

class CReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReportDlg(QWidget* parent = nullptr);

    // Lines are separated by CR LF.
    void setText(const QString& text);
    // What "OK" took from the field at the last close, else what was set.
    QString text() const { return text_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text_;
    QPlainTextEdit* field_;
};

}  // namespace pelka

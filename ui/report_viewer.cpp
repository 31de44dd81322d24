/*
 * Shows one report in an editable field. setText keeps the text with CR LF, each show puts it in
 * the field with plain line feeds, and OK reads the field back with CR LF restored. Closing any
 * other way, with Escape for instance, skips that read-back, so text() keeps the earlier value.
 */
#include "ui/report_viewer.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelka {
namespace {

// The field keeps one block per line; the viewer's text keeps CR LF.
QString fieldTextOf(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Example: a, line feed, b becomes a, CR LF, b. A lone line feed in the text given to setText
// therefore also comes back as CR LF after OK.
QString viewerTextOf(const QString& fieldText) {
    QString text = fieldText;
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

}  // namespace

CReportDlg::CReportDlg(QWidget* parent) : QDialog(parent), field_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("報告"));
    field_->setObjectName(QStringLiteral("reportText"));
    field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportDlg::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    resize(760, 480);
}

void CReportDlg::setText(const QString& text) {
    text_ = text;
}

void CReportDlg::showEvent(QShowEvent* event) {
    field_->setPlainText(fieldTextOf(text_));
    QDialog::showEvent(event);
}

void CReportDlg::accept() {
    text_ = viewerTextOf(field_->toPlainText());
    QDialog::accept();
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/report_dlg.h"

#include "ui/screen_fit.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/help_dlg.h"
#include "ui/text_export.h"

namespace pelka {
namespace {

// The field keeps one block per line; the viewer's text keeps CR LF.
QString fieldTextOf(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Read-only: what a user changed there would never reach the file, so
// nothing may look changeable. Selecting and copying still work, and keys the
// field does not use, Enter among them, go on to the dialog.
QPlainTextEdit* readOnlyField(const char* name, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return field;
}

}  // namespace

CReportDlg::CReportDlg(QWidget* parent, UserDialogs* dialogs)
    : QDialog(parent),
      accountField_(readOnlyField("runAccount", this)),
      field_(readOnlyField("reportText", this)),
      panes_(new QSplitter(Qt::Vertical, this)) {
    setWindowTitle(QStringLiteral("報告"));
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    accountField_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("OK"));
    ok_->setDefault(true);
    // What the user may keep or pass on: the account, or the text without one.
    const auto shown = [this] { return account_.isEmpty() ? text_ : account_; };
    buttons->addButton(copyButton(*this, shown), QDialogButtonBox::ActionRole);
    if (dialogs != nullptr)
        buttons->addButton(saveTextButton(*this, *dialogs, shown, QStringLiteral("読み込みの記録.txt")),
                           QDialogButtonBox::ActionRole);
    buttons->addButton(addHelp(*this, HelpSection::reportViewer), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportDlg::accept);

    panes_->addWidget(accountField_);
    panes_->addWidget(field_);
    panes_->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panes_);
    layout->addWidget(buttons);
    openWithinScreen(*this, QSize(760, 560));
}

void CReportDlg::setText(const QString& text) { text_ = text; }

void CReportDlg::setAccount(const QString& account) { account_ = account; }

void CReportDlg::addSummaryTab(QWidget* pane) {
    if (tabs_ == nullptr) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("reportTabs"));
        layout()->replaceWidget(panes_, tabs_);
        tabs_->addTab(panes_, QStringLiteral("報告ファイル"));
    }
    tabs_->addTab(pane, QStringLiteral("集計"));
}

void CReportDlg::showEvent(QShowEvent* event) {
    field_->setPlainText(fieldTextOf(text_));
    accountField_->setPlainText(fieldTextOf(account_));
    accountField_->setVisible(!account_.isEmpty());
    // A finished report, shown with its account, goes on to the save.
    ok_->setText(account_.isEmpty() ? QStringLiteral("OK") : QStringLiteral("保存へ進む(&S)"));
    // The account as high as its lines, up to half the window; the report takes the rest.
    const int lines = static_cast<int>(account_.count(QStringLiteral("\r\n"))) + 1;
    const int accountHeight = std::min(accountField_->fontMetrics().lineSpacing() * lines + 12, height() / 2);
    panes_->setSizes({accountHeight, height()});
    field_->setFocus();
    QDialog::showEvent(event);
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/licence_text_dlg.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelka {

namespace {

// A resource that is absent gives empty text, so the dialog then opens blank instead of failing.
QString resourceText(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

CLicenceTextDlg::CLicenceTextDlg(const QString& title, const QString& resource, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);

    // The texts keep their own line breaks and indents.
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("licenceText"));
    text->setReadOnly(true);
    // Without wrapping, the texts' aligned columns stay intact; long lines scroll sideways
    // instead.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The system's fixed-width font keeps indents and hand-aligned columns lined up.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(resourceText(resource));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("閉じる"));
    // As the default button, Close is what Enter presses in this dialog.
    close->setDefault(true);
    // The Close button has the reject role, so it and Escape both close the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &CLicenceTextDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(720, 560);
}

}  // namespace pelka

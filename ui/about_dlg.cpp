// SPDX-License-Identifier: MIT
#include "ui/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/help_dlg.h"
#include "ui/licence_text_dlg.h"
#include "ui/pelka_book_app.h"

namespace pelka {

namespace {

// Adds an extra action button that never takes Enter through auto-default, so Enter keeps reaching
// OK; the object name lets findChild look the button up.
QPushButton* addButton(QDialogButtonBox* buttons, const QString& text, const char* name) {
    auto* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("バージョン情報 pelka_book"));

    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(48, 48));
    // PELKA_VERSION has to expand to a string literal, since QStringLiteral builds its string at
    // compile time.
    auto* name = new QLabel(QStringLiteral("pelka_book バージョン ") + QStringLiteral(PELKA_VERSION), this);
    name->setObjectName(QStringLiteral("versionText"));
    auto* purpose = new QLabel(QStringLiteral("麻酔科の症例・偶発症データから年次報告ファイルを作成します"), this);
    auto* licence = new QLabel(QStringLiteral("MIT ライセンスのもとで、どなたでも自由に使用・配布できます。"), this);
    licence->setObjectName(QStringLiteral("licenceSummary"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    // OK is the default and every extra button has autoDefault off, so Enter accepts the dialog
    // instead of pressing a focused action button.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Put in the help role, which the button box lays out apart from the action buttons in the
    // platform's order.
    buttons->addButton(addHelp(*this, HelpSection::about), QDialogButtonBox::HelpRole);
    // Only OK emits accepted; the ActionRole buttons emit neither accepted nor rejected, so
    // clicking them runs their slot and leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);
    connect(addButton(buttons, QStringLiteral("ライセンス(&L)"), "licenceButton"), &QPushButton::clicked, this,
            &CAboutDlg::showLicence);
    connect(addButton(buttons, QStringLiteral("使用しているソフトウェア(&N)"), "noticesButton"), &QPushButton::clicked,
            this, &CAboutDlg::showNotices);
    connect(addButton(buttons, QStringLiteral("Qt について(&Q)"), "aboutQtButton"), &QPushButton::clicked, this,
            &CAboutDlg::showAboutQt);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(purpose);
    texts->addWidget(licence);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::showLicence() {
    // Modal and on the stack: exec returns when the text window closes, and the window is
    // destroyed with the call.
    CLicenceTextDlg(QStringLiteral("pelka_book のライセンス"), kLicenceResource, this).exec();
}

void CAboutDlg::showNotices() {
    CLicenceTextDlg(QStringLiteral("pelka_book が使用しているソフトウェアとそのライセンス"), kNoticesResource, this)
        .exec();
}

// Qt's own About box, with a Japanese title.
void CAboutDlg::showAboutQt() { QMessageBox::aboutQt(this, QStringLiteral("Qt について")); }

}  // namespace pelka

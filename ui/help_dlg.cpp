// SPDX-License-Identifier: MIT
#include "ui/help_dlg.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace pelka {
namespace {

// Function-local static, built on first use. It stays empty, and the built-in viewer is used,
// until setHelpOpener stores an opener.
HelpOpener& currentOpener() {
    static HelpOpener opener;
    return opener;
}

}  // namespace

// Each enumerator maps to one fixed anchor. The trailing empty return is reached only by a value
// outside the enumeration.
QString helpAnchor(HelpSection section) {
    switch (section) {
        case HelpSection::mainWindow: return QStringLiteral("main-window");
        case HelpSection::settingsEditor: return QStringLiteral("settings-editor");
        case HelpSection::census: return QStringLiteral("census");
        case HelpSection::problems: return QStringLiteral("problems");
        case HelpSection::reportViewer: return QStringLiteral("report-viewer");
        case HelpSection::about: return QStringLiteral("about");
    }
    return {};
}

// A resource that cannot be opened gives an empty string rather than an error.
QString manualText() {
    QFile file(QString::fromLatin1(kManualResource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void setHelpOpener(HelpOpener opener) { currentOpener() = std::move(opener); }

// A stored opener takes the call instead of the viewer, so tests see the anchor without a modal
// dialog. Otherwise the viewer runs modally on the stack and is destroyed when exec returns.
void openHelp(QWidget* parent, HelpSection section) {
    const QString anchor = helpAnchor(section);
    if (currentOpener()) {
        currentOpener()(parent, anchor);
        return;
    }
    CHelpDlg viewer(anchor, parent);
    viewer.exec();
}

QPushButton* addHelp(QWidget& window, HelpSection section) {
    // Parented to the window, so the window owns and deletes it. The caller only has to place it
    // in a layout.
    auto* button = new QPushButton(QStringLiteral("ヘルプ(&H)"), &window);
    button->setObjectName(QStringLiteral("help"));
    // Not auto-default, so Enter in a field of the window never opens the manual.
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("この画面の説明を開きます（F1）"));
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    // With WindowShortcut, F1 works wherever the focus is inside this window, and not in other
    // top-level windows.
    key->setContext(Qt::WindowShortcut);
    QWidget* parent = &window;
    // The click and F1 run the same lambda. Using the window as context disconnects both when the
    // window is destroyed.
    QObject::connect(button, &QPushButton::clicked, &window, [parent, section] { openHelp(parent, section); });
    QObject::connect(key, &QShortcut::activated, &window, [parent, section] { openHelp(parent, section); });
    return button;
}

CHelpDlg::CHelpDlg(const QString& anchor, QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("pelka_book の使い方"));
    browser_->setObjectName(QStringLiteral("manual"));
    // Links in the manual stay inside this viewer rather than going to the desktop's browser.
    browser_->setOpenExternalLinks(false);
    // ":/docs/manual/manual.html" prefixed with "qrc" gives "qrc:/docs/manual/manual.html", the
    // URL form of the resource. The fragment then scrolls to the section anchor.
    QUrl source(QStringLiteral("qrc") + QString::fromLatin1(kManualResource));
    source.setFragment(anchor);
    browser_->setSource(source);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // The Close button has the reject role, so it ends the dialog through reject just as Escape
    // does.
    connect(buttons, &QDialogButtonBox::rejected, this, &CHelpDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addWidget(buttons);
    resize(820, 640);
}

}  // namespace pelka

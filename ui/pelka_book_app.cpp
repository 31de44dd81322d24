// SPDX-License-Identifier: MIT
#include "ui/pelka_book_app.h"

#include <cstdlib>
#include <new>

#include "ui/focus_frame_style.h"
#include "ui/pelka_book_dlg.h"
#include "ui/qt_user_dialogs.h"

// Resources of a static library must be registered by name, outside any namespace.
static void registerIconResource() { Q_INIT_RESOURCE(pelka_book); }

namespace pelka {
namespace {

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool displayAvailable() {
#ifdef Q_OS_WIN
    return true;  // a Windows session always has its desktop
#else
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY") || environmentSet("QT_QPA_PLATFORM");
#endif
}

QIcon applicationIcon() {
    registerIconResource();
#ifdef Q_OS_WIN
    // Qt for Windows is built without SVG support: the icon the program file carries.
    return QIcon(QStringLiteral(":/icons/pelka_book.ico"));
#else
    return QIcon(QStringLiteral(":/icons/pelka_book.svg"));
#endif
}

Cpelka_bookApp::Cpelka_bookApp(int& argc, char** argv) : Cpelka_bookApp(argc, argv, ownDialogs_) {}

Cpelka_bookApp::Cpelka_bookApp(int& argc, char** argv, UserDialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs) {
    setApplicationName(QStringLiteral("pelka_book"));
    setApplicationVersion(QStringLiteral(PELKA_VERSION));
    if (qtTranslator_.load(QStringLiteral(":/translations/qtbase_ja.qm"))) installTranslator(&qtTranslator_);
    setWindowIcon(applicationIcon());
    installFocusFrame();
}

int Cpelka_bookApp::run() {
    Cpelka_bookDlg window(dialogs_);
    window.exec();
    return 0;
}

bool Cpelka_bookApp::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        dialogs_.message(activeWindow(), QStringLiteral("pelka_book"),
                         QStringLiteral("メモリが足りないため、操作を中止しました。ファイルは変更していません。"),
                         MessageIcon::error);
        return false;
    }
}

}  // namespace pelka

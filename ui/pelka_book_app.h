// SPDX-License-Identifier: MIT
#pragma once
// The application object and what the program needs before it has one.

#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include "ui/qt_user_dialogs.h"

namespace pelka {

// False when Qt would find no display to open: no DISPLAY, no
// WAYLAND_DISPLAY and no platform chosen through QT_QPA_PLATFORM. Always true
// on Windows.
bool displayAvailable();

// The program's icon, drawn for all sizes.
QIcon applicationIcon();

class Cpelka_bookApp : public QApplication {
    Q_OBJECT
public:
    // Qt's own texts (dialog buttons, choosers) speak Japanese; every window
    // carries the program's icon.
    Cpelka_bookApp(int& argc, char** argv);
    // The same, telling the user through `dialogs` (tests pass a scripted one).
    Cpelka_bookApp(int& argc, char** argv, UserDialogs& dialogs);

    // Shows the main window modally; the program ends when it closes.
    int run();

    // A command that runs out of memory ends with a message instead of
    // ending the program. Files are only ever replaced whole, so none is
    // left half written.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator qtTranslator_;
    QtUserDialogs ownDialogs_;
    UserDialogs& dialogs_;
};

}  // namespace pelka

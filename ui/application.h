#pragma once
// The application object and what the program needs before it has one.

#include <QApplication>
#include <QIcon>
#include <QTranslator>

namespace pelka {

// False when Qt would find no display to open: no DISPLAY, no
// WAYLAND_DISPLAY and no platform chosen through QT_QPA_PLATFORM.
bool displayAvailable();

// The program's icon, drawn for all sizes.
QIcon applicationIcon();

class Cpelka_bookApp : public QApplication {
    Q_OBJECT
public:
    // Qt's own texts (dialog buttons, choosers) speak Japanese; every window
    // carries the program's icon.
    Cpelka_bookApp(int& argc, char** argv);

    // Shows the main window modally; the program ends when it closes.
    int run();

private:
    QTranslator qtTranslator_;
};

}  // namespace pelka

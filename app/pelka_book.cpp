// SPDX-License-Identifier: MIT
// The window entry: one application object, one main window.

#include <cstdio>

#include "ui/pelka_book_app.h"

int main(int argc, char** argv) {
    // Qt aborts with a long diagnostic when it finds no display; say it plainly instead.
    if (!pelka::displayAvailable()) {
        std::fputs("pelka_book: no display found (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", stderr);
        return 1;
    }
    pelka::Cpelka_bookApp app(argc, argv);
    return app.run();
}

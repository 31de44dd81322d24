// SPDX-License-Identifier: MIT
#include "ui/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace pelka {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

// Qt keeps a stack of override cursors: the pause pops one level if any is up, and its destructor
// pushes a wait cursor back, so a surrounding BusyCursor still restores a balanced stack.
BusyCursorPause::BusyCursorPause() : lifted_(QApplication::overrideCursor() != nullptr) {
    if (lifted_) QApplication::restoreOverrideCursor();
}

BusyCursorPause::~BusyCursorPause() {
    if (lifted_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// The window's own system menu (the menu of its title bar icon and of
// Alt+Space) on Windows: an entry appended to it, and the command it sends
// when chosen. Other systems have no such menu: nothing is added there.

#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace pelka {

// The command number of the appended entry: its lowest four bits are the
// system's own, so it is a multiple of 16.
inline constexpr unsigned kAboutSystemCommand = 0x0010;

// Appends a separator and `text` as the entry kAboutSystemCommand to the
// system menu of `window` (whose native window is made if need be). False
// where there is no such menu.
bool appendToSystemMenu(QWidget& window, const QString& text);

// True when `message` (a native message, as QWidget::nativeEvent has it) is
// the command of the appended entry.
bool isAboutSystemCommand(const QByteArray& eventType, void* message);

}  // namespace pelka

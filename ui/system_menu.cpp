// SPDX-License-Identifier: MIT
#include "ui/system_menu.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pelka {

#ifdef Q_OS_WIN

// winId() makes the native window if need be; no system menu or empty text appends nothing.
bool appendToSystemMenu(QWidget& window, const QString& text) {
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    const HMENU menu = ::GetSystemMenu(handle, FALSE);
    if (menu == nullptr || text.isEmpty()) return false;
    // Separator first; if it fails, && skips the entry, but a failed entry still leaves the
    // separator in the menu.
    return ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) &&
           ::AppendMenuW(menu, MF_STRING, kAboutSystemCommand, reinterpret_cast<const wchar_t*>(text.utf16()));
}

// Only Qt's Windows message type holds a MSG, so it is checked before the cast.
bool isAboutSystemCommand(const QByteArray& eventType, void* message) {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    return msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kAboutSystemCommand;
}

#else

bool appendToSystemMenu(QWidget&, const QString&) { return false; }
bool isAboutSystemCommand(const QByteArray&, void*) { return false; }

#endif

}  // namespace pelka

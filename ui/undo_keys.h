// SPDX-License-Identifier: MIT
#pragma once
// Ctrl+Z, Ctrl+Y (and Ctrl+Shift+Z) in a text field go to the window's own
// undo, which takes back every change of the window, not to the field's
// undo of its own text.

class QWidget;

namespace pelka {

// Watches `field`; the filter is owned by it.
void leaveUndoKeysToWindow(QWidget& field);

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Ctrl+Z, Ctrl+Y (and Ctrl+Shift+Z) in a text field go to the window's own
// undo, which takes back every change of the window, not to the field's
// undo of its own text.

class QPushButton;
class QUndoStack;
class QWidget;

namespace pelka {

// Watches `field`; the filter is owned by it.
void leaveUndoKeysToWindow(QWidget& field);

// The window's undo and redo: Ctrl+Z, Ctrl+Y (and Ctrl+Shift+Z) and the two
// buttons take back and bring again the changes on `stack`; each button is
// enabled only while there is a change for it.
void connectUndo(QWidget& window, QUndoStack& stack, QPushButton& undoButton, QPushButton& redoButton);

}  // namespace pelka

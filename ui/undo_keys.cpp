// SPDX-License-Identifier: MIT
#include "ui/undo_keys.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QUndoStack>
#include <QWidget>

namespace pelka {
namespace {

// Installed on a text field, it keeps the field from claiming the undo and redo keys in their
// shortcut-override step; all other events pass to QObject's default.
class UndoKeysFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Left unaccepted, the shortcut override lets the window's shortcut run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination pressed = key->keyCombination();
        // Platform Undo and Redo plus Ctrl+Y and Ctrl+Shift+Z by hand, the same keys that
        // connectUndo gives the window's actions.
        const bool undoKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                             pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
                             pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        if (!undoKey) return QObject::eventFilter(watched, event);
        event->ignore();
        // Returning true also keeps the override from reaching the field.
        return true;
    }
};

}  // namespace

// Parented to the field, the filter goes with it; a second call adds a second filter.
void leaveUndoKeysToWindow(QWidget& field) { field.installEventFilter(new UndoKeysFilter(&field)); }

void connectUndo(QWidget& window, QUndoStack& stack, QPushButton& undoButton, QPushButton& redoButton) {
    undoButton.setToolTip(QStringLiteral("直前の変更を元に戻します（Ctrl+Z）"));
    redoButton.setToolTip(QStringLiteral("元に戻した変更をやり直します（Ctrl+Y）"));
    // The buttons follow the stack only from its next canUndoChanged or canRedoChanged, so they
    // start disabled, as for an empty stack.
    undoButton.setEnabled(false);
    redoButton.setEnabled(false);
    auto* undoAction = new QAction(&window);
    undoAction->setShortcut(QKeySequence::Undo);
    auto* redoAction = new QAction(&window);
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Added to the window, the actions' shortcuts work wherever the focus is inside it.
    window.addAction(undoAction);
    window.addAction(redoAction);
    QObject::connect(undoAction, &QAction::triggered, &stack, &QUndoStack::undo);
    QObject::connect(redoAction, &QAction::triggered, &stack, &QUndoStack::redo);
    QObject::connect(&undoButton, &QPushButton::clicked, &stack, &QUndoStack::undo);
    QObject::connect(&redoButton, &QPushButton::clicked, &stack, &QUndoStack::redo);
    QObject::connect(&stack, &QUndoStack::canUndoChanged, &undoButton, &QPushButton::setEnabled);
    QObject::connect(&stack, &QUndoStack::canRedoChanged, &redoButton, &QPushButton::setEnabled);
}

}  // namespace pelka

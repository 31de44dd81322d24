// SPDX-License-Identifier: MIT
#include "ui/undo_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace pelka {
namespace {

class UndoKeysFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Left unaccepted, the shortcut override lets the window's shortcut run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination pressed = key->keyCombination();
        const bool undoKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                             pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
                             pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        if (!undoKey) return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }
};

}  // namespace

void leaveUndoKeysToWindow(QWidget& field) { field.installEventFilter(new UndoKeysFilter(&field)); }

}  // namespace pelka

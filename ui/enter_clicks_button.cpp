// SPDX-License-Identifier: MIT
#include "ui/enter_clicks_button.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace pelka {

// Parenting the filter to the button makes Qt delete it along with the button. Each call adds one
// more filter.
void EnterClicksButton::install(QAbstractButton& button) { button.installEventFilter(new EnterClicksButton(&button)); }

bool EnterClicksButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier, so it still presses. With Shift, Ctrl or
    // Alt held, the key goes on to the button unhandled.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isEnabled()) return false;
    button->click();
    // Returning true consumes the key, so nothing further in the window reacts to the same press.
    return true;
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Enter or Return on a button with the focus presses it, as Windows users
// expect, without making any button the window's default: Enter in a text
// field still runs nothing.

#include <QObject>

class QAbstractButton;

namespace pelka {

class EnterClicksButton : public QObject {
    Q_OBJECT
public:
    // Watches `button`; owned by it.
    static void install(QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace pelka

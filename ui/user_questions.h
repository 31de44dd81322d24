// SPDX-License-Identifier: MIT
#pragma once
// Yes-or-no questions to the user before a change that cannot be taken back
// piecemeal: a replaced spelling, a new column order, a reset. Production
// asks with a message box; tests answer from a script.

#include <QString>

class QWidget;

namespace pelka {

class UserQuestions {
public:
    virtual ~UserQuestions() = default;

    // True when the user answers yes.
    virtual bool ask(QWidget* parent, const QString& caption, const QString& text) = 0;
};

}  // namespace pelka

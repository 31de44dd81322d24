// SPDX-License-Identifier: MIT
#pragma once
// Questions asked with a QMessageBox whose buttons say 「はい」 and 「いいえ」.

#include "ui/user_questions.h"

namespace pelka {

class QtUserQuestions final : public UserQuestions {
public:
    bool ask(QWidget* parent, const QString& caption, const QString& text) override;
};

}  // namespace pelka

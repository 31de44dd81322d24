// SPDX-License-Identifier: MIT
#include "ui/qt_user_questions.h"

#include "ui/question_dlg.h"

namespace pelka {

// Shows the question modally; returns true only when 「はい」 closed it, and false for 「いいえ」, Escape
// or the close box.
bool QtUserQuestions::ask(QWidget* parent, const QString& caption, const QString& text) {
    CQuestionDlg question(caption, text, parent);
    question.exec();
    return question.answeredYes();
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// A UserQuestions that answers from a script and records what was asked.

#include <QList>
#include <QString>
#include <QtTest>

#include "ui/user_questions.h"

namespace pelka::test {

class ScriptedQuestions final : public UserQuestions {
public:
    struct Question {
        QString caption;
        QString text;
    };

    QList<bool> answers;  // taken in order
    QList<Question> asked;

    bool ask(QWidget*, const QString& caption, const QString& text) override {
        asked.append({caption, text});
        if (answers.isEmpty()) {
            QTest::qFail("a question came that the script did not expect", __FILE__, __LINE__);
            return false;
        }
        return answers.takeFirst();
    }
};

}  // namespace pelka::test

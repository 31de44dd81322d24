// SPDX-License-Identifier: MIT
#pragma once
// A UserDialogs that answers from a script and records what the windows asked,
// so the tests run without a person.

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <optional>

#include "ui/user_dialogs.h"

namespace pelka::test {

class ScriptedDialogs final : public UserDialogs {
public:
    enum class Kind {
        message,
        openFile,
        saveFile,
        report,
        question,
        problems,
        closeQuestion,
        overwriteQuestion,
        openFolder
    };
    struct Call {
        Kind kind;
        QString caption;  // message boxes and questions
        QString text;     // message, question and report texts
        MessageIcon icon = MessageIcon::information;
        FileChoice choice;  // choosers
        bool underWaitCursor = false;
        bool overShownWindow = false;  // message boxes: the window they belong to was on screen
        QString account;               // the report viewer's account pane; a question's two answers
        std::optional<RowProblems> problems;
    };

    // Answers of the choosers, taken in order; std::nullopt is Cancel.
    QList<std::optional<QString>> fileAnswers;
    // Answers of the questions, taken in order; true goes on. None left: the script did not expect one.
    QList<bool> questionAnswers;
    // The problems window's answer: the settings table to open, if any.
    std::optional<SettingsRequest> problemsAnswer;
    // When set, stands in for the report viewer (a test may show the real one).
    std::function<void(QWidget*, const QString&)> reportViewer;

    // Answers of askBeforeClosing() and of askBeforeOverwriting(), taken in order.
    QList<CloseAnswer> closeAnswers;
    QList<CloseAnswer> overwriteAnswers;
    // When set, runs as a question is asked, before it is answered: what the
    // user does meanwhile (closing another program, say).
    std::function<void(const QString& text)> whileAsked;

    QList<Call> calls;

    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override {
        calls.append(
            {Kind::message, caption, text, icon, {}, waitCursorUp(), parent != nullptr && parent->isVisible(), {}, {}});
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const FileChoice& choice) override {
        calls.append({Kind::openFile, {}, {}, {}, choice, waitCursorUp(), {}, {}, {}});
        return nextAnswer();
    }
    std::optional<QString> chooseFileToSave(QWidget*, const FileChoice& choice) override {
        calls.append({Kind::saveFile, {}, {}, {}, choice, waitCursorUp(), {}, {}, {}});
        return nextAnswer();
    }
    bool ask(QWidget*, const QString& caption, const QString& text, const QString& goOnLabel,
             const QString& backLabel) override {
        calls.append({Kind::question, caption, text, {}, {}, waitCursorUp(), {}, goOnLabel + u'|' + backLabel, {}});
        if (whileAsked) whileAsked(text);
        if (questionAnswers.isEmpty()) {
            QTest::qFail("a question came that the script did not expect", __FILE__, __LINE__);
            return false;
        }
        return questionAnswers.takeFirst();
    }
    void showReport(QWidget* parent, const QString& text, const QString& account) override {
        calls.append({Kind::report, {}, text, {}, {}, waitCursorUp(), {}, account, {}});
        if (reportViewer) reportViewer(parent, text);
    }
    std::optional<SettingsRequest> showProblems(QWidget*, const RowProblems& problems) override {
        calls.append(
            {Kind::problems, {}, QString::fromStdU16String(problems.list), {}, {}, waitCursorUp(), {}, {}, problems});
        return problemsAnswer;
    }

    CloseAnswer askBeforeClosing(QWidget*, const QString& caption, const QString& text) override {
        calls.append({Kind::closeQuestion, caption, text, {}, {}, waitCursorUp(), {}, {}, {}});
        if (closeAnswers.isEmpty()) {
            QTest::qFail("a close question opened that the script did not expect", __FILE__, __LINE__);
            return CloseAnswer::stay;
        }
        return closeAnswers.takeFirst();
    }
    CloseAnswer askBeforeOverwriting(QWidget*, const QString& caption, const QString& text) override {
        calls.append({Kind::overwriteQuestion, caption, text, {}, {}, waitCursorUp(), {}, {}, {}});
        if (overwriteAnswers.isEmpty()) {
            QTest::qFail("an overwrite question opened that the script did not expect", __FILE__, __LINE__);
            return CloseAnswer::stay;
        }
        return overwriteAnswers.takeFirst();
    }
    void openFolder(const QString& folder) override {
        calls.append({Kind::openFolder, {}, folder, {}, {}, false, {}, {}, {}});
    }

    QList<Call> callsOf(Kind kind) const {
        QList<Call> found;
        for (const Call& call : calls)
            if (call.kind == kind) found.append(call);
        return found;
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const Call& call : callsOf(Kind::message)) texts.append(call.text);
        return texts;
    }

private:
    static bool waitCursorUp() { return QApplication::overrideCursor() != nullptr; }

    std::optional<QString> nextAnswer() {
        if (fileAnswers.isEmpty()) {
            QTest::qFail("a file chooser opened that the script did not expect", __FILE__, __LINE__);
            return std::nullopt;
        }
        return fileAnswers.takeFirst();
    }
};

}  // namespace pelka::test

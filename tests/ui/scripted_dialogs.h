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
    enum class Kind { message, openFile, saveFile, report, confirm, closeQuestion, openFolder };
    struct Call {
        Kind kind;
        QString caption;   // message boxes
        QString text;      // message and report texts
        MessageIcon icon = MessageIcon::information;
        FileChoice choice;  // choosers
        bool underWaitCursor = false;
        bool overShownWindow = false;  // message boxes: the window they belong to was on screen
    };

    // Answers of the choosers, taken in order; std::nullopt is Cancel.
    QList<std::optional<QString>> fileAnswers;
    // When set, stands in for the report viewer (a test may show the real one).
    std::function<void(QWidget*, const QString&)> reportViewer;

    // Answers of confirm() and askBeforeClosing(), taken in order.
    QList<bool> confirmAnswers;
    QList<CloseAnswer> closeAnswers;

    QList<Call> calls;

    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override {
        calls.append({Kind::message, caption, text, icon, {}, waitCursorUp(), parent != nullptr && parent->isVisible()});
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const FileChoice& choice) override {
        calls.append({Kind::openFile, {}, {}, {}, choice, waitCursorUp()});
        return nextAnswer();
    }
    std::optional<QString> chooseFileToSave(QWidget*, const FileChoice& choice) override {
        calls.append({Kind::saveFile, {}, {}, {}, choice, waitCursorUp()});
        return nextAnswer();
    }
    void showReport(QWidget* parent, const QString& text) override {
        calls.append({Kind::report, {}, text, {}, {}, waitCursorUp()});
        if (reportViewer) reportViewer(parent, text);
    }

    bool confirm(QWidget*, const QString& caption, const QString& text) override {
        calls.append({Kind::confirm, caption, text, {}, {}, waitCursorUp()});
        if (confirmAnswers.isEmpty()) {
            QTest::qFail("a question opened that the script did not expect", __FILE__, __LINE__);
            return false;
        }
        return confirmAnswers.takeFirst();
    }
    CloseAnswer askBeforeClosing(QWidget*, const QString& caption, const QString& text) override {
        calls.append({Kind::closeQuestion, caption, text, {}, {}, waitCursorUp()});
        if (closeAnswers.isEmpty()) {
            QTest::qFail("a close question opened that the script did not expect", __FILE__, __LINE__);
            return CloseAnswer::stay;
        }
        return closeAnswers.takeFirst();
    }
    void openFolder(const QString& folder) override { calls.append({Kind::openFolder, {}, folder, {}, {}, false}); }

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

// SPDX-License-Identifier: MIT
// The report viewer: CR LF lines shown one per line, read-only, with the
// run's account above the report.

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/report_dlg.h"

using namespace pelka;
using namespace pelka::test;

// Each slot builds and shows its own CReportDlg, so nothing a test does to one viewer carries over
// to the next; the slots run in the order declared here.
class ReportViewerTest : public QObject {
    Q_OBJECT

private slots:
    void showsOneLinePerCrLfLine_data();
    void showsOneLinePerCrLfLine();
    void readOnlyCopyableAndEnterPressesOk();
    void showsTheAccountAboveTheReportOnlyWhenThereIsOne();
    void okSaysItLeadsToTheSaveOfAFinishedReport();
    void theAccountCanBeCopiedAndSavedAsText();
    void aFailedSaveOfTheTextSaysWhy();
};

void ReportViewerTest::showsOneLinePerCrLfLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The report's last CR LF ends in an empty line: "A_B\r\n1_2\r\n" is shown as "A_B\n1_2\n",
    // which splits into "A_B", "1_2" and "", so three blocks are expected.
    QTest::newRow("report lines") << QStringLiteral("A_B\r\n1_2\r\n") << QStringList{"A_B", "1_2", ""};
    QTest::newRow("no line end") << QStringLiteral("エラーがあります") << QStringList{"エラーがあります"};
    // A null text still gives one empty block, because a text document always holds at least one
    // block and splitting an empty string yields one empty piece.
    QTest::newRow("empty") << QString() << QStringList{""};
}

void ReportViewerTest::showsOneLinePerCrLfLine() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    CReportDlg viewer;
    viewer.setText(text);
    viewer.show();

    const QPlainTextEdit& field = control<QPlainTextEdit>(viewer, "reportText");
    QCOMPARE(viewer.windowTitle(), QStringLiteral("報告"));
    // Both the split text and the block count are compared, so a CR left behind or a CR LF turned
    // into two breaks would fail one check or the other.
    QCOMPARE(field.toPlainText().split(u'\n'), lines);
    QCOMPARE(field.document()->blockCount(), lines.size());
    // Without wrapping, each report line stays on one screen line, however wide it is.
    QCOMPARE(field.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// What a user types in the viewer could never reach the file, so nothing
// is taken: the field is read-only, copying works, and Enter presses OK.
void ReportViewerTest::readOnlyCopyableAndEnterPressesOk() {
    const QString text = QStringLiteral("A_B\r\n1_2\r\n");
    CReportDlg viewer;
    viewer.setText(text);
    viewer.show();
    // The viewer must be the active window before keys are sent; otherwise focus and key events
    // need not reach the field.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    auto& field = control<QPlainTextEdit>(viewer, "reportText");
    // The report field holds the focus on opening, so the typing below goes straight to it.
    QVERIFY(field.hasFocus());
    field.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&field, QStringLiteral("X"));
    QTest::keyClick(&field, Qt::Key_Delete);
    // The typed X and the Delete at the start leave the text as it was, which is how the read-only
    // field shows here.
    QCOMPARE(field.toPlainText(), QStringLiteral("A_B\n1_2\n"));

    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    // Select-all and copy still work on the read-only field, and the clipboard receives the LF
    // form that the field shows.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A_B\n1_2\n"));

    // Return in the read-only field reaches the dialog's OK, which hides it with an Accepted
    // result.
    QTest::keyClick(&field, Qt::Key_Return);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

void ReportViewerTest::showsTheAccountAboveTheReportOnlyWhenThereIsOne() {
    // The loop runs once with a two-line account and once with a null one, to cover both cases.
    for (const QString& account : {QStringLiteral("読み込みの記録\r\n2025年の症例：3件\r\n"), QString()}) {
        CReportDlg viewer;
        viewer.setText(QStringLiteral("A_B\r\n"));
        viewer.setAccount(account);
        viewer.show();
        const auto& pane = control<QPlainTextEdit>(viewer, "runAccount");
        // The account pane is visible only when the account is non-empty, and it is read-only in
        // both cases.
        QCOMPARE(pane.isVisible(), !account.isEmpty());
        QVERIFY(pane.isReadOnly());
        if (!account.isEmpty()) QCOMPARE(pane.toPlainText(), QStringLiteral("読み込みの記録\n2025年の症例：3件\n"));
    }
}

void ReportViewerTest::okSaysItLeadsToTheSaveOfAFinishedReport() {
    for (const QString& account : {QStringLiteral("読み込みの記録\r\n"), QString()}) {
        CReportDlg viewer;
        viewer.setText(QStringLiteral("A_B\r\n"));
        viewer.setAccount(account);
        viewer.show();
        QList<QString> captions;
        for (const QPushButton* button : viewer.findChildren<QPushButton*>()) captions.append(button->text());
        // Every button caption is collected: with an account, OK reads 保存へ進む(&S) and no plain OK
        // remains; without one, only OK is shown.
        QVERIFY(captions.contains(account.isEmpty() ? QStringLiteral("OK") : QStringLiteral("保存へ進む(&S)")));
        QVERIFY(!captions.contains(account.isEmpty() ? QStringLiteral("保存へ進む(&S)") : QStringLiteral("OK")));
    }
}

// The account, as the user may pass it on: on the clipboard, or in a text
// file that Notepad reads (UTF-8 with its mark, CR LF).
void ReportViewerTest::theAccountCanBeCopiedAndSavedAsText() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("記録.txt"));
    ScriptedDialogs dialogs;
    // The answers are used in order: the first chooser is cancelled (nullopt) and the second
    // returns the path.
    dialogs.fileAnswers = {std::nullopt, path};
    CReportDlg viewer(nullptr, &dialogs);
    viewer.setText(QStringLiteral("A_B\r\n"));
    viewer.setAccount(QStringLiteral("読み込みの記録\r\n2025年の症例：3件\r\n"));
    viewer.show();

    // The clipboard is emptied first, so the compare below cannot pass on text left there earlier.
    QApplication::clipboard()->clear();
    control<QPushButton>(viewer, "copyText").click();
    // The copied account keeps its CR LF line ends, unlike the LF form shown on screen.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("読み込みの記録\r\n2025年の症例：3件\r\n"));

    control<QPushButton>(viewer, "saveText").click();  // cancelled in the chooser
    QVERIFY(!QFile::exists(path));
    control<QPushButton>(viewer, "saveText").click();
    const QList<ScriptedDialogs::Call> choosers = dialogs.callsOf(ScriptedDialogs::Kind::saveFile);
    QCOMPARE(choosers.size(), 2);
    // The suggested name is the account's first line plus ".txt", so 読み込みの記録 becomes 読み込みの記録.txt.
    QCOMPARE(choosers[0].choice.initialName, QStringLiteral("読み込みの記録.txt"));
    QCOMPARE(choosers[0].choice.defaultExtension, QStringLiteral("txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the UTF-8 byte order mark EF BB BF, then the account in UTF-8 with its CR LF
    // kept.
    QCOMPARE(file.readAll(),
             QByteArray("\xEF\xBB\xBF") + QStringLiteral("読み込みの記録\r\n2025年の症例：3件\r\n").toUtf8());
    // A save that succeeds shows no message.
    QVERIFY(dialogs.callsOf(ScriptedDialogs::Kind::message).isEmpty());
}

void ReportViewerTest::aFailedSaveOfTheTextSaysWhy() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    dialogs.fileAnswers = {folder.path()};  // a folder: no file can be written there
    CReportDlg viewer(nullptr, &dialogs);
    viewer.setText(QStringLiteral("A_B\r\n"));
    viewer.show();
    control<QPushButton>(viewer, "saveText").click();
    const QList<ScriptedDialogs::Call> messages = dialogs.callsOf(ScriptedDialogs::Kind::message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, MessageIcon::error);
    // The error message starts with a fixed sentence and a newline, followed by the path that
    // could not be written.
    QVERIFY(messages[0].text.startsWith(QStringLiteral("テキストファイルを保存できませんでした。\n") + folder.path()));
    // The failed save leaves the chosen folder as a folder.
    QVERIFY(QFileInfo(folder.path()).isDir());
}

QTEST_MAIN(ReportViewerTest)
#include "tst_report_viewer.moc"

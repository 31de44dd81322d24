// SPDX-License-Identifier: MIT
// The problems window: the groups largest first, one table line per failing
// item, and the settings opened only for a value that a code table decides.

#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/problems_dlg.h"

using namespace pelka;
using namespace pelka::test;

// Checks the window that lists a run's data problems, built from one fixed RowProblems and driven
// through controls looked up by object name. The groups come from groupProblems over the details,
// the table holds one line per detail, and the text box shows the raw list. The settings button is
// enabled only when the chosen group or table row carries a code table, and clicking it closes the
// window with a request naming that table and value. Copy and save both use the text from
// problemsText, and the save goes through scripted dialogs so no real file dialog opens.
class ProblemsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsGroupsDetailsAndTheListAsTheyCame();
    void opensTheSettingsOnlyForAValueOfACodeTable();
    void theProblemsCanBeCopiedAndSavedAsText();
};

namespace {

RowProblems sample() {
    RowProblems p;
    p.list = u"エラーがあります\r\n1::性別\r\n2::性別:ASAPS\r\n";
    p.details = {{2, 1, u"性別", u"男", CodeTableId::sex},
                 {3, 2, u"性別", u"男", CodeTableId::sex},
                 {3, 2, u"ASAPS", u"9", CodeTableId::asaPs},
                 {4, 7, u"手術日", u"2025/13/01", std::nullopt}};
    // Derived from the details so the overview and the table cannot disagree.
    p.overview = groupProblems(p.details);
    return p;
}

}  // namespace

void ProblemsWindowTest::showsGroupsDetailsAndTheListAsTheyCame() {
    const RowProblems problems = sample();
    CProblemsDlg window(problems);
    window.show();

    const auto& groups = control<QListWidget>(window, "problemGroups");
    // Three groups for four details: the two sex rows merge, and that group of 2 rows comes first.
    // The date group is the last of the three.
    QCOMPARE(groups.count(), 3);
    QCOMPARE(groups.item(0)->text(),
             QStringLiteral("性別「男」: 2行 — 設定の「性別」のどの行の文字列とも一致しません"));
    QCOMPARE(groups.item(2)->text(), QStringLiteral("手術日「2025/13/01」: 1行 — 日付として読めません"));
    const auto& rows = control<QTableWidget>(window, "problemRows");
    // The table has one line per detail, not per group, so it has 4 lines.
    QCOMPARE(rows.rowCount(), 4);
    // Table row 2 is the third detail (the ASAPS one), with columns for line, patient number,
    // column name and value.
    QCOMPARE(rows.item(2, 0)->text(), QStringLiteral("3"));
    QCOMPARE(rows.item(2, 1)->text(), QStringLiteral("2"));
    QCOMPARE(rows.item(2, 2)->text(), QStringLiteral("ASAPS"));
    QCOMPARE(rows.item(2, 3)->text(), QStringLiteral("9"));
    // The CR LF pairs of the list appear as plain LF in the text box.
    QCOMPARE(control<QPlainTextEdit>(window, "errorList").toPlainText(),
             QStringLiteral("エラーがあります\n1::性別\n2::性別:ASAPS\n"));
}

void ProblemsWindowTest::opensTheSettingsOnlyForAValueOfACodeTable() {
    const RowProblems problems = sample();
    CProblemsDlg window(problems);
    window.show();
    auto& groups = control<QListWidget>(window, "problemGroups");
    auto& rows = control<QTableWidget>(window, "problemRows");
    auto& open = control<QPushButton>(window, "openSettings");

    // Group 0 is the sex group, whose details name the sex table.
    QVERIFY(open.isEnabled());  // the largest group is chosen at first
    groups.setCurrentRow(2);    // the date: no table decides it
    QVERIFY(!open.isEnabled());
    // Choosing the ASAPS table row enables the button again even though the date group is still
    // current, so the row decides here.
    rows.selectRow(2);
    QVERIFY(open.isEnabled());
    QTest::mouseClick(&open, Qt::LeftButton);

    // The click closes the window, and the request carries the selected row's table and value, not
    // the sex group's.
    QVERIFY(!window.isVisible());
    QVERIFY(window.settingsRequest().has_value());
    QCOMPARE(window.settingsRequest()->table, CodeTableId::asaPs);
    QCOMPARE(window.settingsRequest()->value, u"9");
}

// The list, the overview and the rows, as the command line prints them.
void ProblemsWindowTest::theProblemsCanBeCopiedAndSavedAsText() {
    const RowProblems problems = sample();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("problems.txt"));
    ScriptedDialogs dialogs;
    dialogs.fileAnswers = {path};
    // The scripted dialogs answer the save dialog with `path`.
    CProblemsDlg window(problems, nullptr, &dialogs);
    window.show();
    const QString expected = QString::fromStdU16String(problemsText(problems));
    // Guards against an empty or trivial expected text: it must hold the ASAPS detail line in its
    // printed form.
    QVERIFY(expected.contains(QStringLiteral("3行目　患者番号 2　ASAPS「9」")));

    control<QPushButton>(window, "copyText").click();
    QCOMPARE(QApplication::clipboard()->text(), expected);
    control<QPushButton>(window, "saveText").click();
    QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::saveFile).at(0).choice.initialName,
             QStringLiteral("データの問題.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file is the clipboard text in UTF-8 with a leading byte order mark.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

QTEST_MAIN(ProblemsWindowTest)
#include "tst_problems_window.moc"

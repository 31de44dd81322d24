// The report viewer: CR LF lines shown one per line, read-only, with the
// run's account above the report.

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/ui/widget_lookup.h"
#include "ui/report_dlg.h"

using namespace pelka;
using namespace pelka::test;

class ReportViewerTest : public QObject {
    Q_OBJECT

private slots:
    void showsOneLinePerCrLfLine_data();
    void showsOneLinePerCrLfLine();
    void readOnlyCopyableAndEnterPressesOk();
    void showsTheAccountAboveTheReportOnlyWhenThereIsOne();
};

void ReportViewerTest::showsOneLinePerCrLfLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("report lines") << QStringLiteral("A_B\r\n1_2\r\n") << QStringList{"A_B", "1_2", ""};
    QTest::newRow("no line end") << QStringLiteral("エラーがあります") << QStringList{"エラーがあります"};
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
    QCOMPARE(field.toPlainText().split(u'\n'), lines);
    QCOMPARE(field.document()->blockCount(), lines.size());
    QCOMPARE(field.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// What a user types in the viewer could never reach the file, so nothing
// is taken: the field is read-only, copying works, and Enter presses OK.
void ReportViewerTest::readOnlyCopyableAndEnterPressesOk() {
    const QString text = QStringLiteral("A_B\r\n1_2\r\n");
    CReportDlg viewer;
    viewer.setText(text);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    auto& field = control<QPlainTextEdit>(viewer, "reportText");
    QVERIFY(field.hasFocus());
    field.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&field, QStringLiteral("X"));
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.toPlainText(), QStringLiteral("A_B\n1_2\n"));

    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A_B\n1_2\n"));

    QTest::keyClick(&field, Qt::Key_Return);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

void ReportViewerTest::showsTheAccountAboveTheReportOnlyWhenThereIsOne() {
    for (const QString& account : {QStringLiteral("読み込みの記録\r\n2025年の症例：3件\r\n"), QString()}) {
        CReportDlg viewer;
        viewer.setText(QStringLiteral("A_B\r\n"));
        viewer.setAccount(account);
        viewer.show();
        const auto& pane = control<QPlainTextEdit>(viewer, "runAccount");
        QCOMPARE(pane.isVisible(), !account.isEmpty());
        QVERIFY(pane.isReadOnly());
        if (!account.isEmpty()) QCOMPARE(pane.toPlainText(), QStringLiteral("読み込みの記録\n2025年の症例：3件\n"));
    }
}

QTEST_MAIN(ReportViewerTest)
#include "tst_report_viewer.moc"

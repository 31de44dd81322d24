// The report viewer: CR LF lines shown one per line, edits taken by "OK" into
// the viewer's own text only.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/ui/widget_lookup.h"
#include "ui/report_viewer.h"

using namespace pelka;
using namespace pelka::test;

class ReportViewerTest : public QObject {
    Q_OBJECT

private slots:
    void showsOneLinePerCrLfLine_data();
    void showsOneLinePerCrLfLine();
    void okTakesTheEditsAndEscapeDoesNot();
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

void ReportViewerTest::okTakesTheEditsAndEscapeDoesNot() {
    const QString text = QStringLiteral("A_B\r\n1_2\r\n");
    for (const bool ok : {true, false}) {
        CReportDlg viewer;
        viewer.setText(text);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        auto& field = control<QPlainTextEdit>(viewer, "reportText");
        QVERIFY(!field.isReadOnly());
        field.moveCursor(QTextCursor::Start);
        QTest::keyClicks(&field, QStringLiteral("X"));

        if (ok) {
            auto* button = viewer.findChild<QPushButton*>();
            QVERIFY(button != nullptr && button->isDefault());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(&viewer, Qt::Key_Escape);
        }

        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.text(), ok ? QStringLiteral("XA_B\r\n1_2\r\n") : text);
    }
}

QTEST_MAIN(ReportViewerTest)
#include "tst_report_viewer.moc"

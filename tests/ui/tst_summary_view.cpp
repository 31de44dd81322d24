// SPDX-License-Identifier: MIT
// The year's summary in the report viewer: the survey's tables from the
// report's bytes, last year beside them, a PDF page; and the main window's
// way to an existing report file. Files and answers go through the dialog
// seam.

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "tests/report/report_check_support.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/pelka_book_dlg.h"
#include "ui/report_dlg.h"
#include "ui/summary_view.h"

using namespace pelka;
using namespace pelka::test;
using Kind = ScriptedDialogs::Kind;

namespace {

// Builds report bytes for the year 2025 from the example CSV of cases through
// test_support::reportOf; every test here reads or writes this same report, and its age table
// totals 30 men and 20 women, 50 cases.
std::string sampleReport() {
    return test_support::reportOf(
        test_support::readBytes(std::filesystem::path(PELKA_EXAMPLES_DIR) / "cases_with_incidents_2025.csv"), 2025);
}

// Last year: the sample's first twenty cases, as cases of 2024.
std::string lastYearReport() {
    // Keeps at most 21 CRLF-ended lines of the CSV, which the comparison test counts as 20 cases
    // in the age total. A last line without a CRLF is never taken, because the loop stops when
    // find fails.
    const std::string cases =
        test_support::readBytes(std::filesystem::path(PELKA_EXAMPLES_DIR) / "cases_with_incidents_2025.csv");
    std::string lines;
    std::size_t count = 0;
    // The count is checked before find, so the loop stops after the 21st line without searching
    // further; end is set inside the condition and start moves two bytes past each CRLF.
    for (std::size_t start = 0, end; count < 21 && (end = cases.find("\r\n", start)) != std::string::npos;
         start = end + 2, ++count) {
        std::string line = cases.substr(start, end - start);
        // Only the first ",2025/" on a line becomes ",2024/", so each case falls in 2024 and
        // reportOf below accepts it for that year.
        if (const std::size_t at = line.find(",2025/"); at != std::string::npos) line.replace(at, 6, ",2024/");
        lines += line + "\r\n";
    }
    return test_support::reportOf(lines, 2024);
}

// A failed open fails the test through QVERIFY, which returns only from this helper; the calling
// test then goes on and fails at its own later checks.
void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Gives an empty array when the file cannot be opened, so the PDF checks fail on their startsWith
// check and do not break.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each private slot is one test case, run by QTEST_MAIN below in the order declared.
class SummaryViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheSurveyTablesOfTheReport();
    void setsLastYearBesideAndPointsOutLargeChanges();
    void savesAnA4PdfThatCarriesItsFonts();
    void theViewerShowsTheSummaryInATabBesideTheText();
    void theMainWindowOpensAReportFileWithItsCheck();
};

void SummaryViewTest::showsTheSurveyTablesOfTheReport() {
    ScriptedDialogs dialogs;
    // No monthly counts are passed, so the view must not show a table per month, and building it
    // must ask no dialog.
    CSummaryView view(dialogs, readReport(sampleReport()), 2025);
    const QString text = control<QTextBrowser>(view, "summaryText").toPlainText();
    for (const QString& part : {QStringLiteral("報告ファイルの集計（2025年）"), QStringLiteral("年齢区分・性別"),
                                QStringLiteral("ＡＳＡ-ＰＳ"), QStringLiteral("手術部位"), QStringLiteral("体位"),
                                QStringLiteral("麻酔法"), QStringLiteral("偶発症の種類"), QStringLiteral("転帰"),
                                QStringLiteral("偶発症の原因"), QStringLiteral("病床数")})
        QVERIFY2(text.contains(part), qPrintable(part));
    // The age table's total: 30 men, 20 women, 50 cases.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("計\\s+30\\s+20\\s+50"))), qPrintable(text));
    // No last year was set, so no comparison text may appear.
    QVERIFY(!text.contains(QStringLiteral("前年")));
    QVERIFY(!text.contains(QStringLiteral("月別の症例数")));  // a report file holds no dates
    QVERIFY(dialogs.calls.isEmpty());

    // After a run, the cases per month, with a month that has none.
    CSummaryView afterRun(dialogs, readReport(sampleReport()), 2025,
                          std::array<std::int64_t, 12>{5, 4, 0, 4, 4, 4, 5, 4, 4, 4, 4, 8});
    // Index 0 of the array is January, so the zero at index 2 yields the note about March, and the
    // regex finds January's row with 5 cases.
    const QString runText = control<QTextBrowser>(afterRun, "summaryText").toPlainText();
    QVERIFY2(runText.contains(QStringLiteral("3月の症例がありません。")), qPrintable(runText));
    QVERIFY(runText.contains(QRegularExpression(QStringLiteral("月別の症例数\\s+区分\\s+症例数\\s+1月\\s+5"))));
}

void SummaryViewTest::setsLastYearBesideAndPointsOutLargeChanges() {
    QTemporaryDir folder;
    // The name says 2025 but the cases are of 2024; the heading checked below shows this name with
    // 2024, so the year comes from the file's contents and not from its name.
    const QString last = folder.filePath(QStringLiteral("RID2025.txt"));
    writeFile(last, lastYearReport());
    ScriptedDialogs dialogs;
    // Answers are used in order: the first click gets nullopt, a cancel, and the second gets the
    // file.
    dialogs.fileAnswers = {std::nullopt, last};
    CSummaryView view(dialogs, readReport(sampleReport()), 2025);
    auto& compare = control<QPushButton>(view, "compareLastYear");
    QCOMPARE(compare.text(), QStringLiteral("前年の報告ファイルと比べる…"));
    QTest::mouseClick(&compare, Qt::LeftButton);  // cancelled: nothing changes
    QVERIFY(!control<QTextBrowser>(view, "summaryText").toPlainText().contains(QStringLiteral("前年")));
    QTest::mouseClick(&compare, Qt::LeftButton);
    // Both clicks opened the file dialog, the cancelled one included.
    QCOMPARE(dialogs.callsOf(Kind::openFile).size(), 2);
    QCOMPARE(dialogs.callsOf(Kind::openFile)[1].choice.defaultExtension, QStringLiteral("txt"));
    QVERIFY(dialogs.messageTexts().isEmpty());  // last year's report passes its check
    const QString text = control<QTextBrowser>(view, "summaryText").toPlainText();
    QVERIFY2(text.contains(QStringLiteral("前年（2024年）との比較：RID2025.txt")), qPrintable(text));
    // 20 to 50 is a change of 30, and 30/20 = 1.5 is above one third, so the total is flagged.
    QVERIFY(
        text.contains(QStringLiteral("症例数の合計が前年の20件から50件に変わりました（3分の1を超える変化です）。")));
    QVERIFY(text.contains(QStringLiteral("2025年")) && text.contains(QStringLiteral("2024年")));
    // Columns are this year, last year, then the difference: 50, 20, +30.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("計\\s+50\\s+20\\s+\\+30"))));
    QVERIFY(text.contains(QStringLiteral("大きな変化")));

    // A file that is no report: told, and compared as far as it goes.
    const QString broken = folder.filePath(QStringLiteral("other.txt"));
    writeFile(broken, "not a report\r\n");
    dialogs.fileAnswers = {broken};
    QTest::mouseClick(&compare, Qt::LeftButton);
    // Messages add up over the test; none came before, so exactly one means the bad file raised a
    // single message.
    QCOMPARE(dialogs.messageTexts().size(), 1);
    QVERIFY(
        dialogs.messageTexts()[0].startsWith(QStringLiteral("前年の報告ファイルに問題があります。そのまま比べます。")));
    QVERIFY(
        dialogs.messageTexts()[0].contains(QStringLiteral("1行目：集計の項目名の行が報告ファイルの形式と違います")));
}

void SummaryViewTest::savesAnA4PdfThatCarriesItsFonts() {
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("集計2025.pdf"));
    ScriptedDialogs dialogs;
    // Choosing this path stands for the user's answer to the save dialog; the initial name
    // offered, 集計2025.pdf, takes its year from the view.
    dialogs.fileAnswers = {pdf};
    CSummaryView view(dialogs, readReport(sampleReport()), 2025);
    auto& save = control<QPushButton>(view, "savePdf");
    QCOMPARE(save.text(), QStringLiteral("PDFに保存…"));
    QTest::mouseClick(&save, Qt::LeftButton);
    QCOMPARE(dialogs.callsOf(Kind::saveFile).size(), 1);
    const FileChoice choice = dialogs.callsOf(Kind::saveFile)[0].choice;
    QCOMPARE(choice.initialName, QStringLiteral("集計2025.pdf"));
    QCOMPARE(choice.defaultExtension, QStringLiteral("pdf"));
    QVERIFY(dialogs.messageTexts().isEmpty());
    const QByteArray bytes = readFile(pdf);
    QVERIFY(bytes.startsWith("%PDF-"));
    // /FontFile2 is the PDF key for an embedded TrueType font program.
    QVERIFY2(bytes.contains("/FontFile2"), "the fonts are embedded");
    // A4 portrait: 595 x 842 points.
    QVERIFY2(bytes.contains("/MediaBox [0 0 595 842]") || bytes.contains("/MediaBox [0 0 595."),
             bytes.mid(bytes.indexOf("/MediaBox"), 40).constData());

    // A file that cannot be written is told.
    dialogs.fileAnswers = {folder.filePath(QStringLiteral("no-such-folder/集計.pdf"))};
    // The folder does not exist, so writing fails and gives the first message of this test.
    QTest::mouseClick(&save, Qt::LeftButton);
    QCOMPARE(dialogs.messageTexts().size(), 1);
    QVERIFY(dialogs.messageTexts()[0].startsWith(QStringLiteral("PDFファイルを保存できませんでした。")));
}

void SummaryViewTest::theViewerShowsTheSummaryInATabBesideTheText() {
    ScriptedDialogs dialogs;
    CReportDlg viewer;
    viewer.setText(QStringLiteral("A_B\r\n"));
    // The summary goes into its own tab, while the text set above stays in the first tab.
    viewer.addSummaryTab(new CSummaryView(dialogs, readReport(sampleReport()), 2025));
    viewer.show();
    auto& tabs = control<QTabWidget>(viewer, "reportTabs");
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(tabs.tabText(0), QStringLiteral("報告ファイル"));
    QCOMPARE(tabs.tabText(1), QStringLiteral("集計"));
    // The second tab holds the same summaryText browser that the other tests read.
    QVERIFY(tabs.widget(1)->findChild<QTextBrowser*>(QStringLiteral("summaryText")) != nullptr);
}

void SummaryViewTest::theMainWindowOpensAReportFileWithItsCheck() {
    QTemporaryDir folder;
    // The name's year does not match the contents; the check below still finds no problem, so the
    // name is not compared with the cases' year.
    const QString path = folder.filePath(QStringLiteral("RID2026.txt"));
    std::string bytes = sampleReport();
    writeFile(path, bytes);
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    auto& check = control<QPushButton>(window, "checkReportFile");
    QCOMPARE(check.text(), QStringLiteral("報告ファイルを確認…"));
    dialogs.fileAnswers = {path};
    QTest::mouseClick(&check, Qt::LeftButton);
    QCOMPARE(dialogs.callsOf(Kind::report).size(), 1);
    QVERIFY(dialogs.callsOf(Kind::report)[0].account.endsWith(
        QStringLiteral("この報告ファイルに問題は見つかりませんでした。")));
    // The text shown is the file itself, which begins with its header line.
    QVERIFY(dialogs.callsOf(Kind::report)[0].text.startsWith(QStringLiteral("HOSPITAL_LOCATION_")));

    std::size_t line4 = 0;
    // Each pass moves past one CRLF; after three passes line4 is the first byte of the fourth
    // line, the first case.
    for (int line = 0; line < 3; ++line) line4 = bytes.find("\r\n", line4) + 2;
    // Z is not a code in the age class table, so the second check must name it with its line and
    // the AGE field.
    bytes.replace(line4, 1, "Z");  // the age class of the first case
    writeFile(path, bytes);
    dialogs.fileAnswers = {path};
    QTest::mouseClick(&check, Qt::LeftButton);
    QCOMPARE(dialogs.callsOf(Kind::report).size(), 2);
    const QString account = dialogs.callsOf(Kind::report)[1].account;
    QVERIFY2(account.contains(QStringLiteral("この報告ファイルには次の問題があります。")), qPrintable(account));
    QVERIFY2(
        account.contains(QRegularExpression(QStringLiteral("\\d+行目 AGE：「Z」は「年齢区分」の表にない符号です"))),
        qPrintable(account));
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SummaryViewTest)
#include "tst_summary_view.moc"

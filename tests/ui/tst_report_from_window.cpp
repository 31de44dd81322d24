// A report run started from the main window, with scripted answers: the
// dialogs it opens, what it writes, and the wait cursor around it.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "text/cp932.h"
#include "ui/main_window.h"
#include "ui/report_viewer.h"
#include "ui/settings_editor.h"

using namespace pelka;
using namespace pelka::test;
using Kind = ScriptedDialogs::Kind;

namespace {

const QString kNoIncident = QString(20, u',');

// A case line spelled as the built-in defaults expect, in single-file mode
// with an empty incident block; its remark tells it apart in the report.
QString caseLine(const QString& number, const QString& date, const QString& remark) {
    return number + u',' + date +
           QStringLiteral(",E: ～65歳,M: 男性,2E,a: 脳神経・脳血管,2: 開頭,1: 仰臥位,A: 全身麻酔（吸入）,,,,"
                          "0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,,0,1:g(ml),") +
           remark + kNoIncident;
}

QByteArray cp932(const QString& text) {
    const std::string bytes = text::encodeCp932(text.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window with its fields filled in for the cases of 2011 in `folder`.
struct ReadyWindow {
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window{dialogs};
    QString casesPath;
    QString reportPath;

    explicit ReadyWindow(const QString& folder)
        : casesPath(folder + QStringLiteral("/cases.csv")), reportPath(folder + QStringLiteral("/RID2012.txt")) {
        const QString lines = QStringLiteral("患者番号,手術日,年齢\r\n") + caseLine("11", "2011/04/01", "case11") +
                              QStringLiteral("\r\n") + caseLine("12", "2011/12/31", "case12") + QStringLiteral("\r\n") +
                              caseLine("10", "2010/06/01", "case10") + QStringLiteral("\r\n");
        writeBytes(casesPath, cp932(lines));
        window.show();
        control<QLineEdit>(window, "patientFilePath").setText(casesPath);
        control<QLineEdit>(window, "surveyYear").setText(QStringLiteral("2011"));
        control<QComboBox>(window, "hospitalType").setCurrentIndex(1);
        control<QComboBox>(window, "location").setCurrentIndex(4);
        control<QLineEdit>(window, "beds").setText(QStringLiteral("500"));
    }

    void makeReport() { QTest::mouseClick(&control<QPushButton>(window, "makeReport"), Qt::LeftButton); }

    QList<Kind> kinds() const {
        QList<Kind> seen;
        for (const ScriptedDialogs::Call& call : dialogs.calls) seen.append(call.kind);
        return seen;
    }
};

}  // namespace

class ReportFromWindowTest : public QObject {
    Q_OBJECT

private slots:
    void wholeRunWritesWhatTheViewerShowedWhateverWasEditedThere();
    void cancelledSaveShowsReportThenSaysSo();
    void stoppedRunTellsWithTheWindowsTitle();
    void savedReportIsNamedInTheWindowAndItsFolderRemembered();
    void tabChosenInTheEditorSplitsTheCaseFile();
};

void ReportFromWindowTest::wholeRunWritesWhatTheViewerShowedWhateverWasEditedThere() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    ready.dialogs.fileAnswers = {ready.reportPath};
    QString editedInViewer;
    ready.dialogs.reportViewer = [&](QWidget* parent, const QString& text) {
        CReportDlg viewer(parent);
        viewer.setText(text);
        whenModalShown<CReportDlg>([](CReportDlg& shown) {
            auto& field = control<QPlainTextEdit>(shown, "reportText");
            field.moveCursor(QTextCursor::Start);
            QTest::keyClicks(&field, QStringLiteral("EDITED_"));
            shown.accept();
        });
        viewer.exec();
        editedInViewer = viewer.text();
    };

    ready.makeReport();

    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile}));
    const QString shown = ready.dialogs.calls[0].text;
    QVERIFY(editedInViewer.startsWith(QStringLiteral("EDITED_")));
    const FileChoice& choice = ready.dialogs.calls[1].choice;
    QCOMPARE(choice.initialName, QStringLiteral("RID2012.txt"));
    QCOMPARE(choice.defaultExtension, QStringLiteral("txt"));
    QCOMPARE(choice.filter, QStringLiteral("テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||"));

    const QByteArray written = readBytes(ready.reportPath);
    QCOMPARE(written, cp932(shown));
    QVERIFY(!written.contains("EDITED"));
    QCOMPARE(written.count("\r\n"), 3 + 2);  // three fixed lines and the two cases of 2011
    QVERIFY(written.contains("_case11_\r\n") && written.contains("_case12_\r\n") && !written.contains("case10"));

    QCOMPARE(ready.window.settings().hospital.beds, u"500");
    for (const ScriptedDialogs::Call& call : ready.dialogs.calls) QVERIFY(!call.underWaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void ReportFromWindowTest::cancelledSaveShowsReportThenSaysSo() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    ready.dialogs.fileAnswers = {std::nullopt};

    ready.makeReport();

    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile, Kind::message}));
    QCOMPARE(ready.dialogs.calls[2].caption, QStringLiteral("pelka_book"));
    QCOMPARE(ready.dialogs.calls[2].text, QStringLiteral("ファイルを出力せずに終了しました。"));
    QVERIFY(!QFile::exists(ready.reportPath));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void ReportFromWindowTest::stoppedRunTellsWithTheWindowsTitle() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    QVERIFY(QFile::remove(ready.casesPath));

    ready.makeReport();

    QCOMPARE(ready.kinds(), QList<Kind>{Kind::message});
    QCOMPARE(ready.dialogs.calls[0].caption, QStringLiteral("pelka_book"));
    QCOMPARE(ready.dialogs.calls[0].text, QStringLiteral("患者データファイルを開くことができませんでした。\r\n") +
                                              ready.casesPath + QStringLiteral("（ファイルまたはフォルダーが見つかりません）"));
    QCOMPARE(ready.dialogs.calls[0].icon, MessageIcon::warning);
    QVERIFY(!ready.dialogs.calls[0].underWaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{});
}

// Two starts of the program with one configuration folder: the second
// proposes the folder of the report the first one saved.
void ReportFromWindowTest::savedReportIsNamedInTheWindowAndItsFolderRemembered() {
    FreshDataHome home;
    const QString reports = home.path() + QStringLiteral("/reports");
    QVERIFY(QDir().mkpath(reports));
    const QString saved = reports + QStringLiteral("/RID2012.txt");
    {
        ReadyWindow first(home.path());
        first.dialogs.fileAnswers = {saved};
        first.makeReport();
        QVERIFY(QFile::exists(saved));
        QVERIFY(first.dialogs.callsOf(Kind::saveFile).at(0).choice.initialFolder.isEmpty());
        QCOMPARE(control<QLabel>(first.window, "notice").text(), QStringLiteral("報告ファイルを保存しました: ") + saved);
        QPushButton& openFolder = control<QPushButton>(first.window, "openReportFolder");
        QVERIFY(openFolder.isVisible());
        QTest::mouseClick(&openFolder, Qt::LeftButton);
        QCOMPARE(first.dialogs.callsOf(Kind::openFolder).at(0).text, reports);
    }
    {
        ReadyWindow second(home.path());
        QVERIFY(control<QLabel>(second.window, "notice").text().isEmpty());
        QVERIFY(!control<QPushButton>(second.window, "openReportFolder").isVisible());
        second.dialogs.fileAnswers = {std::nullopt};
        second.makeReport();
        QCOMPARE(second.dialogs.callsOf(Kind::saveFile).at(0).choice.initialFolder, reports);
        QVERIFY2(control<QLabel>(second.window, "notice").text().isEmpty(), "a cancelled save is no saved report");
    }
    QVERIFY(QFile::exists(home.configPath() + QStringLiteral("/pelka_book/pelka_book.conf")));
    QVERIFY2(!QFile::exists(home.standardFile()), "the folder is no setting");
}

// Spreadsheet programs write their Unicode text as UTF-16 with TABs between
// the fields: chosen in the editor, the TAB reaches the reader.
void ReportFromWindowTest::tabChosenInTheEditorSplitsTheCaseFile() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    QString text = QStringLiteral("\uFEFF") + caseLine("11", "2011/04/01", "case11") + QStringLiteral("\r\n") +
                   caseLine("12", "2011/12/31", "case12") + QStringLiteral("\r\n");
    text.replace(u',', u'\t');
    QByteArray utf16;
    for (const QChar unit : text) utf16.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    writeBytes(ready.casesPath, utf16);

    auto ran = whenModalShown<CSettingDlg>([](CSettingDlg& editor) {
        control<QComboBox>(editor, "dataEncoding").setCurrentIndex(1);
        control<QComboBox>(editor, "delimiter").setCurrentIndex(1);
        QTest::mouseClick(&control<QPushButton>(editor, "ok"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>(ready.window, "editSettings"), Qt::LeftButton);
    QVERIFY(*ran);
    QCOMPARE(ready.window.settings().delimiter, u"\t");

    ready.dialogs.fileAnswers = {ready.reportPath};
    ready.makeReport();

    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile}));
    const QByteArray written = readBytes(ready.reportPath);
    QVERIFY(written.contains("_case11_\r\n") && written.contains("_case12_\r\n"));
}

QTEST_MAIN(ReportFromWindowTest)
#include "tst_report_from_window.moc"

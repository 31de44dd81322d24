// SPDX-License-Identifier: MIT
// A report run started from the main window, with scripted answers: the
// dialogs it opens, what it writes, and the wait cursor around it.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/file_bytes.h"
#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/pelka_book_dlg.h"
#include "ui/report_dlg.h"
#include "ui/setting_dlg.h"

using namespace pelka;
using namespace pelka::test;
using Kind = ScriptedDialogs::Kind;

namespace {

// Runs whole report runs from the main window, with ScriptedDialogs answering every dialog and
// recording each call's kind, text, account, choice and whether it came under the wait cursor.
// Each test gets its own configuration folder from FreshDataHome and fills a ReadyWindow, which
// writes a Shift-JIS case file with a header, two cases of 2011 and one of 2010. The test then
// clicks makeReport and checks the order of dialog kinds, their texts, the bytes written, the
// notice label and the cursor. The settings editor is a real modal dialog handled through
// whenModalShown, not a scripted one. kNoIncident is 20 commas, an empty incident block appended
// after the remark field.
const QString kNoIncident = QString(20, u',');

// A case line spelled as the built-in defaults expect, in single-file mode
// with an empty incident block; its remark tells it apart in the report.
QString caseLine(const QString& number, const QString& date, const QString& remark) {
    // The remark is the last field before the incident block, and the report shows it between
    // underscores ("_case11_"), which lets a test tell which cases were written.
    return number + u',' + date +
           QStringLiteral(
               ",E: ～65歳,M: 男性,2E,a: 脳神経・脳血管,2: 開頭,1: 仰臥位,A: 全身麻酔（吸入）,,,,"
               "0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,,0,1:g(ml),") +
           remark + kNoIncident;
}

// A window with its fields filled in for the cases of 2011 in `folder`.
struct ReadyWindow {
    // Declared before `window` because the window is built with a reference to it, and members are
    // initialised in declaration order.
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window{dialogs};
    QString casesPath;
    QString reportPath;

    // RID2012.txt is the name the window proposes for survey year 2011, and the file holds four
    // lines: the header, the cases 11 and 12 of 2011, and case 10 of 2010.
    explicit ReadyWindow(const QString& folder)
        : casesPath(folder + QStringLiteral("/cases.csv")), reportPath(folder + QStringLiteral("/RID2012.txt")) {
        const QString lines = QStringLiteral("患者番号,手術日,年齢\r\n") + caseLine("11", "2011/04/01", "case11") +
                              QStringLiteral("\r\n") + caseLine("12", "2011/12/31", "case12") + QStringLiteral("\r\n") +
                              caseLine("10", "2010/06/01", "case10") + QStringLiteral("\r\n");
        // Encoded as cp932, matching the "Shift-JIS" reading the account reports.
        writeBytes(casesPath, cp932(lines));
        window.show();
        control<QLineEdit>(window, "patientFilePath").setText(casesPath);
        control<QLineEdit>(window, "surveyYear").setText(QStringLiteral("2011"));
        // With these list entries and the counts below, a run gets past the hospital checks, as
        // the whole-run test shows.
        control<QComboBox>(window, "hospitalType").setCurrentIndex(1);
        control<QComboBox>(window, "location").setCurrentIndex(4);
        const std::pair<const char*, const char*> counts[] = {{"beds", "500"},
                                                              {"annualOperations", "4000"},
                                                              {"stoppedCases", "0"},
                                                              {"fullTimeSpecialists", "3"},
                                                              {"fullTimeAnaesthetists", "5"},
                                                              {"partTimeAnaesthetists", "1.5"},
                                                              {"rotators", "2"}};
        // The values are ASCII, so fromLatin1 is enough. Each field is found by its object name.
        for (const auto& [name, value] : counts) control<QLineEdit>(window, name).setText(QString::fromLatin1(value));
    }

    // Replaces the whole case file: there is no header unless the caller passes one, and every
    // line, the last included, ends in CR LF.
    void writeCases(const QStringList& lines) {
        writeBytes(casesPath, cp932(lines.join(QStringLiteral("\r\n")) + "\r\n"));
    }

    // The dialogs are scripted, so the click returns only after the whole run has finished.
    void makeReport() { QTest::mouseClick(&control<QPushButton>(window, "makeReport"), Qt::LeftButton); }

    // The kinds of all recorded calls, in the order they were made, so a test can compare the
    // exact dialog sequence.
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
    void problemsComeBackRefreshedAfterTheEditor();
    void wholeRunWritesWhatTheViewerShowedBesideTheAccount();
    void cancelledSaveShowsReportThenSaysSo();
    void stoppedRunTellsWithTheWindowsTitle();
    void savedReportIsNamedInTheWindowAndItsFolderRemembered();
    void tabChosenInTheEditorSplitsTheCaseFile();
    void failedYearCommitEndsTheRunKeepingWhatWasTyped();
    void fullWidthNumbersAreWrittenInAscii();
    void hospitalValuesThatCannotBeReportedEndTheRun_data();
    void hospitalValuesThatCannotBeReportedEndTheRun();
    void leftOutDataLetsTheUserGoBackBeforeTheSave_data();
    void leftOutDataLetsTheUserGoBackBeforeTheSave();
    void aYearWithoutCasesAsksNamingTheLikelyCause();
    void problemsWindowOpensTheSettingsAtTheTableConcerned();
};

void ReportFromWindowTest::wholeRunWritesWhatTheViewerShowedBesideTheAccount() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    ready.dialogs.fileAnswers = {ready.reportPath};

    ready.makeReport();

    // Without problems or questions, the run shows the report viewer first and then the save
    // dialog, and nothing else.
    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile}));
    const QString shown = ready.dialogs.calls[0].text;
    // Of the 4 lines read, the header and the 2010 case are excluded, which leaves 2 cases for
    // 2011 and no incidents.
    QCOMPARE(ready.dialogs.calls[0].account,
             QStringLiteral("読み込みの記録\r\n患者リストファイル：4行を読み込みました\r\n"
                            "  読み方：Shift-JIS、区切り文字「,」、行末 CR LF\r\n  除外：項目名の行 1行\r\n"
                            "  除外：他の年の症例 1行（2010年 1行）\r\n2011年の症例：2件\r\n"
                            "偶発症：0件を読み込み、0件を報告に記入しました\r\n"));
    const FileChoice& choice = ready.dialogs.calls[1].choice;
    QCOMPARE(choice.initialName, QStringLiteral("RID2012.txt"));
    QCOMPARE(choice.defaultExtension, QStringLiteral("txt"));
    QCOMPARE(choice.filter, QStringLiteral("テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||"));

    const QByteArray written = readBytes(ready.reportPath);
    // The file is exactly the viewer text in cp932, so what was shown is what was saved.
    QCOMPARE(written, cp932(shown));
    // Two CR LF per case would break this count, so each case takes one line.
    QCOMPARE(written.count("\r\n"), 3 + 2);  // three fixed lines and the two cases of 2011
    QVERIFY(written.contains("_case11_\r\n") && written.contains("_case12_\r\n") && !written.contains("case10"));

    // The run commits the typed hospital values into the settings.
    QCOMPARE(ready.window.settings().hospital.beds, u"500");
    // No dialog opens under the wait cursor, and the override cursor is gone once the run ends.
    for (const ScriptedDialogs::Call& call : ready.dialogs.calls) QVERIFY(!call.underWaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void ReportFromWindowTest::cancelledSaveShowsReportThenSaysSo() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    // nullopt is how the script cancels the save dialog.
    ready.dialogs.fileAnswers = {std::nullopt};

    ready.makeReport();

    // After a cancelled save, a message under the window's title says the report was not saved.
    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile, Kind::message}));
    QCOMPARE(ready.dialogs.calls[2].caption, QStringLiteral("pelka_book"));
    QCOMPARE(ready.dialogs.calls[2].text, QStringLiteral("報告ファイルは保存しませんでした。"));
    QVERIFY(!QFile::exists(ready.reportPath));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void ReportFromWindowTest::stoppedRunTellsWithTheWindowsTitle() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    // A missing case file stops the run before any report.
    QVERIFY(QFile::remove(ready.casesPath));

    ready.makeReport();

    QCOMPARE(ready.kinds(), QList<Kind>{Kind::message});
    QCOMPARE(ready.dialogs.calls[0].caption, QStringLiteral("pelka_book"));
    // The message ends with the file path and the reason the file could not be opened.
    QCOMPARE(ready.dialogs.calls[0].text, QStringLiteral("患者リストファイルを開くことができませんでした。\r\n") +
                                              ready.casesPath +
                                              QStringLiteral("（ファイルまたはフォルダーが見つかりません）"));
    QCOMPARE(ready.dialogs.calls[0].icon, MessageIcon::warning);
    QVERIFY(!ready.dialogs.calls[0].underWaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // No report, preferences or other file is left at the top of the folder once the case file is
    // gone.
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
        // On the first save no folder is remembered, so none is proposed.
        QVERIFY(first.dialogs.callsOf(Kind::saveFile).at(0).choice.initialFolder.isEmpty());
        QCOMPARE(control<QLabel>(first.window, "notice").text(),
                 QStringLiteral("報告ファイルを保存しました: ") + shownPath(saved));
        QPushButton& openFolder = control<QPushButton>(first.window, "openReportFolder");
        QVERIFY(openFolder.isVisible());
        QTest::mouseClick(&openFolder, Qt::LeftButton);
        // The open-folder button asks the dialogs to open the folder of the saved report, not the
        // report itself.
        QCOMPARE(first.dialogs.callsOf(Kind::openFolder).at(0).text, reports);

        // A later save that fails, or is cancelled, says so, and the older
        // report is no longer named nor its folder offered.
        const QString unwritable = home.path() + QStringLiteral("/missing folder/RID2012.txt");
        first.dialogs.fileAnswers = {unwritable};
        first.makeReport();
        QCOMPARE(control<QLabel>(first.window, "notice").text(),
                 QStringLiteral("報告ファイルを保存できませんでした: ") + shownPath(unwritable));
        // After the failed save the button is hidden, because it would still point at the older
        // report.
        QVERIFY(!openFolder.isVisible());
        first.dialogs.fileAnswers = {saved};
        first.makeReport();
        QVERIFY(openFolder.isVisible());
        first.dialogs.fileAnswers = {std::nullopt};
        // A cancelled save also hides the button and gives its own notice text.
        first.makeReport();
        QCOMPARE(control<QLabel>(first.window, "notice").text(),
                 QStringLiteral("報告ファイルは保存しませんでした（保存先の選択を取り消しました）"));
        QVERIFY(!openFolder.isVisible());
    }
    {
        ReadyWindow second(home.path());
        // The notice and the button do not carry over into a new window.
        QVERIFY(control<QLabel>(second.window, "notice").text().isEmpty());
        QVERIFY(!control<QPushButton>(second.window, "openReportFolder").isVisible());
        second.dialogs.fileAnswers = {std::nullopt};
        second.makeReport();
        // The second window proposes the folder of the first window's last successful save.
        QCOMPARE(second.dialogs.callsOf(Kind::saveFile).at(0).choice.initialFolder, reports);
        QCOMPARE(control<QLabel>(second.window, "notice").text(),
                 QStringLiteral("報告ファイルは保存しませんでした（保存先の選択を取り消しました）"));
    }
    // The folder is remembered in the preferences file, while the standard settings file is never
    // written.
    QVERIFY(QFile::exists(home.preferencesFile()));
    QVERIFY2(!QFile::exists(home.standardFile()), "the folder is no setting");
}

// Spreadsheet programs write their Unicode text as UTF-16 with TABs between
// the fields: chosen in the editor, the TAB reaches the reader.
void ReportFromWindowTest::tabChosenInTheEditorSplitsTheCaseFile() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    QString text = QStringLiteral("\uFEFF") + caseLine("11", "2011/04/01", "case11") + QStringLiteral("\r\n") +
                   caseLine("12", "2011/12/31", "case12") + QStringLiteral("\r\n");
    // Every comma becomes a TAB, including the 20 of the empty incident block. There is no header
    // line here.
    text.replace(u',', u'\t');
    QByteArray utf16;
    // UTF-16 little-endian, low byte first. All characters here fit in one UTF-16 unit, and the
    // leading U+FEFF becomes the byte order mark.
    for (const QChar unit : text) utf16.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    writeBytes(ready.casesPath, utf16);

    // Runs when the editor opens modally. Index 1 of each list gives the TAB delimiter checked
    // below and a reading under which both cases are found.
    auto ran = whenModalShown<CSettingDlg>([](CSettingDlg& editor) {
        control<QComboBox>(editor, "dataEncoding").setCurrentIndex(1);
        control<QComboBox>(editor, "delimiter").setCurrentIndex(1);
        QTest::mouseClick(&control<QPushButton>(editor, "ok"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>(ready.window, "editSettings"), Qt::LeftButton);
    // `ran` is set only if the editor was actually shown and handled.
    QVERIFY(*ran);
    QCOMPARE(ready.window.settings().delimiter, u"\t");

    ready.dialogs.fileAnswers = {ready.reportPath};
    ready.makeReport();

    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile}));
    const QByteArray written = readBytes(ready.reportPath);
    // Both cases are found, so the TAB split the UTF-16 fields.
    QVERIFY(written.contains("_case11_\r\n") && written.contains("_case12_\r\n"));
}

// "abc" in the year: the message, and nothing else. No run on the values of
// an earlier commit, and the fields keep what the user typed.
void ReportFromWindowTest::failedYearCommitEndsTheRunKeepingWhatWasTyped() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    ready.dialogs.fileAnswers = {std::nullopt};
    // The first run is cancelled at the save, but it has already committed year 2011 and 500 beds.
    ready.makeReport();  // a first run takes 500 beds and 2011 into the model
    // Clearing the calls makes kinds() cover only the second run.
    ready.dialogs.calls.clear();
    control<QLineEdit>(ready.window, "surveyYear").setText(QStringLiteral("abc"));
    control<QLineEdit>(ready.window, "beds").setText(QStringLiteral("999"));

    ready.makeReport();

    QCOMPARE(ready.kinds(), QList<Kind>{Kind::message});
    QCOMPARE(ready.dialogs.calls[0].text,
             QStringLiteral("「作成する報告ファイルの年」には年を数字で入力してください。"));
    QCOMPARE(control<QLineEdit>(ready.window, "surveyYear").text(), QStringLiteral("abc"));
    QCOMPARE(control<QLineEdit>(ready.window, "beds").text(), QStringLiteral("999"));
    // The failed year ends the run before any value is committed, so 999 beds never reaches the
    // settings.
    QCOMPARE(ready.window.settings().hospital.beds, u"500");
    QVERIFY(!QFile::exists(ready.reportPath));
}

// As a Japanese input method types them: full-width digits, point and year.
void ReportFromWindowTest::fullWidthNumbersAreWrittenInAscii() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    control<QLineEdit>(ready.window, "surveyYear").setText(QStringLiteral("２０１１"));
    control<QLineEdit>(ready.window, "beds").setText(QStringLiteral("４５０"));
    control<QLineEdit>(ready.window, "fullTimeSpecialists").setText(QStringLiteral("３"));
    control<QLineEdit>(ready.window, "partTimeAnaesthetists").setText(QStringLiteral("１．５"));
    ready.dialogs.fileAnswers = {ready.reportPath};

    ready.makeReport();

    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::report, Kind::saveFile}));
    // The full-width "２０１１" is read as the number 2011.
    QCOMPARE(ready.window.surveyYear(), 2011);
    const QList<QByteArray> lines = readBytes(ready.reportPath).split('\n');
    QVERIFY(lines.size() > 1);
    // Beds 450; specialists 3 + full-time 5 + part-time 1.5 = 9.5; with 2 rotators 11.5.
    QVERIFY2(lines[1].startsWith("1_d_450_4000_2_0_3_5_1.5_9.5_2_11.5_"), lines[1].constData());
    // The settings keep the ASCII form of the typed full-width value.
    QCOMPARE(ready.window.settings().hospital.beds, u"450");
}

void ReportFromWindowTest::hospitalValuesThatCannotBeReportedEndTheRun_data() {
    // Each row gives the object name of a field, the text to put in it, and the one message
    // expected.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString notChosen = QStringLiteral(
        "「病院情報設定」の「%1」を一覧から選んでください（「未選択」のままでは報告ファイルを作成できません）。");
    QTest::newRow("type left at 未選択") << "hospitalType"
                                         << "未選択" << notChosen.arg(QStringLiteral("病院の種類"));
    QTest::newRow("location left at 未選択") << "location"
                                             << "未選択" << notChosen.arg(QStringLiteral("病院の所在地"));
    QTest::newRow("letters") << "beds"
                             << "abc"
                             << QStringLiteral(
                                    "「病床数」に数を入力してください（数字と小数点1つまで。ない場合は 0）。");
    QTest::newRow("with its unit")
        << "partTimeAnaesthetists"
        << "6人" << QStringLiteral("「非常勤麻酔科医」に数を入力してください（数字と小数点1つまで。いない場合は 0）。");
    QTest::newRow("left empty")
        << "rotators"
        << "" << QStringLiteral("「ローテーター」に数を入力してください（数字と小数点1つまで。いない場合は 0）。");
    QTest::newRow("two points") << "annualOperations"
                                << "1.2.3"
                                << QStringLiteral(
                                       "「年間手術数」に数を入力してください（数字と小数点1つまで。ない場合は 0）。");
}

void ReportFromWindowTest::hospitalValuesThatCannotBeReportedEndTheRun() {
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    FreshDataHome home;
    ReadyWindow ready(home.path());
    // The lists are chosen by their entry text. If no entry has that text, findText returns -1 and
    // the list is left with no entry selected.
    if (auto* list = ready.window.findChild<QComboBox*>(control))
        list->setCurrentIndex(list->findText(typed));
    else
        pelka::test::control<QLineEdit>(ready.window, control.toLatin1().constData()).setText(typed);

    ready.makeReport();

    QCOMPARE(ready.kinds(), QList<Kind>{Kind::message});
    QCOMPARE(ready.dialogs.calls[0].text, message);
    QVERIFY(!QFile::exists(ready.reportPath));
    // The focus is on the field the message names, whose list cannot be typed into.
    QWidget* named = ready.window.findChild<QWidget*>(control);
    QVERIFY(named != nullptr);
    QCOMPARE(ready.window.focusWidget(), named);
    // The lists are not editable, so a value can only be one of their entries.
    for (const char* list : {"hospitalType", "location"})
        QVERIFY(!pelka::test::control<QComboBox>(ready.window, list).isEditable());
}

void ReportFromWindowTest::leftOutDataLetsTheUserGoBackBeforeTheSave_data() {
    QTest::addColumn<bool>("goOn");
    // The answer the script gives to the question about left-out data.
    QTest::newRow("go back") << false;
    QTest::newRow("go on") << true;
}

// A case line whose date cannot be read: the report is complete without it,
// but the user is told before the save and may go back.
void ReportFromWindowTest::leftOutDataLetsTheUserGoBackBeforeTheSave() {
    QFETCH(bool, goOn);
    FreshDataHome home;
    ReadyWindow ready(home.path());
    ready.writeCases({caseLine("11", "2011/04/01", "case11"), caseLine("13", "2011/13/01", "case13")});
    ready.dialogs.questionAnswers = {goOn};
    // A file answer is needed only when the user goes on to the save.
    if (goOn) ready.dialogs.fileAnswers = {ready.reportPath};

    ready.makeReport();

    QCOMPARE(ready.kinds(), goOn ? (QList<Kind>{Kind::report, Kind::question, Kind::saveFile})
                                 : (QList<Kind>{Kind::report, Kind::question}));
    // The account gives the excluded line's number, patient number and raw date.
    QVERIFY(ready.dialogs.calls[0].account.contains(
        QStringLiteral("  除外：手術日を読めない行 1行\r\n    2行目　患者番号 13　手術日「2011/13/01」\r\n")));
    // The question shows the lines it speaks of: the account is closed by then.
    QCOMPARE(
        ready.dialogs.calls[1].text,
        QStringLiteral(
            "次のデータは報告に入りません。\n・手術日を読めない行：1行\n    2行目　患者番号 13　手術日「2011/13/01」"));
    // The report is written only when the user chooses to go on.
    QCOMPARE(QFile::exists(ready.reportPath), goOn);
    QVERIFY(!ready.dialogs.calls[1].underWaitCursor);
}

void ReportFromWindowTest::aYearWithoutCasesAsksNamingTheLikelyCause() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    // None of the 4 lines falls in 2013, so the run asks before showing any report.
    control<QLineEdit>(ready.window, "surveyYear").setText(QStringLiteral("2013"));
    ready.dialogs.questionAnswers = {false};

    ready.makeReport();

    QCOMPARE(ready.kinds(), QList<Kind>{Kind::question});
    // The message counts the lines of each other year (2010: 1, 2011: 2), which points at the year
    // field as the likely cause.
    QCOMPARE(
        ready.dialogs.calls[0].text,
        QStringLiteral(
            "2013年の症例が1件もありません（患者リストファイル 4行）。\r\n考えられる原因：\r\n"
            "・手術日がすべて他の年です（2010年 1行、2011年 2行）。作成する報告ファイルの年を確かめてください。\r\n"));
    // For a question, the account field holds the two button captions joined by '|'.
    QCOMPARE(ready.dialogs.calls[0].account, QStringLiteral("空の報告を作成|戻る（保存しない）"));
    // Answering false means going back, so nothing is saved.
    QVERIFY(!QFile::exists(ready.reportPath));
}

void ReportFromWindowTest::problemsWindowOpensTheSettingsAtTheTableConcerned() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    QString line = caseLine("11", "2011/04/01", "case11");
    // "男" matches no entry of the sex table, which gives a problem with a code table.
    line.replace(QStringLiteral("M: 男性"), QStringLiteral("男"));
    ready.writeCases({QStringLiteral("患者番号,手術日"), line});
    // The scripted problems window returns a request to open the settings at the sex table for
    // "男".
    ready.dialogs.problemsAnswer = UserDialogs::SettingsRequest{CodeTableId::sex, u"男"};
    QString itemShown;
    const auto ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        const QList<QListWidgetItem*> chosen = control<QListWidget>(editor, "items").selectedItems();
        if (!chosen.isEmpty()) itemShown = chosen.first()->text();
        // Rejecting leaves the settings unchanged.
        editor.reject();
    });

    ready.makeReport();

    // The run ends at the problems window: there is no viewer, question or save.
    QCOMPARE(ready.kinds(), QList<Kind>{Kind::problems});
    const RowProblems& problems = *ready.dialogs.calls[0].problems;
    // The list names the patient number (11), while the detail keeps the file line (2).
    QCOMPARE(problems.list, u"エラーがあります\r\n11::性別\r\n");
    QCOMPARE(problems.details.size(), std::size_t{1});
    QCOMPARE(problems.details[0].line, std::uint64_t{2});
    QCOMPARE(problems.details[0].value, u"男");
    QVERIFY(*ran);
    // The editor opens with the item for the requested table selected.
    QCOMPARE(itemShown, QStringLiteral("性別"));
}

// Mended in the editor and closed with OK, the run starts again: the
// problems window comes back with only what is left.
void ReportFromWindowTest::problemsComeBackRefreshedAfterTheEditor() {
    FreshDataHome home;
    ReadyWindow ready(home.path());
    QString man = caseLine("11", "2011/04/01", "case11");
    man.replace(QStringLiteral("M: 男性"), QStringLiteral("男"));
    QString woman = caseLine("12", "2011/04/02", "case12");
    woman.replace(QStringLiteral("M: 男性"), QStringLiteral("女"));
    // Two cases fail the sex table: patient 11 with "男" and patient 12 with "女".
    ready.writeCases({QStringLiteral("患者番号,手術日"), man, woman});
    ready.dialogs.problemsAnswer = UserDialogs::SettingsRequest{CodeTableId::sex, u"男"};
    const auto ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        QVERIFY(editor.selectMappingValue(u"M: 男性"));
        // Adding "男" as a second line of the "M: 男性" mapping makes patient 11 match.
        control<QPlainTextEdit>(editor, "editField").setPlainText(QStringLiteral("M: 男性\n男"));
        // Reset before accept, because accepting restarts the run and the second problems window
        // reads this answer.
        ready.dialogs.problemsAnswer.reset();  // the second time the user only closes the window
        editor.accept();
    });

    ready.makeReport();

    QVERIFY(*ran);
    // OK in the editor starts the run again, which shows a second problems window and, with no
    // request, ends there.
    QCOMPARE(ready.kinds(), (QList<Kind>{Kind::problems, Kind::problems}));
    QCOMPARE(ready.dialogs.calls[0].problems->list, u"エラーがあります\r\n11::性別\r\n12::性別\r\n");
    // Only patient 12 is left, so the restarted run read the mended settings.
    QCOMPARE(ready.dialogs.calls[1].problems->list, u"エラーがあります\r\n12::性別\r\n");
}

QTEST_MAIN(ReportFromWindowTest)
#include "tst_report_from_window.moc"

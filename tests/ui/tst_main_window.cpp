// SPDX-License-Identifier: MIT
// The main window: start-up, field transfers, file choosers, settings
// commands, leaving, and the About entry.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include "fileio/file_io.h"
#include "settings/settings_file.h"
#include "tests/support/file_held_elsewhere.h"
#include "tests/ui/file_bytes.h"
#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/about_dlg.h"
#include "ui/pelka_book_dlg.h"
#include "ui/setting_dlg.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace pelka;
using namespace pelka::test;
using Kind = ScriptedDialogs::Kind;

namespace {

// The exact message for a year that does not parse. It is compared in full wherever a commit fails
// at the year.
const QString kYearNotInteger = QStringLiteral("「作成する報告ファイルの年」には年を数字で入力してください。");

// Converts through the UTF-16 text, so names such as "データ" keep their characters when handed to
// std::filesystem.
std::filesystem::path fsPath(const QString& path) { return fileio::toPath(path.toStdU16String()); }

// The settings a window holds when nothing was read. Several slots compare window.settings() with
// this to show that a start fell back to them.
SurveySettings defaults() {
    SurveySettings settings;
    settings.resetToDefaults();
    return settings;
}

// Ends the run at once with the path, because a slot whose saved file does not read back has
// nothing left to check.
SurveySettings readBack(const QString& path) {
    SurveySettings settings;
    const SettingsFileResult read = loadSettings(settings, fsPath(path));
    if (!read.ok()) qFatal("settings file %s did not read back", qPrintable(path));
    return settings;
}

void setText(QWidget& window, const char* name, const QString& text) { control<QLineEdit>(window, name).setText(text); }

// Near the left edge, where a check box has its box and a button its face.
void click(QWidget& window, const char* name) {
    QAbstractButton& button = control<QAbstractButton>(window, name);
    // The click lands 6 pixels from the left edge, halfway down.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
}

QString fieldText(QWidget& window, const char* name) { return control<QLineEdit>(window, name).text(); }

QString notice(QWidget& window) { return control<QLabel>(window, "notice").text(); }

// A file dragged from the file manager and dropped on `over` (or on the
// window's top left corner).
void dropFile(QWidget& window, const QString& path, QWidget* over) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at = over != nullptr ? QPointF(over->mapTo(&window, over->rect().center())) : QPointF(4, 4);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startWithoutSettingsFileShowsDefaultsAndLastYear();
    void startWithSettingsFileEnablesIncidentPathFromIt_data();
    void startWithSettingsFileEnablesIncidentPathFromIt();
    void damagedStandardFileOpensWithWhatCouldBeRead_data();
    void damagedStandardFileOpensWithWhatCouldBeRead();
    void eachDamagedStandardFileIsMovedAsideOnce();
    void damagedStandardFileBehindALinkIsMovedAsideAndTheLinkStays();
    void standardFileHeldAtStartIsReadAgainWhenAsked();
    void startWithBuiltInSettingsNeverSavesOverTheUnreadFile_data();
    void startWithBuiltInSettingsNeverSavesOverTheUnreadFile();
    void twoWindowsNeverLoseEachOthersChanges_data();
    void twoWindowsNeverLoseEachOthersChanges();
    void importAsksBeforeReplacingAChangedStandardFile();
    void yearIsReadLikeScanfD_data();
    void yearIsReadLikeScanfD();
    void yearFailureCommitsOnlyTheFieldsBeforeIt();
    void incidentCheckBoxEnablesPathAndGatesItsChooser();
    void dataFileChooserStartsInPathFolderAndCancelKeepsPath();
    void importShowsWarningAndCancelChangesNothing();
    void importOfUnreadableFileShowsErrorAndChangesNothing_data();
    void importOfUnreadableFileShowsErrorAndChangesNothing();
    void importReplacesSettingsAndSavesThemAsStandard();
    void exportWritesChosenFileOnly();
    void exitCommitsFieldsThenSaves();
    void exitWithBadYearOrFailedSaveStaysOpen();
    void closingAsksOnlyWhenWorkIsUnsaved_data();
    void closingAsksOnlyWhenWorkIsUnsaved();
    void enterRunsNothingInAFieldButPressesAFocusedButton();
    void settingsEditorOptionsComeBackOnOkOnly();
    void aboutBoxFromContextMenu();
    void aboutBoxFromItsButton();
    void windowCanBeMinimised();
    void chosenPathsAreKeptWithTheSystemsSeparator();
    void droppedDataFileBecomesThePathItLandsOn_data();
    void droppedDataFileBecomesThePathItLandsOn();
    void droppedSettingsFileAsksThenImports();
    void settingsCommandsNameTheFileAndRememberItsFolder();
    void failedSaveOfImportOrExportEndsTheCommand();
    void altKeysRunTheCommands_data();
    void altKeysRunTheCommands();
    void windowComesBackAtItsLastSize();
};

// With no standard file, both lists show 未選択, every text field is empty, the year is the current
// year minus one, and nothing is asked or written. Merely starting must not create the file.
void MainWindowTest::startWithoutSettingsFileShowsDefaultsAndLastYear() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);

    QCOMPARE(window.windowTitle(), QStringLiteral("pelka_book"));
    QCOMPARE(control<QComboBox>(window, "hospitalType").currentText(), QStringLiteral("未選択"));
    QCOMPARE(control<QComboBox>(window, "location").currentText(), QStringLiteral("未選択"));
    for (const char* name : {"beds", "annualOperations", "stoppedCases", "fullTimeSpecialists", "fullTimeAnaesthetists",
                             "partTimeAnaesthetists", "rotators", "patientFilePath", "incidentFilePath"})
        QVERIFY2(fieldText(window, name).isEmpty(), name);
    QVERIFY(!control<QCheckBox>(window, "useIncidentFile").isChecked());
    QVERIFY(!control<QLineEdit>(window, "incidentFilePath").isEnabled());
    QCOMPARE(fieldText(window, "surveyYear"), QString::number(QDate::currentDate().year() - 1));
    QCOMPARE(window.settings(), defaults());
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::startWithSettingsFileEnablesIncidentPathFromIt_data() {
    QTest::addColumn<int>("useIncidentFile");
    QTest::newRow("separate incident file") << 1;
    QTest::newRow("incidents in the case file") << 0;
}

// One int, 1 or 0, drives both the check box and whether the incident path field is enabled. The
// stored path is read back unchanged either way.
void MainWindowTest::startWithSettingsFileEnablesIncidentPathFromIt() {
    QFETCH(int, useIncidentFile);
    FreshDataHome home;
    SurveySettings stored = defaults();
    stored.useIncidentFile = useIncidentFile;
    // shownPath gives the form the window displays, so the stored value equals the shown one on
    // every system.
    stored.incidentFilePath = shownPath(QStringLiteral("/data/incidents.csv")).toStdU16String();
    // Stored as numbers, and shown as the combo entries at those indexes: "３：…" and "ｈ：九州".
    stored.hospital.hospitalType = 3;
    stored.hospital.location = 8;
    stored.hospital.beds = u"450";
    QVERIFY(saveStandardSettings(stored).ok());

    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);

    QCOMPARE(window.settings(), stored);
    QCOMPARE(control<QLineEdit>(window, "incidentFilePath").isEnabled(), useIncidentFile == 1);
    QCOMPARE(control<QCheckBox>(window, "useIncidentFile").isChecked(), useIncidentFile == 1);
    QCOMPARE(control<QComboBox>(window, "hospitalType").currentText(), QStringLiteral("３：公立、自治体病院"));
    QCOMPARE(control<QComboBox>(window, "location").currentText(), QStringLiteral("ｈ：九州"));
    QCOMPARE(fieldText(window, "beds"), QStringLiteral("450"));
}

// Two kinds of damage. One is the full serialised file less its last byte, so all but the broken
// last mapping is read. The other is a header cut off after nine bytes, so nothing is read. The
// message says what was read, or that everything is the built-in settings.
void MainWindowTest::damagedStandardFileOpensWithWhatCouldBeRead_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<bool>("hospitalKept");
    QTest::addColumn<QString>("told");

    SurveySettings stored = defaults();
    stored.hospital.hospitalType = 2;
    stored.hospital.beds = u"450";
    stored.patientFilePath = shownPath(QStringLiteral("/data/cases.csv")).toStdU16String();
    // A changed mapping in the sex table. Only the cut-off last byte stands between it and a full
    // read, so the window must fall back to the default table.
    stored.table(CodeTableId::sex).mappings[0] = u"男";
    const std::string full = serializeSettings(stored);
    QTest::newRow("the last mapping breaks off")
        << QByteArray(full.data(), qsizetype(full.size() - 1)) << true
        << QStringLiteral("ファイルから読み込んだもの: 病院情報設定、データファイルの指定、");
    QTest::newRow("the header breaks off")
        << QByteArray("\xFF\xFE\xFF\x10pelka", 9) << false
        << QStringLiteral("ファイルから読み込めた設定はなく、すべて標準の設定です。");
}

// The window starts with the file's values up to the damage, says so over
// the open window, and keeps each damaged file aside before it can be saved over.
void MainWindowTest::damagedStandardFileOpensWithWhatCouldBeRead() {
    QFETCH(QByteArray, damaged);
    QFETCH(bool, hospitalKept);
    QFETCH(QString, told);
    FreshDataHome home;

    // The damaged bytes are written again before each of the two starts. The second start must
    // meet the same damage again after the first start moved its file aside, and behave the same
    // way.
    for (int start = 1; start <= 2; ++start) {
        writeBytes(home.standardFile(), damaged);
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        // No message may be shown while the window is still being built; it comes only after
        // show(), hence the QTRY below.
        QVERIFY2(dialogs.calls.isEmpty(), "the message waits for the window");
        QCOMPARE(fieldText(window, "beds"), hospitalKept ? QStringLiteral("450") : QString());
        QCOMPARE(fieldText(window, "patientFilePath"),
                 hospitalKept ? shownPath(QStringLiteral("/data/cases.csv")) : QString());
        QCOMPARE(control<QComboBox>(window, "hospitalType").currentIndex(), hospitalKept ? 2 : 0);
        QCOMPARE(window.settings().table(CodeTableId::sex), defaults().table(CodeTableId::sex));

        window.show();
        QTRY_COMPARE(dialogs.calls.size(), 1);
        QVERIFY(dialogs.calls[0].overShownWindow);
        QCOMPARE(dialogs.calls[0].icon, MessageIcon::error);
        QVERIFY(dialogs.calls[0].text.contains(home.standardFile()));
        QVERIFY2(dialogs.calls[0].text.contains(told), qPrintable(dialogs.calls[0].text));
        window.hide();
    }
}

// The same damage found again is kept once; other damage gets a backup of
// its own, even within the same second. The damaged file is moved aside, not
// copied: nothing damaged stays under the standard name.
void MainWindowTest::eachDamagedStandardFileIsMovedAsideOnce() {
    FreshDataHome home;
    const QByteArray damaged("\xFF\xFE\xFF\x10pelka", 9);
    const QByteArray otherDamage("\xFF\xFE\xFF\x10other", 9);
    // Reads each backup's bytes rather than its name and sorts them, so the expected lists do not
    // depend on the stamp in any name.
    const auto backups = [&] {
        QStringList found;
        const QString folder = home.path() + QStringLiteral("/pelka_book/");
        for (const QString& name : QDir(folder).entryList({QStringLiteral("pelka_book.dat.damaged-*")}))
            found << QString::fromLatin1(readBytes(folder + name));
        found.sort();
        return found;
    };
    // Each start's file, and every backup expected afterwards. The same damage twice keeps one
    // backup, and different damage adds a second backup beside it.
    const struct {
        QByteArray file;
        QStringList keptAfterwards;
    } starts[] = {
        {damaged, {QString::fromLatin1(damaged)}},
        {damaged, {QString::fromLatin1(damaged)}},
        {otherDamage, {QString::fromLatin1(otherDamage), QString::fromLatin1(damaged)}},
    };
    for (const auto& start : starts) {
        writeBytes(home.standardFile(), start.file);
        {
            ScriptedDialogs dialogs;
            Cpelka_bookDlg window(dialogs);
            window.show();
            QTRY_COMPARE(dialogs.calls.size(), 1);
            QCOMPARE(dialogs.calls[0].icon, MessageIcon::error);
            // After start, the damaged bytes no longer sit under the standard name.
            QVERIFY(readBytes(home.standardFile()) != start.file);
            window.hide();
        }
        QCOMPARE(backups(), start.keptAfterwards);
    }
}

// A link in the standard file's place stays a link: the damaged file it
// leads to is moved aside beside itself, and the next save writes through the
// link as every save does.
void MainWindowTest::damagedStandardFileBehindALinkIsMovedAsideAndTheLinkStays() {
    // The relative link target "../elsewhere/real.dat" is resolved from the settings folder. After
    // start the link must still be a link, real.dat must be gone, and exactly one backup must lie
    // beside it holding the damaged bytes.
    FreshDataHome home;
    const QString real = home.path() + QStringLiteral("/elsewhere/real.dat");
    const QByteArray damaged("\xFF\xFE\xFF\x10pelka", 9);
    writeBytes(real, damaged);
    QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/pelka_book")));
    std::error_code linkError;
    std::filesystem::create_symlink("../elsewhere/real.dat", fsPath(home.standardFile()), linkError);
    // When creating the link fails here, the slot is skipped, not failed.
    if (linkError) QSKIP("this system makes no symbolic links here");

    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QTRY_COMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].icon, MessageIcon::error);
    QVERIFY(std::filesystem::is_symlink(fsPath(home.standardFile())));
    QVERIFY(!QFile::exists(real));
    const QStringList kept =
        QDir(home.path() + QStringLiteral("/elsewhere")).entryList({QStringLiteral("real.dat.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readBytes(home.path() + QStringLiteral("/elsewhere/") + kept[0]), damaged);
    QVERIFY(dialogs.calls[0].text.contains(QStringLiteral("real.dat.damaged-")));

    // The exit save goes through the link, so real.dat exists again and reads back with 321 beds.
    setText(window, "beds", QStringLiteral("321"));
    click(window, "exit");
    QVERIFY(!window.isVisible());
    QVERIFY(std::filesystem::is_symlink(fsPath(home.standardFile())));
    QCOMPARE(readBack(real).hospital.beds, u"321");
}

namespace {

// A stored file that differs from the defaults in beds and the case-file path, so a fallback to
// the built-in settings can be seen.
SurveySettings storedWithBeds(const char16_t* beds) {
    SurveySettings stored = defaults();
    stored.hospital.beds = beds;
    stored.patientFilePath = shownPath(QStringLiteral("/data/cases.csv")).toStdU16String();
    return stored;
}

// The marker the holding program makes, outside the settings folder.
std::filesystem::path heldMarker(const FreshDataHome& home) { return fsPath(home.path() + QStringLiteral("/held")); }

}  // namespace

// Another program holds the standard file at start: the window says so with
// the path and the reason, and reads it again each time the user asks.
void MainWindowTest::standardFileHeldAtStartIsReadAgainWhenAsked() {
    FreshDataHome home;
    const SurveySettings stored = storedWithBeds(u"450");
    QVERIFY(saveStandardSettings(stored).ok());
    // Holds the file from another process. ok() confirms the hold began; otherwise the start would
    // just read the file.
    test_support::FileHeldElsewhere held(fsPath(home.standardFile()), heldMarker(home));
    QVERIFY(held.ok());

    ScriptedDialogs dialogs;
    // Both questions are answered "retry". whileAsked runs during each question and releases the
    // hold only at the second, so the first retry still fails, the second reads, and exactly two
    // questions are asked.
    dialogs.questionAnswers = {true, true};  // read again, twice
    int asked = 0;
    dialogs.whileAsked = [&](const QString&) {
        if (++asked == 2) held.release();  // the other program lets go meanwhile
    };
    Cpelka_bookDlg window(dialogs);
    // Before show(), the window still holds the defaults; the question and the retry come only
    // once it is shown.
    QCOMPARE(window.settings(), defaults());
    window.show();
    QTRY_COMPARE(dialogs.callsOf(Kind::question).size(), 2);
    for (const ScriptedDialogs::Call& question : dialogs.callsOf(Kind::question)) {
        QVERIFY(question.overShownWindow || window.isVisible());
        QVERIFY2(question.text.contains(home.standardFile()), qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("使用中")), qPrintable(question.text));
        // account holds the button captions joined by "|": retry first, then starting with the
        // built-in settings.
        QCOMPARE(question.account, QStringLiteral("再試行(&R)|標準の設定で起動"));
    }
    QTRY_COMPARE(window.settings(), stored);
    QCOMPARE(fieldText(window, "beds"), QStringLiteral("450"));
    QCOMPARE(dialogs.callsOf(Kind::message).size(), 0);

    // Once the file has been read, 「終了」 saves it normally, with no overwrite question.
    setText(window, "beds", QStringLiteral("451"));
    click(window, "exit");
    QVERIFY(!window.isVisible());
    QCOMPARE(readBack(home.standardFile()).hospital.beds, u"451");
}

// stay keeps the window open and the file as it was. Closing without saving closes but leaves the
// file. Overwriting replaces the file with the 999 typed here.
void MainWindowTest::startWithBuiltInSettingsNeverSavesOverTheUnreadFile_data() {
    QTest::addColumn<CloseAnswer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("savedBeds");
    QTest::newRow("stay") << CloseAnswer::stay << false << QStringLiteral("450");
    QTest::newRow("close without saving") << CloseAnswer::closeWithoutSaving << true << QStringLiteral("450");
    QTest::newRow("overwrite") << CloseAnswer::saveAndClose << true << QStringLiteral("999");
}

// Started with the built-in settings over a file it could not read, the
// window replaces that file only when the user says so, even once the file
// can be read again.
void MainWindowTest::startWithBuiltInSettingsNeverSavesOverTheUnreadFile() {
    QFETCH(CloseAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(QString, savedBeds);
    FreshDataHome home;
    QVERIFY(saveStandardSettings(storedWithBeds(u"450")).ok());
    const QByteArray before = readBytes(home.standardFile());
    test_support::FileHeldElsewhere held(fsPath(home.standardFile()), heldMarker(home));
    QVERIFY(held.ok());

    ScriptedDialogs dialogs;
    // "false" starts with the built-in settings. The hold is released after the question, so the
    // file could be read again, yet the window keeps the defaults and its notice names the file.
    dialogs.questionAnswers = {false};  // start with the built-in settings
    dialogs.overwriteAnswers = {answer};
    Cpelka_bookDlg window(dialogs);
    window.show();
    QTRY_COMPARE(dialogs.callsOf(Kind::question).size(), 1);
    held.release();
    QCOMPARE(window.settings(), defaults());
    QVERIFY(notice(window).contains(home.standardFile()));
    // Byte for byte the same: nothing was written at start.
    QCOMPARE(readBytes(home.standardFile()), before);

    setText(window, "beds", QStringLiteral("999"));
    click(window, "exit");
    const QList<ScriptedDialogs::Call> asked = dialogs.callsOf(Kind::overwriteQuestion);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(QStringLiteral("起動時に設定ファイルを読み込めなかった")),
             qPrintable(asked[0].text));
    QVERIFY(asked[0].text.contains(home.standardFile()));
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(QString::fromStdU16String(readBack(home.standardFile()).hospital.beds), savedBeds);
    // For the two answers that do not save, the file must be untouched byte for byte, not just
    // hold the same beds.
    if (answer != CloseAnswer::saveAndClose) QCOMPARE(readBytes(home.standardFile()), before);
}

void MainWindowTest::twoWindowsNeverLoseEachOthersChanges_data() {
    QTest::addColumn<CloseAnswer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("savedBeds");
    QTest::newRow("stay") << CloseAnswer::stay << false << QStringLiteral("200");
    QTest::newRow("close without saving") << CloseAnswer::closeWithoutSaving << true << QStringLiteral("200");
    QTest::newRow("overwrite") << CloseAnswer::saveAndClose << true << QStringLiteral("300");
}

// Two windows on one settings file: the second 「終了」 finds the first one's
// saved change and asks before it puts its own copy over it.
void MainWindowTest::twoWindowsNeverLoseEachOthersChanges() {
    // Both windows start on 100. The first saves 200 with no dialog. The second's 「終了」 finds the
    // file changed since it started and asks before writing its 300.
    QFETCH(CloseAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(QString, savedBeds);
    FreshDataHome home;
    QVERIFY(saveStandardSettings(storedWithBeds(u"100")).ok());

    ScriptedDialogs firstDialogs, secondDialogs;
    secondDialogs.overwriteAnswers = {answer};
    Cpelka_bookDlg first(firstDialogs);
    Cpelka_bookDlg second(secondDialogs);
    first.show();
    second.show();

    setText(first, "beds", QStringLiteral("200"));
    click(first, "exit");
    QVERIFY(!first.isVisible());
    QVERIFY(firstDialogs.calls.isEmpty());

    setText(second, "beds", QStringLiteral("300"));
    click(second, "exit");
    const QList<ScriptedDialogs::Call> asked = secondDialogs.callsOf(Kind::overwriteQuestion);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(QStringLiteral("書き換えています")), qPrintable(asked[0].text));
    QVERIFY(asked[0].text.contains(home.standardFile()));
    QCOMPARE(second.isVisible(), !closed);
    QCOMPARE(QString::fromStdU16String(readBack(home.standardFile()).hospital.beds), savedBeds);

    // Once this window has written the file, its next save asks no more.
    if (answer == CloseAnswer::saveAndClose) {
        // A window started after that overwrite reads the file as it now stands, so its own exit
        // asks nothing.
        ScriptedDialogs thirdDialogs;
        Cpelka_bookDlg third(thirdDialogs);
        third.show();
        click(third, "exit");
        QVERIFY(thirdDialogs.calls.isEmpty());
    }
}

// An import makes the chosen file the standard one: over a standard file
// that another window changed meanwhile, only when the user says so.
void MainWindowTest::importAsksBeforeReplacingAChangedStandardFile() {
    FreshDataHome home;
    QVERIFY(saveStandardSettings(storedWithBeds(u"100")).ok());
    const QString chosen = home.path() + QStringLiteral("/other.dat");
    QVERIFY(saveSettings(storedWithBeds(u"700"), fsPath(chosen)).ok());

    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(saveStandardSettings(storedWithBeds(u"200")).ok());  // another window's 「終了」
    const SurveySettings before = window.settings();

    dialogs.fileAnswers = {chosen, chosen};
    // Two imports. In the first, the warning is accepted and the overwrite question is declined,
    // so neither the window nor the file changes. In the second, both are accepted, so 700 reaches
    // the window and the standard file.
    dialogs.questionAnswers = {true, false, true, true};
    click(window, "importSettings");
    QList<ScriptedDialogs::Call> asked = dialogs.callsOf(Kind::question);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].account, QStringLiteral("読み込んで上書き(&O)|キャンセル"));
    QVERIFY(asked[1].text.contains(home.standardFile()));
    QCOMPARE(window.settings(), before);
    QCOMPARE(readBack(home.standardFile()).hospital.beds, u"200");

    click(window, "importSettings");
    QCOMPARE(dialogs.callsOf(Kind::question).size(), 4);
    QCOMPARE(window.settings().hospital.beds, u"700");
    QCOMPARE(readBack(home.standardFile()).hospital.beds, u"700");
    click(window, "exit");
    QVERIFY(!window.isVisible());
    // The import itself wrote the standard file, so the following 「終了」 finds no foreign change and
    // asks nothing.
    QCOMPARE(dialogs.callsOf(Kind::overwriteQuestion).size(), 0);
}

// The year is read like scanf "%d": leading blanks are skipped, a sign is taken, digits are read
// until the first other character, and full-width digits and minus count as well. For example
// "２０１０年度" gives 2010 and "－５" gives -5.
void MainWindowTest::yearIsReadLikeScanfD_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");
    QTest::newRow("letters after the digits") << QStringLiteral("2010年度") << 2010;
    QTest::newRow("leading blank") << QStringLiteral(" 2010") << 2010;
    QTest::newRow("minus sign") << QStringLiteral("-5") << -5;
    QTest::newRow("plus sign") << QStringLiteral("+2012") << 2012;
    QTest::newRow("full-width digits") << QStringLiteral("２０２５") << 2025;
    QTest::newRow("full-width minus") << QStringLiteral("－５") << -5;
    QTest::newRow("full-width digits and letters") << QStringLiteral("２０１０年度") << 2010;
}

void MainWindowTest::yearIsReadLikeScanfD() {
    QFETCH(QString, typed);
    QFETCH(int, year);
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    setText(window, "surveyYear", typed);

    QVERIFY(window.commitFields());
    QCOMPARE(window.surveyYear(), year);
    QVERIFY(dialogs.calls.isEmpty());
}

void MainWindowTest::yearFailureCommitsOnlyTheFieldsBeforeIt() {
    // Three texts that fail: an empty one, a letter before the digits, and a sign followed by a
    // blank. Each fails at the year.
    for (const QString& typed : {QString(), QStringLiteral("x2010"), QStringLiteral("- 5")}) {
        FreshDataHome home;
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const std::int32_t yearBefore = window.surveyYear();

        setText(window, "patientFilePath", QStringLiteral("/data/cases.csv"));
        setText(window, "incidentFilePath", QStringLiteral("/data/incidents.csv"));
        control<QCheckBox>(window, "useIncidentFile").setChecked(true);
        setText(window, "surveyYear", typed);
        control<QComboBox>(window, "hospitalType").setCurrentIndex(2);
        setText(window, "beds", QStringLiteral("300"));
        setText(window, "partTimeAnaesthetists", QStringLiteral("4"));

        // The fields before the year in commit order (both paths and the check box) are kept. The
        // year and the hospital fields after it are not, so the hospital stays all defaults
        // although beds and other values were typed.
        QVERIFY(!window.commitFields());

        QCOMPARE(dialogs.messageTexts(), QStringList{kYearNotInteger});
        QCOMPARE(window.settings().patientFilePath, u"/data/cases.csv");
        QCOMPARE(window.settings().incidentFilePath, u"/data/incidents.csv");
        QCOMPARE(window.settings().useIncidentFile, 1);
        QCOMPARE(window.surveyYear(), yearBefore);
        QCOMPARE(window.settings().hospital, HospitalInfo{});
        const QLineEdit& year = control<QLineEdit>(window, "surveyYear");
        // The focus returns to the year field with its whole text selected, ready to be typed
        // over.
        QCOMPARE(QApplication::focusWidget(), &year);
        QCOMPARE(year.selectedText(), typed);
    }
}

void MainWindowTest::incidentCheckBoxEnablesPathAndGatesItsChooser() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();

    // While the incident file is off, its chooser button opens nothing at all.
    click(window, "chooseIncidentFile");
    QVERIFY2(dialogs.calls.isEmpty(), "no chooser while the incident file is off");

    click(window, "useIncidentFile");
    QCOMPARE(window.settings().useIncidentFile, 1);
    QVERIFY(control<QLineEdit>(window, "incidentFilePath").isEnabled());

    dialogs.fileAnswers = {QStringLiteral("/data/incidents.csv")};
    click(window, "chooseIncidentFile");
    QCOMPARE(fieldText(window, "incidentFilePath"), shownPath(QStringLiteral("/data/incidents.csv")));

    // Switching the incident file off disables the field but keeps the chosen path in the
    // settings.
    click(window, "useIncidentFile");
    QCOMPARE(window.settings().useIncidentFile, 0);
    QVERIFY(!control<QLineEdit>(window, "incidentFilePath").isEnabled());
    QCOMPARE(window.settings().incidentFilePath, shownPath(QStringLiteral("/data/incidents.csv")).toStdU16String());
}

void MainWindowTest::dataFileChooserStartsInPathFolderAndCancelKeepsPath() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "patientFilePath", QStringLiteral("/data/2010/cases.csv"));

    // nullopt stands for cancelling the chooser: the first choice leaves the field and the
    // settings as they were, and the second replaces the path.
    dialogs.fileAnswers = {std::nullopt, QStringLiteral("/data/2011/cases.csv")};
    click(window, "choosePatientFile");
    QCOMPARE(fieldText(window, "patientFilePath"), QStringLiteral("/data/2010/cases.csv"));
    QCOMPARE(window.settings().patientFilePath, u"/data/2010/cases.csv");

    click(window, "choosePatientFile");
    QCOMPARE(fieldText(window, "patientFilePath"), shownPath(QStringLiteral("/data/2011/cases.csv")));

    const QList<ScriptedDialogs::Call> choosers = dialogs.callsOf(Kind::openFile);
    QCOMPARE(choosers.size(), 2);
    const FileChoice& choice = choosers[0].choice;
    // The first chooser opens in the folder of the path already in the field.
    QCOMPARE(choice.initialFolder, QStringLiteral("/data/2010"));
    QCOMPARE(choice.filter, QStringLiteral("csvファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*||"));
    QCOMPARE(choice.defaultExtension, QStringLiteral("csv"));
    QVERIFY(choice.initialName.isEmpty());
}

void MainWindowTest::importShowsWarningAndCancelChangesNothing() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "beds", QStringLiteral("120"));

    // キャンセル in the question opens no chooser; going on opens it, and
    // cancelling there changes nothing either.
    dialogs.questionAnswers = {false};
    click(window, "importSettings");
    QCOMPARE(dialogs.calls.size(), 1);
    dialogs.calls.clear();
    dialogs.questionAnswers = {true};
    dialogs.fileAnswers = {std::nullopt};
    click(window, "importSettings");

    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(dialogs.calls[0].kind, Kind::question);
    QCOMPARE(dialogs.calls[0].caption, QStringLiteral("注意"));
    QCOMPARE(dialogs.calls[0].text,
             QStringLiteral("今の設定（病院情報、ファイルの場所、列の順、対応文字列など）を、これから選ぶ設定ファイルの"
                            "内容に置き換えます。よろしいですか？"));
    QCOMPARE(dialogs.calls[0].account, QStringLiteral("設定ファイルを選ぶ(&F)|キャンセル"));
    QCOMPARE(dialogs.calls[1].kind, Kind::openFile);
    QCOMPARE(dialogs.calls[1].choice.filter,
             QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||"));
    // Unlike the export chooser's "dat", the import chooser proposes no extension.
    QVERIFY(dialogs.calls[1].choice.defaultExtension.isEmpty());
    QCOMPARE(window.settings().hospital.beds, u"120");
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::importOfUnreadableFileShowsErrorAndChangesNothing_data() {
    // An empty content means the chosen file is never written, so it does not exist.
    QTest::addColumn<QByteArray>("content");  // empty: the file does not exist
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("damaged") << QByteArray("\xFF\xFE\xFF\x10pelka_book", 14);
}

void MainWindowTest::importOfUnreadableFileShowsErrorAndChangesNothing() {
    QFETCH(QByteArray, content);
    FreshDataHome home;
    const QString chosen = home.path() + QStringLiteral("/chosen.dat");
    if (!content.isEmpty()) writeBytes(chosen, content);

    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "beds", QStringLiteral("120"));
    QVERIFY(window.commitFields());
    const SurveySettings before = window.settings();

    dialogs.fileAnswers = {chosen};
    dialogs.questionAnswers = {true};
    click(window, "importSettings");

    // The question, the chooser, then an error message naming the chosen file. The window's
    // settings and the missing standard file are left as they were.
    QCOMPARE(dialogs.calls.size(), 3);
    QCOMPARE(dialogs.calls[2].kind, Kind::message);
    QCOMPARE(dialogs.calls[2].icon, MessageIcon::error);
    QVERIFY(dialogs.calls[2].text.contains(shownPath(chosen)));
    QCOMPARE(window.settings(), before);
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::importReplacesSettingsAndSavesThemAsStandard() {
    FreshDataHome home;
    // Changed in several parts of the settings (incident switch, hospital, delimiter, column
    // order), so an import that took only some of them would not compare equal.
    SurveySettings other = defaults();
    other.useIncidentFile = 1;
    other.hospital.beds = u"300";
    other.delimiter = u";";
    other.patientColumns.insertBlank(0);
    const QString chosen = home.path() + QStringLiteral("/other.dat");
    QVERIFY(saveSettings(other, fsPath(chosen)).ok());

    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "surveyYear", QStringLiteral("2015"));

    dialogs.fileAnswers = {chosen};
    dialogs.questionAnswers = {true};
    click(window, "importSettings");

    QCOMPARE(window.settings(), other);
    // The typed year survives the import: it is not among the settings that were replaced.
    QCOMPARE(window.surveyYear(), 2015);
    QCOMPARE(fieldText(window, "beds"), QStringLiteral("300"));
    QVERIFY(control<QLineEdit>(window, "incidentFilePath").isEnabled());
    QCOMPARE(readBack(home.standardFile()), other);
}

void MainWindowTest::exportWritesChosenFileOnly() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "rotators", QStringLiteral("2"));
    const QString chosen = home.path() + QStringLiteral("/export.dat");

    // The first export is cancelled and writes nothing; the second writes only the chosen file,
    // and the standard file is still not created.
    dialogs.fileAnswers = {std::nullopt, chosen};
    click(window, "exportSettings");
    QVERIFY(!QFile::exists(chosen));
    click(window, "exportSettings");

    const FileChoice choice = dialogs.callsOf(Kind::saveFile).at(0).choice;
    QCOMPARE(choice.initialName, QStringLiteral("pelka_book.dat"));
    QCOMPARE(choice.defaultExtension, QStringLiteral("dat"));
    QCOMPARE(choice.filter, QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||"));
    QCOMPARE(readBack(chosen).hospital.rotators, u"2");
    QCOMPARE(readBack(chosen), window.settings());
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::exitCommitsFieldsThenSaves() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "beds", QStringLiteral("123"));
    control<QComboBox>(window, "location").setCurrentIndex(4);

    // 「終了」 first commits the fields, then saves the standard file, then closes with Accepted, and
    // shows no dialog.
    click(window, "exit");

    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    const SurveySettings saved = readBack(home.standardFile());
    QCOMPARE(saved.hospital.beds, u"123");
    QCOMPARE(saved.hospital.location, 4);
    QVERIFY(dialogs.calls.isEmpty());
}

void MainWindowTest::exitWithBadYearOrFailedSaveStaysOpen() {
    {
        FreshDataHome home;
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        // A year that does not parse stops 「終了」 before any save, with the year message and no file
        // written.
        setText(window, "surveyYear", QStringLiteral("abc"));
        click(window, "exit");
        QVERIFY(window.isVisible());
        QCOMPARE(dialogs.messageTexts(), QStringList{kYearNotInteger});
        QVERIFY(!QFile::exists(home.standardFile()));
    }
    {
        FreshDataHome home;
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        // A plain file where the settings folder belongs: the save cannot succeed.
        writeBytes(home.path() + QStringLiteral("/pelka_book"), "not a folder");
        click(window, "exit");
        QVERIFY(window.isVisible());
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].icon, MessageIcon::error);
        QVERIFY(dialogs.calls[0].text.contains(home.standardFile()));
    }
}

void MainWindowTest::closingAsksOnlyWhenWorkIsUnsaved_data() {
    QTest::addColumn<QString>("typed");                      // into "beds", which the file holds as 100
    QTest::addColumn<bool>("escape");                        // else the close box
    QTest::addColumn<std::optional<CloseAnswer>>("answer");  // nullopt: no question expected
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("savedBeds");
    const std::optional<CloseAnswer> none;
    QTest::newRow("typed back as it was, close box")
        << QStringLiteral("100") << false << none << true << QStringLiteral("100");
    QTest::newRow("typed back as it was, Escape")
        << QStringLiteral("100") << true << none << true << QStringLiteral("100");
    QTest::newRow("typed, save and close")
        << QStringLiteral("456") << false << std::optional(CloseAnswer::saveAndClose) << true << QStringLiteral("456");
    QTest::newRow("typed, close without saving")
        << QStringLiteral("456") << true << std::optional(CloseAnswer::closeWithoutSaving) << true
        << QStringLiteral("100");
    QTest::newRow("typed, stay") << QStringLiteral("456") << false << std::optional(CloseAnswer::stay) << false
                                 << QStringLiteral("100");
}

void MainWindowTest::closingAsksOnlyWhenWorkIsUnsaved() {
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(std::optional<CloseAnswer>, answer);
    QFETCH(bool, closed);
    QFETCH(QString, savedBeds);
    FreshDataHome home;
    SurveySettings stored = defaults();
    stored.hospital.beds = u"100";
    QVERIFY(saveStandardSettings(stored).ok());

    ScriptedDialogs dialogs;
    if (answer) dialogs.closeAnswers = {*answer};
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit& beds = control<QLineEdit>(window, "beds");
    // An edit is made first, so the field has been changed even when the typed text equals the
    // stored 100. Whether the close asks depends on whether the settings differ from the file, not
    // on whether an edit happened.
    beds.setText(QStringLiteral("9"));  // an edit first, then the text of the row
    beds.setText(typed);
    // Escape in a field closes the window just as the close box does, and asks the same question.
    if (escape)
        QTest::keyClick(&beds, Qt::Key_Escape);
    else
        window.close();

    QCOMPARE(dialogs.callsOf(Kind::closeQuestion).size(), answer ? 1 : 0);
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(QString::fromStdU16String(readBack(home.standardFile()).hospital.beds), savedBeds);
}

void MainWindowTest::enterRunsNothingInAFieldButPressesAFocusedButton() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    for (const char* name : {"beds", "surveyYear", "patientFilePath"}) {
        QLineEdit& field = control<QLineEdit>(window, name);
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_Return);
        QTest::keyClick(&field, Qt::Key_Enter);
    }
    QVERIFY(window.isVisible());
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(!QFile::exists(home.standardFile()));
    // No button may be the default or auto-default, so Enter in a field has no button to fall back
    // to.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));

    // A button with the focus takes Enter: "終了" saves and closes.
    QPushButton& exit = control<QPushButton>(window, "exit");
    exit.setFocus();
    QTest::keyClick(&exit, Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QVERIFY(QFile::exists(home.standardFile()));
}

void MainWindowTest::settingsEditorOptionsComeBackOnOkOnly() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();

    // The delimiter is an editable combo box: its text is selected whole and then typed over.
    const auto typeDelimiter = [](CSettingDlg& editor, const QString& delimiter) {
        QLineEdit& field = *control<QComboBox>(editor, "delimiter").lineEdit();
        field.selectAll();
        QTest::keyClicks(&field, delimiter);
    };

    // Escape right after typing: the editor's copy was never committed.
    auto ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        typeDelimiter(editor, QStringLiteral(";"));
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    click(window, "editSettings");
    QVERIFY(*ran);
    QCOMPARE(window.settings().delimiter, u",");

    // Escape is 「キャンセル」: after a command too, the options and the
    // column maps come back as they were when the editor opened.
    const SurveySettings opened = window.settings();
    ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        typeDelimiter(editor, QStringLiteral(";"));
        QListWidget& items = control<QListWidget>(editor, "items");
        // One item is selected, its second entry is moved up, and Escape follows, so the column
        // maps as well as the options must come back as they were.
        QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, items.visualItemRect(items.item(0)).center());
        QListWidget& entries = control<QListWidget>(editor, "entries");
        QTest::mouseClick(entries.viewport(), Qt::LeftButton, {}, entries.visualItemRect(entries.item(1)).center());
        QTest::mouseClick(&control<QPushButton>(editor, "moveUp"), Qt::LeftButton);
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    click(window, "editSettings");
    QVERIFY(*ran);
    QCOMPARE(window.settings(), opened);

    ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        typeDelimiter(editor, QStringLiteral("|"));
        // The format version typed into the editor does not reach the settings: after OK they
        // still hold "4.0", while the delimiter is taken.
        control<QLineEdit>(editor, "formatVersion").setText(QStringLiteral("9.9"));
        QTest::mouseClick(&control<QPushButton>(editor, "ok"), Qt::LeftButton);
    });
    click(window, "editSettings");
    QVERIFY(*ran);
    QCOMPARE(window.settings().delimiter, u"|");
    QCOMPARE(window.settings().formatVersion, u"4.0");
}

// On Windows the entry is the last of the window's system menu, after a
// separator; elsewhere it is in the window's context menu.
void MainWindowTest::aboutBoxFromContextMenu() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QString shownVersion;
    auto ran = whenModalShown<CAboutDlg>([&](CAboutDlg& box) {
        shownVersion = control<QLabel>(box, "versionText").text();
        box.accept();
    });
#ifdef Q_OS_WIN
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    const HMENU menu = ::GetSystemMenu(handle, FALSE);
    QVERIFY(menu != nullptr);
    const int count = ::GetMenuItemCount(menu);
    QVERIFY(count >= 2);
    // The last item of the system menu is the About entry. A separator sits before it, and the
    // window has no Qt actions of its own.
    QCOMPARE(::GetMenuItemID(menu, count - 1), 0x0010u);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
    QCOMPARE(QString::fromWCharArray(text), QStringLiteral("バージョン情報 pelka_book(&A)..."));
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    QVERIFY(::GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator));
    QVERIFY(separator.fType & MFT_SEPARATOR);
    QVERIFY(window.actions().isEmpty());
    // Chosen, the menu sends its command to the window.
    ::PostMessageW(handle, WM_SYSCOMMAND, 0x0010, 0);
    QTRY_VERIFY(*ran);
#else
    // Elsewhere the window offers its actions as its context menu, and one action carries the
    // About caption.
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* about = nullptr;
    for (QAction* action : window.actions())
        if (action->text() == QStringLiteral("バージョン情報 pelka_book(&A)...")) about = action;
    QVERIFY(about != nullptr);
    about->trigger();
    QVERIFY(*ran);
#endif
    // The box opened from the menu shows the program's name and its version.
    QVERIFY(shownVersion.contains(QStringLiteral("pelka_book")));
    QVERIFY(shownVersion.contains(QStringLiteral("1.0")));
}

void MainWindowTest::aboutBoxFromItsButton() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    auto ran = whenModalShown<CAboutDlg>([](CAboutDlg& box) { box.accept(); });
    QTest::mouseClick(&control<QPushButton>(window, "aboutButton"), Qt::LeftButton);
    QVERIFY(*ran);
}

// The main window is the whole program: it has a minimise box.
void MainWindowTest::windowCanBeMinimised() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    // The flag is checked in Qt, and on Windows in the native window style too, then the window is
    // actually minimised.
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
#ifdef Q_OS_WIN
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    QVERIFY(::GetWindowLongW(handle, GWL_STYLE) & WS_MINIMIZEBOX);
#endif
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
}

// A path chosen in the file chooser (which hands it over with "/") is shown
// and stored in the settings file with the system's separator: "\" on
// Windows, as the older program's settings files hold it.
void MainWindowTest::chosenPathsAreKeptWithTheSystemsSeparator() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    const QString chosen = home.path() + QStringLiteral("/データ/cases.csv");
    dialogs.fileAnswers = {chosen};
    click(window, "choosePatientFile");
    click(window, "exit");
    const SurveySettings saved = readBack(home.standardFile());
    const QString stored = QString::fromStdU16String(saved.patientFilePath);
#ifdef Q_OS_WIN
    // On Windows not a single "/" may remain, and the folder and file name appear after "\".
    QVERIFY2(!stored.contains(u'/') && stored.contains(QStringLiteral("\\データ\\cases.csv")), qPrintable(stored));
#else
    QCOMPARE(stored, chosen);
#endif
    QCOMPARE(fieldText(window, "patientFilePath"), stored);

    // A settings file that holds "/" (written by an earlier version) is
    // shown with the system's separator, and saved so again.
    SurveySettings older = saved;
    older.incidentFilePath = u"C:/data/2025/incidents.csv";
    QVERIFY(saveSettings(older, fsPath(home.standardFile())).ok());
    Cpelka_bookDlg again(dialogs);
    QCOMPARE(fieldText(again, "incidentFilePath"), shownPath(QStringLiteral("C:/data/2025/incidents.csv")));
    // The separators are converted on reading, and that conversion does not count as unsaved work.
    QVERIFY2(!again.hasUnsavedWork(), "nothing the user changed");
}

// A drop on the case-file field sets that path. A drop on the incident field sets that path and
// switches the incident file on. A drop on a count field changes nothing, and the beds typed
// before stay.
void MainWindowTest::droppedDataFileBecomesThePathItLandsOn_data() {
    QTest::addColumn<QString>("target");  // object name of the control dropped on
    QTest::addColumn<QString>("patientPath");
    QTest::addColumn<QString>("incidentPath");
    QTest::addColumn<int>("useIncidentFile");
    const QString dropped = shownPath(QStringLiteral("/data/2025/一覧.csv"));
    QTest::newRow("case file field") << QStringLiteral("patientFilePath") << dropped << QString() << 0;
    QTest::newRow("incident file field, switched on")
        << QStringLiteral("incidentFilePath") << QString() << dropped << 1;
    QTest::newRow("a count field") << QStringLiteral("beds") << QString() << QString() << 0;
}

void MainWindowTest::droppedDataFileBecomesThePathItLandsOn() {
    QFETCH(QString, target);
    QFETCH(QString, patientPath);
    QFETCH(QString, incidentPath);
    QFETCH(int, useIncidentFile);
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    setText(window, "beds", QStringLiteral("12"));

    dropFile(window, QStringLiteral("/data/2025/一覧.csv"), &control<QLineEdit>(window, qPrintable(target)));

    QCOMPARE(fieldText(window, "patientFilePath"), patientPath);
    QCOMPARE(fieldText(window, "incidentFilePath"), incidentPath);
    QCOMPARE(window.settings().useIncidentFile, useIncidentFile);
    QCOMPARE(control<QLineEdit>(window, "incidentFilePath").isEnabled(), useIncidentFile == 1);
    QCOMPARE(fieldText(window, "beds"), QStringLiteral("12"));
    QVERIFY(dialogs.calls.isEmpty());
}

void MainWindowTest::droppedSettingsFileAsksThenImports() {
    FreshDataHome home;
    SurveySettings other = defaults();
    other.hospital.beds = u"300";
    const QString dropped = home.path() + QStringLiteral("/other.dat");
    QVERIFY(saveSettings(other, fsPath(dropped)).ok());
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();

    // The first drop's question is declined, so nothing changes and no file is written. The second
    // is accepted: the settings are imported, saved as the standard file, and named in the notice.
    dialogs.questionAnswers = {false, true};
    dropFile(window, dropped, nullptr);
    QCOMPARE(window.settings(), defaults());
    QVERIFY(!QFile::exists(home.standardFile()));

    dropFile(window, dropped, nullptr);
    QCOMPARE(dialogs.callsOf(Kind::question).size(), 2);
    QVERIFY(dialogs.callsOf(Kind::question).at(1).text.contains(shownPath(dropped)));
    QCOMPARE(window.settings(), other);
    QCOMPARE(fieldText(window, "beds"), QStringLiteral("300"));
    QCOMPARE(readBack(home.standardFile()), other);
    QVERIFY(notice(window).contains(shownPath(dropped)));
}

// Export and import say what they did with the full path; their choosers
// open where settings were last imported or exported, in this run or the last.
void MainWindowTest::settingsCommandsNameTheFileAndRememberItsFolder() {
    FreshDataHome home;
    const QString folder = home.path() + QStringLiteral("/exchange");
    QVERIFY(QDir().mkpath(folder));
    const QString exported = folder + QStringLiteral("/pelka_book.dat");
    {
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        setText(window, "rotators", QStringLiteral("2"));
        dialogs.fileAnswers = {exported};
        click(window, "exportSettings");
        // The first export has no folder remembered yet. The second window's import chooser opens
        // in the folder exported to, so the folder outlives the first window.
        QVERIFY(dialogs.callsOf(Kind::saveFile).at(0).choice.initialFolder.isEmpty());
        QCOMPARE(notice(window), QStringLiteral("設定を書き出しました: ") + shownPath(exported));
        // After an export, the report-folder button stays hidden.
        QVERIFY(!control<QPushButton>(window, "openReportFolder").isVisible());
    }
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    dialogs.fileAnswers = {exported};
    dialogs.questionAnswers = {true};
    click(window, "importSettings");
    QCOMPARE(dialogs.callsOf(Kind::openFile).at(0).choice.initialFolder, folder);
    QCOMPARE(notice(window), QStringLiteral("設定を読み込み、標準の設定にしました: ") + shownPath(exported));
    QCOMPARE(fieldText(window, "rotators"), QStringLiteral("2"));
}

// With the settings folder taken by a plain file the standard file cannot be
// written: import takes nothing, and neither command refreshes the fields.
void MainWindowTest::failedSaveOfImportOrExportEndsTheCommand() {
    FreshDataHome home;
    SurveySettings other = defaults();
    other.hospital.beds = u"300";
    const QString chosen = home.path() + QStringLiteral("/other.dat");
    QVERIFY(saveSettings(other, fsPath(chosen)).ok());
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    // A plain file takes the place of the settings folder, so writing the standard file fails. The
    // export into that same path fails too.
    writeBytes(home.path() + QStringLiteral("/pelka_book"), "not a folder");
    setText(window, "surveyYear", QStringLiteral("2015年"));
    const SurveySettings before = window.settings();

    dialogs.fileAnswers = {chosen, home.path() + QStringLiteral("/pelka_book/export.dat")};
    dialogs.questionAnswers = {true};
    click(window, "importSettings");
    QCOMPARE(window.settings().hospital.beds, before.hospital.beds);
    QCOMPARE(window.settings().delimiter, before.delimiter);
    click(window, "exportSettings");

    const QList<ScriptedDialogs::Call> messages = dialogs.callsOf(Kind::message);
    QCOMPARE(messages.size(), 2);  // the two failures
    for (int k : {0, 1}) QCOMPARE(messages[k].icon, MessageIcon::error);
    QVERIFY(messages[0].text.contains(home.standardFile()));
    // The year text typed with "年" stays exactly as typed: neither command refreshed the fields.
    QCOMPARE(fieldText(window, "surveyYear"), QStringLiteral("2015年"));
    QCOMPARE(notice(window), QStringLiteral("設定を書き出せませんでした: ") +
                                 shownPath(home.path() + QStringLiteral("/pelka_book/export.dat")));
}

void MainWindowTest::altKeysRunTheCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Kind>("opens");
    QTest::newRow("Alt+P: case file") << int(Qt::Key_P) << Kind::openFile;
    QTest::newRow("Alt+I: import") << int(Qt::Key_I) << Kind::question;
    QTest::newRow("Alt+E: export") << int(Qt::Key_E) << Kind::saveFile;
}

void MainWindowTest::altKeysRunTheCommands() {
    QFETCH(int, key);
    QFETCH(Kind, opens);
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus is in a text field, so the Alt key must reach the buttons from there. Cancel
    // answers are queued so that whatever opens closes at once.
    control<QLineEdit>(window, "beds").setFocus();
    dialogs.fileAnswers = {std::nullopt};
    dialogs.questionAnswers = {false};

    QTest::keyClick(&control<QLineEdit>(window, "beds"), Qt::Key(key), Qt::AltModifier);

    QTRY_VERIFY(!dialogs.calls.isEmpty());  // a shortcut presses its button with a short delay
    QCOMPARE(dialogs.calls[0].kind, opens);
}

void MainWindowTest::windowComesBackAtItsLastSize() {
    FreshDataHome home;
    QSize left;
    {
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window grows by 120 by 80 before 「終了」, and the next window must open at exactly that
        // size.
        window.resize(window.size() + QSize(120, 80));
        left = window.size();
        click(window, "exit");
        QVERIFY(!window.isVisible());
    }
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), left);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"

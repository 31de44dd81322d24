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
#include <QPushButton>
#include <QtTest>

#include "fileio/file_io.h"
#include "settings/settings_file.h"
#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/about_box.h"
#include "ui/main_window.h"
#include "ui/settings_editor.h"

using namespace pelka;
using namespace pelka::test;
using Kind = ScriptedDialogs::Kind;

namespace {

std::filesystem::path fsPath(const QString& path) {
    return fileio::toPath(path.toStdU16String());
}

SurveySettings defaults() {
    SurveySettings settings;
    settings.resetToDefaults();
    return settings;
}

SurveySettings readBack(const QString& path) {
    SurveySettings settings;
    const SettingsFileResult read = loadSettings(settings, fsPath(path));
    if (!read.ok()) qFatal("settings file %s did not read back", qPrintable(path));
    return settings;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setText(QWidget& window, const char* name, const QString& text) {
    control<QLineEdit>(window, name).setText(text);
}

// Near the left edge, where a check box has its box and a button its face.
void click(QWidget& window, const char* name) {
    QAbstractButton& button = control<QAbstractButton>(window, name);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
}

QString fieldText(QWidget& window, const char* name) {
    return control<QLineEdit>(window, name).text();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startWithoutSettingsFileShowsDefaultsAndLastYear();
    void startWithSettingsFileEnablesIncidentPathFromIt_data();
    void startWithSettingsFileEnablesIncidentPathFromIt();
    void damagedStandardFileIsKeptAsBackupAndDefaultsUsed();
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
    void closeBoxAndEscapeLeaveWithoutSaving();
    void enterRunsNothing();
    void settingsEditorOptionsComeBackAsLastCommitted();
    void aboutBoxFromContextMenu();
};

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

void MainWindowTest::startWithSettingsFileEnablesIncidentPathFromIt() {
    QFETCH(int, useIncidentFile);
    FreshDataHome home;
    SurveySettings stored = defaults();
    stored.useIncidentFile = useIncidentFile;
    stored.incidentFilePath = u"/data/incidents.csv";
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

void MainWindowTest::damagedStandardFileIsKeptAsBackupAndDefaultsUsed() {
    FreshDataHome home;
    const QByteArray damaged("\xFF\xFE\xFF\x10pelka", 9);
    writeBytes(home.standardFile(), damaged);

    for (int start = 1; start <= 2; ++start) {
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        QCOMPARE(window.settings(), defaults());
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].icon, MessageIcon::error);
        QVERIFY(dialogs.calls[0].text.contains(home.standardFile()));
    }

    // Two starts within the same second: the second backup must not replace the first.
    const QStringList backups =
        QDir(home.path() + QStringLiteral("/pelka_book")).entryList({QStringLiteral("pelka_book.dat.damaged-*")});
    QCOMPARE(backups.size(), 2);
    for (const QString& backup : backups)
        QCOMPARE(readBytes(home.path() + QStringLiteral("/pelka_book/") + backup), damaged);
    QCOMPARE(readBytes(home.standardFile()), damaged);
}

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

        QVERIFY(!window.commitFields());

        QCOMPARE(dialogs.messageTexts(), QStringList{QStringLiteral("Please enter an integer.")});
        QCOMPARE(window.settings().patientFilePath, u"/data/cases.csv");
        QCOMPARE(window.settings().incidentFilePath, u"/data/incidents.csv");
        QCOMPARE(window.settings().useIncidentFile, 1);
        QCOMPARE(window.surveyYear(), yearBefore);
        QCOMPARE(window.settings().hospital, HospitalInfo{});
        const QLineEdit& year = control<QLineEdit>(window, "surveyYear");
        QCOMPARE(QApplication::focusWidget(), &year);
        QCOMPARE(year.selectedText(), typed);
    }
}

void MainWindowTest::incidentCheckBoxEnablesPathAndGatesItsChooser() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();

    click(window, "chooseIncidentFile");
    QVERIFY2(dialogs.calls.isEmpty(), "no chooser while the incident file is off");

    click(window, "useIncidentFile");
    QCOMPARE(window.settings().useIncidentFile, 1);
    QVERIFY(control<QLineEdit>(window, "incidentFilePath").isEnabled());

    dialogs.fileAnswers = {QStringLiteral("/data/incidents.csv")};
    click(window, "chooseIncidentFile");
    QCOMPARE(fieldText(window, "incidentFilePath"), QStringLiteral("/data/incidents.csv"));

    click(window, "useIncidentFile");
    QCOMPARE(window.settings().useIncidentFile, 0);
    QVERIFY(!control<QLineEdit>(window, "incidentFilePath").isEnabled());
    QCOMPARE(window.settings().incidentFilePath, u"/data/incidents.csv");
}

void MainWindowTest::dataFileChooserStartsInPathFolderAndCancelKeepsPath() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    setText(window, "patientFilePath", QStringLiteral("/data/2010/cases.csv"));

    dialogs.fileAnswers = {std::nullopt, QStringLiteral("/data/2011/cases.csv")};
    click(window, "choosePatientFile");
    QCOMPARE(fieldText(window, "patientFilePath"), QStringLiteral("/data/2010/cases.csv"));
    QCOMPARE(window.settings().patientFilePath, u"/data/2010/cases.csv");

    click(window, "choosePatientFile");
    QCOMPARE(fieldText(window, "patientFilePath"), QStringLiteral("/data/2011/cases.csv"));

    const QList<ScriptedDialogs::Call> choosers = dialogs.callsOf(Kind::openFile);
    QCOMPARE(choosers.size(), 2);
    const FileChoice& choice = choosers[0].choice;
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

    dialogs.fileAnswers = {std::nullopt};
    click(window, "importSettings");

    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(dialogs.calls[0].kind, Kind::message);
    QCOMPARE(dialogs.calls[0].caption, QStringLiteral("注意"));
    QCOMPARE(dialogs.calls[0].text, QStringLiteral("現在のデータを破棄して、設定ファイルを標準の設定として読み込みます"));
    QCOMPARE(dialogs.calls[1].kind, Kind::openFile);
    QCOMPARE(dialogs.calls[1].choice.filter,
             QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||"));
    QVERIFY(dialogs.calls[1].choice.defaultExtension.isEmpty());
    QCOMPARE(window.settings().hospital.beds, u"120");
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::importOfUnreadableFileShowsErrorAndChangesNothing_data() {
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
    click(window, "importSettings");

    QCOMPARE(dialogs.calls.size(), 3);
    QCOMPARE(dialogs.calls[2].kind, Kind::message);
    QCOMPARE(dialogs.calls[2].icon, MessageIcon::error);
    QVERIFY(dialogs.calls[2].text.contains(chosen));
    QCOMPARE(window.settings(), before);
    QVERIFY(!QFile::exists(home.standardFile()));
}

void MainWindowTest::importReplacesSettingsAndSavesThemAsStandard() {
    FreshDataHome home;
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
    click(window, "importSettings");

    QCOMPARE(window.settings(), other);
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
        setText(window, "surveyYear", QStringLiteral("abc"));
        click(window, "exit");
        QVERIFY(window.isVisible());
        QCOMPARE(dialogs.messageTexts(), QStringList{QStringLiteral("Please enter an integer.")});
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

void MainWindowTest::closeBoxAndEscapeLeaveWithoutSaving() {
    FreshDataHome home;
    SurveySettings stored = defaults();
    stored.hospital.beds = u"100";
    QVERIFY(saveStandardSettings(stored).ok());
    const QByteArray before = readBytes(home.standardFile());
    {
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        setText(window, "beds", QStringLiteral("456"));
        window.close();
        QVERIFY(!window.isVisible());
    }
    {
        ScriptedDialogs dialogs;
        Cpelka_bookDlg window(dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(fieldText(window, "beds"), QStringLiteral("100"));
        setText(window, "beds", QStringLiteral("789"));
        QTest::keyClick(&control<QLineEdit>(window, "beds"), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }
    QCOMPARE(readBytes(home.standardFile()), before);
}

void MainWindowTest::enterRunsNothing() {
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
    // A button with the focus does not take Enter either: "終了" would save and close.
    QPushButton& exit = control<QPushButton>(window, "exit");
    exit.setFocus();
    QTest::keyClick(&exit, Qt::Key_Return);

    QVERIFY(window.isVisible());
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(!QFile::exists(home.standardFile()));
    for (QPushButton* button : window.findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
}

void MainWindowTest::settingsEditorOptionsComeBackAsLastCommitted() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();

    const auto typeDelimiter = [](CSettingDlg& editor, const QString& delimiter) {
        QLineEdit& field = control<QLineEdit>(editor, "delimiter");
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

    // Any command of the editor commits the options; Escape afterwards keeps them.
    ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        typeDelimiter(editor, QStringLiteral(";"));
        QListWidget& items = control<QListWidget>(editor, "items");
        QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, items.visualItemRect(items.item(4)).center());
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    click(window, "editSettings");
    QVERIFY(*ran);
    QCOMPARE(window.settings().delimiter, u";");

    ran = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        typeDelimiter(editor, QStringLiteral("|"));
        control<QLineEdit>(editor, "formatVersion").setText(QStringLiteral("9.9"));
        QTest::mouseClick(&control<QPushButton>(editor, "ok"), Qt::LeftButton);
    });
    click(window, "editSettings");
    QVERIFY(*ran);
    QCOMPARE(window.settings().delimiter, u"|");
    QCOMPARE(window.settings().formatVersion, u"4.0");
}

void MainWindowTest::aboutBoxFromContextMenu() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    window.show();
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* about = nullptr;
    for (QAction* action : window.actions())
        if (action->text() == QStringLiteral("バージョン情報 pelka_book(&A)...")) about = action;
    QVERIFY(about != nullptr);

    QString shownVersion;
    auto ran = whenModalShown<CAboutDlg>([&](CAboutDlg& box) {
        shownVersion = control<QLabel>(box, "versionText").text();
        box.accept();
    });
    about->trigger();
    QVERIFY(*ran);
    QVERIFY(shownVersion.contains(QStringLiteral("pelka_book")));
    QVERIFY(shownVersion.contains(QStringLiteral("1.0")));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"

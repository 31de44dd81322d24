// SPDX-License-Identifier: MIT
// The manual behind F1 and the 「ヘルプ」 button of every window, and the
// tooltips that say what belongs in each hospital field.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/scripted_questions.h"
#include "tests/ui/widget_lookup.h"
#include "ui/about_dlg.h"
#include "ui/census_dlg.h"
#include "ui/help_dlg.h"
#include "ui/pelka_book_dlg.h"
#include "ui/problems_dlg.h"
#include "ui/report_dlg.h"
#include "ui/setting_dlg.h"

using namespace pelka;
using namespace pelka::test;

// Every slot swaps the real help opener for a recorder, so no manual window opens, and each slot
// reads which anchors were asked for and in what order.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mainWindowOpensItsSection();
    void settingsEditorOpensItsSection();
    void censusOpensItsSection();
    void problemsWindowOpensItsSection();
    void reportViewerOpensItsSection();
    void aboutBoxOpensItsSection();
    void theManualHasASectionForEveryWindow();
    void theViewerShowsTheManualAtTheSection();
    void everyHospitalFieldSaysWhatBelongsThere();

private:
    // F1 and then the button: each opens the manual once, at `section`.
    void checkHelpOf(QWidget& window, HelpSection section);
    // The anchors passed to the opener, oldest first. init clears the list, so each slot starts
    // from none.
    QStringList opened_;
};

void HelpTest::init() {
    opened_.clear();
    // The recorder captures this test object. cleanup installs an empty opener so the lambda is
    // not left behind after the slot ends.
    setHelpOpener([this](QWidget*, const QString& anchor) { opened_.append(anchor); });
}

void HelpTest::cleanup() { setHelpOpener({}); }

// The window must be active before F1 can reach it. After F1 the list must hold exactly one
// anchor, and the "help" button must add the same anchor once more, so neither route skips the
// manual, opens it twice or opens a different section.
void HelpTest::checkHelpOf(QWidget& window, HelpSection section) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(opened_, QStringList{helpAnchor(section)});
    auto& button = control<QPushButton>(window, "help");
    QCOMPARE(button.text(), QStringLiteral("ヘルプ(&H)"));
    button.click();
    QCOMPARE(opened_, (QStringList{helpAnchor(section), helpAnchor(section)}));
}

void HelpTest::mainWindowOpensItsSection() {
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    checkHelpOf(window, HelpSection::mainWindow);
}

void HelpTest::settingsEditorOpensItsSection() {
    SurveySettings settings;
    CSettingDlg editor(settings, EditorOptions::of(settings));
    checkHelpOf(editor, HelpSection::settingsEditor);
}

void HelpTest::censusOpensItsSection() {
    SurveySettings settings;
    ScriptedQuestions questions;
    // The census callback only returns an empty result; only the window's help is exercised here.
    CCensusDlg census(
        settings, [] { return CensusResult{}; }, questions);
    checkHelpOf(census, HelpSection::census);
}

void HelpTest::problemsWindowOpensItsSection() {
    const RowProblems problems;
    CProblemsDlg window(problems);
    checkHelpOf(window, HelpSection::problems);
}

void HelpTest::reportViewerOpensItsSection() {
    CReportDlg viewer;
    viewer.setText(QStringLiteral("A_B\r\n"));
    checkHelpOf(viewer, HelpSection::reportViewer);
}

void HelpTest::aboutBoxOpensItsSection() {
    CAboutDlg about;
    checkHelpOf(about, HelpSection::about);
}

// Anchors must be unique across kHelpSections. Each one must appear as an empty <a name> followed,
// with only whitespace between, by an h2 heading with text. For anchor X, the manual needs `<a
// name="X"></a>` and then `<h2>…</h2>`.
void HelpTest::theManualHasASectionForEveryWindow() {
    const QString manual = manualText();
    QVERIFY(!manual.isEmpty());
    QStringList anchors;
    for (HelpSection section : kHelpSections) {
        const QString anchor = helpAnchor(section);
        QVERIFY2(!anchors.contains(anchor), qPrintable(anchor));
        anchors.append(anchor);
        // The anchor stands right before the section's heading.
        const QRegularExpression heading(QStringLiteral("<a name=\"%1\"></a>\\s*<h2>[^<]+</h2>").arg(anchor));
        QVERIFY2(heading.match(manual).hasMatch(), qPrintable(anchor));
    }
}

void HelpTest::theViewerShowsTheManualAtTheSection() {
    for (HelpSection section : kHelpSections) {
        CHelpDlg viewer(helpAnchor(section));
        // The viewer opens at the anchor given, as the fragment of its source URL. The text check
        // below shows the manual itself loaded, not an empty page.
        QCOMPARE(viewer.browser().source().fragment(), helpAnchor(section));
        QVERIFY(viewer.browser().toPlainText().contains(QStringLiteral("データ確認")));
    }
    // A picture of the manual is found among the program's own files.
    CHelpDlg viewer(helpAnchor(HelpSection::mainWindow));
    // The relative URL is resolved the way the manual refers to its screenshot. A valid variant
    // means the picture was found.
    const QVariant picture = viewer.browser().document()->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("../screenshots/main_window.png")));
    QVERIFY(picture.isValid());
}

// Each of the ten fields needs a tooltip of at least 10 characters, and no two fields may share
// the same text, so a tooltip copied between fields fails. The stopped-cases field must also name
// the supply stop.
void HelpTest::everyHospitalFieldSaysWhatBelongsThere() {
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    const char* fields[] = {"hospitalType",
                            "location",
                            "beds",
                            "annualOperations",
                            "stoppedCases",
                            "fullTimeSpecialists",
                            "fullTimeAnaesthetists",
                            "partTimeAnaesthetists",
                            "rotators",
                            "surveyYear"};
    QStringList tips;
    for (const char* name : fields) {
        const QString tip = control<QWidget>(window, name).toolTip();
        QVERIFY2(tip.size() >= 10, name);
        QVERIFY2(!tips.contains(tip), name);
        tips.append(tip);
    }
    QVERIFY(control<QWidget>(window, "stoppedCases").toolTip().contains(QStringLiteral("供給停止")));
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"

// SPDX-License-Identifier: MIT
// Every window fits the screen it opens on: 1366×768 at 100 % and, run again
// with QT_SCALE_FACTOR=2, 1600×1000 at 200 % (800×500 as the windows count).
// A window fits when it opens inside the screen's free area, can be made no
// larger than that area, and its closing buttons lie inside it.

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/file_bytes.h"
#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/census_dlg.h"
#include "ui/pelka_book_dlg.h"
#include "ui/problems_dlg.h"
#include "ui/qt_user_questions.h"
#include "ui/question_dlg.h"
#include "ui/report_dlg.h"
#include "ui/setting_dlg.h"

using namespace pelka;
using namespace pelka::test;

namespace {

// Windows keep a margin for the taskbar, which the offscreen screen lacks.
constexpr int kTaskbar = 40;

// Takes the available geometry of the screen the window is actually on and removes kTaskbar from
// its height. If the offscreen screen's available area is the whole screen, this leaves 1366×728
// at 100 % and 800×460 at 200 %.
QRect freeArea(const QWidget& window) {
    QRect area = window.screen()->availableGeometry();
    area.setHeight(area.height() - kTaskbar);
    return area;
}

// Shows the window and waits until it is exposed, so the geometry it reads is the real one. It
// then checks three things in order: the least size fits the free area, the opened frame fits it,
// and, after shrinking the window to that least size, each button in `buttons` lies inside it.
// With no buttons only the two size checks run.
void expectFits(QWidget& window, const QList<QWidget*>& buttons = {}) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = freeArea(window);
    // expandedTo takes the larger value in each dimension, so a size hint of 300×900 with a
    // minimum size of 400×0 gives 400×900.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(least.width() <= area.width() && least.height() <= area.height(),
             qPrintable(QStringLiteral("%1: at least %2×%3 on %4×%5")
                            .arg(window.windowTitle())
                            .arg(least.width())
                            .arg(least.height())
                            .arg(area.width())
                            .arg(area.height())));
    // frameGeometry includes the window frame, so the title bar and borders count against the free
    // area.
    const QRect frame = window.frameGeometry();
    QVERIFY2(frame.width() <= area.width() && frame.height() <= area.height(),
             qPrintable(QStringLiteral("%1: opens %2×%3 on %4×%5")
                            .arg(window.windowTitle())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(area.width())
                            .arg(area.height())));
    // Made as small as it allows, its buttons still show.
    window.resize(least);
    // Lets the event loop handle the resize and the new layout before the button positions are
    // read; without this wait, the buttons would be measured where they stood before the resize.
    QTest::qWait(1);
    for (QWidget* button : buttons) {
        // Maps the button's origin into window coordinates, so a button nested deep in layouts is
        // compared with window.rect() on the same footing.
        const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY2(window.rect().contains(shown), qPrintable(button->objectName()));
    }
}

// A case file of 34 columns with long headers, as department systems export.
QString wideCaseFile(const QTemporaryDir& folder) {
    // Both rows get 34 fields, each ending in a comma, so each line also ends with one. The text
    // is written as CP932 with CRLF line ends, and the file lives only as long as `folder`.
    QString header, line;
    for (int c = 1; c <= 34; ++c) {
        header += QStringLiteral("%1列目の長い見出し（麻酔記録から）,").arg(c);
        line += QStringLiteral("値%1,").arg(c);
    }
    const QString path = folder.filePath(QStringLiteral("cases.csv"));
    writeBytes(path, cp932(header + QStringLiteral("\r\n") + line + QStringLiteral("\r\n")));
    return path;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, so the screen check runs before
// any window is measured.
class WindowSizesTest : public QObject {
    Q_OBJECT

private slots:
    void theScreenIsTheOneAskedFor();
    void mainWindow();
    void settingsEditor();
    void census();
    void problemsWindow();
    void reportViewer();
    void longQuestion();
};

void WindowSizesTest::theScreenIsTheOneAskedFor() {
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY2(screen == QSize(1366, 768) || screen == QSize(1600, 1000),
             qPrintable(QStringLiteral("%1×%2").arg(screen.width()).arg(screen.height())));
}

void WindowSizesTest::mainWindow() {
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    // No buttons are given, so only the opening size and the least size are checked.
    expectFits(window);
}

void WindowSizesTest::settingsEditor() {
    FreshDataHome home;
    QTemporaryDir folder;
    SurveySettings settings;
    settings.resetToDefaults();
    // The editor is pointed at the 34-column file, so the columns it lists carry the long headers.
    settings.patientFilePath = wideCaseFile(folder).toStdU16String();
    CSettingDlg editor(settings, EditorOptions::of(settings));
    QListWidget& items = control<QListWidget>(editor, "items");
    const QList<QWidget*> buttons{&control<QPushButton>(editor, "ok"), &control<QPushButton>(editor, "cancel")};
    // Each selected item is checked on its own, because the page being shown can change the
    // editor's least size.
    for (const int item : {0, 14}) {  // the columns of the file, the 111 causes
        items.setCurrentRow(item);
        expectFits(editor, buttons);
    }
}

void WindowSizesTest::census() {
    FreshDataHome home;
    QTemporaryDir folder;
    SurveySettings settings;
    settings.resetToDefaults();
    settings.patientFilePath = wideCaseFile(folder).toStdU16String();
    QtUserQuestions questions;
    CCensusDlg census(
        settings, [&] { return takeValueCensus(settings, 2025); }, questions);
    expectFits(census, {&control<QPushButton>(census, "close")});
}

void WindowSizesTest::problemsWindow() {
    RowProblems problems;
    // Two hundred lines make the list far taller than the free area. The window passes only if its
    // least height does not grow with the list.
    for (int row = 0; row < 200; ++row) problems.list += u"12345:手術日:性別:麻酔法:体位\r\n";
    CProblemsDlg window(problems);
    expectFits(window);
}

void WindowSizesTest::reportViewer() {
    CReportDlg viewer;
    // The viewer is checked empty, with no buttons.
    expectFits(viewer);
}

void WindowSizesTest::longQuestion() {
    QString text = QStringLiteral("1行目の見出しから、次の順を提案します。\n\n");
    // Sixty long lines make the text much taller than 460 pixels. The dialog must still fit, and
    // yes and no must stay visible at its least size.
    for (int c = 1; c <= 60; ++c)
        text += QStringLiteral("列%1　一連の偶発症項目（単一ファイル時）　（見出し「長い見出し」）\n").arg(c);
    CQuestionDlg question(QStringLiteral("見出しから並べる"), text);
    expectFits(question, {&control<QPushButton>(question, "yes"), &control<QPushButton>(question, "no")});
}

QTEST_MAIN(WindowSizesTest)
#include "tst_window_sizes.moc"

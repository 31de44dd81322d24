// SPDX-License-Identifier: MIT
// Working the window from the keyboard: every command's caption shows its
// Alt key as Japanese Windows programs do, and the control with the focus is
// outlined so that it can be seen.

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/widget_lookup.h"
#include "ui/focus_frame_style.h"
#include "ui/pelka_book_dlg.h"

using namespace pelka;
using namespace pelka::test;

// Two checks over the main window's keyboard use: the captions match their shortcuts, and the
// focused control is framed in the highlight colour under two styles.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void captionsShowTheirAltKeys_data();
    void captionsShowTheirAltKeys();
    void theFocusedControlIsOutlined_data();
    void theFocusedControlIsOutlined();
};

// Each row pairs a control's object name with its caption. The "&" before a letter in parentheses
// marks the Alt key; for example "設定(&S)" is pressed by Alt+S.
void KeyboardTest::captionsShowTheirAltKeys_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("report") << QByteArray("makeReport") << QStringLiteral("報告ファイル作成(&R)");
    QTest::newRow("settings") << QByteArray("editSettings") << QStringLiteral("設定(&S)");
    QTest::newRow("import") << QByteArray("importSettings") << QStringLiteral("設定読み込み(&I)");
    QTest::newRow("export") << QByteArray("exportSettings") << QStringLiteral("設定書き出し(&E)");
    QTest::newRow("exit") << QByteArray("exit") << QStringLiteral("終了(&X)");
    QTest::newRow("case file") << QByteArray("choosePatientFile") << QStringLiteral("変更(&P)");
    QTest::newRow("incident file") << QByteArray("chooseIncidentFile") << QStringLiteral("変更(&N)");
    QTest::newRow("use incident file") << QByteArray("useIncidentFile") << QStringLiteral("偶発症ファイル(&U)");
    QTest::newRow("about") << QByteArray("aboutButton") << QStringLiteral("バージョン情報(&A)");
    QTest::newRow("help") << QByteArray("help") << QStringLiteral("ヘルプ(&H)");
}

void KeyboardTest::captionsShowTheirAltKeys() {
    QFETCH(QByteArray, name);
    QFETCH(QString, caption);
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    // Looked up as QAbstractButton, so the check box "useIncidentFile" is read the same way as the
    // push buttons.
    const auto& button = control<QAbstractButton>(window, name.constData());
    QCOMPARE(button.text(), caption);
    // The key the caption shows is the key that presses the button.
    QCOMPARE(button.shortcut(), QKeySequence::mnemonic(caption));
}

// The frame must show under both built-in styles, not only in the style the program uses.
void KeyboardTest::theFocusedControlIsOutlined_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
}

// Pixels of the highlight colour in a picture of the control.
static int highlightPixels(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb highlight = widget.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == highlight ? 1 : 0;
    return count;
}

void KeyboardTest::theFocusedControlIsOutlined() {
    QFETCH(QString, style);
    // The style is set for the whole application, and installFocusFrame runs after it for each
    // row.
    QApplication::setStyle(style);
    installFocusFrame();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("報告ファイル作成(&R)"), &window);
    auto* field = new QLineEdit(&window);
    auto* box = new QCheckBox(QStringLiteral("偶発症ファイル(&U)"), &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{button, field, box}) layout->addWidget(w);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (QWidget* w : std::initializer_list<QWidget*>{button, field, box}) {
        // Before w is measured unfocused, the focus goes to some other control: the field when w
        // is the button, else the button.
        QWidget* other = w == button ? static_cast<QWidget*>(field) : button;
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
        const int without = highlightPixels(*w);
        w->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->hasFocus());
        const int with = highlightPixels(*w);
        // A frame two pixels wide around the control, not a dotted line.
        QVERIFY2(with - without >= 2 * (w->width() + w->height()), w->metaObject()->className());
    }
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"

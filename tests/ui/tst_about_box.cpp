// SPDX-License-Identifier: MIT
// The About box: the project's version, the licence named and both licence
// texts opened from the program's own resources (no file beside the
// program), and Qt's own About.

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "tests/ui/modal_steps.h"
#include "tests/ui/widget_lookup.h"
#include "ui/about_dlg.h"
#include "ui/licence_text_dlg.h"

using namespace pelka;
using namespace pelka::test;

namespace {

struct ShownText {
    QString title;
    QString text;
    bool readOnly = false;
    bool scrolls = false;
};

// Presses `button` of a shown About box and returns what the text window it
// opens showed; the window is closed with its button.
ShownText openedBy(CAboutDlg& box, const char* button) {
    ShownText shown;
    auto ran = whenModalShown<CLicenceTextDlg>([&](CLicenceTextDlg& window) {
        const auto& pane = control<QPlainTextEdit>(window, "licenceText");
        shown = {window.windowTitle(), pane.toPlainText(), pane.isReadOnly(), pane.verticalScrollBar()->maximum() > 0};
        QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>(box, button), Qt::LeftButton);
    if (!*ran) qWarning("no text window opened by %s", button);
    return shown;
}

}  // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheProjectVersionAndTheLicence() {
        CAboutDlg box;
        box.show();
        QCOMPARE(control<QLabel>(box, "versionText").text(),
                 QStringLiteral("pelka_book バージョン " PELKA_PROJECT_VERSION));
        QVERIFY(control<QLabel>(box, "licenceSummary").text().contains(QStringLiteral("MIT ライセンス")));
    }

    void opensTheLicence() {
        CAboutDlg box;
        box.show();
        const ShownText shown = openedBy(box, "licenceButton");
        QCOMPARE(shown.title, QStringLiteral("pelka_book のライセンス"));
        QVERIFY2(shown.text.startsWith(QStringLiteral("MIT License\n\nCopyright (c) 2026 The pelka_book developers\n")),
                 qPrintable(shown.text.left(200)));
        QVERIFY(shown.text.contains(QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\"")));
        QVERIFY(shown.readOnly);
        QVERIFY(box.isVisible());  // back in the About box
    }

    void opensTheNoticesWholeAndScrollable() {
        CAboutDlg box;
        box.show();
        const ShownText shown = openedBy(box, "noticesButton");
        QCOMPARE(shown.title, QStringLiteral("pelka_book が使用しているソフトウェアとそのライセンス"));
        // What the Windows programs carry, each with its licence text, and
        // where the relinking against another Qt is explained.
        for (const char* part :
             {"Qt 6.4.2 (qtbase)", "Rebuilding and relinking against another Qt", "GNU LESSER GENERAL PUBLIC LICENSE",
              "GNU GENERAL PUBLIC LICENSE", "UNICODE, INC. LICENSE AGREEMENT", "GCC RUNTIME LIBRARY EXCEPTION",
              "MinGW-w64 runtime", "winpthreads", "FreeType", "HarfBuzz", "libpng", "zlib"})
            QVERIFY2(shown.text.contains(QString::fromUtf8(part)), part);
        QVERIFY(shown.text.contains(QStringLiteral("それぞれの著作権表示とライセンスの原文（英語）")));
        QVERIFY(shown.readOnly);
        QVERIFY(shown.scrolls);
    }

    void offersQtsOwnAbout() {
        CAboutDlg box;
        box.show();
        QString title;
        QString text;
        auto ran = whenModalShown<QMessageBox>([&](QMessageBox& about) {
            title = about.windowTitle();
            text = about.text() + about.informativeText();
            about.accept();
        });
        QTest::mouseClick(&control<QPushButton>(box, "aboutQtButton"), Qt::LeftButton);
        QVERIFY(*ran);
        QCOMPARE(title, QStringLiteral("Qt について"));
        QVERIFY(text.contains(QStringLiteral(QT_VERSION_STR)));
    }
};

QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"

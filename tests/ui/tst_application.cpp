// SPDX-License-Identifier: MIT
// The application object: a command that runs out of memory is told, not
// fatal; Qt's own texts speak Japanese without any installed translation; the
// icon draws at the sizes windows ask for.
#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QtTest>
#include <new>

#include "scripted_dialogs.h"
#include "ui/pelka_book_app.h"

namespace pelka {
namespace {

using test::ScriptedDialogs;

// Stands in for a window command whose work cannot get the memory it needs.
class CommandOutOfMemory : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (++handled == 1) throw std::bad_alloc();
        return true;
    }
};

class ApplicationTest : public QObject {
    Q_OBJECT
public:
    explicit ApplicationTest(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

private slots:
    void commandOutOfMemoryIsToldAndTheProgramGoesOn() {
        dialogs_.calls.clear();
        CommandOutOfMemory command;
        QEvent first(QEvent::User);
        QEvent second(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&command, &first));
        QVERIFY(QCoreApplication::sendEvent(&command, &second));
        QCOMPARE(command.handled, 2);
        QCOMPARE(dialogs_.calls.size(), 1);
        QCOMPARE(dialogs_.calls[0].icon, MessageIcon::error);
        QVERIFY2(dialogs_.calls[0].text.contains(QStringLiteral("メモリが足りない")),
                 qPrintable(dialogs_.calls[0].text));
    }

    // The translation is built into the program: the tests run with no
    // translations folder that Qt could find.
    void qtsOwnTextsAreJapanese_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("japanese");
        QTest::newRow("button") << "QPlatformTheme"
                                << "Cancel" << QStringLiteral("キャンセル");
        QTest::newRow("chooser") << "QFileDialog"
                                 << "&Open" << QStringLiteral("開く(&O)");
    }
    void qtsOwnTextsAreJapanese() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, japanese);
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), japanese);
    }

    void iconDrawsAtTheSizesWindowsUse() {
        const QIcon icon = applicationIcon();
        for (int size : {16, 32, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QVERIFY2(!image.isNull(), qPrintable(QString::number(size)));
            // Drawn, not blank: the centre of the icon is not transparent.
            QVERIFY2(qAlpha(image.pixel(image.width() / 2, image.height() / 2)) > 0, qPrintable(QString::number(size)));
        }
    }

private:
    ScriptedDialogs& dialogs_;
};

}  // namespace
}  // namespace pelka

int main(int argc, char** argv) {
    pelka::test::ScriptedDialogs dialogs;
    pelka::Cpelka_bookApp app(argc, argv, dialogs);
    pelka::ApplicationTest test(dialogs);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

// The application object: a command that runs out of memory is told, not fatal.
#include <QEvent>
#include <QObject>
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

}  // namespace
}  // namespace pelka

int main(int argc, char** argv) {
    using namespace pelka;
    ScriptedDialogs dialogs;
    Cpelka_bookApp app(argc, argv, dialogs);
    CommandOutOfMemory command;
    QEvent first(QEvent::User);
    QEvent second(QEvent::User);

    const bool firstDone = QCoreApplication::sendEvent(&command, &first);
    const bool secondDone = QCoreApplication::sendEvent(&command, &second);  // the program goes on

    const bool ok = !firstDone && secondDone && command.handled == 2 && dialogs.calls.size() == 1 &&
                    dialogs.calls[0].icon == MessageIcon::error &&
                    dialogs.calls[0].text.contains(QStringLiteral("メモリが足りない"));
    if (!ok) {
        qWarning("expected one error message about memory and the program going on; got %lld calls%s",
                 static_cast<long long>(dialogs.calls.size()),
                 dialogs.calls.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + dialogs.calls[0].text));
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// Acting inside a modal window: the step is armed before the command that
// opens the window, and runs once that window is up.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelka::test {

// Runs `step` on the first modal window of type T to appear within 5 s. The
// step must close that window. The returned flag tells whether it ran.
template <class T>
std::shared_ptr<bool> whenModalShown(std::function<void(T&)> step) {
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step, ran] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool shown = window != nullptr && window->isVisible();
        if (!shown && clock->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        if (shown) {
            *ran = true;
            step(*window);
        }
    });
    timer->start();
    return ran;
}

// A path as the window shows and the settings keep it: with "\\" on Windows.
inline QString shownPath(QString path) {
#ifdef Q_OS_WIN
    path.replace(u'/', u'\\');
#endif
    return path;
}

// Points the per-user data and configuration folders at a fresh temporary
// folder for one test.
class FreshDataHome {
public:
    FreshDataHome() {
        qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configPath().toLocal8Bit());
        // What Windows reads instead, spelled as Windows spells it.
        qputenv("LOCALAPPDATA", QDir::toNativeSeparators(dir_.path()).toLocal8Bit());
    }
    QString configPath() const { return dir_.path() + QStringLiteral("/config"); }
    // Where the windows keep what they remember (on Windows beside the settings file).
    QString preferencesFile() const {
#ifdef Q_OS_WIN
        return dir_.path() + QStringLiteral("/pelka_book/pelka_book.conf");
#else
        return configPath() + QStringLiteral("/pelka_book/pelka_book.conf");
#endif
    }
    QString path() const { return dir_.path(); }
    // As messages name it.
    QString standardFile() const {
        return QDir::toNativeSeparators(dir_.path() + QStringLiteral("/pelka_book/pelka_book.dat"));
    }

private:
    QTemporaryDir dir_;
};

}  // namespace pelka::test

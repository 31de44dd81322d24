// SPDX-License-Identifier: MIT
#pragma once
// Finding a window's controls by their object names.

#include <QObject>
#include <QtGlobal>

namespace pelka::test {

template <class W>
W& control(const QObject& window, const char* name) {
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control named %s", name);
    return *found;
}

}  // namespace pelka::test

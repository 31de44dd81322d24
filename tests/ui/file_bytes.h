// SPDX-License-Identifier: MIT
#pragma once
// Whole files as bytes, for the window tests that put data files in place
// and read back what the windows wrote.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <string>

#include "text/cp932.h"

namespace pelka::test {

// Makes the folder when it is missing; a file that cannot be written ends the test program.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Empty when the file cannot be read.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `text` in the data files' Shift-JIS.
inline QByteArray cp932(const QString& text) {
    const std::string bytes = text::encodeCp932(text.toStdU16String());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace pelka::test

// SPDX-License-Identifier: MIT
#pragma once
// 「コピー」 and 「テキストファイルに保存」 for a window that shows a text the
// user may want to keep or pass on (the run's account, the problems of a
// run): the clipboard, or a text file chosen through the dialog seam.

#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace pelka {

class UserDialogs;

// A button (not yet placed) that puts `text()` on the clipboard.
QPushButton* copyButton(QWidget& window, std::function<QString()> text);

// A button (not yet placed) that asks for a file name, `proposedName` first,
// and writes `text()` there: UTF-8 with a byte-order mark and CR LF, as
// Notepad and spreadsheets read it. A failed write says why.
QPushButton* saveTextButton(QWidget& window, UserDialogs& dialogs, std::function<QString()> text,
                            const QString& proposedName);

// The bytes such a file holds.
QByteArray textFileBytes(const QString& text);

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// A yes-or-no question whose text may be long (a proposed column order of
// thirty-odd lines): the text scrolls, 「はい」 and 「いいえ」 always show, and
// the window never grows past the screen. 「いいえ」 is the default, so Enter
// alone changes nothing; Escape answers no.

#include <QDialog>

class QPushButton;

namespace pelka {

class CQuestionDlg : public QDialog {
    Q_OBJECT
public:
    CQuestionDlg(const QString& caption, const QString& text, QWidget* parent = nullptr);
    bool answeredYes() const { return result() == QDialog::Accepted; }
};

}  // namespace pelka

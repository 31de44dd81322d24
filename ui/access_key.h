// SPDX-License-Identifier: MIT
#pragma once
// Alt + letter for a button whose caption is a fixed Japanese text with no
// Latin letter to underline: the caption shows the key as Japanese Windows
// programs do (「報告ファイル作成(&R)」 shows 「報告ファイル作成(R)」 with the R
// underlined), the key works as an access key, and the tooltip names it.

#include <QString>
#include <Qt>

class QAbstractButton;

namespace pelka {

// The caption gains "(&`letter`)"; the tooltip reads "`what`（Alt+`letter`）".
void giveAccessKey(QAbstractButton& button, Qt::Key letter, const QString& what);

}  // namespace pelka

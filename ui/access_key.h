#pragma once
// Alt + letter for a button whose caption is a fixed Japanese text with no
// Latin letter to underline: the key works as an access key would and is
// named in the button's tooltip, so the caption stays as it is.

#include <QString>
#include <Qt>

class QAbstractButton;

namespace pelka {

// The tooltip reads "`what`（Alt+`letter`）".
void giveAccessKey(QAbstractButton& button, Qt::Key letter, const QString& what);

}  // namespace pelka

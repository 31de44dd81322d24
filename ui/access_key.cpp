// SPDX-License-Identifier: MIT
#include "ui/access_key.h"

#include <QAbstractButton>
#include <QKeySequence>

namespace pelka {

// Qt::Key letter codes equal their uppercase ASCII characters, so QChar(letter) gives the letter
// shown; NativeText spells the key as the platform writes it.
void giveAccessKey(QAbstractButton& button, Qt::Key letter, const QString& what) {
    const QKeySequence keys(Qt::ALT | letter);
    button.setText(button.text() + QStringLiteral("(&") + QChar(letter) + QStringLiteral(")"));
    button.setShortcut(keys);
    button.setToolTip(what + QStringLiteral("（") + keys.toString(QKeySequence::NativeText) + QStringLiteral("）"));
}

}  // namespace pelka

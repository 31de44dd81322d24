// SPDX-License-Identifier: MIT
#pragma once
// A licence text built into the program, shown whole in a window of its own
// with a scrollable, read-only text: it needs no file and no network.

#include <QDialog>
#include <QString>

namespace pelka {

class CLicenceTextDlg : public QDialog {
    Q_OBJECT
public:
    // `resource` names the text among the program's resources (":/licences/…").
    CLicenceTextDlg(const QString& title, const QString& resource, QWidget* parent = nullptr);
};

// The resources of the two texts the About box opens.
inline const QString kLicenceResource = QStringLiteral(":/licences/LICENSE");
inline const QString kNoticesResource = QStringLiteral(":/licences/THIRD-PARTY-NOTICES");

}  // namespace pelka

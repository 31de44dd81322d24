// SPDX-License-Identifier: MIT
#pragma once
// The About box: the program's name, icon and version, its licence, and the
// licences of what it carries (and Qt's own About).

#include <QDialog>

namespace pelka {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

private:
    void showLicence();
    void showNotices();
    void showAboutQt();
};

}  // namespace pelka

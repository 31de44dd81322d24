#pragma once
// The About box: the program's name, icon and version.

#include <QDialog>

namespace pelka {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace pelka

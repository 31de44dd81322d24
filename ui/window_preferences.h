// SPDX-License-Identifier: MIT
#pragma once
// What the windows remember for the user's comfort, apart from the settings:
// the folders last used and where each window stood. Kept in the desktop's
// per-user configuration ($XDG_CONFIG_HOME/pelka_book/pelka_book.conf; on
// Windows pelka_book.conf beside the settings file in %LOCALAPPDATA%), never
// in the settings file, whose bytes do not depend on it.

#include <QSettings>
#include <QString>

#include "datafiles/header_matching.h"

class QWidget;

namespace pelka {

class WindowPreferences {
public:
    WindowPreferences();

    // The folder of the last report saved, or empty.
    QString reportFolder() const;
    void rememberReportFile(const QString& path);
    // The folder last used to import or export settings, or empty.
    QString settingsFolder() const;
    void rememberSettingsFile(const QString& path);

    // The file headers the user has given the items of a column map
    // (`map`: "patient" or "incident"), so that 「見出しから並べる」 proposes
    // them again; never in the settings file.
    LearnedHeaders learnedHeaders(const QString& map) const;
    void rememberHeaders(const QString& map, const LearnedHeaders& headers);

    // A window's size and place under `key`; a first start keeps Qt's own.
    void restorePlace(QWidget& window, const QString& key) const;
    void rememberPlace(const QWidget& window, const QString& key);

private:
    void rememberFolderOf(const QString& key, const QString& path);

    QSettings store_;
};

}  // namespace pelka

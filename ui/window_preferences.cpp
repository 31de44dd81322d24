// SPDX-License-Identifier: MIT
#include "ui/window_preferences.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "settings/settings_file.h"

namespace pelka {
namespace {

// Keys of the INI store; each holds an absolute folder path.
const QString kReportFolder = QStringLiteral("folders/report");
const QString kSettingsFolder = QStringLiteral("folders/settings");

// Looked up at every use, so that a changed XDG_CONFIG_HOME (LOCALAPPDATA on
// Windows) takes effect.
QString preferencesFile() {
#ifdef Q_OS_WIN
    // Qt's folder for it is the same, but read from the profile, not from LOCALAPPDATA.
    return QString::fromStdWString((standardSettingsPath().parent_path() / L"pelka_book.conf").wstring());
#else
    // Elsewhere the file lives in the pelka_book folder under the generic configuration location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pelka_book/pelka_book.conf");
#endif
}

// Window places sit under windows/, e.g. key "main" gives "windows/main".
QString placeKey(const QString& key) { return QStringLiteral("windows/") + key; }

}  // namespace

// Each instance looks the path up once, when built, and uses the INI format on every system.
WindowPreferences::WindowPreferences() : store_(preferencesFile(), QSettings::IniFormat) {}

QString WindowPreferences::reportFolder() const { return store_.value(kReportFolder).toString(); }

void WindowPreferences::rememberReportFile(const QString& path) { rememberFolderOf(kReportFolder, path); }

QString WindowPreferences::settingsFolder() const { return store_.value(kSettingsFolder).toString(); }

void WindowPreferences::rememberSettingsFile(const QString& path) { rememberFolderOf(kSettingsFolder, path); }

LearnedHeaders WindowPreferences::learnedHeaders(const QString& map) const {
    LearnedHeaders headers;
    // Keys read as headers/<map>/<item>, e.g. "headers/patient/3" with a string list; the trailing
    // slash keeps map "patient" from matching "headers/patients/...".
    const QString group = QStringLiteral("headers/") + map + QLatin1Char('/');
    for (const QString& key : store_.allKeys()) {
        if (!key.startsWith(group)) continue;
        bool ok = false;
        const int item = key.mid(group.size()).toInt(&ok);
        // Keys that are not a number, or lie outside 0 to 1000, are skipped.
        if (!ok || item < 0 || item > 1000) continue;
        for (const QString& header : store_.value(key).toStringList()) headers.learn(item, header.toStdU16String());
    }
    return headers;
}

void WindowPreferences::rememberHeaders(const QString& map, const LearnedHeaders& headers) {
    const QString group = QStringLiteral("headers/") + map;
    // The map's whole group goes first, so items left with no headers lose their old lines; empty
    // items are not written.
    store_.remove(group);
    for (std::size_t item = 0; item < headers.byItem.size(); ++item) {
        QStringList texts;
        for (const std::u16string& header : headers.byItem[item]) texts << QString::fromStdU16String(header);
        if (!texts.isEmpty()) store_.setValue(group + QLatin1Char('/') + QString::number(item), texts);
    }
    // Written at once, as the folders are.
    store_.sync();
}

void WindowPreferences::restorePlace(QWidget& window, const QString& key) const {
    const QByteArray place = store_.value(placeKey(key)).toByteArray();
    // A missing key reads as an empty array, and then the window is left as it is.
    if (!place.isEmpty()) window.restoreGeometry(place);
}

void WindowPreferences::rememberPlace(const QWidget& window, const QString& key) {
    store_.setValue(placeKey(key), window.saveGeometry());
    store_.sync();
}

// Written at once: the program may end in any way after the command.
void WindowPreferences::rememberFolderOf(const QString& key, const QString& path) {
    // Only the folder is kept: "/data/reports/out.txt" gives "/data/reports".
    store_.setValue(key, QFileInfo(path).absolutePath());
    store_.sync();
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/file_choice.h"

#include <QDir>
#include <QFileDialog>

#include "ui/user_dialogs.h"

namespace pelka {
namespace {

QString qtPatterns(const QString& windowsPatterns) {
    QStringList patterns = windowsPatterns.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern == u"*.*") pattern = QStringLiteral("*");
    }
    return patterns.join(u' ');
}

}  // namespace

QStringList toQtNameFilters(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // the "||" that ends the list
        filters.append(parts[i] + QStringLiteral(" (") + qtPatterns(parts[i + 1]) + u')');
    }
    return filters;
}

QString initialFolderOf(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash < 1) return {};
    return path.left(slash);
}

void configureFileDialog(QFileDialog& dialog, const FileChoice& choice, ChooserMode mode) {
    dialog.setAcceptMode(mode == ChooserMode::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Like the Windows chooser, a name that does not exist yet may be typed.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(toQtNameFilters(choice.filter));
    dialog.setDefaultSuffix(choice.defaultExtension);
    // A folder that has gone since the path was chosen leaves the chooser at its default.
    if (!choice.initialFolder.isEmpty() && QDir(choice.initialFolder).exists())
        dialog.setDirectory(choice.initialFolder);
    if (!choice.initialName.isEmpty()) dialog.selectFile(choice.initialName);
}

}  // namespace pelka

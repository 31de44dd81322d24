// SPDX-License-Identifier: MIT
#pragma once
// Turning the commands' file-chooser wishes into what QFileDialog understands.

#include <QString>
#include <QStringList>

class QFileDialog;

namespace pelka {

struct FileChoice;

// "csvファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*||" as Qt name filters.
// Each entry keeps its name for display (with QFileDialog::HideNameFilterDetails
// the name is all that shows) and carries its patterns in the trailing
// parentheses, "*.*" widened to "*" so that names without a dot match as they
// do on Windows.
QStringList toQtNameFilters(const QString& windowsFilter);

// The folder part of a path: everything before its last "/" or "\", looking
// from the second character on. Empty when there is none.
QString initialFolderOf(const QString& path);

enum class ChooserMode { open, save };

// Sets up a chooser as the commands ask: mode, filters, default extension,
// proposed name, initial folder, no read-only box.
void configureFileDialog(QFileDialog& dialog, const FileChoice& choice, ChooserMode mode);

}  // namespace pelka

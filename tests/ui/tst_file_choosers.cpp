// SPDX-License-Identifier: MIT
// The file choosers as Qt shows them: Windows filter strings, initial folder,
// default extension and proposed name; and the backup of a damaged settings file.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/file_bytes.h"
#include "ui/file_choice.h"
#include "ui/settings_backup.h"
#include "ui/user_dialogs.h"

using namespace pelka;
using pelka::test::readBytes;

namespace {

// The filters are Windows style, as the program's commands hand them over: description and pattern
// pairs joined by "|" and ended by "||". The data-file rows and the open chooser share
// kDataFilter, and the save chooser uses kSettingsFilter, so each string is spelled out only once.
const QString kDataFilter = QStringLiteral("csvファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*||");
const QString kSettingsFilter = QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||");

// Reads the file type list of the non-native chooser through Qt's own object name "fileTypeCombo".
// qFatal ends the whole run when the list is missing, because every comparison made after that
// would be meaningless.
QStringList shownEntries(const QFileDialog& dialog) {
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types == nullptr) qFatal("the chooser has no file type list");
    QStringList entries;
    for (int i = 0; i < types->count(); ++i) entries.append(types->itemText(i));
    return entries;
}

}  // namespace

class FileChoosersTest : public QObject {
    Q_OBJECT

private slots:
    void windowsFiltersBecomeQtFilters_data();
    void windowsFiltersBecomeQtFilters();
    void initialFolderIsThePartBeforeTheLastSeparator_data();
    void initialFolderIsThePartBeforeTheLastSeparator();
    void chooserShowsTheWindowsEntriesAndMatchesNamesWithoutDot();
    void saveChooserAppendsTheDefaultExtension();
    void damagedFileBackupsNeverReplaceOlderOnes();
};

// Each row traces one rule. The Windows description is kept whole, and Qt's pattern list follows
// it in parentheses, with ";" turned into spaces and "*.*" turned into "*". For example "表
// (*.csv;*.txt)|*.csv;*.txt||" becomes "表 (*.csv;*.txt) (*.csv *.txt)".
void FileChoosersTest::windowsFiltersBecomeQtFilters_data() {
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("data files") << kDataFilter
                                << QStringList{"csvファイル (*.csv) (*.csv)", "すべてのファイル (*.*) (*)"};
    QTest::newRow("report") << QStringLiteral("テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||")
                            << QStringList{"テキストファイル (*.txt) (*.txt)", "すべてのファイル (*.*) (*)"};
    QTest::newRow("several patterns") << QStringLiteral("表 (*.csv;*.txt)|*.csv;*.txt||")
                                      << QStringList{"表 (*.csv;*.txt) (*.csv *.txt)"};
    // A null filter string gives an empty list, not one empty entry.
    QTest::newRow("empty") << QString() << QStringList{};
}

void FileChoosersTest::windowsFiltersBecomeQtFilters() {
    QFETCH(QString, windows);
    QFETCH(QStringList, qt);
    QCOMPARE(toQtNameFilters(windows), qt);
}

// Both "\" and "/" count as separators, and the folder is everything before the last one. A
// separator at position zero ("\cases.csv" or "/cases.csv") gives an empty folder, not the root,
// and a bare name or an empty path gives an empty folder too.
void FileChoosersTest::initialFolderIsThePartBeforeTheLastSeparator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Windows path") << QStringLiteral("C:\\data\\2010\\cases.csv") << QStringLiteral("C:\\data\\2010");
    QTest::newRow("POSIX path") << QStringLiteral("/home/user/data/cases.csv") << QStringLiteral("/home/user/data");
    QTest::newRow("mixed separators") << QStringLiteral("C:\\data/2010\\cases.csv") << QStringLiteral("C:\\data/2010");
    QTest::newRow("bare name") << QStringLiteral("cases.csv") << QString();
    QTest::newRow("separator first only") << QStringLiteral("\\cases.csv") << QString();
    QTest::newRow("root file") << QStringLiteral("/cases.csv") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void FileChoosersTest::initialFolderIsThePartBeforeTheLastSeparator() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(initialFolderOf(path), folder);
}

void FileChoosersTest::chooserShowsTheWindowsEntriesAndMatchesNamesWithoutDot() {
    QTemporaryDir folder;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // Windows' own chooser has no widgets to read
    // The FileChoice fields are given in the order filter, default extension, initial name and
    // initial folder. The name is left empty because the dialog opens a file.
    configureFileDialog(dialog, FileChoice{kDataFilter, QStringLiteral("csv"), {}, folder.path()}, ChooserMode::open);

    // The list shows only the Windows description of each entry, although the filters handed to Qt
    // carry their patterns after it, as the rows of windowsFiltersBecomeQtFilters_data show.
    QCOMPARE(shownEntries(dialog), (QStringList{"csvファイル (*.csv)", "すべてのファイル (*.*)"}));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.directory().absolutePath(), QDir(folder.path()).absolutePath());
    // The patterns Qt reads out of each entry are what its file list filters by.
    const auto* files = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    QVERIFY(files != nullptr);
    // When the chooser opens, only the first entry's pattern filters the file list.
    QCOMPARE(files->nameFilters(), QStringList{"*.csv"});
    // Choosing "すべてのファイル (*.*)" turns "*.*" into "*", so names with no dot are listed as well.
    // This is the "without dot" half of the slot's name.
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    QCOMPARE(files->nameFilters(), QStringList{"*"});
}

void FileChoosersTest::saveChooserAppendsTheDefaultExtension() {
    QTemporaryDir folder;
    QFileDialog dialog;
    configureFileDialog(
        dialog, FileChoice{kSettingsFilter, QStringLiteral("dat"), QStringLiteral("pelka_book.dat"), folder.path()},
        ChooserMode::save);
    // The dialog is shown so that the name field and the Return key go through the dialog's own
    // accept path. The proposed name "pelka_book.dat" appears in the field.
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    QCOMPARE(name->text(), QStringLiteral("pelka_book.dat"));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);

    // A bare name with no extension is typed. On accept, the default extension "dat" is appended,
    // so the selected file is "department.dat" in the initial folder.
    name->setText(QStringLiteral("department"));
    QTest::keyClick(name, Qt::Key_Return);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{folder.filePath(QStringLiteral("department.dat"))});
}

// backUpDamagedFile moves the file to its own path followed by ".damaged-" and the given stamp.
// When that name is taken by other bytes, "-2" is appended to the name. When the bytes equal an
// earlier backup, no new copy is made.
void FileChoosersTest::damagedFileBackupsNeverReplaceOlderOnes() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pelka_book.dat"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("first");
    out.close();

    const BackupResult first = backUpDamagedFile(file.toStdString(), "20240102-030405");
    QVERIFY(first.ok());
    QCOMPARE(QString::fromStdString(first.backup.string()), file + QStringLiteral(".damaged-20240102-030405"));

    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("second");
    out.close();
    // Same stamp, different bytes: the taken name gets "-2" instead of being replaced, and each
    // backup keeps the bytes it was made from.
    const BackupResult second = backUpDamagedFile(file.toStdString(), "20240102-030405");
    QVERIFY(second.ok());
    QCOMPARE(QString::fromStdString(second.backup.string()), file + QStringLiteral(".damaged-20240102-030405-2"));
    QCOMPARE(readBytes(QString::fromStdString(first.backup.string())), QByteArray("first"));
    QCOMPARE(readBytes(QString::fromStdString(second.backup.string())), QByteArray("second"));
    // The damaged file is moved, not copied: nothing is left under the original name.
    QVERIFY(!QFile::exists(file));

    // Bytes already kept are not kept twice.
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("first");
    out.close();
    // The stamp is new, but the bytes equal the first backup. The earlier backup's path comes
    // back, the damaged file is still removed, and the folder holds exactly the two backups.
    const BackupResult again = backUpDamagedFile(file.toStdString(), "20240102-030406");
    QVERIFY(again.ok());
    QCOMPARE(again.backup, first.backup);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // A source that does not exist fails at the move step, with a message to show.
    const BackupResult missing = backUpDamagedFile(folder.filePath(QStringLiteral("none.dat")).toStdString(), "x");
    QCOMPARE(missing.status, BackupStatus::moveFailed);
    QVERIFY(!missing.message.empty());
}

QTEST_MAIN(FileChoosersTest)
#include "tst_file_choosers.moc"

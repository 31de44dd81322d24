// SPDX-License-Identifier: MIT
// The settings editor: item and entry lists, column moves and blanks, the
// mapping string stored at each keystroke, and which options come back.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/ui/widget_lookup.h"
#include "ui/setting_dlg.h"
#include "ui/spellings_delegate.h"

using namespace pelka;
using namespace pelka::test;

namespace {

// Row 0 of the item list is the patient column map (患者データ順), whose entries are columns.
constexpr int kPatientOrder = 0;
// Row 4 of the item list is a code table with exactly two entries, M: 男性 and F: 女性.
constexpr int kSex = 4;
// This is the line a column map shows for a blank column, that is, for a negative item.
const QString kBlank = QStringLiteral("（対象外項目）");

// Every test starts from the built-in settings, so the counts and texts it expects (16 items, 28
// columns, the sex spellings) hold.
SurveySettings defaults() {
    SurveySettings settings;
    settings.resetToDefaults();
    return settings;
}

// An editor on its own settings, shown, as the main window opens it.
struct OpenEditor {
    // This member is declared before editor, so it is built first and exists when the editor is
    // given it; the tests then read it to see the editor's writes.
    SurveySettings settings = defaults();
    CSettingDlg editor{settings, EditorOptions::of(settings)};

    // Focus, shortcuts and key clicks all need the active editor, so a failure to activate stops
    // the whole run with qFatal.
    OpenEditor() {
        editor.show();
        if (!QTest::qWaitForWindowActive(&editor)) qFatal("the editor did not become active");
    }

    QListWidget& items() { return control<QListWidget>(editor, "items"); }
    QListWidget& entries() { return control<QListWidget>(editor, "entries"); }
    QPlainTextEdit& editField() { return control<QPlainTextEdit>(editor, "editField"); }
    QString editText() { return mappingOf(editField()); }
    QLineEdit& delimiter() { return *control<QComboBox>(editor, "delimiter").lineEdit(); }

    // The click lands on the centre of the row's rectangle in the viewport, as a user's click
    // would, so the row must be scrolled into view first.
    static void chooseLine(QListWidget& list, int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }
    void chooseItem(int row) { chooseLine(items(), row); }
    void chooseEntry(int row) {
        // The patient map has 28 or more entries, more than the list may show at once, hence the
        // scroll.
        entries().scrollToItem(entries().item(row));
        chooseLine(entries(), row);
    }
    void press(const char* button) { QTest::mouseClick(&control<QPushButton>(editor, button), Qt::LeftButton); }

    // Returns the row of the first selected entry, or -1 when nothing is selected.
    int chosenEntry() {
        const QList<QListWidgetItem*> chosen = entries().selectedItems();
        return chosen.isEmpty() ? -1 : entries().row(chosen.first());
    }
    QStringList entryLines() {
        QStringList lines;
        for (int row = 0; row < entries().count(); ++row) lines.append(entries().item(row)->text());
        return lines;
    }
    // The lines a column map must show: one per entry, in column order.
    static QStringList linesOf(const ColumnMap& map) {
        QStringList lines;
        // A negative item is a blank column; any other item indexes itemNames, so columnItems {0,
        // 1, -1} gives names 0 and 1, then kBlank.
        for (const std::int32_t item : map.columnItems)
            lines.append(item < 0 ? kBlank : QString::fromStdU16String(map.itemNames[std::size_t(item)]));
        return lines;
    }
};

// Builds 0, 1, …, count-1; identity(28) is the built-in patient order that the move test starts
// from.
std::vector<std::int32_t> identity(int count) {
    std::vector<std::int32_t> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items[std::size_t(i)] = i;
    return items;
}

}  // namespace

class SettingsEditorTest : public QObject {
    Q_OBJECT

private slots:
    void opensEmptyAndOkAtOnceChangesNothing();
    void columnMapShowsEntriesAndRefusesText();
    void movesKeepTheChoiceWithTheEntry_data();
    void movesKeepTheChoiceWithTheEntry();
    void movesDoNothingOnCodeTables();
    void blanksAreInsertedAtTheChoiceAndOnlyBlanksRemoved();
    void mappingStringIsStoredAtEachKeystroke();
    void textTypedWithNoRowChosenIsStoredNowhere();
    void cancelPutsEverythingBack_data();
    void cancelPutsEverythingBack();
    void enterInAFieldClosesNothing();
    void undoAndRedoEveryChange();
    void delimiterOffersTheUsualChoicesBesideFreeText_data();
    void delimiterOffersTheUsualChoicesBesideFreeText();
    void altKeysMoveInsertAndRemove();
    void encodingOffersItsThreeChoicesInValueOrder();
};

void SettingsEditorTest::opensEmptyAndOkAtOnceChangesNothing() {
    OpenEditor open;
    const SurveySettings before = open.settings;
    QCOMPARE(open.editor.windowTitle(), QStringLiteral("設定"));
    QCOMPARE(open.items().count(), 16);
    QCOMPARE(open.items().item(0)->text(), QStringLiteral("患者データ順"));
    QCOMPARE(open.items().item(15)->text(), QStringLiteral("偶発症の小項目の選択肢"));
    // On opening no item is chosen, so the entry list and the edit field are empty.
    QVERIFY(open.items().selectedItems().isEmpty());
    QCOMPARE(open.entries().count(), 0);
    QVERIFY(open.editText().isEmpty());
    QCOMPARE(control<QComboBox>(open.editor, "dataEncoding").currentText(), QStringLiteral("SJIS"));
    QCOMPARE(open.delimiter().text(), QStringLiteral(", （カンマ）"));
    QCOMPARE(control<QLineEdit>(open.editor, "formatVersion").text(), QStringLiteral("4.0"));
    QVERIFY(control<QLineEdit>(open.editor, "formatVersion").isReadOnly());
    QVERIFY(control<QCheckBox>(open.editor, "firstRowIsHeader").isChecked());
    // The header box is checked but disabled.
    QVERIFY(!control<QCheckBox>(open.editor, "firstRowIsHeader").isEnabled());  // the reading tells the line itself

    open.press("ok");

    QCOMPARE(open.editor.result(), int(QDialog::Accepted));
    // OK with no edits leaves the settings equal to their copy, and hands back the shown defaults:
    // SJIS as cp932 and ", （カンマ）" as ",".
    QCOMPARE(open.settings, before);
    const EditorOptions& options = open.editor.options();
    QCOMPARE(options.dataEncoding, DataEncoding::cp932);
    QCOMPARE(options.delimiter, u",");
    QCOMPARE(options.firstRowIsHeader, 1);
}

void SettingsEditorTest::columnMapShowsEntriesAndRefusesText() {
    OpenEditor open;
    // A blank is inserted before the item is chosen, so the list shows 28 items plus one blank (29
    // lines), with kBlank at row 2.
    open.settings.patientColumns.insertBlank(2);
    open.chooseItem(kPatientOrder);
    QCOMPARE(open.entryLines(), OpenEditor::linesOf(open.settings.patientColumns));
    QCOMPARE(open.entryLines()[2], kBlank);
    QCOMPARE(open.entries().count(), 29);

    open.chooseEntry(0);
    QVERIFY(open.editText().isEmpty());
    const SurveySettings before = open.settings;
    // Text typed for a column-map entry is refused: the field stays empty and the settings stay
    // unchanged.
    QTest::keyClicks(&open.editField(), QStringLiteral("x"));
    QVERIFY(open.editText().isEmpty());
    QCOMPARE(open.settings, before);
}

void SettingsEditorTest::movesKeepTheChoiceWithTheEntry_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("chosenAfter");  // also where the entry went
    // At the ends of the list a move leaves the entry where it is, so chosenAfter equals line and
    // the swap below changes nothing.
    QTest::newRow("up from the first line") << 0 << "moveUp" << 0;
    QTest::newRow("down from the last line") << 27 << "moveDown" << 27;
    QTest::newRow("up from line 3") << 3 << "moveUp" << 2;
    QTest::newRow("down from line 3") << 3 << "moveDown" << 4;
}

void SettingsEditorTest::movesKeepTheChoiceWithTheEntry() {
    QFETCH(int, line);
    QFETCH(QString, button);
    QFETCH(int, chosenAfter);
    OpenEditor open;
    open.chooseItem(kPatientOrder);
    open.chooseEntry(line);

    open.press(qPrintable(button));

    std::vector<std::int32_t> expected = identity(28);
    std::swap(expected[std::size_t(line)], expected[std::size_t(chosenAfter)]);
    QCOMPARE(open.settings.patientColumns.columnItems, expected);
    // The selection travels with the moved entry, so the next press moves the same entry again.
    QCOMPARE(open.chosenEntry(), chosenAfter);
    QCOMPARE(open.entryLines(), OpenEditor::linesOf(open.settings.patientColumns));
}

// The entry commands act on column maps only, and say so by being disabled.
void SettingsEditorTest::movesDoNothingOnCodeTables() {
    OpenEditor open;
    const SurveySettings before = open.settings;
    const auto buttons = {"moveUp", "moveDown", "insertBlank", "removeBlank"};
    // Before any item is chosen, all four entry commands are disabled.
    for (const char* button : buttons) QVERIFY(!control<QPushButton>(open.editor, button).isEnabled());
    open.chooseItem(kPatientOrder);
    for (const char* button : buttons) QVERIFY(control<QPushButton>(open.editor, button).isEnabled());
    open.chooseItem(kSex);
    open.chooseEntry(1);
    for (const char* button : buttons) {
        QVERIFY(!control<QPushButton>(open.editor, button).isEnabled());
        // The buttons are disabled, so pressing them must run nothing; the settings, the choice of
        // row 1 and the two entries are checked afterwards.
        open.press(button);
    }
    QCOMPARE(open.settings, before);
    QCOMPARE(open.chosenEntry(), 1);
    QCOMPARE(open.entries().count(), 2);
}

void SettingsEditorTest::blanksAreInsertedAtTheChoiceAndOnlyBlanksRemoved() {
    OpenEditor open;
    open.chooseItem(kPatientOrder);
    ColumnMap& map = open.settings.patientColumns;

    // Nothing is chosen yet, so the blank is appended: 28 becomes 29, the last item is -1 and row
    // 28 is chosen.
    open.press("insertBlank");  // nothing chosen: appended and chosen
    QCOMPARE(map.columnItems.size(), std::size_t(29));
    QCOMPARE(map.columnItems.back(), -1);
    QCOMPARE(open.chosenEntry(), 28);

    open.chooseEntry(0);
    open.press("insertBlank");
    open.press("insertBlank");  // the new blank is chosen: a second one lands at the same place
    QCOMPARE(open.chosenEntry(), 0);
    // After two inserts at row 0 the map begins -1, -1, 0 and holds 31 entries.
    QCOMPARE(std::vector<std::int32_t>(map.columnItems.begin(), map.columnItems.begin() + 3),
             (std::vector<std::int32_t>{-1, -1, 0}));
    QCOMPARE(open.entryLines(), OpenEditor::linesOf(map));

    open.chooseEntry(2);  // an item, not a blank
    // Row 2 holds item 0 and not a blank, so removeBlank leaves all 31 entries and keeps row 2
    // chosen.
    open.press("removeBlank");
    QCOMPARE(map.columnItems.size(), std::size_t(31));
    QCOMPARE(open.chosenEntry(), 2);

    open.chooseEntry(1);
    // Row 1 is a blank, so it is removed (31 becomes 30) and no entry stays chosen.
    open.press("removeBlank");
    QCOMPARE(map.columnItems.size(), std::size_t(30));
    QCOMPARE(open.chosenEntry(), -1);
    QCOMPARE(open.entryLines(), OpenEditor::linesOf(map));
}

void SettingsEditorTest::mappingStringIsStoredAtEachKeystroke() {
    OpenEditor open;
    const CodeTable& sex = open.settings.table(CodeTableId::sex);
    open.chooseItem(kSex);
    QCOMPARE(open.entries().item(0)->text(), QStringLiteral("M: 男性"));
    open.chooseEntry(0);
    QCOMPARE(open.editText(), QStringLiteral("M: 男性"));

    // Backspace at the end removes 性, and the mapping is written at once, without waiting for a
    // commit.
    QTest::keyClick(&open.editField(), Qt::Key_Backspace);
    QCOMPARE(sex.mappings[0], u"M: 男");
    QTest::keyClicks(&open.editField(), QStringLiteral("X"));
    QCOMPARE(sex.mappings[0], u"M: 男X");
    // The cursor stays where the user typed, though every keystroke refreshes.
    open.editField().moveCursor(QTextCursor::Start);
    QTest::keyClicks(&open.editField(), QStringLiteral("ab"));
    QCOMPARE(sex.mappings[0], u"abM: 男X");
    // Only the mapping is edited; the entry's label stays as it was.
    QCOMPARE(sex.labels[0], u"M: 男性");

    open.chooseEntry(1);
    QCOMPARE(open.editText(), QStringLiteral("F: 女性"));
    // Choosing another entry loads that row's mapping into the field and leaves the first row's
    // edit stored.
    QCOMPARE(sex.mappings[1], u"F: 女性");
}

void SettingsEditorTest::textTypedWithNoRowChosenIsStoredNowhere() {
    OpenEditor open;
    const SurveySettings before = open.settings;
    open.chooseItem(kSex);
    // With a table chosen but no entry, the typed text stays in the field only.
    QTest::keyClicks(&open.editField(), QStringLiteral("zz"));
    QCOMPARE(open.editText(), QStringLiteral("zz"));
    QCOMPARE(open.settings, before);

    open.chooseEntry(1);
    // Choosing a row replaces the stray "zz" with that row's mapping, and nothing was stored.
    QCOMPARE(open.editText(), QStringLiteral("F: 女性"));
    QCOMPARE(open.settings, before);
}

// 「キャンセル」, Escape and the close box put the settings and the options
// back as they were when the editor opened; OK keeps every change.
void SettingsEditorTest::cancelPutsEverythingBack_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("キャンセル") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("the close box") << "close";
    QTest::newRow("OK keeps") << "ok";
}

void SettingsEditorTest::cancelPutsEverythingBack() {
    QFETCH(QString, how);
    OpenEditor open;
    const SurveySettings opened = open.settings;
    open.delimiter().setText(QStringLiteral(";"));
    control<QComboBox>(open.editor, "dataEncoding").setCurrentIndex(1);
    // Choosing an item counts as a command, so the delimiter and encoding set above are taken into
    // the options at this point.
    open.chooseItem(kPatientOrder);  // a command: the options are committed
    open.chooseEntry(5);
    // Entry 5 moves down, swapping with 6, so columnItems[6] becomes 5, as checked for OK below.
    open.press("moveDown");
    open.chooseItem(kSex);
    open.chooseEntry(0);
    QTest::keyClicks(&open.editField(), QStringLiteral("X"));
    QCOMPARE(open.settings.table(CodeTableId::sex).mappings[0], u"M: 男性X");

    if (how == "cancel")
        open.press("cancel");
    else if (how == "escape")
        QTest::keyClick(&open.editor, Qt::Key_Escape);
    else if (how == "close")
        open.editor.close();
    else
        open.press("ok");

    QVERIFY(!open.editor.isVisible());
    if (how == "ok") {
        QCOMPARE(open.editor.result(), int(QDialog::Accepted));
        QCOMPARE(open.editor.options().delimiter, u";");
        QCOMPARE(open.settings.patientColumns.columnItems[6], 5);
        QCOMPARE(open.settings.table(CodeTableId::sex).mappings[0], u"M: 男性X");
        return;
    }
    QCOMPARE(open.editor.result(), int(QDialog::Rejected));
    // Every way of closing other than OK puts back the settings as opened, and the options too,
    // even though they were already committed.
    QCOMPARE(open.settings, opened);
    QCOMPARE(open.editor.options().delimiter, u",");
    QCOMPARE(open.editor.options().dataEncoding, DataEncoding::cp932);
}

// No button is the default: Enter in a field runs nothing, in the delimiter
// and in the spellings field (where it starts a new spelling).
void SettingsEditorTest::enterInAFieldClosesNothing() {
    OpenEditor open;
    QLineEdit& delimiter = open.delimiter();
    delimiter.setFocus();
    delimiter.selectAll();
    QTest::keyClicks(&delimiter, QStringLiteral(";"));
    // No button is the default, so Return in the delimiter runs nothing and the editor stays open.
    QTest::keyClick(&delimiter, Qt::Key_Return);
    QVERIFY(open.editor.isVisible());

    open.chooseItem(kSex);
    open.chooseEntry(1);
    open.editField().setFocus();
    open.editField().moveCursor(QTextCursor::End);
    QTest::keyClick(&open.editField(), Qt::Key_Return);
    QTest::keyClick(&open.editor, Qt::Key_Enter);
    QVERIFY(open.editor.isVisible());
    // With the cursor at the end, Return in the spellings field adds a line break to the stored
    // mapping.
    QCOMPARE(open.settings.table(CodeTableId::sex).mappings[1], u"F: 女性\n");
    // The version is shown only: not editable, not in the tab order.
    QLineEdit& version = control<QLineEdit>(open.editor, "formatVersion");
    QVERIFY(version.isReadOnly());
    // NoFocus keeps the version field out of the tab order.
    QCOMPARE(version.focusPolicy(), Qt::NoFocus);
}

// Ctrl+Z takes every kind of change back, one at a time (the keystrokes of
// one row as one step); Ctrl+Y and the buttons make them again.
void SettingsEditorTest::undoAndRedoEveryChange() {
    OpenEditor open;
    const SurveySettings opened = open.settings;
    // Undo is disabled until something has changed.
    QVERIFY(!control<QPushButton>(open.editor, "undo").isEnabled());
    open.chooseItem(kPatientOrder);
    open.chooseEntry(3);
    open.press("moveUp");
    const SurveySettings moved = open.settings;
    open.press("insertBlank");
    // A snapshot is taken after each change, so each undo can be compared with the state it should
    // restore.
    const SurveySettings blank = open.settings;
    open.chooseItem(kSex);
    open.chooseEntry(0);
    open.editField().setFocus();
    QTest::keyClicks(&open.editField(), QStringLiteral("ab"));
    QCOMPARE(open.settings.table(CodeTableId::sex).mappings[0], u"M: 男性ab");

    // Ctrl+Z pressed in the field undoes the editor's step: both typed letters go in one step,
    // leaving the state after the blank insert.
    QTest::keyClick(&open.editField(), Qt::Key_Z, Qt::ControlModifier);  // with the focus in the field
    QCOMPARE(open.settings, blank);
    QCOMPARE(open.editText(), QStringLiteral("M: 男性"));
    QTest::keyClick(&open.editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(open.settings, moved);
    // The undo button takes back the move, reaching the opened state, after which undo is disabled
    // again.
    open.press("undo");
    QCOMPARE(open.settings, opened);
    QVERIFY(!control<QPushButton>(open.editor, "undo").isEnabled());

    QTest::keyClick(&open.editor, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(open.settings, moved);
    open.press("redo");
    // The two redos make the blank, then the typing; after the last step, redo is disabled.
    open.press("redo");
    QCOMPARE(open.settings.table(CodeTableId::sex).mappings[0], u"M: 男性ab");
    QVERIFY(!control<QPushButton>(open.editor, "redo").isEnabled());
}

void SettingsEditorTest::delimiterOffersTheUsualChoicesBesideFreeText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // From the rows below: index 0 commits ",", index 1 a TAB and index 2 ";".
    QTest::addColumn<int>("chosen");  // the entry of the list then chosen; -1: text typed instead
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("committed");
    QTest::newRow("a TAB is shown by name")
        << QStringLiteral("\t") << QStringLiteral("TAB（タブ）") << 0 << QString() << QStringLiteral(",");
    QTest::newRow("TAB chosen from the list")
        << QStringLiteral(",") << QStringLiteral(", （カンマ）") << 1 << QString() << QStringLiteral("\t");
    // A stored delimiter that is not in the list ("|") is shown as it stands.
    QTest::newRow("semicolon chosen") << QStringLiteral("|") << QStringLiteral("|") << 2 << QString()
                                      << QStringLiteral(";");
    // Typed text replaces the selected text and is committed exactly as typed.
    QTest::newRow("free text stays as typed") << QStringLiteral(";") << QStringLiteral("; （セミコロン）") << -1
                                              << QStringLiteral("::") << QStringLiteral("::");
}

void SettingsEditorTest::delimiterOffersTheUsualChoicesBesideFreeText() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(int, chosen);
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    SurveySettings settings = defaults();
    settings.delimiter = stored.toStdU16String();
    CSettingDlg editor(settings, EditorOptions::of(settings));
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QComboBox& delimiter = control<QComboBox>(editor, "delimiter");
    QCOMPARE(delimiter.currentText(), shown);

    if (chosen >= 0) {
        delimiter.setCurrentIndex(chosen);
    } else {
        delimiter.lineEdit()->selectAll();
        QTest::keyClicks(delimiter.lineEdit(), typed);
    }
    QTest::mouseClick(&control<QPushButton>(editor, "ok"), Qt::LeftButton);
    // The delimiter is read from the options handed back after OK, not from the settings.
    QCOMPARE(QString::fromStdU16String(editor.options().delimiter), committed);
}

// The entries' commands from the keyboard, with the focus in the entry list.
void SettingsEditorTest::altKeysMoveInsertAndRemove() {
    OpenEditor open;
    open.chooseItem(kPatientOrder);
    const std::vector<std::int32_t> before = open.settings.patientColumns.columnItems;
    open.chooseEntry(0);
    // Sends Alt+key to the entry list, then waits with QTRY_COMPARE, because the shortcut takes
    // effect only after events are processed.
    const auto alt = [&](Qt::Key key, std::size_t columns) {
        QTest::keyClick(&open.entries(), key, Qt::AltModifier);
        QTRY_COMPARE(open.settings.patientColumns.columnItems.size(), columns);  // a shortcut presses after a moment
    };
    alt(Qt::Key_I, before.size() + 1);
    QCOMPARE(open.settings.patientColumns.columnItems[0], -1);
    alt(Qt::Key_R, before.size());
    QCOMPARE(open.settings.patientColumns.columnItems, before);

    open.chooseEntry(0);
    QTest::keyClick(&open.entries(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(open.chosenEntry(), 1);
    // Alt+D moves the first entry down, so the choice goes to row 1 and before[0] now sits there;
    // Alt+U moves it back.
    QCOMPARE(open.settings.patientColumns.columnItems[1], before[0]);
    QTest::keyClick(&open.entries(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(open.chosenEntry(), 0);
    QCOMPARE(open.settings.patientColumns.columnItems, before);
}

void SettingsEditorTest::encodingOffersItsThreeChoicesInValueOrder() {
    {
        OpenEditor open;
        QComboBox& encoding = control<QComboBox>(open.editor, "dataEncoding");
        // The three encodings are listed in this order, and index 2, UTF-8, commits
        // DataEncoding::utf8.
        QCOMPARE(encoding.count(), 3);
        QCOMPARE(encoding.itemText(0), QStringLiteral("SJIS"));
        QCOMPARE(encoding.itemText(1), QStringLiteral("Unicode"));
        QCOMPARE(encoding.itemText(2), QStringLiteral("UTF-8"));
        encoding.setCurrentIndex(2);
        open.press("ok");
        QCOMPARE(open.editor.options().dataEncoding, DataEncoding::utf8);
    }
    SurveySettings settings = defaults();
    settings.dataEncoding = DataEncoding::utf8;
    // An editor built on UTF-8 settings shows UTF-8 already, before it is shown.
    CSettingDlg editor{settings, EditorOptions::of(settings)};
    QCOMPARE(control<QComboBox>(editor, "dataEncoding").currentText(), QStringLiteral("UTF-8"));
}

QTEST_MAIN(SettingsEditorTest)
#include "tst_settings_editor.moc"

// SPDX-License-Identifier: MIT
// Setting the editor up from the department's own files: every spelling of a
// table at once, the file beside a column map, the census of unmatched
// values, and the way back to the built-in settings.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/file_bytes.h"
#include "tests/ui/modal_steps.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/scripted_questions.h"
#include "tests/ui/widget_lookup.h"
#include "ui/census_dlg.h"
#include "ui/pelka_book_dlg.h"
#include "ui/setting_dlg.h"
#include "ui/spellings_delegate.h"

using namespace pelka;
using namespace pelka::test;

namespace {

constexpr int kPatientOrder = 0;
constexpr int kSex = 4;

const QString kNoIncident = QString(20, u',');

// A case line spelled as the built-in defaults expect except for its sex,
// in single-file mode with an empty incident block.
QString caseLine(const QString& number, const QString& date, const QString& sex) {
    return number + u',' + date + QStringLiteral(",E: ～65歳,") + sex +
           QStringLiteral(
               ",2E,a: 脳神経・脳血管,2: 開頭,1: 仰臥位,A: 全身麻酔（吸入）,,,,"
               "0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,1:g(ml),0,,0,1:g(ml),") +
           kNoIncident + QStringLiteral("\r\n");
}

SurveySettings defaults() {
    SurveySettings settings;
    settings.resetToDefaults();
    return settings;
}

void chooseLine(QListWidget& list, int row) {
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void press(QWidget& window, const char* button) {
    QTest::mouseClick(&control<QPushButton>(window, button), Qt::LeftButton);
}

// An editor on settings of its own whose questions are answered by a script.
struct Editor {
    QTemporaryDir folder;
    SurveySettings settings = defaults();
    ScriptedQuestions questions;
    std::unique_ptr<CSettingDlg> editor;

    void open() {
        editor = std::make_unique<CSettingDlg>(settings, EditorOptions::of(settings));
        editor->setQuestions(questions);
        editor->setSurveyYear(2025);
        editor->show();
        if (!QTest::qWaitForWindowActive(editor.get())) qFatal("the editor did not become active");
    }
    QString file(const QString& name) const { return folder.filePath(name); }

    QListWidget& entries() { return control<QListWidget>(*editor, "entries"); }
    QTableWidget& overview() { return control<QTableWidget>(*editor, "overview"); }
    QPlainTextEdit& editField() { return control<QPlainTextEdit>(*editor, "editField"); }
    QString editText() { return mappingOf(editField()); }
    void chooseItem(int row) { chooseLine(control<QListWidget>(*editor, "items"), row); }
    // A cell's text; for a column's choice of item, the item chosen.
    QString cell(int row, int column) {
        if (const auto* choice = qobject_cast<QComboBox*>(overview().cellWidget(row, column)))
            return choice->currentText();
        const QTableWidgetItem* item = overview().item(row, column);
        return item == nullptr ? QString() : item->text();
    }
    QStringList column(int column) {
        QStringList texts;
        for (int row = 0; row < overview().rowCount(); ++row) texts.append(cell(row, column));
        return texts;
    }
};

}  // namespace

class SettingsSetupTest : public QObject {
    Q_OBJECT

private slots:
    void everySpellingShownAndEditedInPlace();
    void spellingsOnePerLineInTheFieldAndTheCell();
    void emptyAndRepeatedSpellingsAreMarked();
    void aSpellingIsChosenByItsText();
    void startAtOpensTheTableAtTheRowSpellingTheValue();
    void theFileStandsBesideTheColumnMap();
    void theFileIsShownInTheFormItsOwnBytesShow();
    void theColumnViewFollowsTheWayOfReadingAtOnce();
    void choosingTheItemOfAColumnBuildsTheMap();
    void headerProposesTheColumnOrderAppliedOnlyOnYes();
    void noOrderMadeHereMakesALineLongerThanTheReadingTakes();
    void oneTableBackToItsDefaultsAfterAYes();
    void everythingBackToTheDefaultsKeepsFilesAndHospital();
    void theCensusAddsAValueToARowsSpellings();
    void theCensusAddsManyValuesInOneGo();
    void replacingASpellingTheFilesUseIsAskedFirst();
    void aCensusOfAFileThatCannotBeOpenedSaysSo();
    void assigningAnUnmatchedValueFromTheMainWindowLetsTheReportPass();
};

void SettingsSetupTest::everySpellingShownAndEditedInPlace() {
    Editor e;
    e.open();
    e.chooseItem(kSex);
    QCOMPARE(e.column(0), (QStringList{QStringLiteral("M: 男性"), QStringLiteral("F: 女性")}));
    QCOMPARE(e.column(1), (QStringList{QStringLiteral("M: 男性"), QStringLiteral("F: 女性")}));

    chooseLine(e.entries(), 0);
    e.overview().item(0, 1)->setText(QStringLiteral("男"));  // as an edit in the cell ends
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[0], u"男");
    QCOMPARE(e.editText(), QStringLiteral("男"));  // the chosen row's edit field follows

    QTest::keyClicks(&e.editField(), QStringLiteral("1"));
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[0], u"男1");
    QCOMPARE(e.cell(0, 1), QStringLiteral("男1"));  // and the overview follows the edit field

    e.overview().item(1, 1)->setText(QStringLiteral("女"));  // a row not chosen: the edit field stays
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[1], u"女");
    QCOMPARE(e.editText(), QStringLiteral("男1"));
    QCOMPARE(e.entries().item(1)->text(), QStringLiteral("F: 女性"));  // labels never change
}

// Several spellings of a row, one per line: Enter in the edit field starts
// the next one (and closes nothing), an empty line is the empty cell, and
// the overview shows and edits them the same way.
void SettingsSetupTest::spellingsOnePerLineInTheFieldAndTheCell() {
    Editor e;
    e.open();
    e.chooseItem(kSex);
    chooseLine(e.entries(), 0);
    QTest::keyClick(&e.editField(), Qt::Key_Return);
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[0], u"M: 男性\n");
    QVERIFY(e.overview().item(0, 1)->toolTip().contains(QStringLiteral("空の対応文字列があります")));
    e.editField().insertPlainText(QStringLiteral("男"));  // as an input method puts it in
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[0], u"M: 男性\n男");
    QCOMPARE(e.overview().item(0, 1)->toolTip(), QString());
    QCOMPARE(e.cell(0, 1), QStringLiteral("M: 男性\n男"));
    QCOMPARE(e.editField().blockCount(), 2);

    // A row that shares one of its spellings with a row above is told which.
    chooseLine(e.entries(), 1);
    QTest::keyClick(&e.editField(), Qt::Key_Return);
    e.editField().insertPlainText(QStringLiteral("男"));  // as an input method puts it in
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[1], u"F: 女性\n男");
    QCOMPARE(e.overview().item(1, 1)->toolTip(),
             QStringLiteral("対応文字列「男」が上の行「M: 男性」と同じです。表全体から探す照合では、"
                            "この値には上の行が選ばれます。"));

    // In the cell: Enter adds a line, Tab stores the edit; the empty spelling
    // is shown as 「（空欄）」 there, and stored as an empty line.
    QTableWidget& overview = e.overview();
    overview.setCurrentCell(1, 1);
    overview.editItem(overview.item(1, 1));
    auto* cellEditor = overview.findChild<QPlainTextEdit*>(QStringLiteral("spellingsEditor"));
    QVERIFY(cellEditor != nullptr);
    QCOMPARE(mappingOf(*cellEditor), QStringLiteral("F: 女性\n男"));
    QTest::keyClick(cellEditor, Qt::Key_Backspace);
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QTest::keyClicks(cellEditor, QStringLiteral("F"));
    QTest::keyClick(cellEditor, Qt::Key_Tab);
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[1], u"F: 女性\n\nF");
    QCOMPARE(shownSpellings(e.cell(1, 1)), QStringLiteral("F: 女性\n（空欄）\nF"));
    QVERIFY(e.overview().item(1, 1)->toolTip().contains(QStringLiteral("空の対応文字列があります")));
    QCOMPARE(e.editText(), QStringLiteral("F: 女性\n\nF"));  // the chosen row's field follows

    // The next item's view keeps no tall row of the spellings.
    e.chooseItem(kPatientOrder);
    QCOMPARE(e.overview().rowHeight(1), e.overview().rowHeight(5));
}

void SettingsSetupTest::emptyAndRepeatedSpellingsAreMarked() {
    Editor e;
    e.settings.table(CodeTableId::sex).mappings = {u"M", u"M"};
    e.settings.table(CodeTableId::position).mappings[2] = u"";
    e.open();
    e.chooseItem(kSex);
    QCOMPARE(e.overview().item(0, 1)->toolTip(), QString());
    QVERIFY(e.overview().item(1, 1)->toolTip().contains(QStringLiteral("上の行「M: 男性」と同じ")));

    chooseLine(e.entries(), 1);
    QTest::keyClicks(&e.editField(), QStringLiteral("F"));  // "MF" repeats nothing any more
    QCOMPARE(e.overview().item(1, 1)->toolTip(), QString());

    e.chooseItem(6);  // 体位
    QVERIFY(e.overview().item(2, 0)->toolTip().contains(QStringLiteral("空です")));
    QCOMPARE(e.overview().item(1, 0)->toolTip(), QString());
}

void SettingsSetupTest::aSpellingIsChosenByItsText() {
    Editor e;
    e.settings.table(CodeTableId::sex).mappings[1] = u"女";
    e.open();
    QVERIFY(!e.editor->selectMappingValue(u"女"));  // no table chosen yet
    e.chooseItem(kSex);
    QVERIFY(e.editor->selectMappingValue(u"女"));  // by its spelling
    QCOMPARE(e.entries().currentRow(), 1);
    QCOMPARE(e.editText(), QStringLiteral("女"));
    QCOMPARE(e.overview().selectedItems().first()->row(), 1);
    QVERIFY(e.editor->selectMappingValue(u"M: 男性"));  // by its label
    QCOMPARE(e.entries().currentRow(), 0);
    QVERIFY(!e.editor->selectMappingValue(u"X"));
}

// Opened from the problems window: the table concerned, and the row when one
// already spells the value; an unknown value leaves the row to the user.
void SettingsSetupTest::startAtOpensTheTableAtTheRowSpellingTheValue() {
    Editor e;
    e.settings.table(CodeTableId::sex).mappings[1] = u"女";
    e.open();
    e.editor->startAt(CodeTableId::sex, u"女");
    QCOMPARE(control<QListWidget>(*e.editor, "items").currentRow(), kSex);
    QCOMPARE(e.entries().currentRow(), 1);
    QCOMPARE(e.editText(), QStringLiteral("女"));
    e.editor->startAt(CodeTableId::sex, u"unknown");
    QCOMPARE(control<QListWidget>(*e.editor, "items").currentRow(), kSex);
    QCOMPARE(e.entries().currentRow(), 1);
}

// Every column of the file, with its first lines and the item read there;
// after them the items the file has no column for.
void SettingsSetupTest::theFileStandsBesideTheColumnMap() {
    Editor e;
    writeBytes(e.file("cases.csv"),
               cp932(QStringLiteral("番号,日付,メモ\r\n7,2025/4/1,x\r\n8,2025/4/2\r\n9,,z\r\n10,,w\r\n11,,never\r\n")));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    e.settings.patientColumns.insertBlank(2);
    e.open();
    e.chooseItem(kPatientOrder);
    QCOMPARE(e.overview().rowCount(), 3 + 26);    // three columns, 26 items not in the file
    QCOMPARE(e.overview().columnCount(), 2 + 5);  // five lines of the file
    QCOMPARE(e.column(0).mid(0, 4), (QStringList{"1", "2", "3", QStringLiteral("－")}));
    QCOMPARE(e.column(1).mid(0, 4), (QStringList{QStringLiteral("患者番号"), QStringLiteral("手術日"),
                                                 QStringLiteral("（対象外項目）"), QStringLiteral("年齢")}));
    QCOMPARE(e.column(2).mid(0, 3),
             (QStringList{QStringLiteral("番号"), QStringLiteral("日付"), QStringLiteral("メモ")}));
    QCOMPARE(e.column(3).mid(0, 3), (QStringList{"7", "2025/4/1", "x"}));
    QCOMPARE(e.column(6).mid(0, 3), (QStringList{"10", "", "w"}));                  // the sixth line is not read
    QCOMPARE(e.cell(28, 1), QStringLiteral("一連の偶発症項目（単一ファイル時）"));  // past the file's end

    chooseLine(e.entries(), 2);
    press(*e.editor, "removeBlank");  // the view follows the map's changes
    QCOMPARE(e.column(1).mid(0, 3),
             (QStringList{QStringLiteral("患者番号"), QStringLiteral("手術日"), QStringLiteral("年齢")}));
    QCOMPARE(e.cell(2, 2), QStringLiteral("メモ"));
}

// Choosing the item of a column builds the map: the item leaves its old
// column, which reads nothing then; the column's former item goes past the
// file. Ctrl+Z takes the choice back, Ctrl+Y makes it again; the header
// given is proposed for that item by 「見出しから並べる」 in the next editor.
void SettingsSetupTest::choosingTheItemOfAColumnBuildsTheMap() {
    Editor e;
    writeBytes(e.file("cases.csv"), cp932(QStringLiteral("番号,受付日,男女\r\n7,2025/4/1,M: 男性\r\n")));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    e.open();
    e.chooseItem(kPatientOrder);
    const std::vector<std::int32_t> before = e.settings.patientColumns.columnItems;

    auto choose = [&](int row, const QString& item) {
        auto* choice = qobject_cast<QComboBox*>(e.overview().cellWidget(row, 1));
        QVERIFY(choice != nullptr);
        const int index = choice->findText(item);
        QVERIFY(index >= 0);
        const QPointer<QComboBox> shown(choice);
        choice->setCurrentIndex(index);
        emit choice->activated(index);  // as the user's choice in the list
        QTRY_VERIFY(shown.isNull());    // the view is shown again for the new map
        QCOMPARE(e.cell(row, 1), item);
    };
    choose(2, QStringLiteral("性別"));
    std::vector<std::int32_t> expected{0, 1, 3, 2};
    for (std::int32_t id = 4; id < 28; ++id) expected.push_back(id);
    QCOMPARE(e.settings.patientColumns.columnItems, expected);
    QCOMPARE(e.entries().item(2)->text(), QStringLiteral("性別"));

    choose(1, QStringLiteral("（対象外項目）"));
    QCOMPARE(e.settings.patientColumns.columnItems[1], -1);
    QCOMPARE(std::count(e.settings.patientColumns.columnItems.begin(), e.settings.patientColumns.columnItems.end(), 1),
             1);  // 手術日 still once, past the file

    QTest::keySequence(e.editor.get(), QKeySequence::Undo);
    QCOMPARE(e.settings.patientColumns.columnItems, expected);
    QTest::keySequence(e.editor.get(), QKeySequence::Undo);
    QCOMPARE(e.settings.patientColumns.columnItems, before);
    QCOMPARE(e.cell(2, 1), QStringLiteral("年齢"));
    QTest::keyClick(e.editor.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(e.settings.patientColumns.columnItems, expected);
    press(*e.editor, "ok");

    // Learnt: 男女 names 性別 from now on.
    e.settings.patientColumns.columnItems = before;
    e.open();
    e.chooseItem(kPatientOrder);
    e.questions.answers = {true};
    press(*e.editor, "headerOrder");
    QCOMPARE(e.settings.patientColumns.columnItems[2], 3);
}

// A 「Unicode テキスト」 (UTF-16 LE with its mark, TAB-separated) under the
// settings 「SJIS」 and ",": its columns as the run reads them. A UTF-16 file
// in big-endian order is not read, and the note says why.
void SettingsSetupTest::theFileIsShownInTheFormItsOwnBytesShow() {
    Editor e;
    const QString text = QStringLiteral("番号\t日付\r\n7\t2025/4/1\r\n");
    QByteArray unicodeText("\xFF\xFE");
    for (const QChar c : text) unicodeText.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeBytes(e.file("cases.txt"), unicodeText);
    writeBytes(e.file("big-endian.txt"), QByteArray("\xFE\xFF\x00\x31", 4));
    e.settings.patientFilePath = e.file("cases.txt").toStdU16String();
    e.open();
    e.chooseItem(kPatientOrder);
    QCOMPARE(e.column(2).mid(0, 2), (QStringList{QStringLiteral("番号"), QStringLiteral("日付")}));
    QCOMPARE(e.column(3).mid(0, 2), (QStringList{"7", "2025/4/1"}));
    QCOMPARE(e.cell(2, 0), QStringLiteral("－"));  // two columns only
    e.editor->close();

    e.settings.patientFilePath = e.file("big-endian.txt").toStdU16String();
    e.open();
    e.chooseItem(kPatientOrder);
    QCOMPARE(
        control<QLabel>(*e.editor, "overviewNote").text(),
        QStringLiteral("患者リストファイルを開くことができませんでした: %1（UTF-16 BE（ビッグエンディアン）のファイルは"
                       "読めません。Shift-JIS、UTF-8 または UTF-16 LE で保存し直してください）")
            .arg(e.file("big-endian.txt")));
}

// A UTF-16 file without a mark, its columns split at ";", under 「SJIS」 and
// ",": the view shows what that reading makes of the file, and follows the
// user's choice of the encoding, then of the delimiter, as it is made.
void SettingsSetupTest::theColumnViewFollowsTheWayOfReadingAtOnce() {
    Editor e;
    QByteArray utf16;  // without a mark, so that the settings decide
    for (const char16_t unit : QStringLiteral("番号;日付\r\n7;2025/4/1\r\n").toStdU16String())
        utf16.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
    writeBytes(e.file("cases.txt"), utf16);
    e.settings.patientFilePath = e.file("cases.txt").toStdU16String();
    e.open();
    e.chooseItem(kPatientOrder);
    QVERIFY(e.cell(0, 2) != QStringLiteral("番号;日付"));

    auto& encoding = control<QComboBox>(*e.editor, "dataEncoding");
    encoding.setFocus();
    QTest::keyClick(&encoding, Qt::Key_Down);  // 「SJIS」 to 「Unicode」
    QCOMPARE(encoding.currentText(), QStringLiteral("Unicode"));
    QCOMPARE(e.cell(0, 2), QStringLiteral("番号;日付"));  // one column: neither "," nor a TAB
    QCOMPARE(e.cell(0, 3), QStringLiteral("7;2025/4/1"));

    auto& delimiter = control<QComboBox>(*e.editor, "delimiter");
    delimiter.setFocus();
    delimiter.lineEdit()->selectAll();
    QTest::keyClicks(delimiter.lineEdit(), QStringLiteral(";"));  // a delimiter typed
    QCOMPARE(e.column(2).mid(0, 2), (QStringList{QStringLiteral("番号"), QStringLiteral("日付")}));
    QCOMPARE(e.column(3).mid(0, 2), (QStringList{"7", "2025/4/1"}));
    QCOMPARE(e.editor->options().delimiter, u",");  // shown, but not taken until a command
}

void SettingsSetupTest::headerProposesTheColumnOrderAppliedOnlyOnYes() {
    Editor e;
    writeBytes(e.file("cases.csv"), cp932(QStringLiteral("手術日,患者番号,備考,性別\r\n2025/4/1,7,x,M: 男性\r\n")));
    const QByteArray before = readBytes(e.file("cases.csv"));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    e.open();
    e.chooseItem(kPatientOrder);
    const std::vector<std::int32_t> unchanged = e.settings.patientColumns.columnItems;

    e.questions.answers = {false};
    press(*e.editor, "headerOrder");
    QCOMPARE(e.questions.asked.size(), 1);
    const QString preview = e.questions.asked[0].text;
    QVERIFY(preview.contains(QStringLiteral("列1　手術日　（見出し「手術日」）")));
    QVERIFY(preview.contains(QStringLiteral("列3　（対象外項目）　（見出し「備考」）")));
    QCOMPARE(e.settings.patientColumns.columnItems, unchanged);

    e.questions.answers = {true};
    press(*e.editor, "headerOrder");
    const std::vector<std::int32_t>& order = e.settings.patientColumns.columnItems;
    QCOMPARE(std::vector<std::int32_t>(order.begin(), order.begin() + 5), (std::vector<std::int32_t>{1, 0, -1, 3, 2}));
    QCOMPARE(order.size(), std::size_t{29});
    QCOMPARE(e.entries().item(0)->text(), QStringLiteral("手術日"));
    QCOMPARE(e.cell(2, 1), QStringLiteral("（対象外項目）"));
    QCOMPARE(e.cell(3, 3), QStringLiteral("M: 男性"));
    QCOMPARE(readBytes(e.file("cases.csv")), before);  // reading never changes the file
}

// A settings file whose orders make a line of more than 4,096 columns is
// damaged, so the editor makes none: neither a blank more nor an order
// proposed from a header of thousands of columns.
void SettingsSetupTest::noOrderMadeHereMakesALineLongerThanTheReadingTakes() {
    {
        Editor e;
        // The built-in case order reads 47 columns, its incident block 20 of them.
        std::vector<std::int32_t>& order = e.settings.patientColumns.columnItems;
        order.insert(order.begin(), 4096 - 47, ColumnMap::kSkippedColumn);
        const std::vector<std::int32_t> full = order;
        e.open();
        e.chooseItem(kPatientOrder);
        press(*e.editor, "insertBlank");
        QCOMPARE(e.settings.patientColumns.columnItems, full);
        QCOMPARE(
            control<QLabel>(*e.editor, "overviewNote").text(),
            QStringLiteral("患者リストファイルの1行が 4097 列になり、上限の 4096 列を超えています（「一連の偶発症項目"
                           "（単一ファイル時）」が 1 件あり、それぞれが偶発症データ順の 20 列を取ります）。"
                           "空白はこれ以上挿入できません。"));
    }
    Editor e;
    QString header = QStringLiteral("手術日");
    for (int k = 1; k < 4100; ++k) header += QStringLiteral(",列");
    writeBytes(e.file("wide.csv"), cp932(header + QStringLiteral("\r\n2025/4/1\r\n")));
    e.settings.patientFilePath = e.file("wide.csv").toStdU16String();
    const std::vector<std::int32_t> unchanged = e.settings.patientColumns.columnItems;
    e.open();
    e.chooseItem(kPatientOrder);
    e.questions.answers = {true};
    press(*e.editor, "headerOrder");
    QCOMPARE(e.questions.asked.size(), 0);
    QCOMPARE(e.settings.patientColumns.columnItems, unchanged);
    // The 4,100 header columns, then the 26 items no column names and the incident block's 20.
    QCOMPARE(control<QLabel>(*e.editor, "overviewNote").text(),
             QStringLiteral("患者リストファイルの1行が 4146 列になり、上限の 4096 列を超えています（「一連の偶発症項目"
                            "（単一ファイル時）」が 1 件あり、それぞれが偶発症データ順の 20 列を取ります）。"
                            "見出しからは並べられません。列の順は手で合わせてください。"));
}

void SettingsSetupTest::oneTableBackToItsDefaultsAfterAYes() {
    Editor e;
    e.settings.table(CodeTableId::sex).mappings = {u"男", u"女"};
    e.settings.table(CodeTableId::position).mappings[0] = u"仰臥";
    e.open();
    e.chooseItem(kSex);

    e.questions.answers = {false};
    press(*e.editor, "resetItem");
    QCOMPARE(e.settings.table(CodeTableId::sex).mappings[0], u"男");

    e.questions.answers = {true};
    press(*e.editor, "resetItem");
    QCOMPARE(e.questions.asked.last().text, QStringLiteral("「性別」を初期値に戻します。よろしいですか？"));
    QCOMPARE(e.settings.table(CodeTableId::sex), defaults().table(CodeTableId::sex));
    QCOMPARE(e.column(1), (QStringList{QStringLiteral("M: 男性"), QStringLiteral("F: 女性")}));
    QCOMPARE(e.settings.table(CodeTableId::position).mappings[0], u"仰臥");  // other tables keep theirs
}

void SettingsSetupTest::everythingBackToTheDefaultsKeepsFilesAndHospital() {
    Editor e;
    e.settings.table(CodeTableId::cause).mappings[0] = u"?";
    e.settings.patientColumns.insertBlank();
    e.settings.patientFilePath = u"/data/cases.csv";
    e.settings.hospital.beds = u"300";
    e.settings.delimiter = u";";
    e.settings.useIncidentFile = 1;
    e.open();

    e.questions.answers = {true};
    press(*e.editor, "resetAll");
    SurveySettings expected = defaults();
    expected.patientFilePath = u"/data/cases.csv";
    expected.hospital.beds = u"300";
    QCOMPARE(e.settings, expected);
    QCOMPARE(e.editor->options().delimiter, u",");  // the options the editor hands back too
    QCOMPARE(control<QComboBox>(*e.editor, "delimiter").currentText(), QStringLiteral(", （カンマ）"));
}

// The census's list of rows for the chosen value: their texts, and the one
// chosen (-1 for none).
QStringList rowLines(QWidget& census) {
    QStringList lines;
    auto& rows = control<QListWidget>(census, "rowChoice");
    for (int row = 0; row < rows.count(); ++row) lines.append(rows.item(row)->text());
    return lines;
}

void doubleClickLine(QListWidget& list, int row) {
    list.scrollToItem(list.item(row));
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

// A value becomes one more spelling of the row the user picks, by the button
// or by a double-click, and nothing is asked: no row of the files loses its
// match. No row is picked until the user picks one.
void SettingsSetupTest::theCensusAddsAValueToARowsSpellings() {
    Editor e;
    writeBytes(e.file("cases.csv"),
               cp932(caseLine("1", "2025/4/1", QStringLiteral("M: 男性")) +
                     caseLine("2", "2025/5/1", QStringLiteral("男")) + caseLine("3", "2025/6/1", QString())));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    SurveySettings& s = e.settings;
    CCensusDlg census(
        s, [&] { return takeValueCensus(s, 2025); }, e.questions);
    QList<int> changed;
    connect(&census, &CCensusDlg::mappingChanged, &census, [&](CodeTableId, int row) { changed.append(row); });
    census.show();

    // A matched row is named with its group.
    auto& list = control<QTableWidget>(census, "censusList");
    QStringList sites;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.item(row, 0)->text().startsWith(QStringLiteral("手術部位2"))) sites.append(list.item(row, 3)->text());
    QCOMPARE(sites, QStringList{QStringLiteral("a: 脳神経・脳血管 › 2: 開頭")});

    QVERIFY(census.chooseValue(u"性別", u"男"));
    QCOMPARE(rowLines(census),
             (QStringList{QStringLiteral("M: 男性　［M: 男性］"), QStringLiteral("F: 女性　［F: 女性］")}));
    QVERIFY(control<QListWidget>(census, "rowChoice").selectedItems().isEmpty());
    QVERIFY(!control<QPushButton>(census, "assign").isEnabled());
    QVERIFY(!control<QPushButton>(census, "replace").isEnabled());
    chooseLine(control<QListWidget>(census, "rowChoice"), 0);
    QVERIFY(control<QPushButton>(census, "assign").isEnabled());
    press(census, "assign");
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"M: 男性\n男");
    QCOMPARE(changed, QList<int>{0});
    // Taken again: both spellings find the row.
    QVERIFY(census.chooseValue(u"性別", u"男"));
    QVERIFY(control<QLabel>(census, "choiceNote").text().contains(QStringLiteral("「M: 男性」に一致しています")));
    QVERIFY(census.chooseValue(u"性別", u"M: 男性"));
    QVERIFY(control<QLabel>(census, "choiceNote").text().contains(QStringLiteral("「M: 男性」に一致しています")));

    // The empty cell, by a double-click on the row.
    QVERIFY(census.chooseValue(u"性別", u""));
    doubleClickLine(control<QListWidget>(census, "rowChoice"), 1);
    QCOMPARE(s.table(CodeTableId::sex).mappings[1], u"F: 女性\n");
    QCOMPARE(changed, (QList<int>{0, 1}));
    QVERIFY(census.chooseValue(u"性別", u"M: 男性"));
    QCOMPARE(rowLines(census), (QStringList{QStringLiteral("M: 男性　［M: 男性、男］"),
                                            QStringLiteral("F: 女性　［F: 女性、（空欄）］")}));
    QVERIFY(e.questions.asked.isEmpty());

    // Ctrl+Z takes the assignments back, latest first; Ctrl+Y makes one again.
    QVERIFY(QTest::qWaitForWindowActive(&census));
    QTest::keyClick(&census, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.table(CodeTableId::sex).mappings[1], u"F: 女性");
    QCOMPARE(changed, (QList<int>{0, 1, 1}));
    QVERIFY(census.chooseValue(u"性別", u""));
    QVERIFY(control<QLabel>(census, "choiceNote").text().contains(QStringLiteral("どの行にも一致しません")));
    press(census, "undo");
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"M: 男性");
    QVERIFY(!control<QPushButton>(census, "undo").isEnabled());
    QTest::keyClick(&census, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"M: 男性\n男");
}

// The unmatched values each get a row in the list, and one press adds them
// all; one Ctrl+Z takes them all back.
void SettingsSetupTest::theCensusAddsManyValuesInOneGo() {
    Editor e;
    writeBytes(e.file("cases.csv"),
               cp932(caseLine("1", "2025/4/1", QStringLiteral("男")) + caseLine("2", "2025/5/1", QStringLiteral("女")) +
                     caseLine("3", "2025/6/1", QStringLiteral("男性"))));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    SurveySettings& s = e.settings;
    const SurveySettings before = s;
    CCensusDlg census(
        s, [&] { return takeValueCensus(s, 2025); }, e.questions);
    census.show();
    QVERIFY(QTest::qWaitForWindowActive(&census));
    auto& list = control<QTableWidget>(census, "censusList");
    const auto chooseFor = [&](const QString& value, const QString& row) {
        for (int line = 0; line < list.rowCount(); ++line) {
            if (!list.item(line, 0)->text().startsWith(QStringLiteral("性別")) || list.item(line, 1)->text() != value)
                continue;
            auto* choice = qobject_cast<QComboBox*>(list.cellWidget(line, 4));
            QVERIFY(choice != nullptr);
            QCOMPARE(choice->currentData().toInt(), -1);  // nothing chosen until the user chooses
            choice->setCurrentIndex(choice->findText(row));
            return;
        }
        QFAIL(qPrintable(value));
    };
    chooseFor(QStringLiteral("男"), QStringLiteral("M: 男性"));
    chooseFor(QStringLiteral("男性"), QStringLiteral("M: 男性"));
    chooseFor(QStringLiteral("女"), QStringLiteral("F: 女性"));
    press(census, "addAll");
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"M: 男性\n男\n男性");
    QCOMPARE(s.table(CodeTableId::sex).mappings[1], u"F: 女性\n女");
    QVERIFY(census.chooseValue(u"性別", u"女"));
    QVERIFY(control<QLabel>(census, "choiceNote").text().contains(QStringLiteral("に一致しています")));

    QTest::keyClick(&census, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s, before);
    QVERIFY(e.questions.asked.isEmpty());
}

// Replacing the spellings by the value alone asks whenever rows of the files
// would lose their match, the empty spelling included, and says which.
void SettingsSetupTest::replacingASpellingTheFilesUseIsAskedFirst() {
    Editor e;
    writeBytes(e.file("cases.csv"), cp932(caseLine("1", "2025/4/1", QString()) + caseLine("2", "2025/5/1", QString()) +
                                          caseLine("3", "2025/6/1", QStringLiteral("男"))));
    e.settings.patientFilePath = e.file("cases.csv").toStdU16String();
    SurveySettings& s = e.settings;
    s.table(CodeTableId::sex).mappings = {u"", u"F: 女性"};
    CCensusDlg census(
        s, [&] { return takeValueCensus(s, 2025); }, e.questions);
    census.show();
    QVERIFY(census.chooseValue(u"性別", u"男"));
    chooseLine(control<QListWidget>(census, "rowChoice"), 0);

    e.questions.answers = {false};
    press(census, "replace");
    QCOMPARE(e.questions.asked.size(), 1);
    QCOMPARE(e.questions.asked[0].caption, QStringLiteral("対応文字列の置き換え"));
    QCOMPARE(e.questions.asked[0].text,
             QStringLiteral("「M: 男性」の対応文字列を「男」だけにすると、今の対応文字列で一致しているファイルの 2 "
                            "行（値：（空欄））が一致しなくなります。\n置き換えますか？"));
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"");

    e.questions.answers = {true};
    press(census, "replace");
    QCOMPARE(e.questions.asked.size(), 2);
    QCOMPARE(s.table(CodeTableId::sex).mappings[0], u"男");
    // Taken again: the empty cells are the fault now.
    QVERIFY(census.chooseValue(u"性別", u""));
    QVERIFY(control<QLabel>(census, "choiceNote").text().contains(QStringLiteral("どの行にも一致しません")));

    // A row whose spellings no line uses is replaced without a question.
    chooseLine(control<QListWidget>(census, "rowChoice"), 1);
    press(census, "replace");
    QCOMPARE(e.questions.asked.size(), 2);
    QCOMPARE(s.table(CodeTableId::sex).mappings[1], u"");
}

void SettingsSetupTest::aCensusOfAFileThatCannotBeOpenedSaysSo() {
    Editor e;
    e.settings.patientFilePath = e.file("missing.csv").toStdU16String();
    SurveySettings& s = e.settings;
    CCensusDlg census(
        s, [&] { return takeValueCensus(s, 2025); }, e.questions);
    QCOMPARE(control<QLabel>(census, "censusStatus").text(),
             QStringLiteral("患者リストファイルを開くことができませんでした。"));
    QCOMPARE(control<QTableWidget>(census, "censusList").rowCount(), 0);
}

void SettingsSetupTest::assigningAnUnmatchedValueFromTheMainWindowLetsTheReportPass() {
    FreshDataHome home;
    const QString cases = home.path() + QStringLiteral("/cases.csv");
    const QString report = home.path() + QStringLiteral("/RID2026.txt");
    writeBytes(cases,
               cp932(caseLine("1", "2025/4/1", QStringLiteral("男")) + caseLine("2", "2025/5/1", QStringLiteral("男")) +
                     caseLine("3", "2024/6/1", QStringLiteral("?"))));
    ScriptedDialogs dialogs;
    Cpelka_bookDlg window{dialogs};
    window.show();
    control<QLineEdit>(window, "patientFilePath").setText(cases);
    control<QLineEdit>(window, "surveyYear").setText(QStringLiteral("2025"));
    control<QComboBox>(window, "hospitalType").setCurrentIndex(1);
    control<QComboBox>(window, "location").setCurrentIndex(1);
    for (const char* count : {"beds", "annualOperations", "stoppedCases", "fullTimeSpecialists",
                              "fullTimeAnaesthetists", "partTimeAnaesthetists", "rotators"})
        control<QLineEdit>(window, count).setText(QStringLiteral("0"));

    press(window, "makeReport");  // first run: the spelling is unknown
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY(dialogs.calls[0].text.contains(QStringLiteral(":性別")));

    QStringList listed;
    const auto edited = whenModalShown<CSettingDlg>([&](CSettingDlg& editor) {
        const auto checked = whenModalShown<CCensusDlg>([&](CCensusDlg& census) {
            auto& list = control<QTableWidget>(census, "censusList");
            for (int row = 0; row < list.rowCount(); ++row)
                if (list.item(row, 0)->text() == QStringLiteral("性別"))
                    listed.append(list.item(row, 1)->text() + u' ' + list.item(row, 2)->text() + u' ' +
                                  list.item(row, 3)->text());
            QVERIFY(census.chooseValue(u"性別", u"男"));
            chooseLine(control<QListWidget>(census, "rowChoice"), 0);
            press(census, "assign");  // adding a spelling asks nothing
            press(census, "close");
        });
        press(editor, "dataCheck");
        QVERIFY(*checked);
        press(editor, "ok");
    });
    press(window, "editSettings");
    QVERIFY(*edited);
    QCOMPARE(listed, QStringList{QStringLiteral("男 2 （一致なし）")});  // the case of 2024 is not counted
    QCOMPARE(window.settings().table(CodeTableId::sex).mappings[0], u"M: 男性\n男");

    dialogs.calls.clear();
    dialogs.fileAnswers = {report};
    press(window, "makeReport");  // the next run passes
    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(dialogs.calls[0].kind, ScriptedDialogs::Kind::report);
    QCOMPARE(dialogs.calls[1].kind, ScriptedDialogs::Kind::saveFile);
    QVERIFY(QFile::exists(report));
}

QTEST_MAIN(SettingsSetupTest)
#include "tst_settings_setup.moc"

/*
 * Edits column maps, code-table mappings and reading options in one dialog. The item list's first
 * two lines choose the patient or incident column map, and the rest choose a code table; choosing
 * one fills the entry list, and choosing an entry loads the edit field. Every handler first calls
 * commitFields, which copies the option fields and the edit field into options_ and editText_,
 * then changes the settings, and ends with refreshFields, which writes those values back, so
 * typing in another field is not lost. Column maps and mappings change in settings_ at once;
 * options_ is read back through options().
 */
#include "ui/settings_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

namespace pelka {
namespace {

constexpr int kColumnMapLines = 2;  // the item list starts with the two column maps
// After the two column maps, line n names the code table whose CodeTableId is n - 2, as
// currentCodeTable and startAt both compute it.
const std::array<QString, 16> kItemLines = {
    QStringLiteral("患者データ順"),     QStringLiteral("偶発症データ順"), QStringLiteral("ASAPS対応文字列"),
    QStringLiteral("年齢区分"),         QStringLiteral("性別"),           QStringLiteral("手術部位"),
    QStringLiteral("体位"),             QStringLiteral("麻酔法"),         QStringLiteral("術前合併症"),
    QStringLiteral("血液製剤の単位"),   QStringLiteral("偶発症分類"),     QStringLiteral("偶発症、発症時期"),
    QStringLiteral("防止の可能性"),     QStringLiteral("転帰"),           QStringLiteral("原因"),
    QStringLiteral("偶発症、小項目の選択肢"),
};
// Shown for a column map entry holding ColumnMap::kSkippedColumn; insertBlankEntry adds this same
// text so the list matches without a refill.
const QString kBlankEntry = QStringLiteral("（対象外項目）");

QString toQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The chosen line: selection, not the current item, since a list that gains
// focus makes its first line current without choosing it.
int selectedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    return chosen.isEmpty() ? -1 : list.row(chosen.first());
}

// Each command button gets an object name from a Latin-1 string, like the other controls built in
// buildControls.
QPushButton* commandButton(const QString& label, const char* name, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

CSettingDlg::CSettingDlg(SurveySettings& settings, EditorOptions options, QWidget* parent)
    : QDialog(parent), settings_(settings), options_(std::move(options)) {
    setWindowTitle(QStringLiteral("設定"));
    buildControls();
    refreshFields();
    // Items are added after the controls are built and connected; adding lines selects none, so
    // showItem does not run until a line is chosen.
    for (const QString& line : kItemLines) items_->addItem(line);
}

void CSettingDlg::buildControls() {
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("dataEncoding"));
    encoding_->addItems({QStringLiteral("SJIS"), QStringLiteral("Unicode")});
    formatVersion_ = new QLineEdit(this);
    formatVersion_->setObjectName(QStringLiteral("formatVersion"));
    formatVersion_->setReadOnly(true);
    delimiter_ = new QLineEdit(this);
    delimiter_->setObjectName(QStringLiteral("delimiter"));
    firstRowIsHeader_ = new QCheckBox(QStringLiteral("一行目はデータから除外（１行目は項目名）"), this);
    firstRowIsHeader_->setObjectName(QStringLiteral("firstRowIsHeader"));

    items_ = new QListWidget(this);
    items_->setObjectName(QStringLiteral("items"));
    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("entries"));
    editField_ = new QLineEdit(this);
    editField_->setObjectName(QStringLiteral("editField"));
    // The item list is as wide as its last and longest label plus 40 pixels, and 17 text lines
    // tall, one more than the 16 items.
    const QFontMetrics metrics = fontMetrics();
    items_->setMinimumWidth(metrics.horizontalAdvance(kItemLines.back()) + 40);
    entries_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("　　c: 内視鏡下手術操作(含：CO2が原因)")) + 60);
    items_->setMinimumHeight(metrics.height() * 17 + 8);

    QPushButton* up = commandButton(QStringLiteral("▲"), "moveUp", this);
    QPushButton* down = commandButton(QStringLiteral("▼"), "moveDown", this);
    QPushButton* insertBlank = commandButton(QStringLiteral("空白の挿入"), "insertBlank", this);
    QPushButton* removeBlank = commandButton(QStringLiteral("空白の削除"), "removeBlank", this);
    QPushButton* ok = commandButton(QStringLiteral("OK"), "ok", this);
    ok->setDefault(true);

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("データファイルの文字コード"), this), 0, 0);
    options->addWidget(encoding_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("報告ファイル形式バージョン"), this), 0, 3);
    options->addWidget(formatVersion_, 0, 4);
    options->addWidget(new QLabel(QStringLiteral("CSVファイルの区切り文字"), this), 1, 0);
    options->addWidget(delimiter_, 1, 1);
    options->addWidget(firstRowIsHeader_, 1, 3, 1, 2);
    // Column 2 is an empty 24-pixel gap between the two option pairs; the stretch in column 5
    // keeps the fields at their minimum width, pushed left.
    options->setColumnMinimumWidth(2, 24);
    options->setColumnStretch(5, 1);

    auto* entryCommands = new QVBoxLayout;
    for (QPushButton* button : {up, down, insertBlank, removeBlank}) entryCommands->addWidget(button);
    entryCommands->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("設定項目"), this), 0, 0);
    // The item list spans both rows, beside the entry list and the edit field below it.
    lists->addWidget(items_, 1, 0, 2, 1);
    lists->addWidget(new QLabel(QStringLiteral(">>"), this), 1, 1);
    lists->addWidget(entries_, 1, 2);
    lists->addWidget(editField_, 2, 2);
    lists->addLayout(entryCommands, 1, 3);
    lists->setColumnStretch(2, 1);

    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addSpacing(8);
    layout->addLayout(lists, 1);
    layout->addLayout(closing);

    // Selection changes, not current-item changes, drive both lists, matching selectedRow.
    connect(items_, &QListWidget::itemSelectionChanged, this, &CSettingDlg::showItem);
    connect(entries_, &QListWidget::itemSelectionChanged, this, &CSettingDlg::showEntry);
    // textEdited fires only for the user's typing, not for setText, so refreshFields setting the
    // field never calls storeMapping again.
    connect(editField_, &QLineEdit::textEdited, this, &CSettingDlg::storeMapping);
    connect(up, &QPushButton::clicked, this, &CSettingDlg::moveEntryUp);
    connect(down, &QPushButton::clicked, this, &CSettingDlg::moveEntryDown);
    connect(insertBlank, &QPushButton::clicked, this, &CSettingDlg::insertBlankEntry);
    connect(removeBlank, &QPushButton::clicked, this, &CSettingDlg::removeBlankEntry);
    connect(ok, &QPushButton::clicked, this, &CSettingDlg::accept);
}

void CSettingDlg::startAt(CodeTableId table, const std::u16string& /*value*/) {
    // Setting the current row also selects it, which runs showItem; for example table 3 selects
    // row 5. The value is not used.
    items_->setCurrentRow(kColumnMapLines + static_cast<int>(table));
}

void CSettingDlg::accept() {
    // Committing before closing is what lets options() return the fields as they last stood.
    commitFields();
    QDialog::accept();
}

void CSettingDlg::commitFields() {
    // The read-only format version is read back too, so refreshFields shows it unchanged.
    options_.dataEncoding = encoding_->currentIndex();
    editText_ = editField_->text();
    options_.formatVersion = formatVersion_->text().toStdU16String();
    options_.delimiter = delimiter_->text().toStdU16String();
    options_.firstRowIsHeader = firstRowIsHeader_->isChecked() ? 1 : 0;
}

// A field is set only when its text differs, so that a refresh in the middle
// of typing leaves the cursor where the user put it.
void CSettingDlg::refreshFields() {
    // The combo box's index is set every time, unlike the text fields, since setting it moves no
    // cursor.
    encoding_->setCurrentIndex(options_.dataEncoding);
    if (editField_->text() != editText_) editField_->setText(editText_);
    const QString formatVersion = toQString(options_.formatVersion);
    if (formatVersion_->text() != formatVersion) formatVersion_->setText(formatVersion);
    const QString delimiter = toQString(options_.delimiter);
    if (delimiter_->text() != delimiter) delimiter_->setText(delimiter);
    firstRowIsHeader_->setChecked(options_.firstRowIsHeader != 0);
}

CSettingDlg::ItemKind CSettingDlg::currentKind() const {
    // No chosen line gives none; rows 0 and 1 are column maps, and any later row is a code table.
    if (currentItem_ < 0) return ItemKind::none;
    return currentItem_ < kColumnMapLines ? ItemKind::columnMap : ItemKind::codeTable;
}

ColumnMap& CSettingDlg::currentColumnMap() {
    // Row 0 is the patient map; any other row, which callers reach only when currentKind is
    // columnMap, means row 1, the incidents.
    return currentItem_ == 0 ? settings_.patientColumns : settings_.incidentColumns;
}

CodeTable& CSettingDlg::currentCodeTable() {
    return settings_.table(static_cast<CodeTableId>(currentItem_ - kColumnMapLines));
}

QString CSettingDlg::entryText(const ColumnMap& map, std::size_t entry) const {
    const std::int32_t item = map.columnItems[entry];
    // A number outside itemNames, for example 20 when there are 15 names, is shown as "20".
    if (item == ColumnMap::kSkippedColumn) return kBlankEntry;
    // A loaded file may name an item that does not exist; show its number.
    if (item < 0 || static_cast<std::size_t>(item) >= map.itemNames.size()) return QString::number(item);
    return toQString(map.itemNames[static_cast<std::size_t>(item)]);
}

void CSettingDlg::fillEntryList() {
    // The blocker keeps clear and addItem from firing itemSelectionChanged, which would run
    // showEntry in the middle of the rebuild.
    const QSignalBlocker blocker(entries_);
    entries_->clear();
    if (currentKind() == ItemKind::columnMap) {
        const ColumnMap& map = currentColumnMap();
        for (std::size_t entry = 0; entry < map.columnItems.size(); ++entry)
            entries_->addItem(entryText(map, entry));
    } else if (currentKind() == ItemKind::codeTable) {
        for (const std::u16string& label : currentCodeTable().labels) entries_->addItem(toQString(label));
    }
}

int CSettingDlg::chosenEntry() const {
    return selectedRow(*entries_);
}

void CSettingDlg::chooseEntry(int row) {
    // Blocked so that choosing a row in code does not run showEntry, which would reload editText_
    // from the settings.
    const QSignalBlocker blocker(entries_);
    if (row < 0) {
        // Both the current row and the selection are cleared, so selectedRow then returns -1.
        entries_->setCurrentRow(-1);
        entries_->clearSelection();
    } else {
        entries_->setCurrentRow(row);
    }
}

void CSettingDlg::showItem() {
    commitFields();
    // A new item starts with an empty edit field; only a chosen code-table entry loads text into
    // it.
    editText_.clear();
    currentItem_ = selectedRow(*items_);
    fillEntryList();
    refreshFields();
}

void CSettingDlg::showEntry() {
    commitFields();
    const int row = chosenEntry();
    if (row < 0 || currentItem_ < 0) return;
    if (currentKind() == ItemKind::columnMap) {
        editText_.clear();
    } else {
        const CodeTable& table = currentCodeTable();
        const auto r = static_cast<std::size_t>(row);
        // A row past the stored mappings, for a label that has no mapping yet, shows an empty
        // field.
        editText_ = r < table.mappings.size() ? toQString(table.mappings[r]) : QString();
    }
    refreshFields();
}

void CSettingDlg::storeMapping() {
    commitFields();
    const int row = chosenEntry();
    if (row < 0 || currentItem_ < 0) {
        // What was typed stays in the field but is stored nowhere.
        editText_.clear();
        return;
    }
    // For a column map, the emptied editText_ is written back by refreshFields, clearing the
    // field.
    if (currentKind() == ItemKind::columnMap)
        editText_.clear();  // a column entry has no text: the keystroke is undone at once
    else
        currentCodeTable().setMapping(static_cast<std::size_t>(row), editText_.toStdU16String());
    refreshFields();
}

void CSettingDlg::moveEntryUp() {
    commitFields();
    const int row = chosenEntry();
    // A row of 0 or less returns at once: the top entry cannot move up, and -1 means nothing is
    // chosen.
    if (row <= 0) return;
    if (currentKind() == ItemKind::columnMap) {
        currentColumnMap().moveUp(static_cast<std::size_t>(row));
        const QSignalBlocker blocker(entries_);
        // The row is taken out and put back one higher, keeping the list in step with the map
        // without a refill; row 3 becomes row 2 and stays chosen.
        entries_->insertItem(row - 1, entries_->takeItem(row));
        chooseEntry(row - 1);
    }
    refreshFields();
}

void CSettingDlg::moveEntryDown() {
    commitFields();
    const int row = chosenEntry();
    // The last row, for example row 4 of 5, cannot move down.
    if (row < 0 || row + 1 >= entries_->count()) return;
    // Code-table entries keep their order; only column map entries move.
    if (currentKind() == ItemKind::columnMap) {
        currentColumnMap().moveDown(static_cast<std::size_t>(row));
        const QSignalBlocker blocker(entries_);
        entries_->insertItem(row + 1, entries_->takeItem(row));
        chooseEntry(row + 1);
    }
    refreshFields();
}

void CSettingDlg::insertBlankEntry() {
    commitFields();
    if (currentKind() == ItemKind::columnMap) {
        ColumnMap& map = currentColumnMap();
        const int row = chosenEntry();
        const QSignalBlocker blocker(entries_);
        // With nothing chosen the blank goes at the end of the list and is chosen; otherwise it
        // goes in at the chosen row, pushing that entry down, and the blank is chosen.
        if (row < 0) {
            map.insertBlank();
            entries_->addItem(kBlankEntry);
            chooseEntry(entries_->count() - 1);
        } else {
            map.insertBlank(static_cast<std::size_t>(row));
            entries_->insertItem(row, kBlankEntry);
            chooseEntry(row);
        }
    }
    refreshFields();
}

void CSettingDlg::removeBlankEntry() {
    commitFields();
    const int row = chosenEntry();
    if (row < 0 || currentItem_ < 0) return;
    if (currentKind() == ItemKind::columnMap) {
        ColumnMap& map = currentColumnMap();
        const auto entry = static_cast<std::size_t>(row);
        // Only an entry that is a blank is removed; choosing a named column and pressing the
        // button changes nothing.
        if (entry < map.columnItems.size() && map.columnItems[entry] == ColumnMap::kSkippedColumn) {
            map.removeBlank(entry);
            const QSignalBlocker blocker(entries_);
            delete entries_->takeItem(row);
            // The removed row's neighbour is not chosen; the selection is cleared instead.
            chooseEntry(-1);
        }
    }
    refreshFields();
}

}  // namespace pelka

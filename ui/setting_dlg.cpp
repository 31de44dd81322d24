// SPDX-License-Identifier: MIT
#include "ui/setting_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCursor>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "datafiles/column_choice.h"
#include "datafiles/value_census.h"
#include "fileio/local_calendar.h"
#include "settings/line_fields.h"
#include "settings/mapping_marks.h"
#include "settings/partial_reset.h"
#include "settings/row_path.h"
#include "ui/access_key.h"
#include "ui/busy_cursor.h"
#include "ui/census_dlg.h"
#include "ui/column_choice_view.h"
#include "ui/help_dlg.h"
#include "ui/qt_text.h"
#include "ui/qt_user_questions.h"
#include "ui/screen_fit.h"
#include "ui/spellings_delegate.h"
#include "ui/state_change.h"
#include "ui/undo_keys.h"
#include "ui/window_preferences.h"

namespace pelka {
namespace {

// Rows 0 and 1 of the item list are the patient and incident column maps; row r from 2 on is
// CodeTableId r − 2, so row 3 is table 1.
constexpr int kColumnMapLines = 2;  // the item list starts with the two column maps
// Indexed by currentItem_, so the order must follow the rows above; resetItem also takes its
// question's item name from here.
const std::array kItemLines = {
    QStringLiteral("患者データ順"),
    QStringLiteral("偶発症データ順"),
    QStringLiteral("ASAPS対応文字列"),
    QStringLiteral("年齢区分"),
    QStringLiteral("性別"),
    QStringLiteral("手術部位"),
    QStringLiteral("体位"),
    QStringLiteral("麻酔法"),
    QStringLiteral("術前合併症"),
    QStringLiteral("血液製剤の単位"),
    QStringLiteral("偶発症分類"),
    QStringLiteral("偶発症の発症時期"),
    QStringLiteral("防止の可能性"),
    QStringLiteral("転帰"),
    QStringLiteral("原因"),
    QStringLiteral("偶発症の小項目の選択肢"),
};
// Adding a code table without adding its line here stops the build.
static_assert(kItemLines.size() == kColumnMapLines + kCodeTableCount,
              "a line for every code table, in CodeTableId order");
// The entry text for a skipped column; it appears in the entry list and in the column view's note.
const QString kBlankEntry = QStringLiteral("（対象外項目）");
// The lines of a data file the column view shows.
constexpr std::size_t kShownLines = 5;
// Keys under which WindowPreferences keeps learnt headers. Index 0 is the patient map and 1 the
// incident map, the same order as learned_ and cachedLines_.
const std::array<QString, 2> kMapPreferences = {QStringLiteral("patient"), QStringLiteral("incident")};

// The delimiters offered by name; a TAB cannot be typed into a field, and
// would not be seen there. Any other text may be typed as it is.
struct NamedDelimiter {
    QString shown;
    std::u16string_view delimiter;
};
// Each delimiter is paired with the label the combo box shows; the two lookups below go between
// them.
const std::array<NamedDelimiter, 3> kNamedDelimiters = {{
    {QStringLiteral(", （カンマ）"), u","},
    {QStringLiteral("TAB（タブ）"), u"\t"},
    {QStringLiteral("; （セミコロン）"), u";"},
}};

// Example: u"\t" shows as 「TAB（タブ）」, while u"|", which has no name, shows as "|" itself.
QString shownDelimiter(const std::u16string& delimiter) {
    for (const NamedDelimiter& named : kNamedDelimiters)
        if (named.delimiter == delimiter) return named.shown;
    return QString::fromStdU16String(delimiter);
}

// A label maps back to its delimiter; any other text is taken literally. Typing a bare "," gives
// "," just as the named entry does.
std::u16string delimiterOf(const QString& shown) {
    for (const NamedDelimiter& named : kNamedDelimiters)
        if (named.shown == shown) return std::u16string(named.delimiter);
    return shown.toStdU16String();
}

// The chosen line: selection, not the current item, since a list that gains
// focus makes its first line current without choosing it.
int selectedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    // Returns -1 when nothing is selected.
    return chosen.isEmpty() ? -1 : list.row(chosen.first());
}

// No button is the window's default: Enter in a field closes nothing.
QPushButton* namedButton(const QString& label, const char* name, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto default either, so focus on the button does not make Enter press it.
    button->setAutoDefault(false);
    return button;
}

// The background of rows that markSpellings flags.
const QColor kMarkedSpelling(255, 240, 200);
// The overview column that holds the spellings in a code table view, and the only one the
// spellings delegate is set on.
constexpr int kSpellingColumn = 1;

QTableWidgetItem* fixedCell(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    // Without ItemIsEditable, so the label column stays fixed even though any key starts an edit
    // in the overview.
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

// A column number as the user counts: from 1; a block shows its range.
QString columnText(const PreviewEntry& entry) {
    // Example: a block starting at column 4 with a count of 3 shows as 「5～7」; an entry without a
    // column shows 「－」.
    if (!entry.column || entry.columnCount == 0) return QStringLiteral("－");
    const std::size_t first = *entry.column + 1;
    if (entry.columnCount == 1) return QString::number(first);
    return QStringLiteral("%1～%2").arg(first).arg(first + entry.columnCount - 1);
}

}  // namespace

// opening_ and openingOptions_ keep the state at opening so that reject can put it back. Edits go
// into settings_ as they are made.
CSettingDlg::CSettingDlg(SurveySettings& settings, EditorOptions options, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      options_(std::move(options)),
      surveyYear_(fileio::previousCalendarYear()),
      opening_(settings),
      openingOptions_(options_) {
    setWindowTitle(QStringLiteral("設定"));
    const WindowPreferences preferences;
    // Each map's learnt headers are loaded once here; learnHeader adds to them and saves them
    // later.
    for (std::size_t map = 0; map < learned_.size(); ++map)
        learned_[map] = preferences.learnedHeaders(kMapPreferences[map]);
    // The undo stack must exist before buildControls, which connects the undo and redo buttons to
    // it.
    undo_ = new QUndoStack(this);
    buildControls();
    refreshFields();
    // The item lines are added only after every control and connection exists. Adding them selects
    // no line, so showItem does not run yet.
    for (const QString& line : kItemLines) items_->addItem(line);
    fillOverview();
}

// An editable list tells of a choice when the focus leaves it, which the
// window's closing brings about only after the members are gone.
CSettingDlg::~CSettingDlg() {
    // These three senders are disconnected from the dialog first, so a focus-out during teardown
    // cannot reach members that are already destroyed.
    for (QObject* sender : {static_cast<QObject*>(encoding_), static_cast<QObject*>(delimiter_),
                            static_cast<QObject*>(delimiter_->lineEdit())})
        sender->disconnect(this);
}

void CSettingDlg::buildControls() {
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("dataEncoding"));
    // In the order of DataEncoding's values: an item's index is its value.
    encoding_->addItems({QStringLiteral("SJIS"), QStringLiteral("Unicode"), QStringLiteral("UTF-8")});
    formatVersion_ = new QLineEdit(this);
    formatVersion_->setObjectName(QStringLiteral("formatVersion"));
    formatVersion_->setReadOnly(true);
    formatVersion_->setFocusPolicy(Qt::NoFocus);  // shown only: out of the tab order
    delimiter_ = new QComboBox(this);
    delimiter_->setObjectName(QStringLiteral("delimiter"));
    delimiter_->setEditable(true);
    // Typed text stays only as the edit text and is never added as an item; delimiterOf reads it
    // through currentText.
    delimiter_->setInsertPolicy(QComboBox::NoInsert);
    leaveUndoKeysToWindow(*delimiter_->lineEdit());
    for (const NamedDelimiter& named : kNamedDelimiters) delimiter_->addItem(named.shown);
    firstRowIsHeader_ = new QCheckBox(QStringLiteral("一行目はデータから除外（１行目は項目名）"), this);
    firstRowIsHeader_->setObjectName(QStringLiteral("firstRowIsHeader"));
    // The reading tells a line of item names by itself (its operation date
    // holds text without a digit), whatever the box says; the box is kept,
    // unchangeable, so that the settings file keeps its value.
    firstRowIsHeader_->setEnabled(false);
    auto* headerNote = new QLabel(
        QStringLiteral("項目名の行（手術日の欄に数字がない1行目）は、自動で見分けてデータから除外します。"), this);
    headerNote->setObjectName(QStringLiteral("headerLineNote"));
    headerNote->setWordWrap(true);
    // The tooltip repeats the note, so the disabled box still explains itself under the mouse.
    firstRowIsHeader_->setToolTip(headerNote->text());

    items_ = new QListWidget(this);
    items_->setObjectName(QStringLiteral("items"));
    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("entries"));
    editField_ = new QPlainTextEdit(this);
    editField_->setObjectName(QStringLiteral("editField"));
    // Tab moves the focus instead of typing a tab character into a mapping.
    editField_->setTabChangesFocus(true);
    editField_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editField_->setUndoRedoEnabled(false);  // the window's undo takes every change back
    leaveUndoKeysToWindow(*editField_);
    const QFontMetrics metrics = fontMetrics();
    // Four text lines tall, plus a margin.
    editField_->setFixedHeight(metrics.height() * 4 + 12);
    items_->setMinimumWidth(metrics.horizontalAdvance(kItemLines.back()) + 40);
    entries_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("　　c: 内視鏡下手術操作(含：CO2が原因)")) + 60);
    // Tall enough for the seventeen item lines without scrolling.
    items_->setMinimumHeight(metrics.height() * 17 + 8);

    // The four entry buttons are kept as members for enableEntryCommands; the locals are used for
    // the layout and the connections below.
    QPushButton* up = up_ = namedButton(QStringLiteral("▲"), "moveUp", this);
    QPushButton* down = down_ = namedButton(QStringLiteral("▼"), "moveDown", this);
    QPushButton* insertBlank = insertBlank_ = namedButton(QStringLiteral("空白の挿入"), "insertBlank", this);
    QPushButton* removeBlank = removeBlank_ = namedButton(QStringLiteral("空白の削除"), "removeBlank", this);
    QPushButton* ok = namedButton(QStringLiteral("&OK"), "ok", this);
    QPushButton* cancel = namedButton(QStringLiteral("キャンセル"), "cancel", this);
    QPushButton* undoButton = namedButton(QStringLiteral("元に戻す"), "undo", this);
    QPushButton* redoButton = namedButton(QStringLiteral("やり直す"), "redo", this);
    giveAccessKey(*up, Qt::Key_U, QStringLiteral("選んだ列を上へ"));
    giveAccessKey(*down, Qt::Key_D, QStringLiteral("選んだ列を下へ"));
    giveAccessKey(*insertBlank, Qt::Key_I, QStringLiteral("空白の列を挿入"));
    giveAccessKey(*removeBlank, Qt::Key_R, QStringLiteral("空白の列を削除"));
    cancel->setToolTip(QStringLiteral("この画面を開いてからの変更をすべて取り消して閉じます（Esc）"));
    connectUndo(*this, *undo_, *undoButton, *redoButton);

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("データファイルの文字コード"), this), 0, 0);
    options->addWidget(encoding_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("報告ファイル形式バージョン"), this), 0, 3);
    options->addWidget(formatVersion_, 0, 4);
    options->addWidget(new QLabel(QStringLiteral("CSVファイルの区切り文字"), this), 1, 0);
    options->addWidget(delimiter_, 1, 1);
    options->addWidget(firstRowIsHeader_, 1, 3, 1, 2);
    options->addWidget(headerNote, 2, 3, 1, 3);
    options->setColumnMinimumWidth(2, 24);
    options->setColumnStretch(5, 1);

    auto* entryCommands = new QVBoxLayout;
    for (QPushButton* button : {up, down, insertBlank, removeBlank}) entryCommands->addWidget(button);
    entryCommands->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("設定項目"), this), 0, 0);
    // The item list spans both rows, so the entry list and the edit field share its height.
    lists->addWidget(items_, 1, 0, 2, 1);
    lists->addWidget(new QLabel(QStringLiteral(">>"), this), 1, 1);
    lists->addWidget(entries_, 1, 2);
    lists->addWidget(editField_, 2, 2);
    lists->addLayout(entryCommands, 1, 3);
    lists->setColumnStretch(2, 1);

    overviewNote_ = new QLabel(this);
    overviewNote_->setObjectName(QStringLiteral("overviewNote"));
    overviewNote_->setWordWrap(true);
    overview_ = new QTableWidget(this);
    overview_->setObjectName(QStringLiteral("overview"));
    overview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    overview_->setSelectionMode(QAbstractItemView::SingleSelection);
    overview_->verticalHeader()->hide();
    overview_->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    overview_->horizontalHeader()->setStretchLastSection(true);
    overview_->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('M')) * 48);
    spellingsDelegate_ = new SpellingsDelegate(overview_);
    columnView_ = new ColumnChoiceView(*overview_);
    // Queued: the choice list that tells it is replaced by the new view.
    connect(columnView_, &ColumnChoiceView::itemChosen, this, &CSettingDlg::chooseColumnItem, Qt::QueuedConnection);
    headerOrder_ = namedButton(QStringLiteral("見出しから並べる"), "headerOrder", this);
    QPushButton* dataCheck = namedButton(QStringLiteral("データ確認"), "dataCheck", this);
    resetItem_ = namedButton(QStringLiteral("初期値に戻す"), "resetItem", this);
    QPushButton* resetAll = namedButton(QStringLiteral("すべて初期値に戻す"), "resetAll", this);
    for (QPushButton* button : {headerOrder_, dataCheck, resetItem_, resetAll}) button->setAutoDefault(false);

    auto* overviewCommands = new QHBoxLayout;
    for (QPushButton* button : {headerOrder_, dataCheck, resetItem_, resetAll}) overviewCommands->addWidget(button);
    overviewCommands->addStretch();
    auto* overviewColumn = new QVBoxLayout;
    overviewColumn->addWidget(overviewNote_);
    overviewColumn->addWidget(overview_, 1);
    overviewColumn->addLayout(overviewCommands);
    lists->addLayout(overviewColumn, 1, 4, 2, 1);
    lists->setColumnStretch(4, 2);

    auto* closing = new QHBoxLayout;
    closing->addWidget(undoButton);
    closing->addWidget(redoButton);
    closing->addWidget(addHelp(*this, HelpSection::settingsEditor));
    closing->addStretch();
    closing->addWidget(ok);
    closing->addWidget(cancel);

    auto* body = new QVBoxLayout;
    body->addLayout(options);
    body->addSpacing(8);
    body->addLayout(lists, 1);
    // Only the body scrolls; the closing row is added outside it and stays visible.
    QScrollArea* scroll = scrollingBody(*this, body);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(closing);
    // Room for a file's columns and a long code table, as far as the screen allows.
    openWithinScreen(*this, (scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint()) +
                             QSize(48, closing->sizeHint().height() + 64))
                                .expandedTo(QSize(1200, 700)));

    connect(items_, &QListWidget::itemSelectionChanged, this, &CSettingDlg::showItem);
    connect(entries_, &QListWidget::itemSelectionChanged, this, &CSettingDlg::showEntry);
    // Only typing reaches storeMapping, because refreshFields and putBack set the field with its
    // signals blocked.
    connect(editField_, &QPlainTextEdit::textChanged, this, &CSettingDlg::storeMapping);
    connect(up, &QPushButton::clicked, this, &CSettingDlg::moveEntryUp);
    connect(down, &QPushButton::clicked, this, &CSettingDlg::moveEntryDown);
    connect(insertBlank, &QPushButton::clicked, this, &CSettingDlg::insertBlankEntry);
    connect(removeBlank, &QPushButton::clicked, this, &CSettingDlg::removeBlankEntry);
    connect(ok, &QPushButton::clicked, this, &CSettingDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingDlg::reject);
    connect(overview_, &QTableWidget::itemChanged, this, &CSettingDlg::storeOverviewMapping);
    connect(headerOrder_, &QPushButton::clicked, this, &CSettingDlg::proposeOrderFromHeader);
    connect(dataCheck, &QPushButton::clicked, this, &CSettingDlg::openCensus);
    connect(resetItem_, &QPushButton::clicked, this, &CSettingDlg::resetItem);
    connect(resetAll, &QPushButton::clicked, this, &CSettingDlg::resetAll);
    // An open column view follows a change of the way the files are read at once.
    // It reads as the fields show, committed or not.
    const auto followReading = [this] {
        if (currentKind() == ItemKind::columnMap) fillColumns();
    };
    connect(encoding_, &QComboBox::activated, this, followReading);
    connect(delimiter_, &QComboBox::activated, this, followReading);
    connect(delimiter_->lineEdit(), &QLineEdit::textEdited, this, followReading);
}

// A value that some row already spells (or labels) is chosen in the lists;
// one that no row takes leaves the table open for the user to pick its row.
void CSettingDlg::startAt(CodeTableId table, const std::u16string& value) {
    // Selecting the line runs showItem at once through itemSelectionChanged, so the entry list is
    // filled before the value is looked for.
    items_->setCurrentRow(kColumnMapLines + static_cast<int>(table));
    selectMappingValue(value);
}

void CSettingDlg::accept() {
    // The fields are copied into options_ before closing, since the boxes are only read on commit.
    commitFields();
    QDialog::accept();
}

void CSettingDlg::reject() {
    // Everything since opening is dropped: settings_ and options_ return to the copies taken by
    // the constructor.
    settings_ = opening_;
    options_ = openingOptions_;
    QDialog::reject();
}

// ---- Undo ------------------------------------------------------------------

void CSettingDlg::recordChange(const QString& what, const EditedState& before, int mergeId) {
    EditedState after = editedState();
    // formatVersion is not compared here; its field is read-only. When nothing else differs, no
    // undo step is pushed.
    if (after.settings == before.settings && after.options.dataEncoding == before.options.dataEncoding &&
        after.options.delimiter == before.options.delimiter &&
        after.options.firstRowIsHeader == before.options.firstRowIsHeader)
        return;
    // The step restores a state through putBack, both when it is undone and when it is redone.
    undo_->push(new StateChange<EditedState>(
        what, before, std::move(after), [this](const EditedState& state) { putBack(state); }, mergeId));
}

// The lists show the state again; the chosen item stays, the chosen entry
// too where it still exists.
void CSettingDlg::putBack(const EditedState& state) {
    // The chosen entry is read before the lists are refilled, which would otherwise lose it.
    const int entry = chosenEntry();
    settings_ = state.settings;
    options_ = state.options;
    fillEntryList();
    fillOverview();
    if (entry >= 0 && entry < entries_->count()) {
        chooseEntry(entry);
        // For a code table, the edit field is reloaded from the restored mapping of that row.
        if (currentKind() == ItemKind::codeTable)
            editText_ = toQString(currentCodeTable().mappings[static_cast<std::size_t>(entry)]);
    } else {
        editText_.clear();
    }
    refreshFields();
}

// The entry commands act on column maps only.
void CSettingDlg::enableEntryCommands() {
    const bool columns = currentKind() == ItemKind::columnMap;
    for (QPushButton* button : {up_, down_, insertBlank_, removeBlank_}) button->setEnabled(columns);
}

void CSettingDlg::commitFields() {
    options_.dataEncoding = static_cast<DataEncoding>(encoding_->currentIndex());
    // editText_ takes the field's text here, so a later refreshFields does not overwrite what the
    // user typed.
    editText_ = mappingOf(*editField_);
    options_.formatVersion = formatVersion_->text().toStdU16String();
    options_.delimiter = delimiterOf(delimiter_->currentText());
    // The box is disabled, so this keeps whatever value refreshFields last put in it.
    options_.firstRowIsHeader = firstRowIsHeader_->isChecked() ? 1 : 0;
}

// A field is set only when its text differs, so that a refresh in the middle
// of typing leaves the cursor where the user put it.
void CSettingDlg::refreshFields() {
    // setCurrentIndex does not emit activated, so this does not start followReading.
    encoding_->setCurrentIndex(static_cast<int>(options_.dataEncoding));
    if (mappingOf(*editField_) != editText_) {
        // Only the user's own edits store a mapping string.
        const QSignalBlocker blocker(editField_);
        editField_->setPlainText(editText_);
        // The cursor is moved to the end so that the next keystroke adds to the text.
        editField_->moveCursor(QTextCursor::End);
    }
    const QString formatVersion = toQString(options_.formatVersion);
    if (formatVersion_->text() != formatVersion) formatVersion_->setText(formatVersion);
    const QString delimiter = shownDelimiter(options_.delimiter);
    if (delimiter_->currentText() != delimiter) delimiter_->setEditText(delimiter);
    firstRowIsHeader_->setChecked(options_.firstRowIsHeader != 0);
}

CSettingDlg::ItemKind CSettingDlg::currentKind() const {
    // Example: -1 is none, 0 or 1 is a column map, and 2 or more is a code table.
    if (currentItem_ < 0) return ItemKind::none;
    return currentItem_ < kColumnMapLines ? ItemKind::columnMap : ItemKind::codeTable;
}

ColumnMap& CSettingDlg::currentColumnMap() {
    // Meaningful only while a column map is chosen: row 0 is the patient map and any other row the
    // incident map.
    return currentItem_ == 0 ? settings_.patientColumns : settings_.incidentColumns;
}

CodeTable& CSettingDlg::currentCodeTable() {
    // Example: currentItem_ 5 gives CodeTableId 3.
    return settings_.table(static_cast<CodeTableId>(currentItem_ - kColumnMapLines));
}

QString CSettingDlg::entryText(const ColumnMap& map, std::size_t entry) const {
    const std::int32_t item = map.columnItems[entry];
    if (item == ColumnMap::kSkippedColumn) return kBlankEntry;
    // A loaded file may name an item that does not exist; show its number.
    if (item < 0 || static_cast<std::size_t>(item) >= map.itemNames.size()) return QString::number(item);
    return toQString(map.itemNames[static_cast<std::size_t>(item)]);
}

void CSettingDlg::fillEntryList() {
    // Blocked, so clearing and refilling the list does not run showEntry; each caller sets
    // editText_ itself.
    const QSignalBlocker blocker(entries_);
    entries_->clear();
    if (currentKind() == ItemKind::columnMap) {
        const ColumnMap& map = currentColumnMap();
        for (std::size_t entry = 0; entry < map.columnItems.size(); ++entry) entries_->addItem(entryText(map, entry));
    } else if (currentKind() == ItemKind::codeTable) {
        for (const std::u16string& label : currentCodeTable().labels) entries_->addItem(toQString(label));
    }
}

int CSettingDlg::chosenEntry() const { return selectedRow(*entries_); }

void CSettingDlg::chooseEntry(int row) {
    // Blocked as well, so choosing a row here does not run showEntry.
    const QSignalBlocker blocker(entries_);
    if (row < 0) {
        // The selection is cleared too, because selectedRow reads the selection and not the
        // current row.
        entries_->setCurrentRow(-1);
        entries_->clearSelection();
    } else {
        entries_->setCurrentRow(row);
    }
}

void CSettingDlg::showItem() {
    // The fields are committed before the switch so that their values are not lost; no entry of
    // the new item is chosen, so the edit text is cleared.
    commitFields();
    editText_.clear();
    currentItem_ = selectedRow(*items_);
    {
        // Rows taken away forget their heights: a row of several spellings
        // leaves no tall row behind in the next item's view.
        const QSignalBlocker blocker(overview_);
        // Emptying the rows before filling them drops the old row heights.
        overview_->setRowCount(0);
    }
    fillEntryList();
    fillOverview();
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
        // A row past the end of the mappings gives an empty edit text.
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
    if (currentKind() == ItemKind::columnMap)
        editText_.clear();  // a column entry has no text: the keystroke is undone at once
    else {
        const EditedState before = editedState();
        currentCodeTable().setMapping(static_cast<std::size_t>(row), editText_.toStdU16String());
        // The merge id is distinct for each table row while a table has fewer than 1024 rows.
        // Example: item 3, row 5 gives 1 + 3072 + 5 = 3078.
        recordChange(QStringLiteral("対応文字列の変更"), before, 1 + currentItem_ * 1024 + row);
        // The overview row follows the edit field at once.
        showSpelling(row);
    }
    refreshFields();
}

void CSettingDlg::moveEntryUp() {
    commitFields();
    const int row = chosenEntry();
    // Row 0 cannot move up, and -1 means no entry is chosen.
    if (row <= 0) return;
    if (currentKind() == ItemKind::columnMap) {
        const EditedState before = editedState();
        currentColumnMap().moveUp(static_cast<std::size_t>(row));
        recordChange(QStringLiteral("列の移動"), before);
        const QSignalBlocker blocker(entries_);
        // The list item is moved in place rather than the list being refilled, and the selection
        // follows it.
        entries_->insertItem(row - 1, entries_->takeItem(row));
        chooseEntry(row - 1);
        fillOverview();
    }
    refreshFields();
}

void CSettingDlg::moveEntryDown() {
    commitFields();
    const int row = chosenEntry();
    // The last row cannot move down.
    if (row < 0 || row + 1 >= entries_->count()) return;
    if (currentKind() == ItemKind::columnMap) {
        const EditedState before = editedState();
        currentColumnMap().moveDown(static_cast<std::size_t>(row));
        recordChange(QStringLiteral("列の移動"), before);
        const QSignalBlocker blocker(entries_);
        entries_->insertItem(row + 1, entries_->takeItem(row));
        chooseEntry(row + 1);
        fillOverview();
    }
    refreshFields();
}

void CSettingDlg::insertBlankEntry() {
    commitFields();
    if (currentKind() == ItemKind::columnMap) {
        ColumnMap& map = currentColumnMap();
        const int row = chosenEntry();
        // As a settings file may not, the maps may not make a line longer
        // than the reading takes.
        ColumnMap grown = map;
        row < 0 ? grown.insertBlank() : grown.insertBlank(static_cast<std::size_t>(row));
        // Which of the two maps is edited is told by its address.
        const bool patient = &map == &settings_.patientColumns;
        const std::string fault =
            lineFieldsFault(patient ? grown : settings_.patientColumns, patient ? settings_.incidentColumns : grown);
        if (!fault.empty()) {
            overviewNote_->setText(QString::fromStdString(fault) + QStringLiteral("。空白はこれ以上挿入できません。"));
            return;
        }
        const EditedState before = editedState();
        const QSignalBlocker blocker(entries_);
        // With no entry chosen, the blank is added at the end; otherwise it goes before the chosen
        // entry. Either way the new blank becomes the chosen entry.
        if (row < 0) {
            map.insertBlank();
            entries_->addItem(kBlankEntry);
            chooseEntry(entries_->count() - 1);
        } else {
            map.insertBlank(static_cast<std::size_t>(row));
            entries_->insertItem(row, kBlankEntry);
            chooseEntry(row);
        }
        recordChange(QStringLiteral("空白の挿入"), before);
        fillOverview();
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
        // Only a blank entry can be removed; a column that holds an item is left as it is.
        if (entry < map.columnItems.size() && map.columnItems[entry] == ColumnMap::kSkippedColumn) {
            const EditedState before = editedState();
            map.removeBlank(entry);
            recordChange(QStringLiteral("空白の削除"), before);
            const QSignalBlocker blocker(entries_);
            delete entries_->takeItem(row);
            // After a removal no entry is chosen.
            chooseEntry(-1);
            fillOverview();
        }
    }
    refreshFields();
}

// ---- The overview beside the entry list ----------------------------------------

void CSettingDlg::fillOverview() {
    enableEntryCommands();
    // The spellings delegate is set only for a code table; a column map's cells are shown by the
    // column view.
    overview_->setItemDelegateForColumn(kSpellingColumn,
                                        currentKind() == ItemKind::codeTable ? spellingsDelegate_ : nullptr);
    headerOrder_->setEnabled(currentKind() == ItemKind::columnMap);
    resetItem_->setEnabled(currentKind() != ItemKind::none);
    if (currentKind() == ItemKind::codeTable)
        fillSpellings();
    else if (currentKind() == ItemKind::columnMap)
        fillColumns();
    else {
        // Blocked, so that clearing the table does not reach storeOverviewMapping.
        const QSignalBlocker blocker(overview_);
        overview_->clear();
        overview_->setRowCount(0);
        overview_->setColumnCount(0);
        overviewNote_->setText(QStringLiteral("左の一覧から設定項目を選んでください。"));
    }
}

// Every row's label and spelling side by side; a spelling is edited in place.
void CSettingDlg::fillSpellings() {
    // Blocked while the cells are filled, so filling them is not taken for an edit.
    const QSignalBlocker blocker(overview_);
    const CodeTable& table = currentCodeTable();
    overview_->clear();
    overview_->setColumnCount(2);
    overview_->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("対応文字列（データの表記。1行に1つ）")});
    overview_->setRowCount(static_cast<int>(table.rowCount()));
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const int row = static_cast<int>(r);
        overview_->setItem(row, 0, fixedCell(toQString(table.labels[r])));
        overview_->setItem(row, kSpellingColumn, new QTableWidgetItem(toQString(table.mappings[r])));
    }
    // Any key starts an edit, but only in the spelling column, since fixedCell leaves the labels
    // without ItemIsEditable.
    overview_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    overview_->resizeColumnToContents(0);
    overview_->resizeRowsToContents();
    overviewNote_->setText(
        QStringLiteral("対応文字列は改行で区切っていくつでも書けます（空の対応文字列は空欄のデータに一致します）。"
                       "ここでも直接書き換えられます。色の付いた行は、空の対応文字列があるか、"
                       "上の行と同じ対応文字列がある行です（行にマウスを置くと理由が出ます）。"));
    markSpellings();
}

void CSettingDlg::markSpellings() {
    const QSignalBlocker blocker(overview_);
    const CodeTable& table = currentCodeTable();
    const auto id = static_cast<CodeTableId>(currentItem_ - kColumnMapLines);
    const std::vector<MappingMark> marks = mappingMarks(table, markScopeOf(id));
    // The loop is bounded by both the marks and the rows, in case the two counts differ.
    for (std::size_t r = 0; r < marks.size() && static_cast<int>(r) < overview_->rowCount(); ++r) {
        // A row of one spelling is told as before; a row of several is
        // told which of them it is.
        const std::u16string& mapping = table.mappings[r];
        QString why;
        // An empty mark covers a mapping that is empty as a whole, and a mapping in which one of
        // its lines is empty.
        if (marks[r].kind == MappingMarkKind::empty)
            why = mapping.empty() ? QStringLiteral("対応文字列が空です。空欄のデータがこの行に一致します。")
                                  : QStringLiteral("空の対応文字列があります。空欄のデータもこの行に一致します。");
        else if (marks[r].kind == MappingMarkKind::repeated) {
            // Named with its groups, so that a row of another group is not taken for it.
            const QString earlier = toQString(rowPath(table, marks[r].earlierRow));
            const QString how = markScopeOf(id) == MarkScope::withinGroup
                                    ? QStringLiteral("同じグループの中から探す照合では")
                                    : QStringLiteral("表全体から探す照合では");
            // When the whole mapping equals the repeated spelling, the row can never be reached;
            // otherwise only that one spelling goes to the earlier row.
            why = mapping == marks[r].spelling
                      ? QStringLiteral("上の行「%1」と同じ対応文字列です。%2上の行が選ばれ、この行には届きません。")
                            .arg(earlier, how)
                      : QStringLiteral("対応文字列「%2」が上の行「%1」と同じです。%3、この値には上の行が選ばれます。")
                            .arg(earlier, toQString(marks[r].spelling), how);
        }
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* cell = overview_->item(static_cast<int>(r), column);
            cell->setToolTip(why);
            // Unmarked rows get the default brush back, which clears any earlier mark.
            cell->setBackground(why.isEmpty() ? QBrush() : QBrush(kMarkedSpelling));
        }
    }
}

// One row's spelling after it changed elsewhere (the edit field, the census).
void CSettingDlg::showSpelling(int row) {
    if (currentKind() != ItemKind::codeTable || row < 0 || row >= overview_->rowCount()) return;
    const CodeTable& table = currentCodeTable();
    {
        const QSignalBlocker blocker(overview_);
        // Blocked, so that setting the text does not store the mapping a second time.
        overview_->item(row, kSpellingColumn)->setText(toQString(table.mappings[static_cast<std::size_t>(row)]));
    }
    overview_->resizeRowToContents(row);
    markSpellings();
}

// An edit in the overview stores through setMapping like the edit field,
// which shows the new text when its row is the chosen one.
void CSettingDlg::storeOverviewMapping(QTableWidgetItem* cell) {
    // Only the spelling column is stored; the label cells are fixed.
    if (currentKind() != ItemKind::codeTable || cell == nullptr || cell->column() != kSpellingColumn) return;
    commitFields();
    const int row = cell->row();
    const EditedState before = editedState();
    currentCodeTable().setMapping(static_cast<std::size_t>(row), cell->text().toStdU16String());
    // This step has no merge id, unlike typing in the edit field.
    recordChange(QStringLiteral("対応文字列の変更"), before);
    // The edit field follows only when the edited row is the chosen entry.
    if (chosenEntry() == row) editText_ = cell->text();
    overview_->resizeRowToContents(row);
    markSpellings();
    refreshFields();
}

// Every column of the file with its first lines and the item chosen for it.
void CSettingDlg::fillColumns() {
    const ColumnMapKind kind = currentMapKind();
    // The file is read as the encoding and delimiter fields show, whether committed or not.
    const SurveySettings reading = readingSettings();
    const PreviewLines& lines = previewLines(kind);
    const ColumnMap& map = currentColumnMap();
    std::vector<bool> offered(map.itemNames.size());
    for (std::size_t id = 0; id < offered.size(); ++id)
        offered[id] = offersItem(reading, kind, static_cast<std::int32_t>(id));
    columnView_->show(columnChoices(reading, kind, lines), map, offered, lines.lines.size());
    const std::u16string& path = previewedFile(reading, kind);
    // When useIncidentFile is 0, the incident map also reads the patient list file.
    const QString file = kind == ColumnMapKind::patient || reading.useIncidentFile == 0
                             ? QStringLiteral("患者リストファイル")
                             : QStringLiteral("偶発症ファイル");
    const QString how =
        kind == ColumnMapKind::incident && reading.useIncidentFile == 0
            ? QStringLiteral(
                  "「患者データ順」で「一連の偶発症項目」を選んだ列から続く偶発症の列です。"
                  "列ごとに、入っている項目を選んでください。")
            : QStringLiteral("列ごとに、入っている項目を選んでください（使わない列は「%1」）。").arg(kBlankEntry);
    // With no file chosen, the note asks for one; a read failure names the file and adds the
    // message when there is one.
    if (path.empty())
        overviewNote_->setText(
            QStringLiteral("%1が選ばれていません。メイン画面で選ぶと、ここに各列の中身が出ます。").arg(file));
    else if (lines.status != LineReadStatus::ok && !lines.message.empty())
        overviewNote_->setText(QStringLiteral("%1を開くことができませんでした: %2（%3）")
                                   .arg(file, toQString(path), QString::fromStdString(lines.message)));
    else if (lines.status != LineReadStatus::ok)
        overviewNote_->setText(QStringLiteral("%1を開くことができませんでした: %2").arg(file, toQString(path)));
    else
        overviewNote_->setText(QStringLiteral("%1: %2\n%3").arg(file, toQString(path), how));
}

// The map that the choice makes; the column's header is learnt for the item.
void CSettingDlg::chooseColumnItem(int index, std::int32_t item) {
    commitFields();
    if (currentKind() != ItemKind::columnMap || index < 0) return;
    const ColumnMapKind kind = currentMapKind();
    const SurveySettings reading = readingSettings();
    const PreviewLines& lines = previewLines(kind);
    const EditedState before = editedState();
    // The choices are taken before the map changes and give the bound for learning the header.
    const ColumnChoices choices = columnChoices(reading, kind, lines);
    // Qualified with pelka:: so that it calls the free function and not this member of the same
    // name.
    currentColumnMap().columnItems =
        pelka::chooseColumnItem(reading, kind, lines, static_cast<std::size_t>(index), item);
    recordChange(QStringLiteral("列の項目の選択"), before);
    if (static_cast<std::size_t>(index) < choices.columns.size())
        learnHeader(kind, static_cast<std::size_t>(index), item);
    const int entry = chosenEntry();
    fillEntryList();
    // The chosen entry is kept when it still exists after the refill.
    if (entry >= 0 && entry < entries_->count()) chooseEntry(entry);
    fillOverview();
    refreshFields();
}

// Only a header that its item's own name would not find is worth keeping.
void CSettingDlg::learnHeader(ColumnMapKind kind, std::size_t index, std::int32_t item) {
    // No header is learnt for a negative item.
    if (item < 0) return;
    const SurveySettings reading = readingSettings();
    const ColumnChoices choices = columnChoices(reading, kind, previewLines(kind));
    if (index >= choices.columns.size() || choices.columns[index].lines.empty()) return;
    const std::u16string& header = choices.columns[index].lines.front();
    const ColumnMap& map = currentColumnMap();
    // Example: a header that folds to the same text as the item's own name is skipped, since the
    // name alone already finds it.
    if (foldHeader(header).empty() || static_cast<std::size_t>(item) >= map.itemNames.size() ||
        foldHeader(header) == foldHeader(map.itemNames[static_cast<std::size_t>(item)]))
        return;
    const std::size_t which = kind == ColumnMapKind::patient ? 0 : 1;
    learned_[which].learn(item, header);
    // Saved at once and not undone by Cancel, because reject does not touch learned_.
    WindowPreferences().rememberHeaders(kMapPreferences[which], learned_[which]);
}

const PreviewLines& CSettingDlg::previewLines(ColumnMapKind kind) {
    const SurveySettings reading = readingSettings();
    CachedLines& cached = cachedLines_[kind == ColumnMapKind::patient ? 0 : 1];
    const std::u16string& path = previewedFile(reading, kind);
    // The file is reread only when its path, encoding or delimiter differ from the last read of
    // this map.
    if (!cached.read || cached.path != path || cached.encoding != reading.dataEncoding ||
        cached.delimiter != reading.delimiter) {
        const BusyCursor busy;  // a file on a slow share may keep the window waiting
        // An empty path gives empty preview lines without reading anything.
        cached = {true, path, reading.dataEncoding, reading.delimiter,
                  path.empty() ? PreviewLines{} : readPreviewLines(reading, kind, kShownLines)};
    }
    return cached.lines;
}

SurveySettings CSettingDlg::readingSettings() const {
    // settings_ with the encoding and delimiter taken from the fields as they stand.
    SurveySettings reading = settings_;
    reading.dataEncoding = static_cast<DataEncoding>(encoding_->currentIndex());
    reading.delimiter = delimiterOf(delimiter_->currentText());
    return reading;
}

UserQuestions& CSettingDlg::questions() {
    // When no questions object is set, the dialog makes and owns a QtUserQuestions on first use.
    if (questions_ == nullptr) {
        ownQuestions_ = std::make_unique<QtUserQuestions>();
        questions_ = ownQuestions_.get();
    }
    return *questions_;
}

// The proposal is shown whole and applied only when the user says yes.
void CSettingDlg::proposeOrderFromHeader() {
    commitFields();
    if (currentKind() != ItemKind::columnMap) return;
    const ColumnMapKind kind = currentMapKind();
    SurveySettings reading = readingSettings();
    const PreviewLines& lines = previewLines(kind);
    if (lines.status != LineReadStatus::ok || lines.lines.empty()) {
        // fillColumns puts the reason for the failure in the note.
        fillColumns();
        return;
    }
    const std::optional<std::vector<std::int32_t>> proposal =
        proposeColumnOrder(reading, kind, lines.lines.front(), {&learned_[0], &learned_[1]});
    if (!proposal) {
        overviewNote_->setText(
            kind == ColumnMapKind::incident && reading.useIncidentFile == 0
                ? QStringLiteral("偶発症の列（患者データ順で「一連の偶発症項目」が占める列）の見出しが、"
                                 "すべての偶発症項目の名前と一致しません。列の順は手で合わせてください。")
                : QStringLiteral("1行目に項目名と同じ見出しがありません。列の順は手で合わせてください。"));
        return;
    }
    // The proposal goes into the copy in reading for the check and the preview; settings_ changes
    // only after the answer is yes.
    ColumnMap& target = kind == ColumnMapKind::patient ? reading.patientColumns : reading.incidentColumns;
    target.columnItems = *proposal;
    // A header of thousands of columns would make an order that no settings
    // file may hold.
    if (const std::string fault = lineFieldsFault(reading.patientColumns, reading.incidentColumns); !fault.empty()) {
        overviewNote_->setText(QString::fromStdString(fault) +
                               QStringLiteral("。見出しからは並べられません。列の順は手で合わせてください。"));
        return;
    }
    const ColumnPreview preview = previewColumns(reading, kind, lines);
    QString order;
    for (std::size_t j = 0; j < target.columnItems.size(); ++j) {
        const PreviewEntry entry = j < preview.entries.size() ? preview.entries[j] : PreviewEntry{};
        order += QStringLiteral("列%1　%2").arg(columnText(entry), entryText(target, j));
        if (entry.column && entry.columnCount == 1)
            order += QStringLiteral("　（見出し「%1」）").arg(toQString(entry.firstLine));
        order += QLatin1Char('\n');
    }
    const QString text =
        QStringLiteral("1行目の見出しから、次の順を提案します。\n\n%1\nこの順に並べますか？").arg(order);
    // Answering no leaves everything as it was.
    if (!questions().ask(this, QStringLiteral("見出しから並べる"), text)) return;
    const EditedState before = editedState();
    currentColumnMap().columnItems = *proposal;
    recordChange(QStringLiteral("見出しから並べる"), before);
    fillEntryList();
    fillOverview();
    refreshFields();
}

void CSettingDlg::openCensus() {
    commitFields();
    // The census is taken on request through the lambda, using the reading fields as they stand at
    // that time.
    CCensusDlg census(
        settings_, [this] { return takeValueCensus(readingSettings(), surveyYear_); }, questions(), this);
    connect(&census, &CCensusDlg::mappingChanged, this, [this](CodeTableId id, int row) {
        // A change is shown only while the census's table is the one in view.
        if (currentKind() != ItemKind::codeTable || currentItem_ - kColumnMapLines != static_cast<int>(id)) return;
        showSpelling(row);
        if (chosenEntry() == row) {
            editText_ = toQString(currentCodeTable().mappings[static_cast<std::size_t>(row)]);
            refreshFields();
        }
    });
    // Taken before exec, so every change the census leaves in the edited state becomes a single
    // undo step.
    const EditedState before = editedState();
    WindowPreferences preferences;
    // The census window reopens where it was last placed, and its place is saved again after it
    // closes.
    preferences.restorePlace(census, QStringLiteral("census"));
    census.exec();
    preferences.rememberPlace(census, QStringLiteral("census"));
    recordChange(QStringLiteral("データ確認での変更"), before);
}

void CSettingDlg::resetItem() {
    commitFields();
    if (currentKind() == ItemKind::none) return;
    // currentItem_ indexes kItemLines, so the question names the chosen line.
    const QString item = kItemLines[static_cast<std::size_t>(currentItem_)];
    if (!questions().ask(this, QStringLiteral("初期値に戻す"),
                         QStringLiteral("「%1」を初期値に戻します。よろしいですか？").arg(item)))
        return;
    const EditedState before = editedState();
    if (currentKind() == ItemKind::columnMap)
        resetColumnMapToDefaults(settings_, currentItem_ == 1);
    else
        resetTableToDefaults(settings_, static_cast<CodeTableId>(currentItem_ - kColumnMapLines));
    recordChange(QStringLiteral("初期値に戻す"), before);
    editText_.clear();
    fillEntryList();
    fillOverview();
    refreshFields();
}

// Everything resetToDefaults covers, the options the editor shows included;
// the hospital fields and the file paths stay.
void CSettingDlg::resetAll() {
    commitFields();
    if (!questions().ask(this, QStringLiteral("すべて初期値に戻す"),
                         QStringLiteral("列の順、すべての対応文字列、文字コード、区切り文字などを初期値に戻します。"
                                        "病院情報とファイルの指定はそのままです。よろしいですか？")))
        return;
    const EditedState before = editedState();
    settings_.resetToDefaults();
    // options_ takes the reset values so that refreshFields shows the defaults in the boxes.
    options_.dataEncoding = settings_.dataEncoding;
    options_.delimiter = settings_.delimiter;
    options_.formatVersion = settings_.formatVersion;
    options_.firstRowIsHeader = settings_.firstRowIsHeader;
    recordChange(QStringLiteral("すべて初期値に戻す"), before);
    editText_.clear();
    fillEntryList();
    fillOverview();
    refreshFields();
}

bool CSettingDlg::selectMappingValue(const std::u16string& text) {
    if (currentKind() != ItemKind::codeTable) return false;
    const CodeTable& table = currentCodeTable();
    // A spelling is looked up first; when none matches, or the result is out of range, the value
    // is looked up among the labels.
    int found = table.findRow(text);
    if (found < 0 || static_cast<std::size_t>(found) >= table.rowCount()) {
        const auto label = std::find(table.labels.begin(), table.labels.end(), text);
        found = label == table.labels.end() ? -1 : static_cast<int>(label - table.labels.begin());
    }
    // -1, or a row past the entry list, finds nothing.
    if (found < 0 || found >= entries_->count()) return false;
    entries_->setCurrentRow(found);  // chosen as by a click, so the edit field shows it
    entries_->scrollToItem(entries_->item(found));
    // The overview selects and scrolls to the same row.
    overview_->selectRow(found);
    overview_->scrollToItem(overview_->item(found, 0));
    return true;
}

}  // namespace pelka

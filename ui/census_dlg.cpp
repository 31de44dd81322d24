// SPDX-License-Identifier: MIT
#include "ui/census_dlg.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/row_path.h"
#include "settings/row_spellings.h"
#include "text/shown_value.h"
#include "ui/busy_cursor.h"
#include "ui/help_dlg.h"
#include "ui/qt_text.h"
#include "ui/screen_fit.h"
#include "ui/state_change.h"
#include "ui/undo_keys.h"
#include "ui/user_questions.h"
#include "ui/window_wording.h"

namespace pelka {
namespace {

// Column 0 of each list line carries the census indices under these roles, the item's index in
// census_.items and the value's index in its values, so a line maps back to its value even when
// the list is filtered.
constexpr int kItemRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;
// Pink marks an unmatched value that counts as a fault, grey one whose item has faultWhenNone off,
// as fillList tests.
const QColor kUnmatched(255, 224, 224);
const QColor kUnmatchedNoFault(240, 240, 240);

// An empty cell is a value too: it finds a row only through an empty
// spelling. A long one is shown cut short (the whole of it is still what
// 「この行の対応文字列にする」 gives the row).
QString shownValue(const std::u16string& value) {
    return value.empty() ? QStringLiteral("（空欄）") : toQString(text::shownValue(value));
}

QString labelOf(const CodeTable& table, int row) {
    // A row outside the labels, negative included, gives an empty label instead of an out-of-range
    // read.
    if (row < 0 || static_cast<std::size_t>(row) >= table.labels.size()) return {};
    return toQString(table.labels[static_cast<std::size_t>(row)]);
}

// A row with the groups it lies under: 「2: 循環器 › x: その他」.
QString pathOf(const CodeTable& table, int row) { return toQString(rowPath(table, row)); }

// Texts as the list shows them, 「、」 between them.
QString shownValues(const std::vector<std::u16string_view>& values) {
    QStringList shown;
    for (const std::u16string_view value : values) shown << shownValue(std::u16string(value));
    return shown.join(QStringLiteral("、"));
}

// Levels looked up under a parent row; for them a negative parentRow means the value was never
// checked at all, which foundText, takeCensus, fillList and showChoice treat apart from a plain
// miss.
bool isLowerLevel(LookupKind lookup) {
    return lookup == LookupKind::subLevel || lookup == LookupKind::secondLevel || lookup == LookupKind::thirdLevel;
}

// The first case that holds wins: a found row as its path, then an unchecked lower-level value,
// then a value that faults only under one cause (naming row 0 of the cause table), then one that
// never faults, else a plain miss.
QString foundText(const SurveySettings& settings, const CensusItem& item, const CensusValue& value) {
    const CodeTable& table = settings.table(item.table);
    if (value.row >= 0) return pathOf(table, value.row);
    if (isLowerLevel(item.lookup) && value.parentRow < 0) return QStringLiteral("（上の階層が一致なし）");
    if (item.faultOnlyWhenAnaesthesiaCause)
        return QStringLiteral("（一致なし：主原因１が「%1」の偶発症でだけ誤りになります）")
            .arg(labelOf(settings.table(CodeTableId::cause), 0).trimmed());
    if (!item.faultWhenNone) return QStringLiteral("（一致なし：誤りにはならず、該当なしとして扱われます）");
    return QStringLiteral("（一致なし）");
}

// Selectable and enabled but not editable, alongside the table's NoEditTriggers.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

CCensusDlg::CCensusDlg(SurveySettings& settings, TakeCensus take, UserQuestions& questions, QWidget* parent)
    : QDialog(parent), settings_(settings), take_(std::move(take)), questions_(questions) {
    setWindowTitle(QStringLiteral("データ確認"));
    // The stack must exist before buildControls wires the undo and redo buttons to it; takeCensus
    // then fills the list the first time.
    undo_ = new QUndoStack(this);
    buildControls();
    takeCensus();
}

void CCensusDlg::buildControls() {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("censusStatus"));
    status_->setWordWrap(true);
    onlyUnmatched_ = new QCheckBox(QStringLiteral("一致しない値だけ表示"), this);
    onlyUnmatched_->setObjectName(QStringLiteral("onlyUnmatched"));

    // Five columns: item, value, count, found row, and the per-line row choice that addAllChosen
    // reads.
    list_ = new QTableWidget(0, 5, this);
    list_->setObjectName(QStringLiteral("censusList"));
    list_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("ファイルの値"), QStringLiteral("行数"),
                                      QStringLiteral("一致する行"), QStringLiteral("加える行（まとめて）")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    // Lines taller than the text leave room for the combo boxes set into the last column.
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    list_->horizontalHeader()->setStretchLastSection(true);
    // At least 80 'M' widths by 20 text lines.
    list_->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 80, fontMetrics().height() * 20);

    choiceNote_ = new QLabel(this);
    choiceNote_->setObjectName(QStringLiteral("choiceNote"));
    choiceNote_->setWordWrap(true);
    rows_ = new QListWidget(this);
    rows_->setObjectName(QStringLiteral("rowChoice"));
    rows_->setMinimumHeight(fontMetrics().height() * 6);
    assign_ = new QPushButton(QStringLiteral("この行の対応文字列に加える"), this);
    assign_->setObjectName(QStringLiteral("assign"));
    replace_ = new QPushButton(QStringLiteral("この値だけを対応文字列にする"), this);
    replace_->setObjectName(QStringLiteral("replace"));
    addAll_ = new QPushButton(QStringLiteral("まとめて加える"), this);
    addAll_->setObjectName(QStringLiteral("addAll"));
    addAll_->setToolTip(
        QStringLiteral("「加える行（まとめて）」で選んだ行に、それぞれの値を対応文字列として加えます。"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("close"));

    auto* assignRow = new QGridLayout;
    assignRow->addWidget(new QLabel(QStringLiteral("対応する行"), this), 0, 0, Qt::AlignTop);
    assignRow->addWidget(rows_, 0, 1, 3, 1);
    assignRow->addWidget(assign_, 0, 2);
    assignRow->addWidget(replace_, 1, 2);
    assignRow->setColumnStretch(1, 1);
    assignRow->setRowStretch(2, 1);

    auto* undoButton = new QPushButton(QStringLiteral("元に戻す"), this);
    undoButton->setObjectName(QStringLiteral("undo"));
    auto* redoButton = new QPushButton(QStringLiteral("やり直す"), this);
    redoButton->setObjectName(QStringLiteral("redo"));
    // With autoDefault off, Enter does not press whichever of these buttons has focus, so it never
    // assigns, replaces or adds by accident.
    for (QPushButton* button : {assign_, replace_, addAll_, close, undoButton, redoButton})
        button->setAutoDefault(false);
    connectUndo(*this, *undo_, *undoButton, *redoButton);

    auto* closing = new QHBoxLayout;
    closing->addWidget(undoButton);
    closing->addWidget(redoButton);
    closing->addWidget(addHelp(*this, HelpSection::census));
    closing->addStretch();
    closing->addWidget(addAll_);
    closing->addWidget(close);

    auto* body = new QVBoxLayout;
    body->addWidget(status_);
    body->addWidget(onlyUnmatched_);
    body->addWidget(list_, 1);
    body->addWidget(choiceNote_);
    body->addLayout(assignRow);
    QScrollArea* scroll = scrollingBody(*this, body);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(closing);
    // The body's preferred size, never below its minimum, plus room for margins and the closing
    // row of buttons.
    openWithinScreen(*this, scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint()) +
                                QSize(48, closing->sizeHint().height() + 64));

    // Toggling the filter rebuilds the list; choosing a line refreshes the rows offered; choosing
    // a row updates the buttons; a double-click on a row adds the value just as the add button
    // does.
    connect(onlyUnmatched_, &QCheckBox::toggled, this, &CCensusDlg::fillList);
    connect(list_, &QTableWidget::itemSelectionChanged, this, &CCensusDlg::showChoice);
    connect(rows_, &QListWidget::itemSelectionChanged, this, &CCensusDlg::enableAssignment);
    connect(rows_, &QListWidget::itemDoubleClicked, this, &CCensusDlg::addToChosenRow);
    connect(assign_, &QPushButton::clicked, this, &CCensusDlg::addToChosenRow);
    connect(replace_, &QPushButton::clicked, this, &CCensusDlg::replaceChosenRow);
    connect(addAll_, &QPushButton::clicked, this, &CCensusDlg::addAllChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CCensusDlg::takeCensus() {
    CensusResult result;
    {
        // Scoped so the wait cursor goes as soon as the files are read, before the list is
        // rebuilt.
        const BusyCursor busy;
        result = take_();
    }
    // The census is kept even when reading failed, and the list shows whatever it holds.
    census_ = std::move(result.census);
    if (!result.ok()) {
        // The message is taken as UTF-8 and converted to UTF-16 for runMessageShown.
        status_->setText(runMessageShown(QString::fromStdString(result.message).toStdU16String()));
    } else {
        // Counts only values that are faults: unmatched, with faultWhenNone on, and not a
        // lower-level value left unchecked because its parent found nothing; grey lines are never
        // counted.
        std::int64_t unmatched = 0;
        for (const CensusItem& item : census_.items)
            for (const CensusValue& value : item.values)
                if (value.row < 0 && item.faultWhenNone && !(isLowerLevel(item.lookup) && value.parentRow < 0))
                    ++unmatched;
        status_->setText(
            census_.items.empty() ? QStringLiteral("この年の症例がありません。")
            : unmatched == 0
                ? QStringLiteral("すべての値がいずれかの行に一致します。")
                : QStringLiteral("誤りになる値が %1 個あります。値を選び、対応する行を割り当ててください。")
                      .arg(unmatched));
    }
    // Runs on both paths; rebuilding drops any selection.
    fillList();
}

void CCensusDlg::fillList() {
    // Blocked while lines are removed and added, so showChoice does not run on a half-built list;
    // it is called once at the end instead.
    const QSignalBlocker blocker(list_);
    list_->setRowCount(0);
    const bool onlyUnmatched = onlyUnmatched_->isChecked();
    for (std::size_t i = 0; i < census_.items.size(); ++i) {
        const CensusItem& item = census_.items[i];
        const CodeTable& table = settings_.table(item.table);
        for (std::size_t v = 0; v < item.values.size(); ++v) {
            const CensusValue& value = item.values[v];
            // The filter hides only matched values; grey and unchecked lines stay listed.
            if (onlyUnmatched && value.row >= 0) continue;
            const int row = list_->rowCount();
            list_->insertRow(row);
            QString itemText = toQString(item.name);
            // A lower-level value is named with its parent row's label, since the same text can be
            // listed under several parents.
            if (isLowerLevel(item.lookup) && value.parentRow >= 0)
                itemText += QStringLiteral("（%1）").arg(labelOf(table, value.parentRow).trimmed());
            list_->setItem(row, 0, cell(itemText));
            list_->setItem(row, 1, cell(shownValue(value.value)));
            list_->setItem(row, 2, cell(QString::number(value.count)));
            list_->setItem(row, 3, cell(foundText(settings_, item, value)));
            // A cell of its own under the choice of row, so that choosing a
            // line there chooses its value.
            list_->setItem(row, 4, cell(QString()));
            list_->item(row, 0)->setData(kItemRole, static_cast<qulonglong>(i));
            list_->item(row, 0)->setData(kValueRole, static_cast<qulonglong>(v));
            // Only the first four columns are tinted; the fifth holds the combo.
            if (value.row < 0)
                for (int column = 0; column < 4; ++column)
                    list_->item(row, column)->setBackground(item.faultWhenNone ? kUnmatched : kUnmatchedNoFault);
            // No combo for a matched value, one that cannot be a spelling, or one whose parent
            // found nothing; for these lines cellWidget gives null and addAllChosen skips them.
            if (value.row >= 0 || !canBeSpelling(value.value) || (isLowerLevel(item.lookup) && value.parentRow < 0))
                continue;
            // Each unmatched value its own choice of row; none chosen at first.
            auto* choice = new QComboBox;
            choice->setObjectName(QStringLiteral("addTo%1").arg(row));
            // Item data -1 marks 「（加えない）」, which addAllChosen skips.
            choice->addItem(QStringLiteral("（加えない）"), -1);
            for (const int open : rowsOpenTo(table, item.lookup, value.parentRow))
                choice->addItem(pathOf(table, open), open);
            list_->setCellWidget(row, 4, choice);
        }
    }
    list_->resizeColumnsToContents();
    // With the selection gone after the rebuild, this resets the note and turns the buttons off.
    showChoice();
}

const CensusItem* CCensusDlg::chosenItem() const {
    // With SelectRows and SingleSelection at most one line is selected.
    const QModelIndexList chosen = list_->selectionModel()->selectedRows();
    if (chosen.isEmpty()) return nullptr;
    const QTableWidgetItem* first = list_->item(chosen.first().row(), 0);
    const auto i = first->data(kItemRole).toULongLong();
    // Null when the stored index is past the current census.
    return i < census_.items.size() ? &census_.items[i] : nullptr;
}

const CensusValue* CCensusDlg::chosenValue() const {
    const CensusItem* item = chosenItem();
    if (item == nullptr) return nullptr;
    // Reached only after chosenItem found a selected line, so first() never runs on an empty list.
    const QTableWidgetItem* first = list_->item(list_->selectionModel()->selectedRows().first().row(), 0);
    const auto v = first->data(kValueRole).toULongLong();
    return v < item->values.size() ? &item->values[v] : nullptr;
}

// The rows offered are those the item's lookup could find, each with its
// groups and its present spellings; none is chosen until the user picks one.
void CCensusDlg::showChoice() {
    {
        // Cleared with signals blocked, so enableAssignment does not run per removed item; each
        // path below calls it once.
        const QSignalBlocker blocker(rows_);
        rows_->clear();
    }
    const CensusItem* item = chosenItem();
    const CensusValue* value = chosenValue();
    if (item == nullptr || value == nullptr) {
        choiceNote_->setText(QStringLiteral("一覧から値を選ぶと、その値を対応文字列にする行を選べます。"));
        enableAssignment();
        return;
    }
    const CodeTable& table = settings_.table(item->table);
    // No rows are offered: the lookup has no parent row to search under.
    if (isLowerLevel(item->lookup) && value->parentRow < 0) {
        choiceNote_->setText(
            QStringLiteral("上の階層の値がどの行にも一致しないため、この値は照合されていません。"
                           "先に上の階層の値を割り当ててください。"));
        enableAssignment();
        return;
    }
    {
        const QSignalBlocker blocker(rows_);
        for (const int row : rowsOpenTo(table, item->lookup, value->parentRow)) {
            const auto r = static_cast<std::size_t>(row);
            const QString spellings =
                r < table.mappings.size() ? shownValues(writtenSpellings(table.mappings[r])) : QString();
            // Each line: the row's path, an ideographic space, and its present spellings in
            // brackets.
            auto* line = new QListWidgetItem(QStringLiteral("%1　［%2］").arg(pathOf(table, row), spellings), rows_);
            line->setData(Qt::UserRole, row);
        }
        // No row is pre-chosen, so the buttons stay off until the user picks one.
        rows_->setCurrentRow(-1);
        rows_->clearSelection();
    }
    if (value->row >= 0)
        choiceNote_->setText(QStringLiteral("「%1」は「%2」に一致しています。")
                                 .arg(shownValue(value->value), pathOf(table, value->row)));
    else if (!canBeSpelling(value->value))
        choiceNote_->setText(
            QStringLiteral("「%1」は改行を含むため、対応文字列にできません。").arg(shownValue(value->value)));
    else
        choiceNote_->setText(QStringLiteral("「%1」はどの行にも一致しません。対応する行を選び、その行の対応文字列に"
                                            "加えてください（行をダブルクリックしても加わります）。"
                                            "どの行にも当たらない値は、このまま誤りとして残ります。")
                                 .arg(shownValue(value->value)));
    enableAssignment();
}

// Only a value that finds no row is assigned, and only to a row the user chose.
void CCensusDlg::enableAssignment() {
    const CensusValue* value = chosenValue();
    // E.g. an unmatched value with no line break and a row selected turns both buttons on; the
    // same value before a row is picked, or any matched value, leaves them off.
    const bool open = value != nullptr && value->row < 0 && canBeSpelling(value->value) && chosenRow() >= 0;
    assign_->setEnabled(open);
    replace_->setEnabled(open);
}

int CCensusDlg::chosenRow() const {
    const QList<QListWidgetItem*> chosen = rows_->selectedItems();
    // The row index showChoice stored on the line; -1 when none is selected.
    return chosen.isEmpty() ? -1 : chosen.first()->data(Qt::UserRole).toInt();
}

// Adding a spelling takes no match away, so it asks nothing.
void CCensusDlg::addToChosenRow() {
    const CensusItem* item = chosenItem();
    const CensusValue* value = chosenValue();
    const int row = chosenRow();
    // Also reached by a double-click, which the disabled buttons cannot stop, so every condition
    // is checked again here.
    if (item == nullptr || value == nullptr || row < 0 || value->row >= 0) return;
    const CodeTable& table = settings_.table(item->table);
    const auto r = static_cast<std::size_t>(row);
    // The chosen row must still lie within the table before its mapping is read.
    if (r >= table.rowCount()) return;
    // When withSpellingAdded yields nothing, nothing changes and no undo step is pushed.
    if (const std::optional<std::u16string> added = withSpellingAdded(table.mappings[r], value->value))
        setChosenRowMapping(*added);
}

// The value alone as the row's spelling: the rows of the files that find
// the row through a spelling it drops would no longer match, so the user
// decides, whichever spelling that is (the empty one included).
void CCensusDlg::replaceChosenRow() {
    const CensusItem* item = chosenItem();
    const CensusValue* value = chosenValue();
    const int row = chosenRow();
    // The same checks as addToChosenRow, plus canBeSpelling tested directly.
    if (item == nullptr || value == nullptr || row < 0 || value->row >= 0 || !canBeSpelling(value->value)) return;
    const CodeTable& table = settings_.table(item->table);
    if (static_cast<std::size_t>(row) >= table.rowCount()) return;
    const std::u16string replaced = value->value;
    // lost.rows and lost.values feed the question below; with no rows lost the replacement goes
    // ahead without asking.
    const LostMatches lost = matchesLostBy(census_, item->table, row, replaced);
    if (lost.rows > 0) {
        std::vector<std::u16string_view> values(lost.values.begin(), lost.values.end());
        // Arguments fill in order: the first arg call fills %1 and %2 with the row path and new
        // spelling, the next %3 with the row count, the last %4 with the listed values.
        const QString text = QStringLiteral(
                                 "「%1」の対応文字列を「%2」だけにすると、今の対応文字列で一致している"
                                 "ファイルの %3 行（値：%4）が一致しなくなります。\n置き換えますか？")
                                 .arg(pathOf(table, row), shownValue(replaced))
                                 .arg(lost.rows)
                                 .arg(shownValues(values));
        // A "no" leaves the row as it was.
        if (!questions_.ask(this, QStringLiteral("対応文字列の置き換え"), text)) return;
    }
    setChosenRowMapping(replaced);
}

void CCensusDlg::setChosenRowMapping(const std::u16string& mapping) {
    // Item and row are read again from the current selection; with none, nothing changes.
    const CensusItem* item = chosenItem();
    const int row = chosenRow();
    if (item == nullptr || row < 0) return;
    setMappings(QStringLiteral("対応文字列の変更"), {{item->table, row, mapping}});
}

// Every value given a row in the list's last column becomes one more
// spelling of that row, as one step to undo.
void CCensusDlg::addAllChosen() {
    // A working copy, so values sent to the same row build on each other: with values A and B both
    // chosen for a row spelt X, the entries become X plus A, then X plus A plus B, and applying
    // them in order leaves the row with all three.
    SurveySettings added = settings_;
    std::vector<RowMapping> mappings;
    for (int line = 0; line < list_->rowCount(); ++line) {
        const auto* choice = qobject_cast<QComboBox*>(list_->cellWidget(line, 4));
        // Skips lines with no combo and those left at 「（加えない）」.
        if (choice == nullptr || choice->currentData().toInt() < 0) continue;
        const auto i = list_->item(line, 0)->data(kItemRole).toULongLong();
        const auto v = list_->item(line, 0)->data(kValueRole).toULongLong();
        const CensusItem& item = census_.items[i];
        const int row = choice->currentData().toInt();
        CodeTable& table = added.table(item.table);
        // A row past the table's end is skipped.
        if (static_cast<std::size_t>(row) >= table.rowCount()) continue;
        const std::optional<std::u16string> spellings =
            withSpellingAdded(table.mappings[static_cast<std::size_t>(row)], item.values[v].value);
        if (!spellings) continue;
        table.setMapping(static_cast<std::size_t>(row), *spellings);
        mappings.push_back({item.table, row, *spellings});
    }
    // With nothing chosen, no undo step is pushed.
    if (!mappings.empty()) setMappings(QStringLiteral("まとめて加える"), mappings);
}

void CCensusDlg::setMappings(const QString& what, const std::vector<RowMapping>& mappings) {
    std::vector<RowMapping> before;
    // Before-states come from the live settings, not the working copy, so each holds the row's
    // mapping as it stood before this step.
    for (const RowMapping& m : mappings)
        before.push_back({m.table, m.row, settings_.table(m.table).mappings[static_cast<std::size_t>(m.row)]});
    // Earlier states first when undone: a row changed twice gets its first back.
    std::reverse(before.begin(), before.end());
    // The step keeps both states and a function that applies either; putBack below applies the new
    // state now.
    undo_->push(new StateChange<std::vector<RowMapping>>(
        what, std::move(before), mappings, [this](const std::vector<RowMapping>& state) { putBack(state); }));
    putBack(mappings);
}

void CCensusDlg::putBack(const std::vector<RowMapping>& state) {
    for (const RowMapping& m : state) {
        CodeTable& table = settings_.table(m.table);
        // Out-of-range rows are skipped.
        if (m.row < 0 || static_cast<std::size_t>(m.row) >= table.rowCount()) continue;
        table.setMapping(static_cast<std::size_t>(m.row), m.mapping);
        // Emitted once per changed row, before the files are read again.
        emit mappingChanged(m.table, m.row);
    }
    // Reading the files again with the new spellings rebuilds the list, so matches and lower-level
    // lookups reflect the change; the selection is lost.
    takeCensus();
}

bool CCensusDlg::chooseValue(const std::u16string& itemName, const std::u16string& value) {
    // The first line whose item name and value both match exactly; only lines shown under the
    // current filter can be found.
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QTableWidgetItem* first = list_->item(row, 0);
        const auto i = first->data(kItemRole).toULongLong();
        const auto v = first->data(kValueRole).toULongLong();
        if (census_.items[i].name == itemName && census_.items[i].values[v].value == value) {
            // The whole line, as a click on it chooses it, whatever cell is current.
            const QModelIndex first = list_->model()->index(row, 0);
            // Moves the current index without touching the selection; the next line then selects
            // the whole line.
            list_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            list_->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list_->scrollToItem(list_->item(row, 0));
            showChoice();  // also when the line was chosen already
            return true;
        }
    }
    // With no match the selection is cleared, and itemSelectionChanged resets the choice through
    // showChoice.
    list_->clearSelection();
    return false;
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/column_choice_view.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include "ui/qt_text.h"

namespace pelka {
namespace {

// Shown for "no item", both as the combo's first entry and for an id outside map.itemNames.
const QString kSkipped = QStringLiteral("（対象外項目）");
// Column 0 holds the file's column number counted from 1; line texts start at kFirstLineColumn.
constexpr int kItemColumn = 1;
constexpr int kFirstLineColumn = 2;

QTableWidgetItem* fixedCell(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

// A negative or too-large id gives kSkipped instead of an out-of-range read.
QString itemName(const ColumnMap& map, std::int32_t item) {
    if (item < 0 || static_cast<std::size_t>(item) >= map.itemNames.size()) return kSkipped;
    return toQString(map.itemNames[static_cast<std::size_t>(item)]);
}

}  // namespace

// Parented to the table, so it is deleted along with it.
ColumnChoiceView::ColumnChoiceView(QTableWidget& table) : QObject(&table), table_(table) {}

void ColumnChoiceView::show(const ColumnChoices& choices, const ColumnMap& map, const std::vector<bool>& offered,
                            std::size_t lineCount) {
    // Blocked so clearing and refilling emit no table signals.
    const QSignalBlocker blocker(table_);
    table_.clear();
    // At least one line column, so a file with no lines still shows its 「1行目（見出し）」 header; e.g.
    // lineCount 3 gives 2 + 3 = 5 columns.
    const int lines = static_cast<int>(std::max<std::size_t>(lineCount, 1));
    table_.setColumnCount(kFirstLineColumn + lines);
    QStringList headers{QStringLiteral("列"), QStringLiteral("項目")};
    for (int l = 1; l <= lines; ++l)
        headers << (l == 1 ? QStringLiteral("1行目（見出し）") : QStringLiteral("%1行目").arg(l));
    table_.setHorizontalHeaderLabels(headers);
    table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int fileRows = static_cast<int>(choices.columns.size());
    // File columns first, then one row per item the file lacks.
    table_.setRowCount(fileRows + static_cast<int>(choices.notInFile.size()));

    for (int index = 0; index < fileRows; ++index) {
        const ColumnChoice& choice = choices.columns[static_cast<std::size_t>(index)];
        table_.setItem(index, 0, fixedCell(QString::number(choice.column + 1)));
        // Texts past the shown line count are dropped.
        for (std::size_t l = 0; l < choice.lines.size() && static_cast<int>(l) < lines; ++l)
            table_.setItem(index, kFirstLineColumn + static_cast<int>(l), fixedCell(toQString(choice.lines[l])));
        // Incident-block columns get a fixed cell and no combo, so choiceAt gives null for them.
        if (choice.inIncidentBlock) {
            QTableWidgetItem* cell = fixedCell(QStringLiteral("（偶発症の列）"));
            cell->setToolTip(QStringLiteral("偶発症の項目が続く列です。どの項目かは「偶発症データ順」で選びます。"));
            table_.setItem(index, kItemColumn, cell);
            continue;
        }
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("columnItem%1").arg(index));
        combo->addItem(kSkipped, ColumnMap::kSkippedColumn);
        // Only items flagged in `offered` are listed; ids past its end are left out.
        for (std::size_t id = 0; id < map.itemNames.size(); ++id)
            if (id < offered.size() && offered[id]) combo->addItem(toQString(map.itemNames[id]), static_cast<int>(id));
        // findData gives -1 when the column's item is not listed, and max turns that into index 0,
        // the skipped entry.
        combo->setCurrentIndex(std::max(0, combo->findData(choice.item)));
        combo->setMaxVisibleItems(20);
        table_.setCellWidget(index, kItemColumn, combo);
        // activated fires only on a user's choice, not on setCurrentIndex above; it reports the
        // file row and the chosen item id, ColumnMap::kSkippedColumn for the first entry.
        connect(combo, &QComboBox::activated, this,
                [this, index, combo](int chosen) { emit itemChosen(index, combo->itemData(chosen).toInt()); });
    }
    for (std::size_t k = 0; k < choices.notInFile.size(); ++k) {
        const int row = fileRows + static_cast<int>(k);
        QTableWidgetItem* column = fixedCell(QStringLiteral("－"));
        column->setToolTip(QStringLiteral("ファイルにこの項目の列がありません。空欄として読みます。"));
        table_.setItem(row, 0, column);
        table_.setItem(row, kItemColumn, fixedCell(itemName(map, choices.notInFile[k])));
        table_.setItem(row, kFirstLineColumn, fixedCell(QStringLiteral("（ファイルにない項目：空欄として読みます）")));
    }
    table_.resizeColumnsToContents();
    // The item column is kept at least 220 pixels wide for its combos.
    table_.setColumnWidth(kItemColumn, std::max(table_.columnWidth(kItemColumn), 220));
}

QComboBox* ColumnChoiceView::choiceAt(int index) const {
    // Null for rows with no combo: incident-block columns, items not in the file, and indexes past
    // the end.
    return qobject_cast<QComboBox*>(table_.cellWidget(index, kItemColumn));
}

}  // namespace pelka

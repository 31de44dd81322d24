#include "ui/census_dlg.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/busy_cursor.h"
#include "ui/help_dlg.h"
#include "ui/qt_text.h"
#include "ui/user_questions.h"
#include "ui/window_wording.h"

namespace pelka {
namespace {

constexpr int kItemRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;
const QColor kUnmatched(255, 224, 224);
const QColor kUnmatchedNoFault(240, 240, 240);

// An empty cell is a value too: it finds a row only through an empty spelling.
QString shownValue(const std::u16string& value) {
    return value.empty() ? QStringLiteral("（空欄）") : toQString(value);
}

QString labelOf(const CodeTable& table, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.labels.size()) return {};
    return toQString(table.labels[static_cast<std::size_t>(row)]);
}

bool isLowerLevel(LookupKind lookup) {
    return lookup == LookupKind::subLevel || lookup == LookupKind::secondLevel || lookup == LookupKind::thirdLevel;
}

QString foundText(const CodeTable& table, const CensusItem& item, const CensusValue& value) {
    if (value.row >= 0) return labelOf(table, value.row);
    if (isLowerLevel(item.lookup) && value.parentRow < 0) return QStringLiteral("（上の階層が一致なし）");
    if (!item.faultWhenNone) return QStringLiteral("（一致なし：誤りにはならず、該当なしとして扱われます）");
    return QStringLiteral("（一致なし）");
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

CCensusDlg::CCensusDlg(SurveySettings& settings, TakeCensus take, UserQuestions& questions, QWidget* parent)
    : QDialog(parent), settings_(settings), take_(std::move(take)), questions_(questions) {
    setWindowTitle(QStringLiteral("データ確認"));
    buildControls();
    takeCensus();
}

void CCensusDlg::buildControls() {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("censusStatus"));
    status_->setWordWrap(true);
    onlyUnmatched_ = new QCheckBox(QStringLiteral("一致しない値だけ表示"), this);
    onlyUnmatched_->setObjectName(QStringLiteral("onlyUnmatched"));

    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(QStringLiteral("censusList"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("項目"), QStringLiteral("ファイルの値"), QStringLiteral("行数"), QStringLiteral("一致する行")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 80, fontMetrics().height() * 20);

    choiceNote_ = new QLabel(this);
    choiceNote_->setObjectName(QStringLiteral("choiceNote"));
    choiceNote_->setWordWrap(true);
    rows_ = new QComboBox(this);
    rows_->setObjectName(QStringLiteral("rowChoice"));
    assign_ = new QPushButton(QStringLiteral("この行の対応文字列にする"), this);
    assign_->setObjectName(QStringLiteral("assign"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("close"));

    auto* assignRow = new QHBoxLayout;
    assignRow->addWidget(new QLabel(QStringLiteral("対応する行"), this));
    assignRow->addWidget(rows_, 1);
    assignRow->addWidget(assign_);

    auto* closing = new QHBoxLayout;
    closing->addWidget(addHelp(*this, HelpSection::census));
    closing->addStretch();
    closing->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(onlyUnmatched_);
    layout->addWidget(list_, 1);
    layout->addWidget(choiceNote_);
    layout->addLayout(assignRow);
    layout->addLayout(closing);

    connect(onlyUnmatched_, &QCheckBox::toggled, this, &CCensusDlg::fillList);
    connect(list_, &QTableWidget::itemSelectionChanged, this, &CCensusDlg::showChoice);
    connect(assign_, &QPushButton::clicked, this, &CCensusDlg::assignChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CCensusDlg::takeCensus() {
    CensusResult result;
    {
        const BusyCursor busy;
        result = take_();
    }
    census_ = std::move(result.census);
    if (!result.ok()) {
        status_->setText(runMessageShown(QString::fromStdString(result.message).toStdU16String()));
    } else {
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
    fillList();
}

void CCensusDlg::fillList() {
    const QSignalBlocker blocker(list_);
    list_->setRowCount(0);
    const bool onlyUnmatched = onlyUnmatched_->isChecked();
    for (std::size_t i = 0; i < census_.items.size(); ++i) {
        const CensusItem& item = census_.items[i];
        const CodeTable& table = settings_.table(item.table);
        for (std::size_t v = 0; v < item.values.size(); ++v) {
            const CensusValue& value = item.values[v];
            if (onlyUnmatched && value.row >= 0) continue;
            const int row = list_->rowCount();
            list_->insertRow(row);
            QString itemText = toQString(item.name);
            if (isLowerLevel(item.lookup) && value.parentRow >= 0)
                itemText += QStringLiteral("（%1）").arg(labelOf(table, value.parentRow).trimmed());
            list_->setItem(row, 0, cell(itemText));
            list_->setItem(row, 1, cell(shownValue(value.value)));
            list_->setItem(row, 2, cell(QString::number(value.count)));
            list_->setItem(row, 3, cell(foundText(table, item, value)));
            list_->item(row, 0)->setData(kItemRole, static_cast<qulonglong>(i));
            list_->item(row, 0)->setData(kValueRole, static_cast<qulonglong>(v));
            if (value.row < 0)
                for (int column = 0; column < 4; ++column)
                    list_->item(row, column)->setBackground(item.faultWhenNone ? kUnmatched : kUnmatchedNoFault);
        }
    }
    list_->resizeColumnsToContents();
    showChoice();
}

const CensusItem* CCensusDlg::chosenItem() const {
    const QList<QTableWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return nullptr;
    const QTableWidgetItem* first = list_->item(chosen.first()->row(), 0);
    const auto i = first->data(kItemRole).toULongLong();
    return i < census_.items.size() ? &census_.items[i] : nullptr;
}

const CensusValue* CCensusDlg::chosenValue() const {
    const CensusItem* item = chosenItem();
    if (item == nullptr) return nullptr;
    const QTableWidgetItem* first = list_->item(list_->selectedItems().first()->row(), 0);
    const auto v = first->data(kValueRole).toULongLong();
    return v < item->values.size() ? &item->values[v] : nullptr;
}

// The rows offered are those the item's lookup could find; each shows its
// present spelling, since giving it the value replaces that.
void CCensusDlg::showChoice() {
    rows_->clear();
    const CensusItem* item = chosenItem();
    const CensusValue* value = chosenValue();
    if (item == nullptr || value == nullptr) {
        choiceNote_->setText(QStringLiteral("一覧から値を選ぶと、その値を対応文字列にする行を選べます。"));
        assign_->setEnabled(false);
        return;
    }
    const CodeTable& table = settings_.table(item->table);
    if (isLowerLevel(item->lookup) && value->parentRow < 0) {
        choiceNote_->setText(
            QStringLiteral("上の階層の値がどの行にも一致しないため、この値は照合されていません。"
                           "先に上の階層の値を割り当ててください。"));
        assign_->setEnabled(false);
        return;
    }
    for (const int row : rowsOpenTo(table, item->lookup, value->parentRow)) {
        const auto r = static_cast<std::size_t>(row);
        const QString spelling = r < table.mappings.size() ? toQString(table.mappings[r]) : QString();
        rows_->addItem(QStringLiteral("%1　［%2］").arg(labelOf(table, row).trimmed(), spelling), row);
    }
    if (value->row >= 0) rows_->setCurrentIndex(rows_->findData(value->row));
    choiceNote_->setText(value->row >= 0 ? QStringLiteral("「%1」は「%2」に一致しています。")
                                               .arg(shownValue(value->value), labelOf(table, value->row).trimmed())
                                         : QStringLiteral("「%1」はどの行にも一致しません。対応する行を選んでください。"
                                                          "どの行にも当たらない値は、このまま誤りとして残ります。")
                                               .arg(shownValue(value->value)));
    assign_->setEnabled(value->row < 0 && rows_->count() > 0);
}

// Each row has exactly one mapping string: replacing one that the files also
// use leaves those rows unmatched, so the user decides.
void CCensusDlg::assignChosen() {
    const CensusItem* item = chosenItem();
    const CensusValue* value = chosenValue();
    if (item == nullptr || value == nullptr || rows_->currentIndex() < 0) return;
    const int row = rows_->currentData().toInt();
    CodeTable& table = settings_.table(item->table);
    const auto r = static_cast<std::size_t>(row);
    if (r >= table.rowCount()) return;
    const std::u16string present = table.mappings[r];
    const std::int64_t usedBy = rowsFindingRow(census_, item->table, row);
    if (!present.empty() && present != value->value && usedBy > 0) {
        const QString text =
            QStringLiteral(
                "「%1」の対応文字列「%2」は、ファイルの %3 行で使われています。\n"
                "1つの行に対応文字列は1つだけです。「%4」に置き換えると、それらの %3 行は一致しなくなります。\n"
                "置き換えますか？")
                .arg(labelOf(table, row).trimmed(), toQString(present))
                .arg(usedBy)
                .arg(shownValue(value->value));
        if (!questions_.ask(this, QStringLiteral("対応文字列の置き換え"), text)) return;
    }
    const CodeTableId id = item->table;
    const std::u16string assigned = value->value;
    table.setMapping(r, assigned);
    emit mappingChanged(id, row);
    takeCensus();
}

bool CCensusDlg::chooseValue(const std::u16string& itemName, const std::u16string& value) {
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QTableWidgetItem* first = list_->item(row, 0);
        const auto i = first->data(kItemRole).toULongLong();
        const auto v = first->data(kValueRole).toULongLong();
        if (census_.items[i].name == itemName && census_.items[i].values[v].value == value) {
            list_->selectRow(row);
            list_->scrollToItem(list_->item(row, 0));
            return true;
        }
    }
    list_->clearSelection();
    return false;
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/problems_dlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/help_dlg.h"
#include "ui/qt_text.h"
#include "ui/screen_fit.h"
#include "ui/text_export.h"
#include "ui/window_wording.h"

namespace pelka {
namespace {

// Items are selectable and enabled but not editable, so the table is read-only while its rows can
// still be selected to drive chooseDetail.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// problems_ only refers to the caller's RowProblems, so that object must outlive the window. The
// lists are filled before the signals are connected, so filling triggers no handlers and
// fillOverview calls chooseGroup itself.
CProblemsDlg::CProblemsDlg(const RowProblems& problems, QWidget* parent, UserDialogs* dialogs)
    : QDialog(parent), problems_(problems) {
    setWindowTitle(QStringLiteral("データの問題"));
    overview_ = new QListWidget(this);
    overview_->setObjectName(QStringLiteral("problemGroups"));
    details_ = new QTableWidget(this);
    details_->setObjectName(QStringLiteral("problemRows"));
    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("errorList"));
    list->setReadOnly(true);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Line ends are turned from "\r\n" into "\n" before the error list is shown.
    list->setPlainText(toQString(problems.list).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The list is capped at about six lines of text, and a longer list scrolls.
    list->setMaximumHeight(list->fontMetrics().height() * 6);

    openSettings_ = new QPushButton(QStringLiteral("設定を開く"), this);
    openSettings_->setObjectName(QStringLiteral("openSettings"));
    // The button stays off until choose() holds a request with a table.
    openSettings_->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    buttons->addButton(openSettings_, QDialogButtonBox::ActionRole);
    buttons->addButton(addHelp(*this, HelpSection::problems), QDialogButtonBox::HelpRole);
    // The text the command line prints: the list, the overview and the rows.
    const auto text = [&problems] { return toQString(problemsText(problems)); };
    buttons->addButton(copyButton(*this, text), QDialogButtonBox::ActionRole);
    // Without a UserDialogs there is no file dialog to save through, so only copying is offered.
    if (dialogs != nullptr)
        buttons->addButton(saveTextButton(*this, *dialogs, text, QStringLiteral("データの問題.txt")),
                           QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("項目と値ごとの行数（多い順）"), this));
    layout->addWidget(overview_);
    layout->addWidget(new QLabel(QStringLiteral("行ごとの問題"), this));
    // A stretch of 1 gives any spare height to the row table rather than to the overview or the
    // list.
    layout->addWidget(details_, 1);
    layout->addWidget(new QLabel(QStringLiteral("エラー一覧"), this));
    layout->addWidget(list);
    layout->addWidget(buttons);

    fillOverview();
    fillDetails();
    connect(overview_, &QListWidget::itemSelectionChanged, this, &CProblemsDlg::chooseGroup);
    connect(details_, &QTableWidget::itemSelectionChanged, this, &CProblemsDlg::chooseDetail);
    connect(openSettings_, &QPushButton::clicked, this, &CProblemsDlg::openSettings);
    // Closing leaves request_ empty, so the caller sees no settings request.
    connect(buttons, &QDialogButtonBox::rejected, this, &CProblemsDlg::reject);
    openWithinScreen(*this, QSize(820, 600));
}

void CProblemsDlg::fillOverview() {
    for (const ProblemGroup& group : problems_.overview) overview_->addItem(overviewLineShown(group));
    // The first, largest group starts selected, so Open Settings may be usable as soon as the
    // window opens.
    if (overview_->count() > 0) overview_->setCurrentRow(0);
    chooseGroup();
}

void CProblemsDlg::fillDetails() {
    details_->setColumnCount(4);
    details_->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("患者番号"), QStringLiteral("項目"), QStringLiteral("見つかった値")});
    // Each RowProblem gets one table row, in its order in problems_.details.
    details_->setRowCount(static_cast<int>(problems_.details.size()));
    details_->setSelectionBehavior(QAbstractItemView::SelectRows);
    details_->setSelectionMode(QAbstractItemView::SingleSelection);
    details_->verticalHeader()->hide();
    for (int row = 0; row < details_->rowCount(); ++row) {
        const RowProblem& p = problems_.details[static_cast<std::size_t>(row)];
        details_->setItem(row, 0, cell(QString::number(p.line)));
        details_->setItem(row, 1, cell(QString::number(p.patientNumber)));
        details_->setItem(row, 2, cell(toQString(p.item)));
        details_->setItem(row, 3, cell(toQString(p.value)));
    }
    details_->horizontalHeader()->setStretchLastSection(true);
}

void CProblemsDlg::chooseGroup() {
    const int row = overview_->currentRow();
    // With no group selected, or a row outside the overview, the choice is cleared and the button
    // turns off.
    if (row < 0 || static_cast<std::size_t>(row) >= problems_.overview.size()) return choose(std::nullopt, {});
    const ProblemGroup& group = problems_.overview[static_cast<std::size_t>(row)];
    choose(group.table, group.value);
}

void CProblemsDlg::chooseDetail() {
    const int row = details_->currentRow();
    // Unlike chooseGroup, an empty selection here keeps the previous choice.
    if (row < 0 || static_cast<std::size_t>(row) >= problems_.details.size()) return;
    const RowProblem& p = problems_.details[static_cast<std::size_t>(row)];
    choose(p.table, p.value);
}

// The date has no table in the settings: nothing to open for it.
void CProblemsDlg::choose(std::optional<CodeTableId> table, std::u16string_view value) {
    // The value is copied into an owned string because the view may point into data that does not
    // outlive this call.
    if (table)
        chosen_ = UserDialogs::SettingsRequest{*table, std::u16string(value)};
    else
        chosen_.reset();
    openSettings_->setEnabled(chosen_.has_value());
}

void CProblemsDlg::openSettings() {
    // request_ is set only here, so settingsRequest() is empty unless the window was closed by
    // Open Settings.
    request_ = chosen_;
    accept();
}

}  // namespace pelka

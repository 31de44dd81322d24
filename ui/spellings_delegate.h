// SPDX-License-Identifier: MIT
#pragma once
// A row's spellings, one per line, as the settings editor shows and edits
// them: the mapping string's lines (settings/row_spellings.h), an empty one
// shown as 「（空欄）」 wherever the spellings are only shown, and edited as
// plain lines, Enter starting the next spelling.

#include <QString>
#include <QStyledItemDelegate>

class QPlainTextEdit;

namespace pelka {

// The mapping string that a field of spellings holds: its lines joined by
// the spellings' separator, every other character as typed.
QString mappingOf(const QPlainTextEdit& field);

// The spellings of a mapping string for showing, one per line, the empty
// one as 「（空欄）」.
QString shownSpellings(const QString& mapping);

// The cells of a table's spelling column.
class SpellingsDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

}  // namespace pelka

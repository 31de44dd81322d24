// SPDX-License-Identifier: MIT
#include "ui/spellings_delegate.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>

#include "settings/row_spellings.h"

namespace pelka {

QString mappingOf(const QPlainTextEdit& field) {
    // The raw text keeps every character as typed (toPlainText would turn a
    // no-break space into a space); what the field shows as a new line, a
    // paragraph or line separator, is the next spelling.
    QString mapping = field.document()->toRawText();
    for (QChar& c : mapping)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QChar(kSpellingSeparator);
    return mapping;
}

QString shownSpellings(const QString& mapping) {
    QStringList lines = mapping.split(QChar(kSpellingSeparator));
    for (QString& line : lines)
        if (line.isEmpty()) line = QStringLiteral("（空欄）");
    return lines.join(QLatin1Char('\n'));
}

// A line separator, which the cell's text layout breaks at (it does not at
// a line feed).
QString SpellingsDelegate::displayText(const QVariant& value, const QLocale&) const {
    return shownSpellings(value.toString()).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QWidget* SpellingsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("spellingsEditor"));
    editor->setTabChangesFocus(true);  // Tab ends the edit and stores it
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}

// The cursor goes to the end, so that a key that opened the editor adds to
// the spellings and replaces none of them.
void SpellingsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QPlainTextEdit*>(editor);
    const QString mapping = index.data(Qt::EditRole).toString();
    if (mappingOf(*field) != mapping) field->setPlainText(mapping);
    field->moveCursor(QTextCursor::End);
}

void SpellingsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, mappingOf(*static_cast<QPlainTextEdit*>(editor)), Qt::EditRole);
}

// Room for a few more lines than the cell has, below it.
void SpellingsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    QRect room = option.rect;
    room.setHeight(std::max(room.height(), option.fontMetrics.height() * 4 + 12));
    editor->setGeometry(room);
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// A column map shown as the file's columns: one line per column with the
// item chosen for it (a choice list) and what the file's first lines hold
// there; after them the items the file has no column for. Choosing an item
// is told to the editor, which builds the map.

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "datafiles/column_choice.h"

class QComboBox;
class QTableWidget;

namespace pelka {

class ColumnChoiceView : public QObject {
    Q_OBJECT
public:
    // Shows in `table`, which stays the caller's.
    explicit ColumnChoiceView(QTableWidget& table);

    // `offered`: per item id, whether a column may hold it; `lineCount`: the
    // lines to show (columns of lines not read stay empty).
    void show(const ColumnChoices& choices, const ColumnMap& map, const std::vector<bool>& offered,
              std::size_t lineCount);
    // The choice list of the column at position `index` of the choices.
    QComboBox* choiceAt(int index) const;

signals:
    void itemChosen(int index, std::int32_t item);

private:
    QTableWidget& table_;
};

}  // namespace pelka

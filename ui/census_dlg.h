// SPDX-License-Identifier: MIT
#pragma once
// 「データ確認」: the values of the chosen files for every coded item, with
// their counts and the row each finds (named with its groups). For a value
// that finds none the user picks the row it stands for, and the value
// becomes one more of that row's spellings, in the caller's settings at once;
// it may instead replace the row's spellings, which asks first when rows of
// the files would lose their match. Each such change can be undone.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/value_census.h"
#include "settings/survey_settings.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QUndoStack;

namespace pelka {

class UserQuestions;

class CCensusDlg : public QDialog {
    Q_OBJECT
public:
    // `take` reads the files again with the settings as they then stand:
    // after each assignment, since a new spelling of an upper level changes
    // the rows its lower levels are looked up in.
    using TakeCensus = std::function<CensusResult()>;
    CCensusDlg(SurveySettings& settings, TakeCensus take, UserQuestions& questions, QWidget* parent = nullptr);

    // Chooses the listed value of the item with this name (the first one
    // listed, when a lower level lists it under several rows); false when
    // there is none.
    bool chooseValue(const std::u16string& itemName, const std::u16string& value);
    const ValueCensus& census() const { return census_; }
    // Every spelling added or replaced here, to undo (Ctrl+Z) and redo (Ctrl+Y).
    QUndoStack& undoStack() { return *undo_; }

signals:
    // A mapping string was changed.
    void mappingChanged(CodeTableId table, int row);

private:
    void buildControls();
    void takeCensus();
    void fillList();
    void showChoice();
    void enableAssignment();
    int chosenRow() const;
    void addToChosenRow();
    void replaceChosenRow();
    void setChosenRowMapping(const std::u16string& mapping);
    void addAllChosen();
    // One row's mapping string, as an undo step puts it back.
    struct RowMapping {
        CodeTableId table;
        int row;
        std::u16string mapping;
    };
    void putBack(const std::vector<RowMapping>& state);
    void setMappings(const QString& what, const std::vector<RowMapping>& mappings);
    const CensusItem* chosenItem() const;
    const CensusValue* chosenValue() const;

    SurveySettings& settings_;
    TakeCensus take_;
    UserQuestions& questions_;
    ValueCensus census_;

    QLabel* status_ = nullptr;
    QCheckBox* onlyUnmatched_ = nullptr;
    QTableWidget* list_ = nullptr;
    QLabel* choiceNote_ = nullptr;
    QListWidget* rows_ = nullptr;  // the rows the chosen value may stand for; none chosen at first
    QPushButton* assign_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* addAll_ = nullptr;
    QUndoStack* undo_ = nullptr;
};

}  // namespace pelka

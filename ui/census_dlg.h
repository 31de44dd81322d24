#pragma once
// 「データ確認」: the values of the chosen files for every coded item, with
// their counts and the row each finds. For a value that finds none the user
// picks the row it stands for, and that row's mapping string becomes the
// value, in the caller's settings at once.

#include <QDialog>
#include <functional>
#include <string>

#include "datafiles/value_census.h"
#include "settings/survey_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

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

signals:
    // A mapping string was changed.
    void mappingChanged(CodeTableId table, int row);

private:
    void buildControls();
    void takeCensus();
    void fillList();
    void showChoice();
    void assignChosen();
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
    QComboBox* rows_ = nullptr;
    QPushButton* assign_ = nullptr;
};

}  // namespace pelka

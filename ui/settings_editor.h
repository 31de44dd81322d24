#pragma once
// The settings editor: column order of both data files, the mapping string of
// every code row, and the reading options. Column maps and mapping strings are
// changed in the caller's settings at once; the options travel as copies.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "settings/survey_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace pelka {

// The editor's own copies of the options, handed in and taken back.
struct EditorOptions {
    std::int32_t dataEncoding = 0;
    std::u16string delimiter;
    std::u16string formatVersion;  // shown read-only, never handed back
    std::int32_t firstRowIsHeader = 0;
};

class CSettingDlg : public QDialog {
    Q_OBJECT
public:
    CSettingDlg(SurveySettings& settings, EditorOptions options, QWidget* parent = nullptr);

    // Selects the code table `table` in the item list before the editor is
    // shown, to mend the spelling of `value` there.
    void startAt(CodeTableId table, const std::u16string& value);

    // The copies as of the last commit, however the editor was closed.
    const EditorOptions& options() const { return options_; }

    void accept() override;

private:
    enum class ItemKind { none, columnMap, codeTable };

    void buildControls();
    void commitFields();
    void refreshFields();

    void showItem();
    void showEntry();
    void storeMapping();
    void moveEntryUp();
    void moveEntryDown();
    void insertBlankEntry();
    void removeBlankEntry();

    ItemKind currentKind() const;
    ColumnMap& currentColumnMap();
    CodeTable& currentCodeTable();
    QString entryText(const ColumnMap& map, std::size_t entry) const;
    void fillEntryList();
    int chosenEntry() const;
    void chooseEntry(int row);

    SurveySettings& settings_;
    EditorOptions options_;
    QString editText_;
    int currentItem_ = -1;

    QComboBox* encoding_ = nullptr;
    QListWidget* items_ = nullptr;
    QListWidget* entries_ = nullptr;
    QLineEdit* editField_ = nullptr;
    QLineEdit* formatVersion_ = nullptr;
    QLineEdit* delimiter_ = nullptr;
    QCheckBox* firstRowIsHeader_ = nullptr;
};

}  // namespace pelka

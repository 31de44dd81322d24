// SPDX-License-Identifier: MIT
#pragma once
// The settings editor: column order of both data files, the spellings of
// every code row (its mapping string, one spelling per line), and the
// reading options. Column maps and mapping strings are
// changed in the caller's settings at once; the options travel as copies.
// Beside the entry list an overview shows the chosen item whole: every row's
// spelling of a code table, editable in place, or every column of the data
// file with its first lines and the item chosen for it. Every change can be
// undone; 「キャンセル」 puts everything back as it was at opening.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "datafiles/column_preview.h"
#include "datafiles/header_matching.h"
#include "settings/survey_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QUndoStack;

namespace pelka {

class UserQuestions;

// The editor's own copies of the options, handed in and taken back.
struct EditorOptions {
    DataEncoding dataEncoding = DataEncoding::cp932;
    std::u16string delimiter;
    std::u16string formatVersion;  // shown read-only, never handed back
    std::int32_t firstRowIsHeader = 0;

    // The options as the settings hold them, for opening the editor.
    static EditorOptions of(const SurveySettings& settings) {
        return {settings.dataEncoding, settings.delimiter, settings.formatVersion, settings.firstRowIsHeader};
    }
};

class ColumnChoiceView;
class SpellingsDelegate;

class CSettingDlg : public QDialog {
    Q_OBJECT
public:
    CSettingDlg(SurveySettings& settings, EditorOptions options, QWidget* parent = nullptr);
    ~CSettingDlg() override;

    // The year whose cases 「データ確認」 reads: the main window's.
    void setSurveyYear(std::int32_t year) { surveyYear_ = year; }
    // Where the editor's questions go; by default a message box asks them.
    void setQuestions(UserQuestions& questions) { questions_ = &questions; }
    // With a code table chosen: chooses its first row whose mapping string
    // (or, failing that, label) is `text`, in the entry list and the
    // overview, as if the user had clicked it. False when there is none.
    bool selectMappingValue(const std::u16string& text);

    // Selects the code table `table` in the item list before the editor is
    // shown, to mend the spelling of `value` there.
    void startAt(CodeTableId table, const std::u16string& value);

    // The copies as of the last commit; after 「キャンセル」 (Escape, the
    // close box) the options as they were when the editor opened.
    const EditorOptions& options() const { return options_; }
    // Every change of the column maps, spellings and options, to undo.
    QUndoStack& undoStack() { return *undo_; }

    void accept() override;
    // Puts the settings and options back as they were when the editor opened.
    void reject() override;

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

    // The overview beside the entry list.
    void fillOverview();
    void fillSpellings();
    void markSpellings();
    void fillColumns();
    void storeOverviewMapping(QTableWidgetItem* cell);
    void showSpelling(int row);

    // The state an undo step puts back: what the editor changes.
    struct EditedState {
        SurveySettings settings;
        EditorOptions options;
    };
    EditedState editedState() const { return {settings_, options_}; }
    void putBack(const EditedState& state);
    // Records the change made since `before` as one undo step; steps of
    // equal `mergeId` (typing in one row) become one.
    void recordChange(const QString& what, const EditedState& before, int mergeId = -1);
    void enableEntryCommands();

    void chooseColumnItem(int index, std::int32_t item);
    void learnHeader(ColumnMapKind kind, std::size_t column, std::int32_t item);

    void proposeOrderFromHeader();
    void openCensus();
    void resetItem();
    void resetAll();

    UserQuestions& questions();
    // The settings with the encoding and delimiter the editor shows, for
    // reading the data files as they would then be read.
    SurveySettings readingSettings() const;
    ColumnMapKind currentMapKind() const {
        return currentItem_ == 0 ? ColumnMapKind::patient : ColumnMapKind::incident;
    }
    // The first lines of the map's file, read again only when the file or
    // the way of reading it has changed.
    const PreviewLines& previewLines(ColumnMapKind kind);

    struct CachedLines {
        bool read = false;
        std::u16string path;
        DataEncoding encoding = DataEncoding::cp932;
        std::u16string delimiter;
        PreviewLines lines;
    };

    SurveySettings& settings_;
    EditorOptions options_;
    QString editText_;
    int currentItem_ = -1;
    std::int32_t surveyYear_;
    UserQuestions* questions_ = nullptr;
    std::unique_ptr<UserQuestions> ownQuestions_;
    std::array<CachedLines, 2> cachedLines_;
    const SurveySettings opening_;
    const EditorOptions openingOptions_;
    std::array<LearnedHeaders, 2> learned_;  // per column map, kept with the window's preferences
    QUndoStack* undo_ = nullptr;
    ColumnChoiceView* columnView_ = nullptr;

    QComboBox* encoding_ = nullptr;
    QListWidget* items_ = nullptr;
    QListWidget* entries_ = nullptr;
    QPlainTextEdit* editField_ = nullptr;  // the chosen row's spellings, one per line
    QLineEdit* formatVersion_ = nullptr;
    QComboBox* delimiter_ = nullptr;  // editable: the usual choices or any text
    QCheckBox* firstRowIsHeader_ = nullptr;
    QLabel* overviewNote_ = nullptr;
    QTableWidget* overview_ = nullptr;
    SpellingsDelegate* spellingsDelegate_ = nullptr;
    QPushButton* headerOrder_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* insertBlank_ = nullptr;
    QPushButton* removeBlank_ = nullptr;
    QPushButton* resetItem_ = nullptr;
};

}  // namespace pelka

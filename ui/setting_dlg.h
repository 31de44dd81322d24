#pragma once
// The settings editor: column order of both data files, the spellings of
// every code row (its mapping string, one spelling per line), and the
// reading options. Column maps and mapping strings are
// changed in the caller's settings at once; the options travel as copies.
// Beside the entry list an overview shows the chosen item whole: every row's
// spelling of a code table, editable in place, or what the data file holds at
// each entry of a column map.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "datafiles/column_preview.h"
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

    // The overview beside the entry list.
    void fillOverview();
    void fillSpellings();
    void markSpellings();
    void fillColumns();
    void storeOverviewMapping(QTableWidgetItem* cell);
    void showSpelling(int row);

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
    QPushButton* resetItem_ = nullptr;
};

}  // namespace pelka

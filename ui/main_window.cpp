/*
 * The main window keeps one SurveySettings and edits the hospital details, data-file paths and
 * survey year over it. It also offers commands to make a report, edit, import and export settings,
 * and exit. Fields and settings meet through two routines: commitFields copies typed text into the
 * settings and the year, and refreshFields writes them back. Each command commits first and
 * refreshes last. Every chooser and message goes through the UserDialogs it was given, and a
 * report run reaches the window only through the ReportUi adaptor. At start the standard settings
 * file is read, and on exit it is written.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fileio/file_io.h"
#include "report/report_run.h"
#include "text/cp932.h"
#include "text/numbers.h"
#include "ui/about_box.h"
#include "ui/busy_cursor.h"
#include "ui/file_choice.h"
#include "ui/settings_backup.h"
#include "ui/settings_editor.h"

namespace pelka {
namespace {

const QString kAppTitle = QStringLiteral("pelka_book");
// These filters are in Windows "name|patterns|…||" form; configureFileDialog turns them into Qt
// name filters.
const QString kDataFileFilter = QStringLiteral("csvファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*||");
const QString kSettingsFileFilter =
    QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||");

// An entry's position is the value stored in hospitalType. Choosing "３：公立、自治体病院" stores 3, and 0
// means nothing chosen.
const QStringList kHospitalTypes = {
    QStringLiteral("未選択"),
    QStringLiteral("１：大学病院"),
    QStringLiteral("２：国立病院・国立医療センター"),
    QStringLiteral("３：公立、自治体病院"),
    QStringLiteral("４：その他の総合病院"),
    QStringLiteral("５：その他の病院"),
    QStringLiteral("６：小児病院・医療センター（国立を含む）"),
};
// Entries are stored by position as with the hospital types: "ｄ：東京" stores 4.
const QStringList kLocations = {
    QStringLiteral("未選択"),   QStringLiteral("ａ：北海道"),   QStringLiteral("ｂ：東北"),
    QStringLiteral("ｃ：関東・甲信越（東京を除く）"),         QStringLiteral("ｄ：東京"),
    QStringLiteral("ｅ：東海・北陸"), QStringLiteral("ｆ：関西"), QStringLiteral("ｇ：中国・四国"),
    QStringLiteral("ｈ：九州"),
};

QString toQString(std::u16string_view text) {
    // The view is copied into a std::u16string because fromStdU16String takes a whole string.
    return QString::fromStdU16String(std::u16string(text));
}

QString pathText(const std::filesystem::path& path) {
    return toQString(fileio::fromPath(path));
}

// The text part of these lists takes typing; a text that is no entry chooses none.
int chosenIndex(const QComboBox& list) {
    // Matching is exact, so typing only "3" matches no entry and gives -1, not 3.
    return list.findText(list.currentText(), Qt::MatchExactly);
}

void showIndex(QComboBox& list, int index) {
    list.setCurrentIndex(index);
    // The edit text follows the index. An index with no entry, such as -1 from chosenIndex, leaves
    // the text empty.
    list.setEditText(index >= 0 && index < list.count() ? list.itemText(index) : QString());
}

void showText(QLineEdit& field, const std::u16string& text) {
    field.setText(toQString(text));
}

// A number as typed, full-width forms taken as ASCII, so that what the report holds is ASCII.
std::u16string numberText(const QLineEdit& field) {
    return text::asciiNumberText(field.text().toStdU16String());
}

QComboBox* choiceList(const QStringList& entries, const char* name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    // Editable but NoInsert: typed text never becomes a new entry, so entry positions, and with
    // them the stored values, stay fixed.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(entries);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

QLineEdit* textField(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

QLineEdit* countField(const char* name, QWidget* parent) {
    QLineEdit* field = textField(name, parent);
    // Wide enough for seven zero digits in the field's own font, plus 12 pixels. The form keeps
    // fields at this size.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return field;
}

// Enter in a field must run nothing, so no button may become the default.
QPushButton* commandButton(const QString& label, const char* name, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    // QPushButtons inside a QDialog are auto-default unless told otherwise; this turns that off
    // for every command button.
    button->setAutoDefault(false);
    return button;
}

std::int32_t previousCalendarYear() {
    const QDate today = QDate::currentDate();
    // If the system date is invalid the year becomes -1, and that is what the year field then
    // shows.
    return today.isValid() ? today.year() - 1 : -1;
}

QString settingsFailureText(const SettingsFileResult& result) {
    QString text;
    // Only failures get a first line. An ok status leaves the text starting at the newline before
    // the path.
    switch (result.status) {
    case SettingsFileResult::Status::cannotOpen: text = QStringLiteral("設定ファイルを開けませんでした。"); break;
    case SettingsFileResult::Status::readError: text = QStringLiteral("設定ファイルを読み込めませんでした。"); break;
    case SettingsFileResult::Status::writeError: text = QStringLiteral("設定ファイルを書き込めませんでした。"); break;
    case SettingsFileResult::Status::ok: break;
    }
    text += u'\n' + pathText(result.path);
    // The library's detail, when present, goes on a third line after the path.
    if (!result.detail.empty()) text += u'\n' + QString::fromStdString(result.detail);
    return text;
}

}  // namespace

// What a report run sees of the window. The run's dialogs are shown with the
// wait cursor lifted.
class Cpelka_bookDlg::ReportUi final : public ReportRunUi {
public:
    // Holds the window by reference. One instance lives only for a single makeReport call.
    explicit ReportUi(Cpelka_bookDlg& window) : window_(window) {}

    void ShowMessage(std::u16string_view text) override {
        // No pause here, because tell already lifts the wait cursor itself.
        window_.tell(kAppTitle, toQString(text), MessageIcon::information);
    }
    void ShowReportText(std::u16string_view text) override {
        const BusyCursorPause pause;
        window_.dialogs_.showReport(&window_, toQString(text));
    }
    void ShowFinishedReport(std::string_view reportBytes, std::u16string_view account) override {
        const BusyCursorPause pause;
        // The finished report arrives as CP932 bytes and is decoded only for display. The account
        // text is passed along unchanged.
        window_.dialogs_.showReport(&window_, toQString(text::decodeCp932(reportBytes)), toQString(account));
    }
    void ShowProblems(const RowProblems& problems) override {
        const BusyCursorPause pause;
        // The request is kept after the problems window closes, so makeReport can open the editor
        // once the busy cursor is gone.
        settingsRequest_ = window_.dialogs_.showProblems(&window_, problems);
    }
    bool AskToGoOn(RunQuestion question, std::u16string_view text) override {
        const BusyCursorPause pause;
        // An emptyYear question offers to make an empty report; any other question offers to go on
        // to the save.
        const bool empty = question == RunQuestion::emptyYear;
        return window_.dialogs_.ask(&window_, kAppTitle, toQString(text),
                                    empty ? QStringLiteral("空の報告を作成") : QStringLiteral("このまま保存へ進む"),
                                    QStringLiteral("戻る（保存しない）"));
    }
    std::optional<std::u16string> AskReportPath(std::u16string_view proposedName, std::u16string_view defaultExtension,
                                                std::u16string_view filter) override {
        const BusyCursorPause pause;
        // Only the filter, the extension and the proposed name are set. The empty folder leaves
        // the chooser in its own default folder.
        const FileChoice choice{toQString(filter), toQString(defaultExtension), toQString(proposedName), {}};
        const std::optional<QString> path = window_.dialogs_.chooseFileToSave(&window_, choice);
        // Cancelling the chooser yields nullopt, which tells the run that no path was chosen.
        if (!path) return std::nullopt;
        return path->toStdU16String();
    }
    // These let the run pull typed values into the settings and push changed settings back into
    // the fields.
    bool CommitFields() override { return window_.commitFields(); }
    void RefreshFields() override { window_.refreshFields(); }

    // The settings table the user asked to open from the problems window.
    const std::optional<UserDialogs::SettingsRequest>& settingsRequest() const { return settingsRequest_; }

private:
    Cpelka_bookDlg& window_;
    std::optional<UserDialogs::SettingsRequest> settingsRequest_;
};

// Controls must exist before either refresh, since both routines write into them. The load and the
// enabling follow, and the year is set only after the load.
Cpelka_bookDlg::Cpelka_bookDlg(UserDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(kAppTitle);
    buildControls();
    refreshFields();
    addAboutEntry();
    loadStandardFile();
    // Enabling follows the useIncidentFile value just loaded, or the defaults that replaced it.
    updateIncidentPathEnabled();
    // After the load: the settings file holds no year, every start proposes last year.
    surveyYear_ = previousCalendarYear();
    // This second refresh shows the loaded settings together with last year.
    refreshFields();
}

Cpelka_bookDlg::~Cpelka_bookDlg() = default;

void Cpelka_bookDlg::buildControls() {
    auto* left = new QVBoxLayout;
    left->addWidget(buildHospitalGroup());
    left->addSpacing(6);
    left->addLayout(buildDataFileFields());
    left->addStretch();

    auto* root = new QHBoxLayout(this);
    // The left column takes all extra width, while the button column keeps its natural size.
    root->addLayout(left, 1);
    root->addSpacing(12);
    root->addLayout(buildCommandButtons());
}

QGroupBox* Cpelka_bookDlg::buildHospitalGroup() {
    auto* group = new QGroupBox(QStringLiteral("病院情報設定"), this);
    hospitalType_ = choiceList(kHospitalTypes, "hospitalType", group);
    location_ = choiceList(kLocations, "location", group);
    beds_ = countField("beds", group);
    annualOperations_ = countField("annualOperations", group);
    stoppedCases_ = countField("stoppedCases", group);
    fullTimeSpecialists_ = countField("fullTimeSpecialists", group);
    fullTimeAnaesthetists_ = countField("fullTimeAnaesthetists", group);
    partTimeAnaesthetists_ = countField("partTimeAnaesthetists", group);
    rotators_ = countField("rotators", group);

    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("病院の種類"), hospitalType_);
    form->addRow(QStringLiteral("病院の所在地"), location_);
    form->addRow(QStringLiteral("病床数"), beds_);
    form->addRow(QStringLiteral("年間手術数"), annualOperations_);
    form->addRow(QStringLiteral("供給停止症例数"), stoppedCases_);
    form->addRow(QStringLiteral("常勤専門医"), fullTimeSpecialists_);
    form->addRow(QStringLiteral("常勤麻酔科医"), fullTimeAnaesthetists_);
    form->addRow(QStringLiteral("非常勤麻酔科医"), partTimeAnaesthetists_);
    form->addRow(QStringLiteral("ローテーター"), rotators_);
    return group;
}

QLayout* Cpelka_bookDlg::buildDataFileFields() {
    // Created in the order of the Tab key: top to bottom, each path before its button.
    patientFilePath_ = textField("patientFilePath", this);
    // The path field is at least 48 average characters wide.
    patientFilePath_->setMinimumWidth(patientFilePath_->fontMetrics().averageCharWidth() * 48);
    QPushButton* choosePatient = commandButton(QStringLiteral("変更"), "choosePatientFile", this);
    useIncidentFile_ = new QCheckBox(QStringLiteral("偶発症ファイル"), this);
    useIncidentFile_->setObjectName(QStringLiteral("useIncidentFile"));
    incidentFilePath_ = textField("incidentFilePath", this);
    QPushButton* chooseIncident = commandButton(QStringLiteral("変更"), "chooseIncidentFile", this);
    surveyYearField_ = textField("surveyYear", this);
    // The year field is six zero digits wide plus 12 pixels.
    surveyYearField_->setFixedWidth(surveyYearField_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);

    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("作成する報告ファイルの年"), this));
    year->addWidget(surveyYearField_);
    year->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("患者リストファイル"), this), 0, 0, 1, 2);
    grid->addWidget(patientFilePath_, 1, 0);
    grid->addWidget(choosePatient, 1, 1);
    grid->addWidget(useIncidentFile_, 2, 0, 1, 2);
    grid->addWidget(incidentFilePath_, 3, 0);
    grid->addWidget(chooseIncident, 3, 1);
    // Row 4 holds no widget and only leaves a 6-pixel gap above the year.
    grid->setRowMinimumHeight(4, 6);
    grid->addLayout(year, 5, 0, 1, 2);
    // Only column 0 stretches, so the path fields widen and the 変更 buttons keep their size.
    grid->setColumnStretch(0, 1);

    connect(choosePatient, &QPushButton::clicked, this, &Cpelka_bookDlg::choosePatientFile);
    connect(chooseIncident, &QPushButton::clicked, this, &Cpelka_bookDlg::chooseIncidentFile);
    // clicked, unlike toggled, is not emitted by setChecked, so refreshFields ticking the box
    // never runs switchIncidentFile.
    connect(useIncidentFile_, &QCheckBox::clicked, this, &Cpelka_bookDlg::switchIncidentFile);
    return grid;
}

QLayout* Cpelka_bookDlg::buildCommandButtons() {
    QPushButton* makeReport = commandButton(QStringLiteral("報告ファイル作成"), "makeReport", this);
    QPushButton* editSettings = commandButton(QStringLiteral("設定"), "editSettings", this);
    QPushButton* importSettings = commandButton(QStringLiteral("設定読み込み"), "importSettings", this);
    QPushButton* exportSettings = commandButton(QStringLiteral("設定書き出し"), "exportSettings", this);
    QPushButton* exit = commandButton(QStringLiteral("終了"), "exit", this);

    auto* column = new QVBoxLayout;
    column->addWidget(makeReport);
    column->addSpacing(18);
    column->addWidget(editSettings);
    column->addWidget(importSettings);
    column->addWidget(exportSettings);
    column->addStretch();
    // The stretch above pushes 終了 to the bottom of the column.
    column->addWidget(exit);

    connect(makeReport, &QPushButton::clicked, this, &Cpelka_bookDlg::makeReport);
    connect(editSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::editSettings);
    connect(importSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::importSettings);
    connect(exportSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::exportSettings);
    connect(exit, &QPushButton::clicked, this, &Cpelka_bookDlg::exitSaving);
    return column;
}

// Linux has no system menu: the entry lives in the window's context menu.
void Cpelka_bookDlg::addAboutEntry() {
    auto* about = new QAction(QStringLiteral("バージョン情報 pelka_book(&A)..."), this);
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &Cpelka_bookDlg::showAbout);
    addAction(about);
    // With ActionsContextMenu, right-clicking the window shows its actions, here only the About
    // entry.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool Cpelka_bookDlg::commitFields() {
    // The paths and the check box are stored before the year is checked, so they are kept even
    // when a bad year returns false. The hospital fields are stored only once the year scans.
    settings_.patientFilePath = patientFilePath_->text().toStdU16String();
    settings_.incidentFilePath = incidentFilePath_->text().toStdU16String();
    settings_.useIncidentFile = useIncidentFile_->isChecked() ? 1 : 0;
    // numberText turns full-width digits such as "２０２４" into ASCII before scanInteger reads them.
    const std::optional<std::int32_t> year = text::scanInteger(numberText(*surveyYearField_));
    if (!year) {
        tell(kAppTitle, QStringLiteral("Please enter an integer."), MessageIcon::warning);
        surveyYearField_->setFocus();
        surveyYearField_->selectAll();
        return false;
    }
    surveyYear_ = *year;
    HospitalInfo& hospital = settings_.hospital;
    // Stores the position of the exactly matching entry, or -1 when the typed text matches none.
    hospital.hospitalType = chosenIndex(*hospitalType_);
    hospital.location = chosenIndex(*location_);
    // The counts are stored as text; nothing here checks that they are integers.
    hospital.beds = numberText(*beds_);
    hospital.annualOperations = numberText(*annualOperations_);
    hospital.fullTimeSpecialists = numberText(*fullTimeSpecialists_);
    hospital.fullTimeAnaesthetists = numberText(*fullTimeAnaesthetists_);
    hospital.rotators = numberText(*rotators_);
    hospital.stoppedCases = numberText(*stoppedCases_);
    hospital.partTimeAnaesthetists = numberText(*partTimeAnaesthetists_);
    return true;
}

void Cpelka_bookDlg::refreshFields() {
    showText(*patientFilePath_, settings_.patientFilePath);
    showText(*incidentFilePath_, settings_.incidentFilePath);
    // Any nonzero value ticks the box.
    useIncidentFile_->setChecked(settings_.useIncidentFile != 0);
    surveyYearField_->setText(QString::number(surveyYear_));
    const HospitalInfo& hospital = settings_.hospital;
    showIndex(*hospitalType_, hospital.hospitalType);
    showIndex(*location_, hospital.location);
    showText(*beds_, hospital.beds);
    showText(*annualOperations_, hospital.annualOperations);
    showText(*fullTimeSpecialists_, hospital.fullTimeSpecialists);
    showText(*fullTimeAnaesthetists_, hospital.fullTimeAnaesthetists);
    showText(*rotators_, hospital.rotators);
    showText(*stoppedCases_, hospital.stoppedCases);
    showText(*partTimeAnaesthetists_, hospital.partTimeAnaesthetists);
}

void Cpelka_bookDlg::loadStandardFile() {
    // loadStandardSettings writes straight into settings_.
    const SettingsFileResult read = loadStandardSettings(settings_);
    // A missing file has already brought the defaults, silently.
    if (read.status == SettingsFileResult::Status::readError) keepDamagedStandardFile(read);
}

// The damaged file is copied aside before the window can save over it, and
// the window goes on with the built-in defaults.
void Cpelka_bookDlg::keepDamagedStandardFile(const SettingsFileResult& read) {
    // The stamp has an eight-digit date, a dash and a six-digit time, so backups made in different
    // seconds get different names.
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const BackupResult backup = backUpDamagedFile(read.path, stamp);
    // The defaults replace the damaged settings whether or not the backup succeeded; the message
    // says which.
    settings_.resetToDefaults();
    QString text = settingsFailureText(read) + QStringLiteral("\n\n標準の設定で起動します。");
    if (backup.ok)
        text += QStringLiteral("\n読み込めなかったファイルは次の名前で残しました。\n") + pathText(backup.backup);
    else
        text += QStringLiteral("\n読み込めなかったファイルの控えを作れませんでした。\n") +
                QString::fromStdString(backup.error);
    tell(kAppTitle, text, MessageIcon::error);
}

void Cpelka_bookDlg::updateIncidentPathEnabled() {
    // The path field is enabled only while useIncidentFile is exactly 1.
    incidentFilePath_->setEnabled(settings_.useIncidentFile == 1);
}

void Cpelka_bookDlg::choosePatientFile() {
    // Committing first keeps text typed in the other fields through the refresh below. A refused
    // year still shows its warning here.
    commitFields();
    chooseDataFile(settings_.patientFilePath);
    refreshFields();
}

void Cpelka_bookDlg::chooseIncidentFile() {
    commitFields();
    // With the box unticked, no chooser opens.
    if (settings_.useIncidentFile == 0) return;
    chooseDataFile(settings_.incidentFilePath);
    refreshFields();
}

void Cpelka_bookDlg::chooseDataFile(std::u16string& path) {
    // The chooser starts in the current path's folder: "x/y/p.csv" gives "x/y". An empty path
    // gives an empty folder, and the chooser uses its default.
    const FileChoice choice{kDataFileFilter, QStringLiteral("csv"), {}, initialFolderOf(toQString(path))};
    // On cancel the path is left as it was.
    if (const std::optional<QString> chosen = dialogs_.chooseFileToOpen(this, choice))
        path = chosen->toStdU16String();
}

void Cpelka_bookDlg::switchIncidentFile() {
    // The commit stores the new tick first, so the enabling that follows reflects it.
    commitFields();
    updateIncidentPathEnabled();
    refreshFields();
}

// The column maps and mapping strings change in place; the options come back
// as the editor last committed them, however it was closed.
void Cpelka_bookDlg::editSettings() {
    commitFields();
    runSettingsEditor(std::nullopt);
}

void Cpelka_bookDlg::runSettingsEditor(const std::optional<UserDialogs::SettingsRequest>& startAt) {
    // The editor works on settings_ itself and receives the four options as a separate
    // EditorOptions copy.
    CSettingDlg editor(settings_,
                       EditorOptions{settings_.dataEncoding, settings_.delimiter, settings_.formatVersion,
                                     settings_.firstRowIsHeader},
                       this);
    // When a problems window asked for it, the editor opens at that table and value.
    if (startAt) editor.startAt(startAt->table, startAt->value);
    editor.exec();
    // The options are taken back from the editor once exec returns.
    settings_.dataEncoding = editor.options().dataEncoding;
    settings_.delimiter = editor.options().delimiter;
    settings_.firstRowIsHeader = editor.options().firstRowIsHeader;
    refreshFields();
}

// A file that cannot be read, or not wholly, changes nothing: the current
// settings are neither replaced by the defaults nor saved over the standard file.
void Cpelka_bookDlg::importSettings() {
    commitFields();
    // The warning comes before the chooser, so the user can still cancel there.
    tell(QStringLiteral("注意"), QStringLiteral("現在のデータを破棄して、設定ファイルを標準の設定として読み込みます"),
         MessageIcon::warning);
    const std::optional<QString> chosen = dialogs_.chooseFileToOpen(this, FileChoice{kSettingsFileFilter, {}, {}, {}});
    if (chosen) {
        SurveySettings loaded = settings_;
        // The copy takes the load; settings_ is replaced only once read.ok() holds.
        const SettingsFileResult read = loadSettings(loaded, fileio::toPath(chosen->toStdU16String()));
        if (!read.ok()) {
            tellSettingsFailure(read);
            return;
        }
        settings_ = std::move(loaded);
        updateIncidentPathEnabled();
        // The imported settings become the standard file at once. A failed save is reported, but
        // the imported settings stay in the window.
        saveStandardFile();
    }
    // The fields are refreshed whether a file was chosen or the chooser was cancelled.
    refreshFields();
}

void Cpelka_bookDlg::exportSettings() {
    commitFields();
    // The chooser proposes "pelka_book.dat" with the dat extension and no starting folder.
    const FileChoice choice{kSettingsFileFilter, QStringLiteral("dat"), QStringLiteral("pelka_book.dat"), {}};
    if (const std::optional<QString> chosen = dialogs_.chooseFileToSave(this, choice))
        saveSettingsTo(fileio::toPath(chosen->toStdU16String()));
    refreshFields();
}

// A run stopped by faulty rows may end in the settings editor, opened from
// the problems window at the table that decides the value.
void Cpelka_bookDlg::makeReport() {
    // ui outlives the run so its settingsRequest can be read afterwards.
    ReportUi ui(*this);
    {
        // The wait cursor ends with this block, so the settings editor opens with the normal
        // cursor.
        const BusyCursor busy;
        // The run receives the last committed year; any fields it commits itself go through
        // CommitFields.
        ReportRun(settings_, surveyYear_, ui);
    }
    if (ui.settingsRequest()) runSettingsEditor(ui.settingsRequest());
}

// Typed text is committed before the save, so nothing typed since the last
// command is lost; a year that is no integer or a failed save keeps the window open.
void Cpelka_bookDlg::exitSaving() {
    if (!commitFields()) return;
    if (!saveStandardFile()) return;
    accept();
}

void Cpelka_bookDlg::showAbout() {
    // The About box runs modally on the stack and is destroyed when exec returns.
    CAboutDlg about(this);
    about.exec();
}

bool Cpelka_bookDlg::saveSettingsTo(const std::filesystem::path& path) {
    // Reports any failure itself and returns whether the save succeeded, for callers that depend
    // on it.
    const SettingsFileResult saved = saveSettings(settings_, path);
    if (!saved.ok()) tellSettingsFailure(saved);
    return saved.ok();
}

bool Cpelka_bookDlg::saveStandardFile() {
    const SettingsFileResult saved = saveStandardSettings(settings_);
    if (!saved.ok()) tellSettingsFailure(saved);
    return saved.ok();
}

void Cpelka_bookDlg::tell(const QString& caption, const QString& text, MessageIcon icon) {
    // The pause lifts the wait cursor while the message is up, since tell may be reached during a
    // report run.
    const BusyCursorPause pause;
    dialogs_.message(this, caption, text, icon);
}

void Cpelka_bookDlg::tellSettingsFailure(const SettingsFileResult& result) {
    // Every settings failure is shown under the program's title with the error icon.
    tell(kAppTitle, settingsFailureText(result), MessageIcon::error);
}

}  // namespace pelka

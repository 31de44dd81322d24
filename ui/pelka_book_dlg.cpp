// SPDX-License-Identifier: MIT
#include "ui/pelka_book_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "fileio/file_identity.h"
#include "fileio/file_io.h"
#include "fileio/local_calendar.h"
#include "report/hospital_counts.h"
#include "report/report_layout.h"
#include "report/report_reader.h"
#include "report/report_run.h"
#include "report/year_summary.h"
#include "text/cp932.h"
#include "text/numbers.h"
#include "ui/about_dlg.h"
#include "ui/access_key.h"
#include "ui/busy_cursor.h"
#include "ui/enter_clicks_button.h"
#include "ui/file_choice.h"
#include "ui/help_dlg.h"
#include "ui/qt_text.h"
#include "ui/screen_fit.h"
#include "ui/setting_dlg.h"
#include "ui/settings_backup.h"
#include "ui/system_menu.h"
#include "ui/window_wording.h"

namespace pelka {
namespace {

const QString kAppTitle = QStringLiteral("pelka_book");
const QString kAboutEntry = QStringLiteral("バージョン情報 pelka_book(&A)...");
const QString kDataFileFilter = QStringLiteral("csvファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*||");
const QString kSettingsFileFilter = QStringLiteral("pelka_book設定ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*||");
const QString kMainWindowPlace = QStringLiteral("main");
const QString kEditorPlace = QStringLiteral("settingsEditor");
const QString kYearNotInteger = QStringLiteral("「作成する報告ファイルの年」には年を数字で入力してください。");
const QString kReplaceSettingsQuestion = QStringLiteral(
    "今の設定（病院情報、ファイルの場所、列の順、対応文字列など）を、これから選ぶ設定ファイルの内容に"
    "置き換えます。よろしいですか？");
const QString kUnsavedQuestion =
    QStringLiteral("入力した内容または設定が保存されていません。\n保存してから終了しますか？");
const QString kReadAgainAdvice = QStringLiteral(
    "ほかのプログラムがこのファイルを使っている場合は、閉じてから「再試行」を押してください。\n"
    "「標準の設定で起動」を押すと、このファイルを読み込まずに標準の設定で起動します。"
    "このファイルは、確認なしに上書きしません。");
// %1 the path of the standard file; %2 why it cannot be read now.
const QString kChangedElsewhere = QStringLiteral(
    "この画面を開いた後に、ほかの pelka_book などが設定ファイルを書き換えています。\n%1\n\n"
    "上書きすると、書き換えられた内容は失われます。");
const QString kNeverRead = QStringLiteral(
    "起動時に設定ファイルを読み込めなかったため、標準の設定を使っています。\n%1\n\n"
    "上書きすると、このファイルにある設定は失われます。");
const QString kCannotCheck = QStringLiteral(
    "設定ファイルを読み込めないため、ほかの pelka_book などが書き換えていないか確かめられません。\n%1\n%2\n\n"
    "上書きすると、書き換えられた内容が失われるかもしれません。");

const std::array kHospitalTypes = {
    QStringLiteral("未選択"),
    QStringLiteral("１：大学病院"),
    QStringLiteral("２：国立病院・国立医療センター"),
    QStringLiteral("３：公立、自治体病院"),
    QStringLiteral("４：その他の総合病院"),
    QStringLiteral("５：その他の病院"),
    QStringLiteral("６：小児病院・医療センター（国立を含む）"),
};
const std::array kLocations = {
    QStringLiteral("未選択"),   QStringLiteral("ａ：北海道"),
    QStringLiteral("ｂ：東北"), QStringLiteral("ｃ：関東・甲信越（東京を除く）"),
    QStringLiteral("ｄ：東京"), QStringLiteral("ｅ：東海・北陸"),
    QStringLiteral("ｆ：関西"), QStringLiteral("ｇ：中国・四国"),
    QStringLiteral("ｈ：九州"),
};

// The report writes an entry's index (hospital type) or its code (location).
static_assert(kHospitalTypes.size() == kHospitalTypeCount, "one hospital type entry per report value");
static_assert(kLocations.size() == LocationCodes.size(), "one location entry per report code");

QString pathText(const std::filesystem::path& path) { return toQString(fileio::fromPath(path)); }

// The text part of these lists takes typing; a text that is no entry chooses none.
int chosenIndex(const QComboBox& list) { return list.findText(list.currentText(), Qt::MatchExactly); }

void showIndex(QComboBox& list, int index) {
    list.setCurrentIndex(index);
    list.setEditText(index >= 0 && index < list.count() ? list.itemText(index) : QString());
}

void showText(QLineEdit& field, const std::u16string& text) { field.setText(toQString(text)); }

// A number as typed, full-width forms taken as ASCII, so that what the report holds is ASCII.
std::u16string numberText(const QLineEdit& field) { return text::asciiNumberText(field.text().toStdU16String()); }

template <std::size_t N>
QComboBox* choiceList(const std::array<QString, N>& entries, const char* name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    // A plain list: nothing can be typed, so no half-deleted entry looks chosen.
    for (const QString& entry : entries) list->addItem(entry);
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
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return field;
}

// Enter in a field must run nothing, so no button may become the default;
// Enter on a button with the focus presses it all the same.
QPushButton* commandButton(const QString& label, const char* name, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    EnterClicksButton::install(*button);
    return button;
}

// A data file is anything but a settings file, which is known by its extension.
bool isSettingsFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("dat"), Qt::CaseInsensitive) == 0;
}

// A path as the user reads it and the settings keep it: with "\\" on Windows.
QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Paths of an older settings file written with "/" are shown, and saved
// again, as the system writes them.
void useNativeSeparators(SurveySettings& settings) {
    for (std::u16string* path : {&settings.patientFilePath, &settings.incidentFilePath})
        *path = nativePath(toQString(*path)).toStdU16String();
}

// The one local file of a drag, or empty.
QString droppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    return nativePath(urls.first().toLocalFile());
}

QString settingsFailureText(const SettingsFileResult& result) {
    QString text;
    switch (result.status) {
        case SettingsFileStatus::missing:
        case SettingsFileStatus::cannotOpen: text = QStringLiteral("設定ファイルを開けませんでした。"); break;
        case SettingsFileStatus::readError: text = QStringLiteral("設定ファイルを読み込めませんでした。"); break;
        case SettingsFileStatus::writeError: text = QStringLiteral("設定ファイルを書き込めませんでした。"); break;
        case SettingsFileStatus::ok: break;
    }
    text += u'\n' + pathText(result.path);
    if (!result.message.empty()) text += u'\n' + QString::fromStdString(result.message);
    return text;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

// What a report run sees of the window. The run's dialogs are shown with the
// wait cursor lifted.
class Cpelka_bookDlg::ReportUi final : public ReportRunUi {
public:
    explicit ReportUi(Cpelka_bookDlg& window) : window_(window) {}

    // Every message of a run says that no report was written.
    void ShowMessage(std::u16string_view text) override {
        window_.tell(kAppTitle, runMessageShown(text), MessageIcon::warning);
    }
    void ShowReportText(std::u16string_view text) override {
        const BusyCursorPause pause;
        window_.dialogs_.showReport(&window_, toQString(text));
    }
    void ShowCasesPerMonth(const std::array<std::int64_t, 12>& months) override { casesPerMonth_ = months; }
    void ShowFinishedReport(const ReportBytes& reportBytes, std::u16string_view account) override {
        const BusyCursorPause pause;
        account_ = account;
        std::string bytes;
        for (const std::string_view part : reportBytes.parts()) bytes += part;
        window_.dialogs_.showReportFile(&window_, ReportFileView{toQString(reportBytes.text()),
                                                                 toQString(account),
                                                                 std::move(bytes),
                                                                 window_.surveyYear_,
                                                                 {},
                                                                 casesPerMonth_});
    }
    void ShowProblems(const RowProblems& problems) override {
        const BusyCursorPause pause;
        settingsRequest_ = window_.dialogs_.showProblems(&window_, problems);
    }
    bool AskToGoOn(RunQuestion question, std::u16string_view text) override {
        const BusyCursorPause pause;
        const bool empty = question == RunQuestion::emptyYear;
        const QString shown = empty ? toQString(text) : warningShown(text, account_);
        return window_.dialogs_.ask(&window_, kAppTitle, shown,
                                    empty ? QStringLiteral("空の報告を作成") : QStringLiteral("このまま保存へ進む"),
                                    QStringLiteral("戻る（保存しない）"));
    }
    std::optional<std::u16string> AskReportPath(std::u16string_view proposedName, std::u16string_view defaultExtension,
                                                std::u16string_view filter) override {
        const BusyCursorPause pause;
        const FileChoice choice{toQString(filter), toQString(defaultExtension), toQString(proposedName),
                                window_.preferences_.reportFolder()};
        const std::optional<QString> path = window_.dialogs_.chooseFileToSave(&window_, choice);
        if (!path) return std::nullopt;
        chosenPath = nativePath(*path);
        return path->toStdU16String();
    }
    std::optional<std::int32_t> CommitFields() override {
        if (!window_.commitFields()) return std::nullopt;
        return window_.surveyYear_;
    }
    void RefreshFields() override { window_.refreshFields(); }

    QString chosenPath;
    // The settings table the user asked to open from the problems window.
    const std::optional<UserDialogs::SettingsRequest>& settingsRequest() const { return settingsRequest_; }

private:
    Cpelka_bookDlg& window_;
    std::optional<UserDialogs::SettingsRequest> settingsRequest_;
    std::u16string account_;  // of the finished report, for the question before its save
    std::optional<std::array<std::int64_t, 12>> casesPerMonth_;
};

Cpelka_bookDlg::Cpelka_bookDlg(UserDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(kAppTitle);
    // A dialog has no minimise box of its own; this one is the whole program.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);
    buildControls();
    refreshFields();
    addAboutEntry();
    loadStandardFile();
    updateIncidentPathEnabled();
    // After the load: the settings file holds no year, every start proposes last year.
    surveyYear_ = fileio::previousCalendarYear();
    refreshFields();
    preferences_.restorePlace(*this, kMainWindowPlace);
}

Cpelka_bookDlg::~Cpelka_bookDlg() = default;

// A message about the start waits until the window is up, so that it stands
// over the window it concerns.
void Cpelka_bookDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!startNotice_.isEmpty() || unreadStandardFile_) QTimer::singleShot(0, this, &Cpelka_bookDlg::showStartNotice);
}

// A standard file that could not be read is read again as often as the
// user asks; what that read finds is then taken as at start.
void Cpelka_bookDlg::showStartNotice() {
    while (unreadStandardFile_) {
        const SettingsFileResult failed = *std::exchange(unreadStandardFile_, std::nullopt);
        if (!askToReadAgain(failed)) {
            notify(QStringLiteral("設定ファイルを読み込めなかったため、標準の設定で起動しました: ") +
                   pathText(failed.path));
            break;
        }
        takeStandardFileRead(loadStandardSettings(settings_));
        updateIncidentPathEnabled();
        refreshFields();
    }
    if (startNotice_.isEmpty()) return;
    const QString text = std::exchange(startNotice_, QString());
    tell(kAppTitle, text, MessageIcon::error);
}

bool Cpelka_bookDlg::askToReadAgain(const SettingsFileResult& failed) {
    const QString text = settingsFailureText(failed) + QStringLiteral("\n\n") + kReadAgainAdvice;
    return dialogs_.ask(this, kAppTitle, text, QStringLiteral("再試行(&R)"), QStringLiteral("標準の設定で起動"));
}

void Cpelka_bookDlg::done(int result) {
    preferences_.rememberPlace(*this, kMainWindowPlace);
    QDialog::done(result);
}

void Cpelka_bookDlg::buildControls() {
    auto* left = new QVBoxLayout;
    left->addWidget(buildHospitalGroup());
    left->addSpacing(6);
    left->addLayout(buildDataFileFields());
    left->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(buildCommandButtons());

    QScrollArea* scroll = scrollingBody(*this, columns);
    auto* root = new QVBoxLayout(this);
    root->addWidget(scroll, 1);
    root->addLayout(buildNoticeLine());
    openWithinScreen(*this,
                     scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint()) + QSize(48, 96));
}

// What the last command did, with the full path, and for a saved report the
// way to its folder. The path can be selected and copied.
QLayout* Cpelka_bookDlg::buildNoticeLine() {
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->setWordWrap(true);
    openReportFolder_ = commandButton(QStringLiteral("フォルダーを開く(&O)"), "openReportFolder", this);
    openReportFolder_->setVisible(false);
    connect(openReportFolder_, &QPushButton::clicked, this, &Cpelka_bookDlg::openReportFolder);

    auto* line = new QHBoxLayout;
    line->addWidget(notice_, 1);
    line->addWidget(openReportFolder_);
    return line;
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
    giveHospitalTips();
    return group;
}

// What belongs in each hospital field, as its tooltip. The counts are of the
// year the report is made for.
void Cpelka_bookDlg::giveHospitalTips() {
    hospitalType_->setToolTip(QStringLiteral("病院の種類を一覧から選びます。"));
    location_->setToolTip(QStringLiteral("病院のある地域を一覧から選びます。"));
    beds_->setToolTip(QStringLiteral("病院全体の病床数を入力します。病床がない場合は 0 です。"));
    annualOperations_->setToolTip(QStringLiteral(
        "報告する年（1月1日～12月31日）に病院全体で行った手術の件数を入力します。手術がない場合は 0 です。"));
    stoppedCases_->setToolTip(
        QStringLiteral("報告する年に、薬剤や医療材料などの供給停止のために麻酔の方法を変えたり、手術を延期・中止したり"
                       "した症例の数を入力します。なければ 0 です。"));
    fullTimeSpecialists_->setToolTip(QStringLiteral(
        "報告する年に麻酔科に常勤で勤めた医師のうち、麻酔科専門医の人数を入力します。いなければ 0 です。"));
    fullTimeAnaesthetists_->setToolTip(QStringLiteral(
        "報告する年に麻酔科に常勤で勤めた麻酔科医の人数を入力します（専門医を含むかは調査の案内に従ってください）。"
        "いなければ 0 です。"));
    partTimeAnaesthetists_->setToolTip(
        QStringLiteral("報告する年に非常勤で麻酔を担当した麻酔科医の人数を入力します。小数も入力できます（例：1.5）。"
                       "いなければ 0 です。"));
    rotators_->setToolTip(QStringLiteral(
        "報告する年に研修で麻酔科を回った医師（初期研修医など）の人数を入力します。いなければ 0 です。"));
}

QLayout* Cpelka_bookDlg::buildDataFileFields() {
    // Created in the order of the Tab key: top to bottom, each path before its button.
    patientFilePath_ = textField("patientFilePath", this);
    patientFilePath_->setMinimumWidth(patientFilePath_->fontMetrics().averageCharWidth() * 48);
    QPushButton* choosePatient = commandButton(QStringLiteral("変更"), "choosePatientFile", this);
    giveAccessKey(*choosePatient, Qt::Key_P, QStringLiteral("患者リストファイルを選ぶ"));
    useIncidentFile_ = new QCheckBox(QStringLiteral("偶発症ファイル"), this);
    useIncidentFile_->setObjectName(QStringLiteral("useIncidentFile"));
    giveAccessKey(*useIncidentFile_, Qt::Key_U, QStringLiteral("偶発症ファイルを使う"));
    EnterClicksButton::install(*useIncidentFile_);
    incidentFilePath_ = textField("incidentFilePath", this);
    QPushButton* chooseIncident = commandButton(QStringLiteral("変更"), "chooseIncidentFile", this);
    giveAccessKey(*chooseIncident, Qt::Key_N, QStringLiteral("偶発症ファイルを選ぶ"));
    // Files dropped on the two path fields are taken by the window, as paths.
    patientFilePath_->setAcceptDrops(false);
    incidentFilePath_->setAcceptDrops(false);
    surveyYearField_ = textField("surveyYear", this);
    surveyYearField_->setToolTip(QStringLiteral(
        "報告する年を西暦で入力します（例：2025）。手術日がこの年の1月1日～12月31日の症例を報告します。"));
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
    grid->setRowMinimumHeight(4, 6);
    grid->addLayout(year, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(choosePatient, &QPushButton::clicked, this, &Cpelka_bookDlg::choosePatientFile);
    connect(chooseIncident, &QPushButton::clicked, this, &Cpelka_bookDlg::chooseIncidentFile);
    connect(useIncidentFile_, &QCheckBox::clicked, this, &Cpelka_bookDlg::switchIncidentFile);
    return grid;
}

QLayout* Cpelka_bookDlg::buildCommandButtons() {
    QPushButton* makeReport = commandButton(QStringLiteral("報告ファイル作成"), "makeReport", this);
    QPushButton* checkReport = commandButton(QStringLiteral("報告ファイルを確認…"), "checkReportFile", this);
    QPushButton* editSettings = commandButton(QStringLiteral("設定"), "editSettings", this);
    QPushButton* importSettings = commandButton(QStringLiteral("設定読み込み"), "importSettings", this);
    QPushButton* exportSettings = commandButton(QStringLiteral("設定書き出し"), "exportSettings", this);
    QPushButton* exit = commandButton(QStringLiteral("終了"), "exit", this);
    QPushButton* about = commandButton(QStringLiteral("バージョン情報(&A)"), "aboutButton", this);
    giveAccessKey(*makeReport, Qt::Key_R, QStringLiteral("報告ファイルを作成する"));
    giveAccessKey(*editSettings, Qt::Key_S, QStringLiteral("設定を編集する"));
    giveAccessKey(*importSettings, Qt::Key_I, QStringLiteral("設定ファイルを読み込む"));
    giveAccessKey(*exportSettings, Qt::Key_E, QStringLiteral("設定ファイルを書き出す"));
    giveAccessKey(*exit, Qt::Key_X, QStringLiteral("設定を保存して終了する"));

    auto* column = new QVBoxLayout;
    column->addWidget(makeReport);
    column->addWidget(checkReport);
    column->addSpacing(18);
    column->addWidget(editSettings);
    column->addWidget(importSettings);
    column->addWidget(exportSettings);
    column->addStretch();
    column->addWidget(addHelp(*this, HelpSection::mainWindow));
    column->addWidget(about);
    column->addWidget(exit);

    connect(makeReport, &QPushButton::clicked, this, &Cpelka_bookDlg::makeReport);
    connect(checkReport, &QPushButton::clicked, this, &Cpelka_bookDlg::checkReportFile);
    connect(editSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::editSettings);
    connect(importSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::importSettings);
    connect(exportSettings, &QPushButton::clicked, this, &Cpelka_bookDlg::exportSettings);
    connect(exit, &QPushButton::clicked, this, &Cpelka_bookDlg::exitSaving);
    connect(about, &QPushButton::clicked, this, &Cpelka_bookDlg::showAbout);
    return column;
}

// The entry goes into the window's system menu on Windows; other systems
// have none, and there it lives in the window's context menu.
void Cpelka_bookDlg::addAboutEntry() {
    if (appendToSystemMenu(*this, kAboutEntry)) return;
    auto* about = new QAction(kAboutEntry, this);
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &Cpelka_bookDlg::showAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool Cpelka_bookDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (isAboutSystemCommand(eventType, message)) {
        showAbout();
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}

bool Cpelka_bookDlg::commitFields() {
    takeDataFileFields(settings_);
    const std::optional<std::int32_t> year = text::scanInteger(numberText(*surveyYearField_));
    if (!year) {
        tell(kAppTitle, kYearNotInteger, MessageIcon::warning);
        surveyYearField_->setFocus();
        surveyYearField_->selectAll();
        return false;
    }
    surveyYear_ = *year;
    takeHospitalFields(settings_.hospital);
    return true;
}

void Cpelka_bookDlg::takeDataFileFields(SurveySettings& settings) const {
    settings.patientFilePath = patientFilePath_->text().toStdU16String();
    settings.incidentFilePath = incidentFilePath_->text().toStdU16String();
    settings.useIncidentFile = useIncidentFile_->isChecked() ? 1 : 0;
}

void Cpelka_bookDlg::takeHospitalFields(HospitalInfo& hospital) const {
    hospital.hospitalType = chosenIndex(*hospitalType_);
    hospital.location = chosenIndex(*location_);
    hospital.beds = numberText(*beds_);
    hospital.annualOperations = numberText(*annualOperations_);
    hospital.fullTimeSpecialists = numberText(*fullTimeSpecialists_);
    hospital.fullTimeAnaesthetists = numberText(*fullTimeAnaesthetists_);
    hospital.rotators = numberText(*rotators_);
    hospital.stoppedCases = numberText(*stoppedCases_);
    hospital.partTimeAnaesthetists = numberText(*partTimeAnaesthetists_);
}

// The year is left out: it is never saved.
bool Cpelka_bookDlg::hasUnsavedWork() const {
    SurveySettings shown = settings_;
    takeDataFileFields(shown);
    takeHospitalFields(shown.hospital);
    return shown != lastSaved_;
}

void Cpelka_bookDlg::reject() {
    if (!hasUnsavedWork()) {
        QDialog::reject();
        return;
    }
    switch (dialogs_.askBeforeClosing(this, kAppTitle, kUnsavedQuestion)) {
        case CloseAnswer::saveAndClose: exitSaving(); return;
        case CloseAnswer::closeWithoutSaving: QDialog::reject(); return;
        case CloseAnswer::stay: return;
    }
}

void Cpelka_bookDlg::refreshFields() {
    showText(*patientFilePath_, settings_.patientFilePath);
    showText(*incidentFilePath_, settings_.incidentFilePath);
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

void Cpelka_bookDlg::loadStandardFile() { takeStandardFileRead(loadStandardSettings(settings_)); }

// A missing file has already brought the defaults, silently. A file that is
// there but cannot be read is left as it is: the window opens with the
// defaults and, once it is up, offers to read it again.
void Cpelka_bookDlg::takeStandardFileRead(const SettingsFileResult& read) {
    standardFileSeen_ = read.seen;
    switch (read.status) {
        case SettingsFileStatus::ok:
        case SettingsFileStatus::missing:
        case SettingsFileStatus::writeError: break;
        case SettingsFileStatus::readError: keepDamagedStandardFile(read); break;
        case SettingsFileStatus::cannotOpen:
            settings_.resetToDefaults();
            unreadStandardFile_ = read;
            break;
    }
    useNativeSeparators(settings_);
    lastSaved_ = settings_;
}

// The damaged file is moved aside before the window can save over it, and
// the window goes on with what the file held before the fault (usually the
// hospital information and the paths) and the built-in defaults for the rest.
void Cpelka_bookDlg::keepDamagedStandardFile(const SettingsFileResult& read) {
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const BackupResult backup = backUpDamagedFile(read.path, stamp);
    QString text = settingsFailureText(read) + QStringLiteral("\n\n");
    if (read.salvage) {
        settings_ = read.salvage->settings;
        text += QString::fromStdString(describeSalvage(read.salvage->faultyField));
    } else {
        settings_.resetToDefaults();
        text += QStringLiteral("標準の設定で起動します。");
    }
    text += u'\n';
    if (backup.ok()) standardFileSeen_ = SettingsFileSeen{};  // moved aside: nothing there now
    if (backup.ok())
        text += QStringLiteral("\n読み込めなかったファイルは次の名前で残しました。\n") + pathText(backup.backup);
    else
        text += QStringLiteral("\n読み込めなかったファイルの控えを作れませんでした。\n") +
                QString::fromStdString(backup.message);
    startNotice_ = text;
}

void Cpelka_bookDlg::updateIncidentPathEnabled() { incidentFilePath_->setEnabled(settings_.useIncidentFile == 1); }

void Cpelka_bookDlg::choosePatientFile() {
    commitFields();
    chooseDataFile(settings_.patientFilePath);
    refreshFields();
}

void Cpelka_bookDlg::chooseIncidentFile() {
    commitFields();
    if (settings_.useIncidentFile == 0) return;
    chooseDataFile(settings_.incidentFilePath);
    refreshFields();
}

void Cpelka_bookDlg::chooseDataFile(std::u16string& path) {
    const FileChoice choice{kDataFileFilter, QStringLiteral("csv"), {}, initialFolderOf(toQString(path))};
    if (const std::optional<QString> chosen = dialogs_.chooseFileToOpen(this, choice))
        path = nativePath(*chosen).toStdU16String();
}

void Cpelka_bookDlg::switchIncidentFile() {
    commitFields();
    updateIncidentPathEnabled();
    refreshFields();
}

// The column maps and mapping strings change in place; the options come back
// as the editor last committed them, however it was closed. The editor reads
// the chosen files (in the settings) for the year of this window; its reset
// of all settings may switch the incident file off.
void Cpelka_bookDlg::editSettings() {
    commitFields();
    runSettingsEditor(std::nullopt);
}

bool Cpelka_bookDlg::runSettingsEditor(const std::optional<UserDialogs::SettingsRequest>& startAt) {
    CSettingDlg editor(settings_, EditorOptions::of(settings_), this);
    preferences_.restorePlace(editor, kEditorPlace);
    editor.setSurveyYear(surveyYear_);
    if (startAt) editor.startAt(startAt->table, startAt->value);
    const bool kept = editor.exec() == QDialog::Accepted;
    preferences_.rememberPlace(editor, kEditorPlace);
    settings_.dataEncoding = editor.options().dataEncoding;
    settings_.delimiter = editor.options().delimiter;
    settings_.firstRowIsHeader = editor.options().firstRowIsHeader;
    updateIncidentPathEnabled();
    refreshFields();
    return kept;
}

void Cpelka_bookDlg::importSettings() {
    commitFields();
    if (!dialogs_.ask(this, QStringLiteral("注意"), kReplaceSettingsQuestion, QStringLiteral("設定ファイルを選ぶ(&F)"),
                      QStringLiteral("キャンセル"))) {
        refreshFields();
        return;
    }
    const std::optional<QString> chosen =
        dialogs_.chooseFileToOpen(this, FileChoice{kSettingsFileFilter, {}, {}, preferences_.settingsFolder()});
    if (chosen) {
        preferences_.rememberSettingsFile(*chosen);
        importSettingsFrom(*chosen);
        return;
    }
    refreshFields();
}

// A file that cannot be read, or not wholly, or a standard file that cannot
// be written, changes nothing and ends the command with the reason.
void Cpelka_bookDlg::importSettingsFrom(const QString& path) {
    SurveySettings loaded = settings_;
    const SettingsFileResult read = loadSettings(loaded, fileio::toPath(path.toStdU16String()));
    if (!read.ok()) {
        tellSettingsFailure(read);
        return;
    }
    // Taken only once it is the standard file too: a failed or declined save
    // leaves the window as it was before the import.
    if (const QString question = overwriteQuestion();
        !question.isEmpty() &&
        !dialogs_.ask(this, kAppTitle, question, QStringLiteral("読み込んで上書き(&O)"), QStringLiteral("キャンセル")))
        return;
    useNativeSeparators(loaded);
    if (!saveStandardFile(loaded)) return;
    settings_ = std::move(loaded);
    lastSaved_ = settings_;
    updateIncidentPathEnabled();
    refreshFields();
    notify(QStringLiteral("設定を読み込み、標準の設定にしました: ") + nativePath(path));
}

void Cpelka_bookDlg::exportSettings() {
    commitFields();
    const FileChoice choice{kSettingsFileFilter, QStringLiteral("dat"), QStringLiteral("pelka_book.dat"),
                            preferences_.settingsFolder()};
    const std::optional<QString> chosen = dialogs_.chooseFileToSave(this, choice);
    if (chosen) {
        preferences_.rememberSettingsFile(*chosen);
        if (!saveSettingsTo(fileio::toPath(chosen->toStdU16String()))) {
            notify(QStringLiteral("設定を書き出せませんでした: ") + nativePath(*chosen));
            return;
        }
        notify(QStringLiteral("設定を書き出しました: ") + nativePath(*chosen));
    }
    refreshFields();
}

// A run stopped by faulty rows may end in the settings editor, opened from
// the problems window at the table that decides the value.
// An existing report file, with its summary and what is wrong with it.
void Cpelka_bookDlg::checkReportFile() {
    const std::optional<QString> path = dialogs_.chooseFileToOpen(
        this, FileChoice{toQString(kReportFileFilter), QStringLiteral("txt"), {}, preferences_.reportFolder()});
    if (!path) return;
    const fileio::ReadResult file = fileio::readWholeFile(fileio::toPath(path->toStdU16String()));
    if (!file.ok()) {
        tell(kAppTitle, QStringLiteral("報告ファイルを開くことができませんでした。\n%1").arg(*path),
             MessageIcon::warning);
        return;
    }
    const ReadReport read = readReport(file.bytes);
    const QString account = read.ok()
                                ? QStringLiteral("%1\r\nこの報告ファイルに問題は見つかりませんでした。").arg(*path)
                                : QStringLiteral("%1\r\nこの報告ファイルには次の問題があります。\r\n%2")
                                      .arg(*path, toQString(reportProblemsText(read.problems)));
    dialogs_.showReportFile(
        this, ReportFileView{toQString(text::decodeCp932(file.bytes)), account, file.bytes,
                             surveyYearOfFileName(path->toStdU16String()), QFileInfo(*path).fileName(), std::nullopt});
}

void Cpelka_bookDlg::makeReport() {
    ReportUi ui(*this);
    ReportOutcome outcome = ReportOutcome::stopped;
    {
        const BusyCursor busy;
        outcome = ReportRun(settings_, ui);
    }
    // Mended with OK, the run starts again: the problems window comes back
    // with what is left, or the report follows when nothing is.
    if (ui.settingsRequest()) {
        if (runSettingsEditor(ui.settingsRequest())) makeReport();
        return;
    }
    if (outcome != ReportOutcome::written) {
        focusHospitalFault();
        tellReportNotSaved(outcome, ui.chosenPath);
        return;
    }
    lastReportPath_ = ui.chosenPath;
    preferences_.rememberReportFile(ui.chosenPath);
    notify(QStringLiteral("報告ファイルを保存しました: ") + ui.chosenPath, true);
}

// The line names no older report once a run has ended without saving: what
// it names, and the folder its button opens, are always those of the last save.
void Cpelka_bookDlg::tellReportNotSaved(ReportOutcome outcome, const QString& chosenPath) {
    lastReportPath_.clear();
    switch (outcome) {
        case ReportOutcome::cancelled:
            notify(QStringLiteral("報告ファイルは保存しませんでした（保存先の選択を取り消しました）"));
            return;
        case ReportOutcome::writeFailed:
            notify(QStringLiteral("報告ファイルを保存できませんでした: ") + chosenPath);
            return;
        case ReportOutcome::stopped:
        case ReportOutcome::declined: notify(QStringLiteral("報告ファイルは作成しませんでした")); return;
        case ReportOutcome::written: return;
    }
}

// After a run stopped by the hospital fields, the focus goes to the field
// its message names.
void Cpelka_bookDlg::focusHospitalFault() {
    const HospitalInfo& hospital = settings_.hospital;
    QWidget* field = nullptr;
    if (const std::optional<std::u16string_view> choice = firstUnchosenChoice(hospital))
        field = *choice == u"病院の種類" ? static_cast<QWidget*>(hospitalType_) : location_;
    else if (const std::optional<std::u16string_view> count = firstFaultyCount(hospital)) {
        const std::array<std::pair<std::u16string_view, QLineEdit*>, 7> counts = {{
            {u"病床数", beds_},
            {u"年間手術数", annualOperations_},
            {u"供給停止症例数", stoppedCases_},
            {u"常勤専門医", fullTimeSpecialists_},
            {u"常勤麻酔科医", fullTimeAnaesthetists_},
            {u"非常勤麻酔科医", partTimeAnaesthetists_},
            {u"ローテーター", rotators_},
        }};
        for (const auto& [label, edit] : counts)
            if (label == *count) {
                edit->selectAll();
                field = edit;
            }
    }
    if (field != nullptr) field->setFocus(Qt::OtherFocusReason);
}

void Cpelka_bookDlg::openReportFolder() {
    if (!lastReportPath_.isEmpty()) dialogs_.openFolder(folderOf(lastReportPath_));
}

// Typed text is committed before the save, so nothing typed since the last
// command is lost; a year that is no integer or a failed save keeps the
// window open. A standard file that is not what this window last saw there
// is replaced only when the user says so.
void Cpelka_bookDlg::exitSaving() {
    if (!commitFields()) return;
    if (const QString question = overwriteQuestion(); !question.isEmpty()) {
        switch (dialogs_.askBeforeOverwriting(this, kAppTitle, question)) {
            case CloseAnswer::saveAndClose: break;
            case CloseAnswer::closeWithoutSaving: QDialog::reject(); return;
            case CloseAnswer::stay: return;
        }
    }
    if (!saveStandardFile(settings_)) return;
    lastSaved_ = settings_;
    accept();
}

void Cpelka_bookDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A settings file anywhere asks to be imported; any other file on one of the
// two path fields becomes that path.
void Cpelka_bookDlg::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(*event->mimeData());
    if (path.isEmpty()) return;
    if (isSettingsFile(path)) {
        event->acceptProposedAction();
        dropSettingsFile(path);
        return;
    }
    QWidget* target = childAt(event->position().toPoint());
    if (target != patientFilePath_ && target != incidentFilePath_) return;
    event->acceptProposedAction();
    dropDataFile(*static_cast<QLineEdit*>(target), path);
}

// The incident file is switched on by a file dropped on its path: that is
// what the user means by it.
void Cpelka_bookDlg::dropDataFile(QLineEdit& field, const QString& path) {
    commitFields();
    if (&field == incidentFilePath_) {
        settings_.useIncidentFile = 1;
        settings_.incidentFilePath = path.toStdU16String();
        updateIncidentPathEnabled();
    } else {
        settings_.patientFilePath = path.toStdU16String();
    }
    refreshFields();
}

void Cpelka_bookDlg::dropSettingsFile(const QString& path) {
    commitFields();
    const QString question = QStringLiteral(
                                 "今の設定（病院情報、ファイルの場所、列の順、対応文字列など）を、この設定ファイルの"
                                 "内容に置き換えますか？\n") +
                             path;
    if (!dialogs_.ask(this, QStringLiteral("注意"), question, QStringLiteral("読み込む(&I)"),
                      QStringLiteral("キャンセル")))
        return;
    importSettingsFrom(path);
}

void Cpelka_bookDlg::showAbout() {
    CAboutDlg about(this);
    about.exec();
}

// An export onto the standard file itself is this window's own save there.
bool Cpelka_bookDlg::saveSettingsTo(const std::filesystem::path& path) {
    const SettingsFileResult saved = saveSettings(settings_, path);
    if (!saved.ok()) {
        tellSettingsFailure(saved);
        return false;
    }
    if (fileio::namesSameFile(path, standardSettingsPath())) standardFileSeen_ = saved.seen;
    return true;
}

// Empty when a save replaces only what this window read or wrote there
// itself (or nothing): two windows never lose each other's changes unasked.
QString Cpelka_bookDlg::overwriteQuestion() const {
    const std::filesystem::path path = standardSettingsPath();
    if (path.empty()) return {};  // the save fails and says why
    const SettingsFileCheck check = checkSettingsFile(path, standardFileSeen_);
    switch (check.change) {
        case SettingsFileChange::unchanged: return {};
        case SettingsFileChange::changed: return kChangedElsewhere.arg(pathText(path));
        case SettingsFileChange::neverRead: return kNeverRead.arg(pathText(path));
        case SettingsFileChange::cannotCheck:
            return kCannotCheck.arg(pathText(path), QString::fromStdString(check.message));
    }
    return {};
}

bool Cpelka_bookDlg::saveStandardFile(const SurveySettings& settings) {
    const SettingsFileResult saved = saveStandardSettings(settings);
    if (!saved.ok()) {
        tellSettingsFailure(saved);
        return false;
    }
    standardFileSeen_ = saved.seen;
    return true;
}

void Cpelka_bookDlg::tell(const QString& caption, const QString& text, MessageIcon icon) {
    const BusyCursorPause pause;
    dialogs_.message(this, caption, text, icon);
}

void Cpelka_bookDlg::tellSettingsFailure(const SettingsFileResult& result) {
    tell(kAppTitle, settingsFailureText(result), MessageIcon::error);
}

void Cpelka_bookDlg::notify(const QString& text, bool reportSaved) {
    notice_->setText(text);
    openReportFolder_->setVisible(reportSaved);
}

}  // namespace pelka

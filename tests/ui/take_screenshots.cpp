// Writes PNG pictures of the windows for the documentation:
//   pelka_ui_screenshots <output folder> <sample case file>
// Run under QT_QPA_PLATFORM=offscreen; scripts/screenshots.sh does it all.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "datafiles/value_census.h"
#include "report/report_run.h"
#include "tests/ui/widget_lookup.h"
#include "ui/census_dlg.h"
#include "ui/pelka_book_app.h"
#include "ui/pelka_book_dlg.h"
#include "ui/problems_dlg.h"
#include "ui/question_dlg.h"
#include "ui/report_dlg.h"
#include "ui/setting_dlg.h"
#include "ui/user_questions.h"

using namespace pelka;
using pelka::test::control;

namespace {

// No dialog opens while the pictures are taken.
class SilentDialogs final : public UserDialogs {
public:
    void message(QWidget*, const QString&, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "pelka_ui_screenshots: unexpected message: %s\n", qPrintable(text));
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const FileChoice&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(QWidget*, const FileChoice&) override { return std::nullopt; }
    bool ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
    void showReport(QWidget*, const QString&, const QString&) override {}
    std::optional<SettingsRequest> showProblems(QWidget*, const RowProblems&) override { return std::nullopt; }
    CloseAnswer askBeforeClosing(QWidget*, const QString&, const QString&) override {
        return CloseAnswer::closeWithoutSaving;
    }
    CloseAnswer askBeforeOverwriting(QWidget*, const QString&, const QString&) override {
        return CloseAnswer::closeWithoutSaving;
    }
    void openFolder(const QString&) override {}
};

constexpr std::int32_t kSampleYear = 2025;  // the year of the sample cases

// Keeps the report text, account and problems a run would show, and saves nothing.
class ReportCapture final : public ReportRunUi {
public:
    std::u16string report;
    std::u16string account;
    std::optional<RowProblems> problems;
    // After the report only the note of the declined save can come.
    void ShowMessage(std::u16string_view text) override {
        if (!report.empty()) return;
        std::fprintf(stderr, "pelka_ui_screenshots: the sample run stopped: %s\n",
                     qPrintable(QString::fromStdU16String(std::u16string(text))));
    }
    void ShowReportText(std::u16string_view text) override { report = text; }
    void ShowProblems(const RowProblems& found) override { problems = found; }
    void ShowFinishedReport(const ReportBytes& bytes, std::u16string_view text) override {
        account = text;
        ReportRunUi::ShowFinishedReport(bytes, text);
    }
    bool AskToGoOn(RunQuestion, std::u16string_view) override { return true; }
    std::optional<std::u16string> AskReportPath(std::u16string_view, std::u16string_view,
                                                std::u16string_view) override {
        return std::nullopt;
    }
    std::optional<std::int32_t> CommitFields() override { return kSampleYear; }
    void RefreshFields() override {}
};

bool save(QWidget& window, const QDir& folder, const char* name) {
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "pelka_ui_screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// Takes a picture of the question as the user would see it, then answers no.
class PictureQuestions final : public UserQuestions {
public:
    explicit PictureQuestions(const QDir& folder) : folder_(folder) {}
    const char* name = nullptr;
    bool ok = true;

    bool ask(QWidget* parent, const QString& caption, const QString& text) override {
        CQuestionDlg box(caption, text, parent);  // as the program asks
        ok = name != nullptr && save(box, folder_, name) && ok;
        return false;
    }

private:
    QDir folder_;
};

void fillSampleFields(Cpelka_bookDlg& window, const QString& caseFile) {
    control<QComboBox>(window, "hospitalType").setCurrentIndex(1);
    control<QComboBox>(window, "location").setCurrentIndex(4);
    const std::pair<const char*, const char*> counts[] = {{"beds", "612"},
                                                          {"annualOperations", "5840"},
                                                          {"stoppedCases", "3"},
                                                          {"fullTimeSpecialists", "9"},
                                                          {"fullTimeAnaesthetists", "14"},
                                                          {"partTimeAnaesthetists", "4"},
                                                          {"rotators", "6"}};
    for (const auto& [name, value] : counts) control<QLineEdit>(window, name).setText(QString::fromLatin1(value));
    control<QLineEdit>(window, "patientFilePath").setText(caseFile);
    window.commitFields();
}

// The case file's path as the pictures show it: a user's own, not that of the
// machine that takes them.
#ifdef Q_OS_WIN
const QString kShownCaseFile = QStringLiteral("C:\\Users\\yamada\\Documents\\麻酔科\\cases_2025.csv");
#else
const QString kShownCaseFile = QStringLiteral("/home/yamada/麻酔科/cases_2025.csv");
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pelka_ui_screenshots <output folder> <sample case file>\n", stderr);
        return 2;
    }
    QTemporaryDir dataHome;  // a fresh start: built-in settings, nothing saved anywhere
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dataHome.path().toLocal8Bit());  // no remembered window places
    qputenv("LOCALAPPDATA", dataHome.path().toLocal8Bit());     // both, on Windows
    Cpelka_bookApp app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString caseFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    SilentDialogs dialogs;
    Cpelka_bookDlg window(dialogs);
    fillSampleFields(window, caseFile);
    // The settings keep the real path for what follows.
    control<QLineEdit>(window, "patientFilePath").setText(kShownCaseFile);
    bool ok = save(window, folder, "main_window.png");

    SurveySettings settings = window.settings();
    // A row of several spellings, as a hospital's own may need; the sample
    // spells C as the built-in settings do, so its report stays the same.
    CodeTable& methods = settings.table(CodeTableId::anaesthesiaMethod);
    methods.mappings[2] += u"\n全身麻酔（吸入）＋硬膜外\n全身麻酔（吸入）＋神経ブロック";
    CSettingDlg editor(settings, EditorOptions::of(settings), &window);
    control<QListWidget>(editor, "items").setCurrentRow(7);  // "麻酔法"
    control<QListWidget>(editor, "entries").setCurrentRow(2);
    ok = save(editor, folder, "settings_editor.png") && ok;

    // The case file beside the column map, and the order its header proposes.
    PictureQuestions questions(folder);
    editor.setQuestions(questions);
    editor.setSurveyYear(kSampleYear);
    control<QListWidget>(editor, "items").setCurrentRow(0);  // "患者データ順"
    QLabel& fileNote = control<QLabel>(editor, "overviewNote");
    fileNote.setText(fileNote.text().replace(caseFile, kShownCaseFile));
    ok = save(editor, folder, "settings_columns.png") && ok;
    questions.name = "header_order.png";
    control<QPushButton>(editor, "headerOrder").click();
    questions.name = "reset_item.png";
    control<QListWidget>(editor, "items").setCurrentRow(5);
    control<QPushButton>(editor, "resetItem").click();
    editor.hide();

    // The census of the sample with faults: the values no row takes.
    SurveySettings faulty = settings;
    faulty.patientFilePath =
        QFileInfo(caseFile).dir().filePath(QStringLiteral("cases_with_faults_2025.csv")).toStdU16String();
    CCensusDlg census(
        faulty, [&] { return takeValueCensus(faulty, kSampleYear); }, questions, &window);
    control<QCheckBox>(census, "onlyUnmatched").setChecked(true);
    census.chooseValue(u"性別", u"男");
    census.resize(census.width(), 460);  // the width it opens with
    ok = save(census, folder, "census.png") && ok && questions.ok;
    census.hide();

    ReportCapture capture;
    ReportRun(settings, capture);
    CReportDlg viewer(&window);
    viewer.setText(QString::fromStdU16String(capture.report));
    viewer.setAccount(QString::fromStdU16String(capture.account));
    ok = save(viewer, folder, "report_viewer.png") && ok && !capture.report.empty();
    viewer.hide();

    // The sample with faulty rows, beside the sample case file.
    settings.patientFilePath =
        QFileInfo(caseFile).dir().filePath(QStringLiteral("cases_with_faults_2025.csv")).toStdU16String();
    ReportCapture faultyRun;
    ReportRun(settings, faultyRun);
    if (!faultyRun.problems) return 1;
    CProblemsDlg problems(*faultyRun.problems, &window);
    ok = save(problems, folder, "problems_window.png") && ok;
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// Writes PNG pictures of the windows for the documentation:
//   pelka_ui_screenshots <output folder> <sample case file> [summary PDF]
// Run under QT_QPA_PLATFORM=offscreen; scripts/screenshots.sh does it all.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "datafiles/value_census.h"
#include "report/report_reader.h"
#include "report/report_run.h"
#include "tests/ui/widget_lookup.h"
#include "ui/census_dlg.h"
#include "ui/help_dlg.h"
#include "ui/pelka_book_app.h"
#include "ui/pelka_book_dlg.h"
#include "ui/problems_dlg.h"
#include "ui/question_dlg.h"
#include "ui/report_dlg.h"
#include "ui/setting_dlg.h"
#include "ui/summary_view.h"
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
    // The file the next chooser picks, once; none: cancel.
    std::optional<QString> nextFile;
    std::optional<QString> chooseFileToOpen(QWidget*, const FileChoice&) override {
        return std::exchange(nextFile, {});
    }
    std::optional<QString> chooseFileToSave(QWidget*, const FileChoice&) override {
        return std::exchange(nextFile, {});
    }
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
    std::string bytes;
    std::array<std::int64_t, 12> casesPerMonth{};
    std::optional<RowProblems> problems;
    // After the report only the note of the declined save can come.
    void ShowMessage(std::u16string_view text) override {
        if (!report.empty()) return;
        std::fprintf(stderr, "pelka_ui_screenshots: the sample run stopped: %s\n",
                     qPrintable(QString::fromStdU16String(std::u16string(text))));
    }
    void ShowReportText(std::u16string_view text) override { report = text; }
    void ShowProblems(const RowProblems& found) override { problems = found; }
    void ShowFinishedReport(const ReportBytes& reportBytes, std::u16string_view text) override {
        account = text;
        for (const std::string_view part : reportBytes.parts()) bytes += part;
        ReportRunUi::ShowFinishedReport(reportBytes, text);
    }
    bool AskToGoOn(RunQuestion, std::u16string_view) override { return true; }
    void ShowCasesPerMonth(const std::array<std::int64_t, 12>& months) override { casesPerMonth = months; }
    std::optional<std::u16string> AskReportPath(std::u16string_view, std::u16string_view,
                                                std::u16string_view) override {
        return std::nullopt;
    }
    std::int32_t year = kSampleYear;
    std::optional<std::int32_t> CommitFields() override { return year; }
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
    if (argc != 3 && argc != 4) {
        std::fputs("usage: pelka_ui_screenshots <output folder> <sample case file> [summary PDF]\n", stderr);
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
    CReportDlg viewer(&window, &dialogs);
    viewer.setText(QString::fromStdU16String(capture.report));
    viewer.setAccount(QString::fromStdU16String(capture.account));
    ok = save(viewer, folder, "report_viewer.png") && ok && !capture.report.empty();
    viewer.hide();

    // The year's summary beside the report, then beside last year's: the
    // sample's first thirty cases with the year before as their date.
    CReportDlg summaryViewer(&window);
    summaryViewer.setText(QString::fromStdU16String(capture.report));
    summaryViewer.setAccount(QString::fromStdU16String(capture.account));
    auto* summary = new CSummaryView(dialogs, readReport(capture.bytes), kSampleYear, capture.casesPerMonth);
    summaryViewer.addSummaryTab(summary);
    control<QTabWidget>(summaryViewer, "reportTabs").setCurrentIndex(1);
    summaryViewer.resize(760, 720);
    ok = save(summaryViewer, folder, "summary.png") && ok;
    {
        QFile sample(caseFile);
        if (!sample.open(QIODevice::ReadOnly)) return 1;
        const QList<QByteArray> lines = sample.readAll().split('\n');
        QByteArray lastYearCases;
        for (qsizetype i = 0; i < std::min<qsizetype>(31, lines.size()); ++i)
            lastYearCases += QByteArray(lines[i]).replace(",2025/", ",2024/") + '\n';
        QFile cases(dataHome.filePath(QStringLiteral("cases_2024.csv")));
        if (!cases.open(QIODevice::WriteOnly) || cases.write(lastYearCases) != lastYearCases.size()) return 1;
    }
    SurveySettings lastYear = settings;
    lastYear.patientFilePath = dataHome.filePath(QStringLiteral("cases_2024.csv")).toStdU16String();
    ReportCapture lastRun;
    lastRun.year = kSampleYear - 1;
    ReportRun(lastYear, lastRun);
    const QString lastReport = dataHome.filePath(QStringLiteral("RID2025.txt"));
    {
        QFile file(lastReport);
        if (lastRun.bytes.empty() || !file.open(QIODevice::WriteOnly)) return 1;
        file.write(lastRun.bytes.data(), static_cast<qint64>(lastRun.bytes.size()));
    }
    dialogs.nextFile = lastReport;
    control<QPushButton>(*summary, "compareLastYear").click();
    ok = save(summaryViewer, folder, "summary_compared.png") && ok;
    // The printed page, as a PDF beside the pictures for the script to render.
    if (argc > 3) ok = summary->writePdf(QString::fromLocal8Bit(argv[3])) && ok;
    summaryViewer.hide();

    // The sample with faulty rows, beside the sample case file.
    settings.patientFilePath =
        QFileInfo(caseFile).dir().filePath(QStringLiteral("cases_with_faults_2025.csv")).toStdU16String();
    ReportCapture faultyRun;
    ReportRun(settings, faultyRun);
    if (!faultyRun.problems) return 1;
    CProblemsDlg problems(*faultyRun.problems, &window, &dialogs);
    ok = save(problems, folder, "problems_window.png") && ok;
    problems.hide();

    // The manual as F1 opens it from the main window.
    CHelpDlg help(helpAnchor(HelpSection::mainWindow), &window);
    ok = save(help, folder, "help_viewer.png") && ok;
    return ok ? 0 : 1;
}

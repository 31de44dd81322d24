// SPDX-License-Identifier: MIT
#pragma once
// The main window: the hospital fields, the data-file choice and every
// command. It owns the one SurveySettings and the survey year for the whole
// life of the program.

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "report/report_run.h"
#include "settings/settings_file.h"
#include "settings/survey_settings.h"
#include "ui/user_dialogs.h"
#include "ui/window_preferences.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace pelka {

class Cpelka_bookDlg : public QDialog {
    Q_OBJECT
public:
    // Loads the standard settings and proposes last year as the survey year.
    explicit Cpelka_bookDlg(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~Cpelka_bookDlg() override;

    const SurveySettings& settings() const { return settings_; }
    std::int32_t surveyYear() const { return surveyYear_; }

    // The field transfers. Committing stops at a year that is no integer:
    // the fields before it are taken, the year and those after it are not.
    // Full-width digits, minus signs and points in the year and the counts
    // are taken in their ASCII forms.
    bool commitFields();
    void refreshFields();

    // True when the fields or the settings differ from what was last loaded
    // from or saved to the standard settings file.
    bool hasUnsavedWork() const;

    // The close box and Escape: with unsaved work the user chooses to save,
    // to leave without saving, or to stay.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    class ReportUi;

    void buildControls();
    QGroupBox* buildHospitalGroup();
    void giveHospitalTips();
    QLayout* buildDataFileFields();
    QLayout* buildCommandButtons();
    QLayout* buildNoticeLine();
    void addAboutEntry();

    void takeDataFileFields(SurveySettings& settings) const;
    void takeHospitalFields(HospitalInfo& hospital) const;

    void loadStandardFile();
    void takeStandardFileRead(const SettingsFileResult& read);
    void keepDamagedStandardFile(const SettingsFileResult& read);
    bool askToReadAgain(const SettingsFileResult& failed);
    void updateIncidentPathEnabled();
    void showStartNotice();

    void choosePatientFile();
    void chooseIncidentFile();
    void chooseDataFile(std::u16string& path);
    void switchIncidentFile();
    void editSettings();
    bool runSettingsEditor(const std::optional<UserDialogs::SettingsRequest>& startAt);
    void importSettings();
    void importSettingsFrom(const QString& path);
    void exportSettings();
    void dropDataFile(QLineEdit& field, const QString& path);
    void dropSettingsFile(const QString& path);
    void openReportFolder();
    void makeReport();
    void tellReportNotSaved(ReportOutcome outcome, const QString& chosenPath);
    void checkReportFile();
    void focusHospitalFault();
    void exitSaving();
    void showAbout();

    bool saveSettingsTo(const std::filesystem::path& path);
    QString overwriteQuestion() const;
    bool saveStandardFile(const SurveySettings& settings);
    void tell(const QString& caption, const QString& text, MessageIcon icon);
    void tellSettingsFailure(const SettingsFileResult& result);
    void notify(const QString& text, bool reportSaved = false);

    UserDialogs& dialogs_;
    WindowPreferences preferences_;
    SurveySettings settings_;
    SurveySettings lastSaved_;  // as the standard file holds them, or as they were at start
    // What the standard file held when this window last read or wrote it: a
    // save asks before it replaces anything else.
    SettingsFileSeen standardFileSeen_;
    std::int32_t surveyYear_ = 0;
    QString startNotice_;  // shown once the window is up, over it
    // A standard file that was there at start but could not be read: once
    // the window is up the user may have it read again.
    std::optional<SettingsFileResult> unreadStandardFile_;
    QString lastReportPath_;  // of the report saved last in this session

    QComboBox* hospitalType_ = nullptr;
    QComboBox* location_ = nullptr;
    QLineEdit* beds_ = nullptr;
    QLineEdit* annualOperations_ = nullptr;
    QLineEdit* stoppedCases_ = nullptr;
    QLineEdit* fullTimeSpecialists_ = nullptr;
    QLineEdit* fullTimeAnaesthetists_ = nullptr;
    QLineEdit* partTimeAnaesthetists_ = nullptr;
    QLineEdit* rotators_ = nullptr;
    QLineEdit* patientFilePath_ = nullptr;
    QCheckBox* useIncidentFile_ = nullptr;
    QLineEdit* incidentFilePath_ = nullptr;
    QLineEdit* surveyYearField_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* openReportFolder_ = nullptr;
};

}  // namespace pelka

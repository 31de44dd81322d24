#pragma once
// The main window: the hospital fields, the data-file choice and every
// command. It owns the one SurveySettings and the survey year for the whole
// life of the program.

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings_file.h"
#include "settings/survey_settings.h"
#include "ui/user_dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;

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

private:
    class ReportUi;

    void buildControls();
    QGroupBox* buildHospitalGroup();
    QLayout* buildDataFileFields();
    QLayout* buildCommandButtons();
    void addAboutEntry();

    void loadStandardFile();
    void keepDamagedStandardFile(const SettingsFileResult& read);
    void updateIncidentPathEnabled();

    void choosePatientFile();
    void chooseIncidentFile();
    void chooseDataFile(std::u16string& path);
    void switchIncidentFile();
    void editSettings();
    void runSettingsEditor(const std::optional<UserDialogs::SettingsRequest>& startAt);
    void importSettings();
    void exportSettings();
    void makeReport();
    void exitSaving();
    void showAbout();

    bool saveSettingsTo(const std::filesystem::path& path);
    bool saveStandardFile();
    void tell(const QString& caption, const QString& text, MessageIcon icon);
    void tellSettingsFailure(const SettingsFileResult& result);

    UserDialogs& dialogs_;
    SurveySettings settings_;
    std::int32_t surveyYear_ = 0;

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
};

}  // namespace pelka

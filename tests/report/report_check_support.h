// SPDX-License-Identifier: MIT
#pragma once
// Report bytes as this program writes them, for the tests of the reader and
// the summary: whole runs over the bundled sample and over generated cases.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_io.h"
#include "report/report_bytes.h"
#include "report/report_run.h"
#include "report/report_run_ui.h"
#include "settings/survey_settings.h"
#include "tests/support/temp_folder.h"
#include "text/cp932.h"

namespace pelka::test_support {

// Answers every question with yes and keeps the report's bytes instead of
// writing them.
class KeepingUi final : public ReportRunUi {
public:
    explicit KeepingUi(std::int32_t year) : year_(year) {}
    std::string bytes;
    std::u16string messages;
    std::array<std::int64_t, 12> casesPerMonth{};

    void ShowMessage(std::u16string_view text) override { messages += text; }
    void ShowReportText(std::u16string_view text) override { messages += text; }
    bool AskToGoOn(RunQuestion, std::u16string_view) override { return true; }
    void ShowCasesPerMonth(const std::array<std::int64_t, 12>& months) override { casesPerMonth = months; }
    std::optional<std::u16string> AskReportPath(std::u16string_view name, std::u16string_view,
                                                std::u16string_view) override {
        return std::u16string(name);
    }
    std::optional<std::int32_t> CommitFields() override { return year_; }
    void RefreshFields() override {}
    fileio::WriteResult WriteReport(std::u16string_view, const ReportBytes& report) override {
        for (const std::string_view part : report.parts()) bytes += part;
        return fileio::WriteResult{};
    }

private:
    std::int32_t year_;
};

inline HospitalInfo sampleHospital() { return HospitalInfo{1, 4, u"612", u"5840", u"3", u"9", u"14", u"4", u"6"}; }

// The report of a case file (CP932 bytes) in single-file mode; empty when
// the run wrote none.
inline std::string reportOf(std::string_view caseFile, std::int32_t year, HospitalInfo hospital = sampleHospital(),
                            std::optional<std::string_view> incidentFile = std::nullopt,
                            std::array<std::int64_t, 12>* casesPerMonth = nullptr) {
    TempFolder folder("pelka_report_check");
    const auto cases = folder.path() / "cases.csv";
    writeBytes(cases, caseFile);
    SurveySettings settings;
    settings.resetToDefaults();
    settings.hospital = hospital;
    settings.patientFilePath = fileio::fromPath(cases);
    settings.useIncidentFile = 0;
    if (incidentFile) {
        const auto incidents = folder.path() / "incidents.csv";
        writeBytes(incidents, *incidentFile);
        settings.useIncidentFile = 1;
        settings.incidentFilePath = fileio::fromPath(incidents);
    }
    KeepingUi ui(year);
    struct Months {
        const KeepingUi& ui;
        std::array<std::int64_t, 12>* out;
        ~Months() {
            if (out != nullptr) *out = ui.casesPerMonth;
        }
    } months{ui, casesPerMonth};
    return ReportRun(settings, ui) == ReportOutcome::written ? ui.bytes : std::string();
}

}  // namespace pelka::test_support

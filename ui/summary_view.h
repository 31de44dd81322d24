// SPDX-License-Identifier: MIT
#pragma once
// The year's summary of a report file as tables with bars, in a tab of the
// report viewer: beside last year's report when the user chooses one, and
// saved as a PDF page set on A4.

#include <QString>
#include <QWidget>
#include <optional>

#include "report/report_reader.h"
#include "report/year_summary.h"
#include "ui/user_dialogs.h"

class QTextBrowser;
class QTextDocument;

namespace pelka {

class CSummaryView : public QWidget {
    Q_OBJECT
public:
    // `casesPerMonth` comes from a run: a report file holds no dates.
    CSummaryView(UserDialogs& dialogs, const ReadReport& report, std::optional<std::int32_t> surveyYear,
                 const std::optional<std::array<std::int64_t, 12>>& casesPerMonth = std::nullopt,
                 QWidget* parent = nullptr);

    // The summary (and the comparison) as HTML; `forPaper` adds the heading
    // of a printed page: the hospital, the year and the date.
    QString html(bool forPaper) const;

    // Writes the summary to `path` as a PDF on A4 portrait; false when the
    // file cannot be written.
    bool writePdf(const QString& path) const;

private:
    void chooseLastYear();
    void savePdf();
    void showSummary();

    UserDialogs& dialogs_;
    YearSummary summary_;
    std::optional<YearComparison> comparison_;
    QString lastYearFile_;
    QTextBrowser* view_;
};

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "ui/summary_view.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "fileio/file_io.h"
#include "report/report_run.h"
#include "report/summary_text.h"
#include "ui/qt_text.h"

namespace pelka {
namespace {

const QString kPdfFilter = QStringLiteral("PDFファイル (*.pdf)|*.pdf||");
const QString kCaption = QStringLiteral("集計");

// A row whose count equals the largest gets a 220-pixel bar; the other bars scale to it, so 30 of
// a largest 120 gives 55 pixels.
constexpr int kBarWidth = 220;  // pixels of the longest bar
const QString kThisYearColour = QStringLiteral("#3b6fb6");
const QString kLastYearColour = QStringLiteral("#a9b4c2");

QString escaped(std::u16string_view text) { return toQString(text).toHtmlEscaped(); }

QString bar(std::int64_t count, std::int64_t most, const QString& colour) {
    // No bar is drawn for a zero or negative count, or when no row has a positive count, which
    // also keeps the division below from dividing by zero.
    if (count <= 0 || most <= 0) return {};
    // Integer division can round a small share to zero, for example 1 of 1000 gives 0, so the
    // width is raised to 1 and a bar still shows.
    const int width = std::max(1, static_cast<int>(kBarWidth * count / most));
    return QStringLiteral(
               "<table cellspacing=0 cellpadding=0><tr><td width=%1 height=9 bgcolor=\"%2\"></td></tr></table>")
        .arg(width)
        .arg(colour);
}

// Each level indents by two ideographic spaces, so level 2 gives four.
QString indent(int level) { return QString(level * 2, QChar(0x3000)); }

// The largest count among the rows that are no total.
template <class Rows, class Count>
std::int64_t mostOf(const Rows& rows, Count count) {
    // Rows labelled 計 are skipped because no bar is drawn for them, so the bars scale only to the
    // rows that show one.
    std::int64_t most = 0;
    for (const auto& row : rows)
        if (row.label != u"計") most = std::max(most, count(row));
    return most;
}

QString tableHtml(const SummaryTable& table) {
    QString html =
        QStringLiteral(
            "<h3>%1</h3><table cellspacing=0 cellpadding=3 border=1 style=\"border-collapse: collapse; border-color: #c8ccd2\">")
            .arg(escaped(table.title));
    // A header cell per count column, plus an empty last column that holds each row's bar.
    html += QStringLiteral("<tr bgcolor=\"#eef1f5\"><th align=left>区分</th>");
    for (const std::u16string& column : table.columns)
        html += QStringLiteral("<th align=right>%1</th>").arg(escaped(column));
    html += QStringLiteral("<th></th></tr>");
    // The bars and their scale come from each row's last count column.
    const std::int64_t most = mostOf(table.rows, [](const SummaryRow& r) { return r.counts.back(); });
    for (const SummaryRow& row : table.rows) {
        const bool total = row.label == u"計";
        // Total rows are shaded and get an empty bar cell.
        html += total ? QStringLiteral("<tr bgcolor=\"#f6f7f9\">") : QStringLiteral("<tr>");
        html += QStringLiteral("<td>%1%2</td>").arg(indent(row.level), escaped(row.label));
        for (const std::int64_t n : row.counts) html += QStringLiteral("<td align=right>%1</td>").arg(n);
        html +=
            QStringLiteral("<td>%1</td></tr>").arg(total ? QString() : bar(row.counts.back(), most, kThisYearColour));
    }
    return html + QStringLiteral("</table>");
}

// Each row shows this year, last year and the change, then two bars, this year's above last
// year's.
QString comparedHtml(const ComparedTable& table, const YearComparison& comparison) {
    QString html =
        QStringLiteral(
            "<h3>%1</h3><table cellspacing=0 cellpadding=3 border=1 style=\"border-collapse: collapse; border-color: #c8ccd2\">")
            .arg(escaped(table.title));
    html += QStringLiteral(
                "<tr bgcolor=\"#eef1f5\"><th align=left>区分</th><th align=right>%1</th><th align=right>%2</th>"
                "<th align=right>増減</th><th></th></tr>")
                .arg(toQString(yearHeading(comparison.year, u"今回")),
                     toQString(yearHeading(comparison.lastYear, u"前年")));
    // The scale takes the larger of both years in each row, so the two bars of any row share one
    // scale.
    const std::int64_t most = mostOf(table.rows, [](const ComparedRow& r) { return std::max(r.now, r.last); });
    for (const ComparedRow& row : table.rows) {
        const bool total = row.label == u"計";
        html += total ? QStringLiteral("<tr bgcolor=\"#f6f7f9\">") : QStringLiteral("<tr>");
        const std::int64_t change = row.now - row.last;
        // A rise gets an explicit plus sign, 12 - 9 giving "+3"; a fall already carries its minus,
        // and no change shows "0".
        const QString changeText = change > 0 ? QStringLiteral("+%1").arg(change) : QString::number(change);
        html +=
            QStringLiteral("<td>%1%2</td><td align=right>%3</td><td align=right>%4</td><td align=right>%5</td>")
                .arg(indent(row.level), escaped(row.label))
                .arg(row.now)
                .arg(row.last)
                .arg(row.large ? QStringLiteral("<b><font color=\"#b3261e\">%1 大きな変化</font></b>").arg(changeText)
                               : changeText);
        html += QStringLiteral("<td>%1%2</td></tr>")
                    .arg(total ? QString() : bar(row.now, most, kThisYearColour),
                         total ? QString() : bar(row.last, most, kLastYearColour));
    }
    return html + QStringLiteral("</table>");
}

// A family that has the Japanese characters, so that a PDF carries them.
QFont japaneseFont() {
    // The listed families are tried in order; without any of them the first family that can show
    // Japanese is used, and only when there is none the default font. The size is 9 points.
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& wanted :
         {QStringLiteral("IPAexGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Yu Gothic"),
          QStringLiteral("Meiryo"), QStringLiteral("MS Gothic"), QStringLiteral("Noto Sans CJK JP")})
        if (families.contains(wanted)) return QFont(wanted, 9);
    return families.isEmpty() ? QFont() : QFont(families.first(), 9);
}

}  // namespace

CSummaryView::CSummaryView(UserDialogs& dialogs, const ReadReport& report, std::optional<std::int32_t> surveyYear,
                           const std::optional<std::array<std::int64_t, 12>>& casesPerMonth, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), summary_(summarizeReport(report)), view_(new QTextBrowser(this)) {
    // The survey year and the monthly counts are added to the summary before the first
    // showSummary, so the first view already has them.
    summary_.surveyYear = surveyYear;
    if (casesPerMonth) addCasesPerMonth(summary_, *casesPerMonth);
    view_->setObjectName(QStringLiteral("summaryText"));
    // Links in the summary are not followed when clicked, so the shown text stays in place.
    view_->setOpenLinks(false);
    auto* compare = new QPushButton(QStringLiteral("前年の報告ファイルと比べる…"), this);
    compare->setObjectName(QStringLiteral("compareLastYear"));
    auto* pdf = new QPushButton(QStringLiteral("PDFに保存…"), this);
    pdf->setObjectName(QStringLiteral("savePdf"));
    connect(compare, &QPushButton::clicked, this, &CSummaryView::chooseLastYear);
    connect(pdf, &QPushButton::clicked, this, &CSummaryView::savePdf);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compare);
    buttons->addStretch();
    buttons->addWidget(pdf);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    showSummary();
}

QString CSummaryView::html(bool forPaper) const {
    QString html = QStringLiteral("<html><body><h2>%1</h2>")
                       .arg(QStringLiteral("報告ファイルの集計（%1）")
                                .arg(toQString(yearHeading(summary_.surveyYear, u"調査年不明"))));
    // Only the printed form carries the day it was made.
    if (forPaper)
        html += QStringLiteral("<p>作成日：%1</p>").arg(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日")));
    // The comparison part appears only after chooseLastYear has set comparison_; the file name
    // follows the heading only when one is known.
    if (comparison_) {
        html += QStringLiteral("<p><b>前年（%1）との比較</b>%2</p>")
                    .arg(toQString(yearHeading(comparison_->lastYear, u"調査年不明")),
                         lastYearFile_.isEmpty() ? QString() : QStringLiteral("：") + lastYearFile_.toHtmlEscaped());
        if (comparison_->notices.empty())
            html += QStringLiteral("<p>大きな変化はありません。</p>");
        else {
            html += QStringLiteral("<ul>");
            for (const std::u16string& notice : comparison_->notices)
                html += QStringLiteral("<li><font color=\"#b3261e\">%1</font></li>").arg(escaped(notice));
            html += QStringLiteral("</ul>");
        }
    }
    if (!summary_.monthNotices.empty()) {
        html += QStringLiteral("<ul>");
        for (const std::u16string& notice : summary_.monthNotices)
            html += QStringLiteral("<li><font color=\"#b3261e\">%1</font></li>").arg(escaped(notice));
        html += QStringLiteral("</ul>");
    }
    html += QStringLiteral("<h3>病院情報</h3><table cellspacing=0 cellpadding=2>");
    for (const HospitalValue& v : summary_.hospital)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(escaped(v.label), escaped(v.value));
    html += QStringLiteral("<tr><td>症例の行</td><td>%1</td></tr><tr><td>偶発症のある症例</td><td>%2</td></tr></table>")
                .arg(summary_.cases)
                .arg(summary_.incidents);
    if (summary_.casesPerMonth) {
        // The monthly table is built like any summary table: twelve rows named 1月 to 12月, each
        // with its count, then a 計 row with their sum.
        SummaryTable months{u"月別の症例数", {u"症例数"}, {}};
        std::int64_t total = 0;
        for (std::size_t m = 0; m < 12; ++m) {
            months.rows.push_back({QString::number(m + 1).toStdU16String() + u"月", 0, {(*summary_.casesPerMonth)[m]}});
            total += (*summary_.casesPerMonth)[m];
        }
        months.rows.push_back({u"計", 0, {total}});
        html += tableHtml(months);
    }
    // A table with a matching compared table is shown in the two-year form; if the comparison has
    // fewer tables, the rest are shown in the plain form.
    for (std::size_t t = 0; t < summary_.tables.size(); ++t)
        html += comparison_ && t < comparison_->tables.size() ? comparedHtml(comparison_->tables[t], *comparison_)
                                                              : tableHtml(summary_.tables[t]);
    return html + QStringLiteral("</body></html>");
}

void CSummaryView::showSummary() {
    // The Japanese font is set before the HTML, so it is in place when the text is laid out.
    view_->document()->setDefaultFont(japaneseFont());
    view_->setHtml(html(false));
}

void CSummaryView::chooseLastYear() {
    const std::optional<QString> path =
        dialogs_.chooseFileToOpen(this, FileChoice{toQString(kReportFileFilter), QStringLiteral("txt"), {}, {}});
    if (!path) return;
    const fileio::ReadResult file = fileio::readWholeFile(fileio::toPath(path->toStdU16String()));
    // A file that cannot be read ends the comparison with a warning, and any earlier comparison
    // stays as it was.
    if (!file.ok()) {
        dialogs_.message(this, kCaption, QStringLiteral("報告ファイルを開くことができませんでした。\n%1").arg(*path),
                         MessageIcon::warning);
        return;
    }
    const ReadReport last = readReport(file.bytes);
    // A report with problems is still compared; the user is only warned, with its line breaks
    // changed from CR LF to LF for the message.
    if (!last.ok())
        dialogs_.message(
            this, kCaption,
            QStringLiteral("前年の報告ファイルに問題があります。そのまま比べます。\n\n%1")
                .arg(
                    toQString(reportProblemsText(last.problems)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
            MessageIcon::warning);
    YearSummary lastSummary = summarizeReport(last);
    // Last year's survey year comes from its file name; failing that, it is this year's minus one,
    // so survey year N gives N - 1, and it stays unknown when neither is known.
    lastSummary.surveyYear = surveyYearOfFileName(path->toStdU16String());
    if (!lastSummary.surveyYear && summary_.surveyYear) lastSummary.surveyYear = *summary_.surveyYear - 1;
    comparison_ = compareYears(summary_, lastSummary);
    lastYearFile_ = QFileInfo(*path).fileName();
    showSummary();
}

bool CSummaryView::writePdf(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // A4 portrait, 15 millimetres of margin on every side, at 300 dots per inch.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("報告ファイルの集計"));
        writer.setCreator(QStringLiteral("pelka_book"));
        QTextDocument document;
        document.setDefaultFont(japaneseFont());
        document.setHtml(html(true));
        document.print(&writer);
    }
    file.close();
    // Success needs both no file error and a non-empty file; a failed open returns false before
    // anything is written.
    return file.error() == QFileDevice::NoError && QFileInfo(path).size() > 0;
}

void CSummaryView::savePdf() {
    // The suggested name carries the survey year when it is known, and is 集計.pdf without one.
    const QString name =
        QStringLiteral("集計%1.pdf").arg(summary_.surveyYear ? QString::number(*summary_.surveyYear) : QString());
    const std::optional<QString> path =
        dialogs_.chooseFileToSave(this, FileChoice{kPdfFilter, QStringLiteral("pdf"), name, {}});
    if (!path) return;
    // Only a failed write is reported; cancelling the file choice returns quietly.
    if (!writePdf(*path))
        dialogs_.message(this, kCaption, QStringLiteral("PDFファイルを保存できませんでした。\n%1").arg(*path),
                         MessageIcon::error);
}

}  // namespace pelka

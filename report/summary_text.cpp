// SPDX-License-Identifier: MIT
#include "report/summary_text.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace pelka {
namespace {

// to_chars writes ASCII digits and a possible minus sign, which the string constructor widens one
// char at a time; 24 bytes hold any int64, which needs at most 20.
std::u16string decimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

// Only positive values get a plus sign: 5 gives "+5", 0 gives "0", and -3 gives "-3".
std::u16string signedDecimal(std::int64_t value) { return value > 0 ? u"+" + decimal(value) : decimal(value); }

// A table as cells: the header, then one line per row; column 0 is the label.
using Cells = std::vector<std::vector<std::u16string>>;

// The header row is "区分" followed by the table's columns. Each row's label is indented two spaces
// per level, so a level-1 label starts with two spaces.
Cells cellsOf(const SummaryTable& table) {
    Cells cells;
    cells.push_back({u"区分"});
    for (const std::u16string& c : table.columns) cells[0].push_back(c);
    for (const SummaryRow& row : table.rows) {
        std::vector<std::u16string> line{std::u16string(static_cast<std::size_t>(row.level) * 2, u' ') + row.label};
        for (const std::int64_t n : row.counts) line.push_back(decimal(n));
        cells.push_back(std::move(line));
    }
    return cells;
}

// Five columns: label, this year, last year, signed change, and a mark that is empty unless the
// row is large.
Cells cellsOf(const ComparedTable& table, const YearComparison& comparison) {
    Cells cells;
    cells.push_back(
        {u"区分", yearHeading(comparison.year, u"今回"), yearHeading(comparison.lastYear, u"前年"), u"増減", u""});
    for (const ComparedRow& row : table.rows)
        cells.push_back({std::u16string(static_cast<std::size_t>(row.level) * 2, u' ') + row.label, decimal(row.now),
                         decimal(row.last), signedDecimal(row.now - row.last), row.large ? u"大きな変化" : u""});
    return cells;
}

// Each column is as wide as its widest cell in display columns, header included; lines may differ
// in length, so widths grows to fit the longest.
void appendAligned(const Cells& cells, std::u16string& out) {
    std::vector<std::size_t> widths;
    for (const auto& line : cells)
        for (std::size_t c = 0; c < line.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], displayWidth(line[c]));
        }
    for (const auto& line : cells) {
        std::u16string text = u"  ";
        for (std::size_t c = 0; c < line.size(); ++c) {
            const std::u16string pad(widths[c] - displayWidth(line[c]), u' ');
            // Column 0, and the fifth column of a five-column compared table, are padded on the
            // right; every other cell is padded on the left. A cell "12" in a column 4 wide
            // becomes "  12".
            if (c == 0 || (c + 1 == line.size() && line.size() == 5))
                text += line[c] + pad;  // labels and the mark to the left
            else
                text += pad + line[c];  // numbers to the right
            if (c + 1 < line.size()) text += u"  ";
        }
        while (!text.empty() && text.back() == u' ') text.pop_back();
        out += text + u"\n";
    }
}

// Tabs inside a cell are removed so a cell can never split into two; cells are not padded.
void appendTsv(const Cells& cells, std::u16string& out) {
    for (const auto& line : cells) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            std::u16string cell = line[c];
            std::erase(cell, u'\t');
            out += (c == 0 ? u"" : u"\t") + cell;
        }
        out += u"\n";
    }
}

std::u16string heading(const YearSummary& summary) {
    return u"報告ファイルの集計（" + yearHeading(summary.surveyYear, u"調査年不明") + u"）";
}

// Text mode aligns only the labels and writes each value as it stands after them.
void appendHospital(const YearSummary& summary, bool tsv, std::u16string& out) {
    Cells cells;
    for (const HospitalValue& v : summary.hospital) cells.push_back({v.label, v.value});
    cells.push_back({u"症例の行", decimal(summary.cases)});
    cells.push_back({u"偶発症のある症例", decimal(summary.incidents)});
    out += u"病院情報\n";
    if (tsv) {
        appendTsv(cells, out);
        return;
    }
    // Labels to the left, values beside them as the report holds them.
    std::size_t width = 0;
    for (const auto& line : cells) width = std::max(width, displayWidth(line[0]));
    for (const auto& line : cells)
        out += u"  " + line[0] + std::u16string(width - displayWidth(line[0]), u' ') + u"  " + line[1] + u"\n";
}

// Order of output: heading, comparison notices, month notices, a blank line, hospital values,
// cases per month, then the tables.
std::u16string summaryAs(const YearSummary& summary, const YearComparison* comparison, bool tsv) {
    std::u16string out = heading(summary) + u"\n";
    if (comparison != nullptr) {
        out += u"前年（" + yearHeading(comparison->lastYear, u"調査年不明") + u"）との比較\n";
        if (comparison->notices.empty()) out += u"  大きな変化はありません。\n";
        for (const std::u16string& notice : comparison->notices) out += (tsv ? u"" : u"  ") + notice + u"\n";
    }
    for (const std::u16string& notice : summary.monthNotices) out += (tsv ? u"" : u"  ") + notice + u"\n";
    out += u"\n";
    appendHospital(summary, tsv, out);
    if (summary.casesPerMonth) {
        out += u"\n月別の症例数\n";
        Cells cells{{u"月", u"症例数"}};
        std::int64_t total = 0;
        // Twelve month rows, then a total row that sums them.
        for (std::size_t m = 0; m < 12; ++m) {
            cells.push_back({decimal(static_cast<std::int64_t>(m) + 1) + u"月", decimal((*summary.casesPerMonth)[m])});
            total += (*summary.casesPerMonth)[m];
        }
        cells.push_back({u"計", decimal(total)});
        tsv ? appendTsv(cells, out) : appendAligned(cells, out);
    }
    for (std::size_t t = 0; t < summary.tables.size(); ++t) {
        out += u"\n" + summary.tables[t].title + u"\n";
        // Tables are paired by index, which relies on compareYears building its tables in the
        // order of summary.tables; a table without a counterpart is shown plainly.
        const Cells cells = comparison != nullptr && t < comparison->tables.size()
                                ? cellsOf(comparison->tables[t], *comparison)
                                : cellsOf(summary.tables[t]);
        tsv ? appendTsv(cells, out) : appendAligned(cells, out);
    }
    return out;
}

}  // namespace

std::u16string yearHeading(const std::optional<std::int32_t>& year, std::u16string_view fallback) {
    return year ? decimal(*year) + u"年" : std::u16string(fallback);
}

// A low surrogate is skipped and a high surrogate counts 2, so a surrogate pair counts as one wide
// character. Other code units in the listed ranges count 2 and everything else counts 1.
std::size_t displayWidth(std::u16string_view text) {
    std::size_t width = 0;
    for (const char16_t c : text) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xD800 && c <= 0xDBFF);
        width += wide ? 2 : 1;
    }
    return width;
}

std::u16string summaryText(const YearSummary& summary, const YearComparison* comparison) {
    return summaryAs(summary, comparison, false);
}

std::u16string summaryTsv(const YearSummary& summary, const YearComparison* comparison) {
    return summaryAs(summary, comparison, true);
}

}  // namespace pelka

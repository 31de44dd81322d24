// SPDX-License-Identifier: MIT
#include "report/run_account.h"

#include <optional>
#include <string_view>
#include <utility>

#include "report/decimal_text.h"

namespace pelka {
namespace {

// How many incidents of shared patient numbers the question names; the
// account names the rest.
constexpr std::size_t kWarnedSharedNumbers = 5;

// Widens the count to int64 for appendDecimal and puts the unit straight after the digits with no
// space, so 12 with u"行" gives "12行"; callers often pass a unit ending in CR LF so that it also
// closes the line.
void appendCount(std::u16string& out, std::uint64_t count, std::u16string_view unit) {
    appendDecimal(out, static_cast<std::int64_t>(count));
    out.append(unit);
}

// What the date column held, after a line without a readable date.
void appendDateFound(std::u16string& out, const std::optional<std::u16string>& date) {
    // An absent value means no date text was kept for this line, so nothing is added. An empty
    // string is reported as a blank column, and any other text is quoted as it stood.
    if (!date) return;
    if (date->empty()) {
        out.append(u"　手術日は空欄");
        return;
    }
    out.append(u"　手術日「");
    out.append(*date);
    out.append(u"」");
}

// `dates`, when given, holds what the date column held on the first lines.
void appendEntries(std::u16string& out, const std::vector<AccountEntry>& entries, std::u16string_view fileName,
                   const UndatedDates* dates = nullptr) {
    // Lists at most kListedEntries lines and sums up the rest: with 130 entries, 100 lines are
    // written and then "ほか 30件".
    const std::size_t shown = std::min(entries.size(), kListedEntries);
    for (std::size_t k = 0; k < shown; ++k) {
        out.append(u"    ");
        out.append(fileName);
        // The file name goes straight before the line number, giving "偶発症ファイル 4行目"; for the case
        // file it is empty, which gives "4行目".
        appendDecimal(out, static_cast<std::int64_t>(entries[k].line));
        out.append(u"行目");
        // -1 marks a file without a patient number column, so the number is left out instead of
        // being shown as -1.
        if (entries[k].patientNumber >= 0) {
            out.append(u"　患者番号 ");
            appendDecimal(out, entries[k].patientNumber);
        }
        // Dates pair with entries by position k, so they fit only while `dates` holds the dates of
        // the first entries in order. An entry past its end gets no date.
        if (dates != nullptr && k < dates->size()) appendDateFound(out, (*dates)[k]);
        out.append(u"\r\n");
    }
    if (entries.size() > shown) {
        out.append(u"    ほか ");
        appendCount(out, entries.size() - shown, u"件\r\n");
    }
}

// One indented "除外：" line: the label, a space, then the count and its unit.
void appendLeftOut(std::u16string& out, std::u16string_view what, std::uint64_t count, std::u16string_view unit) {
    out.append(u"  除外：");
    out.append(what);
    out.push_back(u' ');
    appendCount(out, count, unit);
    out.append(u"\r\n");
}

// An empty list writes nothing at all, so no heading with a zero count ever appears; otherwise the
// heading carries entries.size() and the entries follow.
void appendListed(std::u16string& out, std::u16string_view what, const std::vector<AccountEntry>& entries,
                  std::u16string_view unit, std::u16string_view fileName, const UndatedDates* dates = nullptr) {
    if (entries.empty()) return;
    appendLeftOut(out, what, entries.size(), unit);
    appendEntries(out, entries, fileName, dates);
}

// "患者番号 3　偶発症ファイル 4行目 → 患者リストファイル 5行目に記入（同じ患者番号の行：9行目）"
void appendSharedNumber(std::u16string& out, const SharedNumberEntry& entry) {
    // Each part ends with the next label in its unit, so the whole incident fits on one line
    // closed by "）" and CR LF.
    out.append(u"患者番号 ");
    appendDecimal(out, entry.patientNumber);
    out.append(u"　偶発症ファイル ");
    appendCount(out, entry.incidentLine, u"行目 → 患者リストファイル ");
    appendCount(out, entry.caseLine, u"行目に記入（同じ患者番号の行：");
    // otherLines holds at most kListedOtherLines line numbers, joined by the ideographic comma.
    for (std::size_t k = 0; k < entry.otherLines.size(); ++k) {
        if (k > 0) out.append(u"、");
        appendCount(out, entry.otherLines[k], u"行目");
    }
    // otherCount counts every other case of the number, so the excess over the listed ones follows
    // "ほか": 8 others with 5 listed adds " ほか 3行".
    if (entry.otherCount > entry.otherLines.size()) {
        out.append(u" ほか ");
        appendCount(out, entry.otherCount - entry.otherLines.size(), u"行");
    }
    out.append(u"）\r\n");
}

// The first `most` of the incidents of shared numbers, each after `indent`.
void appendSharedNumbers(std::u16string& out, const RunAccount& account, std::size_t most, std::u16string_view indent) {
    // The vector keeps only the first incidents, but the remainder is taken from
    // sharedNumberIncidentCount, which counts all of them. With most = 5 and 12 incidents, 5 lines
    // are written and then "ほか 7件".
    const std::size_t shown = std::min(most, account.sharedNumberIncidents.size());
    for (std::size_t k = 0; k < shown; ++k) {
        out.append(indent);
        appendSharedNumber(out, account.sharedNumberIncidents[k]);
    }
    if (account.sharedNumberIncidentCount > shown) {
        out.append(indent);
        out.append(u"ほか ");
        appendCount(out, account.sharedNumberIncidentCount - shown, u"件\r\n");
    }
}

// The incidents of a separate file that hold no patient number or no value
// that a code row takes.
void appendUnreadIncidents(std::u16string& out, const RunAccount& account) {
    const IncidentFileReading& file = account.incidentFile;
    // These counts exist only for a separate incident file; when incidents come from the case
    // file's own columns, or none were unread, the line is skipped.
    if (!account.separateIncidentFile || file.unread == 0) return;
    out.append(u"  患者番号か偶発症の項目を読めない偶発症 ");
    appendCount(out, file.unread, u"件（偶発症ファイルの ");
    appendCount(out, file.incidents, u"件のうち）\r\n");
}

// An incident file that looks unread, with its likely causes.
void appendUnreadIncidentFile(std::u16string& out, const RunAccount& account) {
    // The same test RunAccount uses: a separate file whose counts look unread or whose bytes gave
    // a cause. The heading is chosen in order: no incident read, then more than half unread, then
    // counts that look fine.
    if (!account.incidentFileLooksUnread()) return;
    const IncidentFileReading& file = account.incidentFile;
    if (file.incidents == 0) {
        out.append(u"・偶発症ファイルから偶発症を1件も読み込めませんでした（ファイルは ");
        appendCount(out, file.lines, u"行）\r\n");
    } else if (file.looksUnread()) {
        out.append(u"・偶発症ファイルの偶発症 ");
        appendCount(out, file.incidents, u"件のうち ");
        appendCount(out, file.unread, u"件は、患者番号か偶発症の項目を読めません\r\n");
    } else {
        out.append(u"・偶発症ファイルが設定どおりに読めていないようです（偶発症 ");
        appendCount(out, file.incidents, u"件を読み込みました）\r\n");
    }
    if (account.incidentFileCauses.empty()) {
        out.append(u"  原因はファイルからは分かりませんでした。\r\n");
    } else {
        out.append(u"  考えられる原因：\r\n");
        for (const std::u16string& cause : account.incidentFileCauses) {
            out.append(u"  ・");
            out.append(cause);
            out.append(u"\r\n");
        }
    }
    // With no incident read, a year that truly had none is also possible, so the message closes by
    // saying that case needs no change.
    if (file.incidents == 0) out.append(u"  偶発症が本当に1件もない年なら、このままで構いません。\r\n");
}

// Line numbers carry a file label only when incidents come from a separate file; otherwise they
// are the case file's own and get no prefix.
std::u16string_view incidentFileName(const RunAccount& account) {
    return account.separateIncidentFile ? u"偶発症ファイル " : u"";
}

// Behind `to`, with their lines moved on by `lineOffset`; taken whole when
// `to` is empty, as it is for the first piece.
void appendMoved(std::vector<AccountEntry>& to, std::vector<AccountEntry>&& from, std::uint64_t lineOffset) {
    for (AccountEntry& e : from) e.line += lineOffset;
    if (to.empty())
        to = std::move(from);
    else
        to.insert(to.end(), from.begin(), from.end());
}

// `none` has no name and yields an empty string; formText handles that case before it gets here.
std::u16string_view encodingName(FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::cp932: return u"Shift-JIS";
        case FileEncoding::utf16le: return u"UTF-16";
        case FileEncoding::utf8: return u"UTF-8";
        case FileEncoding::none: break;
    }
    return u"";
}

// The choice of 「データファイルの文字コード」 as the settings window names it.
std::u16string settingName(DataEncoding setting) {
    // A value outside the three known choices is shown by its raw number in parentheses, so even a
    // broken setting shows in the text.
    switch (setting) {
        case DataEncoding::cp932: return u"「SJIS」";
        case DataEncoding::utf16le: return u"「Unicode」";
        case DataEncoding::utf8: return u"「UTF-8」";
    }
    std::u16string name = u"（値 ";
    appendDecimal(name, static_cast<std::int32_t>(setting));
    name.append(u"）");
    return name;
}

}  // namespace

// An empty delimiter is named as a comma, a tab is named in words, and any other delimiter is
// shown as itself in brackets.
std::u16string delimiterName(std::u16string_view delimiter) {
    if (delimiter.empty()) delimiter = u",";
    std::u16string name = u"「";
    name.append(delimiter == u"\t" ? std::u16string_view(u"タブ") : delimiter);
    name.append(u"」");
    return name;
}

// When no encoding could read the file, a single line names the setting that failed and returns
// early, because there are no delimiter or line ends to report.
std::u16string formText(const DecidedForm& decided, std::u16string_view lead) {
    const FileForm& form = decided.form;
    std::u16string out(lead);
    if (form.encoding == FileEncoding::none) {
        out.append(u"設定の文字コード");
        out.append(settingName(decided.setting));
        out.append(u"では読めないため、行を読みませんでした\r\n");
        return out;
    }
    out.append(encodingName(form.encoding));
    if (form.markBytes > 0) out.append(u"（BOM付き）");
    out.append(u"、区切り文字");
    out.append(delimiterName(form.delimiter));
    // Every value other than LF is reported as CR LF.
    out.append(form.lineEnds == LineEnds::lf ? u"、行末 LF" : u"、行末 CR LF");
    if (decided.seen.quotedFields) out.append(u"、引用符（\"）で囲まれた値あり");
    out.append(u"\r\n");
    // Names both the setting that was passed over and the encoding the BOM chose.
    if (decided.markOverridesSetting()) {
        out.append(u"    ファイルの先頭にBOMがあるため、設定の文字コード");
        out.append(settingName(decided.setting));
        out.append(u"ではなく");
        out.append(encodingName(form.encoding));
        out.append(u"で読みました\r\n");
    }
    if (decided.seen.tabsForDelimiter) {
        out.append(u"    1行目に");
        out.append(delimiterName(decided.settingDelimiter));
        out.append(u"がなくタブがあるため、設定の区切り文字");
        out.append(delimiterName(decided.settingDelimiter));
        out.append(u"ではなくタブで区切りました\r\n");
    }
    return out;
}

// Empty and item-name lines are only counted and return from the function, so only other-year and
// undated lines go on to the incident and patient-number lists below.
void LeftOutLines::addLeftOut(const LineVerdict& verdict, std::uint64_t line) {
    using Kind = LineVerdict::Kind;
    switch (verdict.kind) {
        case Kind::kept: return;
        case Kind::empty: ++emptyLines_; return;
        case Kind::itemNames: ++itemNameLines_; return;
        case Kind::otherYear:
            ++otherYearLines_;
            // lastYearLines_ points into otherYears_. A std::map node stays in place when other
            // years are inserted, so the pointer stays valid, and operator[] starts a new year at
            // 0.
            if (lastYearLines_ == nullptr || verdict.year != lastYear_) {
                lastYear_ = verdict.year;
                lastYearLines_ = &otherYears_[verdict.year];
            }
            ++*lastYearLines_;
            break;
        case Kind::noDate: undated_.push_back({line, verdict.patientNumber}); break;
    }
    if (verdict.carriesIncident) incidents_.push_back({line, verdict.patientNumber});
    if (keepNumbers_) numbers_.push_back(verdict.patientNumber);
}

// Rvalue-qualified because it moves the piece's vectors out; the object must not be used
// afterwards. Counters are added to the account and per-year counts are merged by year.
void LeftOutLines::addTo(RunAccount& account, std::uint64_t lineOffset, std::vector<std::int32_t>& numbers) && {
    account.itemNameLines += itemNameLines_;
    account.emptyLines += emptyLines_;
    account.otherYearLines += otherYearLines_;
    for (const auto& [year, lines] : otherYears_) account.otherYears[year] += lines;
    // The dates of the file's first undated lines: a piece's follow those of
    // the pieces before it only when all of theirs are there.
    if (account.undatedDates.size() == account.undatedLines.size()) {
        // Stops at kListedEntries: a first piece with 150 undated lines stores 100 dates, the
        // sizes then differ (100 against 150), and later pieces add none.
        for (auto& date : undatedDates_) {
            if (account.undatedDates.size() >= kListedEntries) break;
            account.undatedDates.push_back(std::move(date));
        }
    }
    // The dates are moved before the lines, so the size check above compares only the totals of
    // earlier pieces.
    appendMoved(account.undatedLines, std::move(undated_), lineOffset);
    appendMoved(account.incidentsOfOtherYears, std::move(incidents_), lineOffset);
    // The kept patient numbers are appended in the order the pieces are added.
    numbers.insert(numbers.end(), numbers_.begin(), numbers_.end());
}

// std::map iterates in ascending key order, so the earliest year comes first; the text is empty
// when no other year was found.
std::u16string otherYearsText(const RunAccount& account) {
    std::u16string text;
    for (const auto& [year, lines] : account.otherYears) {
        if (!text.empty()) text.append(u"、");
        appendDecimal(text, year);
        text.append(u"年 ");
        appendCount(text, lines, u"行");
    }
    return text;
}

// Case file first, then incidents. A left-out category appears only when its count or list is not
// zero or empty.
std::u16string accountText(const RunAccount& account) {
    std::u16string out = u"読み込みの記録\r\n";
    out.append(u"患者リストファイル：");
    appendCount(out, account.linesRead, u"行を読み込みました\r\n");
    if (account.caseFileForm) out.append(formText(*account.caseFileForm, u"  読み方："));
    if (account.itemNameLines > 0) appendLeftOut(out, u"項目名の行", account.itemNameLines, u"行");
    if (account.emptyLines > 0) appendLeftOut(out, u"空の行", account.emptyLines, u"行");
    if (account.otherYearLines > 0) {
        out.append(u"  除外：他の年の症例 ");
        appendCount(out, account.otherYearLines, u"行（");
        out.append(otherYearsText(account));
        out.append(u"）\r\n");
    }
    // Undated lines are case-file lines, so they get no file label, and they get their dates by
    // position from undatedDates.
    appendListed(out, u"手術日を読めない行", account.undatedLines, u"行", u"", &account.undatedDates);
    appendDecimal(out, account.year);
    out.append(u"年の症例：");
    appendCount(out, account.casesOfYear, u"件\r\n");

    out.append(u"偶発症：");
    appendCount(out, account.incidentsRead, u"件を読み込み、");
    appendCount(out, account.incidentsWritten, u"件を報告に記入しました\r\n");
    // The incident file's reading is shown only for a separate file that has a decided form.
    if (account.separateIncidentFile && account.incidentFileForm)
        out.append(formText(*account.incidentFileForm, u"  偶発症ファイルの読み方："));
    const std::u16string_view fileName = incidentFileName(account);
    appendListed(out, u"症例が他の年か手術日を読めない偶発症", account.incidentsOfOtherYears, u"件", fileName);
    appendListed(out, u"その患者番号の症例がない偶発症", account.incidentsWithoutCase, u"件", fileName);
    appendListed(out, u"同じ症例の2件目以降の偶発症", account.secondIncidents, u"件", fileName);
    if (account.sharedNumberIncidentCount > 0) {
        out.append(u"  同じ患者番号の症例が複数ある偶発症 ");
        appendCount(out, account.sharedNumberIncidentCount, u"件（患者リストファイルで先の症例に記入）\r\n");
        // The full account lists up to kListedEntries shared-number incidents; the warning shows
        // only kWarnedSharedNumbers.
        appendSharedNumbers(out, account, kListedEntries, u"    ");
    }
    appendUnreadIncidents(out, account);
    return out;
}

// Returns an empty string when needsDecision is false, which tells the caller there is nothing to
// ask.
std::u16string warningText(const RunAccount& account) {
    if (!account.needsDecision()) return {};
    std::u16string out;
    // The opening sentence appears only when data is left out; a warning about shared numbers
    // alone starts with its own explanation.
    if (account.leavesDataOut()) out.append(u"次のデータは報告に入りません。\r\n");
    if (!account.undatedLines.empty()) {
        out.append(u"・手術日を読めない行：");
        appendCount(out, account.undatedLines.size(), u"行\r\n");
    }
    if (!account.incidentsWithoutCase.empty()) {
        out.append(u"・その患者番号の症例がない偶発症：");
        appendCount(out, account.incidentsWithoutCase.size(), u"件\r\n");
    }
    if (!account.secondIncidents.empty()) {
        out.append(u"・同じ症例の2件目以降の偶発症：");
        appendCount(out, account.secondIncidents.size(), u"件\r\n");
    }
    appendUnreadIncidentFile(out, account);
    if (account.sharedNumberIncidentCount > 0) {
        out.append(
            u"同じ患者番号の症例が複数あるため、次の偶発症は患者リストファイルで先にある症例に記入しました。"
            u"別の手術の偶発症であれば、患者リストファイルでその手術の行を先にしてください。\r\n");
        appendSharedNumbers(out, account, kWarnedSharedNumbers, u"・");
    }
    // The warning gives only counts, so it closes by pointing to the account for line and patient
    // numbers.
    out.append(u"行番号と患者番号は読み込みの記録にあります。\r\n");
    return out;
}

}  // namespace pelka

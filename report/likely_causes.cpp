// SPDX-License-Identifier: MIT
#include "report/likely_causes.h"

#include <algorithm>

#include "datafiles/data_file_reader.h"
#include "report/decimal_text.h"
#include "text/cp932.h"

namespace pelka {
namespace {

// CP932 text never holds a zero byte; UTF-16 text of digits, commas and
// letters holds one in every other byte.
bool looksLikeUtf16(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return true;
    const auto zeros = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\0'));
    return head.size() >= 2 && zeros * 8 >= head.size();
}

// Well-formed UTF-8 with at least one character beyond ASCII, a mark left
// out; a character cut by the head's end is no fault. CP932 text beyond
// ASCII is almost never well-formed UTF-8: its second bytes run below 80.
bool looksLikeUtf8(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    bool beyondAscii = false;
    for (std::size_t i = 0; i < head.size();) {
        const auto lead = static_cast<unsigned char>(head[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == head.size()) return beyondAscii;  // cut by the head's end
            if ((static_cast<unsigned char>(head[i + k]) & 0xC0) != 0x80) return false;
        }
        beyondAscii = true;
        i += length;
    }
    return beyondAscii;
}

bool beyondAscii(std::string_view head) {
    return std::any_of(head.begin(), head.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// What the head's bytes look like, as the settings name it.
enum class Looks { utf16, utf8, cp932, ascii };

Looks looksOf(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) return Looks::utf8;
    if (looksLikeUtf16(head)) return Looks::utf16;
    if (looksLikeUtf8(head)) return Looks::utf8;
    return beyondAscii(head) ? Looks::cp932 : Looks::ascii;
}

// The setting's encoding against what the file looks like; a file whose
// mark named its encoding is read in it and never comes here.
std::u16string encodingCause(Looks looks, FileEncoding encoding) {
    std::u16string_view file;
    std::u16string_view setting;
    switch (encoding) {
        case FileEncoding::cp932:
            setting = u"「SJIS」";
            if (looks == Looks::utf16) file = u"Unicode（UTF-16）";
            if (looks == Looks::utf8) file = u"UTF-8";
            break;
        case FileEncoding::utf16le:
            setting = u"「Unicode」";
            if (looks != Looks::utf16) file = looks == Looks::utf8 ? u"UTF-8" : u"Shift-JIS";
            break;
        case FileEncoding::utf8:
            setting = u"「UTF-8」";
            if (looks == Looks::utf16) file = u"Unicode（UTF-16）";
            if (looks == Looks::cp932) file = u"Shift-JIS";
            break;
        case FileEncoding::none: break;
    }
    if (file.empty()) return {};
    std::u16string cause = u"ファイルは";
    cause.append(file);
    cause.append(u"のようですが、設定の文字コードは");
    cause.append(setting);
    cause.append(u"です。");
    return cause;
}

constexpr std::size_t kFirstLines = 5;

// The first lines of the head, split at any line end.
std::vector<std::u16string> firstLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (lines.size() < kFirstLines && start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(u"\r\n", end);
    }
    return lines;
}

// The text of the head in the encoding it looks like, whatever it is read in,
// so that its separators can be counted; ASCII reads alike in CP932 and UTF-8.
std::u16string lookedAtText(std::string_view head, Looks looks, const FileForm& form) {
    FileForm as;
    as.encoding = looks == Looks::utf16  ? FileEncoding::utf16le
                  : looks == Looks::utf8 ? FileEncoding::utf8
                                         : FileEncoding::cp932;
    if (as.encoding == form.encoding) as.markBytes = form.markBytes;
    if (as.encoding == FileEncoding::utf16le && head.starts_with("\xFF\xFE")) as.markBytes = 2;
    return headText(head, as);
}

std::u16string_view shownDelimiter(std::u16string_view delimiter) { return delimiter.empty() ? u"," : delimiter; }

// A first line that the delimiter does not split while another separator
// abounds in the first lines.
std::u16string otherDelimiterCause(const std::vector<std::u16string>& lines, std::u16string_view delimiter) {
    if (lines.empty() || splitFields(lines.front(), shownDelimiter(delimiter)).size() > 1) return {};
    struct Candidate {
        char16_t unit;
        std::u16string_view name;
    };
    for (const Candidate& c :
         {Candidate{u'\t', u"タブ"}, Candidate{u';', u"セミコロン（;）"}, Candidate{u',', u"カンマ（,）"}}) {
        if (std::u16string_view(&c.unit, 1) == shownDelimiter(delimiter)) continue;
        std::ptrdiff_t count = 0;
        for (const std::u16string& line : lines) count += std::count(line.begin(), line.end(), c.unit);
        if (count < 2) continue;
        std::u16string cause = u"1行目が設定の区切り文字";
        cause.append(delimiterName(delimiter));
        cause.append(u"で分かれず、最初の行に");
        cause.append(c.name);
        cause.append(u"が");
        appendDecimal(cause, count);
        cause.append(u"個あります。設定の「CSVファイルの区切り文字」を確かめてください。");
        return cause;
    }
    return {};
}

// A quoted value opened and never closed runs on to the end of the file,
// taking every later line with it. The quote opens a field (first in a line
// or right after the delimiter) and closes at a quote followed by the
// delimiter or a line end; "" inside stands for one quote. Where the head
// is not the whole file, a value still open at its end counts only when
// it runs on for kLongOpenValue units, far longer than any remark.
constexpr std::size_t kLongOpenValue = 4096;

std::u16string unclosedQuoteCause(std::u16string_view text, std::u16string_view delimiter, bool wholeFile) {
    const auto endsField = [&](std::size_t at) {
        return at == text.size() || text[at] == u'\r' || text[at] == u'\n' ||
               text.substr(at, delimiter.size()) == delimiter;
    };
    std::size_t line = 1;
    bool fieldStart = true;
    for (std::size_t i = 0; i < text.size();) {
        if (fieldStart && text[i] == u'"') {
            std::size_t at = i + 1;
            for (;; ++at) {
                at = text.find(u'"', at);
                if (at == std::u16string_view::npos) break;
                if (at + 1 < text.size() && text[at + 1] == u'"') {
                    ++at;
                    continue;
                }
                if (endsField(at + 1)) break;
            }
            if (at == std::u16string_view::npos) {
                if (!wholeFile && text.size() - i < kLongOpenValue) return {};
                std::u16string cause;
                appendDecimal(cause, static_cast<std::int64_t>(line));
                cause.append(
                    u"行目に、引用符（\"）で始まって閉じていない値があります。そこから後ろはすべてその値として"
                    u"読まれます。ファイルのその引用符を確かめてください。");
                return cause;
            }
            line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                        text.begin() + static_cast<std::ptrdiff_t>(at), u'\n'));
            i = at + 1;
            fieldStart = false;
            continue;
        }
        if (text[i] == u'\n') ++line;
        if (text[i] == u'\n' || text[i] == u'\r') {
            fieldStart = true;
            ++i;
        } else if (text.substr(i, delimiter.size()) == delimiter) {
            fieldStart = true;
            i += delimiter.size();
        } else {
            fieldStart = false;
            ++i;
        }
    }
    return {};
}

}  // namespace

std::vector<std::u16string> fileCauses(DataFileRole role, std::string_view head, const DecidedForm& decided) {
    std::vector<std::u16string> causes;
    if (head.empty()) {
        causes.push_back(role == DataFileRole::caseFile
                             ? u"ファイルが空です。患者リストファイルの選択を確かめてください。"
                             : u"ファイルが空です。偶発症ファイルの選択を確かめてください。");
        return causes;
    }
    const FileForm& form = decided.form;
    const Looks looks = looksOf(head);
    if (form.markBytes == 0) {
        if (std::u16string cause = encodingCause(looks, form.encoding); !cause.empty())
            causes.push_back(std::move(cause));
    }
    if (form.encoding != FileEncoding::none) {
        const std::string_view start = head.substr(0, 4096);
        const std::vector<std::u16string> lines = firstLines(lookedAtText(start, looks, form));
        if (std::u16string cause = otherDelimiterCause(lines, form.delimiter); !cause.empty())
            causes.push_back(std::move(cause));
        const bool wholeFile = head.size() < kLikelyCauseHeadBytes;
        if (std::u16string cause = unclosedQuoteCause(headText(head, form), shownDelimiter(form.delimiter), wholeFile);
            !cause.empty())
            causes.push_back(std::move(cause));
    }
    return causes;
}

std::vector<std::u16string> likelyCauses(std::string_view head, const DecidedForm& decided, const RunAccount& account) {
    std::vector<std::u16string> causes = fileCauses(DataFileRole::caseFile, head, decided);
    if (head.empty()) return causes;
    if (account.casesOfYear == 0 && account.otherYearLines > 0) {
        std::u16string cause = u"手術日がすべて他の年です（";
        cause.append(otherYearsText(account));
        cause.append(u"）。作成する報告ファイルの年を確かめてください。");
        causes.push_back(std::move(cause));
    }
    if (causes.empty() && !account.undatedLines.empty())
        causes.push_back(u"どの行の手術日も読めません。設定の「患者データ順」で手術日の列を確かめてください。");
    return causes;
}

std::vector<std::u16string> incidentFileCauses(std::string_view head, DataEncoding dataEncoding,
                                               std::u16string_view delimiter, const IncidentFileReading& reading) {
    std::vector<std::u16string> causes =
        fileCauses(DataFileRole::incidentFile, head, decideFileForm(head, dataEncoding, delimiter));
    if (!causes.empty() || !reading.looksUnread() || reading.incidents == 0) return causes;
    if (reading.withoutNumber == reading.incidents)
        causes.push_back(
            u"どの行の患者番号も読めません。設定の「偶発症データ順」で「対応患者番号」の列を確かめてください。");
    else if (reading.withoutCode == reading.incidents)
        causes.push_back(
            u"どの行の偶発症の項目も設定の対応文字列と一致しません。設定の「偶発症データ順」で列の順を確かめてください。");
    return causes;
}

std::vector<std::u16string> likelyCauses(std::string_view head, DataEncoding dataEncoding,
                                         std::u16string_view delimiter, const RunAccount& account) {
    return likelyCauses(head, decideFileForm(head, dataEncoding, delimiter), account);
}

std::u16string emptyYearText(const RunAccount& account, const std::vector<std::u16string>& causes) {
    std::u16string text;
    appendDecimal(text, account.year);
    text.append(u"年の症例が1件もありません（患者リストファイル ");
    appendDecimal(text, static_cast<std::int64_t>(account.linesRead));
    text.append(u"行）。\r\n");
    if (causes.empty()) {
        text.append(u"原因はファイルからは分かりませんでした。\r\n");
    } else {
        text.append(u"考えられる原因：\r\n");
        for (const std::u16string& cause : causes) {
            text.append(u"・");
            text.append(cause);
            text.append(u"\r\n");
        }
    }
    return text;
}

}  // namespace pelka

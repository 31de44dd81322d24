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

bool endsLinesInLfOnly(std::string_view head) {
    return head.find('\n') != std::string_view::npos && head.find("\r\n") == std::string_view::npos;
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

std::u16string utf16Text(std::string_view head) {
    std::u16string text;
    for (std::size_t i = head.starts_with("\xFF\xFE") ? 2 : 0; i + 1 < head.size(); i += 2)
        text.push_back(
            static_cast<char16_t>(static_cast<unsigned char>(head[i]) | static_cast<unsigned char>(head[i + 1]) << 8));
    return text;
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
    for (const Candidate& c : {Candidate{u'\t', u"タブ"}, Candidate{u';', u"セミコロン（;）"}}) {
        std::ptrdiff_t count = 0;
        for (const std::u16string& line : lines) count += std::count(line.begin(), line.end(), c.unit);
        if (count < 2) continue;
        std::u16string cause = u"1行目が設定の区切り文字「";
        cause.append(shownDelimiter(delimiter));
        cause.append(u"」で分かれず、最初の行に");
        cause.append(c.name);
        cause.append(u"が");
        appendDecimal(cause, count);
        cause.append(u"個あります。設定の「CSVファイルの区切り文字」を確かめてください。");
        return cause;
    }
    return {};
}

}  // namespace

std::vector<std::u16string> fileCauses(DataFileRole role, std::string_view head, DataEncoding dataEncoding,
                                       std::u16string_view delimiter) {
    std::vector<std::u16string> causes;
    if (head.empty()) {
        causes.push_back(role == DataFileRole::caseFile
                             ? u"ファイルが空です。患者リストファイルの選択を確かめてください。"
                             : u"ファイルが空です。偶発症ファイルの選択を確かめてください。");
        return causes;
    }
    const bool utf16 = looksLikeUtf16(head);
    if (dataEncoding == DataEncoding::cp932 && utf16)
        causes.push_back(u"ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。");
    if (dataEncoding == DataEncoding::utf16le && !utf16 && !head.empty())
        causes.push_back(u"ファイルはShift-JISのようですが、設定の文字コードは「Unicode」です。");
    if (dataEncoding == DataEncoding::cp932 && !utf16 && endsLinesInLfOnly(head))
        causes.push_back(
            u"行末がLFだけです。Shift-JISのファイルは行末がCR LFでなければ行に分かれません。"
            u"ファイルをCR LFで保存し直してください。");
    if (dataEncoding == DataEncoding::cp932 || dataEncoding == DataEncoding::utf16le) {
        const std::string_view start = head.substr(0, 4096);
        const std::vector<std::u16string> lines = firstLines(utf16 ? utf16Text(start) : text::decodeCp932(start));
        if (std::u16string cause = otherDelimiterCause(lines, delimiter); !cause.empty())
            causes.push_back(std::move(cause));
    }
    return causes;
}

std::vector<std::u16string> likelyCauses(std::string_view head, DataEncoding dataEncoding,
                                         std::u16string_view delimiter, const RunAccount& account) {
    std::vector<std::u16string> causes = fileCauses(DataFileRole::caseFile, head, dataEncoding, delimiter);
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
    std::vector<std::u16string> causes = fileCauses(DataFileRole::incidentFile, head, dataEncoding, delimiter);
    if (!causes.empty() || !reading.looksUnread() || reading.incidents == 0) return causes;
    if (reading.withoutNumber == reading.incidents)
        causes.push_back(
            u"どの行の患者番号も読めません。設定の「偶発症データ順」で「対応患者番号」の列を確かめてください。");
    else if (reading.withoutCode == reading.incidents)
        causes.push_back(
            u"どの行の偶発症の項目も設定の対応文字列と一致しません。設定の「偶発症データ順」で列の順を確かめてください。");
    return causes;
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

#include "report/likely_causes.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace pelka {
namespace {

std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// The first words of each cause found, in order.
std::vector<std::string> causesOf(std::string_view head, DataEncoding encoding, std::u16string_view delimiter,
                                  const RunAccount& account = {}) {
    std::vector<std::string> found;
    for (const std::u16string& cause : likelyCauses(head, encoding, delimiter, account))
        found.push_back(text::toUtf8(cause.substr(0, cause.find(u'、'))));
    return found;
}

TEST(LikelyCauses, AreReadFromTheFilesOwnBytes) {
    const std::u16string lines = u"患者番号,手術日\r\n1,2025/4/1\r\n";
    const std::string sjis = text::encodeCp932(lines);
    std::string lfOnly = text::encodeCp932(u"患者番号,手術日\n1,2025/4/1\n");
    const struct {
        const char* name;
        std::string head;
        DataEncoding encoding;
        std::u16string_view delimiter;
        std::vector<std::string> causes;
    } cases[] = {
        {"a good Shift-JIS file", sjis, DataEncoding::cp932, u",", {}},
        {"a good UTF-16 file", utf16le(lines), DataEncoding::utf16le, u",", {}},
        {"UTF-16 read as SJIS", utf16le(lines), DataEncoding::cp932, u",", {"ファイルはUnicode（UTF-16）のようですが"}},
        {"UTF-16 without its mark read as SJIS",
         utf16le(lines).substr(2),
         DataEncoding::cp932,
         u",",
         {"ファイルはUnicode（UTF-16）のようですが"}},
        {"Shift-JIS read as UTF-16", sjis, DataEncoding::utf16le, u",", {"ファイルはShift-JISのようですが"}},
        {"Shift-JIS ending its lines in LF only",
         lfOnly,
         DataEncoding::cp932,
         u",",
         {"行末がLFだけです。Shift-JISのファイルは行末がCR LFでなければ行に分かれません。ファイルをCR LFで保存し直してください。"}},
        {"TABs",
         text::encodeCp932(u"患者番号\t手術日\t年齢\r\n"),
         DataEncoding::cp932,
         u",",
         {"1行目が設定の区切り文字「,」で分かれず"}},
        {"semicolons",
         text::encodeCp932(u"患者番号;手術日;年齢\r\n"),
         DataEncoding::cp932,
         u",",
         {"1行目が設定の区切り文字「,」で分かれず"}},
        {"one TAB in a text is no separator",
         text::encodeCp932(u"患者番号\t手術日\r\n"),
         DataEncoding::cp932,
         u",",
         {}},
        {"TABs that are the delimiter",
         text::encodeCp932(u"患者番号\t手術日\t年齢\r\n"),
         DataEncoding::cp932,
         u"\t",
         {}},
        {"an empty file",
         "",
         DataEncoding::cp932,
         u",",
         {"ファイルが空です。患者リストファイルの選択を確かめてください。"}},
    };
    for (const auto& c : cases) EXPECT_EQ(causesOf(c.head, c.encoding, c.delimiter), c.causes) << c.name;
}

TEST(LikelyCauses, NameTheOtherYearsFoundOrTheDateColumn) {
    RunAccount account;
    account.year = 2025;
    account.otherYearLines = 5;
    account.otherYears = {{2023, 2}, {2024, 3}};
    const std::string good = text::encodeCp932(u"1,2024/4/1\r\n");
    EXPECT_EQ(likelyCauses(good, DataEncoding::cp932, u",", account),
              std::vector<std::u16string>{
                  u"手術日がすべて他の年です（2023年 2行、2024年 3行）。作成する報告ファイルの年を確かめてください。"});

    RunAccount undated;
    undated.undatedLines = {{1, 1}};
    EXPECT_EQ(likelyCauses(good, DataEncoding::cp932, u",", undated),
              std::vector<std::u16string>{
                  u"どの行の手術日も読めません。設定の「患者データ順」で手術日の列を確かめてください。"});
    EXPECT_EQ(causesOf(utf16le(u"1,2024/4/1\r\n"), DataEncoding::cp932, u",", undated),
              std::vector<std::string>{"ファイルはUnicode（UTF-16）のようですが"})
        << "a cause in the bytes explains the unreadable dates";
}

// The incident file's causes come from its own bytes first; only when they
// show none, and most incidents could not be read, from how they failed.
TEST(LikelyCauses, OfAnIncidentFileAreItsOwn) {
    EXPECT_EQ(fileCauses(DataFileRole::incidentFile, "", DataEncoding::cp932, u","),
              std::vector<std::u16string>{u"ファイルが空です。偶発症ファイルの選択を確かめてください。"});
    const std::string good = text::encodeCp932(u"1,A: 危機的偶発症\r\n");
    const auto reading = [](std::uint64_t incidents, std::uint64_t withoutNumber, std::uint64_t withoutCode) {
        return IncidentFileReading{incidents + 1, incidents, withoutNumber, withoutCode,
                                   std::max(withoutNumber, withoutCode)};
    };
    const std::u16string noNumber =
        u"どの行の患者番号も読めません。設定の「偶発症データ順」で「対応患者番号」の列を確かめてください。";
    const std::u16string noCode =
        u"どの行の偶発症の項目も設定の対応文字列と一致しません。設定の「偶発症データ順」で列の順を確かめてください。";
    const struct {
        const char* name;
        std::string head;
        IncidentFileReading reading;
        std::vector<std::u16string> causes;
    } cases[] = {
        {"no number anywhere", good, reading(3, 3, 0), {noNumber}},
        {"no code anywhere", good, reading(3, 0, 3), {noCode}},
        {"most unread, of both kinds", good, reading(4, 3, 2), {}},
        {"half unread", good, reading(4, 2, 2), {}},
        {"no incident at all", good, reading(0, 0, 0), {}},
        {"the bytes tell first",
         utf16le(u"1,A\r\n"),
         reading(3, 3, 3),
         {u"ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。"}},
        {"the bytes tell however the counts look",
         utf16le(u"1,A\r\n"),
         reading(3, 0, 0),
         {u"ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(incidentFileCauses(c.head, DataEncoding::cp932, u",", c.reading), c.causes) << c.name;
}

}  // namespace
}  // namespace pelka

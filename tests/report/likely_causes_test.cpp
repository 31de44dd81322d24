// SPDX-License-Identifier: MIT
#include "report/likely_causes.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace pelka {
namespace {

// Writes the FF FE byte-order mark and then each code unit low byte first. Cases drop the mark
// with substr(2) to get UTF-16 without it.
std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// The first words of each cause found, in order.
std::vector<std::string> causesOf(std::string_view head, DataEncoding encoding, std::u16string_view delimiter,
                                  const RunAccount& account = {}) {
    std::vector<std::string> found;
    // Each cause is kept only up to its first '、', so the tables compare opening clauses. A cause
    // without '、' is kept whole, because find gives npos and substr then takes everything.
    for (const std::u16string& cause : likelyCauses(head, encoding, delimiter, account))
        found.push_back(text::toUtf8(cause.substr(0, cause.find(u'、'))));
    return found;
}

TEST(LikelyCauses, AreReadFromTheFilesOwnBytes) {
    // A non-ASCII header and CR LF endings make the bytes differ for each encoding.
    const std::u16string lines = u"患者番号,手術日\r\n1,2025/4/1\r\n";
    const std::string sjis = text::encodeCp932(lines);
    const std::string utf8 = text::toUtf8(lines);
    // The same lines as the Shift-JIS case, with only the line ends changed.
    const std::string lfOnly = text::encodeCp932(u"患者番号,手術日\n1,2025/4/1\n");
    // Each case gives the head bytes, the configured encoding and delimiter, and the expected
    // openings; an empty list means no cause. The two cases sized by kLikelyCauseHeadBytes show
    // that a quote opened near the head's end is not reported, while one left open over most of
    // the head is.
    const struct {
        const char* name;
        std::string head;
        DataEncoding encoding;
        std::u16string_view delimiter;
        std::vector<std::string> causes;
    } cases[] = {
        {"a good Shift-JIS file", sjis, DataEncoding::cp932, u",", {}},
        {"a good UTF-16 file", utf16le(lines), DataEncoding::utf16le, u",", {}},
        {"a good UTF-8 file", utf8, DataEncoding::utf8, u",", {}},
        {"ASCII under UTF-8", "1,2025/4/1\r\n", DataEncoding::utf8, u",", {}},
        // A mark names the encoding: the file is read in it.
        {"UTF-16 with its mark under SJIS", utf16le(lines), DataEncoding::cp932, u",", {}},
        {"UTF-8 with its mark under SJIS", "\xEF\xBB\xBF" + utf8, DataEncoding::cp932, u",", {}},
        {"UTF-8 with its mark under Unicode", "\xEF\xBB\xBF" + utf8, DataEncoding::utf16le, u",", {}},
        {"UTF-16 without its mark read as SJIS",
         utf16le(lines).substr(2),
         DataEncoding::cp932,
         u",",
         {"ファイルはUnicode（UTF-16）のようですが"}},
        {"UTF-16 without its mark read as UTF-8",
         utf16le(lines).substr(2),
         DataEncoding::utf8,
         u",",
         {"ファイルはUnicode（UTF-16）のようですが"}},
        {"Shift-JIS read as UTF-16", sjis, DataEncoding::utf16le, u",", {"ファイルはShift-JISのようですが"}},
        {"Shift-JIS read as UTF-8", sjis, DataEncoding::utf8, u",", {"ファイルはShift-JISのようですが"}},
        {"ASCII semicolons read as UTF-16",
         "1;2025/4/1;M\r\n",
         DataEncoding::utf16le,
         u",",
         {"ファイルはShift-JISのようですが", "1行目が設定の区切り文字「,」で分かれず"}},
        {"UTF-8 without a mark read as SJIS", utf8, DataEncoding::cp932, u",", {"ファイルはUTF-8のようですが"}},
        {"UTF-8 without a mark read as UTF-16", utf8, DataEncoding::utf16le, u",", {"ファイルはUTF-8のようですが"}},
        {"UTF-8 cut in a character by the head's end",
         utf8.substr(0, 4),
         DataEncoding::cp932,
         u",",
         {"ファイルはUTF-8のようですが"}},
        // Lines ending in LF only, and TABs without the delimiter, are read so.
        {"Shift-JIS ending its lines in LF only", lfOnly, DataEncoding::cp932, u",", {}},
        {"TABs", text::encodeCp932(u"患者番号\t手術日\t年齢\r\n"), DataEncoding::cp932, u",", {}},
        {"one TAB", text::encodeCp932(u"患者番号\t手術日\r\n"), DataEncoding::cp932, u",", {}},
        {"TABs that are the delimiter",
         text::encodeCp932(u"患者番号\t手術日\t年齢\r\n"),
         DataEncoding::cp932,
         u"\t",
         {}},
        {"semicolons",
         text::encodeCp932(u"患者番号;手術日;年齢\r\n"),
         DataEncoding::cp932,
         u",",
         {"1行目が設定の区切り文字「,」で分かれず"}},
        {"commas under TAB",
         text::encodeCp932(u"患者番号,手術日,年齢\r\n"),
         DataEncoding::cp932,
         u"\t",
         {"1行目が設定の区切り文字「タブ」で分かれず"}},
        // A quoted value closes at a quote before the delimiter or a line end.
        {"quotes in every field",
         text::encodeCp932(u"\"患者番号\",\"手術日\"\r\n\"1\",\"2025/4/1\"\r\n"),
         DataEncoding::cp932,
         u",",
         {}},
        {"a doubled quote, a comma and a line break inside quotes",
         text::encodeCp932(u"1,\"ルート \"\"A\"\" 確保, 追加\r\n翌日\",x\r\n2,y\r\n"),
         DataEncoding::cp932,
         u",",
         {}},
        {"a quote inside a field", text::encodeCp932(u"1,a\"b,c\r\n2,d\r\n"), DataEncoding::cp932, u",", {}},
        {"a quoted value that never closes",
         text::encodeCp932(u"患者番号,備考\r\n1,\"RCC 4単位\r\n2,x\r\n"),
         DataEncoding::cp932,
         u",",
         {"2行目に"}},
        {"an unclosed quote in a TAB file read as UTF-16",
         utf16le(u"患者番号\t備考\r\n1\tx\r\n2\t\"y\r\n"),
         DataEncoding::cp932,
         u",",
         {"3行目に"}},
        {"a quote still open at the end of a long head but shortly before it",
         text::encodeCp932(std::u16string(kLikelyCauseHeadBytes - 4, u'a') + u",\"abc"),
         DataEncoding::cp932,
         u",",
         {}},
        {"a quote open over most of a long head",
         text::encodeCp932(u"1,\"" + std::u16string(kLikelyCauseHeadBytes, u'a')),
         DataEncoding::cp932,
         u",",
         {"1行目に"}},
        {"an empty file",
         "",
         DataEncoding::cp932,
         u",",
         {"ファイルが空です。患者リストファイルの選択を確かめてください。"}},
    };
    // The account is empty here, so any cause must come from the bytes alone.
    for (const auto& c : cases) EXPECT_EQ(causesOf(c.head, c.encoding, c.delimiter), c.causes) << c.name;

    // The whole text is checked once. The row number and the advice make up one cause, not
    // several.
    EXPECT_EQ(likelyCauses(text::encodeCp932(u"1,\"abc\r\n"), DataEncoding::cp932, u",", {}),
              std::vector<std::u16string>{u"1行目に、引用符（\"）で始まって閉じていない値があります。"
                                          u"そこから後ろはすべてその値として読まれます。"
                                          u"ファイルのその引用符を確かめてください。"});
    // The semicolon count comes from the first line: "患者番号;手術日;年齢" holds 2, which the message
    // states.
    EXPECT_EQ(
        likelyCauses(text::encodeCp932(u"患者番号;手術日;年齢\r\n"), DataEncoding::cp932, u",", {}),
        std::vector<std::u16string>{u"1行目が設定の区切り文字「,」で分かれず、最初の行にセミコロン（;）が2個あります。"
                                    u"設定の「CSVファイルの区切り文字」を確かめてください。"});
}

TEST(LikelyCauses, NameTheOtherYearsFoundOrTheDateColumn) {
    RunAccount account;
    // otherYearLines 5 is the 2 + 3 listed in otherYears. The message gives each year with its
    // line count, in the order held.
    account.year = 2025;
    account.otherYearLines = 5;
    account.otherYears = {{2023, 2}, {2024, 3}};
    // These bytes give no cause of their own, so the message comes from the account alone.
    const std::string good = text::encodeCp932(u"1,2024/4/1\r\n");
    EXPECT_EQ(likelyCauses(good, DataEncoding::cp932, u",", account),
              std::vector<std::u16string>{
                  u"手術日がすべて他の年です（2023年 2行、2024年 3行）。作成する報告ファイルの年を確かめてください。"});

    RunAccount undated;
    // With one undated entry, the message points to the date column in the patient data order
    // setting.
    undated.undatedLines = {{1, 1}};
    EXPECT_EQ(likelyCauses(good, DataEncoding::cp932, u",", undated),
              std::vector<std::u16string>{
                  u"どの行の手術日も読めません。設定の「患者データ順」で手術日の列を確かめてください。"});
    // Markless UTF-16 read as CP932 gives only the encoding cause. The cause found in the bytes
    // takes the place of the undated-dates cause.
    EXPECT_EQ(causesOf(utf16le(u"1,2024/4/1\r\n").substr(2), DataEncoding::cp932, u",", undated),
              std::vector<std::string>{"ファイルはUnicode（UTF-16）のようですが"})
        << "a cause in the bytes explains the unreadable dates";
}

// The incident file's causes come from its own bytes first; only when they
// show none, and most incidents could not be read, from how they failed.
TEST(LikelyCauses, OfAnIncidentFileAreItsOwn) {
    // An empty file gives the empty-file cause worded for the incident file. decideFileForm builds
    // the form that is passed in.
    EXPECT_EQ(fileCauses(DataFileRole::incidentFile, "", decideFileForm("", DataEncoding::cp932, u",")),
              std::vector<std::u16string>{u"ファイルが空です。偶発症ファイルの選択を確かめてください。"});
    const std::string good = text::encodeCp932(u"1,A: 危機的偶発症\r\n");
    // The first field is one more than the incident count and the last is the larger of the two
    // failure counts; the other three are passed as given.
    const auto reading = [](std::uint64_t incidents, std::uint64_t withoutNumber, std::uint64_t withoutCode) {
        return IncidentFileReading{incidents + 1, incidents, withoutNumber, withoutCode,
                                   std::max(withoutNumber, withoutCode)};
    };
    // The full texts expected when every incident lacks its patient number or its code.
    const std::u16string noNumber =
        u"どの行の患者番号も読めません。設定の「偶発症データ順」で「対応患者番号」の列を確かめてください。";
    const std::u16string noCode =
        u"どの行の偶発症の項目も設定の対応文字列と一致しません。設定の「偶発症データ順」で列の順を確かめてください。";
    // Only 3 of 3 lacking one kind expects a cause. The cases of 3 and 2 of 4, 2 and 2 of 4 and no
    // incidents expect none. Markless UTF-16 bytes give the encoding cause whatever the counts
    // are.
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
         utf16le(u"1,A\r\n").substr(2),
         reading(3, 3, 3),
         {u"ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。"}},
        {"the bytes tell however the counts look",
         utf16le(u"1,A\r\n").substr(2),
         reading(3, 0, 0),
         {u"ファイルはUnicode（UTF-16）のようですが、設定の文字コードは「SJIS」です。"}},
    };
    // Every case is configured as CP932, which is why the encoding cause names "SJIS" as the
    // configured code.
    for (const auto& c : cases)
        EXPECT_EQ(incidentFileCauses(c.head, DataEncoding::cp932, u",", c.reading), c.causes) << c.name;
}

}  // namespace
}  // namespace pelka

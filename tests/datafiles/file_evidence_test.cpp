// SPDX-License-Identifier: MIT
#include "datafiles/file_evidence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "tests/datafiles/fixtures.h"
#include "text/cp932.h"

namespace pelka {
namespace {

using fixtures::TempFolder;
using fixtures::utf16le;

// Prepended to a UTF-8 text to give the file its mark; the cases that carry it expect three mark
// bytes to be skipped, whatever the encoding setting.
const std::string kUtf8Mark = "\xEF\xBB\xBF";
// Prepended to UTF-16LE text for the cases that carry a mark; those cases expect two mark bytes
// and the UTF-16LE encoding even under a Shift-JIS setting.
const std::string kUtf16Mark = "\xFF\xFE";

// Shift-JIS text is made with the CP932 encoder, so each case's head holds the bytes the reader
// itself would decode.
std::string sjis(std::u16string_view text) { return text::encodeCp932(text); }

// The files as a spreadsheet or a hospital system writes them, each decided
// under the settings given.
TEST(FileEvidence, EachFileIsDecidedByItsOwnFirstBytes) {
    using E = FileEncoding;
    // Each case gives the first bytes of a file and the user's encoding and delimiter settings,
    // then what must be decided from them: the encoding, how many mark bytes to skip, the
    // delimiter actually used, and the line ends.
    const struct {
        const char* name;
        std::string head;
        DataEncoding setting;
        std::u16string_view delimiter;
        FileEncoding encoding;
        std::size_t markBytes;
        std::u16string delimiterRead;
        LineEnds lineEnds;
    } cases[] = {
        {"a CSV in Shift-JIS", sjis(u"番号,手術日\r\n1,2025/4/1\r\n"), DataEncoding::cp932, u",", E::cp932, 0, u",",
         LineEnds::crlf},
        {"an empty delimiter setting is the comma", sjis(u"番号,手術日\r\n"), DataEncoding::cp932, u"", E::cp932, 0,
         u",", LineEnds::crlf},
        {"a Unicode text under SJIS and \",\"", kUtf16Mark + utf16le(u"番号\t手術日\r\n1\t2025/4/1\r\n"),
         DataEncoding::cp932, u",", E::utf16le, 2, u"\t", LineEnds::crlf},
        {"UTF-16 with its mark under Unicode", kUtf16Mark + utf16le(u"番号,手術日\r\n"), DataEncoding::utf16le, u",",
         E::utf16le, 2, u",", LineEnds::crlf},
        {"UTF-16 without a mark as the setting says", utf16le(u"番号,手術日\r\n"), DataEncoding::utf16le, u",",
         E::utf16le, 0, u",", LineEnds::crlf},
        {"a CSV UTF-8 under SJIS", kUtf8Mark + text::toUtf8(u"番号,手術日\r\n"), DataEncoding::cp932, u",", E::utf8, 3,
         u",", LineEnds::crlf},
        {"a CSV UTF-8 under Unicode", kUtf8Mark + text::toUtf8(u"番号,手術日\r\n"), DataEncoding::utf16le, u",",
         E::utf8, 3, u",", LineEnds::crlf},
        {"UTF-8 without a mark under UTF-8", text::toUtf8(u"番号,手術日\r\n"), DataEncoding::utf8, u",", E::utf8, 0,
         u",", LineEnds::crlf},
        {"UTF-8 without a mark under SJIS is read as SJIS", text::toUtf8(u"番号,手術日\r\n"), DataEncoding::cp932, u",",
         E::cp932, 0, u",", LineEnds::crlf},
        {"a value the program does not know", sjis(u"番号,手術日\r\n"), static_cast<DataEncoding>(3), u",", E::none, 0,
         u",", LineEnds::crlf},
        {"TABs under a semicolon", sjis(u"番号\t手術日\r\n"), DataEncoding::cp932, u";", E::cp932, 0, u"\t",
         LineEnds::crlf},
        {"a TAB beside the delimiter stays text", sjis(u"番号,手術\t日\r\n"), DataEncoding::cp932, u",", E::cp932, 0,
         u",", LineEnds::crlf},
        {"TABs after the first line only", sjis(u"番号,手術日\r\n1\t2\r\n"), DataEncoding::cp932, u",", E::cp932, 0,
         u",", LineEnds::crlf},
        {"LF lines in Shift-JIS", sjis(u"番号,手術日\n1,2025/4/1\n"), DataEncoding::cp932, u",", E::cp932, 0, u",",
         LineEnds::lf},
        {"LF lines in UTF-8", kUtf8Mark + text::toUtf8(u"番号,手術日\n1,2025/4/1\n"), DataEncoding::cp932, u",",
         E::utf8, 3, u",", LineEnds::lf},
        {"LF lines of TABs", sjis(u"番号\t手術日\n"), DataEncoding::cp932, u",", E::cp932, 0, u"\t", LineEnds::lf},
        {"one CR LF among LF lines", sjis(u"番号,手術日\n1,a\nb\r\n"), DataEncoding::cp932, u",", E::cp932, 0, u",",
         LineEnds::crlf},
        {"no line end at all", sjis(u"番号,手術日"), DataEncoding::cp932, u",", E::cp932, 0, u",", LineEnds::crlf},
        {"an empty file", "", DataEncoding::cp932, u",", E::cp932, 0, u",", LineEnds::crlf},
    };
    // Only the head bytes in memory are judged here; no file is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these heads is refused, not even the unknown setting value, which gives the
        // encoding none rather than a refusal.
        const DecidedForm decided = decideFileForm(c.head, c.setting, c.delimiter);
        EXPECT_FALSE(decided.refused());
        EXPECT_EQ(decided.form.encoding, c.encoding);
        EXPECT_EQ(decided.form.markBytes, c.markBytes);
        EXPECT_EQ(decided.form.delimiter, c.delimiterRead);
        EXPECT_EQ(decided.form.lineEnds, c.lineEnds);
        // The TAB flag is set only when the file was read at TAB against a setting that was not
        // TAB; for example "TABs under a semicolon" reads "\t" under ";" and so expects true,
        // while a TAB inside a comma line or after the first line leaves the comma and the flag
        // off.
        EXPECT_EQ(decided.seen.tabsForDelimiter, c.delimiterRead == u"\t" && c.delimiter != u"\t");
        // A mark overrides the setting only when one was found and the encoding it names differs
        // from the setting, compared by integer value: UTF-8 with its mark under SJIS expects
        // true, UTF-16 with its mark under Unicode expects false.
        EXPECT_EQ(decided.markOverridesSetting(),
                  c.markBytes > 0 && static_cast<int>(c.encoding) != static_cast<int>(c.setting));
    }
}

// A head that begins with the big-endian mark is refused even though the setting is UTF-16LE, and
// the refusal keeps which mark was seen.
TEST(FileEvidence, AUtf16BigEndianMarkIsRefusedWithItsReason) {
    const DecidedForm decided = decideFileForm("\xFE\xFF\x00\x31\x00\x2C", DataEncoding::utf16le, u",");
    EXPECT_TRUE(decided.refused());
    EXPECT_EQ(decided.seen.mark, ByteOrderMark::utf16be);
    EXPECT_EQ(decided.refusal, kBigEndianRefused);
}

// A field counts as quoted only when a quote is its first unit, judged at the delimiter the file
// is read with.
TEST(FileEvidence, QuotedFieldsAreThoseAQuoteBegins) {
    // The cases mix the comma setting with a TAB file, a quote inside a field and a quote after a
    // semicolon.
    const struct {
        std::u16string text;
        std::u16string_view delimiter;
        bool quoted;
    } cases[] = {
        {u"\"番号\",\"手術日\"\r\n", u",", true},
        {u"1,2,\"RCC 4単位, FFP 4単位 追加\"\r\n", u",", true},
        {u"1\t\"a\"\r\n", u",", true},  // read at TAB
        {u"1,2\r\n\"3\",4\r\n", u",", true},
        {u"1,a\"b\"\r\n", u",", false},
        {u"1;\"a\"\r\n", u",", false},
    };
    // The TAB case is quoted because the file is read at TAB; a quote in mid-field or after a
    // semicolon that is not the delimiter does not count.
    for (const auto& c : cases)
        EXPECT_EQ(decideFileForm(sjis(c.text), DataEncoding::cp932, c.delimiter).seen.quotedFields, c.quoted)
            << text::toUtf8(c.text);
}

// What a form reads from a file: the lines of the text, the mark left out,
// cut at the line ends it names.
TEST(FileEvidence, AFileReadsInTheFormItsBytesDecide) {
    // Each case names the lines expected once the form decided from its bytes is applied: the mark
    // is left out, and the lines are cut only at the line ends that form names.
    const struct {
        const char* name;
        std::string bytes;
        DataEncoding setting;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"CP932 with CR LF, as ever", sjis(u"甲,乙\r\na\rb\nc\r\n"), DataEncoding::cp932, {u"甲,乙", u"a\rb\nc", u""}},
        {"CP932 with an LF and a CR LF is read at CR LF",
         sjis(u"甲,乙\n丙\r\n"),
         DataEncoding::cp932,
         {u"甲,乙\n丙", u""}},
        {"CP932 with LF only", sjis(u"甲,乙\na\rb\n表\n"), DataEncoding::cp932, {u"甲,乙", u"a\rb", u"表", u""}},
        {"UTF-8 with its mark",
         kUtf8Mark + text::toUtf8(u"甲,乙\r\n丙\r\n"),
         DataEncoding::cp932,
         {u"甲,乙", u"丙", u""}},
        {"UTF-8 without a mark under UTF-8", text::toUtf8(u"甲,乙\r\n丙"), DataEncoding::utf8, {u"甲,乙", u"丙"}},
        {"UTF-8 with LF only", text::toUtf8(u"\uFEFF甲\n丙\n"), DataEncoding::utf8, {u"甲", u"丙", u""}},
        {"UTF-16 with its mark under SJIS",
         kUtf16Mark + utf16le(u"甲\t乙\r\n丙\n"),
         DataEncoding::cp932,
         {u"甲\t乙", u"丙"}},
        {"an encoding value the program does not know", sjis(u"甲\r\n"), static_cast<DataEncoding>(7), {}},
    };
    // One folder serves every case; each case overwrites the same data file.
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder.write("data.csv", c.bytes);
        // Here the form is decided from the file on disk rather than from bytes in memory.
        const DecidedForm decided = decideFileFormOf(path, c.setting, u",");
        std::vector<std::u16string> lines;
        ASSERT_TRUE(forEachLine(path, decided.form, [&](std::u16string_view line) { lines.emplace_back(line); }).ok());
        EXPECT_EQ(lines, c.lines);
        std::vector<std::u16string> ofBytes;
        // The same bytes fed from memory under the same form must give the same lines as the file.
        forEachLineOfBytes(c.bytes, decided.form, [&](std::u16string_view line) { ofBytes.emplace_back(line); });
        EXPECT_EQ(ofBytes, c.lines);
        // Only a CP932 form is also read as undecoded byte lines, so the other encodings stop
        // here.
        if (decided.form.encoding != FileEncoding::cp932) continue;
        std::vector<std::u16string> asBytes;
        // The file is read in two pieces and the piece index is ignored, so lines are kept in the
        // order the runs arrive.
        ASSERT_TRUE(forEachCp932LineInPieces(path, decided.form, 2, [&](std::size_t, auto run) {
                        for (const std::string_view line : run) asBytes.push_back(text::decodeCp932(line));
                    }).ok());
        EXPECT_EQ(asBytes, c.lines) << "the byte lines decode to the text lines";
    }
    // A missing file is reported as cannotOpen under an explicit UTF-8 form with LF ends as well.
    EXPECT_EQ(forEachLine(folder.path() / "missing.csv", FileForm{FileEncoding::utf8, 0, u",", LineEnds::lf},
                          [](std::u16string_view) {})
                  .status,
              LineReadStatus::cannotOpen);
}

}  // namespace
}  // namespace pelka

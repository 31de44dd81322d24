// SPDX-License-Identifier: MIT
// Quoted fields as spreadsheets and hospital systems write them: a field
// that begins with a quote mark runs to the quote mark that closes it, and
// what lies between belongs to it, delimiters and line ends included.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "fixtures.h"
#include "text/cp932.h"

namespace pelka {
namespace {

using fixtures::viewsOf;

// As a spreadsheet saves it (Python's csv module, minimal quoting): a
// remark holding a comma, one holding quote marks, one holding a line break.
constexpr std::u16string_view kSpreadsheetCsv =
    u"12,2025/3/3,\"RCC 4単位, FFP 4単位 追加\"\r\n"
    u"13,2025/3/4,\"ルート \"\"A\"\" 確保\"\r\n"
    u"14,2025/3/5,\"一行目\r\n二行目\"\r\n";

std::string bytesOf(std::u16string_view text, FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::utf16le: return fixtures::utf16le(text);
        case FileEncoding::utf8: return text::toUtf8(text);
        default: return text::encodeCp932(text);
    }
}

std::u16string withLf(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

FileForm formOf(FileEncoding encoding, LineEnds ends = LineEnds::crlf, std::u16string_view delimiter = u",") {
    FileForm form;
    form.encoding = encoding;
    form.lineEnds = ends;
    form.delimiter = delimiter;
    return form;
}

std::vector<std::u16string> recordsOfBytes(std::string_view bytes, const FileForm& form, std::size_t blockBytes) {
    std::vector<std::u16string> records;
    forEachLineOfBytes(
        bytes, form, [&](std::u16string_view record) { records.emplace_back(record); }, blockBytes);
    return records;
}

// The fields of every split must lie end to end, a delimiter apart, as
// those of a line without quotes do: the reader of a case line tells an
// empty incident block by that.
template <typename Fields, typename Gap>
void expectEndToEnd(const Fields& fields, Gap gap) {
    for (std::size_t k = 0; k + 1 < fields.size(); ++k)
        EXPECT_EQ(fields[k].data() + fields[k].size() + gap, fields[k + 1].data()) << "field " << k;
}

TEST(QuotedFields, SplitAsSpreadsheetsWriteThem) {
    struct Case {
        std::u16string_view line;
        std::u16string_view delimiter;
        std::vector<std::u16string_view> fields;
    };
    const std::vector<Case> cases = {
        {u"12,\"RCC 4単位, FFP 4単位 追加\",x", u",", {u"12", u"RCC 4単位, FFP 4単位 追加", u"x"}},
        {u"\"ルート \"\"A\"\" 確保\"", u",", {u"ルート \"A\" 確保"}},
        {u"\"一行目\r\n二行目\",2", u",", {u"一行目\r\n二行目", u"2"}},
        {u"\"12\",\"\",\"a\"", u",", {u"12", u"", u"a"}},  // every field quoted, as many systems write
        {u"\"\"\"\"", u",", {u"\""}},
        {u"\"\",", u",", {u"", u""}},
        {u",\"b\"", u",", {u"", u"b"}},
        // A quote mark that no field begins with is text, as it always was.
        {u"a\"b,c\"", u",", {u"a\"b", u"c\""}},
        {u" \"a,b\"", u",", {u" \"a", u"b\""}},
        // A quote mark that neither the delimiter nor the end follows closes nothing.
        {u"\"a\"b,c\",d", u",", {u"a\"b,c", u"d"}},
        // Never closed: the field runs to the end of the record.
        {u"1,\"a,b", u",", {u"1", u"a,b"}},
        {u"\"", u",", {u""}},
        {u"\"a\tb\"\t\"c\"", u"\t", {u"a\tb", u"c"}},
        {u"\"a::b\"::c::\"d\"", u"::", {u"a::b", u"c", u"d"}},
        {u"\"a:\"::b", u"::", {u"a:", u"b"}},
        // With a quote mark in the delimiter, quote marks are never quoting.
        {u"\"a\"\"b", u"\"", {u"", u"a", u"", u"b"}},
    };
    TextFields reused;
    Cp932Fields bytesReused;
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.line));
        splitFieldsInto(c.line, c.delimiter, reused);
        EXPECT_EQ(viewsOf(reused), c.fields);
        expectEndToEnd(reused, c.delimiter.size());
        // Each limit keeps the first fields of the full split.
        for (std::size_t most = 0; most <= c.fields.size(); ++most) {
            splitFieldsInto(c.line, c.delimiter, reused, most);
            EXPECT_EQ(viewsOf(reused), std::vector(c.fields.begin(), c.fields.begin() + static_cast<long>(most)));
        }
        const std::optional<char> byte = cp932DelimiterByte(c.delimiter);
        if (!byte) continue;
        const std::string bytes = text::encodeCp932(c.line);
        splitCp932FieldsInto(bytes, *byte, bytesReused);
        std::vector<std::u16string> decoded;
        for (std::size_t k = 0; k < bytesReused.size(); ++k)
            decoded.push_back(text::decodeCp932(bytesReused.view()[k]));
        EXPECT_EQ(decoded, std::vector<std::u16string>(c.fields.begin(), c.fields.end()));
        std::vector<std::string_view> byteViews;
        for (std::size_t k = 0; k < bytesReused.size(); ++k) byteViews.push_back(bytesReused.view()[k]);
        expectEndToEnd(byteViews, 1);
    }
}

// The same three records in every encoding and either line end, whatever
// the blocks the file arrives in; a line break inside quotes stays in its
// field, as the line ends of the file have it.
TEST(QuotedFields, ALineBreakInQuotesBelongsToTheFieldInEveryEncoding) {
    struct Form {
        const char* name;
        FileEncoding encoding;
        LineEnds ends;
    };
    for (const Form f :
         {Form{"CP932, CR LF", FileEncoding::cp932, LineEnds::crlf},
          Form{"CP932, LF", FileEncoding::cp932, LineEnds::lf},
          Form{"UTF-8, CR LF", FileEncoding::utf8, LineEnds::crlf}, Form{"UTF-8, LF", FileEncoding::utf8, LineEnds::lf},
          Form{"UTF-16", FileEncoding::utf16le, LineEnds::crlf}}) {
        SCOPED_TRACE(f.name);
        const bool lf = f.ends == LineEnds::lf;
        const std::u16string text = lf ? withLf(kSpreadsheetCsv) : std::u16string(kSpreadsheetCsv);
        const std::u16string_view lineBreak = lf ? u"\n" : u"\r\n";
        std::vector<std::u16string> expected = {
            u"12,2025/3/3,\"RCC 4単位, FFP 4単位 追加\"",
            u"13,2025/3/4,\"ルート \"\"A\"\" 確保\"",
            u"14,2025/3/5,\"一行目" + std::u16string(lineBreak) + u"二行目\"",
        };
        // CP932 and UTF-8 always have a last line after the last line end.
        if (f.encoding != FileEncoding::utf16le) expected.emplace_back();
        const FileForm form = formOf(f.encoding, f.ends);
        const std::string bytes = bytesOf(text, f.encoding);
        for (std::size_t block = 1; block <= bytes.size(); block += block < 24 ? 1 : 7)
            ASSERT_EQ(recordsOfBytes(bytes, form, block), expected) << "blocks of " << block;

        fixtures::TempFolder folder;
        std::vector<std::u16string> records;
        ASSERT_TRUE(forEachLine(folder.write("cases.csv", bytes), form, [&](std::u16string_view r) {
                        records.emplace_back(r);
                    }).ok());
        EXPECT_EQ(records, expected);
        const TextFields third = splitFields(records[2]);
        EXPECT_EQ(viewsOf(third), (std::vector<std::u16string_view>{
                                      u"14", u"2025/3/5", u"一行目" + std::u16string(lineBreak) + u"二行目"}));
        if (f.encoding != FileEncoding::cp932) continue;
        // The byte path cuts the same records.
        for (std::size_t block = 1; block <= bytes.size(); block += block < 24 ? 1 : 7) {
            std::vector<std::u16string> byteRecords;
            forEachCp932LineOfBytes(
                bytes, form, [&](std::string_view r) { byteRecords.push_back(text::decodeCp932(r)); }, block);
            ASSERT_EQ(byteRecords, expected) << "blocks of " << block;
        }
    }
}

// What ends a record and what does not, around quote marks: the line ends
// of the file's form, never one inside quotes, and a quote mark followed by
// anything but the delimiter or a line end closes nothing.
TEST(QuotedFields, OnlyALineEndOutsideQuotesEndsARecord) {
    struct Case {
        const char* name;
        FileEncoding encoding;
        LineEnds ends;
        std::u16string_view text;
        std::vector<std::u16string_view> records;
    };
    const std::vector<Case> cases = {
        {"a lone LF in quotes and after them, CR LF file",
         FileEncoding::cp932,
         LineEnds::crlf,
         u"1,\"a\nb\",c\n\r\n2",
         {u"1,\"a\nb\",c\n", u"2"}},
        {"a quote mark followed by a lone LF closes nothing",
         FileEncoding::cp932,
         LineEnds::crlf,
         u"\"a\"\nb\",c\r\n",
         {u"\"a\"\nb\",c", u""}},
        {"a lone CR in quotes, UTF-16", FileEncoding::utf16le, LineEnds::crlf, u"\"a\rb\"\rc\r\n", {u"\"a\rb\"", u"c"}},
        {"CR LF in quotes, LF file",
         FileEncoding::utf8,
         LineEnds::lf,
         u"\"a\r\nb\"\r\nc\n",
         {u"\"a\r\nb\"", u"c", u""}},
        {"never closed: the rest of the file",
         FileEncoding::cp932,
         LineEnds::crlf,
         u"1,\"abc\r\n2,x\r\n",
         {u"1,\"abc\r\n2,x\r\n"}},
        {"never closed, UTF-16", FileEncoding::utf16le, LineEnds::crlf, u"1,\"abc\r\n2,x\r\n", {u"1,\"abc\r\n2,x\r\n"}},
        {"a doubled quote mark just before the line end",
         FileEncoding::cp932,
         LineEnds::crlf,
         u"\"a\"\"\"\r\n\"\"\"\"\r\n",
         {u"\"a\"\"\"", u"\"\"\"\"", u""}},
        {"a quote mark inside an unquoted field",
         FileEncoding::cp932,
         LineEnds::crlf,
         u"a\"b\r\nc\"\r\n",
         {u"a\"b", u"c\"", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileForm form = formOf(c.encoding, c.ends);
        const std::string bytes = bytesOf(c.text, c.encoding);
        const std::vector<std::u16string> expected(c.records.begin(), c.records.end());
        for (std::size_t block = 1; block <= bytes.size() + 1; ++block) {
            ASSERT_EQ(recordsOfBytes(bytes, form, block), expected) << "blocks of " << block;
            if (c.encoding != FileEncoding::cp932) continue;
            std::vector<std::u16string> byteRecords;
            forEachCp932LineOfBytes(
                bytes, form, [&](std::string_view r) { byteRecords.push_back(text::decodeCp932(r)); }, block);
            ASSERT_EQ(byteRecords, expected) << "bytes in blocks of " << block;
        }
    }
}

// A file begins after its byte-order mark; a UTF-16 file read without a
// mark in its form still drops a U+FEFF that starts it.
TEST(QuotedFields, TheTextStartsAfterTheMark) {
    FileForm utf8 = formOf(FileEncoding::utf8);
    utf8.markBytes = 3;
    EXPECT_EQ(recordsOfBytes("\xEF\xBB\xBF\"a,b\",c\r\n", utf8, kDataFileBlockBytes),
              (std::vector<std::u16string>{u"\"a,b\",c", u""}));
    FileForm utf16 = formOf(FileEncoding::utf16le);
    utf16.markBytes = 2;
    EXPECT_EQ(recordsOfBytes(fixtures::utf16le(u"\uFEFF\uFEFFa\r\n"), utf16, 1),
              (std::vector<std::u16string>{u"\uFEFFa"}));
    EXPECT_EQ(recordsOfBytes(fixtures::utf16le(u"\uFEFFa\r\n"), formOf(FileEncoding::utf16le), 1),
              (std::vector<std::u16string>{u"a"}));
    EXPECT_EQ(recordsOfBytes("\x80z\xE3\x81", formOf(FileEncoding::utf8), 1),
              (std::vector<std::u16string>{u"\uFFFDz\uFFFD"}));
}

// Pieces are cut at line ends before anyone knows whether a line end lies
// in quotes. Records whose quoted line break comes late in them make most
// cuts fall inside quotes: the read must start again as one piece and give
// exactly the records of a read in one piece; a quoted file without line
// breaks in its quotes is read in pieces as it stands.
TEST(QuotedFields, PiecesCutInsideQuotesAreReadAgainAsOnePiece) {
    for (const bool breaksInQuotes : {true, false}) {
        SCOPED_TRACE(breaksInQuotes ? "line breaks in quotes" : "no line break in quotes");
        std::u16string text;
        for (int k = 0; k < 400; ++k) {
            text += text::fromUtf8(std::to_string(k)) + u",\"" + std::u16string(300, u'亜');
            text += breaksInQuotes ? u"\r\n" : u"，";
            text += u"b\",\"c\"\"d\"\r\n";
        }
        fixtures::TempFolder folder;
        for (const FileEncoding encoding : {FileEncoding::cp932, FileEncoding::utf16le}) {
            const FileForm form = formOf(encoding);
            const std::filesystem::path file = folder.write("cases.csv", bytesOf(text, encoding));
            std::vector<std::u16string> whole;
            ASSERT_TRUE(forEachLine(file, form, [&](std::u16string_view r) { whole.emplace_back(r); }).ok());
            ASSERT_EQ(whole.size(), encoding == FileEncoding::cp932 ? 401u : 400u);

            std::vector<std::vector<std::u16string>> pieces(4);
            int restarts = 0;
            const auto restart = [&] {
                ++restarts;
                for (auto& p : pieces) p.clear();
            };
            const auto collect = [&](std::size_t k, std::u16string_view r) { pieces[k].emplace_back(r); };
            ASSERT_TRUE(forEachLineInPieces(file, form, 4, collect, 1000, restart).ok());
            std::vector<std::u16string> joined;
            for (const auto& p : pieces) joined.insert(joined.end(), p.begin(), p.end());
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(restarts, breaksInQuotes ? 1 : 0);
            if (!breaksInQuotes) {
                EXPECT_FALSE(pieces[3].empty()) << "read in four pieces";
            }
            if (encoding != FileEncoding::cp932) continue;

            std::vector<std::vector<std::u16string>> bytePieces(4);
            restarts = 0;
            const auto byteRestart = [&] {
                ++restarts;
                for (auto& p : bytePieces) p.clear();
            };
            const auto collectBytes = [&](std::size_t k, std::span<const std::string_view> records) {
                for (const std::string_view r : records) bytePieces[k].push_back(text::decodeCp932(r));
            };
            ASSERT_TRUE(forEachCp932LineInPieces(file, form, 4, collectBytes, 1000, byteRestart).ok());
            joined.clear();
            for (const auto& p : bytePieces) joined.insert(joined.end(), p.begin(), p.end());
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(restarts, breaksInQuotes ? 1 : 0);
        }
    }
}

// The reader says of a run of CP932 lines whether it holds no quote mark,
// so that its lines are split without a search for one: it must never say
// so of a run that holds one. A file of unquoted lines and then quoted ones,
// each part some blocks long.
TEST(QuotedFields, ARunSaidToHoldNoQuoteMarkHoldsNone) {
    std::u16string text;
    for (int k = 0; k < 30000; ++k) text += u"12,2024/4/1,成人,M,備考" + text::fromUtf8(std::to_string(k)) + u"\r\n";
    for (int k = 0; k < 6000; ++k) text += u"\"12\",\"2024/4/1\",\"成人, M\",\"備考\"\r\n";
    fixtures::TempFolder folder;
    const FileForm form = formOf(FileEncoding::cp932);
    const std::filesystem::path file = folder.write("cases.csv", text::encodeCp932(text));
    std::vector<std::u16string> whole;
    ASSERT_TRUE(forEachLine(file, form, [&](std::u16string_view r) { whole.emplace_back(r); }).ok());
    std::vector<std::u16string> lines;
    std::size_t saidQuoteFree = 0;
    const auto onRun = [&](std::size_t, std::span<const std::string_view> run, bool holdsNoQuote) {
        for (const std::string_view line : run) {
            if (holdsNoQuote) {
                EXPECT_EQ(line.find('"'), std::string_view::npos) << line;
            }
            lines.push_back(text::decodeCp932(line));
        }
        saidQuoteFree += holdsNoQuote ? run.size() : 0;
    };
    ASSERT_TRUE(forEachCp932LineInPieces(file, form, 1, OnPieceCp932Run(onRun)).ok());
    EXPECT_EQ(lines, whole);
    EXPECT_GT(saidQuoteFree, 20000u) << "the unquoted blocks are said to be so";
}

// Quoted or not, a delimiter of many units is searched for in time linear in
// the line: a delimiter of 5,000 units that almost matches everywhere over
// a line of 2,000,000 took 5.5 s when each place was compared in full.
TEST(QuotedFields, AManyUnitDelimiterIsFoundInLinearTime) {
    const std::u16string delimiter = std::u16string(4999, u'a') + u"b";
    std::u16string line(2'000'000, u'a');
    line += delimiter + u"x" + delimiter + u"\"y" + delimiter + u"z\"";
    const auto start = std::chrono::steady_clock::now();
    const TextFields fields = splitFields(line, delimiter);
    std::vector<std::u16string> records;
    const std::string bytes = fixtures::utf16le(line + u"\r\n\"" + line + u"\"\r\n");
    forEachLineOfBytes(bytes, formOf(FileEncoding::utf16le, LineEnds::crlf, delimiter),
                       [&](std::u16string_view r) { records.emplace_back(r); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].size(), 2'000'000u);
    EXPECT_EQ(fields[1], u"x");
    EXPECT_EQ(fields[2], u"y" + delimiter + u"z");
    EXPECT_EQ(records.size(), 2u);
}

}  // namespace
}  // namespace pelka

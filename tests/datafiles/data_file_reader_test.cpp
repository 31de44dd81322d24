// SPDX-License-Identifier: MIT
#include "datafiles/data_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string_view>

#include "fileio/system_error_text.h"
#include "fixtures.h"
#include "tests/support/file_held_elsewhere.h"
#include "tests/support/platform_files.h"
#include "text/cp932.h"
#ifndef _WIN32
#include "tests/support/ordinary_user.h"
#endif

namespace pelka {
namespace {

using namespace std::string_literals;
using fixtures::kCp932;
using fixtures::kUtf16;
using Lines = std::vector<std::u16string>;

struct LineCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

std::string cp932(std::u16string_view text) { return text::encodeCp932(text); }
std::string utf16(std::u16string_view text) { return fixtures::utf16le(text); }

// The lines of a file read in up to `pieces` pieces, each piece's lines
// after those of the pieces before it.
Lines linesOfPieces(const std::filesystem::path& file, DataEncoding encoding, std::size_t pieces) {
    std::vector<Lines> ofPiece(pieces);
    const LineReadResult read = forEachLineInPieces(
        file, encoding, pieces,
        [&](std::size_t piece, std::u16string_view line) { ofPiece.at(piece).emplace_back(line); }, 1);
    EXPECT_TRUE(read.ok());
    Lines lines;
    for (const Lines& piece : ofPiece) lines.insert(lines.end(), piece.begin(), piece.end());
    return lines;
}

// The same bytes must give the same lines from a file, from memory, and
// whatever the block size, since a block may end anywhere in a character or
// between CR and LF; and from a file cut into pieces wherever a line ends.
void expectLines(DataEncoding encoding, const std::vector<LineCase>& cases) {
    fixtures::TempFolder folder;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixtures::linesOfFile(folder, c.bytes, encoding), c.lines);
        const std::filesystem::path file = folder.write("pieces.csv", c.bytes);
        for (const std::size_t pieces : {2, 3, 16}) {
            SCOPED_TRACE(pieces);
            EXPECT_EQ(linesOfPieces(file, encoding, pieces), c.lines);
        }
        for (const std::size_t block : {1, 2, 3, 7}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(fixtures::linesOfBytes(c.bytes, encoding, block), c.lines);
        }
    }
}

TEST(DataFileReader, Cp932LinesEndOnlyAtCrLfAndAlwaysLeaveALastLine) {
    expectLines(
        kCp932,
        {
            {"two lines then a final empty one", "12,a\r\n34,b\r\n", {u"12,a", u"34,b", u""}},
            {"no final line end", "12,a\r\n34", {u"12,a", u"34"}},
            {"empty file is one empty line", "", {u""}},
            {"LF alone stays in the line", "a\nb\n", {u"a\nb\n"}},
            {"lone CR stays in the line", "a\rb\r", {u"a\rb\r"}},
            {"CR before CR LF belongs to the line", "a\r\r\nb", {u"a\r", u"b"}},
            {"LF CR is no line end", "a\n\rb", {u"a\n\rb"}},
            {"empty lines between", "\r\n\r\n", {u"", u"", u""}},
            {"zero byte is text", "a\0b\r\nc"s, {u"a\0b"s, u"c"}},
            {"Japanese text", cp932(u"患者,男性\r\n２０１１／４／１"), {u"患者,男性", u"２０１１／４／１"}},
            {"lone lead byte at the end", "a\x82", {u"a\uFFFD"}},
            {"lead bytes before line ends", "a\x82\r\nb\r\n\x82\r\n\x82", {u"a\uFFFD", u"b", u"\uFFFD", u"\uFFFD"}},
        });
}

// A file of more lines than a run holds and more bytes than a block: the
// runs of undecoded lines, each piece's after those of the pieces before,
// decode to the lines read as text, whether a line lies within a block or
// across two, and no run is empty or longer than a run may be.
TEST(DataFileReader, Cp932LineRunsAreTheLinesOfTheText) {
    std::string bytes;
    for (std::size_t k = 0; bytes.size() < kDataFileBlockBytes + kDataFileBlockBytes / 2; ++k)
        bytes += k % 1000 == 0 ? std::string()
                               : std::to_string(k) + cp932(k % 3 == 0 ? u",患者,\u2460" : u",a\rb\n") + "\r\n";
    bytes += "last";
    fixtures::TempFolder folder;
    const std::filesystem::path file = folder.write("runs.csv", bytes);
    for (const std::size_t pieces : {1, 3}) {
        SCOPED_TRACE(pieces);
        std::vector<Lines> ofPiece(pieces);
        bool runsFit = true;
        const LineReadResult read = forEachCp932LineInPieces(
            file, pieces,
            [&](std::size_t piece, std::span<const std::string_view> lines) {
                runsFit = runsFit && !lines.empty() && lines.size() <= kCp932LineRun;
                for (const std::string_view line : lines) ofPiece.at(piece).push_back(text::decodeCp932(line));
            },
            1);
        ASSERT_TRUE(read.ok());
        EXPECT_TRUE(runsFit);
        Lines lines;
        for (const Lines& piece : ofPiece) lines.insert(lines.end(), piece.begin(), piece.end());
        EXPECT_EQ(lines, linesOfPieces(file, kCp932, pieces));
    }
}

using ByteLines = std::vector<std::string>;

// The CP932 lines of `bytes` as their bytes, fed in blocks of `blockBytes`.
ByteLines cp932ByteLines(std::string_view bytes, std::size_t blockBytes) {
    ByteLines lines;
    forEachCp932LineOfBytes(
        bytes, [&](std::string_view line) { lines.emplace_back(line); }, blockBytes);
    return lines;
}

// The CP932 lines of a file of `bytes` read in up to `pieces` pieces, each
// piece's lines after those of the pieces before it.
ByteLines cp932ByteLinesOfPieces(const std::filesystem::path& file, std::size_t pieces) {
    std::vector<ByteLines> ofPiece(pieces);
    const LineReadResult read = forEachCp932LineInPieces(
        file, pieces,
        [&](std::size_t piece, std::span<const std::string_view> lines) {
            ofPiece.at(piece).insert(ofPiece.at(piece).end(), lines.begin(), lines.end());
        },
        1);
    EXPECT_TRUE(read.ok());
    ByteLines lines;
    for (const ByteLines& piece : ofPiece) lines.insert(lines.end(), piece.begin(), piece.end());
    return lines;
}

std::string joinedByCrLf(const ByteLines& lines) {
    std::string bytes;
    for (std::size_t k = 0; k < lines.size(); ++k) bytes += (k == 0 ? "" : "\r\n") + lines[k];
    return bytes;
}

// Lines that hold no CR LF, joined by CR LF, come back whole whatever the
// block size: the search looks at 64 bytes a step, so a CR LF at every
// offset of a step, across two steps and across two blocks, many in one
// step, lone CRs and LFs beside them, empty lines and a last line without
// an end must all be found as a byte-by-byte search finds them.
TEST(DataFileReader, Cp932ByteLinesEndAtEveryCrLfWhereverItLies) {
    std::vector<ByteLines> cases = {
        {""},
        {"", ""},
        {"", "", "", "", ""},
        {"a\n", "\rb", "\n\r", "\r", "\n", "\r\r", "\n\n"},
        {std::string(63, 'x'), "y"},
        {std::string(64, 'x'), std::string(62, 'y'), std::string(64, 'z')},
        {std::string(200, '\n'), std::string(130, '\r'), ""},
        {std::string(70, 'x') + '\n', '\r' + std::string(70, 'y')},
        {cp932(u"患者,男性"), std::string(61, 'a') + cp932(u"亜"), cp932(u"２０１１／４／１")},
    };
    ByteLines shortLines;
    for (std::size_t k = 0; k < 90; ++k) shortLines.push_back(std::string(k % 5, k % 3 == 0 ? '\n' : 'a'));
    cases.push_back(shortLines);
    fixtures::TempFolder folder;
    for (const ByteLines& lines : cases) {
        const std::string bytes = joinedByCrLf(lines);
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::filesystem::path file = folder.write("lines.csv", bytes);
        for (const std::size_t pieces : {1, 2, 3})
            EXPECT_EQ(cp932ByteLinesOfPieces(file, pieces), lines) << pieces << " pieces";
    }
    for (std::size_t at = 0; at < 140; ++at)
        cases.push_back({std::string(at, 'a'), "b", std::string(at % 67, '\n') + "c"});
    for (const ByteLines& lines : cases) {
        const std::string bytes = joinedByCrLf(lines);
        for (const std::size_t block : {1, 2, 3, 63, 64, 65, 127, 4096})
            ASSERT_EQ(cp932ByteLines(bytes, block), lines)
                << ::testing::PrintToString(bytes) << " in blocks of " << block;
    }
}

TEST(DataFileReader, Utf16LinesEndAtLfCrLfOrLoneCr) {
    expectLines(kUtf16,
                {
                    {"two lines, no empty line after the last end", utf16(u"12,a\r\n34,b\r\n"), {u"12,a", u"34,b"}},
                    {"LF alone", utf16(u"a\nb\n"), {u"a", u"b"}},
                    {"lone CR", utf16(u"a\rb\rc"), {u"a", u"b", u"c"}},
                    {"CR then CR LF", utf16(u"a\r\r\nb"), {u"a", u"", u"b"}},
                    {"LF CR is two ends", utf16(u"a\n\rb"), {u"a", u"", u"b"}},
                    {"empty file", "", {}},
                    {"one line end", utf16(u"\n"), {u""}},
                    {"empty lines between", utf16(u"\r\n\n\r"), {u"", u"", u""}},
                    {"no final line end", utf16(u"a\r\nb"), {u"a", u"b"}},
                    {"leading byte-order mark dropped", utf16(u"\uFEFFa,b\r\n"), {u"a,b"}},
                    {"later byte-order mark kept", utf16(u"a\r\n\uFEFFb"), {u"a", u"\uFEFFb"}},
                    {"odd trailing byte ignored", utf16(u"ab\r\ncd") + "x", {u"ab", u"cd"}},
                    {"odd single byte", "x", {}},
                    {"zero unit is text", utf16(u"a\0b"s), {u"a\0b"s}},
                    {"Japanese text", utf16(u"患者,男性\r\n"), {u"患者,男性"}},
                    {"units holding a line-end byte",
                     utf16(u"\u0A0A\u0D0A\u0A00x\ny\u0A0D"),
                     {u"\u0A0A\u0D0A\u0A00x", u"y\u0A0D"}},
                    {"bytes of an LF across two units",
                     utf16(u"\u0A41\u3000\u0A41\u3000\u0A41\u3000\ny"),
                     {u"\u0A41\u3000\u0A41\u3000\u0A41\u3000", u"y"}},
                });
}

TEST(DataFileReader, OtherEncodingsOpenTheFileButGiveNoLines) {
    const auto kNeverOffered = static_cast<DataEncoding>(3);  // as a settings file may hold
    fixtures::TempFolder folder;
    const auto file = folder.write("data.csv", "12,a\r\n");
    const fixtures::LinesRead result = fixtures::readLines(file, kNeverOffered);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.lines.empty());
    EXPECT_TRUE(fixtures::linesOfBytes("12,a\r\n", static_cast<DataEncoding>(-1)).empty());
    EXPECT_EQ(fixtures::readLines(folder.path() / "missing.csv", kNeverOffered).status, LineReadStatus::cannotOpen);
}

// Real file blocks: a two-byte character across byte 100 000 and across the
// reader's own block boundary, and a CR ending one block with its LF starting
// the next.
TEST(DataFileReader, FileBlocksNeverSplitACharacterOrACrLf) {
    const std::string kanji = cp932(u"亜");  // two bytes
    ASSERT_EQ(kanji.size(), 2u);
    const std::size_t boundary = kDataFileBlockBytes;

    std::string bytes(99'999, 'a');
    bytes += kanji;
    bytes += std::string(boundary - bytes.size() - 1, 'b');
    bytes += kanji;  // straddles the block boundary
    bytes += "c";
    bytes += std::string(boundary * 2 - bytes.size() - 1, 'd');
    bytes += "\r\nlast";  // CR is the last byte of the second block
    ASSERT_EQ(bytes[boundary * 2 - 1], '\r');

    const std::u16string first = std::u16string(99'999, u'a') + u"亜" + std::u16string(boundary - 100'002, u'b') +
                                 u"亜c" + std::u16string(boundary - 3, u'd');
    fixtures::TempFolder folder;
    EXPECT_EQ(fixtures::linesOfFile(folder, bytes, kCp932), (Lines{first, u"last"}));
}

TEST(DataFileReader, Utf16CrAtTheEndOfAFileBlockPairsWithTheNextLf) {
    const std::size_t unitsPerBlock = kDataFileBlockBytes / 2;
    std::u16string text(unitsPerBlock - 1, u'x');
    text += u"\r\ny";
    fixtures::TempFolder folder;
    EXPECT_EQ(fixtures::linesOfFile(folder, utf16(text), kUtf16),
              (Lines{std::u16string(unitsPerBlock - 1, u'x'), u"y"}));
}

// Each failure to open carries the reason the user is told.
TEST(DataFileReader, PathsThatCannotBeOpenedSayWhy) {
    fixtures::TempFolder folder;
    const struct {
        const char* name;
        std::filesystem::path path;
        std::string reason;
    } cases[] = {
        {"no path", {}, "ファイル名が指定されていません"},
        {"missing file", folder.path() / "missing.csv", "ファイルまたはフォルダーが見つかりません"},
        {"missing folder", folder.path() / "gone" / "cases.csv", "ファイルまたはフォルダーが見つかりません"},
        {"a folder", folder.path(), std::string(fileio::kFolderNotFileText)},
    };
    for (const auto& c : cases) {
        for (const DataEncoding encoding : {kCp932, kUtf16}) {
            const fixtures::LinesRead result = fixtures::readLines(c.path, encoding);
            EXPECT_EQ(result.status, LineReadStatus::cannotOpen) << c.name;
            EXPECT_EQ(result.message, c.reason) << c.name;
        }
    }
}

TEST(DataFileReader, UnreadableFileCannotBeOpened) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and acting as another user";
#else
    fixtures::TempFolder folder;
    const auto file = folder.write("locked.csv", "12\r\n");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    std::filesystem::permissions(folder.path(), test_support::kReadOnlyForAll);  // reached, but not read
    const test_support::OrdinaryUser user;
    if (!user.ok()) GTEST_SKIP() << "root could not act as an ordinary user";
    const fixtures::LinesRead result = fixtures::readLines(file, kCp932);
    EXPECT_EQ(result.status, LineReadStatus::cannotOpen);
    EXPECT_EQ(result.message, fileio::systemErrorText(EACCES));
#endif
}

// Held by a program that lets no one in (under an exclusive lock on POSIX).
TEST(DataFileReader, FileLockedByAnotherHolderCannotBeOpened) {
    fixtures::TempFolder folder;
    const auto file = folder.write("held.csv", "12\r\n");
    {
        const test_support::FileHeldElsewhere writer(file, folder.path() / "held");
        ASSERT_TRUE(writer.ok());
        const fixtures::LinesRead held = fixtures::readLines(file, kCp932);
        EXPECT_EQ(held.status, LineReadStatus::cannotOpen);
        EXPECT_TRUE(held.message.starts_with("ほかのプログラムがファイルを使用中です")) << held.message;
    }
    EXPECT_TRUE(fixtures::readLines(file, kCp932).ok());
}

// Batch runs for several years, or the window and a scheduled run, read one
// case file at the same time; a FIFO is refused at once, never waited on.
TEST(DataFileReader, ReadersShareAFileAndAFifoIsRefusedWithItsReason) {
    fixtures::TempFolder folder;
    const auto file = folder.write("shared.csv", "12\r\n");
    {
        const test_support::HeldFile otherReader(file, test_support::HeldFile::As::reader);
        ASSERT_TRUE(otherReader.ok());
        EXPECT_TRUE(fixtures::readLines(file, kCp932).ok());
    }

    const auto fifo = test_support::nonRegularFileIn(folder.path());
    ASSERT_FALSE(fifo.empty());
    const LineReadResult fifoRead = forEachLine(fifo, kCp932, [](std::u16string_view) {});
    EXPECT_EQ(fifoRead.status, LineReadStatus::cannotOpen);
    EXPECT_NE(fifoRead.message.find("通常のファイルではありません"), std::string::npos) << fifoRead.message;
}

// A file cut short or rewritten while it is read would give a report with
// cases missing; the read fails instead, whether in one piece or several.
// Writers are let in on Windows too (a spreadsheet holding the file).
TEST(DataFileReader, AFileThatChangesWhileItIsReadIsAReadError) {
    fixtures::TempFolder folder;
    std::string bytes;
    for (int k = 0; k < 4000; ++k) bytes += "2025/4/1,case " + std::to_string(k) + "\r\n";
    struct Case {
        const char* name;
        std::size_t pieces;
        std::function<bool(const std::filesystem::path&)> change;  // true when the file changed
    };
    const auto cutToAQuarter = [&](const std::filesystem::path& p) {
        std::error_code ec;
        std::filesystem::resize_file(p, bytes.size() / 4, ec);
        return !ec;
    };
    const Case cases[] = {
        {"cut to a quarter, one piece", 1, cutToAQuarter},
        {"cut to a quarter, four pieces", 4, cutToAQuarter},
        {"grown, one piece", 1,
         [&](const std::filesystem::path& p) { return static_cast<bool>(std::ofstream(p, std::ios::app) << "x\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.write("changing.csv", bytes);
        bool tried = false;
        bool changed = false;
        const LineReadResult read = forEachLineInPieces(
            file, kCp932, c.pieces,
            [&](std::size_t piece, std::u16string_view) {
                if (piece == 0 && !tried) changed = c.change(file), tried = true;
            },
            1);
        ASSERT_TRUE(tried);
        EXPECT_TRUE(changed);
        EXPECT_EQ(read.status, LineReadStatus::readError);
        EXPECT_NE(read.message.find("変更されました"), std::string::npos) << read.message;
    }
}

// Reading a process's own memory from address 0 opens fine and then fails.
TEST(DataFileReader, ReadErrorAfterOpeningIsAFailureWithoutLines) {
    const std::filesystem::path file = "/proc/self/mem";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no /proc on this system";
    const fixtures::LinesRead result = fixtures::readLines(file, kCp932);
    EXPECT_EQ(result.status, LineReadStatus::readError);
    EXPECT_TRUE(result.lines.empty());
}

TEST(SplitFields, SplitsAtEveryDelimiterAndKeepsFieldsAsTheyStand) {
    struct Case {
        std::u16string_view line;
        std::u16string_view delimiter;
        std::vector<std::u16string_view> fields;
    };
    const std::vector<Case> cases = {
        {u",,", u",", {u"", u"", u""}},
        {u"", u",", {u""}},
        {u"1, M", u",", {u"1", u" M"}},
        {u"a，b", u",", {u"a，b"}},
        {u"a,b,", u",", {u"a", u"b", u""}},
        {u"a\tb,c", u"\t", {u"a", u"b,c"}},
        {u"a,b", u"", {u"a", u"b"}},
        {u"a::b:::c", u"::", {u"a", u"b", u":c"}},
        {u"表,示\t", u"\t", {u"表,示", u""}},
        // a delimiter as the last unit of a 64-unit step, and as the first of the next
        {u"0123456789012345678901234567890123456789012345678901234567890ab,,c",
         u",",
         {u"0123456789012345678901234567890123456789012345678901234567890ab", u"", u"c"}},
        {u"ア,イウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンアイウエオカキクケコサ",
         u",",
         {u"ア",
          u"イウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンアイウエオカキクケコサ"}},
    };
    TextFields reused;
    splitFieldsInto(u"left,over", u",", reused);
    Cp932Fields reusedBytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.line));
        EXPECT_EQ(fixtures::viewsOf(splitFields(c.line, c.delimiter)), c.fields);
        splitFieldsInto(c.line, c.delimiter, reused);
        EXPECT_EQ(fixtures::viewsOf(reused), c.fields);
        // The same split on the CP932 bytes, where the delimiter allows it.
        const std::optional<char> delimiterByte = cp932DelimiterByte(c.delimiter);
        if (!delimiterByte) continue;
        const std::string bytes = text::encodeCp932(c.line);
        splitCp932FieldsInto(bytes, *delimiterByte, reusedBytes);
        std::vector<std::u16string> decoded;
        for (std::size_t k = 0; k < reusedBytes.size(); ++k)
            decoded.push_back(text::decodeCp932(reusedBytes.view()[k]));
        EXPECT_EQ(decoded, std::vector<std::u16string>(c.fields.begin(), c.fields.end()));
    }
}

// The one-unit split, on bytes and on text, against a plain scan: lines of
// every length up to past four steps of the block scan, with one delimiter
// at every position, two side by side, none, all, a run of every length
// closing the line, and at random; each under limits around the room a step
// needs and around the line's own count. The fields must lie where the scan
// finds them, not only hold the same units. Each line is alone in an
// allocation of its exact size, so that a read past its end is caught by
// the sanitizer build; the room is reused from line to line, longer and
// shorter.
template <typename Char>
void expectSplitsAsAPlainScan(Char delimiter, const std::function<std::span<const std::basic_string_view<Char>>(
                                                  std::basic_string_view<Char>, std::size_t)>& split) {
    using View = std::basic_string_view<Char>;
    const auto plainSplit = [delimiter](View line) {
        std::vector<View> fields;
        std::size_t start = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != delimiter) continue;
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
        fields.push_back(line.substr(start));
        return fields;
    };
    // Differs from the delimiter in one bit; in text, its high byte is the delimiter's low byte.
    const Char other = static_cast<Char>(delimiter ^ (sizeof(Char) == 1 ? 0x40 : 0x0940));
    std::mt19937 rng(2718);
    const auto check = [&](const std::vector<Char>& units) {
        if (::testing::Test::HasFailure()) return;  // one failing line tells enough
        const View line(units.data(), units.size());
        const std::vector<View> full = plainSplit(line);
        for (const std::size_t most : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                                       std::size_t{65}, full.size() - 1, full.size(), static_cast<std::size_t>(-1)}) {
            const std::span<const View> got = split(line, most);
            const auto expectedEnd = full.begin() + static_cast<std::ptrdiff_t>(std::min(most, full.size()));
            const auto sameField = [](View a, View b) { return a.data() == b.data() && a.size() == b.size(); };
            ASSERT_TRUE(std::equal(got.begin(), got.end(), full.begin(), expectedEnd, sameField))
                << "length " << units.size() << ", " << full.size() << " fields, most " << most;
        }
    };
    for (std::size_t length = 0; length <= 300; ++length) {
        std::vector<Char> units(length, other);
        check(units);
        for (std::size_t at = 0; at < length; ++at) {
            units[at] = delimiter;
            check(units);
            if (at + 1 < length) {
                units[at + 1] = delimiter;
                check(units);
                units[at + 1] = other;
            }
            units[at] = other;
        }
        for (std::size_t run = 1; run <= std::min<std::size_t>(length, 2 * 64 + 2); ++run) {
            units[length - run] = delimiter;
            check(units);
        }
        std::fill(units.begin(), units.end(), delimiter);
        check(units);
        for (Char& unit : units) unit = rng() % 3 == 0 ? delimiter : other;
        check(units);
    }
}

TEST(SplitFields, OneUnitSplitsOfBytesAndTextAreThoseOfAPlainScan) {
    Cp932Fields bytes;
    std::vector<std::string_view> byteViews;
    expectSplitsAsAPlainScan<char>(',', [&](std::string_view line, std::size_t most) {
        splitCp932FieldsInto(line, ',', bytes, most);
        byteViews.clear();
        for (std::size_t k = 0; k < bytes.size(); ++k) byteViews.push_back(bytes.view()[k]);
        return std::span<const std::string_view>(byteViews);
    });
    TextFields text;
    expectSplitsAsAPlainScan<char16_t>(u'\t', [&](std::u16string_view line, std::size_t most) {
        splitFieldsInto(line, u"\t", text, most);
        return text.view();
    });
}

// Runs of delimiters across the steps of the byte split: at the line's
// start and end, over the edge of the first step cut short and of whole
// steps, filling a step and more, and a run that closes the line after
// another. Each line is split into a room made for it alone, so that what a
// closing run writes past its last address must fit the room as first
// made (the last case leaves the least room there), and under limits that
// fall within the runs.
TEST(SplitFields, RunsOfDelimitersSplitAsAPlainScanIntoAFreshRoom) {
    struct Case {
        std::size_t length;
        std::size_t runStart;
        std::size_t run;
        std::size_t closingRun;
    };
    const std::vector<Case> cases = {
        {8, 0, 8, 0},      {17, 3, 14, 0},   {63, 0, 63, 0},    {64, 0, 64, 0},    {64, 1, 63, 0},   {65, 0, 1, 0},
        {65, 1, 64, 0},    {100, 30, 40, 0}, {100, 36, 64, 0},  {128, 64, 64, 0},  {129, 0, 129, 0}, {129, 1, 64, 0},
        {200, 8, 60, 0},   {200, 0, 72, 0},  {220, 199, 21, 0}, {220, 150, 70, 0}, {300, 44, 20, 0}, {300, 100, 200, 0},
        {220, 20, 30, 21}, {40, 0, 3, 9},    {128, 6, 64, 57},
    };
    for (const Case& c : cases) {
        std::vector<char> units(c.length, 'x');
        std::fill_n(units.begin() + static_cast<std::ptrdiff_t>(c.runStart), c.run, ',');
        std::fill_n(units.end() - static_cast<std::ptrdiff_t>(c.closingRun), c.closingRun, ',');
        const std::string_view line(units.data(), units.size());
        std::vector<std::string_view> full;
        std::size_t start = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != ',') continue;
            full.push_back(line.substr(start, i - start));
            start = i + 1;
        }
        full.push_back(line.substr(start));
        for (const std::size_t most : {std::size_t{1}, c.runStart + 1, c.runStart + c.run / 2 + 1,
                                       full.size() - c.closingRun / 2, static_cast<std::size_t>(-1)}) {
            Cp932Fields fields;
            splitCp932FieldsInto(line, ',', fields, most);
            ASSERT_EQ(fields.size(), std::min(most, full.size()))
                << "length " << c.length << ", run " << c.run << " from " << c.runStart << ", most " << most;
            for (std::size_t k = 0; k < fields.size(); ++k) {
                const std::string_view got = fields.view()[k];
                ASSERT_TRUE(got.data() == full[k].data() && got.size() == full[k].size())
                    << "field " << k << ", length " << c.length << ", run " << c.run << " from " << c.runStart
                    << ", most " << most;
            }
        }
    }
}

// Lines long enough for the block scan, with delimiters at every position
// within a block and more fields than the room first made for them, split
// into one reused list after lines both longer and shorter.
TEST(SplitFields, LongLinesSplitAsAPlainScanDoes) {
    const auto plainSplit = [](std::u16string_view line) {
        std::vector<std::u16string_view> fields;
        std::size_t start = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != u',') continue;
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
        fields.push_back(line.substr(start));
        return fields;
    };
    std::mt19937 rng(4711);
    const std::u16string_view alphabet = u"ab,\u012C\u2C00";  // and units holding the byte of "," in either half
    TextFields reused;
    for (int round = 0; round < 2000; ++round) {
        std::u16string line(std::uniform_int_distribution<std::size_t>(0, 200)(rng), u'a');
        for (char16_t& c : line) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        splitFieldsInto(line, u",", reused);
        ASSERT_EQ(fixtures::viewsOf(reused), plainSplit(line)) << text::toUtf8(line);
    }
}

// A reader that uses the first n columns asks for n fields: they must be
// exactly the first n of a full split, whatever the delimiter and wherever
// the limit falls in the block scan.
TEST(SplitFields, ALimitKeepsTheFirstFieldsOfAFullSplit) {
    std::mt19937 rng(815);
    TextFields limited;
    for (const std::u16string_view delimiter : {u",", u"::"}) {
        for (int round = 0; round < 500; ++round) {
            std::u16string line(std::uniform_int_distribution<std::size_t>(0, 300)(rng), u'a');
            for (char16_t& c : line) c = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? delimiter[0] : u'x';
            const std::vector<std::u16string_view> full = fixtures::viewsOf(splitFields(line, delimiter));
            for (const std::size_t most : {0, 1, 2, 31, 32, 33, 64, 1000}) {
                splitFieldsInto(line, delimiter, limited, most);
                const std::vector<std::u16string_view> expected(full.begin(),
                                                                full.begin() + std::min(most, full.size()));
                ASSERT_EQ(fixtures::viewsOf(limited), expected) << text::toUtf8(line) << " most " << most;
            }
        }
    }
}

TEST(SplitFields, FieldOrEmptyReadsMissingFieldsAsEmpty) {
    const TextFields fields = splitFields(u"a,b");
    EXPECT_EQ(fieldOrEmpty(fields, 1), u"b");
    EXPECT_EQ(fieldOrEmpty(fields, 2), u"");
    EXPECT_EQ(fieldOrEmpty(std::span<const std::u16string_view>(), 0), u"");
}

}  // namespace
}  // namespace pelka

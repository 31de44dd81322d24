// SPDX-License-Identifier: MIT
// Damaged, hostile and huge data files: each gives defined lines and rows,
// and the huge ones in time linear in their size.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/row_interpreter.h"
#include "fixtures.h"
#include "settings/catalogue.h"

namespace pelka {
namespace {

using namespace std::string_literals;
using fixtures::kCp932;
using fixtures::kUtf16;
using Lines = std::vector<std::u16string>;

// A linear pass over the largest of these files takes a few seconds even in
// an unoptimised sanitizer build; a pass that is quadratic in the line or
// field count would take hours, so the budget only has to tell the two apart.
constexpr auto kBudget = std::chrono::seconds(60);

std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

std::u16string repeat(std::u16string_view part, std::size_t times) {
    std::u16string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

struct Interpreted {
    PatientTable cases;
    IncidentTable incidents;
};

// Reads a real file and interprets every line as a case line (incidents in
// the same line) under the default settings, as a report run does.
Interpreted readAndInterpret(const fixtures::TempFolder& folder, std::string_view bytes, DataEncoding encoding,
                             Lines* lines) {
    SurveySettings settings;
    settings.resetToDefaults();
    RowInterpreter interpreter(settings);
    Interpreted out;
    const LineReadResult read = forEachLine(folder.write("bad.csv", bytes), encoding, [&](std::u16string_view line) {
        if (lines != nullptr) lines->emplace_back(line);
        interpreter.interpretPatientRow(line, out.cases, out.incidents);
    });
    EXPECT_TRUE(read.ok());
    return out;
}

struct BadFile {
    const char* name;
    DataEncoding encoding;
    std::string bytes;
    Lines lines;  // the exact lines, or, for the large files, checked by `check`
    std::function<void(const Lines&, const Interpreted&)> check;
};

void expectEveryLineIsOneUndatedCaseWithoutIncident(const Lines& lines, const Interpreted& rows) {
    ASSERT_EQ(rows.cases.rowCount(), lines.size());
    EXPECT_EQ(rows.incidents.rowCount(), 0u);
    for (std::size_t k = 0; k < rows.cases.rowCount(); ++k) {
        EXPECT_FALSE(rows.cases.operationDate[k].isDate()) << "row " << k;
        EXPECT_TRUE(rows.cases.errorText[k].starts_with(u":手術日")) << "row " << k;
    }
}

TEST(BadDataFiles, SmallDamagedFilesGiveDefinedLinesAndRows) {
    const std::string kanji = text::encodeCp932(u"男性");
    const std::vector<BadFile> cases = {
        {"only zero bytes, CP932",
         kCp932,
         std::string(4096, '\0'),
         {std::u16string(4096, u'\0')},
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only zero bytes, UTF-16",
         kUtf16,
         std::string(4096, '\0'),
         {std::u16string(2048, u'\0')},
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        // A zero byte inside a field is text like any other: the field keeps it.
        {"zero bytes inside fields",
         kCp932,
         "7,2011/4/1\0,a\0b"s,
         {u"7,2011/4/1\0,a\0b"s},
         [](const Lines&, const Interpreted& rows) {
             ASSERT_EQ(rows.cases.rowCount(), 1u);
             EXPECT_EQ(rows.cases.patientNumber[0], 7);
             // The date rule reads the day's digits and ignores what follows.
             EXPECT_EQ(rows.cases.operationDate[0], (CalendarDate{2011, 4, 1}));
             EXPECT_TRUE(rows.cases.errorText[0].starts_with(u":年齢区分")) << text::toUtf8(rows.cases.errorText[0]);
         }},
        // A broken lead byte never swallows the comma, CR or LF after it,
        // so the fields and lines around it stay as they were.
        {"lead bytes without their trail byte",
         kCp932,
         "1,\x81,\x82\r\n2\x9F\r\n\x88",
         {u"1,\uFFFD,\uFFFD", u"2\uFFFD", u"\uFFFD"},
         [](const Lines&, const Interpreted& rows) {
             ASSERT_EQ(rows.cases.rowCount(), 3u);
             EXPECT_EQ(rows.cases.patientNumber[0], 1);
             EXPECT_EQ(rows.cases.patientNumber[1], 2);
         }},
        // The byte after a broken lead byte is decoded on its own.
        {"a lead byte before an invalid trail byte",
         kCp932,
         "3,\x81\x7F" + kanji,
         {u"3,\uFFFD" + text::decodeCp932("\x7F") + u"男性"},
         nullptr},
        {"odd-length UTF-16", kUtf16, fixtures::utf16le(u"1,a\r\n2,b") + "\x33", {u"1,a", u"2,b"}, nullptr},
        {"odd-length UTF-16 of one byte", kUtf16, "\x31", {}, nullptr},
        {"unpaired surrogates in UTF-16",
         kUtf16,
         fixtures::utf16le(u"1,\xD800,\xDC00x"),
         {u"1,\xD800,\xDC00x"},
         nullptr},
        {"only commas, CP932",
         kCp932,
         std::string(1000, ','),
         {std::u16string(1000, u',')},
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only commas, UTF-16",
         kUtf16,
         fixtures::utf16le(std::u16string(1000, u',')),
         {std::u16string(1000, u',')},
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only CR LF, CP932", kCp932, repeat("\r\n", 1000), Lines(1001),
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only CR LF, UTF-16", kUtf16, fixtures::utf16le(repeat(u"\r\n", 1000)), Lines(1000),
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only LF, CP932",
         kCp932,
         std::string(1000, '\n'),
         {std::u16string(1000, u'\n')},
         expectEveryLineIsOneUndatedCaseWithoutIncident},
        {"only CR, UTF-16", kUtf16, fixtures::utf16le(std::u16string(1000, u'\r')), Lines(1000),
         expectEveryLineIsOneUndatedCaseWithoutIncident},
    };
    fixtures::TempFolder folder;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines;
        const Interpreted rows = readAndInterpret(folder, c.bytes, c.encoding, &lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(rows.cases.rowCount(), c.lines.size());
        if (c.check) c.check(lines, rows);
    }
}

// A case line of the default column order, then as many more columns as it takes.
std::u16string caseLine(std::u16string_view postscript) {
    return u"25001,2025/01/26,D: ～18歳,M: 男性,1,f: 下腹部内臓,1: 非内視鏡手術,2: 腹臥位,G: 脊髄くも膜下麻酔,,,,0,"
           u"2:単位,0,1:g(ml),0,2:単位,0,2:単位,0,1:g(ml),0,,,1:g(ml)," +
           std::u16string(postscript);
}

constexpr std::size_t kLineBytes = 50'000'000;

TEST(BadDataFiles, HugeLinesAndFieldCountsTakeLinearTime) {
    const std::vector<BadFile> cases = {
        {"a single 50 MB line, CP932",
         kCp932,
         std::string(kLineBytes, 'a'),
         {},
         [](const Lines& lines, const Interpreted& rows) {
             ASSERT_EQ(lines.size(), 1u);
             EXPECT_EQ(lines[0].size(), kLineBytes);
             expectEveryLineIsOneUndatedCaseWithoutIncident(lines, rows);
         }},
        {"a single 50 MB line, UTF-16",
         kUtf16,
         fixtures::utf16le(std::u16string(kLineBytes / 2, u'亜')),
         {},
         [](const Lines& lines, const Interpreted& rows) {
             ASSERT_EQ(lines.size(), 1u);
             EXPECT_EQ(lines[0], std::u16string(kLineBytes / 2, u'亜'));
             expectEveryLineIsOneUndatedCaseWithoutIncident(lines, rows);
         }},
        {"a 10 MB remark in a valid case line",
         kCp932,
         text::encodeCp932(caseLine(u"")) + std::string(kLineBytes / 5, 'r') + "\r\n",
         {},
         [](const Lines& lines, const Interpreted& rows) {
             ASSERT_EQ(lines.size(), 2u);
             ASSERT_EQ(rows.cases.rowCount(), 2u);
             EXPECT_EQ(rows.cases.errorText[0], u"");
             EXPECT_EQ(rows.cases.POSTSCRIPT[0].size(), kLineBytes / 5);
         }},
        // Columns past the map are ignored, however many.
        {"100 000 columns",
         kCp932,
         text::encodeCp932(caseLine(u"remark") + repeat(u",x", 100'000 - 27)),
         {},
         [](const Lines& lines, const Interpreted& rows) {
             ASSERT_EQ(lines.size(), 1u);
             EXPECT_EQ(splitFields(lines[0]).size(), 100'000u);
             ASSERT_EQ(rows.cases.rowCount(), 1u);
             EXPECT_EQ(rows.cases.errorText[0], u"");
             EXPECT_EQ(rows.cases.POSTSCRIPT[0], "remark");
             // The extra columns fall into the incident block, which therefore
             // is not empty: its first column holds "x".
             EXPECT_EQ(rows.incidents.rowCount(), 1u);
         }},
        {"100 000 lines of only commas",
         kUtf16,
         fixtures::utf16le(repeat(u",,,,,,,,,,\r\n", 100'000)),
         {},
         [](const Lines& lines, const Interpreted& rows) {
             ASSERT_EQ(lines.size(), 100'000u);
             expectEveryLineIsOneUndatedCaseWithoutIncident(lines, rows);
         }},
        {"200 000 line ends",
         kCp932,
         repeat("\r\n", 200'000),
         {},
         [](const Lines& lines, const Interpreted& rows) {
             EXPECT_EQ(lines.size(), 200'001u);
             EXPECT_EQ(rows.cases.rowCount(), 200'001u);
         }},
    };
    fixtures::TempFolder folder;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines;
        const auto start = std::chrono::steady_clock::now();
        const Interpreted rows = readAndInterpret(folder, c.bytes, c.encoding, &lines);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, kBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        c.check(lines, rows);
    }
}

// The incident column map comes from the settings file, which may be damaged
// or hostile: an entry for the linked patient number adds one empty field to
// every case line's incident block, and many of them must not make each line
// cost the square of their number.
TEST(BadDataFiles, AnIncidentMapOfManyLinkedNumberEntriesTakesLinearTime) {
    SurveySettings settings;
    settings.resetToDefaults();
    std::vector<std::int32_t>& map = settings.incidentColumns.columnItems;
    map.assign(200'000, incident_item::patientNumber);
    map.push_back(incident_item::postscript1);
    // The block spans one column fewer than the map has entries: 200 000.
    const std::u16string line = caseLine(u"") + u",note" + repeat(u",", 199'999);

    PatientTable cases;
    IncidentTable incidents;
    const auto start = std::chrono::steady_clock::now();
    RowInterpreter interpreter(settings);
    for (int i = 0; i < 3; ++i) interpreter.interpretPatientRow(line, cases, incidents);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

    // 200 000 empty fields stand in for the linked numbers, so the map's
    // last entry meets the block's first field.
    ASSERT_EQ(incidents.rowCount(), 3u);
    EXPECT_EQ(incidents.postscript1[0], "note");
    EXPECT_EQ(incidents.patientNumber[0], 25001);
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
// Reading a CP932 case file on its bytes must give exactly what decoding it
// first gives: the same lines, fields, rows, verdicts and found values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "datafiles/data_file_reader.h"
#include "datafiles/row_interpreter.h"
#include "tests/datafiles/cp932_paths.h"
#include "tests/datafiles/table_rows.h"
#include "text/cp932.h"
#include "text/cp932_bytes.h"

namespace pelka {
namespace {

std::string twoBytes(unsigned sequence) {
    return {static_cast<char>(sequence >> 8), static_cast<char>(sequence & 0xFF)};
}

// Every two-byte sequence, alone and beside "_" (a trail byte itself), in
// every case field and incident field at once, under each kind of
// delimiter: those split as bytes and those that send the line through
// decoding. The code tables hold the text of every sequence, so that each
// field finds a row and the row it finds is compared, not only the miss.
TEST(Cp932BytePath, EveryTwoByteSequenceInAFieldReadsAsItsText) {
    for (const std::u16string delimiter : {u",", u"_"}) {
        SCOPED_TRACE(text::toUtf8(delimiter));
        SurveySettings settings = cp932_paths::trickySettings(delimiter);
        CodeTable& sex = settings.table(CodeTableId::sex);
        CodeTable& site = settings.table(CodeTableId::surgicalSite);
        for (unsigned sequence = 0; sequence < 0x10000; ++sequence) {
            const std::u16string decoded = text::decodeCp932(twoBytes(sequence));
            sex.labels.push_back(u"L");
            sex.mappings.push_back(decoded);
            site.labels.push_back(u"L");
            site.mappings.push_back(u"_" + decoded);
        }
        cp932_paths::Compared compared(settings);
        const std::string cp932Delimiter = text::encodeCp932(delimiter);
        for (unsigned sequence = 0; sequence < 0x10000; ++sequence) {
            const std::string s = twoBytes(sequence);
            std::string line = "7" + cp932Delimiter + "2024/1/1";
            for (const std::string& value : {s, "_" + s, s + "_", s}) line += cp932Delimiter + value;
            for (int k = 0; k < patient_item::count + incident_item::count; ++k) line += cp932Delimiter + s;
            const std::string differs = compared.read(2024, line, sequence == 0);
            ASSERT_EQ(differs, "") << "sequence " << std::hex << sequence;
        }
        EXPECT_GT(compared.casesKept(), 0xF000u) << "most lines keep their date";
        EXPECT_GT(compared.valuesFound(), 0u) << "some values find no row";
    }
}

// Several spellings of one row, the empty cell beside a spelling, and a
// spelling in quotes as settings made for quoted fields that kept their
// quotes hold it: each finds its row on the bytes exactly as when the line
// is decoded first, and values that are no spelling find none either way.
TEST(Cp932BytePath, EverySpellingOfARowFindsItOnTheBytesAsDecoded) {
    SurveySettings settings;
    settings.resetToDefaults();
    settings.table(CodeTableId::anaesthesiaMethod).mappings[2] =
        u"全身麻酔（吸入）＋硬膜外\n全身麻酔（吸入）＋神経ブロック";
    settings.table(CodeTableId::sex).mappings = {u"\"男\"\nM", u"女\nF"};
    settings.table(CodeTableId::bloodUnit).mappings[1] = u"単位\n";
    struct Case {
        std::u16string_view sex, method, unit;
        std::int32_t sexRow, methodRow, unitRow;
    };
    const Case cases[] = {
        {u"男", u"全身麻酔（吸入）＋硬膜外", u"", 0, 2, 1},
        {u"\"男\"", u"全身麻酔（吸入）＋神経ブロック", u"単位", 0, 2, 1},
        {u"M", u"全身麻酔（吸入）＋硬膜外\n全身麻酔（吸入）＋神経ブロック", u"単位\n", 0, -1, -1},
        {u"女", u"全身麻酔（吸入）＋硬・脊．伝麻", u"1:g(ml)", 1, -1, 0},
        {u"\"女\"", u"A: 全身麻酔（吸入）", u"mL", 1, 0, -1},  // the quotes only delimit the field
    };
    RowInterpreter byText(settings);
    RowInterpreter byBytes(settings);
    PatientTable textCases, byteCases;
    IncidentTable textIncidents, byteIncidents;
    for (const Case& c : cases) {
        const std::u16string line = u"1,2025/4/1,," + std::u16string(c.sex) + u",,,,," + std::u16string(c.method) +
                                    u",,,,," + std::u16string(c.unit);
        SCOPED_TRACE(text::toUtf8(line));
        byText.interpretPatientLineOf(2025, line, false, textCases, textIncidents);
        byBytes.interpretCp932PatientLineOf(2025, text::encodeCp932(line), false, byteCases, byteIncidents);
        ASSERT_EQ(byteCases.rowCount(), textCases.rowCount());
        const std::size_t k = textCases.rowCount() - 1;
        for (const PatientTable* t : {&textCases, &byteCases}) {
            EXPECT_EQ(t->SEX[k], c.sexRow);
            EXPECT_EQ(t->ANESTHESIA[k], c.methodRow);
            EXPECT_EQ(t->CRCUNIT[k], c.unitRow);
        }
        EXPECT_EQ(fixtures::rowOf(byteCases, k), fixtures::rowOf(textCases, k));
    }
}

// Lines of every shape, read both ways: as many fields as the columns, and
// fewer (down to none, and cut within the incident block), and more than the
// columns, where the last field is the rest of the line; the incident block
// empty, closing the line in a run of delimiters as most lines do, or
// holding one value anywhere in it; values that find a row and values that
// do not. Lines of other years, dates that do not read and a line of item
// names come in too.
TEST(Cp932BytePath, LinesOfEveryShapeReadAsTheirText) {
    const SurveySettings settings = cp932_paths::trickySettings(u",");
    const std::size_t columns = patient_item::count + incident_item::count;
    const std::vector<std::string> values = {"", "1", "2024/1/1", "2023/5/5", "x", "M", "\x82\xa0", "12", "\x95\x5c"};
    // The dates of the year and of another, as people and as machines write them.
    const std::string dates[] = {"2024/1/1", "2024-01-01", "2024-01-01T09:30:00", "2023/5/5", "2023-05-05 10:00"};
    std::mt19937 random(2024);
    cp932_paths::Compared compared(settings);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t fields = random() % 4 == 0 ? random() % (columns + 8) : columns;
        const std::size_t blockValueAt = random() % 3 == 0 ? random() % columns : columns;
        std::string line;
        for (std::size_t k = 0; k < fields; ++k) {
            if (k > 0) line += ',';
            const bool inBlock = k >= patient_item::count;
            if (k == 1)
                line += dates[random() % 5 == 0 ? 3 + random() % 2 : random() % 3];
            else if (!inBlock || k == blockValueAt)
                line += values[random() % values.size()];
        }
        const std::string differs = compared.read(2024, line, round == 0);
        ASSERT_EQ(differs, "") << line;
    }
    EXPECT_GT(compared.casesKept(), 10000u);
}

// The canonical form is what makes the byte comparison exact: canonical
// bytes are exactly the encoder's bytes of their own text.
TEST(Cp932BytePath, CanonicalBytesAreTheEncodingOfTheirText) {
    for (unsigned sequence = 0; sequence < 0x10000; ++sequence) {
        const std::string bytes = twoBytes(sequence);
        const std::u16string text = text::decodeCp932(bytes);
        const std::optional<std::string> canonical = text::canonicalCp932Of(text);
        ASSERT_EQ(text::isCanonicalCp932(bytes), canonical == bytes) << std::hex << sequence;
    }
    EXPECT_TRUE(
        text::isCanonicalCp932("\x81\x5F"
                               "abc\x88\x9F"));        // "＼abc亜"
    EXPECT_FALSE(text::isCanonicalCp932("\x87\x90"));  // "≒" of the NEC row; its own form is 81 E0
    EXPECT_FALSE(text::isCanonicalCp932("\xED\x40"));  // "纊" of the NEC-selected IBM rows
    EXPECT_FALSE(text::isCanonicalCp932("abc\x88"));   // a lone lead byte
    EXPECT_FALSE(text::canonicalCp932Of(u"〜")) << "written as 81 60, which reads back as ～";
    EXPECT_FALSE(text::canonicalCp932Of(u"\uFFFD"));
}

// Random bytes, rich in line ends, quote marks, delimiters, lead bytes and
// "_", cut into records as bytes and as text, in blocks of any size, under
// the delimiters and line ends a file may be read with.
TEST(Cp932BytePath, LinesAndFieldsOfBytesDecodeToThoseOfTheText) {
    const char alphabet[] = {'\r',   '\n',   ',',    '\t',   '_',    'a',    '\x81', '\x82',
                             '\x87', '\xED', '\xFC', '\x5C', '\xA0', '\x80', '"',    '"'};
    std::mt19937 random(151);
    Cp932Fields byteFields;
    TextFields textFields;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
        const std::size_t block = 1 + random() % 9;
        FileForm form;
        form.delimiter = std::u16string_view(u",\t_")[random() % 3];
        if (random() % 5 == 0) form.delimiter = u"_,";
        form.lineEnds = random() % 2 == 0 ? LineEnds::crlf : LineEnds::lf;
        std::vector<std::u16string> expected;
        forEachLineOfBytes(
            bytes, form, [&](std::u16string_view line) { expected.emplace_back(line); }, block);
        std::vector<std::u16string> got;
        forEachCp932LineOfBytes(
            bytes, form,
            [&](std::string_view line) {
                const std::u16string& decoded = got.emplace_back(text::decodeCp932(line));
                for (const char delimiter : {',', '\t'}) {
                    splitCp932FieldsInto(line, delimiter, byteFields);
                    splitFieldsInto(decoded, std::u16string(1, static_cast<char16_t>(delimiter)), textFields);
                    ASSERT_EQ(byteFields.size(), textFields.size());
                    for (std::size_t k = 0; k < byteFields.size(); ++k)
                        ASSERT_EQ(text::decodeCp932(byteFields.view()[k]), textFields[k]) << "field " << k;
                }
            },
            block);
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

// The sample files' case lines (faulty ones, other years, no date, a date
// that is no date) with an empty line and the item names among them, read
// as one run and line by line: the same verdicts, rows and found values,
// each found value numbered by its line in the run.
TEST(Cp932BytePath, ARunOfLinesReadsAsItsLinesOneByOne) {
    std::vector<std::string> lines;
    for (const char* name : {"cases_with_faults_2025.csv", "cases_2025.csv"}) {
        std::ifstream file(std::filesystem::path(PELKA_EXAMPLES_DIR) / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        forEachCp932LineOfBytes(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    }
    ASSERT_GT(lines.size(), 10u);
    const std::vector<std::string_view> run(lines.begin(), lines.end());
    SurveySettings settings;
    settings.resetToDefaults();
    RowInterpreter oneByOne(settings);
    RowInterpreter asRun(settings);
    FoundValues foundOneByOne;
    FoundValues foundAsRun;
    oneByOne.collectFoundValues(&foundOneByOne);
    asRun.collectFoundValues(&foundAsRun);
    PatientTable casesOneByOne, casesAsRun;
    IncidentTable incidentsOneByOne, incidentsAsRun;
    std::vector<LineVerdict> verdicts(run.size());
    asRun.interpretCp932PatientLinesOf(2025, run, casesAsRun, incidentsAsRun, verdicts);
    std::vector<std::uint64_t> foundLines;
    for (std::size_t k = 0; k < run.size(); ++k) {
        SCOPED_TRACE(k);
        const LineVerdict v =
            oneByOne.interpretCp932PatientLineOf(2025, run[k], false, casesOneByOne, incidentsOneByOne);
        EXPECT_EQ(v.kind, verdicts[k].kind);
        EXPECT_EQ(v.year, verdicts[k].year);
        EXPECT_EQ(v.patientNumber, verdicts[k].patientNumber);
        EXPECT_EQ(v.carriesIncident, verdicts[k].carriesIncident);
        foundLines.resize(foundOneByOne.size(), k + 1);
    }
    ASSERT_EQ(casesAsRun.rowCount(), casesOneByOne.rowCount());
    for (std::size_t r = 0; r < casesAsRun.rowCount(); ++r)
        EXPECT_EQ(fixtures::rowOf(casesAsRun, r), fixtures::rowOf(casesOneByOne, r)) << "case row " << r;
    ASSERT_EQ(incidentsAsRun.rowCount(), incidentsOneByOne.rowCount());
    for (std::size_t r = 0; r < incidentsAsRun.rowCount(); ++r)
        EXPECT_EQ(fixtures::rowOf(incidentsAsRun, r), fixtures::rowOf(incidentsOneByOne, r)) << "incident row " << r;
    ASSERT_EQ(foundAsRun.size(), foundOneByOne.size());
    ASSERT_FALSE(foundAsRun.empty()) << "the faulty sample holds faults";
    for (std::size_t k = 0; k < foundAsRun.size(); ++k) {
        SCOPED_TRACE(k);
        const FoundValue& a = foundAsRun[k];
        const FoundValue& b = foundOneByOne[k];
        EXPECT_EQ(a.line, foundLines[k]);
        EXPECT_EQ(a.of, b.of);
        EXPECT_EQ(a.row, b.row);
        EXPECT_EQ(a.mark, b.mark);
        EXPECT_EQ(a.table, b.table);
        EXPECT_EQ(a.value, b.value);
    }
}

TEST(Cp932BytePath, OnlyDelimitersThatAreNeverATrailByteSplitBytes) {
    EXPECT_EQ(cp932DelimiterByte(u""), ',');
    EXPECT_EQ(cp932DelimiterByte(u","), ',');
    EXPECT_EQ(cp932DelimiterByte(u"\t"), '\t');
    EXPECT_EQ(cp932DelimiterByte(u"_"), std::nullopt);
    EXPECT_EQ(cp932DelimiterByte(u"|"), std::nullopt);
    EXPECT_EQ(cp932DelimiterByte(u"、"), std::nullopt);
    EXPECT_EQ(cp932DelimiterByte(u",,"), std::nullopt);
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "datafiles/row_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "datafiles/operation_date.h"
#include "fixtures.h"
#include "settings/catalogue.h"
#include "table_rows.h"
#include "tests/support/allocation_probe.h"

namespace pelka {
namespace {

using fixtures::rowOf;

using fixtures::kCp932;
using fixtures::kUtf16;
using fixtures::reportForm;

// One row's check: the column map to use, the single line to read, and a function that sets the
// expected fields on a default-constructed PatientRecord. Each case then states only what differs
// from the initial values, and the error marks it expects go in errorText like any other field.
struct PatientCase {
    const char* name;
    std::vector<std::int32_t> columnItems;
    std::u16string line;
    std::function<void(PatientRecord&)> expected;  // applied to a new record
};

// Interprets every line that `text` gives after a round trip through a file.
PatientTable interpretThroughFile(const SurveySettings& settings, std::u16string_view text, DataEncoding encoding,
                                  IncidentTable& incidents) {
    // Every line the round trip yields is read by one interpreter into one table, so the table
    // gets a row for each line. Incidents are added to the caller's table, which is not cleared
    // first.
    PatientTable patients;
    RowInterpreter interpreter(settings);
    for (const std::u16string& line : fixtures::throughFile(text, encoding)) {
        interpreter.interpretPatientRow(line, patients, incidents);
    }
    return patients;
}

// Runs each case once per DataEncoding. The line is written to a one-line file in that encoding
// and read back, so the CP932 and the UTF-16 paths must build the same record from the same text.
class PatientRows : public testing::TestWithParam<DataEncoding> {
protected:
    // The settings are taken by value, so setting the column map for each case leaves the caller's
    // copy alone. Each case gets new tables and a new interpreter, so nothing one case reads can
    // reach the next.
    void expectRows(SurveySettings settings, const std::vector<PatientCase>& cases) {
        for (const PatientCase& c : cases) {
            SCOPED_TRACE(c.name);
            settings.patientColumns.columnItems = c.columnItems;
            IncidentTable incidents;
            PatientTable patients;
            RowInterpreter interpreter(settings);
            for (const std::u16string& line : fixtures::oneLineFile(c.line, GetParam())) {
                interpreter.interpretPatientRow(line, patients, incidents);
            }
            // Exactly one row is required, so reading the file may not add a row beyond the one
            // line.
            ASSERT_EQ(patients.rowCount(), 1u);
            PatientRecord expected;
            c.expected(expected);
            // The whole row is compared at once; the error text is printed as UTF-8 so a failure
            // shows which marks were set.
            EXPECT_EQ(rowOf(patients, 0), expected) << text::toUtf8(patients.errorText[0]);
            // With a separate incident file, reading a patient row must add no incident.
            EXPECT_EQ(incidents.rowCount(), 0u);
        }
    }
};

// The fixture's interpretation settings with useIncidentFile set to 1. As ColumnMapWalk shows, the
// incident block then takes no field of the line.
SurveySettings separateFileSettings() {
    SurveySettings s = fixtures::interpretationSettings();
    s.useIncidentFile = 1;
    return s;
}

// The map lists 28 items but the line has 27 fields: item 27, the incident block, takes no field
// with a separate file, so the quoted last field goes to item 26.
TEST_P(PatientRows, EveryItemInCatalogueOrder) {
    expectRows(separateFileSettings(),
               {{"a complete line",
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
                 u"12,２０１１年１２月３１日,成人,M,1E,胸,内視鏡,仰臥位,全麻,ショック,,心不全,2,単位,,ml,３,単位,0,ml,"
                 u"1,ml,5, 新鮮凍結 ,4,単位,\"備考\"",
                 [](PatientRecord& r) {
                     r.patientNumber = 12;
                     r.operationDate = {2011, 12, 31};
                     // Each code is what the fixture's tables give for the spelling in its field,
                     // for example AGE 1 for "成人" and SEX 0 for "M".
                     r.AGE = 1, r.SEX = 0, r.ASAPS = 2, r.PART1 = 3, r.PART2 = 5, r.POSITION = 0, r.ANESTHESIA = 0;
                     // The empty tenth field finds no complication, and COMPLICATION2 keeps its
                     // initial value with no mark.
                     r.COMPLICATION1 = 0, r.COMPLICATION3 = 1;
                     // Empty amount fields read 0, and "ml" and "単位" give the unit codes 0 and 1.
                     r.CRC = 2, r.CRCUNIT = 1, r.WB = 0, r.WBUNIT = 0, r.FFP = 3, r.FFPUNIT = 1;
                     r.PC = 0, r.PCUNIT = 0, r.ABT = 1, r.ABTUNIT = 0, r.ALB5 = 5;
                     // The spaces around "新鮮凍結" are kept: a free text is not trimmed.
                     r.OTHER = reportForm(u" 新鮮凍結 "), r.OTHERAMOUNT = 4, r.OTHERUNIT = 1,
                     r.POSTSCRIPT = reportForm(u"備考");  // the quote marks only delimited it
                 }},
                {"only skipped columns leave every initial value", {-1, -1}, u"1,2", [](PatientRecord&) {}}});
}

TEST_P(PatientRows, ErrorMarksAccumulateInInterpretationOrder) {
    expectRows(separateFileSettings(),
               {{"every marked item failing, in column order",
                 {1, 3, 2, 4, 7, 8, 13, 15, 17, 19, 21, 25},
                 u"2011/13/1,X,老人,9,立位,全麻?,a,b,c,d,e,f",
                 [](PatientRecord& r) {
                     // Marks follow the column map and not the catalogue: the map reads item 3
                     // before item 2, so ":性別" comes before ":年齢区分".
                     r.errorText =
                         u":手術日:性別:年齢区分:ASAPS:体位:麻酔法:CRC単位:WB単位:FFP単位:PC単位:自己血単位:"
                         u"その他血液単位";
                 }},
                {"matching is exact: no trimming, case counts",
                 {3, 2},
                 u" M,成人 ",
                 [](PatientRecord& r) { r.errorText = u":性別:年齢区分"; }},
                {"an unmatched complication is no fault", {9, 10, 11}, u"喘息,,x", [](PatientRecord&) {}},
                {"an empty line (the last line of a CP932 file)",
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
                 u"",
                 [](PatientRecord& r) {
                     // An empty line reads 0 for the number and every amount and fails each
                     // lookup. ":手術部位2" is missing because the first site failed, and the
                     // complications add no mark.
                     r.patientNumber = 0;
                     r.CRC = r.WB = r.FFP = r.PC = r.ABT = r.ALB5 = r.OTHERAMOUNT = 0;
                     r.errorText =
                         u":手術日:年齢区分:性別:ASAPS:手術部位1:体位:麻酔法:CRC単位:WB単位:FFP単位:PC単位:"
                         u"自己血単位:その他血液単位";
                 }}});
}

// The second site is resolved within the first site's group. If the map reads the second before
// the first, it waits for the first. When the first is not found, the second is neither looked up
// nor marked. "全例" lies in more than one group and resolves to the row after "胸" (3 + 1 = 4).
TEST_P(PatientRows, SurgicalSitesInEitherOrder) {
    expectRows(separateFileSettings(), {{"second site first waits for the first",
                                         {6, 5},
                                         u"内視鏡,胸",
                                         [](PatientRecord& r) { r.PART1 = 3, r.PART2 = 5; }},
                                        {"first site not found: the second is neither looked up nor reported",
                                         {6, 5},
                                         u"内視鏡,肺",
                                         [](PatientRecord& r) { r.errorText = u":手術部位1"; }},
                                        {"second site of another group only",
                                         {5, 6},
                                         u"脳,内視鏡",
                                         [](PatientRecord& r) { r.PART1 = 0, r.errorText = u":手術部位2"; }},
                                        {"second site text shared by groups resolves under its own",
                                         {5, 6},
                                         u"胸,全例",
                                         [](PatientRecord& r) { r.PART1 = 3, r.PART2 = 4; }},
                                        {"empty second site is looked up", {5, 6}, u"その他,", [](PatientRecord& r) {
                                             r.PART1 = 6, r.errorText = u":手術部位2";
                                         }}});
}

// Skipped ids (-1, -7) and unknown ones (99) each take one field. Missing fields of a short line
// read empty, and fields past the map are ignored. In the last case OTHER takes "前" and then "",
// so it ends empty and keeps its initial value.
TEST_P(PatientRows, ColumnMapWalk) {
    expectRows(separateFileSettings(),
               {{"skipped columns and unknown ids each take a column",
                 {-1, 0, 99, -7, 3},
                 u"x,7,y,z,F",
                 [](PatientRecord& r) { r.patientNumber = 7, r.SEX = 1; }},
                {"the incident block takes no column with a separate file",
                 {0, 27, 3},
                 u"8,F",
                 [](PatientRecord& r) { r.patientNumber = 8, r.SEX = 1; }},
                {"a short line reads empty fields: amounts 0, lookups fail",
                 {0, 3, 12, 24, 23},
                 u"5",
                 [](PatientRecord& r) { r.patientNumber = 5, r.CRC = 0, r.OTHERAMOUNT = 0, r.errorText = u":性別"; }},
                {"fields beyond the map are ignored", {0}, u"1,2,3", [](PatientRecord& r) { r.patientNumber = 1; }},
                {"of two columns of a free text the last decides, empty or not",
                 {23, 23, 26, 26},
                 u"前,,,後",
                 [](PatientRecord& r) { r.POSTSCRIPT = reportForm(u"後"); }}});
}

// A free text is kept as the report writes it: "_" and control characters
// can never split a field of the report. A "_" that is the second byte of a
// character in CP932 ("ダ" is 83 5F) is no "_".
TEST_P(PatientRows, FreeTextsAreKeptInTheReportsForm) {
    expectRows(separateFileSettings(), {{"low lines, a tab and a control character",
                                         {23, 26},
                                         u"A_B\tＣ,ダ_\x01ダ",
                                         [](PatientRecord& r) {
                                             // The "_" becomes "＿" and the tab becomes a space;
                                             // the expected text is given as CP932 bytes.
                                             r.OTHER = text::encodeCp932(u"A＿B Ｃ");
                                             // The trail byte of "ダ" is not turned into "＿", but
                                             // the real "_" after it is, and the control character
                                             // becomes a space.
                                             r.POSTSCRIPT = text::encodeCp932(u"ダ＿ ダ");
                                         }},
                                        {"DEL, alone and beside a character with a trail byte 7E",
                                         {23, 26},
                                         u"\x7F"
                                         u"a\x7F,×\x7F×",
                                         [](PatientRecord& r) {
                                             // Each DEL becomes a space, and the "×" beside a DEL
                                             // stays whole.
                                             r.OTHER = " a ";
                                             r.POSTSCRIPT = text::encodeCp932(u"× ×");
                                         }}});
}

TEST_P(PatientRows, IntegerRule) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    expectRows(separateFileSettings(), {{"full-width digits, signs, saturation and trailing text",
                                         {0, 12, 14, 16, 18, 20, 22, 24},
                                         u"１２３,-5,99999999999,-99999999999,12単位,2.5,A123,　+７",
                                         [](PatientRecord& r) {
                                             r.patientNumber = 123, r.CRC = -5, r.WB = kMax, r.FFP = kMin;
                                             r.PC = 12, r.ABT = 2, r.ALB5 = 0, r.OTHERAMOUNT = 7;
                                         }}});
}

// An empty field is looked up like any other: it finds the rows whose
// mapping string is empty, as the table's own rules pick among them.
TEST_P(PatientRows, EmptyFieldsFindEmptyMappingStrings) {
    SurveySettings settings = separateFileSettings();
    // Two sex rows have an empty spelling, and the empty field picks row 1, "X: 不明".
    settings.table(CodeTableId::sex) = fixtures::codeTable({u"M: 男性", u"X: 不明", u"Y: 未記入"}, {u"M", u"", u""});
    // Rows 2, 3 and 4 have empty spellings. An empty first site picks row 3 ("z: 未記入"), and an
    // empty second site then picks row 4, the row after it.
    settings.table(CodeTableId::surgicalSite) = fixtures::codeTable(
        {u"a: 脳", u"　1: 全例", u"　2: 未記入", u"z: 未記入", u"　1: 未記入"}, {u"脳", u"全例", u"", u"", u""});
    expectRows(
        settings,
        {{"empty code and sites, in their tables and not",
          {3, 5, 6, 2, 7},
          u",,,,",
          [](PatientRecord& r) {
              // The fixture's age and position tables find no row for an empty field, so only
              // those two are marked.
              r.SEX = 1, r.PART1 = 3, r.PART2 = 4;
              r.errorText = u":年齢区分:体位";
          }},
         {"a short line's missing fields are empty too",
          {0, 3, 5, 6},
          u"4",
          [](PatientRecord& r) { r.patientNumber = 4, r.SEX = 1, r.PART1 = 3, r.PART2 = 4; }},
         {"an empty second site read before the first waits for it all the same", {6, 5}, u",", [](PatientRecord& r) {
              r.PART1 = 3, r.PART2 = 4;
          }}});
}

// The room a huge free text took while its row was read is given back
// once the row is stored: the interpreter keeps only what ordinary texts
// need, however long the texts it has read.
TEST(PatientRowsMemory, AHugeFreeTextLeavesNoRoomBehind) {
    // The lines are raw CP932 bytes read for survey year 2024, neither one flagged as the file's
    // first line. The first line has two free texts of 4 MiB each, the second "_" first. The probe
    // is made after the tables and the interpreter exist, so what they hold at the start is not
    // counted. The short second row is read after the huge one.
    SurveySettings settings = separateFileSettings();
    settings.patientColumns.columnItems = {0, 1, 23, 26};
    const std::string huge(std::size_t{4} << 20, 'r');
    const std::string lines[] = {"1,2024/1/1," + huge + ",_" + huge, "2,2024/1/2,a,b"};
    PatientTable patients;
    IncidentTable incidents;
    RowInterpreter interpreter(settings);
    const pelka::test::AllocationProbe probe;
    for (const std::string& line : lines)
        interpreter.interpretCp932PatientLineOf(2024, line, false, patients, incidents);
    ASSERT_EQ(patients.rowCount(), 2u);
    // The huge text is stored whole in the row, not cut short.
    ASSERT_EQ(patients.OTHER[0].size(), huge.size());
    EXPECT_LE(probe.heldBytes(), std::int64_t{256} << 10) << "held beyond the tables' large arrays";
}

// Names the instances "Cp932" and "Utf16" after the encoding.
INSTANTIATE_TEST_SUITE_P(BothEncodings, PatientRows, testing::Values(kCp932, kUtf16),
                         [](const auto& info) { return info.param == kCp932 ? "Cp932" : "Utf16"; });

// Digits of other scripts have no CP932 form, so only a UTF-16 file carries them.
TEST(PatientRowsUtf16, DigitsOfOtherScriptsReadLikeAscii) {
    SurveySettings settings = separateFileSettings();
    settings.patientColumns.columnItems = {0, 12, 14, 16};
    IncidentTable incidents;
    // Each field is "42" in another script's digits, and each reads 42 like ASCII digits.
    const PatientTable patients = interpretThroughFile(settings, u"٤٢,४२,๔๒,၄၂", kUtf16, incidents);
    ASSERT_EQ(patients.rowCount(), 1u);
    EXPECT_EQ(patients.patientNumber[0], 42);
    EXPECT_EQ(patients.CRC[0], 42);
    EXPECT_EQ(patients.WB[0], 42);
    EXPECT_EQ(patients.FFP[0], 42);
}

// With a tab as the delimiter, "7,F" is one field, so the sex field is missing and reads empty.
// SEX keeps -1 and the row gets the ":性別" mark.
TEST(PatientRowsDelimiter, TheSettingsDelimiterSeparatesFields) {
    SurveySettings settings = separateFileSettings();
    settings.patientColumns.columnItems = {0, 3};
    settings.delimiter = u"\t";
    PatientTable patients;
    IncidentTable incidents;
    RowInterpreter interpreter(settings);
    interpreter.interpretPatientRow(u"7\tF", patients, incidents);
    interpreter.interpretPatientRow(u"7,F", patients, incidents);
    EXPECT_EQ(patients.SEX, (Column<std::int32_t>{1, -1}));
    EXPECT_EQ(patients.errorText[1], u":性別");
}

// Default settings with a separate incident file. The labels are given as the spellings, and SEX 0
// shows "M: 男性" matches.
TEST(PatientRowsCatalogue, DefaultSpellingsResolveWithTheirTieBreaks) {
    SurveySettings settings;
    settings.resetToDefaults();
    settings.useIncidentFile = 1;
    settings.patientColumns.columnItems = {5, 6, 3};
    // Two groups share "1: 全例（旧分類）"; the row under the case's own group wins.
    PatientTable patients;
    IncidentTable incidents;
    RowInterpreter(settings).interpretPatientRow(u"b: 胸腔・縦隔,1: 全例（旧分類）,M: 男性", patients, incidents);
    const CodeTable& sites = settings.table(CodeTableId::surgicalSite);
    ASSERT_EQ(patients.rowCount(), 1u);
    EXPECT_EQ(sites.labels[static_cast<std::size_t>(patients.PART1[0])], u"b: 胸腔・縦隔");
    // The row under the group row is the next one, so PART2 is PART1 + 1.
    EXPECT_EQ(patients.PART2[0], patients.PART1[0] + 1);
    EXPECT_EQ(patients.SEX[0], 0);
    EXPECT_EQ(patients.errorText[0], u"");

    // Two top-level rows with one spelling: the later row wins.
    settings.table(CodeTableId::surgicalSite).setMapping(0, u"b: 胸腔・縦隔");
    // A second row is added to the same tables; row 0 now shares the spelling of the "b" row, and
    // PART1 still names the "b" row.
    RowInterpreter(settings).interpretPatientRow(u"b: 胸腔・縦隔", patients, incidents);
    EXPECT_EQ(patients.PART1[1], patients.PART1[0]);
}

// A run keeps only the cases of its survey year: every other line is read no
// further than its date, and the incident it carries is not read either; a
// kept line is read as it always is.
TEST(PatientRowsOfYear, KeepOnlyLinesOfTheYearReadAsAlways) {
    SurveySettings settings = fixtures::interpretationSettings();
    settings.patientColumns.columnItems = {0, 1, 3, patient_item::incidentBlock};
    settings.incidentColumns.columnItems = {incident_item::patientNumber, incident_item::category1,
                                            incident_item::period};
    const std::vector<std::u16string> lines = {u"1,2011/4/1,M,危機的,術中", u"2,2010/4/1,F,危機的,術中", u"3,,M,,",
                                               u"4,2011年5月1日,X,神経系,"};
    RowInterpreter interpreter(settings);
    PatientTable all, kept;
    IncidentTable allIncidents, keptIncidents;
    std::vector<bool> keptLines;
    for (const std::u16string& line : lines) {
        interpreter.interpretPatientRow(line, all, allIncidents);
        keptLines.push_back(interpreter.interpretPatientRowOf(2011, line, kept, keptIncidents));
    }
    EXPECT_EQ(keptLines, (std::vector<bool>{true, false, false, true}));
    ASSERT_EQ(kept.rowCount(), 2u);
    EXPECT_EQ(rowOf(kept, 0), rowOf(all, 0));
    EXPECT_EQ(rowOf(kept, 1), rowOf(all, 3));
    ASSERT_EQ(allIncidents.rowCount(), 3u);
    ASSERT_EQ(keptIncidents.rowCount(), 2u);
    EXPECT_EQ(rowOf(keptIncidents, 0), rowOf(allIncidents, 0));
    IncidentRecord fourth = rowOf(allIncidents, 2);
    fourth.caseRow = 1;
    EXPECT_EQ(rowOf(keptIncidents, 1), fourth);

    // With two date columns the last one decides, as it does for the record.
    settings.patientColumns.columnItems = {0, 1, 1};
    RowInterpreter twoDates(settings);
    EXPECT_FALSE(twoDates.interpretPatientRowOf(2011, u"5,2011/4/1,2010/4/1", kept, keptIncidents));
    EXPECT_TRUE(twoDates.interpretPatientRowOf(2011, u"6,2010/4/1,2011/4/1", kept, keptIncidents));
    EXPECT_EQ(kept.patientNumber.back(), 6);
}

// Why a line was left out, for the run's account: item names only on the
// file's first line, the year of another year's date, and the number of a
// line the account lists (or, in a single file, that carries an incident).
TEST(PatientRowsOfYear, TellWhyALineWasLeftOut) {
    // A verdict gives the line's kind, the year of a date from another year, the patient number
    // (-1 where none is reported) and whether an incident is carried.
    SurveySettings settings = fixtures::interpretationSettings();
    settings.patientColumns.columnItems = {0, 1, 3, patient_item::incidentBlock};
    settings.incidentColumns.columnItems = {incident_item::patientNumber, incident_item::category1,
                                            incident_item::period};
    using Kind = LineVerdict::Kind;
    // The header line counts as item names only on the first line; elsewhere it is a line with no
    // date whose number reads 0. "3,,M,," is not taken as names even as the first line, and an
    // impossible month also gives no date.
    const struct {
        std::u16string_view line;
        bool first;
        Kind kind;
        std::int16_t year;
        std::int32_t number;
        bool carriesIncident;
    } cases[] = {
        {u"1,2011/4/1,M,,", false, Kind::kept, 0, -1, false},
        {u"患者番号,手術日,性別", true, Kind::itemNames, 0, -1, false},
        {u"患者番号,手術日,性別", false, Kind::noDate, 0, 0, false},
        {u"3,,M,,", true, Kind::noDate, 0, 3, false},
        {u"4,2011/13/01,M,,", false, Kind::noDate, 0, 4, false},
        {u"", false, Kind::empty, 0, -1, false},
        {u"5,2010/4/1,M,,", false, Kind::otherYear, 2010, -1, false},
        {u"6,2012/1/1,M,危機的,", false, Kind::otherYear, 2012, 6, true},
    };
    RowInterpreter interpreter(settings);
    PatientTable kept;
    IncidentTable incidents;
    for (const auto& c : cases) {
        const LineVerdict v = interpreter.interpretPatientLineOf(2011, c.line, c.first, kept, incidents);
        EXPECT_EQ(v.kind, c.kind) << text::toUtf8(c.line);
        EXPECT_EQ(v.year, c.year) << text::toUtf8(c.line);
        EXPECT_EQ(v.patientNumber, c.number) << text::toUtf8(c.line);
        EXPECT_EQ(v.carriesIncident, c.carriesIncident) << text::toUtf8(c.line);
    }
    // Only the first line is kept, and the 2012 line's incident is counted in its verdict but not
    // stored.
    EXPECT_EQ(kept.rowCount(), 1u);
    EXPECT_EQ(incidents.rowCount(), 0u);
}

// Only faulty rows leave their values, with the row they belong to.
TEST(PatientRowsOfYear, KeepTheValuesFoundOfFaultyRowsOnly) {
    SurveySettings settings = fixtures::interpretationSettings();
    settings.patientColumns.columnItems = {0, 1, 3, 4};
    RowInterpreter interpreter(settings);
    FoundValues found;
    interpreter.collectFoundValues(&found);
    PatientTable kept;
    IncidentTable incidents;
    for (const std::u16string_view line :
         {u"1,2011/4/1,M,1", u"2,2011/4/1,男,1", u"3,2010/4/1,男,9", u"4,2011/4/1,M,9"})
        interpreter.interpretPatientLineOf(2011, line, false, kept, incidents);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].row, 1u);
    EXPECT_EQ(found[0].mark, u":性別");
    EXPECT_EQ(found[0].table, CodeTableId::sex);
    EXPECT_EQ(found[0].value, u"男");
    EXPECT_EQ(found[1].row, 2u);
    EXPECT_EQ(found[1].mark, u":ASAPS");
    EXPECT_EQ(found[1].value, u"9");
}

// A UTF-16 field and the date it should read as, where an empty CalendarDate means no date.
struct DateCase {
    std::u16string_view field;
    CalendarDate date;
};

// Each field is read both from UTF-16 and from its CP932 bytes. A day past the month's end rolls
// over: 2011/2/30 is two days past 28, so March 2. 2100 is no leap year, so 2100/2/29 gives March
// 1. Years outside 1970 to 3000, months outside 1 to 12, days outside 1 to 31, and years of two
// digits give no date.
TEST(DateRule, SeparatorsRangesAndRollOver) {
    const std::vector<DateCase> cases = {
        {u"2011/4/1", {2011, 4, 1}},
        {u"2011/04/01", {2011, 4, 1}},
        {u"2011.4.1", {2011, 4, 1}},
        {u"2011年4月1日", {2011, 4, 1}},
        {u"２０１１／４／１", {2011, 4, 1}},
        {u"2011．4．1", {2011, 4, 1}},
        {u" 2011/ 4/ 1", {2011, 4, 1}},
        {u"2011/4/1 10:30", {2011, 4, 1}},
        {u"2011年12月31日", {2011, 12, 31}},
        {u"2011/2/30", {2011, 3, 2}},
        {u"2011/4/31", {2011, 5, 1}},
        {u"2012/2/29", {2012, 2, 29}},
        {u"2012/2/30", {2012, 3, 1}},
        {u"2000/2/29", {2000, 2, 29}},
        {u"2100/2/29", {2100, 3, 1}},
        {u"1970/1/1", {1970, 1, 1}},
        {u"3000/12/31", {3000, 12, 31}},
        {u"2011/13/1", {}},
        {u"2011/4/0", {}},
        {u"2011/4/32", {}},
        {u"2011/0/1", {}},
        {u"1969/12/31", {}},
        {u"3001/1/1", {}},
        {u"-2011/4/1", {}},
        {u"2011-04-01", {2011, 4, 1}},
        {u"2011-04-01T10:30:00", {2011, 4, 1}},
        {u"２０１１-０４-０１ 10:30", {2011, 4, 1}},
        {u"1/4/2011", {}},
        {u"H23/4/1", {}},
        {u"23/4/1", {}},
        {u"2011/4", {}},
        {u"", {}},
        // Separators of several kinds, and what stands after the day.
        {u"2011年4/1", {2011, 4, 1}},
        {u"2011/4/1.5", {2011, 4, 1}},
        {u"2011/4/．1", {}},
        // A "日" goes wherever it stands, even between digits.
        {u"2011/4/1日2", {2011, 4, 12}},
        {u"2011日/4/1", {2011, 4, 1}},
    };
    // One scratch buffer serves every reading.
    std::u16string scratch;
    for (const DateCase& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.field));
        EXPECT_EQ(readOperationDate(c.field, scratch), c.date);
        // Every character here is one the CP932 bytes are read by.
        EXPECT_EQ(readCp932OperationDate(text::encodeCp932(c.field)), c.date);
    }
}

}  // namespace
}  // namespace pelka

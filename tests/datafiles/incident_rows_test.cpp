// SPDX-License-Identifier: MIT
#include "datafiles/row_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "fixtures.h"
#include "settings/catalogue.h"
#include "table_rows.h"
#include "text/cp932.h"

namespace pelka {
namespace {

using fixtures::rowOf;

using fixtures::kCp932;
using fixtures::kUtf16;
using fixtures::reportForm;

// These are the marks of the nine factor items a to h and x (items 9 to 17) when every one of them
// fails to read. The last mark, sub項目その他, belongs to item 17.
constexpr std::u16string_view kAllFactorMarks =
    u":術前評価不十分:知識不足:技術不足:状況判断の遅れ:コミュニケーション不足:看視不十分:過重労働:マンパワー不足:"
    u"sub項目その他";

// columnItems gives the item id read from each column in turn. expected fills a
// default-constructed record with the values the line should produce.
struct IncidentCase {
    const char* name;
    std::vector<std::int32_t> columnItems;
    std::u16string line;
    std::function<void(IncidentRecord&)> expected;  // applied to a new record
};

class IncidentRows : public testing::TestWithParam<DataEncoding> {
protected:
    // Separate incident file: each case is a file of one line.
    void expectRows(const std::vector<IncidentCase>& cases) {
        // useIncidentFile = 1 reads each line as a line of a separate incident file.
        SurveySettings settings = fixtures::interpretationSettings();
        settings.useIncidentFile = 1;
        for (const IncidentCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The interpreter is built after the column map is set, so each case reads with its
            // own map.
            settings.incidentColumns.columnItems = c.columnItems;
            RowInterpreter interpreter(settings);
            IncidentTable incidents;
            // oneLineFile makes sure the file reads back as exactly one line, the empty one
            // included.
            for (const std::u16string& line : fixtures::oneLineFile(c.line, GetParam())) {
                interpreter.interpretIncidentLine(line, incidents);
            }
            // Every case, even the empty line, yields one incident row.
            ASSERT_EQ(incidents.rowCount(), 1u);
            IncidentRecord expected;
            c.expected(expected);
            // On a failure, the row's error marks are printed to show which items did not resolve.
            EXPECT_EQ(rowOf(incidents, 0), expected) << text::toUtf8(incidents.errorText[0]);
        }
    }
};

// This is the identity map: column i holds item i, for all 21 items from 0 to 20.
const std::vector<std::int32_t> kDefaultIncidentMap = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// These are the values kCompleteBlock should read to under interpretationSettings. 危機的 and 心停止 are
// rows 0 and 1 of the incident table, and 術中 is row 1 of onset time. The causes resolve to rows 0,
// 1 and 2, and each factor level 0, 1 or 2 gives its contribution row. Postscripts keep their
// spaces in report form.
void setCompleteIncident(IncidentRecord& r) {
    r.category1 = 0, r.category2 = 1, r.period = 1, r.prevention = 0, r.outcome = 0;
    r.cause1 = 0, r.cause2 = 1, r.cause3 = 2;
    r.a = 0, r.b = 1, r.c = 2, r.d = 0, r.e = 1, r.f = 2, r.g = 0, r.h = 1, r.x = 2;
    r.postscript1 = reportForm(u"追記1"), r.postscript2 = reportForm(u" 追記2 "), r.postscript3 = reportForm(u"追記3");
}

// The block holds items 1 to 20 in order, 20 fields with no patient number.
constexpr std::u16string_view kCompleteBlock =
    u"危機的,心停止,術中,yes,無し,麻酔管理,人,過量投与,0,1,2,0,1,2,0,1,2,追記1, 追記2 ,追記3";

TEST_P(IncidentRows, SeparateFileLines) {
    expectRows({
        {"a complete line", kDefaultIncidentMap, u"12," + std::u16string(kCompleteBlock),
         [](IncidentRecord& r) { setCompleteIncident(r), r.patientNumber = 12; }},
        {"a short line reads the rest as empty", kDefaultIncidentMap, u"3,神経系",
         [](IncidentRecord& r) {
             // 神経系 is row 3. Every later field reads as empty, so each coded item gets its mark.
             // 種類2 is marked because its parent resolved, while 原因2 and 原因3 are not, since 原因1 has
             // already failed.
             r.patientNumber = 3, r.category1 = 3;
             r.errorText = u":種類2:発症時期:防止の可能性:転帰:原因1" + std::u16string(kAllFactorMarks);
         }},
        {"an empty line: number 0, no mark for the levels below a missing level", kDefaultIncidentMap, u"",
         [](IncidentRecord& r) {
             // With 種類1 missing, 種類2 gets no mark, and the patient number reads as 0.
             r.patientNumber = 0;
             r.errorText = u":種類1:発症時期:防止の可能性:転帰:原因1" + std::u16string(kAllFactorMarks);
         }},
        {"marks in column order",
         {0, 1, 5},
         u"1,?,?",
         [](IncidentRecord& r) { r.patientNumber = 1, r.errorText = u":種類1:転帰"; }},
        {"item 17 has its own mark",
         {0, 17},
         u"1,9",
         [](IncidentRecord& r) { r.patientNumber = 1, r.errorText = u":sub項目その他"; }},
        {"skipped columns and unknown ids each take a column",
         {-1, 0, 21, -3, 3},
         u"x,4,y,z,術中",
         [](IncidentRecord& r) { r.patientNumber = 4, r.period = 1; }},
    });
}

// A kind 2 value is looked up under the kind 1 row of the same line, so column order does not
// matter. その他 resolves to row 2 under 危機的, not row 5 under 神経系. 脳血管障害 exists only under 神経系, so
// under 危機的 it fails and gets the 種類2 mark.
TEST_P(IncidentRows, IncidentKindInEitherOrder) {
    expectRows({
        {"kind 2 before kind 1",
         {0, 2, 1},
         u"1,脳血管障害,神経系",
         [](IncidentRecord& r) { r.patientNumber = 1, r.category1 = 3, r.category2 = 4; }},
        {"kind 2 text shared by groups resolves under its own",
         {0, 1, 2},
         u"1,危機的,その他",
         [](IncidentRecord& r) { r.patientNumber = 1, r.category1 = 0, r.category2 = 2; }},
        {"kind 2 of another group",
         {0, 1, 2},
         u"1,危機的,脳血管障害",
         [](IncidentRecord& r) { r.patientNumber = 1, r.category1 = 0, r.errorText = u":種類2"; }},
    });
}

TEST_P(IncidentRows, CauseLevelsInAnyOrder) {
    // 手術, 出血 and 大量出血 are rows 6, 7 and 8 of the cause table, found whatever the column order.
    const auto resolved = [](IncidentRecord& r) { r.patientNumber = 1, r.cause1 = 6, r.cause2 = 7, r.cause3 = 8; };
    expectRows({
        {"order 3, 2, 1", {0, 8, 7, 6}, u"1,大量出血,出血,手術", resolved},
        {"order 2, 3, 1", {0, 7, 8, 6}, u"1,出血,大量出血,手術", resolved},
        {"order 1, 3, 2", {0, 6, 8, 7}, u"1,手術,大量出血,出血", resolved},
        {"cause 2 matching only a third-level row",
         {0, 6, 7},
         u"1,麻酔管理,過量投与",
         [](IncidentRecord& r) { r.patientNumber = 1, r.cause1 = 0, r.errorText = u":原因2"; }},
        {"cause 3 of another group",
         {0, 6, 7, 8},
         u"1,麻酔管理,人,故障",
         [](IncidentRecord& r) { r.patientNumber = 1, r.cause1 = 0, r.cause2 = 1, r.errorText = u":原因３"; }},
        {"cause 1 not found: only its mark",
         {0, 8, 7, 6},
         u"1,過量投与,人,不明",
         [](IncidentRecord& r) { r.patientNumber = 1, r.errorText = u":原因1"; }},
        {"cause 2 not found: cause 3 waits unreported",
         {0, 6, 8, 7},
         u"1,麻酔管理,過量投与,なし",
         [](IncidentRecord& r) { r.patientNumber = 1, r.cause1 = 0, r.errorText = u":原因2"; }},
    });
}

// The instance names come from the encoding, so both runs of each test can be told apart.
INSTANTIATE_TEST_SUITE_P(BothEncodings, IncidentRows, testing::Values(kCp932, kUtf16),
                         [](const auto& info) { return info.param == kCp932 ? "Cp932" : "Utf16"; });

// Single file: the incident block rides on the case line.
class SingleFileIncidents : public testing::TestWithParam<DataEncoding> {
protected:
    SingleFileIncidents() {
        settings_ = fixtures::interpretationSettings();
        // useIncidentFile = 0 makes the incident block part of each case line.
        settings_.useIncidentFile = 0;
    }

    void interpret(std::u16string_view text) {
        RowInterpreter interpreter(settings_);
        for (const std::u16string& line : fixtures::throughFile(text, GetParam())) {
            // interpretPatientRow fills the patient row and, when the line's block holds an
            // incident, the incident row too.
            interpreter.interpretPatientRow(line, patients_, incidents_);
        }
    }

    SurveySettings settings_;
    PatientTable patients_;
    IncidentTable incidents_;
};

TEST_P(SingleFileIncidents, BlockOfTheDefaultMapBelongsToItsCaseLine) {
    // Item 27 marks where the incident block stands in the case line. The block is as wide as the
    // incident map less its patient number entry, here 20 columns, so sex is read from the column
    // after it.
    settings_.patientColumns.columnItems = {0, 1, 27, 3};
    settings_.incidentColumns.columnItems = kDefaultIncidentMap;
    // 19 commas separate 20 empty fields.
    const std::u16string emptyBlock(19, u',');
    interpret(u"7,2011/4/1," + std::u16string(kCompleteBlock) + u",F\r\n" +  //
              u"8,2011/4/2," + emptyBlock + u",M\r\n" +                      // all 20 fields empty
              u"9,2011/4/3\r\n" +                                            // block beyond the end
              u"10,2011/4/4," + emptyBlock + u"メモ,M");                     // only the last note

    ASSERT_EQ(patients_.rowCount(), 4u);
    EXPECT_EQ(patients_.SEX, (Column<std::int32_t>{1, 0, -1, 0})) << "the block is 20 columns wide";
    ASSERT_EQ(incidents_.rowCount(), 2u);

    IncidentRecord first;
    setCompleteIncident(first);
    // caseRow is the index of the patient row the incident came with.
    first.patientNumber = 7, first.caseRow = 0;
    EXPECT_EQ(rowOf(incidents_, 0), first);

    IncidentRecord last;
    last.patientNumber = 10, last.caseRow = 3, last.postscript3 = reportForm(u"メモ");
    last.errorText = u":種類1:発症時期:防止の可能性:転帰:原因1" + std::u16string(kAllFactorMarks);
    EXPECT_EQ(rowOf(incidents_, 1), last);
}

TEST_P(SingleFileIncidents, EmptyFieldGoesWhereTheLinkedNumberStands) {
    settings_.patientColumns.columnItems = {0, 27, 3};
    // Map {1, 0, 3}: the number entry takes no field, so the block's two fields hold category1 and
    // period. The number comes from the case line.
    settings_.incidentColumns.columnItems = {1, 0, 3};  // block of 2 columns
    interpret(u"9,危機的,術中,F\r\n11,,,M\r\n12,,術中,M");

    EXPECT_EQ(patients_.SEX, (Column<std::int32_t>{1, 0, 0}));
    ASSERT_EQ(incidents_.rowCount(), 2u);
    EXPECT_EQ(incidents_.patientNumber, (Column<std::int32_t>{9, 12}));
    EXPECT_EQ(incidents_.category1, (Column<std::int32_t>{0, -1}));
    EXPECT_EQ(incidents_.period, (Column<std::int32_t>{1, 1}));
    EXPECT_EQ(incidents_.caseRow, (Column<std::int64_t>{0, 2}));
    EXPECT_EQ(incidents_.errorText[1], u":種類1");
}

TEST_P(SingleFileIncidents, NoBlockMeansNoIncident) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> patientColumns;
        std::vector<std::int32_t> incidentColumns;
    };
    const std::vector<Case> cases = {
        {"no block entry in the case map", {0, 3}, kDefaultIncidentMap},
        {"an incident map of one entry takes no column", {0, 27, 3}, {1}},
        {"an empty incident map", {0, 27, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.patientColumns.columnItems = c.patientColumns;
        settings_.incidentColumns.columnItems = c.incidentColumns;
        // Both tables are cleared each time, since interpret appends to them.
        patients_ = {};
        incidents_ = {};
        // In every case sex is read from column 1, so the block takes no column at all.
        interpret(u"5,F,危機的,術中");
        ASSERT_EQ(patients_.rowCount(), 1u);
        EXPECT_EQ(patients_.SEX[0], 1);
        EXPECT_EQ(incidents_.rowCount(), 0u);
    }
}

// Whether a line carries an incident depends on its block's fields alone,
// wherever the line ends and whatever the delimiter's length.
TEST_P(SingleFileIncidents, LineCarriesAnIncidentWhenAnyBlockFieldHoldsSomething) {
    settings_.patientColumns.columnItems = {0, 27, 3};
    settings_.incidentColumns.columnItems = {1, 0, 3};  // block of 2 columns
    struct Case {
        std::u16string_view line;  // "|" stands for the delimiter
        bool carries;
    };
    const Case cases[] = {
        {u"5|||M", false},  {u"5||", false},        {u"5|", false},       {u"5", false},     {u"5|危機的", true},
        {u"5||術中", true}, {u"5|危機的||M", true}, {u"5||術中|M", true}, {u"5| ||M", true}, {u"5|||M|||", false},
    };
    // Every case is run with a one-character delimiter and a two-character one.
    for (const std::u16string_view delimiter : {u",", u"<>"}) {
        settings_.delimiter = std::u16string(delimiter);
        for (const Case& c : cases) {
            std::u16string line(c.line);
            // The next search starts at the inserted delimiter, which holds no '|'.
            for (std::size_t at = line.find(u'|'); at != std::u16string::npos; at = line.find(u'|', at))
                line.replace(at, 1, delimiter);
            SCOPED_TRACE(text::toUtf8(line));
            patients_ = {};
            incidents_ = {};
            interpret(line);
            ASSERT_EQ(patients_.rowCount(), 1u);
            EXPECT_EQ(incidents_.rowCount(), c.carries ? 1u : 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothEncodings, SingleFileIncidents, testing::Values(kCp932, kUtf16),
                         [](const auto& info) { return info.param == kCp932 ? "Cp932" : "Utf16"; });

// The rows an observed line's incident values found, by item.
class ToldIncidentRows : public CodedValueObserver {
public:
    // Only values of incident items are kept, as item id and the row the lookup found.
    void codedValue(const CodedValue& value) override {
        if (value.incidentItem) rows.emplace_back(value.item, value.row);
    }
    void caseLineEnd(std::int32_t) override {}
    void incidentLineEnd(std::int32_t) override {}

    std::vector<std::pair<std::int32_t, int>> rows;
};

// A case line's block holds an incident as a line of a separate file does,
// less the linked number's column: its entries take the block's fields in
// order, and the linked number's entries, or those past the block's end,
// read as empty. Read either way, and from a line's text or its CP932
// bytes, the incident is the same, whatever the order of the entries.
TEST(IncidentBlock, ReadsAsTheSameIncidentInASeparateFile) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> entries;
        std::vector<std::u16string_view> block;  // as many fields as the entries less one
    };
    const Case cases[] = {
        {"kind 2 before kind 1, the number in between", {2, 0, 1, 3}, {u"脳血管障害", u"神経系", u"術中"}},
        {"causes from the lowest, a text in between", {8, 18, 7, 0, 6}, {u"大量出血", u"メモ", u"出血", u"手術"}},
        {"a failed kind 1 leaves kind 2 unreported", {0, 2, 5, 1}, {u"心停止", u"?", u"不明"}},
        {"unknown ids take a field of their own", {-1, 2, 0, 21, 1}, {u"x", u"その他", u"y", u"危機的"}},
        {"no number: the last entry lies past the block", {1, 2, 3}, {u"危機的", u"心停止"}},
        {"two numbers: the block's last field is nobody's", {0, 1, 0, 2, 9}, {u"神経系", u"脳血管障害", u"2", u"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block has one field fewer than the entries, however many number entries there are.
        ASSERT_EQ(c.block.size() + 1, c.entries.size());
        std::u16string caseLine = u"5,2011/4/1";
        for (const std::u16string_view field : c.block) caseLine += u"," + std::u16string(field);
        caseLine += u",F";
        std::u16string incidentLine;
        std::size_t next = 0;
        // This builds the separate-file line. Each number entry gets 5, other entries take the
        // next block field, and entries past the block stay empty.
        for (std::size_t j = 0; j < c.entries.size(); ++j) {
            if (j > 0) incidentLine += u',';
            if (c.entries[j] == incident_item::patientNumber)
                incidentLine += u"5";
            else if (next < c.block.size())
                incidentLine += c.block[next++];
        }

        SurveySettings settings = fixtures::interpretationSettings();
        settings.patientColumns.columnItems = {0, 1, 27, 3};
        settings.incidentColumns.columnItems = c.entries;
        settings.useIncidentFile = 1;
        IncidentTable separate;
        // The separate-file reading is the reference the case line must match.
        RowInterpreter(settings).interpretIncidentLine(incidentLine, separate);
        ASSERT_EQ(separate.rowCount(), 1u);
        IncidentRecord expected = rowOf(separate, 0);
        // Apart from the link to case row 0, the case line's incident must equal the separate
        // reading field for field.
        expected.caseRow = 0;

        settings.useIncidentFile = 0;
        RowInterpreter single(settings);
        PatientTable textCases, byteCases;
        IncidentTable fromText, fromBytes;
        // The same case line is read once as text and once as CP932 bytes, into separate tables.
        single.interpretPatientLineOf(2011, caseLine, false, textCases, fromText);
        single.interpretCp932PatientLineOf(2011, text::encodeCp932(caseLine), false, byteCases, fromBytes);
        for (const IncidentTable* read : {&fromText, &fromBytes}) {
            ASSERT_EQ(read->rowCount(), 1u);
            EXPECT_EQ(rowOf(*read, 0), expected) << text::toUtf8(read->errorText[0]);
        }
        // Sex F is found just after the block only if the block is as wide as the entries less
        // one.
        EXPECT_EQ(textCases.SEX, (Column<std::int32_t>{1})) << "the block is as wide as the entries less one";
        EXPECT_EQ(byteCases.SEX, (Column<std::int32_t>{1}));

        // Observed, each coded entry is told once, with the row it stored.
        ToldIncidentRows told;
        single.observePatientRowOf(2011, caseLine, told);
        // Coded items run from category1 to factorX. Numbers, postscripts and unknown ids are left
        // out. Failed entries are counted too, and their reported row must equal what the record
        // stores.
        const auto coded = std::count_if(c.entries.begin(), c.entries.end(), [](std::int32_t id) {
            return id >= incident_item::category1 && id <= incident_item::factorX;
        });
        EXPECT_EQ(told.rows.size(), static_cast<std::size_t>(coded));
        for (const auto& [item, row] : told.rows)
            EXPECT_EQ(row, expected.*kIncidentFieldStores[static_cast<std::size_t>(item)].number) << "item " << item;
    }
}

TEST(IncidentRowsDirect, SingleFileTakesTheCaseNumberAndSeparateFileTheColumn) {
    SurveySettings settings = fixtures::interpretationSettings();
    settings.incidentColumns.columnItems = {0, 3};
    const std::vector<std::u16string_view> fields = {u"42", u"術前"};
    IncidentTable incidents;
    settings.useIncidentFile = 0;
    // With a single file, the patient number is the one passed in, 7. With a separate file it
    // comes from the number column, 42. 術前 is row 0 in both.
    RowInterpreter(settings).interpretIncidentRow(fields, incidents, 7);
    settings.useIncidentFile = 1;
    RowInterpreter(settings).interpretIncidentRow(fields, incidents, 7);
    EXPECT_EQ(incidents.patientNumber, (Column<std::int32_t>{7, 42}));
    EXPECT_EQ(incidents.period, (Column<std::int32_t>{0, 0}));
    // Rows added directly through interpretIncidentRow link to no case row, so caseRow is -1.
    EXPECT_EQ(incidents.caseRow, (Column<std::int64_t>{-1, -1}));
}

}  // namespace
}  // namespace pelka

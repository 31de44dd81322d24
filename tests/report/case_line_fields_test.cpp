// SPDX-License-Identifier: MIT
#include "report/case_line_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text/cp932.h"
#include "text/free_text.h"

namespace pelka {
namespace {

std::string utf8(std::u16string_view s) { return text::toUtf8(s); }
// The report's CP932 bytes as UTF-8, to compare with the expected text.
std::string shown(std::string_view cp932) { return text::toUtf8(text::decodeCp932(cp932)); }
// A free text as the tables keep it, in the report's form.
std::string reportForm(std::u16string_view text) {
    std::string bytes;
    text::escapeFreeText(text, bytes);
    return bytes;
}

SurveySettings defaults() {
    SurveySettings s;
    s.resetToDefaults();
    return s;
}

std::int32_t rowOf(const SurveySettings& s, CodeTableId id, std::u16string_view label) {
    const auto& labels = s.table(id).labels;
    for (std::size_t row = 0; row < labels.size(); ++row)
        if (labels[row] == label) return static_cast<std::int32_t>(row);
    ADD_FAILURE() << "no label " << utf8(label);
    return -1;
}

TEST(LabelCode, CutsTheCodeOutOfALabel) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"　　a: 主麻酔薬過量投与", u"a"},
        {u"A: ～1カ月", u"A"},
        {u"1:g(ml)", u"1"},
        {u"1E", u""},
        {u"１：大学病院", u""},  // a full-width colon is no separator
        {u"---", u""},
        {u" x: ascii blank", u" x"},  // ASCII spaces are kept
        {u"　14: その他の心臓手術　", u"14"},
        {u"5y: 全例", u"5y"},
        {u"n: 股関節・四肢(含：末梢神経)", u"n"},
    };
    for (const auto& [label, code] : cases) EXPECT_EQ(utf8(LabelCode(label)), utf8(code)) << utf8(label);
}

// An incident of the worked example: cause B, no factors.
IncidentRecord causeBIncident(const SurveySettings& s) {
    IncidentRecord r;
    r.patientNumber = 1;
    r.category1 = rowOf(s, CodeTableId::incidentCategory, u"A: 危機的偶発症");
    r.category2 = rowOf(s, CodeTableId::incidentCategory, u"　a: 心停止");
    r.period = rowOf(s, CodeTableId::onsetTime, u"2: 手術中");
    r.prevention = rowOf(s, CodeTableId::preventability, u"N: no");
    r.outcome = rowOf(s, CodeTableId::outcomeClass, u"a: 後遺症無し");
    r.cause1 = rowOf(s, CodeTableId::cause, u"B: 術中発症の病態が原因");
    r.cause2 = rowOf(s, CodeTableId::cause, u"　1: 全例");
    r.cause3 = rowOf(s, CodeTableId::cause, u"　　c: 重症不整脈");
    return r;
}

IncidentRecord causeAIncident(const SurveySettings& s, std::int32_t factorLevel) {
    IncidentRecord r = causeBIncident(s);
    r.cause1 = 0;  // "A: 麻酔管理が原因"
    r.cause2 = rowOf(s, CodeTableId::cause, u"　1: ヒューマンファクター");
    r.cause3 = rowOf(s, CodeTableId::cause, u"　　a: 主麻酔薬過量投与");
    for (auto* f : {&r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.g, &r.h, &r.x}) *f = factorLevel;
    return r;
}

std::string incidentFields(const SurveySettings& s, IncidentRecord r) {
    IncidentTable t;
    t.append(std::move(r));
    LineBytes out;
    EXPECT_TRUE(BuildIncidentFields(t, 0, ReportCodes(s), out).ok());
    return shown(out.view());
}

bool complete(IncidentRecord r) {
    IncidentTable t;
    t.append(std::move(r));
    return IsIncidentComplete(t, 0);
}

TEST(IsIncidentComplete, RequiresTheEightCodesAndTheFactorsOfCauseA) {
    const SurveySettings s = defaults();
    EXPECT_TRUE(complete(causeBIncident(s)));  // factors -1 do not matter outside cause A
    EXPECT_TRUE(complete(causeAIncident(s, 0)));

    IncidentRecord oneFactorMissing = causeAIncident(s, 2);
    oneFactorMissing.x = -1;
    EXPECT_FALSE(complete(oneFactorMissing));

    IncidentRecord marked = causeBIncident(s);
    marked.errorText = u":転帰";  // marks alone do not make it incomplete
    EXPECT_TRUE(complete(marked));

    for (auto field :
         {&IncidentRecord::category1, &IncidentRecord::category2, &IncidentRecord::period, &IncidentRecord::prevention,
          &IncidentRecord::outcome, &IncidentRecord::cause1, &IncidentRecord::cause2, &IncidentRecord::cause3}) {
        IncidentRecord r = causeBIncident(s);
        r.*field = -1;
        EXPECT_FALSE(complete(r));
    }
}

TEST(BuildIncidentFields, WritesFactorsOnlyForCauseA) {
    const SurveySettings s = defaults();
    IncidentRecord b = causeBIncident(s);
    b.a = 3;  // ignored: not cause A
    b.postscript1 = reportForm(u"VF_2回");
    EXPECT_EQ(incidentFields(s, b), utf8(u"A_a_2_N_a_B_1_c__________VF＿2回__"));

    IncidentRecord a = causeAIncident(s, 0);
    a.postscript3 = "end";
    EXPECT_EQ(incidentFields(s, a), "A_a_2_N_a_A_1_a_0_0_0_0_0_0_0_0_0___end");
}

TEST(BuildIncidentFields, NamesTheFirstIndexOutsideItsTable) {
    const SurveySettings s = defaults();
    IncidentTable t;
    t.append(causeAIncident(s, 5));  // contributionLevel has five rows
    IncidentRecord wrongPeriod = causeBIncident(s);
    wrongPeriod.period = 3;
    t.append(wrongPeriod);
    LineBytes out;
    EXPECT_EQ(BuildIncidentFields(t, 0, ReportCodes(s), out).outOfTableKey, "a");
    EXPECT_EQ(BuildIncidentFields(t, 1, ReportCodes(s), out).outOfTableKey, "period");
}

PatientRecord plainCase(const SurveySettings& s) {
    PatientRecord r;
    r.patientNumber = 1;
    r.AGE = rowOf(s, CodeTableId::ageClass, u"E: ～65歳");
    r.SEX = rowOf(s, CodeTableId::sex, u"M: 男性");
    r.ASAPS = rowOf(s, CodeTableId::asaPs, u"2E");
    r.PART1 = rowOf(s, CodeTableId::surgicalSite, u"c: 心臓・血管");
    r.PART2 = rowOf(s, CodeTableId::surgicalSite, u"　14: その他の心臓手術");
    r.POSITION = rowOf(s, CodeTableId::position, u"1: 仰臥位");
    r.ANESTHESIA = rowOf(s, CodeTableId::anaesthesiaMethod, u"X: その他");
    r.CRC = r.WB = r.FFP = r.PC = r.ABT = r.ALB5 = r.OTHERAMOUNT = 0;
    r.CRCUNIT = r.WBUNIT = r.FFPUNIT = r.PCUNIT = r.ABTUNIT = r.OTHERUNIT = 0;
    return r;
}

TEST(BuildCaseFields, WritesCodesAmountsComplicationsAndFreeTexts) {
    const SurveySettings s = defaults();
    PatientRecord r = plainCase(s);
    r.COMPLICATION1 = rowOf(s, CodeTableId::complication, u"　y: 全例");  // first of four: group 5
    r.COMPLICATION2 = 0;                                                  // a group row: empty code
    r.CRC = 4;
    r.CRCUNIT = 1;
    r.WB = -1;  // no column in the map
    r.OTHER = reportForm(u"A_B");
    r.OTHERAMOUNT = 12;
    r.POSTSCRIPT = reportForm(u"回収血＿200");
    PatientTable t;
    t.append(r);
    LineBytes out;
    ASSERT_TRUE(BuildCaseFields(t, 0, ReportCodes(s), out).ok());
    EXPECT_EQ(shown(out.view()), utf8(u"E_M_2E_c_14_1_X_5y___4_2_-1_1_0_1_0_1_0_1_0_1_A＿B_12_1_回収血＿200_"));
}

std::string_view outOfTableKey(const SurveySettings& s, const PatientRecord& r) {
    PatientTable t;
    t.append(r);
    LineBytes out;
    return BuildCaseFields(t, 0, ReportCodes(s), out).outOfTableKey;
}

TEST(BuildCaseFields, NamesTheFirstIndexOutsideItsTable) {
    const SurveySettings s = defaults();
    struct Case {
        std::int32_t PatientRecord::*field;
        std::int32_t value;
        std::string_view key;
    };
    const Case cases[] = {
        {&PatientRecord::PART1, -1, "PART1"},
        {&PatientRecord::CRCUNIT, 2, "CRCUNIT"},       // bloodUnit has two rows
        {&PatientRecord::OTHERUNIT, -1, "OTHERUNIT"},  // a unit column missing from the map
        {&PatientRecord::COMPLICATION3, 41, "COMPLICATION3"},
        {&PatientRecord::COMPLICATION1, -2, "COMPLICATION1"},
        {&PatientRecord::ASAPS, 12, "ASAPS"},
    };
    for (const Case& c : cases) {
        PatientRecord r = plainCase(s);
        r.*c.field = c.value;
        EXPECT_EQ(outOfTableKey(s, r), c.key);
    }

    PatientRecord twoFaults = plainCase(s);
    twoFaults.OTHERUNIT = 9;
    twoFaults.POSITION = 6;
    EXPECT_EQ(outOfTableKey(s, twoFaults), "POSITION");
    EXPECT_EQ(outOfTableKey(s, plainCase(s)), "");
}

std::string caseLine(const SurveySettings& s, const PatientRecord& r, std::string_view earlier = {}) {
    PatientTable t;
    t.append(r);
    LineBytes out(earlier);
    EXPECT_TRUE(BuildCaseFields(t, 0, ReportCodes(s), out).ok());
    return shown(out.view());
}

// The first amount stands before the free texts, the last one after them.
TEST(BuildCaseFields, WritesEveryAmountInDecimal) {
    const SurveySettings s = defaults();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    const std::pair<std::int32_t, std::string_view> cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {4000, "4000"},
        {ReportCodes::kNumberBlockCount - 1, "999"},  // the last amount with a block of its own
        {ReportCodes::kNumberBlockCount, "1000"},
        {-1, "-1"},
        {-10, "-10"},
        {kMost, "2147483647"},
        {kLeast, "-2147483648"},
    };
    for (const auto& [value, digits] : cases) {
        PatientRecord r = plainCase(s);
        r.CRC = r.OTHERAMOUNT = value;
        r.OTHER = "X";
        const std::string d(digits);
        EXPECT_EQ(caseLine(s, r), "E_M_2E_c_14_1_X____" + d + "_1_0_1_0_1_0_1_0_1_0_1_X_" + d + "_1__") << d;
    }
}

// Entries longer than one block copy, free texts far longer than the room
// of a line, and a line appended behind earlier ones.
TEST(BuildCaseFields, KeepsLongEntriesLongTextsAndEarlierLines) {
    SurveySettings s = defaults();
    PatientRecord r = plainCase(s);
    s.table(CodeTableId::asaPs).labels[static_cast<std::size_t>(r.ASAPS)] = u"2E: 緊急手術の全身状態の分類";
    s.table(CodeTableId::position).labels[static_cast<std::size_t>(r.POSITION)] = u"ABCDEFGHIJKLMNOP: 16 bytes";
    s.table(CodeTableId::anaesthesiaMethod).labels[static_cast<std::size_t>(r.ANESTHESIA)] = u"ABCDEFGHIJKLMNOPQ: 17";
    r.COMPLICATION1 = 1;
    s.complicationCodes[1] = u"合併症の長いコード: 18 bytes";
    std::u16string longText;
    for (int k = 0; k < 2000; ++k) longText += u"輸血_";
    r.OTHER = reportForm(longText);
    r.POSTSCRIPT = reportForm(u"____");
    std::u16string escapedText;
    for (int k = 0; k < 2000; ++k) escapedText += u"輸血＿";

    const std::string earlier = text::encodeCp932(u"前の行_\r\n");
    EXPECT_EQ(caseLine(s, r, earlier), utf8(u"前の行_\r\nE_M_2E: 緊急手術の全身状態の分類_c_14_ABCDEFGHIJKLMNOP_"
                                            u"ABCDEFGHIJKLMNOPQ_合併症の長いコード___0_1_0_1_0_1_0_1_0_1_0_1_" +
                                            escapedText + u"_0_1_＿＿＿＿_"));
}

// Three complications with none among them are written at once; any other
// mix field by field.
TEST(BuildCaseFields, WritesComplicationsInAnyMix) {
    const SurveySettings s = defaults();
    const std::int32_t y = rowOf(s, CodeTableId::complication, u"　y: 全例");
    struct Case {
        std::int32_t first, second, third;
        std::string_view fields;
    };
    const Case cases[] = {
        {-1, -1, -1, "__"}, {y, -1, -1, "5y__"}, {-1, y, -1, "_5y_"}, {-1, -1, y, "__5y"}, {y, y, y, "5y_5y_5y"},
    };
    for (const Case& c : cases) {
        PatientRecord r = plainCase(s);
        r.COMPLICATION1 = c.first;
        r.COMPLICATION2 = c.second;
        r.COMPLICATION3 = c.third;
        EXPECT_EQ(caseLine(s, r), "E_M_2E_c_14_1_X_" + std::string(c.fields) + "_0_1_0_1_0_1_0_1_0_1_0_1__0_1__")
            << c.fields;
    }
}

// An amount and its unit are written as one block while both are small and
// the pair fits a block, else field by field: the same fields either way.
TEST(BuildCaseFields, WritesAmountsWithTheirUnits) {
    const std::vector<std::u16string> fiveUnits = {u"1:a", u"2:b", u"3:c", u"4:d", u"5:e"};
    struct Case {
        std::vector<std::u16string> unitLabels;  // empty: the built-in ones
        std::int32_t amount;
        std::int32_t unit;
        std::string_view fields;  // CRC and CRCUNIT
    };
    const Case cases[] = {
        {{}, 0, 0, "0_1"},
        {{}, 99, 1, "99_2"},
        {{}, 100, 1, "100_2"},
        {{}, -1, 1, "-1_2"},
        {fiveUnits, 7, 3, "7_4"},
        {fiveUnits, 7, 4, "7_5"},                               // beyond the units paired with amounts
        {{u"ABCDEFGHIJK:x", u"2:y"}, 99, 0, "99_ABCDEFGHIJK"},  // the longest pair in a block
        {{u"ABCDEFGHIJKL:x", u"2:y"}, 99, 0, "99_ABCDEFGHIJKL"},
    };
    for (const Case& c : cases) {
        SurveySettings s = defaults();
        if (!c.unitLabels.empty()) s.table(CodeTableId::bloodUnit).labels = c.unitLabels;
        const std::string firstUnit = text::encodeCp932(LabelCode(s.table(CodeTableId::bloodUnit).labels[0]));
        PatientRecord r = plainCase(s);
        r.CRC = c.amount;
        r.CRCUNIT = c.unit;
        std::string others;
        for (int k = 0; k < 4; ++k) others += "0_" + firstUnit + "_";
        EXPECT_EQ(caseLine(s, r),
                  "E_M_2E_c_14_1_X____" + std::string(c.fields) + "_" + others + "0_1__0_" + firstUnit + "__")
            << c.fields;
    }
}

// A code fills its block at 14 bytes, "_" and count behind it; from 15 bytes
// on it is written from where it lies. Either way the fields after it follow
// straight on.
TEST(BuildCaseFields, WritesCodesAtTheEdgeOfABlock) {
    SurveySettings s = defaults();
    const PatientRecord r = plainCase(s);
    for (const std::string_view code : {"ABCDEFGHIJKLM", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP"}) {
        const std::u16string label = text::decodeCp932(code) + u": 体位";
        s.table(CodeTableId::position).labels[static_cast<std::size_t>(r.POSITION)] = label;
        s.table(CodeTableId::asaPs).labels[static_cast<std::size_t>(r.ASAPS)] = label;
        EXPECT_EQ(caseLine(s, r),
                  utf8(u"E_M_" + label + u"_c_14_") + std::string(code) + "_X____0_1_0_1_0_1_0_1_0_1_0_1__0_1__")
            << code;
    }
}

// The lines of the rows no incident took, each as BuildCaseFields writes its
// fields and a line end; a row that cannot be written stops them.
TEST(BuildUntakenCaseLines, WritesTheFreeRowsUpToTheFirstFault) {
    const SurveySettings s = defaults();
    const ReportCodes codes(s);
    PatientTable cases;
    for (std::int32_t k = 0; k < 5; ++k) {
        PatientRecord r = plainCase(s);
        r.patientNumber = k;
        r.CRC = 100 * k;
        r.OTHER = k == 2 ? reportForm(u"輸血") : std::string();
        r.POSITION = k == 4 ? 6 : r.POSITION;  // beyond the table
        cases.append(r);
    }
    const std::vector<std::int64_t> carryingRow = {1};
    CaseLinks links = CaseLinks::byCarryingRow(cases.rowCount(), carryingRow);
    links.take(1, 1, 0);
    const auto lineOf = [&](std::size_t row) {
        LineBytes fields;
        EXPECT_TRUE(BuildCaseFields(cases, row, codes, fields).ok());
        return std::string(fields.view()) + "\r\n";
    };

    LineBytes lines("earlier\r\n");
    EXPECT_EQ(BuildUntakenCaseLines(cases, 0, 4, links, codes, lines), std::nullopt);
    EXPECT_EQ(lines.view(), "earlier\r\n" + lineOf(0) + lineOf(2) + lineOf(3));

    LineBytes fromTheMiddle;
    const std::optional<RowFault> fault = BuildUntakenCaseLines(cases, 2, 5, links, codes, fromTheMiddle);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->row, 4U);
    EXPECT_EQ(fault->key, "POSITION");
    EXPECT_TRUE(fromTheMiddle.view().starts_with(lineOf(2) + lineOf(3)));
}

// The row of `entries` whose code (or whole label) takes the most bytes.
std::int32_t longestRow(const std::vector<std::u16string>& entries, bool wholeLabel) {
    const auto bytes = [&](std::size_t row) {
        return text::encodeCp932(wholeLabel ? std::u16string_view(entries[row]) : LabelCode(entries[row])).size();
    };
    std::size_t longest = 0;
    for (std::size_t row = 1; row < entries.size(); ++row)
        if (bytes(row) > bytes(longest)) longest = row;
    return static_cast<std::int32_t>(longest);
}

// Every coded field at its longest entry, every amount at its longest number.
template <typename Record, std::size_t N, typename Stores>
Record longestRecord(const SurveySettings& s, const std::array<FieldDescription, N>& fields, const Stores& stores) {
    Record r;
    for (std::size_t id = 0; id < N; ++id) {
        if (stores[id].number == nullptr) continue;
        std::int32_t& value = r.*stores[id].number;
        switch (fields[id].form) {
            case ReportForm::code:
            case ReportForm::factor:
            case ReportForm::label:
                value = longestRow(s.table(fields[id].table).labels, fields[id].form == ReportForm::label);
                break;
            case ReportForm::complicationCode: value = longestRow(s.complicationCodes, false); break;
            case ReportForm::amount:
            case ReportForm::amountOfAlbumin: value = std::numeric_limits<std::int32_t>::min(); break;
            default: break;
        }
    }
    return r;
}

// The case and the incident fields of the longest line the settings allow,
// each checked to fit the room it is written into with the block copy past
// its end.
std::pair<std::string, std::string> longestLineFittingItsRoom(const SurveySettings& s) {
    const ReportCodes codes(s);
    PatientTable cases;
    cases.append(longestRecord<PatientRecord>(s, kCaseFields, kCaseFieldStores));
    IncidentRecord incident = longestRecord<IncidentRecord>(s, kIncidentFields, kIncidentFieldStores);
    incident.cause1 = 0;  // the factors are written only for this cause
    IncidentTable incidents;
    incidents.append(incident);

    LineBytes caseFields;
    LineBytes incidentFields;
    EXPECT_TRUE(BuildCaseFields(cases, 0, codes, caseFields).ok());
    EXPECT_TRUE(BuildIncidentFields(incidents, 0, codes, incidentFields).ok());
    EXPECT_LE(caseFields.size() + ReportCodes::kCopyWidth, codes.caseFieldsRoom()) << caseFields.view();
    EXPECT_LE(incidentFields.size() + ReportCodes::kCopyWidth, codes.incidentFieldsRoom()) << incidentFields.view();
    return {shown(caseFields.view()), shown(incidentFields.view())};
}

TEST(ReportCodes, RoomHoldsTheLongestLines) {
    longestLineFittingItsRoom(defaults());

    SurveySettings s = defaults();
    s.table(CodeTableId::asaPs).labels[3] = u"3: 重い全身疾患、日常生活に制限あり";
    s.table(CodeTableId::contributionLevel).labels[2] = u"ABCDEFGHIJKLMNOPQRSTU: 21 bytes";
    s.complicationCodes[2] = u"合併症の長いコード: 18 bytes";
    const auto [caseFields, incidentFields] = longestLineFittingItsRoom(s);
    EXPECT_NE(caseFields.find(utf8(u"_3: 重い全身疾患、日常生活に制限あり_")), std::string::npos) << caseFields;
    EXPECT_NE(caseFields.find(utf8(u"_合併症の長いコード_")), std::string::npos) << caseFields;
    EXPECT_NE(caseFields.find("_-2147483648_1_"), std::string::npos) << caseFields;  // albumin and its unit
    EXPECT_NE(incidentFields.find("_ABCDEFGHIJKLMNOPQRSTU_"), std::string::npos) << incidentFields;
}

}  // namespace
}  // namespace pelka

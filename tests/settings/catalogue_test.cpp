// SPDX-License-Identifier: MIT
#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "text/cp932.h"

namespace pelka {
namespace {

// Readable failure messages for UTF-16 values.
std::string utf8(std::u16string_view text) { return text::toUtf8(text); }

// Each test builds its own SurveySettings through buildCatalogue, so no test sees another test's
// edits.
SurveySettings catalogue() {
    SurveySettings s;
    buildCatalogue(s);
    return s;
}

std::u16string_view trimIdeographicSpaces(std::u16string_view label) {
    while (!label.empty() && label.front() == u'\u3000') label.remove_prefix(1);
    while (!label.empty() && label.back() == u'\u3000') label.remove_suffix(1);
    return label;
}

// Every table and complicationCodes is first filled with stale rows (one label, two mappings, one
// code). An append would leave the sizes below one or two too large, so this shows that
// buildCatalogue replaces the old contents.
TEST(Catalogue, TableSizesAndReplacesWhateverWasThere) {
    SurveySettings s;
    for (CodeTable& t : s.tables) {
        t.labels = {u"old"};
        t.mappings = {u"old", u"old"};
    }
    s.complicationCodes = {u"old"};
    buildCatalogue(s);

    // rows[id] is indexed by the numeric value of each CodeTableId, so the entries must keep the
    // enum's order. The 41 here is the same count that complicationCodes is expected to have
    // below.
    constexpr std::array<std::size_t, kCodeTableCount> rows = {12, 7, 2, 58, 6, 9, 41, 2, 37, 3, 2, 9, 111, 5};
    for (int id = 0; id < kCodeTableCount; ++id) {
        const CodeTable& t = s.table(static_cast<CodeTableId>(id));
        // Labels and mappings are separate lists and are counted separately, because a mismatch in
        // length would go unseen if only one were checked.
        EXPECT_EQ(t.labels.size(), rows[id]) << "table " << id;
        EXPECT_EQ(t.mappings.size(), rows[id]) << "table " << id;
    }
    // The complication codes are replaced as well: the single stale entry becomes exactly 41.
    EXPECT_EQ(s.complicationCodes.size(), 41u);
}

// Holds one expected cell: the table, a 0-based row, the label as shown with its indentation, and
// the default mapping stored for that row.
struct Row {
    CodeTableId table;
    int row;
    std::u16string_view label;
    std::u16string_view mapping;
};

// A sample from every table, weighted to the rows whose spelling is easy to
// get wrong: indentation, inner ideographic spaces, mixed bracket widths,
// full-width colons and tildes.
constexpr Row kSampleRows[] = {
    {CodeTableId::asaPs, 0, u"1", u"1"},
    {CodeTableId::asaPs, 6, u"1E", u"1E"},
    {CodeTableId::asaPs, 11, u"6E", u"6E"},
    {CodeTableId::ageClass, 0, u"A: ～1カ月", u"A: ～1カ月"},
    {CodeTableId::ageClass, 6, u"G: 86歳～", u"G: 86歳～"},
    {CodeTableId::sex, 0, u"M: 男性", u"M: 男性"},
    {CodeTableId::sex, 1, u"F: 女性", u"F: 女性"},
    {CodeTableId::surgicalSite, 0, u"a: 脳神経・脳血管", u"a: 脳神経・脳血管"},
    {CodeTableId::surgicalSite, 1, u"　1: 全例（旧分類）", u"1: 全例（旧分類）"},
    {CodeTableId::surgicalSite, 10, u"　4: 経皮的手術(姑息手術)", u"4: 経皮的手術(姑息手術)"},
    {CodeTableId::surgicalSite, 12, u"　1: A-C Bypass (on pump)", u"1: A-C Bypass (on pump)"},
    {CodeTableId::surgicalSite, 14, u"　3: 先天性心疾患　(根治術)", u"3: 先天性心疾患　(根治術)"},
    {CodeTableId::surgicalSite, 15, u"　4: 先天性心疾患　(姑息手術)", u"4: 先天性心疾患　(姑息手術)"},
    {CodeTableId::surgicalSite, 16, u"　8: 先天性心疾患 (血管内手術)", u"8: 先天性心疾患 (血管内手術)"},
    {CodeTableId::surgicalSite, 18, u"　14: その他の心臓手術", u"14: その他の心臓手術"},
    {CodeTableId::surgicalSite, 19, u"　10: 胸部大動脈瘤（11を除く）", u"10: 胸部大動脈瘤（11を除く）"},
    {CodeTableId::surgicalSite, 24, u"d: 胸腔＋腹部", u"d: 胸腔＋腹部"},
    {CodeTableId::surgicalSite, 45, u"　1: 全例(旧分類）", u"1: 全例(旧分類）"},
    {CodeTableId::surgicalSite, 48, u"n: 股関節・四肢(含：末梢神経)", u"n: 股関節・四肢(含：末梢神経)"},
    {CodeTableId::surgicalSite, 57, u"　1: 全例", u"1: 全例"},
    {CodeTableId::position, 0, u"1: 仰臥位", u"1: 仰臥位"},
    {CodeTableId::position, 5, u"6: その他", u"6: その他"},
    {CodeTableId::anaesthesiaMethod, 2, u"C: 全身麻酔（吸入）＋硬・脊．伝麻", u"C: 全身麻酔（吸入）＋硬・脊．伝麻"},
    {CodeTableId::anaesthesiaMethod, 4, u"E: 脊髄くも膜下硬膜外併用麻酔(CSEA)", u"E: 脊髄くも膜下硬膜外併用麻酔(CSEA)"},
    {CodeTableId::anaesthesiaMethod, 8, u"X: その他", u"X: その他"},
    {CodeTableId::complication, 0, u"1: 出血性ショック", u"---"},
    {CodeTableId::complication, 1, u"　a: 大動脈瘤破裂", u"1a: 大動脈瘤破裂"},
    {CodeTableId::complication, 14, u"　x: その他", u"2x: その他"},
    {CodeTableId::complication, 17, u"　b: ARDS", u"3b: ARDS"},
    {CodeTableId::complication, 27, u"　x: その他", u"4x: その他"},
    {CodeTableId::complication, 28, u"5: 多臓器不全・敗血症", u"---"},
    {CodeTableId::complication, 29, u"　y: 全例", u"5y: 全例"},
    {CodeTableId::complication, 33, u"　c: 高度肥満", u"6c: 高度肥満"},
    {CodeTableId::complication, 36, u"　y: 全例", u"7y: 全例"},
    {CodeTableId::complication, 38, u"　y: 全例", u"8y: 全例"},
    {CodeTableId::complication, 39, u"9: その他", u"---"},
    {CodeTableId::complication, 40, u"　y: 全例", u"9y: 全例"},
    {CodeTableId::bloodUnit, 0, u"1:g(ml)", u"1:g(ml)"},
    {CodeTableId::bloodUnit, 1, u"2:単位", u"2:単位"},
    {CodeTableId::incidentCategory, 0, u"A: 危機的偶発症", u"A: 危機的偶発症"},
    {CodeTableId::incidentCategory, 6, u"B: 神経系偶発症(脳・脊髄）", u"B: 神経系偶発症(脳・脊髄）"},
    {CodeTableId::incidentCategory, 29, u"　A: 後脛骨神経", u"A: 後脛骨神経"},
    {CodeTableId::incidentCategory, 36, u"　x: その他", u"x: その他"},
    {CodeTableId::onsetTime, 2, u"3: 手術終了後", u"3: 手術終了後"},
    {CodeTableId::preventability, 0, u"Y: yes", u"Y: yes"},
    {CodeTableId::preventability, 1, u"N: no", u"N: no"},
    {CodeTableId::outcomeClass, 2, u"c: 術後7日以内死亡", u"c: 術後7日以内死亡"},
    {CodeTableId::outcomeClass, 8, u"x: 記録不明", u"x: 記録不明"},
    {CodeTableId::cause, 0, u"A: 麻酔管理が原因", u"A: 麻酔管理が原因"},
    {CodeTableId::cause, 2, u"　　a: 主麻酔薬過量投与", u"a: 主麻酔薬過量投与"},
    {CodeTableId::cause, 5, u"　　d: 薬物投与（過量・選択不適切）", u"d: 薬物投与（過量・選択不適切）"},
    {CodeTableId::cause, 26, u"　　b: ベンチレータ(本体)", u"b: ベンチレータ(本体)"},
    {CodeTableId::cause, 28, u"　　d: 気道確保用具(チューブ等）", u"d: 気道確保用具(チューブ等）"},
    {CodeTableId::cause, 51, u"C: 術前合併症が原因", u"C: 術前合併症が原因"},
    {CodeTableId::cause, 52, u"　1: 出血性ショック", u"1: 出血性ショック"},
    {CodeTableId::cause, 99, u"　　c: 内視鏡下手術操作(含：CO2が原因)", u"c: 内視鏡下手術操作(含：CO2が原因)"},
    {CodeTableId::cause, 108, u"E: その他", u"E: その他"},
    {CodeTableId::cause, 110, u"　　y: 全例", u"y: 全例"},
    {CodeTableId::contributionLevel, 0, u"0: 関与無し", u"0: 関与無し"},
    {CodeTableId::contributionLevel, 4, u"4: 高度に関与", u"4: 高度に関与"},
};

// Every sample row is checked for its exact label and default mapping, including full- and
// half-width brackets and colons and the leading U+3000 indentation.
TEST(Catalogue, SampleLabelsAndDefaultMappingsAreSpelledExactly) {
    const SurveySettings s = catalogue();
    for (const Row& r : kSampleRows) {
        const CodeTable& t = s.table(r.table);
        // ASSERT rather than EXPECT, so a catalogue shorter than expected stops the test before
        // labels[r.row] reads past the end.
        ASSERT_LT(static_cast<std::size_t>(r.row), t.rowCount()) << "table " << static_cast<int>(r.table);
        // Both sides are compared as UTF-8 so that a failure prints readable text instead of
        // UTF-16 code units.
        EXPECT_EQ(utf8(t.labels[r.row]), utf8(r.label)) << "table " << static_cast<int>(r.table) << " row " << r.row;
        EXPECT_EQ(utf8(t.mappings[r.row]), utf8(r.mapping))
            << "table " << static_cast<int>(r.table) << " row " << r.row;
    }
}

TEST(Catalogue, DefaultMappingIsTheLabelWithoutOuterIdeographicSpacesOutsideComplications) {
    const SurveySettings s = catalogue();
    for (int id = 0; id < kCodeTableCount; ++id) {
        if (static_cast<CodeTableId>(id) == CodeTableId::complication) continue;
        const CodeTable& t = s.table(static_cast<CodeTableId>(id));
        for (std::size_t row = 0; row < t.rowCount(); ++row) {
            EXPECT_EQ(utf8(t.mappings[row]), utf8(trimIdeographicSpaces(t.labels[row])))
                << "table " << id << " row " << row;
        }
    }
}

// In the complication table, group header rows map to "---" and member rows carry their group's
// number before their own letter. complicationCodes runs row for row alongside these mappings.
TEST(Catalogue, ComplicationGroupRowsAndReportCodes) {
    const SurveySettings s = catalogue();
    const CodeTable& t = s.table(CodeTableId::complication);
    // These are the 0-based rows of the nine group headers.
    const std::set<std::size_t> groupRows = {0, 8, 15, 23, 28, 30, 35, 37, 39};
    ASSERT_EQ(s.complicationCodes.size(), t.rowCount());
    for (std::size_t row = 0; row < t.rowCount(); ++row) {
        EXPECT_EQ(utf8(s.complicationCodes[row]), utf8(t.mappings[row])) << "row " << row;
        // Comparing two booleans makes "---" required on every group row and forbidden on every
        // other row.
        EXPECT_EQ(t.mappings[row] == u"---", groupRows.count(row) == 1) << "row " << row;
    }
    // The four identical member labels must still tell their groups apart.
    const std::set<std::u16string> allCases = {t.mappings[29], t.mappings[36], t.mappings[38], t.mappings[40]};
    EXPECT_EQ(allCases.size(), 4u);
    // Nine rows share "---", and findRow returns the first of them, row 0.
    EXPECT_EQ(t.findRow(u"---"), 0);
    // findRow returns an int, with -1 for no match. The cast to an index is only valid because the
    // line above showed the result is 0.
    EXPECT_EQ(s.complicationCodes[static_cast<std::size_t>(t.findRow(u"---"))], u"---");
}

// Holds a value to search for and the row that findRow should return, or -1 when no row should
// match.
struct Lookup {
    CodeTableId table;
    std::u16string_view value;
    int row;
};

TEST(Catalogue, PlainLookupOfDefaultSpellingsFindsTheFirstRepeat) {
    const SurveySettings s = catalogue();
    constexpr Lookup lookups[] = {
        {CodeTableId::sex, u"M: 男性", 0},
        {CodeTableId::sex, u"M", -1},
        {CodeTableId::asaPs, u"1E", 6},
        {CodeTableId::surgicalSite, u"1: 全例（旧分類）", 1},  // also row 7
        {CodeTableId::surgicalSite, u"1: 全例(旧分類）", 45},  // also row 49
        {CodeTableId::surgicalSite, u"1: 非内視鏡手術", 25},   // also rows 29, 34
        {CodeTableId::surgicalSite, u"1: 全例", 39},
        {CodeTableId::surgicalSite, u"　1: 全例", -1},      // the label itself is not a spelling
        {CodeTableId::incidentCategory, u"x: その他", 10},  // also rows 34, 36
        {CodeTableId::cause, u"x: その他", 18},
        {CodeTableId::cause, u"y: 全例", 81},
        {CodeTableId::cause, u"9: その他", 91},
        {CodeTableId::complication, u"y: 全例", -1},
        {CodeTableId::complication, u"8y: 全例", 38},
    };
    // Each lookup runs against a single table, so the same text, such as "x: その他", gives a
    // different row in incidentCategory (10) than in cause (18).
    for (const Lookup& l : lookups) {
        EXPECT_EQ(s.table(l.table).findRow(l.value), l.row)
            << "table " << static_cast<int>(l.table) << " value " << utf8(l.value);
    }
}

// The item name lists have fixed lengths, 28 for patient items and 21 for incident items. They are
// indexed by the patient_item and incident_item constants, so a constant out of step with its list
// would show as a wrong name here.
TEST(Catalogue, ItemNamesMatchTheirIds) {
    const auto patient = patientItemNames();
    const auto incident = incidentItemNames();
    ASSERT_EQ(patient.size(), 28u);
    ASSERT_EQ(incident.size(), 21u);

    // Spellings must match exactly: note the full-width Latin letters in "ＡＳＡＰＳ", and the
    // half-width brackets in "単位(ＦＦＰ)" against the full-width ones in "単位（自己血）".
    EXPECT_EQ(utf8(patient[patient_item::patientNumber]), "患者番号");
    EXPECT_EQ(utf8(patient[patient_item::asaPs]), "ＡＳＡＰＳ");
    EXPECT_EQ(utf8(patient[patient_item::complication3]), "術前合併症3");
    EXPECT_EQ(utf8(patient[patient_item::ffpUnit]), "単位(ＦＦＰ)");
    EXPECT_EQ(utf8(patient[patient_item::abtUnit]), "単位（自己血）");
    EXPECT_EQ(utf8(patient[patient_item::alb5]), "5%アルブミン製剤");
    EXPECT_EQ(utf8(patient[patient_item::postscript]), "輸血備考");
    EXPECT_EQ(utf8(patient[patient_item::incidentBlock]), "一連の偶発症項目（単一ファイル時）");

    EXPECT_EQ(utf8(incident[incident_item::patientNumber]), "対応患者番号(単一ファイル時は無視）");
    EXPECT_EQ(utf8(incident[incident_item::category2]), "偶発症種類２");
    EXPECT_EQ(utf8(incident[incident_item::cause3]), "主原因３");
    EXPECT_EQ(utf8(incident[incident_item::factorA]), "術前評価不十分");
    EXPECT_EQ(utf8(incident[incident_item::factorX]), "その他");
    EXPECT_EQ(utf8(incident[incident_item::postscript3]), "主原因・成因の追記事項");
}

}  // namespace
}  // namespace pelka

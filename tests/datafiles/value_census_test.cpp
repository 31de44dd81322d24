// SPDX-License-Identifier: MIT
#include "datafiles/value_census.h"

#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include "datafiles/file_evidence.h"
#include "fixtures.h"
#include "settings/row_spellings.h"

namespace pelka {
namespace {

using fixtures::kCp932;

// Case map: number, date, sex, then the second surgical site before the
// first (so it waits for it), then the incident block. Incident map: linked
// number, kind 1, outcome, cause 1, cause 2.
SurveySettings censusSettings() {
    SurveySettings s = fixtures::interpretationSettings();
    s.patientColumns.columnItems = {0, 1, 3, 6, 5, 27};
    s.incidentColumns.columnItems = {0, 1, 5, 6, 7};
    return s;
}

// A line of item names, four cases of 2025 (two with an incident, one whose
// first site finds nothing) and one case of 2024 whose values must not count.
constexpr std::u16string_view kCases =
    u"番号,日付,性別,部位2,部位1,種類1,転帰,原因1,原因2\r\n"
    u"1,2025/4/1,M,開頭,脳,危機的,無し,麻酔管理,人\r\n"
    u"2,2025/5/1,F,全例,胸,,,,\r\n"
    u"3,2025/6/1,男,全例,胸,危機的,生存,手術,出血\r\n"
    u"4,2024/6/1,X,全例,胸,危機的,謎,,\r\n"
    u"5,2025/7/1,M,開頭,頭,,,,";

constexpr std::u16string_view kCaseLines =
    u"性別\tM\t2\tM: 男性\n"
    u"性別\tF\t1\tF: 女性\n"
    u"性別\t男\t1\t\n"
    u"手術部位2\t全例\t2\t　1: 全例\n"
    u"手術部位2\t開頭\t1\t\n"  // under a first site that found nothing
    u"手術部位2\t開頭\t1\t　2: 開頭\n"
    u"手術部位1\t胸\t2\tb: 胸\n"
    u"手術部位1\t脳\t1\ta: 脳\n"
    u"手術部位1\t頭\t1\t\n";

struct CensusFiles {
    fixtures::TempFolder folder;
    SurveySettings settings = censusSettings();

    explicit CensusFiles(std::u16string_view incidents = {}) {
        settings.patientFilePath = folder.write("cases.csv", fixtures::encode(kCases, kCp932)).u16string();
        if (!incidents.empty()) {
            settings.useIncidentFile = 1;
            settings.incidentFilePath = folder.write("incidents.csv", fixtures::encode(incidents, kCp932)).u16string();
        }
    }
};

TEST(ValueCensus, SingleFileCountsTheYearsCasesAndTheirIncidentColumns) {
    CensusFiles files;
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    EXPECT_EQ(text::fromUtf8(censusLines(result.census, files.settings)), std::u16string(kCaseLines) +
                                                                              u"偶発症種類１\t危機的\t2\tA: 危機的\n"
                                                                              u"転帰\t無し\t1\ta: 後遺症無し\n"
                                                                              u"転帰\t生存\t1\t\n"
                                                                              u"主原因１\t手術\t1\tB: 手術\n"
                                                                              u"主原因１\t麻酔管理\t1\tA: 麻酔管理\n"
                                                                              u"主原因２\t人\t1\t　1: 人\n"
                                                                              u"主原因２\t出血\t1\t　1: 出血\n");
}

TEST(ValueCensus, LowerLevelValuesAreCountedPerParentRow) {
    CensusFiles files;
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_GE(result.census.items.size(), 2u);
    const CensusItem& site2 = result.census.items[1];
    EXPECT_EQ(site2.item, 6);
    EXPECT_EQ(site2.lookup, LookupKind::subLevel);
    ASSERT_EQ(site2.values.size(), 3u);
    EXPECT_EQ(site2.values[0].parentRow, 3);  // 全例 under 胸
    EXPECT_EQ(site2.values[0].row, 4);
    EXPECT_EQ(site2.values[1].parentRow, -1);  // 開頭 under 頭, which found nothing
    EXPECT_EQ(site2.values[1].row, -1);
    EXPECT_EQ(site2.values[2].parentRow, 0);  // 開頭 under 脳
    EXPECT_EQ(site2.values[2].row, 2);
}

TEST(ValueCensus, SeparateIncidentFileCountsOnlyIncidentsOfTheYearsCases) {
    CensusFiles files(
        u"1,危機的,無し,麻酔管理,人\r\n"
        u"3,危機的,死亡,手術,出血\r\n"
        u"4,神経系,謎,,\r\n"  // a case of 2024
        u"9,神経系,謎,,");    // no such case
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    EXPECT_EQ(text::fromUtf8(censusLines(result.census, files.settings)), std::u16string(kCaseLines) +
                                                                              u"偶発症種類１\t危機的\t2\tA: 危機的\n"
                                                                              u"転帰\t死亡\t1\tb: 術中死亡\n"
                                                                              u"転帰\t無し\t1\ta: 後遺症無し\n"
                                                                              u"主原因１\t手術\t1\tB: 手術\n"
                                                                              u"主原因１\t麻酔管理\t1\tA: 麻酔管理\n"
                                                                              u"主原因２\t人\t1\t　1: 人\n"
                                                                              u"主原因２\t出血\t1\t　1: 出血\n");
}

// The same files as a spreadsheet saves them: the cases as a CSV UTF-8 with
// LF line ends, the incidents as a 「Unicode テキスト」 (UTF-16 LE with its
// mark, TAB-separated), both under the settings 「SJIS」 and ",".
TEST(ValueCensus, EachFileIsReadInTheFormItsOwnBytesShow) {
    CensusFiles plain(u"1,危機的,無し,麻酔管理,人\r\n3,危機的,死亡,手術,出血\r\n");
    const CensusResult expected = takeValueCensus(plain.settings, 2025);
    ASSERT_EQ(expected.status, CensusStatus::ok);

    CensusFiles files(u"1");
    std::u16string cases(kCases);
    for (std::size_t at; (at = cases.find(u"\r\n")) != std::u16string::npos;) cases.erase(at, 1);
    files.folder.write("cases.csv", "\xEF\xBB\xBF" + text::toUtf8(cases));
    files.folder.write(
        "incidents.csv",
        "\xFF\xFE" + fixtures::utf16le(u"1\t危機的\t無し\t麻酔管理\t人\r\n3\t危機的\t死亡\t手術\t出血\r\n"));
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    EXPECT_EQ(censusLines(result.census, files.settings), censusLines(expected.census, plain.settings));

    files.folder.write("incidents.csv", "\xFE\xFF\x00\x31");
    const CensusResult refused = takeValueCensus(files.settings, 2025);
    EXPECT_EQ(refused.status, CensusStatus::incidentFileUnreadable);
    EXPECT_EQ(refused.message,
              "偶発症データファイルを開くことができませんでした。（" + std::string(kBigEndianRefused) + "）");
}

// The census lines of the incident items alone.
std::u16string incidentLines(const ValueCensus& census, const SurveySettings& settings) {
    ValueCensus incidents;
    for (const CensusItem& item : census.items)
        if (item.incidentItem) incidents.items.push_back(item);
    return text::fromUtf8(censusLines(incidents, settings));
}

// The line of item names, an empty line and the empty line after the last
// line end would read as incidents of patient 0; the run counts none of
// them, even where a case of the year has that number, and neither does
// the census.
TEST(ValueCensus, IncidentFileLinesThatHoldNoIncidentAreNotCounted) {
    CensusFiles files(
        u"番号,種類1,転帰,原因1,原因2\r\n"
        u"1,危機的,無し,麻酔管理,人\r\n"
        u"\r\n"
        u"3,危機的,死亡,手術,出血\r\n");
    files.settings.patientFilePath =
        files.folder.write("cases0.csv", fixtures::encode(std::u16string(kCases) + u"\r\n0,2025/8/1,M,全例,胸", kCp932))
            .u16string();
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    EXPECT_EQ(incidentLines(result.census, files.settings),
              u"偶発症種類１\t危機的\t2\tA: 危機的\n"
              u"転帰\t死亡\t1\tb: 術中死亡\n"
              u"転帰\t無し\t1\ta: 後遺症無し\n"
              u"主原因１\t手術\t1\tB: 手術\n"
              u"主原因１\t麻酔管理\t1\tA: 麻酔管理\n"
              u"主原因２\t人\t1\t　1: 人\n"
              u"主原因２\t出血\t1\t　1: 出血\n");
}

// An empty lower level read before its level above is looked up under the
// row that level finds, as the run looks it up, and listed there: the second
// site under 胸 (row 3), the second cause under 麻酔管理 (row 0). Neither
// finds a row.
TEST(ValueCensus, AnEmptyLowerLevelIsListedUnderItsParent) {
    CensusFiles files;
    files.settings.incidentColumns.columnItems = {0, 7, 6, 1, 5};  // cause 2 before cause 1
    files.settings.patientFilePath =
        files.folder.write("cases.csv", fixtures::encode(u"6,2025/9/1,M,,胸,,麻酔管理,危機的,無し", kCp932))
            .u16string();
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    const auto valuesOf = [&](bool incidentItem, std::int32_t item) -> const std::vector<CensusValue>* {
        for (const CensusItem& i : result.census.items)
            if (i.incidentItem == incidentItem && i.item == item) return &i.values;
        return nullptr;
    };
    const struct {
        const char* name;
        bool incidentItem;
        std::int32_t item;
        int parentRow;
    } cases[] = {{"second site", false, 6, 3}, {"second cause", true, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CensusValue>* values = valuesOf(c.incidentItem, c.item);
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->size(), 1u);
        EXPECT_EQ(values->front().value, u"");
        EXPECT_EQ(values->front().parentRow, c.parentRow);
        EXPECT_EQ(values->front().row, -1);
        EXPECT_EQ(values->front().count, 1);
    }
}

TEST(ValueCensus, AYearWithoutCasesListsNothing) {
    CensusFiles files;
    const CensusResult result = takeValueCensus(files.settings, 2023);
    ASSERT_EQ(result.status, CensusStatus::ok);
    EXPECT_TRUE(result.census.items.empty());
}

TEST(ValueCensus, UnreadableFilesAreTold) {
    CensusFiles files(u"1,危機的,無し,麻酔管理,人");
    SurveySettings noIncidents = files.settings;
    noIncidents.incidentFilePath = (files.folder.path() / "missing.csv").u16string();
    SurveySettings noCases = files.settings;
    noCases.patientFilePath = (files.folder.path() / "missing.csv").u16string();
    const struct {
        const SurveySettings& settings;
        CensusStatus status;
        const char* message;
    } cases[] = {
        {noIncidents, CensusStatus::incidentFileUnreadable, "偶発症データファイルを開くことができませんでした。"},
        {noCases, CensusStatus::patientFileUnreadable, "患者データファイルを開くことができませんでした。"},
    };
    for (const auto& c : cases) {
        const CensusResult result = takeValueCensus(c.settings, 2025);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(ValueCensus, AnUnmatchedComplicationIsNoFault) {
    CensusFiles files;
    files.settings.patientColumns.columnItems = {0, 1, 3, 9};
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.census.items.size(), 2u);
    EXPECT_TRUE(result.census.items[0].faultWhenNone);   // sex
    EXPECT_FALSE(result.census.items[1].faultWhenNone);  // complication 1
    EXPECT_EQ(result.census.items[1].values.front().row, -1);
}

// As the run judges it: an unmatched contributing factor is an error only of
// an incident caused by anaesthesia management, so the census calls it no
// plain fault.
TEST(ValueCensus, AnUnmatchedFactorIsAFaultOnlyUnderAnaesthesiaCause) {
    CensusFiles files(u"1,危機的,無し,手術,人,\r\n3,危機的,生存,手術,出血,x\r\n");
    files.settings.incidentColumns.columnItems = {0, 1, 5, 6, 7, incident_item::factorA};
    const CensusResult result = takeValueCensus(files.settings, 2025);
    ASSERT_EQ(result.status, CensusStatus::ok);
    const auto factor =
        std::find_if(result.census.items.begin(), result.census.items.end(),
                     [](const CensusItem& item) { return item.incidentItem && item.item == incident_item::factorA; });
    ASSERT_NE(factor, result.census.items.end());
    EXPECT_FALSE(factor->faultWhenNone);
    EXPECT_TRUE(factor->faultOnlyWhenAnaesthesiaCause);
    const auto sex = std::find_if(result.census.items.begin(), result.census.items.end(),
                                  [](const CensusItem& item) { return !item.incidentItem && item.item == 3; });
    ASSERT_NE(sex, result.census.items.end());
    EXPECT_TRUE(sex->faultWhenNone);
    EXPECT_FALSE(sex->faultOnlyWhenAnaesthesiaCause);
}

TEST(ValueCensus, RowsFindingARowAddUpOverTheItemsOfItsTable) {
    CensusFiles files;
    const ValueCensus census = takeValueCensus(files.settings, 2025).census;
    EXPECT_EQ(rowsFindingRow(census, CodeTableId::sex, 0), 2);
    EXPECT_EQ(rowsFindingRow(census, CodeTableId::surgicalSite, 3), 2);
    EXPECT_EQ(rowsFindingRow(census, CodeTableId::surgicalSite, 5), 0);
}

// Rows of the files that a new mapping string would leave unmatched: none
// when a spelling is added, those of each spelling it drops when one
// replaces the others, the empty cell and the unquoted value of a spelling
// in quotes among them.
TEST(ValueCensus, MatchesLostByANewMappingString) {
    CensusFiles files;
    CodeTable& sex = files.settings.table(CodeTableId::sex);
    sex.mappings[0] = u"M\n\"男\"";  // 男 is read as the quoted field "男" once was
    const ValueCensus census = takeValueCensus(files.settings, 2025).census;
    EXPECT_EQ(rowsFindingRow(census, CodeTableId::sex, 0), 3);

    const LostMatches none = matchesLostBy(census, CodeTableId::sex, 0, *withSpellingAdded(sex.mappings[0], u"X"));
    EXPECT_EQ(none.rows, 0);
    EXPECT_TRUE(none.values.empty());

    const LostMatches replaced = matchesLostBy(census, CodeTableId::sex, 0, u"X");
    EXPECT_EQ(replaced.rows, 3);
    EXPECT_EQ(replaced.values, (std::vector<std::u16string>{u"M", u"男"})) << "the most used first";

    const LostMatches keepsM = matchesLostBy(census, CodeTableId::sex, 0, u"M");
    EXPECT_EQ(keepsM.rows, 1);
    EXPECT_EQ(keepsM.values, std::vector<std::u16string>{u"男"});

    // Surgical site 2 「全例」 finds row 4 under 胸 on two lines; an empty
    // spelling in its place loses them.
    const LostMatches site = matchesLostBy(census, CodeTableId::surgicalSite, 4, u"");
    EXPECT_EQ(site.rows, 2);
    EXPECT_EQ(matchesLostBy(census, CodeTableId::surgicalSite, 4, u"\n全例").rows, 0);
}

TEST(ValueCensus, RowsOpenToEachLookup) {
    const SurveySettings s = fixtures::interpretationSettings();
    const CodeTable& sites = s.table(CodeTableId::surgicalSite);
    const CodeTable& causes = s.table(CodeTableId::cause);
    struct Case {
        const char* name;
        const CodeTable& table;
        LookupKind lookup;
        int parent;
        std::vector<int> rows;
    };
    const std::vector<Case> cases = {
        {"plain: every row", sites, LookupKind::plain, -1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"top level", sites, LookupKind::topLevel, -1, {0, 3, 6}},
        {"under a parent", sites, LookupKind::subLevel, 3, {4, 5}},
        {"under the last parent", sites, LookupKind::subLevel, 6, {7}},
        {"under no parent", sites, LookupKind::subLevel, -1, {}},
        {"second level passes over the third", causes, LookupKind::secondLevel, 0, {1, 4}},
        {"third level", causes, LookupKind::thirdLevel, 1, {2, 3}},
        {"third level under the next group", causes, LookupKind::thirdLevel, 4, {5}},
        {"no third level directly under a top-level row", causes, LookupKind::thirdLevel, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOpenTo(c.table, c.lookup, c.parent), c.rows);
    }
}

TEST(ValueCensus, LinesEscapeTheCharactersThatWouldBreakThem) {
    SurveySettings s = fixtures::interpretationSettings();
    ValueCensus census;
    census.items.push_back({false,
                            3,
                            u"性別",
                            CodeTableId::sex,
                            LookupKind::plain,
                            true,
                            false,
                            {{u"a\tb\\c\rd\ne", -1, -1, 3}, {u"", -1, 1, 2}}});
    EXPECT_EQ(censusLines(census, s), "性別\ta\\tb\\\\c\\rd\\ne\t3\t\n性別\t\t2\tF: 女性\n");
}

}  // namespace
}  // namespace pelka

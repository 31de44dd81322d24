// SPDX-License-Identifier: MIT
// The survey's fixed vocabulary. Row order is part of the report format:
// the report counts by row index and cuts codes out of these labels.
// U+3000 indentation and the mix of full-width and half-width brackets are
// exactly as the survey prints them; matching depends on every character.
#include "settings/catalogue.h"

#include <array>
#include <string>

#include "settings/label_indent.h"

namespace pelka {
namespace {

using Label = std::u16string_view;

// One label a line, as the survey lists them.
// clang-format off
constexpr std::array<Label, 12> kAsaPsLabels = {
    u"1",
    u"2",
    u"3",
    u"4",
    u"5",
    u"6",
    u"1E",
    u"2E",
    u"3E",
    u"4E",
    u"5E",
    u"6E",
};

// Seven rows, A to G; AGE is looked up here by the code rule, and a field matching no row leaves
// the mark ":年齢区分" in errorText.
constexpr std::array<Label, 7> kAgeClassLabels = {
    u"A: ～1カ月",
    u"B: ～12カ月",
    u"C: ～5歳",
    u"D: ～18歳",
    u"E: ～65歳",
    u"F: ～85歳",
    u"G: 86歳～",
};

constexpr std::array<Label, 2> kSexLabels = {
    u"M: 男性",
    u"F: 女性",
};

constexpr std::array<Label, 58> kSurgicalSiteLabels = {
    u"a: 脳神経・脳血管",
    u"　1: 全例（旧分類）",
    u"　2: 開頭",
    u"　3: 穿頭",
    u"　4: 血行再建",
    u"　5: 血管内手術",
    u"b: 胸腔・縦隔",
    u"　1: 全例（旧分類）",
    u"　2: 非内視鏡手術",
    u"　3: 内視鏡手術",
    u"　4: 経皮的手術(姑息手術)",
    u"c: 心臓・血管",
    u"　1: A-C Bypass (on pump)",
    u"　2: A-C Bypass (off pump)",
    u"　3: 先天性心疾患　(根治術)",
    u"　4: 先天性心疾患　(姑息手術)",
    u"　8: 先天性心疾患 (血管内手術)",
    u"　9: 弁膜症",
    u"　14: その他の心臓手術",
    u"　10: 胸部大動脈瘤（11を除く）",
    u"　11: 胸部大動脈瘤(血管内手術)",
    u"　12: 腹部大動脈瘤(13を除く)",
    u"　13: 腹部大動脈瘤(血管内手術)",
    u"　15: 大血管以外の動脈",
    u"d: 胸腔＋腹部",
    u"　1: 非内視鏡手術",
    u"　2: 内視鏡手術",
    u"　3: 経皮的手術",
    u"e: 上腹部内臓",
    u"　1: 非内視鏡手術",
    u"　2: 内視鏡手術",
    u"　3: 経皮的手術",
    u"　4: 血管内手術",
    u"f: 下腹部内臓",
    u"　1: 非内視鏡手術",
    u"　2: 内視鏡手術",
    u"　3: 経尿道・膣的手術",
    u"　4: 血管内手術",
    u"g: 帝王切開",
    u"　1: 全例",
    u"h: 頭頸部・咽喉部",
    u"　1: 全例",
    u"k: 胸壁・腹壁・会陰",
    u"　1: 全例",
    u"m: 脊椎",
    u"　1: 全例(旧分類）",
    u"　2: 非内視鏡手術",
    u"　3: 内視鏡手術",
    u"n: 股関節・四肢(含：末梢神経)",
    u"　1: 全例(旧分類）",
    u"　2: 骨・関節",
    u"　3: 末梢静脈",
    u"　4: その他",
    u"p: 検査",
    u"　1: 手術室内",
    u"　2: 手術室外",
    u"x: その他",
    u"　1: 全例",
};

// Six rows, looked up by the POSITION field.
constexpr std::array<Label, 6> kPositionLabels = {
    u"1: 仰臥位",
    u"2: 腹臥位",
    u"3: 側臥位",
    u"4: 切石位",
    u"5: 坐位",
    u"6: その他",
};

constexpr std::array<Label, 9> kAnaesthesiaMethodLabels = {
    u"A: 全身麻酔（吸入）",
    u"B: 全身麻酔（TIVA）",
    u"C: 全身麻酔（吸入）＋硬・脊．伝麻",
    u"D: 全身麻酔（TIVA）＋硬・脊．伝麻",
    u"E: 脊髄くも膜下硬膜外併用麻酔(CSEA)",
    u"F: 硬膜外麻酔",
    u"G: 脊髄くも膜下麻酔",
    u"H: 伝達麻酔",
    u"X: その他",
};

// Group rows carry no U+3000 and members one; fillComplicationTable numbers the groups by counting
// their rows, so they must stay in this order, 1 to 9.
constexpr std::array<Label, 41> kComplicationLabels = {
    u"1: 出血性ショック",
    u"　a: 大動脈瘤破裂",
    u"　b: 外傷",
    u"　c: 消化管出血",
    u"　d: 産科的出血",
    u"　e: 術後再出血",
    u"　f: 血液凝固障害",
    u"　x: その他",
    u"2: 循環器系",
    u"　a: 心筋梗塞・冠虚血",
    u"　b: 弁疾患",
    u"　c: 心筋症",
    u"　d: 心不全",
    u"　e: 先天性心疾患",
    u"　x: その他",
    u"3: 呼吸器系",
    u"　a: 気管支喘息",
    u"　b: ARDS",
    u"　c: COLD",
    u"　d: 肺炎",
    u"　f: 気胸",
    u"　g: 気道狭窄",
    u"　x: その他",
    u"4: 中枢神経系",
    u"　a: 頭蓋内出血",
    u"　b: 脳梗塞",
    u"　c: 脳浮腫",
    u"　x: その他",
    u"5: 多臓器不全・敗血症",
    u"　y: 全例",
    u"6: 代謝内分泌疾患",
    u"　a: 甲状腺疾患",
    u"　b: 副腎疾患",
    u"　c: 高度肥満",
    u"　x: その他",
    u"7: 骨筋肉疾患",
    u"　y: 全例",
    u"8: 出血・凝固異常",
    u"　y: 全例",
    u"9: その他",
    u"　y: 全例",
};

// Shared by the six unit fields, CRCUNIT through OTHERUNIT.
constexpr std::array<Label, 2> kBloodUnitLabels = {
    u"1:g(ml)",
    u"2:単位",
};

// Category1 picks a group row (A to D) and category2 a member under it; inside C, members also use
// capital letters, so a member can only be told apart within its group.
constexpr std::array<Label, 37> kIncidentCategoryLabels = {
    u"A: 危機的偶発症",
    u"　a: 心停止",
    u"　b: 高度低血圧",
    u"　c: 高度低酸素血症",
    u"　d: 高度不整脈",
    u"　x: その他の危機的偶発症",
    u"B: 神経系偶発症(脳・脊髄）",
    u"　a: 脳血管障害",
    u"　b: 脳浮腫",
    u"　c: 脊髄損傷",
    u"　x: その他",
    u"C: その他の神経系偶発症",
    u"　a: 眼窩上神経",
    u"　b: 顔面神経",
    u"　c: 反回神経",
    u"　d: 頚神経根",
    u"　e: 胸神経根",
    u"　f: 腰神経根",
    u"　g: 仙骨神経根",
    u"　h: 馬尾神経",
    u"　k: 腕神経叢",
    u"　m: 橈骨神経",
    u"　n: 正中神経",
    u"　q: 尺骨神経",
    u"　s: 筋皮神経",
    u"　t: 坐骨神経",
    u"　u: 大腿神経",
    u"　v: 総腓骨神経",
    u"　w: 前脛骨神経",
    u"　A: 後脛骨神経",
    u"　B: 伏在神経",
    u"　D: 外側大腿皮神経",
    u"　E: 陰部神経",
    u"　F: 閉鎖神経",
    u"　x: その他",
    u"D: その他",
    u"　x: その他",
};

// Onset, preventability and outcome are single-level tables, each read by the code rule from its
// own incident column.
constexpr std::array<Label, 3> kOnsetTimeLabels = {
    u"1: 手術開始前",
    u"2: 手術中",
    u"3: 手術終了後",
};

constexpr std::array<Label, 2> kPreventabilityLabels = {
    u"Y: yes",
    u"N: no",
};

constexpr std::array<Label, 9> kOutcomeClassLabels = {
    u"a: 後遺症無し",
    u"b: 術中死亡",
    u"c: 術後7日以内死亡",
    u"d: 30日以内死亡",
    u"e: 植物状態移行",
    u"f: 中枢神経障害残存",
    u"g: 末梢神経障害残存",
    u"h: その他の後遺症",
    u"x: 記録不明",
};

constexpr std::array<Label, 111> kCauseLabels = {
    u"A: 麻酔管理が原因",
    u"　1: ヒューマンファクター",
    u"　　a: 主麻酔薬過量投与",
    u"　　b: 高位脊髄くも膜下麻酔",
    u"　　c: 局所麻酔薬中毒",
    u"　　d: 薬物投与（過量・選択不適切）",
    u"　　e: アンプル・注射器の間違い",
    u"　　f: ガス流量設定エラー",
    u"　　g: 換気不適切",
    u"　　h: 導入時気道確保操作不適切",
    u"　　k: 維持中の気道管理不適切",
    u"　　m: 誤嚥",
    u"　　n: 不適合輸血",
    u"　　q: 輸液・輸血管理の不適切",
    u"　　s: 血管内カテーテル穿刺・挿入不適切",
    u"　　t: 硬・脊麻穿刺不適切",
    u"　　u: 体位・機械的圧迫",
    u"　　v: その他の医原性",
    u"　　x: その他",
    u"　2: 接続の外れ・接続不適切",
    u"　　a: 麻酔回路・呼吸回路",
    u"　　b: ガス供給源",
    u"　　c: 動静脈ライン",
    u"　　x: その他",
    u"　3: 機器の整備・点検不備",
    u"　　a: 麻酔器（本体）",
    u"　　b: ベンチレータ(本体)",
    u"　　c: 呼吸回路",
    u"　　d: 気道確保用具(チューブ等）",
    u"　　e: モニター",
    u"　　f: レーザー光線傷害",
    u"　　g: マクロ・ミクロショック",
    u"　　h: その他",
    u"　4: その他",
    u"　　a: 局所麻酔薬神経毒性",
    u"　　x: その他",
    u"B: 術中発症の病態が原因",
    u"　1: 全例",
    u"　　a: 急性冠症候群",
    u"　　b: 心不全",
    u"　　c: 重症不整脈",
    u"　　d: 肺水腫・肺出血",
    u"　　e: 気管支喘息",
    u"　　f: 気胸",
    u"　　g: 肺塞栓",
    u"　　h: 中枢神経系障害",
    u"　　k: アナフィラキシーショック",
    u"　　m: 悪性高熱",
    u"　　n: DIC",
    u"　　q: 電解質異常",
    u"　　x: その他",
    u"C: 術前合併症が原因",
    u"　1: 出血性ショック",
    u"　　a: 大動脈瘤破裂",
    u"　　b: 外傷",
    u"　　c: 消化管出血",
    u"　　d: 産科的出血",
    u"　　e: 術後再出血",
    u"　　f: 血液凝固障害",
    u"　　x: その他",
    u"　2: 循環器系",
    u"　　a: 心筋梗塞・冠虚血",
    u"　　b: 弁疾患",
    u"　　c: 心筋症",
    u"　　d: 心不全",
    u"　　e: 先天性心疾患",
    u"　　x: その他",
    u"　3: 呼吸器系",
    u"　　a: 気管支喘息",
    u"　　b: ARDS",
    u"　　c: COLD",
    u"　　d: 肺炎",
    u"　　f: 気胸",
    u"　　g: 気道狭窄",
    u"　　x: その他",
    u"　4: 中枢神経系",
    u"　　a: 頭蓋内出血",
    u"　　b: 脳梗塞",
    u"　　c: 脳浮腫",
    u"　　x: その他",
    u"　5: 多臓器不全・敗血症",
    u"　　y: 全例",
    u"　6: 代謝内分泌疾患",
    u"　　a: 甲状腺疾患",
    u"　　b: 副腎疾患",
    u"　　c: 高度肥満",
    u"　　x: その他",
    u"　7: 骨筋肉疾患",
    u"　　y: 全例",
    u"　8: 出血・凝固異常",
    u"　　y: 全例",
    u"　9: その他",
    u"　　y: 全例",
    u"D: 手術が原因",
    u"　1: 大出血",
    u"　　y: 全例",
    u"　2: 手術手技",
    u"　　a: 術野使用薬品(含：骨セメント)",
    u"　　b: 器材の不備",
    u"　　c: 内視鏡下手術操作(含：CO2が原因)",
    u"　　d: 内視鏡以外の手術操作",
    u"　　x: その他",
    u"　3: 人工心肺",
    u"　　a: ポンプトラブル",
    u"　　b: 離脱不能",
    u"　　x: その他",
    u"　9: その他",
    u"　　y: 全例",
    u"E: その他",
    u"　9: その他",
    u"　　y: 全例",
};

// Shared by the nine factor fields a to x; the report writes their codes only for a cause of
// anaesthesia management.
constexpr std::array<Label, 5> kContributionLevelLabels = {
    u"0: 関与無し",
    u"1: わずかに関与",
    u"2: ある程度関与",
    u"3: かなり関与",
    u"4: 高度に関与",
};

// clang-format on

template <std::size_t N>
constexpr std::array<Label, N> itemNames(const std::array<FieldDescription, N>& fields) {
    // Item id equals position in the field list, so names[id] is the column-map name of item id.
    std::array<Label, N> names{};
    for (std::size_t id = 0; id < N; ++id) names[id] = fields[id].name;
    return names;
}
// Built at compile time; the spans that patientItemNames and incidentItemNames return point at
// these arrays for the whole run.
constexpr auto kPatientItemNames = itemNames(kCaseFields);
constexpr auto kIncidentItemNames = itemNames(kIncidentFields);

// Indexed by the CodeTableId value, so the order must follow that enumeration; buildCatalogue
// relies on it when it casts i back to CodeTableId.
constexpr std::array<std::span<const Label>, kCodeTableCount> kTables = {
    kAsaPsLabels,        kAgeClassLabels,          kSexLabels,
    kSurgicalSiteLabels, kPositionLabels,          kAnaesthesiaMethodLabels,
    kComplicationLabels, kBloodUnitLabels,         kIncidentCategoryLabels,
    kOnsetTimeLabels,    kPreventabilityLabels,    kOutcomeClassLabels,
    kCauseLabels,        kContributionLevelLabels,
};

// A label added or removed without updating kCatalogueRowCounts makes this false and stops the
// build at the static_assert below.
constexpr bool rowCountsMatchLabels() {
    for (std::size_t t = 0; t < kTables.size(); ++t)
        if (kTables[t].size() != kCatalogueRowCounts[t]) return false;
    return true;
}
static_assert(rowCountsMatchLabels(), "kCatalogueRowCounts must give the number of labels of each table");

// Labels keep their indentation for display and counting; the mapping string is the label passed
// through trimIdeographicSpaces, and it is what a field must equal for the code rule to pick the
// row.
void fillPlainTable(CodeTable& table, std::span<const Label> labels) {
    for (Label label : labels) {
        table.labels.emplace_back(label);
        table.mappings.emplace_back(trimIdeographicSpaces(label));
    }
}

// Group rows (no U+3000 at all) map from "---"; member rows carry their group
// number in front, both as spelling and as report code ("1a: 大動脈瘤破裂").
void fillComplicationTable(CodeTable& table, std::vector<std::u16string>& codes, std::span<const Label> labels) {
    // Counts the group rows seen so far; it becomes 1 at the first label, which is a group.
    int group = 0;
    for (Label label : labels) {
        table.labels.emplace_back(label);
        std::u16string mapping;
        // A group row gets "---" as its mapping.
        if (!isIndentedLabel(label)) {
            mapping = u"---";
            ++group;
        } else {
            for (char c : std::to_string(group)) mapping.push_back(static_cast<char16_t>(c));
            mapping.append(trimIdeographicSpaces(label));
        }
        // Must copy before the move below, or mappings would receive a moved-from string; the same
        // text then serves as the complication's report code.
        table.mappings.push_back(mapping);
        codes.push_back(std::move(mapping));
    }
}

}  // namespace

// 28 names, in the order of kCaseFields.
std::span<const std::u16string_view> patientItemNames() { return kPatientItemNames; }
// 21 names, in the order of kIncidentFields.
std::span<const std::u16string_view> incidentItemNames() { return kIncidentItemNames; }

void buildCatalogue(SurveySettings& settings) {
    // Cleared once, outside the loop, because only the complication table appends to it; without
    // this, a second build would double the codes.
    settings.complicationCodes.clear();
    for (int i = 0; i < kCodeTableCount; ++i) {
        CodeTable& table = settings.tables[static_cast<std::size_t>(i)];
        // Both vectors are emptied, so calling buildCatalogue again restores the defaults instead
        // of appending a second copy of each row.
        table.labels.clear();
        table.mappings.clear();
        // Exactly one index matches, so complicationCodes is filled once per build, in table row
        // order.
        if (static_cast<CodeTableId>(i) == CodeTableId::complication) {
            fillComplicationTable(table, settings.complicationCodes, kTables[static_cast<std::size_t>(i)]);
        } else {
            fillPlainTable(table, kTables[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace pelka

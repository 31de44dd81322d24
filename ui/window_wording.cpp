#include "ui/window_wording.h"

#include <array>

#include "report/hospital_counts.h"
#include "ui/qt_text.h"

namespace pelka {
namespace {

// What the core says when a save is cancelled, and what the window says.
constexpr std::u16string_view kSaveCancelled = u"ファイルを出力せずに終了しました。";
const QString kSaveCancelledShown = QStringLiteral("報告ファイルは保存しませんでした。");

// The counts that are no people: "ない" in place of "いない".
constexpr std::array<std::u16string_view, 3> kCountsOfThings = {u"病床数", u"年間手術数", u"供給停止症例数"};

// The core's tally faults end so; what stands before is the item.
constexpr std::u16string_view kTallyFaultEnd = u"の計数で予期せぬエラーです";

struct TallyItem {
    std::u16string_view core;
    CodeTableId table;
};
constexpr std::array<TallyItem, 5> kTallyItems = {{{u"年齢区分", CodeTableId::ageClass},
                                                   {u"麻酔法", CodeTableId::anaesthesiaMethod},
                                                   {u"ASAPS", CodeTableId::asaPs},
                                                   {u"手術部位", CodeTableId::surgicalSite},
                                                   {u"手術体位", CodeTableId::position}}};

}  // namespace

QString runMessageShown(std::u16string_view message) {
    if (message == kSaveCancelled) return kSaveCancelledShown;
    for (std::u16string_view label : kCountsOfThings) {
        if (message == faultyCountMessage(label))
            return QStringLiteral("「%1」に数を入力してください（数字と小数点1つまで。ない場合は 0）。")
                .arg(toQString(label));
    }
    if (message.ends_with(kTallyFaultEnd)) {
        const std::u16string_view item = message.substr(0, message.size() - kTallyFaultEnd.size());
        for (const TallyItem& known : kTallyItems) {
            if (item != known.core) continue;
            return QStringLiteral(
                       "報告の集計中に予期しない問題が起きたため、報告ファイルを作成できませんでした"
                       "（設定の「%1」）。\n「設定書き出し」で設定ファイルを書き出し、それを添えて"
                       "担当者にお問い合わせください。")
                .arg(tableNameShown(known.table));
        }
    }
    return toQString(message);
}

QString tableNameShown(CodeTableId table) {
    switch (table) {
        case CodeTableId::onsetTime: return QStringLiteral("偶発症の発症時期");
        case CodeTableId::contributionLevel: return QStringLiteral("偶発症の小項目の選択肢");
        default: return toQString(codeTableName(table));
    }
}

QString overviewLineShown(const ProblemGroup& group) {
    QString line = toQString(overviewLine(group));
    if (!group.table) return line;
    const QString core = QStringLiteral("「%1」").arg(toQString(codeTableName(*group.table)));
    return line.replace(core, QStringLiteral("「%1」").arg(tableNameShown(*group.table)));
}

}  // namespace pelka

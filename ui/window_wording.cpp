// SPDX-License-Identifier: MIT
#include "ui/window_wording.h"

#include <QStringList>
#include <array>

#include "report/hospital_counts.h"
#include "ui/qt_text.h"

namespace pelka {
namespace {

// What the core says when a save is cancelled, and what the window says.
constexpr std::u16string_view kSaveCancelled = u"ファイルを出力せずに終了しました。";
const QString kSaveCancelledShown = QStringLiteral("報告ファイルは保存しませんでした。");

// The hospital's type or place left at 「未選択」: the window names the fields.
constexpr std::u16string_view kHospitalIncomplete = u"病院基本情報に未入力項目があります";
const QString kHospitalIncompleteShown = QStringLiteral(
    "「病院情報設定」の「病院の種類」と「病院の所在地」を一覧から選んでください（「未選択」のままでは報告ファイルを"
    "作成できません）。");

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

// The warning's last line, which points at the account.
const QString kSeeTheAccount = QStringLiteral("行番号と患者番号は読み込みの記録にあります。");

// The entry lines under the account's line "  除外：`what` ...".
QStringList entriesOf(const QStringList& account, const QString& what) {
    const QString heading = QStringLiteral("  除外：") + what + QLatin1Char(' ');
    QStringList entries;
    for (qsizetype k = 0; k < account.size(); ++k) {
        if (!account[k].startsWith(heading)) continue;
        for (++k; k < account.size() && account[k].startsWith(QStringLiteral("    ")); ++k) entries.append(account[k]);
        break;
    }
    return entries;
}

}  // namespace

QString warningShown(std::u16string_view warning, std::u16string_view account) {
    const QStringList accountLines = toQString(account).split(QStringLiteral("\r\n"));
    QStringList shown;
    bool found = false;
    for (const QString& line : toQString(warning).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line == kSeeTheAccount) continue;
        shown.append(line);
        // "・what：count"
        if (!line.startsWith(QStringLiteral("・"))) continue;
        const QString what = line.mid(1, line.indexOf(QStringLiteral("：")) - 1);
        const QStringList entries = entriesOf(accountLines, what);
        found = found || !entries.isEmpty();
        shown.append(entries.mid(0, kWarningLinesShown));
        if (entries.size() > kWarningLinesShown)
            shown.append(QStringLiteral("    ほか、読み込みの記録の %1 行").arg(entries.size() - kWarningLinesShown));
    }
    // An account that lists none of them: the warning as the core gave it.
    if (!found) return toQString(warning);
    return shown.join(QLatin1Char('\n'));
}

QString runMessageShown(std::u16string_view message) {
    if (message == kSaveCancelled) return kSaveCancelledShown;
    if (message.starts_with(kHospitalIncomplete)) {
        // The heading, then the line 「field」を選んでください。 naming the field.
        const std::u16string_view rest = message.substr(kHospitalIncomplete.size());
        const std::size_t open = rest.find(u'「');
        const std::size_t close = rest.find(u'」');
        if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
            return kHospitalIncompleteShown;
        return QStringLiteral(
                   "「病院情報設定」の「%1」を一覧から選んでください（「未選択」のままでは報告ファイルを作成できま"
                   "せん）。")
            .arg(toQString(rest.substr(open + 1, close - open - 1)));
    }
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
    // The files as the main window names them.
    return toQString(message)
        .replace(QStringLiteral("患者データファイル"), QStringLiteral("患者リストファイル"))
        .replace(QStringLiteral("偶発症データファイル"), QStringLiteral("偶発症ファイル"));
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

// SPDX-License-Identifier: MIT
#include "report/row_problems.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "report/decimal_text.h"

namespace pelka {
namespace {

// The items looked up under the row of a level above them.
bool isLowerLevel(std::u16string_view item) {
    // True only for the four lower-level items; problemReason then says the value matched no row
    // beneath its upper-level row rather than no row of the table.
    return item == u"手術部位2" || item == u"種類2" || item == u"原因2" || item == u"原因３";
}

// Combines the two view hashes so that the same item with different values, or the reverse, lands
// in different groups.
struct GroupKeyHash {
    std::size_t operator()(const std::pair<std::u16string_view, std::u16string_view>& key) const {
        const std::hash<std::u16string_view> hash;
        return hash(key.first) * 31 + hash(key.second);
    }
};

}  // namespace

std::vector<ProblemGroup> groupProblems(const std::vector<RowProblem>& details) {
    std::vector<ProblemGroup> groups;
    // The keys are views into the strings of `details`, so this map must not outlive `details`; it
    // is local and discarded on return.
    std::unordered_map<std::pair<std::u16string_view, std::u16string_view>, std::size_t, GroupKeyHash> index;
    for (const RowProblem& p : details) {
        // A repeated item and value pair keeps its first index, so each group takes the table of
        // the first row that produced it.
        const auto [at, isNew] = index.try_emplace({p.item, p.value}, groups.size());
        if (isNew) groups.push_back(ProblemGroup{p.item, p.value, 0, p.table});
        ++groups[at->second].rows;
    }
    // A stable sort keeps equal counts in first-appearance order: counts A 2, B 5, C 2 come out as
    // B, A, C.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ProblemGroup& a, const ProblemGroup& b) { return a.rows > b.rows; });
    return groups;
}

std::u16string_view codeTableName(CodeTableId table) {
    static constexpr std::array<std::u16string_view, kCodeTableCount> kNames = {u"ASAPS対応文字列",
                                                                                u"年齢区分",
                                                                                u"性別",
                                                                                u"手術部位",
                                                                                u"体位",
                                                                                u"麻酔法",
                                                                                u"術前合併症",
                                                                                u"血液製剤の単位",
                                                                                u"偶発症分類",
                                                                                u"偶発症、発症時期",
                                                                                u"防止の可能性",
                                                                                u"転帰",
                                                                                u"原因",
                                                                                u"偶発症、小項目の選択肢"};
    // Indexes by the enum's value, so the names must follow the order of CodeTableId.
    return kNames[static_cast<std::size_t>(table)];
}

std::u16string problemReason(const ProblemGroup& group) {
    // A group with no table failed as a date, not against a code table.
    if (!group.table) return u"日付として読めません";
    std::u16string reason = u"設定の「";
    reason.append(codeTableName(*group.table));
    reason.append(isLowerLevel(group.item) ? u"」で上の階層の行の下にある、どの行の文字列とも一致しません"
                                           : u"」のどの行の文字列とも一致しません");
    return reason;
}

std::u16string overviewLine(const ProblemGroup& group) {
    std::u16string line(group.item);
    line.append(u"「");
    line.append(group.value);
    line.append(u"」: ");
    appendDecimal(line, static_cast<std::int64_t>(group.rows));
    line.append(u"行 — ");
    line.append(problemReason(group));
    return line;
}

std::u16string problemsText(const RowProblems& problems) {
    // The error list goes first unchanged; the appended CR LF leaves one empty line before the
    // overview when the list ends in CR LF.
    std::u16string text = problems.list;
    text.append(u"\r\n");
    for (const ProblemGroup& group : problems.overview) {
        text.append(overviewLine(group));
        text.append(u"\r\n");
    }
    // The empty line between overview and details appears only when there are details.
    if (!problems.details.empty()) text.append(u"\r\n");
    for (const RowProblem& p : problems.details) {
        // Each detail reads: line number, patient number, item and the value in brackets.
        appendDecimal(text, static_cast<std::int64_t>(p.line));
        text.append(u"行目　患者番号 ");
        appendDecimal(text, p.patientNumber);
        text.append(u"　");
        text.append(p.item);
        text.append(u"「");
        text.append(p.value);
        text.append(u"」\r\n");
    }
    return text;
}

}  // namespace pelka

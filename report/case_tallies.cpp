// SPDX-License-Identifier: MIT
#include "report/case_tallies.h"

#include <algorithm>
#include <span>

#include "report/decimal_text.h"
#include "settings/label_indent.h"

namespace pelka {
namespace {

constexpr std::u16string_view kAgeMessage = u"年齢区分の計数で予期せぬエラーです";
constexpr std::u16string_view kMethodMessage = u"麻酔法の計数で予期せぬエラーです";
constexpr std::u16string_view kAsaMessage = u"ASAPSの計数で予期せぬエラーです";
constexpr std::u16string_view kSiteMessage = u"手術部位の計数で予期せぬエラーです";
constexpr std::u16string_view kPositionMessage = u"手術体位の計数で予期せぬエラーです";

// A missing index (-1) fails along with any index past the group.
bool fits(std::int32_t index, std::size_t groupSize) {
    return index >= 0 && static_cast<std::size_t>(index) < groupSize;
}

// Every counter of the group, then their sum.
void appendGroupWithSum(std::u16string& out, std::span<const std::int64_t> counters) {
    std::int64_t sum = 0;
    for (const std::int64_t count : counters) {
        appendNumberField(out, count);
        sum += count;
    }
    appendNumberField(out, sum);
}

}  // namespace

// The counts add to what tallies already holds and are not reset. A failing row leaves its earlier
// fields and all earlier rows counted, so on a message the caller must drop tallies as a whole.
std::optional<std::u16string_view> tallyCases(const PatientTable& t, CaseTallies& tallies) {
    using Tallies = CaseTallies;
    // The arrays taken out once: the compiler cannot tell that the counts it
    // writes leave the tables alone, and would load them again for each row.
    const std::int32_t* const age = t.AGE.data();
    const std::int32_t* const sex = t.SEX.data();
    const std::int32_t* const method = t.ANESTHESIA.data();
    const std::int32_t* const asaPs = t.ASAPS.data();
    const std::int32_t* const site = t.PART2.data();
    const std::int32_t* const position = t.POSITION.data();
    const CalendarDate* const date = t.operationDate.data();
    const std::size_t rows = t.rowCount();
    for (std::size_t k = 0; k < rows; ++k) {
        // The age and sex pair picks one counter, AGE * 2 + SEX: age 3 with sex 1 counts at index
        // 7.
        if (!fits(age[k], Tallies::kAgeClasses) || !fits(sex[k], Tallies::kSexes)) return kAgeMessage;
        ++tallies.ageBySex[static_cast<std::size_t>(age[k]) * Tallies::kSexes + static_cast<std::size_t>(sex[k])];
        if (!fits(method[k], Tallies::kMethods)) return kMethodMessage;
        ++tallies.method[static_cast<std::size_t>(method[k])];
        if (!fits(asaPs[k], Tallies::kAsaClasses)) return kAsaMessage;
        ++tallies.asaPs[static_cast<std::size_t>(asaPs[k])];
        if (!fits(site[k], Tallies::kSiteRows)) return kSiteMessage;
        ++tallies.site[static_cast<std::size_t>(site[k])];
        if (!fits(position[k], Tallies::kPositions)) return kPositionMessage;
        ++tallies.position[static_cast<std::size_t>(position[k])];
        // A month outside 1 to 12 is left uncounted, with no message, so the month totals can fall
        // short of the row count. January goes to index 0.
        if (date[k].month >= 1 && date[k].month <= 12) ++tallies.month[date[k].month - 1U];
    }
    return std::nullopt;
}

// The values come in this order: the 14 age-by-sex counters, then male, female and their total;
// ASA-PS and its sum; the indented site rows and their sum; position and its sum; method and its
// sum.
void appendTallyValues(const CaseTallies& tallies, const CodeTable& surgicalSite, std::u16string& out) {
    std::int64_t male = 0, female = 0;
    for (std::size_t i = 0; i < tallies.ageBySex.size(); ++i) {
        appendNumberField(out, tallies.ageBySex[i]);
        (i % 2 == 0 ? male : female) += tallies.ageBySex[i];
    }
    appendNumberField(out, male);
    appendNumberField(out, female);
    appendNumberField(out, male + female);

    appendGroupWithSum(out, tallies.asaPs);

    std::int64_t siteSum = 0;
    // If the label table is shorter than the counters, the counters past its end are neither
    // written nor summed.
    const std::size_t siteRows = std::min(surgicalSite.labels.size(), tallies.site.size());
    for (std::size_t row = 0; row < siteRows; ++row) {
        if (!isIndentedLabel(surgicalSite.labels[row])) continue;
        appendNumberField(out, tallies.site[row]);
        siteSum += tallies.site[row];
    }
    appendNumberField(out, siteSum);

    appendGroupWithSum(out, tallies.position);
    appendGroupWithSum(out, tallies.method);
}

}  // namespace pelka

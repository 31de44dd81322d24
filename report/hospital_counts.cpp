// SPDX-License-Identifier: MIT
#include "report/hospital_counts.h"

#include <algorithm>
#include <array>

#include "report/report_layout.h"

namespace pelka {

bool isCountText(std::u16string_view text) {
    const auto digits = std::count_if(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    const auto points = std::count(text.begin(), text.end(), u'.');
    return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

namespace {

// The digits a count may have before its point, leading zeros aside, for
// the report's fields to hold it as typed.
// - The staff counts are summed in single precision and written with one
//   decimal (SUBTOTAL, TOTAL): four values below 10,000 keep every sum
//   below 2^16, where single precision steps by 1/256, so the rounding of
//   the four values and the three sums (at most 3.5 steps) never moves the
//   tenth written from that of the exact sum. From about 300,000 on tenths
//   go wrong, and 39 digits make the sum "inf".
// - The supply-stop count is read as a 32-bit integer into ANESTHESIA, the
//   cases of the year added; beyond nine digits it would be cut to
//   2147483647 while STOP shows the text. Beds and operations are counts of
//   the same kind and take the same bound.
constexpr std::size_t kMostWholeDigits = 9;
constexpr std::size_t kMostStaffWholeDigits = 4;

std::size_t wholeDigits(std::u16string_view countText) {
    const std::u16string_view whole = countText.substr(0, countText.find(u'.'));
    const std::size_t first = whole.find_first_not_of(u'0');
    return first == std::u16string_view::npos ? 0 : whole.size() - first;
}

}  // namespace

std::optional<std::u16string_view> firstUnchosenChoice(const HospitalInfo& hospital) {
    if (hospital.hospitalType < 1 || static_cast<std::size_t>(hospital.hospitalType) >= kHospitalTypeCount)
        return u"病院の種類";
    if (hospital.location < 1 || static_cast<std::size_t>(hospital.location) >= LocationCodes.size())
        return u"病院の所在地";
    return std::nullopt;
}

std::optional<std::u16string_view> firstFaultyCount(const HospitalInfo& hospital) {
    struct Count {
        std::u16string_view label;
        const std::u16string HospitalInfo::*field;
        std::size_t mostWholeDigits;
    };
    static constexpr std::array<Count, 7> kCounts = {{
        {u"病床数", &HospitalInfo::beds, kMostWholeDigits},
        {u"年間手術数", &HospitalInfo::annualOperations, kMostWholeDigits},
        {u"供給停止症例数", &HospitalInfo::stoppedCases, kMostWholeDigits},
        {u"常勤専門医", &HospitalInfo::fullTimeSpecialists, kMostStaffWholeDigits},
        {u"常勤麻酔科医", &HospitalInfo::fullTimeAnaesthetists, kMostStaffWholeDigits},
        {u"非常勤麻酔科医", &HospitalInfo::partTimeAnaesthetists, kMostStaffWholeDigits},
        {u"ローテーター", &HospitalInfo::rotators, kMostStaffWholeDigits},
    }};
    for (const Count& count : kCounts) {
        const std::u16string& text = hospital.*count.field;
        if (!isCountText(text) || wholeDigits(text) > count.mostWholeDigits) return count.label;
    }
    return std::nullopt;
}

std::u16string faultyCountMessage(std::u16string_view label) {
    std::u16string message = u"「";
    message.append(label);
    message.append(u"」に数を入力してください（数字と小数点1つまで。いない場合は 0）。");
    return message;
}

}  // namespace pelka

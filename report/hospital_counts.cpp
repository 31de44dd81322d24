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
    };
    static constexpr std::array<Count, 7> kCounts = {{
        {u"病床数", &HospitalInfo::beds},
        {u"年間手術数", &HospitalInfo::annualOperations},
        {u"供給停止症例数", &HospitalInfo::stoppedCases},
        {u"常勤専門医", &HospitalInfo::fullTimeSpecialists},
        {u"常勤麻酔科医", &HospitalInfo::fullTimeAnaesthetists},
        {u"非常勤麻酔科医", &HospitalInfo::partTimeAnaesthetists},
        {u"ローテーター", &HospitalInfo::rotators},
    }};
    for (const Count& count : kCounts) {
        if (!isCountText(hospital.*count.field)) return count.label;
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

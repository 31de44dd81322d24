// SPDX-License-Identifier: MIT
#pragma once
// The fixed lines of the report file and the summary value line. The report
// is CP932 text with CR LF line ends and "_" between fields.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "report/case_tallies.h"
#include "settings/case_fields.h"
#include "settings/survey_settings.h"

namespace pelka {

// 109 keys, 974 bytes with the line end.
extern const std::string_view kSummaryKeyLine;
// 46 keys, 319 bytes with the line end: the report keys of kCaseFields, then
// those of kIncidentFields.
inline constexpr std::string_view kCaseKeyLine =
    "AGE_SEX_ASAPS_PART1_PART2_POSITION_ANESTHESIA_COMPLICATION1_COMPLICATION2_COMPLICATION3_"
    "CRC_CRCUNIT_WB_WBUNIT_FFP_FFPUNIT_PC_PCUNIT_ABT_ABTUNIT_ALB5_ALB5UNIT_OTHER_OTHERAMOUNT_OTHERUNIT_POSTSCRIPT_"
    "category1_category2_period_prevention_outcome_cause1_cause2_cause3_a_b_c_d_e_f_g_h_x_"
    "postscript1_postscript2_postscript3\r\n";

consteval bool caseKeyLineNamesTheFields() {
    std::string_view line = kCaseKeyLine;
    return takeReportKeys(kCaseFields, line) && takeReportKeys(kIncidentFields, line) && line.empty();
}
static_assert(caseKeyLineNamesTheFields(), "the case key line must name the written fields in their order");

inline constexpr std::size_t kHospitalTypeCount = 7;  // "未選択" and the six kinds
// The report value of each entry of the location list; entry 0 is "未選択".
inline constexpr std::array<std::u16string_view, 9> LocationCodes = {u"未選択", u"a", u"b", u"c", u"d",
                                                                     u"e",      u"f", u"g", u"h"};

// True when both the hospital type and the location name a real entry of
// their lists: "未選択" (0) and -1, the window's "nothing chosen", do not.
bool hospitalChoicesMade(const HospitalInfo& hospital);

// The two staff sums, each step rounded to single precision as the survey's
// own tools compute them.
struct StaffSums {
    float subtotal = 0;  // full-time + specialists + part-time
    float total = 0;     // rotators + subtotal
};
StaffSums staffSums(const HospitalInfo& hospital);

// Appends the whole summary value line, without its line end. `hospital` must
// pass hospitalChoicesMade.
void appendSummaryValueLine(const HospitalInfo& hospital, std::size_t caseCount, const CaseTallies& tallies,
                            const CodeTable& surgicalSite, std::u16string& out);

}  // namespace pelka

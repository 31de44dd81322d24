// SPDX-License-Identifier: MIT
#include "report/report_layout.h"

#include <charconv>
#include <cstdint>

#include "report/decimal_text.h"
#include "text/numbers.h"

namespace pelka {

// Names each field of the summary value line in order, ending in CRLF. The last four names take
// the four "_"-separated parts of kMakerProductVersion.
const std::string_view kSummaryKeyLine =
    "HOSPITAL_LOCATION_BEDS_OPERATION_ANESTHESIA_STOP_SPECIALISTS_FULLTIME_PARTTIME_SUBTOTAL_NOVICE_TOTAL_"
    "Am_Af_Bm_Bf_Cm_Cf_Dm_Df_Em_Ef_Fm_Ff_Gm_Gf_TOTALm_TOTALf_gTOTAL_"
    "ASA1_ASA2_ASA3_ASA4_ASA5_ASA6_ASA1E_ASA2E_ASA3E_ASA4E_ASA5E_ASA6E_asaTOTAL_"
    "CRANIOTOMY_Ncraniotomy_BurrHoleOpening_Revascularization_Cerebrovascular_"
    "THORACOTOMY_Nthoracotomy_Ethoracotomy_Pthoracotomy_"
    "ONPUMP_OFFPUMP_RADICAL_PALLIATIVE_Intravascular_Valvular_OTHERSHEART_Taneurysm_TIaneurysm_Aaneurysm_"
    "AIaneurysm_OTHERSGreatVessel_"
    "Nthoracolaparotomy_Ethoracolaparotomy_Tthoracolaparotomy_"
    "Nepigastrium_Eepigastrium_Pepigastrium_Iepigastrium_"
    "Nhypogastrium_Ehypogastrium_Thypogastrium_Ihypogastrium_"
    "Cesarean_HeadNeck_Surface_Spine_Nspine_Espine_Extremities_Nextremities_PeripheralVein_OthersExtremities_"
    "Iexamination_Oexamination_OTHERSr_rTOTAL_"
    "DORSAL_PRONE_LATERAL_LITHOTOMY_SITTING_OTHERSp_pTOTAL_"
    "Inhalation_TIVA_InhalationB_TIVAB_CSEA_Epidural_Spinal_Conduction_OTHERSa_aTOTAL_"
    "maker_product_ver_FileFormatVersion\r\n";

namespace {

// Its four parts fill the last four key fields. It is written last, with no "_" after it.
constexpr std::u16string_view kMakerProductVersion = u"Morvinsoft_PelkaBook_1.0_4.0";

// Writes the text as it stands, then its "_".
void appendValue(std::u16string& out, std::u16string_view text) {
    out.append(text);
    out.push_back(u'_');
}

// "%.1f" of the single-precision value, independent of the process locale.
void appendOneDecimal(std::u16string& out, float value) {
    // 64 chars is room enough: the largest float, near 3.4e38, takes 39 digits plus sign, point
    // and one decimal in fixed form.
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
    appendAscii(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    out.push_back(u'_');
}

}  // namespace

// Entry 0 of both lists, "未選択", is the user not having chosen yet.
bool hospitalChoicesMade(const HospitalInfo& hospital) {
    // appendSummaryValueLine indexes LocationCodes with location unchecked, so it relies on this
    // test having passed.
    return hospital.hospitalType >= 1 && static_cast<std::size_t>(hospital.hospitalType) < kHospitalTypeCount &&
           hospital.location >= 1 && static_cast<std::size_t>(hospital.location) < LocationCodes.size();
}

StaffSums staffSums(const HospitalInfo& hospital) {
    // Each value is narrowed to float before adding, so the sums are single precision. Example:
    // specialists 1, full-time 2, part-time 0.5 and rotators 3 give subtotal 3.5 and total 6.5.
    const auto single = [](const std::u16string& text) { return static_cast<float>(text::readDecimal(text)); };
    const float s1 = single(hospital.fullTimeAnaesthetists) + single(hospital.fullTimeSpecialists);
    const float s2 = s1 + single(hospital.partTimeAnaesthetists);
    return StaffSums{s2, single(hospital.rotators) + s2};
}

void appendSummaryValueLine(const HospitalInfo& hospital, std::size_t caseCount, const CaseTallies& tallies,
                            const CodeTable& surgicalSite, std::u16string& out) {
    const StaffSums sums = staffSums(hospital);
    appendNumberField(out, hospital.hospitalType);
    appendValue(out, LocationCodes[static_cast<std::size_t>(hospital.location)]);
    appendValue(out, hospital.beds);
    appendValue(out, hospital.annualOperations);
    // The ANESTHESIA field is the counted cases plus the stopped ones: 1200 cases and "15" stopped
    // give 1215.
    appendNumberField(out, static_cast<std::int64_t>(caseCount) + text::readInteger(hospital.stoppedCases));
    appendValue(out, hospital.stoppedCases);
    appendValue(out, hospital.fullTimeSpecialists);
    appendValue(out, hospital.fullTimeAnaesthetists);
    appendValue(out, hospital.partTimeAnaesthetists);
    // SUBTOTAL and TOTAL come from staffSums; every other staff field is the text as entered.
    appendOneDecimal(out, sums.subtotal);
    appendValue(out, hospital.rotators);
    appendOneDecimal(out, sums.total);
    appendTallyValues(tallies, surgicalSite, out);
    // The line ends here with no "_" and no line end.
    out.append(kMakerProductVersion);
}

}  // namespace pelka

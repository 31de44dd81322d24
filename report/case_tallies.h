// SPDX-License-Identifier: MIT
#pragma once
// The case counts of the summary line: age class by sex, ASA-PS, surgical
// site, position and anaesthesia method.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/tables.h"
#include "settings/catalogue.h"
#include "settings/survey_settings.h"

namespace pelka {

// 99 counters. The group sizes are those of the built-in code tables; the
// site group has a counter for every site row, headings included, so that the
// row index is the counter index.
struct CaseTallies {
    static constexpr std::size_t kAgeClasses = 7, kSexes = 2, kAsaClasses = 12, kSiteRows = 58, kPositions = 6,
                                 kMethods = 9;

    std::array<std::int64_t, kAgeClasses * kSexes> ageBySex{};  // AGE * 2 + SEX
    std::array<std::int64_t, kAsaClasses> asaPs{};
    std::array<std::int64_t, kSiteRows> site{};
    std::array<std::int64_t, kPositions> position{};
    std::array<std::int64_t, kMethods> method{};
    // Not written: the report holds no dates. The cases per month of their
    // operation date, January first, for the year's summary.
    std::array<std::int64_t, 12> month{};
};

static_assert(CaseTallies::kAgeClasses == catalogueRowCount(CodeTableId::ageClass) &&
                  CaseTallies::kSexes == catalogueRowCount(CodeTableId::sex) &&
                  CaseTallies::kAsaClasses == catalogueRowCount(CodeTableId::asaPs) &&
                  CaseTallies::kSiteRows == catalogueRowCount(CodeTableId::surgicalSite) &&
                  CaseTallies::kPositions == catalogueRowCount(CodeTableId::position) &&
                  CaseTallies::kMethods == catalogueRowCount(CodeTableId::anaesthesiaMethod),
              "a counter group for every row of its built-in code table");

// Counts every case row into `tallies`. A row whose index is missing (-1) or
// beyond its counter group ends the count: the message for the first such
// index, in row order and within a row in the order age/sex, method, ASA-PS,
// site, position, is returned and the counts are to be discarded.
std::optional<std::u16string_view> tallyCases(const PatientTable& cases, CaseTallies& tallies);

// Appends the counts and their sums in the order of the summary value line,
// each followed by "_". Only the site rows whose label is indented (holds
// U+3000) are written and summed; the headings are not.
void appendTallyValues(const CaseTallies& tallies, const CodeTable& surgicalSite, std::u16string& out);

}  // namespace pelka

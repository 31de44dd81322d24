// SPDX-License-Identifier: MIT
#pragma once
// The seven counts of the hospital information must each hold a number as
// the report reads it: digits with at most one point, no more than the
// report's field holds. An empty field, a unit
// ("6人") or a full-width digit left unconverted would go into the report as
// typed and count 0 in the staff sums.

#include <optional>
#include <string>
#include <string_view>

#include "settings/survey_settings.h"

namespace pelka {

// Digits (ASCII), at most one ".", at least one digit, nothing else.
bool isCountText(std::u16string_view text);

// The label of the first count field, in the window's order, that is no
// count or a larger one than its field of the report holds (nine digits
// before the point, four for the staff counts, leading zeros aside);
// nullopt when all are counts within their bounds.
std::optional<std::u16string_view> firstFaultyCount(const HospitalInfo& hospital);

// The label of the first of the two choices (hospital type, location), in
// the window's order, that is left at 「未選択」 or out of its list; nullopt
// when both are chosen.
std::optional<std::u16string_view> firstUnchosenChoice(const HospitalInfo& hospital);

// The message that ends a run over such a field.
std::u16string faultyCountMessage(std::u16string_view label);

}  // namespace pelka

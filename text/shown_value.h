// SPDX-License-Identifier: MIT
#pragma once
// A value of a data file as a user is shown it within a line of text (the
// run's account, a cell of the column preview, the census): its control
// characters as spaces, so that it stays on its line, and cut short with
// "…", so that a field of megabytes (a file read in the wrong encoding is
// one huge field) costs nothing to show.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelka::text {

// The most UTF-16 units of a value shown, before the "…".
inline constexpr std::size_t kShownValueUnits = 64;

// `value` as shown: whole when it holds at most `mostUnits` units, else its
// first `mostUnits` (one less where the cut would part a surrogate pair)
// followed by "…"; every C0 control character and DEL a space.
std::u16string shownValue(std::u16string_view value, std::size_t mostUnits = kShownValueUnits);

}  // namespace pelka::text

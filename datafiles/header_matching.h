// SPDX-License-Identifier: MIT
#pragma once
// How a file's column header is matched to an item: both folded alike
// (full-width letters and digits as half-width ones, half-width katakana as
// full-width, capitals as small letters, spaces and brackets left out), so
// that 「単位（ＦＦＰ）」, 「単位 FFP」 and 「【単位】ffp」 name the same item.
// Besides an item's own name, the headers a user has given an item before
// (kept by the window, never in the settings file) name it too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelka {

std::u16string foldHeader(std::u16string_view header);

// Headers learnt per item id of one column map, folded or not (they are
// folded again when compared).
struct LearnedHeaders {
    std::vector<std::vector<std::u16string>> byItem;

    void learn(std::int32_t item, std::u16string_view header);
    bool names(std::int32_t item, std::u16string_view header) const;
};

// The item among `names` (item id = position) that `header` names: its own
// name first, then a header learnt for it; -1 for none. `taken` items (one
// flag per name) are passed over, so each item is proposed once.
std::int32_t headerItem(const std::vector<std::u16string>& names, std::u16string_view header,
                        const std::vector<bool>& taken, const LearnedHeaders* learned);

}  // namespace pelka

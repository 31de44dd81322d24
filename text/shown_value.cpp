// SPDX-License-Identifier: MIT
#include "text/shown_value.h"

namespace pelka::text {

std::u16string shownValue(std::u16string_view value, std::size_t mostUnits) {
    std::size_t kept = value.size();
    if (kept > mostUnits) {
        kept = mostUnits;
        // A high surrogate at the cut would stand without its low one.
        if (kept > 0 && value[kept - 1] >= 0xD800 && value[kept - 1] <= 0xDBFF) --kept;
    }
    std::u16string shown(value.substr(0, kept));
    for (char16_t& c : shown) {
        if (c < 0x20 || c == 0x7F) c = u' ';
    }
    if (kept < value.size()) shown.push_back(u'…');
    return shown;
}

}  // namespace pelka::text

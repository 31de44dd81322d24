// SPDX-License-Identifier: MIT
#include "settings/row_spellings.h"

namespace pelka {

// Each LF ends one spelling, so "a\n" gives "a" and the empty spelling. The views point into
// `mapping`'s storage, which must outlive them.
std::vector<std::u16string_view> writtenSpellings(std::u16string_view mapping) {
    std::vector<std::u16string_view> spellings;
    for (;;) {
        const std::size_t end = mapping.find(kSpellingSeparator);
        spellings.push_back(mapping.substr(0, end));
        if (end == std::u16string_view::npos) return spellings;
        mapping.remove_prefix(end + 1);
    }
}

// The inverse of writtenSpellings; an empty list gives "", which reads back as one empty spelling.
std::u16string joinSpellings(const std::vector<std::u16string_view>& spellings) {
    std::u16string mapping;
    for (std::size_t k = 0; k < spellings.size(); ++k) {
        if (k > 0) mapping += kSpellingSeparator;
        mapping += spellings[k];
    }
    return mapping;
}

std::optional<std::u16string> unquotedSpelling(std::u16string_view spelling) {
    if (spelling.size() < 2 || spelling.front() != u'"' || spelling.back() != u'"') return std::nullopt;
    const std::u16string_view inside = spelling.substr(1, spelling.size() - 2);
    std::u16string value;
    value.reserve(inside.size());
    for (std::size_t k = 0; k < inside.size(); ++k) {
        // A doubled quote inside gives one quote, so "a""b" becomes a"b. A lone inner quote is
        // kept, and "" alone gives the empty value.
        value += inside[k];
        if (inside[k] == u'"' && k + 1 < inside.size() && inside[k + 1] == u'"') ++k;
    }
    return value;
}

bool standsFor(std::u16string_view mapping, std::u16string_view value) {
    bool found = false;
    // Every text is visited; the scan does not stop at the first match.
    forEachTextStandingFor(mapping, [&](std::u16string_view text) { found = found || text == value; });
    return found;
}

std::optional<std::u16string> withSpellingAdded(std::u16string_view mapping, std::u16string_view value) {
    if (!canBeSpelling(value)) return std::nullopt;
    std::u16string added(mapping);
    if (standsFor(mapping, value)) return added;
    // The value follows a separator even when the mapping is empty, so "" plus "x" gives "\nx" and
    // keeps the empty spelling.
    added += kSpellingSeparator;
    added += value;
    return added;
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Which texts stand for a code row: the one rule that the lookups, the
// census, the marks of empty and repeated spellings and the settings editor
// share. A row's mapping string holds its spellings one per line, joined by
// LF, so the settings file keeps one text per row as it always has; a
// mapping string without LF is one spelling, exactly as before. Every
// spelling matches exactly (code units; nothing trimmed or folded). An empty
// line is the empty spelling: empty cells find the row. A spelling wrapped in
// quotes ("…", as settings made when quoted fields kept their quotes had to
// spell them) also stands for the value that the reader now makes of that
// quoted field: without the outer quotes, "" inside read as one ".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelka {

// LF: a line break, never part of a coded value read from a data file
// outside quotes, never typed into a mapping string by the older program.
inline constexpr char16_t kSpellingSeparator = u'\n';

// Whether `value` can be one spelling: it holds no separator.
constexpr bool canBeSpelling(std::u16string_view value) {
    return value.find(kSpellingSeparator) == std::u16string_view::npos;
}

// The spellings as written in the mapping string, in order; an empty
// mapping string is the one empty spelling.
std::vector<std::u16string_view> writtenSpellings(std::u16string_view mapping);

// The mapping string of these spellings, joined by the separator.
std::u16string joinSpellings(const std::vector<std::u16string_view>& spellings);

// The value that the reader makes of a field written as `spelling`, when
// the spelling is wrapped in quotes; nothing otherwise.
std::optional<std::u16string> unquotedSpelling(std::u16string_view spelling);

// Calls `each(text)` (a std::u16string_view) for every text that stands for
// the row: each written spelling, followed by its unquoted value when it is
// wrapped in quotes. A text may come more than once.
template <typename Each>
void forEachTextStandingFor(std::u16string_view mapping, Each&& each) {
    for (;;) {
        const std::size_t end = mapping.find(kSpellingSeparator);
        const std::u16string_view spelling = mapping.substr(0, end);
        each(spelling);
        if (spelling.size() >= 2 && spelling.front() == u'"' && spelling.back() == u'"') {
            const std::optional<std::u16string> unquoted = unquotedSpelling(spelling);
            each(std::u16string_view(*unquoted));
        }
        if (end == std::u16string_view::npos) return;
        mapping.remove_prefix(end + 1);
    }
}

// Whether `value` is one of the texts that stand for the row.
bool standsFor(std::u16string_view mapping, std::u16string_view value);

// The mapping string with `value` added as a further spelling; unchanged
// when the value already stands for the row; nothing when it cannot be a
// spelling.
std::optional<std::u16string> withSpellingAdded(std::u16string_view mapping, std::u16string_view value);

}  // namespace pelka

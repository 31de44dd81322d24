// SPDX-License-Identifier: MIT
#pragma once
// The indentation of code-table labels: a row under another starts its label
// with U+3000 (ideographic space), one per level; the label's own text, the
// spelling and the report code are read without it.

#include <string_view>

namespace pelka {

inline constexpr char16_t kIdeographicSpace = u'\u3000';

// A row under another: its label holds a U+3000.
constexpr bool isIndentedLabel(std::u16string_view label) {
    return label.find(kIdeographicSpace) != std::u16string_view::npos;
}

// A row two levels down: its label holds U+3000 U+3000.
constexpr bool isDoublyIndentedLabel(std::u16string_view label) {
    return label.find(u"\u3000\u3000") != std::u16string_view::npos;
}

// The label without the U+3000 at either end.
constexpr std::u16string_view trimIdeographicSpaces(std::u16string_view label) {
    while (!label.empty() && label.front() == kIdeographicSpace) label.remove_prefix(1);
    while (!label.empty() && label.back() == kIdeographicSpace) label.remove_suffix(1);
    return label;
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Appending numbers and ASCII literals to a line being built, without a
// temporary string per value.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelka {

inline void appendAscii(std::u16string& out, std::string_view ascii) {
    for (const char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

inline void appendDecimal(std::u16string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendAscii(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// A number field of the summary line: the value, then the "_" that ends
// every field.
inline void appendNumberField(std::u16string& out, std::int64_t value) {
    appendDecimal(out, value);
    out.push_back(u'_');
}

// The most bytes a number field of a case line takes: "-2147483648_".
inline constexpr std::size_t kMostNumberFieldBytes = 12;

// Writes a number field of a case line, the value and its "_", at `at`, which
// has room for kMostNumberFieldBytes, and returns its end. Nearly every
// amount is below 100: those skip the general conversion.
inline char* putNumberField(char* at, std::int32_t value) {
    if (value >= 0 && value < 10) {
        at[0] = static_cast<char>('0' + value);
        at[1] = '_';
        return at + 2;
    }
    if (value >= 0 && value < 100) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        at[2] = '_';
        return at + 3;
    }
    at = std::to_chars(at, at + kMostNumberFieldBytes - 1, value).ptr;
    *at = '_';
    return at + 1;
}

}  // namespace pelka

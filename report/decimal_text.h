#pragma once
// Appending numbers and ASCII literals to a line being built, without a
// temporary string per value.

#include <charconv>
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

// A number field of a report line: the value, then the "_" that ends every
// field; as text for the summary line, as bytes for the case lines.
inline void appendNumberField(std::u16string& out, std::int64_t value) {
    appendDecimal(out, value);
    out.push_back(u'_');
}
inline void appendNumberField(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
    out.push_back('_');
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "text/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "text/cp932_numerals.h"

namespace pelka::text {
namespace {

// The first character of each accepted run of ten decimal digits beyond
// ASCII, in ascending order.
constexpr std::array<char16_t, 17> kDigitZeros = {
    0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66, 0x0CE6,
    0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10,
};

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::size_t skipSpaces(std::u16string_view s, std::size_t i) {
    while (i < s.size() && isSpaceChar(s[i])) {
        ++i;
    }
    return i;
}

// Reads an optional ASCII sign at `i`; true when it is "-".
bool readSign(std::u16string_view s, std::size_t& i) {
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        return s[i++] == u'-';
    }
    return false;
}

// Accumulates digits in 64 bits and stops growing once past the 32-bit range,
// so any run of digits saturates without overflow.
template <typename DigitOf>
std::int32_t accumulate(std::u16string_view s, std::size_t i, bool negative, DigitOf digitOf) {
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const int digit = digitOf(s[i]);
        if (digit < 0) {
            break;
        }
        if (magnitude < kSaturationLimit) {
            magnitude = magnitude * 10 + digit;
        }
    }
    return saturatedInteger(magnitude, negative);
}

int asciiDigitValue(char16_t c) { return isAsciiDigit(c) ? c - u'0' : -1; }

// Copies the ASCII digits starting at `i` to `out`; returns how many.
std::size_t copyDigits(std::u16string_view s, std::size_t& i, std::string& out) {
    const std::size_t start = i;
    while (i < s.size() && isAsciiDigit(s[i])) {
        out.push_back(static_cast<char>(s[i++]));
    }
    return i - start;
}

// Appends an exponent ("e", optional sign, digits) when one is complete at
// `i`; an "e" without digits is not part of the number.
void copyExponent(std::u16string_view s, std::size_t& i, std::string& out) {
    if (i >= s.size() || (s[i] != u'e' && s[i] != u'E')) {
        return;
    }
    std::size_t j = i + 1;
    const bool hasSign = j < s.size() && (s[j] == u'+' || s[j] == u'-');
    if (hasSign) {
        ++j;
    }
    if (j >= s.size() || !isAsciiDigit(s[j])) {
        return;
    }
    out.push_back('e');
    if (hasSign) {
        out.push_back(static_cast<char>(s[j - 1]));
    }
    i = j;
    copyDigits(s, i, out);
}

// Whether a number std::from_chars found out of range was too large rather
// than too small: its decimal point sits far to the right of its first
// non-zero digit. The two failing ranges lie over 600 powers of ten apart,
// so the sign of a rough estimate decides.
bool overflows(const std::string& number) {
    const std::size_t e = number.find('e');
    const std::string_view mantissa = std::string_view(number).substr(0, e);
    const std::size_t firstNonZero = mantissa.find_first_not_of("0.");
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    long long position = static_cast<long long>(point) - static_cast<long long>(firstNonZero);
    if (e != std::string::npos) {
        // Clamped: only the sign of the sum matters and it must not overflow.
        const std::string_view digits = std::string_view(number).substr(e + 1);
        const bool negative = digits.front() == '-';
        long long exponent = 0;
        for (const char c : digits) {
            if (c >= '0' && c <= '9' && exponent < 100000) {
                exponent = exponent * 10 + (c - '0');
            }
        }
        position += negative ? -exponent : exponent;
    }
    return position > 0;
}

}  // namespace

// The Unicode White_Space characters: the ASCII controls a C conversion skips
// plus every Unicode space, no-break spaces included, since hospital exports
// pad numbers with whatever their platform produces.
bool isSpaceChar(char16_t c) {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    }
    if (c < 0x85) {
        return false;
    }
    switch (c) {
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

int digitValue(char16_t c) {
    if (c < 0x80) {
        return asciiDigitValue(c);
    }
    // Full-width digits, the most common after ASCII, are the last run.
    if (c >= kDigitZeros.back()) {
        return c - kDigitZeros.back() < 10 ? c - kDigitZeros.back() : -1;
    }
    for (const char16_t zero : kDigitZeros) {
        if (c < zero) {
            return -1;
        }
        if (c - zero < 10) {
            return c - zero;
        }
    }
    return -1;
}

namespace {

// The number that a run of ASCII digits at the start of `s` gives when it
// is all of `s`, or when it is shorter than nine digits and an ASCII
// character other than a digit follows: nearly every field read. Nine
// digits cannot leave the 32-bit range. ASCII characters are the same units
// in UTF-16 and in CP932 bytes, and after single-byte digits no byte can be
// the second byte of a character.
template <typename Unit>
std::optional<std::int32_t> leadingAsciiInteger(std::basic_string_view<Unit> s) {
    std::int32_t value = 0;
    std::size_t digits = 0;
    for (; digits < s.size() && digits < 9; ++digits) {
        const unsigned digit = static_cast<unsigned>(s[digits]) - '0';
        if (digit > 9) break;
        value = value * 10 + static_cast<std::int32_t>(digit);
    }
    if (digits == 0) return std::nullopt;
    if (digits == s.size() || (digits < 9 && static_cast<unsigned>(s[digits]) < 0x80)) return value;
    return std::nullopt;
}

}  // namespace

std::int32_t readInteger(std::u16string_view s) {
    if (const std::optional<std::int32_t> value = leadingAsciiInteger(s)) return *value;
    std::size_t i = skipSpaces(s, 0);
    const bool negative = readSign(s, i);
    return accumulate(s, i, negative, digitValue);
}

std::optional<std::int32_t> readCp932IntegerInGeneral(std::string_view cp932) {
    if (const std::optional<std::int32_t> value = leadingAsciiInteger(cp932)) return value;
    return Cp932Numerals::integerOf(cp932);
}

double readDecimal(std::u16string_view s) {
    std::size_t i = skipSpaces(s, 0);
    const bool negative = readSign(s, i);
    std::string number;
    std::size_t digits = copyDigits(s, i, number);
    if (i < s.size() && s[i] == u'.') {
        number.push_back('.');
        ++i;
        digits += copyDigits(s, i, number);
    }
    if (digits == 0) {
        return 0.0;
    }
    copyExponent(s, i, number);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = overflows(number) ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

std::optional<std::int32_t> scanInteger(std::u16string_view s) {
    s = s.substr(0, 63);
    std::size_t i = skipSpaces(s, 0);
    const bool negative = readSign(s, i);
    if (i >= s.size() || !isAsciiDigit(s[i])) {
        return std::nullopt;
    }
    return accumulate(s, i, negative, asciiDigitValue);
}

std::u16string asciiNumberText(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c >= u'０' && c <= u'９')
            c = static_cast<char16_t>(u'0' + (c - u'０'));
        else if (c == u'－' || c == u'\u2212')
            c = u'-';
        else if (c == u'．')
            c = u'.';
    }
    return out;
}

}  // namespace pelka::text

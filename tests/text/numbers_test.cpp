// SPDX-License-Identifier: MIT
#include "text/numbers.h"

#include "text/cp932.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace pelka::text {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(IsSpaceChar, IsExactlyUnicodeWhiteSpace) {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        ASSERT_EQ(isSpaceChar(static_cast<char16_t>(c)), static_cast<bool>(u_isUWhiteSpace(c)))
            << std::hex << static_cast<unsigned>(c);
    }
}

TEST(DigitValue, AcceptsTheListedScriptsOnly) {
    // clang-format off
    const std::pair<char16_t, int> cases[] = {
        {u'0', 0}, {u'9', 9}, {u'/', -1}, {u':', -1},
        {0xFF10, 0}, {0xFF19, 9}, {0xFF0F, -1}, {0xFF1A, -1},  // full-width
        {0x0660, 0}, {0x0669, 9}, {0x066A, -1}, {0x06F5, 5},   // Arabic-Indic
        {0x0966, 0}, {0x0E59, 9}, {0x0F20, 0}, {0x1819, 9}, {0x17E3, 3},
        {0x07C0, -1},   // N'Ko digit: a real digit, but not in the accepted list
        {0x2460, -1},   // circled one
        {0x4E00, -1},   // kanji one
    };
    // clang-format on
    for (const auto& [c, value] : cases) {
        EXPECT_EQ(digitValue(c), value) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(DigitValue, AgreesWithUnicodeOnEveryAcceptedCharacter) {
    int accepted = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const int value = digitValue(static_cast<char16_t>(c));
        if (value >= 0) {
            ++accepted;
            ASSERT_EQ(u_charType(c), U_DECIMAL_DIGIT_NUMBER) << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(value, u_charDigitValue(c)) << std::hex << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(accepted, 18 * 10);
}

TEST(ReadInteger, Cases) {
    const std::pair<std::u16string, std::int32_t> cases[] = {
        {u"", 0},
        {u"123", 123},
        {u"0007", 7},
        {u"  42", 42},
        {u"\t\r\n\v\f7", 7},
        {u"\u3000\u300012", 12},  // ideographic spaces
        {u"\u00A05", 5},
        {u"+8", 8},
        {u"-8", -8},
        {u"-", 0},
        {u"- 8", 0},
        {u"\uFF0B8", 0},  // full-width plus is no sign
        {u"8 ", 8},
        {u"１２３", 123},
        {u"1２3", 123},
        {u"-\uFF14\uFF15", -45},
        {u"\u0663\u0664", 34},  // Arabic-Indic
        {u"\u0E51\u0E50", 10},  // Thai
        {u"2.5", 2},
        {u"12単位", 12},
        {u"A123", 0},
        {u"2147483647", kMax},
        {u"2147483648", kMax},
        {u"99999999999999999999999999", kMax},
        {u"-2147483648", kMin},
        {u"-2147483649", kMin},
        {u"-99999999999999999999999999", kMin},
        {u"０００００００００００００００２１４７４８３６４７", kMax},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readInteger(text), expected) << testing::PrintToString(text);
    }
}

// Read straight from CP932 bytes, a number is what readInteger makes of
// their text; bytes it cannot vouch for are left to decoding (nullopt).
TEST(ReadCp932Integer, IsReadIntegerOfTheDecodedBytesOrNothing) {
    const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
        {"7", 7},
        {"0007", 7},
        {"123456789", 123456789},
        {"12,", 12},
        {"2.5", 2},
        {"12345678_", 12345678},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"-99999999999999999999", kMin},
        {"", 0},
        {"A123", 0},
        {" \t1", 1},
        {"+8", 8},
        {"-8", -8},
        {"-", 0},
        {"- 8", 0},
        {"--8", 0},
        {"\x82\x50", 1},                       // "１"
        {"\x82\x50\x82\x51\x82\x52", 123},     // "１２３"
        {"1\x82\x51", 12},                     // "1２"
        {"-\x82\x53\x82\x54", -45},            // "-４５"
        {"\x81\x40\x81\x40\x82\x58", 9},       // ideographic spaces, "９"
        {"\x82\x50\x81\x5e\x82\x51", 1},       // "１／２": the separator ends it
        {"\x81\x7b\x38", std::nullopt},        // "＋8": full-width plus, not known
        {"12\x92\x50\x88\xca", std::nullopt},  // "12単位"
        {"1\xb1", std::nullopt},               // a half-width kana follows
        {"\x82", std::nullopt},                // a lone lead byte
        {"1\x82", std::nullopt},               // a lone lead byte after a digit
        {"\x82\x31", std::nullopt},            // a lead byte before no trail byte
        {"\x82\x50\x82\xa0", std::nullopt},    // "１あ"
        {std::string("\x82\x50\x00", 3), 1},   // a zero byte ends it
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::optional<std::int32_t> read = readCp932Integer(bytes);
        EXPECT_EQ(read, expected);
        if (read) {
            EXPECT_EQ(*read, readInteger(decodeCp932(bytes)));
        }
    }
}

// Every field of one or two bytes, and every byte pair after each way a
// number can begin: what the bytes reader reads is what decoding gives,
// and ASCII, alone or after known characters, it always reads itself.
TEST(ReadCp932Integer, AgreesWithDecodingOnEveryBytePair) {
    std::u16string text;
    const auto agrees = [&](const std::string& bytes) {
        const std::optional<std::int32_t> read = readCp932Integer(bytes);
        if (!read) return true;
        decodeCp932Into(bytes, text);
        return *read == readInteger(text);
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        ASSERT_TRUE(agrees(bytes)) << byte;
        if (byte < 0x80) {
            ASSERT_TRUE(readCp932Integer(bytes)) << byte;
        }
    }
    for (const std::string start : {"", "1", "\x82\x50", "\x81\x40", "-", "12345678", "99999999999"}) {
        for (unsigned pair = 0; pair < 0x10000; ++pair) {
            const std::string bytes = start + static_cast<char>(pair >> 8) + static_cast<char>(pair & 0xFF);
            ASSERT_TRUE(agrees(bytes)) << testing::PrintToString(bytes);
            if ((pair & 0x8080) == 0) {
                ASSERT_TRUE(readCp932Integer(bytes)) << testing::PrintToString(bytes);
            }
        }
    }
}

TEST(ReadDecimal, Cases) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<std::u16string, double> cases[] = {
        {u"", 0.0},
        {u"3", 3.0},
        {u" 2.5", 2.5},
        {u"\u30001.5", 1.5},
        {u"-0.5", -0.5},
        {u"+4", 4.0},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u".", 0.0},
        {u"-.", 0.0},
        {u"1e3", 1000.0},
        {u"1E+2", 100.0},
        {u"2.5e-1", 0.25},
        {u"3e", 3.0},
        {u"3e+", 3.0},
        {u"3e 2", 3.0},
        {u"1.5人", 1.5},
        {u"1,5", 1.0},  // the decimal point is "." whatever the locale
        {u"２", 0.0},   // full-width digits end the number
        {u"1２", 1.0},
        {u"1.２", 1.0},
        {u"abc", 0.0},
        {u"0.1", 0.1},
        {u"1e999", inf},
        {u"-1e999", -inf},
        {u"1e-999", 0.0},
        {u"1000e-5", 0.01},
        {u"1e99999999999999999999", inf},
        {u"0.000001e-99999999999999999999", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readDecimal(text), expected) << testing::PrintToString(text);
    }
}

TEST(ScanInteger, Cases) {
    const std::u16string spaces62(62, u' ');
    const std::pair<std::u16string, std::optional<std::int32_t>> cases[] = {
        {u"2010", 2010},
        {u"2010abc", 2010},
        {u" 2010", 2010},
        {u"\t\u30002010", 2010},
        {u"-5", -5},
        {u"+5", 5},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"-", std::nullopt},
        {u"- 5", std::nullopt},
        {u"２０１０", std::nullopt},  // only ASCII digits
        {u"99999999999", kMax},
        {u"-99999999999", kMin},
        {spaces62 + u"7", 7},  // the 63rd character is still looked at
        {spaces62 + u" 7", std::nullopt},
        {spaces62.substr(2) + u"12345", 123},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(scanInteger(text), expected) << testing::PrintToString(text);
    }
}

// What a Japanese input method types for a number becomes ASCII; anything
// else stays as it was, so that the checks after it still see it.
TEST(AsciiNumberText, TakesFullWidthDigitsSignsAndPointsAsAscii) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"２０２５", u"2025"}, {u"１．５", u"1.5"}, {u"－３", u"-3"}, {u"\u22123", u"-3"}, {u"12", u"12"},
        {u"6人", u"6人"},       {u"３人", u"3人"},   {u"abc", u"abc"}, {u"", u""},          {u"٣", u"٣"},
        {u"２ ０", u"2 0"},
    };
    for (const auto& [typed, ascii] : cases) EXPECT_EQ(asciiNumberText(typed), ascii) << text::toUtf8(typed);
}

}  // namespace
}  // namespace pelka::text

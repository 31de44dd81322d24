// SPDX-License-Identifier: MIT
#include "text/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/text/cp932_cases.h"

namespace pelka::text {
namespace {

using test::hex;
using test::kWindowsBytes;
using test::WindowsByte;

TEST(Cp932Decode, PinnedCharacters) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\x81\x60", u"\uFF5E"},                // wave dash as Windows writes it
        {"\x81\x7C", u"\uFF0D"},                // minus sign
        {"\x87\x40", u"\u2460"},                // circled one (row 13 extension)
        {"\x82\xA0\x88\xEA", u"\u3042\u4E00"},  // hiragana, kanji
        {"\xB1", u"\uFF71"},                    // half-width katakana
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x81\x20", u"\uFFFD "},  // invalid trail is read again
        {"\x85\x40", u"\uFFFD"},   // unassigned pair: U+FFFD, not U+001A
        {"\x82", u"\uFFFD"},       // lead byte cut off at the end
        {"abc\x82", u"abc\uFFFD"},
        {"\x81\xFD", u"\uFFFD\uF8F1"},  // a single byte after a lead is read again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeCp932(c.bytes), c.expected) << hex(c.bytes);
    }
}

// Windows' own single bytes, alone, after ASCII long enough for the block
// paths, and back.
TEST(Cp932, WindowsSingleBytesBothWays) {
    const std::string ascii = "0123456789abcdefghij";
    for (const WindowsByte& w : kWindowsBytes) {
        const std::string byte(1, static_cast<char>(w.byte));
        const std::u16string unit(1, w.unit);
        EXPECT_EQ(decodeCp932(byte), unit) << hex(byte);
        EXPECT_EQ(decodeCp932(ascii + byte + ascii), u"0123456789abcdefghij" + unit + u"0123456789abcdefghij")
            << hex(byte);
        EXPECT_EQ(hex(encodeCp932(unit)), hex(byte));
        EXPECT_EQ(hex(encodeCp932(u"0123456789" + unit + u"0123456789")), hex("0123456789" + byte + "0123456789"));
    }
}

TEST(Cp932Decode, LeadByteHeldAcrossBlocks) {
    Cp932Decoder decoder;
    std::u16string out;
    decoder.decode("x\x82", out);
    EXPECT_EQ(out, u"x");
    decoder.decode("", out);
    EXPECT_EQ(out, u"x");
    decoder.decode("\xA0y\x81", out);
    EXPECT_EQ(out, u"x\u3042y");
    decoder.finish(out);
    EXPECT_EQ(out, u"x\u3042y\uFFFD");

    // A held lead whose next byte is no trail byte: that byte is read again.
    decoder.decode("\x81", out);
    decoder.decode(" z", out);
    EXPECT_EQ(out, u"x\u3042y\uFFFD\uFFFD z");
}

TEST(Cp932Encode, FallbacksAndQuestionMarks) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {u"\u301C", "\x81\x60"},  // wave dash typed elsewhere
        {u"\uFF5E", "\x81\x60"},
        {u"\u2212", "\x81\x7C"},  // minus sign typed elsewhere
        {u"caf\u00E9_", "caf?_"},
        {u"\u00A9\u2122\u2026", "??\x81\x63"},  // no single bytes FD, FE, FF for these
        {u"a\U0001F600b", "a?b"},               // one "?" for the surrogate pair
        {u"a\xD800"
         u"b",
         "a?b"},  // lone high surrogate
        {u"\xDC00\xD800", "??"},
        {u"\u9EBB\u9154_1", "\x96\x83\x90\x8C_1"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(encodeCp932(c.text)), hex(c.expected));
    }
}

// The default-ignorable characters of the BMP (Unicode's
// Default_Ignorable_Code_Point): invisible, but characters of the text all
// the same. None has a CP932 form, so each is "?" like any other such
// character, alone, between others and after ASCII long enough for the
// block path; no unit at all is written as nothing.
TEST(Cp932Encode, InvisibleCharactersAreQuestionMarksToo) {
    const std::pair<char16_t, char16_t> ranges[] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},
    };
    std::size_t count = 0;
    for (const auto& [first, last] : ranges) {
        for (char32_t c = first; c <= last; ++c, ++count) {
            const char16_t unit = static_cast<char16_t>(c);
            EXPECT_EQ(hex(encodeCp932(std::u16string(1, unit))), "3F ") << std::hex << unsigned(c);
            EXPECT_EQ(encodeCp932(u"\u3042" + std::u16string(1, unit) + u"0123456789abcdef"),
                      "\x82\xA0?0123456789abcdef")
                << std::hex << unsigned(c);
        }
    }
    EXPECT_EQ(count, 66u);
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        ASSERT_FALSE(encodeCp932(std::u16string(1, static_cast<char16_t>(c))).empty()) << std::hex << unsigned(c);
    }
    // Beyond the BMP as well: tags, variation selectors, musical symbol controls.
    EXPECT_EQ(encodeCp932(u"a\U000E0001b\U000E0100c\U0001D173d\U0001BCA0"), "a?b?c?d?");
}

TEST(Cp932Encode, OneEncoderAppendsAcrossCalls) {
    Cp932Encoder encoder;
    std::string out = "head_";
    encoder.encode(u"\u3042", out);
    encoder.encode(u"\u00E9x", out);
    encoder.encode(u"\xD83D", out);  // half a pair is not kept for the next call
    encoder.encode(u"\xDE00", out);
    EXPECT_EQ(hex(out), hex("head_\x82\xA0?x??"));
}

TEST(Cp932, JapaneseRoundTrip) {
    const std::u16string sample = u"全身麻酔（吸入）＋硬・脊．伝麻_A: ～1カ月_\u3000頭頸部・咽喉部_①ｱｲｳ－１２３\\~\r\n";
    const std::string bytes = encodeCp932(sample);
    EXPECT_EQ(bytes.find('?'), std::string::npos) << hex(bytes);
    EXPECT_EQ(decodeCp932(bytes), sample);
}

TEST(Utf8, ConvertsAndReplacesIllFormedInput) {
    EXPECT_EQ(toUtf8(u"A\u00E9\u65E5\U0001F600"), "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(u"a\xD800"
                     u"b\xDC00"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(fromUtf8("A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"), u"A\u00E9\u65E5\U0001F600");
    EXPECT_EQ(fromUtf8("\xE6\x97"), u"\uFFFD");                  // cut short: one replacement
    EXPECT_EQ(fromUtf8("\xF0\x80x"), u"\uFFFD\uFFFDx");          // not a valid second byte
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

}  // namespace
}  // namespace pelka::text

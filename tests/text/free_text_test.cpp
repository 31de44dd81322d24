// SPDX-License-Identifier: MIT
#include "text/free_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/allocation_probe.h"
#include "tests/text/cp932_cases.h"
#include "text/cp932.h"
#include "text/cp932_bytes.h"

namespace pelka::text {
namespace {

using test::hex;

std::string utf8(std::u16string_view s) { return toUtf8(s); }
std::string shown(std::string_view cp932) { return toUtf8(decodeCp932(cp932)); }

TEST(FreeTextOfText, ReplacesOnlyTheAsciiLowLineAndControls) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"A_B__＿C\r\n表\t_", u"A＿B＿＿＿C  表 ＿"},
        {u"____", u"＿＿＿＿"},
        {u"_\r\n", u"＿  "},
        {u"a\x7F"
         u"b\x7F",
         u"a b "},             // DEL is a control character too
        {u"~\x80", u"~\x80"},  // the units after it are not
    };
    for (const auto& [text, escaped] : cases) {
        std::string out = "x";
        escapeFreeText(text, out);
        EXPECT_EQ(shown(out), std::string("x").append(utf8(escaped))) << utf8(text);
    }
}

// A free text is encoded in runs between the units it replaces; what the
// encoder makes of a pair, a lone surrogate or a character CP932 lacks must
// not depend on where a run ends.
TEST(FreeTextOfText, EncodesAsTheWholeTextWould) {
    const std::u16string texts[] = {
        u"",
        u"\U0001F600_\U0001F600",
        std::u16string(u"a\xD83D_\xDE00"
                       u"b"),
        std::u16string(u"\xD83D"),
        u"①_Ⅻ_髙_€_\u00A0_x",
    };
    for (const std::u16string& text : texts) {
        std::u16string escaped;
        for (const char16_t c : text) escaped.push_back(c == u'_' ? u'＿' : c < 0x20 ? u' ' : c);
        std::string out;
        escapeFreeText(text, out);
        EXPECT_EQ(out, encodeCp932(escaped)) << utf8(text);
    }
}

// The escaped form of bytes as the reference makes it: the decoded text,
// escaped.
std::string escapedThroughText(std::string_view bytes) {
    std::string out;
    escapeFreeText(decodeCp932(bytes), out);
    return out;
}

// Checks the form worked out from `bytes` against the reference: the same
// bytes behind what `out` held, wherever the bytes are canonical; nothing
// at all appended wherever they are not.
void expectBytesEscapeAsText(std::string_view bytes) {
    const std::string shownBytes = hex(std::string(bytes));
    std::string out = "x";
    const bool escaped = escapeCp932FreeText(bytes, out);
    EXPECT_EQ(escaped, isCanonicalCp932(bytes)) << shownBytes;
    if (escaped)
        EXPECT_EQ(hex(out), hex(std::string("x").append(escapedThroughText(bytes)))) << shownBytes;
    else
        EXPECT_EQ(out, "x") << shownBytes;
}

TEST(FreeTextOfBytes, EscapesAsTheDecodedTextWould) {
    struct Case {
        std::string bytes;
        bool canonical;
    };
    const Case cases[] = {
        {"", true},
        {"_", true},
        {"a_b__c", true},
        {"\x83\x5F", true},            // a pair whose trail byte is "_"
        {"\x81\x5F_\x83\x5F_", true},  // such pairs beside single "_"
        {"_\x89\x5F", true},
        {std::string("\x00\x01\t\r\n\x1A\x1C\x1F\x7F", 9), true},  // controls, 1A, 1C and DEL among them
        {"\x95\x5C\x5C", true},                                    // a pair whose trail byte is "\\", then a "\\"
        {"\xB1\xB2_\xDF\xA1", true},                               // half-width kana
        {"\x82\xA0\x88\xEA\x81\x51", true},
        {"\x87\x54", true},          // a NEC row 13 character written as the encoder writes it
        {"\xFA\x4A", false},         // the same character in the IBM rows
        {"\xED\x40", false},         // a NEC-selected IBM character, written at FA5C
        {"\x87\x90", false},         // a row 13 character CP932 also holds in row 2
        {"\x85\x40", false},         // an unassigned pair
        {"\x81\x20_", false},        // a lead byte before a byte that is no trail byte
        {"\x82_", false},            // "_" as the trail byte of an unassigned pair
        {"abc\x82", false},          // a lone lead byte at the end
        {"\x80\xA0\xFD\xFF", true},  // Windows' own single bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCanonicalCp932(c.bytes), c.canonical) << hex(c.bytes);
        expectBytesEscapeAsText(c.bytes);
    }
}

TEST(FreeTextOfBytes, EscapesEverySingleByteAndPairAsTheDecodedTextWould) {
    for (unsigned first = 0; first < 256; ++first) {
        const char lead = static_cast<char>(first);
        expectBytesEscapeAsText(std::string(1, lead));
        for (unsigned second = 0; second < 256; ++second) {
            const char both[] = {lead, static_cast<char>(second)};
            expectBytesEscapeAsText(std::string_view(both, 2));
        }
    }
}

// Controls, DEL among them, become spaces on the bytes as in the text; the
// byte 80 (U+0080) and the pairs stay.
TEST(FreeTextOfBytes, ControlBytesBecomeSpaces) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\x00"
                     "b\x7F"
                     "c\x1F",
                     6),
         "a b c "},
        {"\x7F\x7F", "  "},
        {"\x81\x7E\x80", "\x81\x7E\x80"},  // "×" is 81 7E
    };
    for (const auto& [bytes, escaped] : cases) {
        std::string out;
        ASSERT_TRUE(escapeCp932FreeText(bytes, out)) << hex(bytes);
        EXPECT_EQ(hex(out), hex(escaped));
        expectBytesEscapeAsText(bytes);
    }
}

// Texts of any length, on either side of the length up to which a text is
// written in one pass, canonical or not.
TEST(FreeTextOfBytes, LongTextsEscapeAsTheDecodedTextWould) {
    for (const std::size_t n : {2047, 2048, 2049, 5000}) {
        SCOPED_TRACE(n);
        std::string underscores(n, '_');
        std::string pairs;
        while (pairs.size() < n) pairs += "\x83\x5F_\x7F";
        for (const std::string& bytes : {underscores, pairs, underscores + "\x85\x40", pairs + "\x82"}) {
            expectBytesEscapeAsText(bytes);
        }
    }
}

// A huge free text takes the room of its escaped form and no more, and
// nothing of it stays behind once it has been escaped: escaping it again
// and escaping short texts after it hold no more than those texts.
TEST(FreeTextOfBytes, AHugeTextTakesOnlyTheRoomOfItsEscapedForm) {
    const std::size_t n = std::size_t{8} << 20;
    std::string huge;
    huge.reserve(n);
    while (huge.size() < n) huge += "a_\x82\xA0 ";  // "_" grows to two bytes
    const std::size_t escapedSize = huge.size() + huge.size() / 5;
    constexpr std::int64_t kSlack = 64 << 10;
    {
        std::string out;
        const pelka::test::AllocationProbe probe;
        ASSERT_TRUE(escapeCp932FreeText(huge, out));
        ASSERT_EQ(out.size(), escapedSize);
        EXPECT_LE(probe.peakBytes(), static_cast<std::int64_t>(escapedSize) + kSlack);
        EXPECT_LE(probe.heldBytes(), static_cast<std::int64_t>(out.capacity()) + kSlack);
        EXPECT_EQ(out, escapedThroughText(huge));
    }
    const pelka::test::AllocationProbe probe;
    for (int k = 0; k < 100; ++k) {
        std::string out;
        ASSERT_TRUE(escapeCp932FreeText("short_text", out));
    }
    EXPECT_LE(probe.heldBytes(), kSlack);
}

}  // namespace
}  // namespace pelka::text

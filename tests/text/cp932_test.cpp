#include "text/cp932.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pelka::text {
namespace {

// ICU itself, set up as the production code promises to behave: every
// invalid or unassigned sequence becomes one U+FFFD.
void writeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

struct Closer {
    void operator()(UConverter* cnv) const { ucnv_close(cnv); }
};

class IcuReference {
public:
    IcuReference() {
        UErrorCode status = U_ZERO_ERROR;
        decoder_.reset(ucnv_open("windows-31j", &status));
        ucnv_setToUCallBack(decoder_.get(), writeReplacement, nullptr, nullptr, nullptr, &status);
        encoder_.reset(ucnv_open("windows-31j", &status));
        ucnv_setFallback(encoder_.get(), true);
        ucnv_setSubstChars(encoder_.get(), "?", 1, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        EXPECT_STREQ(ucnv_getName(decoder_.get(), &status), "ibm-943_P15A-2003");
    }

    std::u16string decode(const std::string& bytes) {
        std::u16string out(bytes.size() + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(decoder_.get(), out.data(), static_cast<int32_t>(out.size()),
                                        bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

    std::string encode(const std::u16string& text) {
        std::string out(2 * text.size() + 1, '\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(encoder_.get(), out.data(), static_cast<int32_t>(out.size()),
                                          text.data(), static_cast<int32_t>(text.size()), &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

private:
    std::unique_ptr<UConverter, Closer> decoder_;
    std::unique_ptr<UConverter, Closer> encoder_;
};

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : bytes) {
        out += {digits[b >> 4], digits[b & 15], ' '};
    }
    return out;
}

TEST(Cp932Decode, PinnedCharacters) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\x81\x60", u"\uFF5E"},                   // wave dash as Windows writes it
        {"\x81\x7C", u"\uFF0D"},                   // minus sign
        {"\x87\x40", u"\u2460"},                   // circled one (row 13 extension)
        {"\x82\xA0\x88\xEA", u"\u3042\u4E00"},     // hiragana, kanji
        {"\xB1", u"\uFF71"},                       // half-width katakana
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x80", u"\uFFFD"},                       // unassigned: U+FFFD, not U+001A
        {"\xFD\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"\x81\x20", u"\uFFFD "},                  // invalid trail is read again
        {"\x85\x40", u"\uFFFD"},                   // unassigned pair is one character
        {"\x82", u"\uFFFD"},                       // lead byte cut off at the end
        {"abc\x82", u"abc\uFFFD"},
        // The IBM table swaps three controls, in the ASCII fast path too.
        {"0123456\x1A\x1C\x7F", u"0123456\u001C\u007F\u001A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeCp932(c.bytes), c.expected) << hex(c.bytes);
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

TEST(Cp932Decode, EqualsIcuOnEverySingleByteAndPair) {
    IcuReference icu;
    // The ASCII prefix is long enough for the block path to run right up to
    // the bytes under test, and then to take them into its next block; the
    // suffix shows what a re-read byte does to the character after it.
    const std::string prefix = "0123456789abcdefghi";
    const std::string suffix = "\x82\xA0z0123456789abcdef";
    for (int first = 0; first < 256; ++first) {
        const std::string single(1, static_cast<char>(first));
        ASSERT_EQ(decodeCp932(single), icu.decode(single)) << hex(single);
        for (int second = 0; second < 256; ++second) {
            const std::string pair = single + static_cast<char>(second);
            ASSERT_EQ(decodeCp932(pair), icu.decode(pair)) << hex(pair);
            const std::string framed = prefix + pair + suffix;
            ASSERT_EQ(decodeCp932(framed), icu.decode(framed)) << hex(framed);
        }
    }
}

std::string randomBytes(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> asciiByte(0, 0x7F);
    std::uniform_int_distribution<int> asciiRun(1, 20);
    std::string bytes;
    const int n = length(rng);
    while (static_cast<int>(bytes.size()) < n) {
        if (kind(rng) == 0) {
            // Long ASCII runs, now and then with a control byte, for the
            // block paths.
            for (int k = asciiRun(rng); k > 0; --k) {
                bytes.push_back(static_cast<char>(k % 7 == 0 ? asciiByte(rng) : 'a' + k));
            }
        } else {
            bytes.push_back(static_cast<char>(anyByte(rng)));
        }
    }
    return bytes;
}

TEST(Cp932Decode, StreamedRandomBytesEqualIcu) {
    IcuReference icu;
    std::mt19937 rng(20110401);
    for (int round = 0; round < 5000; ++round) {
        const std::string bytes = randomBytes(rng);
        Cp932Decoder decoder;
        std::u16string out;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t block =
                std::uniform_int_distribution<std::size_t>(0, bytes.size() - at)(rng);
            decoder.decode(std::string_view(bytes).substr(at, block), out);
            at += block;
        }
        decoder.finish(out);
        ASSERT_EQ(out, icu.decode(bytes)) << hex(bytes);
    }
}

TEST(Cp932Decode, LongInputEqualsIcu) {
    // Inputs long enough to be decoded in several internal pieces, with a
    // lead byte on each side of the piece boundaries.
    IcuReference icu;
    std::mt19937 rng(1969);
    for (const std::size_t offset : {4094, 4095, 4096, 8191}) {
        std::string bytes(offset, 'a');
        bytes += "\x82\xA0\x81 x";
        while (bytes.size() < 20000) {
            bytes += randomBytes(rng);
        }
        ASSERT_EQ(decodeCp932(bytes), icu.decode(bytes)) << offset;
    }
}

TEST(Cp932Encode, FallbacksAndQuestionMarks) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {u"\u301C", "\x81\x60"},        // wave dash typed elsewhere
        {u"\uFF5E", "\x81\x60"},
        {u"\u2212", "\x81\x7C"},        // minus sign typed elsewhere
        {u"caf\u00E9_", "caf?_"},
        {u"a\U0001F600b", "a?b"},       // one "?" for the surrogate pair
        {u"a\xD800" u"b", "a?b"},       // lone high surrogate
        {u"\xDC00\xD800", "??"},
        {u"\u9EBB\u9154_1", "\x96\x83\x90\x8C_1"},
        {u"a\u00ADb\U000E0001c", "abc"},   // ignorable characters vanish as in ICU
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(encodeCp932(c.text)), hex(c.expected));
    }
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

TEST(Cp932Encode, EqualsIcuOnEveryUnitAndOnRandomText) {
    IcuReference icu;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const std::u16string text(1, static_cast<char16_t>(c));
        ASSERT_EQ(hex(encodeCp932(text)), hex(icu.encode(text))) << std::hex << unsigned(c);
    }
    // Random mixes of printable ASCII runs, controls, kana, kanji,
    // look-alikes, unmappable letters, whole and broken surrogate pairs.
    const char16_t pool[] = {u'A', u'_', u'\\', u'~', u'\r', u'\n', 0x1A, 0x1C, 0x7F, 0x3042,
                             0x4E00, 0xFF71, 0x301C, 0x2212, 0x00E9, 0x00A5, 0xD83D, 0xDE00,
                             0x3000, 0xFFFD, 0x2460, 0x00AD, 0xDB40, 0xDC01};
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> anyUnit(0, 0xFFFF);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> length(0, 60);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        for (int n = length(rng); n > 0; --n) {
            switch (kind(rng)) {
                case 0: text += u"0123456789_"; break;
                case 1: text.push_back(static_cast<char16_t>(anyUnit(rng))); break;
                default: text.push_back(pool[pick(rng)]); break;
            }
        }
        ASSERT_EQ(hex(encodeCp932(text)), hex(icu.encode(text)));
    }
}

TEST(Cp932Encode, LongTextEqualsIcu) {
    // Long enough to be encoded in several internal pieces, with a surrogate
    // pair across each piece boundary.
    IcuReference icu;
    for (const std::size_t offset : {4094, 4095, 4096, 8191}) {
        std::u16string text(offset, u'a');
        text += u"\U0001F600\u3042_";
        while (text.size() < 20000) {
            text += u"12_\u9EBB\u9154\xD800_\U0001F600x\u301Cy";
        }
        ASSERT_EQ(hex(encodeCp932(text)), hex(icu.encode(text))) << offset;
    }
}

TEST(Cp932, JapaneseRoundTrip) {
    const std::u16string sample =
        u"全身麻酔（吸入）＋硬・脊．伝麻_A: ～1カ月_\u3000頭頸部・咽喉部_①ｱｲｳ－１２３\\~\r\n";
    const std::string bytes = encodeCp932(sample);
    EXPECT_EQ(bytes.find('?'), std::string::npos) << hex(bytes);
    EXPECT_EQ(decodeCp932(bytes), sample);
}

TEST(Utf8, ConvertsAndReplacesIllFormedInput) {
    EXPECT_EQ(toUtf8(u"A\u00E9\u65E5\U0001F600"), "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(u"a\xD800" u"b\xDC00"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(fromUtf8("A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"), u"A\u00E9\u65E5\U0001F600");
    EXPECT_EQ(fromUtf8("\xE6\x97"), u"\uFFFD");          // cut short: one replacement
    EXPECT_EQ(fromUtf8("\xF0\x80x"), u"\uFFFD\uFFFDx");  // not a valid second byte
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(Utf8, DecodingEqualsIcuOnRandomBytes) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> anyByte(0x70, 0xFF);  // mostly non-ASCII
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int n = round % 24; n > 0; --n) {
            bytes.push_back(static_cast<char>(anyByte(rng)));
        }
        std::u16string expected(bytes.size() + 1, u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(expected.data(), static_cast<int32_t>(expected.size()), &length,
                             bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr,
                             &status);
        ASSERT_TRUE(U_SUCCESS(status));
        expected.resize(static_cast<std::size_t>(length));
        ASSERT_EQ(fromUtf8(bytes), expected) << hex(bytes);
    }
}

}  // namespace
}  // namespace pelka::text

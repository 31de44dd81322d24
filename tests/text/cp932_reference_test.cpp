// SPDX-License-Identifier: MIT
// The conversions against ICU's windows-31j (with Windows' own single bytes)
// on every byte, pair and code point, and on random input.
#include "text/cp932.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/text/cp932_cases.h"

namespace pelka::text {
namespace {

using test::findByte;
using test::findUnit;
using test::hex;
using test::WindowsByte;

// ICU, set up as the production code promises to behave (every invalid or
// unassigned sequence becomes one U+FFFD), with Windows' single bytes put in
// where ICU's output came from one of them. None of them is a lead byte, so
// a unit whose offset points at one came from that byte alone.
void writeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                      UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Every character without a form is "?": ICU's own substitution would leave
// out the default-ignorable ones, the program writes "?" for them too.
void writeQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, status);
}

struct Closer {
    void operator()(UConverter* cnv) const { ucnv_close(cnv); }
};

class Reference {
public:
    Reference() {
        UErrorCode status = U_ZERO_ERROR;
        decoder_.reset(ucnv_open("windows-31j", &status));
        ucnv_setToUCallBack(decoder_.get(), writeReplacement, nullptr, nullptr, nullptr, &status);
        encoder_.reset(ucnv_open("windows-31j", &status));
        ucnv_setFallback(encoder_.get(), true);
        ucnv_setFromUCallBack(encoder_.get(), writeQuestionMark, nullptr, nullptr, nullptr, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        EXPECT_STREQ(ucnv_getName(decoder_.get(), &status), "ibm-943_P15A-2003");
    }

    std::u16string decode(const std::string& bytes) {
        std::u16string out(bytes.size() + 1, u'\0');
        std::vector<int32_t> offsets(out.size());
        UChar* target = out.data();
        const char* source = bytes.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(decoder_.get());
        ucnv_toUnicode(decoder_.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                       offsets.data(), true, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        out.resize(static_cast<std::size_t>(target - out.data()));
        for (std::size_t k = 0; k < out.size(); ++k) {
            const auto byte = static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(offsets[k])));
            if (const WindowsByte* w = findByte(byte)) out[k] = w->unit;
        }
        return out;
    }

    // Each of Windows' units is one byte in ICU's output too ("?" or a
    // swapped control), so it is replaced in place.
    std::string encode(const std::u16string& text) {
        std::string out(2 * text.size() + 1, '\0');
        std::vector<int32_t> offsets(out.size());
        char* target = out.data();
        const UChar* source = text.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(encoder_.get());
        ucnv_fromUnicode(encoder_.get(), &target, out.data() + out.size(), &source, text.data() + text.size(),
                         offsets.data(), true, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        out.resize(static_cast<std::size_t>(target - out.data()));
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (const WindowsByte* w = findUnit(text.at(static_cast<std::size_t>(offsets[k])))) {
                out[k] = static_cast<char>(w->byte);
            }
        }
        return out;
    }

private:
    std::unique_ptr<UConverter, Closer> decoder_;
    std::unique_ptr<UConverter, Closer> encoder_;
};

TEST(Cp932Decode, EqualsReferenceOnEverySingleByteAndPair) {
    Reference reference;
    // The ASCII prefix is long enough for the block path to run right up to
    // the bytes under test, and then to take them into its next block; the
    // suffix shows what a re-read byte does to the character after it.
    const std::string prefix = "0123456789abcdefghi";
    const std::string suffix = "\x82\xA0z0123456789abcdef";
    for (int first = 0; first < 256; ++first) {
        const std::string single(1, static_cast<char>(first));
        ASSERT_EQ(decodeCp932(single), reference.decode(single)) << hex(single);
        for (int second = 0; second < 256; ++second) {
            const std::string pair = single + static_cast<char>(second);
            ASSERT_EQ(decodeCp932(pair), reference.decode(pair)) << hex(pair);
            const std::string framed = prefix + pair + suffix;
            ASSERT_EQ(decodeCp932(framed), reference.decode(framed)) << hex(framed);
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

TEST(Cp932Decode, StreamedRandomBytesEqualReference) {
    Reference reference;
    std::mt19937 rng(20110401);
    for (int round = 0; round < 5000; ++round) {
        const std::string bytes = randomBytes(rng);
        Cp932Decoder decoder;
        std::u16string out;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t block = std::uniform_int_distribution<std::size_t>(0, bytes.size() - at)(rng);
            decoder.decode(std::string_view(bytes).substr(at, block), out);
            at += block;
        }
        decoder.finish(out);
        ASSERT_EQ(out, reference.decode(bytes)) << hex(bytes);
    }
}

TEST(Cp932Decode, LongInputEqualsReference) {
    // Inputs long enough to be decoded in several internal pieces, with a
    // lead byte on each side of the piece boundaries.
    Reference reference;
    std::mt19937 rng(1969);
    for (const std::size_t offset : {4094, 4095, 4096, 8191}) {
        std::string bytes(offset, 'a');
        bytes += "\x82\xA0\x81 x";
        while (bytes.size() < 20000) {
            bytes += randomBytes(rng);
        }
        ASSERT_EQ(decodeCp932(bytes), reference.decode(bytes)) << offset;
    }
}

TEST(Cp932Encode, EqualsReferenceOnEveryUnitAndOnRandomText) {
    Reference reference;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const std::u16string text(1, static_cast<char16_t>(c));
        ASSERT_EQ(hex(encodeCp932(text)), hex(reference.encode(text))) << std::hex << unsigned(c);
    }
    // Random mixes of printable ASCII runs, controls, kana, kanji,
    // look-alikes, unmappable letters, whole and broken surrogate pairs.
    const char16_t pool[] = {u'A',   u'_',   u'\\',  u'~',   u'\r',  u'\n',  0x1A,   0x1C,   0x7F,
                             0x3042, 0x4E00, 0xFF71, 0x301C, 0x2212, 0x00E9, 0x00A5, 0xD83D, 0xDE00,
                             0x3000, 0xFFFD, 0x2460, 0x00AD, 0xDB40, 0xDC01, 0x0080, 0xF8F0, 0xF8F3};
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
        ASSERT_EQ(hex(encodeCp932(text)), hex(reference.encode(text)));
    }
}

TEST(Cp932Encode, EveryCodePointBeyondTheBmpEqualsReference) {
    // Each is "?", the default-ignorable ones too: one plane per call.
    Reference reference;
    for (char32_t plane = 0x10000; plane < 0x110000; plane += 0x10000) {
        std::u16string text;
        for (char32_t c = plane; c < plane + 0x10000; ++c) {
            text += {static_cast<char16_t>(0xD7C0 + (c >> 10)), static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
        }
        ASSERT_EQ(encodeCp932(text), reference.encode(text)) << std::hex << unsigned(plane);
    }
}

TEST(Cp932Encode, LongTextEqualsReference) {
    // Long enough to be encoded in several internal pieces, with a surrogate
    // pair across each piece boundary.
    Reference reference;
    for (const std::size_t offset : {4094, 4095, 4096, 8191}) {
        std::u16string text(offset, u'a');
        text += u"\U0001F600\u3042_";
        while (text.size() < 20000) {
            text += u"12_\u9EBB\u9154\xD800_\U0001F600x\u301Cy";
        }
        ASSERT_EQ(hex(encodeCp932(text)), hex(reference.encode(text))) << offset;
    }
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
        u_strFromUTF8WithSub(expected.data(), static_cast<int32_t>(expected.size()), &length, bytes.data(),
                             static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        expected.resize(static_cast<std::size_t>(length));
        ASSERT_EQ(fromUtf8(bytes), expected) << hex(bytes);
    }
}

}  // namespace
}  // namespace pelka::text

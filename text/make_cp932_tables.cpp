// SPDX-License-Identifier: MIT
// Writes the C++ source of the CP932 tables declared in text/cp932_tables.h.
// Runs on the build machine while the program is built: it reads every
// mapping out of ICU's windows-31j converter, puts Windows' own single bytes
// in the few places where ICU's table differs from Windows' code page 932,
// checks what the fast paths of the conversion take for granted, and prints
// the tables. The program itself then needs no ICU.
//
// Usage: make_cp932_tables OUTPUT.cpp

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kTrailReadAgain = 0xFFFF;
// The IBM table behind "windows-31j" (ibm-943_P15A-2003) rather than the
// JIS-style ibm-943_P130-1999: it decodes 81 60 to U+FF5E as Windows does.
constexpr const char* kConverterName = "windows-31j";

// Where Windows' code page 932 differs from ICU's table. The users' files are
// written on Windows, so Windows decides, in both directions. ICU swaps the
// controls 1A, 1C and 7F among themselves and has no character for the other
// single bytes; Windows gives each byte a character of its own.
struct WindowsByte {
    unsigned char byte;
    char16_t unit;
};
constexpr WindowsByte kWindowsBytes[] = {
    {0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}, {0x80, 0x0080},
    {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_cp932_tables: %s\n", what.c_str());
    std::exit(1);
}

void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

struct ConverterCloser {
    void operator()(UConverter* cnv) const { ucnv_close(cnv); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr cnv(ucnv_open(kConverterName, &status));
    if (U_FAILURE(status)) fail(std::string("cannot open windows-31j: ") + u_errorName(status));
    return cnv;
}

// ICU's own substitution writes U+001A for a single unmappable byte; the
// program wants U+FFFD for every invalid or unassigned sequence, since a
// control character hidden in a data value would match nothing and show
// nothing, while U+FFFD is visibly a decoding fault.
void writeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                      UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
    *status = U_ZERO_ERROR;
    const UChar replacement = kReplacement;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// `flush` false leaves an incomplete character inside the converter instead
// of replacing it.
std::u16string icuDecode(UConverter* cnv, std::string_view bytes, bool flush) {
    ucnv_reset(cnv);
    std::array<UChar, 8> buffer{};
    UChar* target = buffer.data();
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &target, buffer.data() + buffer.size(), &source, bytes.data() + bytes.size(), nullptr, flush,
                   &status);
    if (U_FAILURE(status)) fail(std::string("decoding failed: ") + u_errorName(status));
    return std::u16string(buffer.data(), target);
}

struct DecodeTables {
    std::array<char16_t, 256> single{};
    std::array<std::uint32_t, 256> rowStart{};
    std::vector<char16_t> pairs = std::vector<char16_t>(256, kReplacement);
};

char16_t probePair(UConverter* cnv, unsigned lead, unsigned trail) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::u16string units = icuDecode(cnv, std::string_view(bytes, 2), true);
    // windows-31j maps every character into the BMP, so a pair that is read
    // whole yields one unit; two mean the trail byte was read again.
    if (units.size() == 1) {
        check(units.front() != kTrailReadAgain, "a pair decodes to U+FFFF");
        return units.front();
    }
    check(units.size() == 2 && units.front() == kReplacement, "a pair decodes to a surprise");
    return kTrailReadAgain;
}

DecodeTables makeDecodeTables() {
    ConverterPtr cnv = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), writeReplacement, nullptr, nullptr, nullptr, &status);
    DecodeTables tables;
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (!icuDecode(cnv.get(), std::string_view(&byte, 1), false).empty()) {
            const std::u16string unit = icuDecode(cnv.get(), std::string_view(&byte, 1), true);
            check(unit.size() == 1, "a single byte decodes to more than one unit");
            tables.single[b] = unit.front();
            continue;
        }
        tables.rowStart[b] = static_cast<std::uint32_t>(tables.pairs.size());
        for (unsigned trail = 0; trail < 256; ++trail) {
            tables.pairs.push_back(probePair(cnv.get(), b, trail));
        }
    }
    for (const WindowsByte& w : kWindowsBytes) {
        check(tables.rowStart[w.byte] == 0, "a byte of Windows' own is a lead byte");
        tables.single[w.byte] = w.unit;
    }
    // The decoder copies bytes 00-7F without looking them up.
    for (unsigned b = 0; b < 0x80; ++b) {
        check(tables.rowStart[b] == 0 && tables.single[b] == b, "an ASCII byte is not itself");
    }
    return tables;
}

// Every character without a CP932 form is "?". ICU's own substitution would
// write FC FC, a valid-looking two-byte character that shifts the report's
// fields for a reader, and would leave out the default-ignorable characters
// (the soft hyphen, zero-width spaces, variation selectors, bidi controls...)
// altogether, so that the report would silently hold another text.
void writeQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, status);
}

ConverterPtr openEncodingConverter() {
    ConverterPtr cnv = openConverter();
    ucnv_setFallback(cnv.get(), true);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(cnv.get(), writeQuestionMark, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) fail("cannot set the substitution of unmappable characters");
    return cnv;
}

// Encodes the code points [first, last) in one ICU call and hands each one's
// bytes to `take`; the offsets tell which code point each output byte came from.
template <typename Take>
void probeCodePoints(UConverter* cnv, char32_t first, char32_t last, Take take) {
    std::u16string units;
    std::vector<char32_t> unitOwner;
    for (char32_t c = first; c < last; ++c) {
        if (c > 0xFFFF) {
            units.push_back(static_cast<char16_t>(U16_LEAD(c)));
            units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
        unitOwner.resize(units.size(), c);
    }
    std::string bytes(2 * units.size(), '\0');
    std::vector<int32_t> offsets(bytes.size());
    char* target = bytes.data();
    const UChar* source = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &target, bytes.data() + bytes.size(), &source, units.data() + units.size(), offsets.data(),
                     true, &status);
    if (U_FAILURE(status)) fail(std::string("encoding failed: ") + u_errorName(status));
    const std::size_t written = static_cast<std::size_t>(target - bytes.data());
    std::vector<std::string> perCodePoint(last - first);
    for (std::size_t k = 0; k < written; ++k) {
        const char32_t owner = unitOwner[static_cast<std::size_t>(offsets[k])];
        perCodePoint[owner - first].push_back(bytes[k]);
    }
    for (char32_t c = first; c < last; ++c) take(c, perCodePoint[c - first]);
}

std::vector<std::uint16_t> makeEncodeTable(UConverter* cnv) {
    std::vector<std::uint16_t> table(0x10000, '?');
    const auto take = [&table](char32_t c, const std::string& bytes) {
        check(!bytes.empty() && bytes.size() <= 2, "a character encodes to no bytes or more than two");
        std::uint16_t entry = static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 2) entry = static_cast<std::uint16_t>(entry << 8 | static_cast<unsigned char>(bytes[1]));
        table[c] = entry;
    };
    probeCodePoints(cnv, 0x0000, 0xD800, take);
    probeCodePoints(cnv, 0xE000, 0x10000, take);
    for (const WindowsByte& w : kWindowsBytes) {
        check(table[w.unit] == '?' || table[w.unit] < 0x80, "ICU has a form for a unit of Windows' own");
        table[w.unit] = w.byte;
    }
    // The encoder copies units 0000-007F without looking them up.
    for (unsigned u = 0; u < 0x80; ++u) check(table[u] == u, "an ASCII unit is not its own byte");
    return table;
}

// No character beyond the BMP has a CP932 form: each is "?", which the
// encoder writes without a table.
void checkBeyondBmp(UConverter* cnv) {
    const auto take = [](char32_t, const std::string& bytes) {
        check(bytes == "?", "a character beyond the BMP is not \"?\"");
    };
    for (char32_t first = 0x10000; first < 0x110000; first += 0x10000) {
        probeCodePoints(cnv, first, first + 0x10000, take);
    }
}

// A lone surrogate is "?", whatever follows it: the encoder relies on this.
void checkLoneSurrogates(UConverter* cnv) {
    const std::u16string cases[] = {u"\xD800", u"\xDC00",
                                    u"\xD800"
                                    u"a",
                                    u"\xDFFF\xDBFF"};
    const std::string expected[] = {"?", "?", "?a", "??"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string bytes(8, '\0');
        char* target = bytes.data();
        const UChar* source = cases[i].data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(cnv);
        ucnv_fromUnicode(cnv, &target, bytes.data() + bytes.size(), &source, cases[i].data() + cases[i].size(), nullptr,
                         true, &status);
        bytes.resize(static_cast<std::size_t>(target - bytes.data()));
        check(U_SUCCESS(status) && bytes == expected[i], "a lone surrogate is not \"?\"");
    }
}

template <typename T>
void writeArray(std::ofstream& out, const char* declaration, const T* values, std::size_t n) {
    out << declaration << " = {";
    char item[16];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(item, sizeof item, "0x%04X,", static_cast<unsigned>(values[i]));
        out << (i % 16 == 0 ? "\n    " : " ") << item;
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: make_cp932_tables OUTPUT.cpp");
    const DecodeTables decode = makeDecodeTables();
    ConverterPtr encoder = openEncodingConverter();
    const std::vector<std::uint16_t> encode = makeEncodeTable(encoder.get());
    checkBeyondBmp(encoder.get());
    checkLoneSurrogates(encoder.get());

    std::ofstream out(argv[1], std::ios::binary);
    out << "// Made by make_cp932_tables from ICU " U_ICU_VERSION
           "'s windows-31j with Windows' own\n"
           "// single bytes. Do not edit.\n"
           "#include \"text/cp932_tables.h\"\n\n"
           "namespace pelka::text::cp932 {\n\n";
    writeArray(out, "const char16_t kSingle[256]", decode.single.data(), decode.single.size());
    writeArray(out, "const std::uint32_t kRowStart[256]", decode.rowStart.data(), decode.rowStart.size());
    writeArray(out, "const char16_t kPairs[]", decode.pairs.data(), decode.pairs.size());
    writeArray(out, "const std::uint16_t kEncode[0x10000]", encode.data(), encode.size());
    out << "}  // namespace pelka::text::cp932\n";
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[1]);
    return 0;
}

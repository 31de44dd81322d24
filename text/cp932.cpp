#include "text/cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelka::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// The IBM table behind "windows-31j" (ibm-943_P15A-2003) rather than the
// JIS-style ibm-943_P130-1999: it decodes 81 60 to U+FF5E as Windows does.
constexpr const char* kConverterName = "windows-31j";

struct ConverterCloser {
    void operator()(UConverter* cnv) const { ucnv_close(cnv); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's own substitution writes U+001A for a single unmappable byte (this
// table has a one-byte substitution character) and U+FFFD otherwise. We want
// U+FFFD for every invalid or unassigned sequence: a control character hidden
// in a data value would match nothing and show nothing, while U+FFFD is
// visibly a decoding fault wherever the value is displayed.
void writeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;  // reset, close or clone: nothing to write
    }
    *status = U_ZERO_ERROR;
    const UChar replacement = kReplacement;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// The converter ships inside the linked ICU data, so failing to open it is a
// broken build, not something a user can cause or mend.
ConverterPtr openConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr cnv(ucnv_open(kConverterName, &status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "cannot open the %s converter: %s\n", kConverterName,
                     u_errorName(status));
        std::abort();
    }
    return cnv;
}

ConverterPtr openDecodingConverter() {
    ConverterPtr cnv = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), writeReplacement, nullptr, nullptr, nullptr, &status);
    return cnv;
}

ConverterPtr openEncodingConverter() {
    ConverterPtr cnv = openConverter();
    ucnv_setFallback(cnv.get(), true);
    // The table's own substitution is FC FC, a valid-looking two-byte
    // character that would shift the report's fields for a reader.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(cnv.get(), "?", 1, &status);
    return cnv;
}

// Decodes a short byte sequence with ICU; `flush` false leaves an incomplete
// character inside the converter instead of replacing it.
std::u16string icuDecode(UConverter* cnv, std::string_view bytes, bool flush) {
    ucnv_reset(cnv);
    std::array<UChar, 8> buffer{};
    UChar* target = buffer.data();
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &target, buffer.data() + buffer.size(), &source,
                   bytes.data() + bytes.size(), nullptr, flush, &status);
    return std::u16string(buffer.data(), target);
}

// The entry of a lead byte followed by a byte that is no valid trail byte:
// ICU then replaces the lead alone and reads that byte again as the start of
// a new character. U+FFFF is a noncharacter that no CP932 pair decodes to.
constexpr char16_t kTrailReadAgain = 0xFFFF;

// The whole CP932 decoding, taken once from ICU's converter so that the fast
// loop below gives exactly ICU's result for every input.
struct DecodeTable {
    // The unit of each byte that is a character alone.
    std::array<char16_t, 256> single{};
    // Where a lead byte's 256 entries start in `pairs`; 0 for other bytes.
    std::array<std::uint32_t, 256> rowStart{};
    // Row 0 is never used, so that 0 can mark "no lead byte" above.
    std::vector<char16_t> pairs = std::vector<char16_t>(256, kReplacement);
};

char16_t probePair(UConverter* cnv, unsigned lead, unsigned trail) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::u16string units = icuDecode(cnv, std::string_view(bytes, 2), true);
    // windows-31j maps every character into the BMP, so a pair that is read
    // whole yields exactly one unit; more means the trail was read again.
    return units.size() == 1 ? units.front() : kTrailReadAgain;
}

DecodeTable buildDecodeTable() {
    ConverterPtr cnv = openDecodingConverter();
    DecodeTable table;
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (!icuDecode(cnv.get(), std::string_view(&byte, 1), false).empty()) {
            table.single[b] = icuDecode(cnv.get(), std::string_view(&byte, 1), true).front();
            continue;
        }
        table.rowStart[b] = static_cast<std::uint32_t>(table.pairs.size());
        for (unsigned trail = 0; trail < 256; ++trail) {
            table.pairs.push_back(probePair(cnv.get(), b, trail));
        }
    }
    return table;
}

const DecodeTable& decodeTable() {
    static const DecodeTable table = buildDecodeTable();
    return table;
}

// Decodes the lead byte at p[0] with the byte after it; returns how many
// bytes it read.
std::size_t decodePair(const char16_t* row, const unsigned char* p, char16_t*& out) {
    const char16_t unit = row[p[1]];
    if (unit == kTrailReadAgain) {
        *out++ = kReplacement;
        return 1;
    }
    *out++ = unit;
    return 2;
}

// Bytes 20-7E, which ICU decodes to the same value. The controls below 20
// and 7F are left to the table, since this IBM table swaps 1A, 1C and 7F
// among themselves.
bool isPrintableAscii(unsigned byte) { return byte - 0x20u < 0x5Fu; }

// Widens the printable ASCII bytes at the start of p[0, kRunBytes) into
// `out` and returns how many there were; `out` must have room for kRunBytes
// units, whatever the count.
#if defined(__SSE2__)
constexpr std::size_t kRunBytes = 16;

std::size_t widenPrintableRun(const unsigned char* p, char16_t* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // As signed bytes, 80-FF are negative and fail the first comparison.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(printable)) | (1u << kRunBytes);
    return static_cast<std::size_t>(std::countr_zero(stops));
}
#else
constexpr std::size_t kRunBytes = 8;

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// True when every byte is printable ASCII. Adding 60 sets a
// byte's high bit from 20 up and adding 01 sets it at 7F; a byte from 80 up,
// whose carry could spill into its neighbour, fails by its own high bit.
bool allPrintableAscii(std::uint64_t word) {
    const std::uint64_t from0x20 = word + 0x6060606060606060ull;
    const std::uint64_t is0x7F = word + 0x0101010101010101ull;
    return (from0x20 & ~is0x7F & ~word & kHighBits) == kHighBits;
}

std::size_t widenPrintableRun(const unsigned char* p, char16_t* out) {
    if (!allPrintableAscii(load8(p))) return 0;
    for (std::size_t k = 0; k < kRunBytes; ++k) out[k] = p[k];
    return kRunBytes;
}
#endif

// The hot loop of every data file read. Writes at most `n` units plus one
// for a held lead byte; returns the end. Runs of printable ASCII, which make
// up most of a data line, go in blocks; everything else, two-byte characters
// above all, goes through the tables one character at a time.
char16_t* decodeBytes(const DecodeTable& table, const unsigned char* p, std::size_t n,
                      int& heldLead, char16_t* out) {
    const char16_t* single = table.single.data();
    const std::uint32_t* rowStart = table.rowStart.data();
    const char16_t* pairs = table.pairs.data();
    std::size_t i = 0;
    if (heldLead >= 0 && n > 0) {
        const unsigned char both[2] = {static_cast<unsigned char>(heldLead), p[0]};
        i = decodePair(pairs + rowStart[heldLead], both, out) - 1;
        heldLead = -1;
    }
    while (i < n) {
        if (n - i >= kRunBytes) {
            // Room for the block: `out` is at most one unit (a held lead's)
            // ahead of `i`, and the buffer holds n + 1 units.
            const std::size_t run = widenPrintableRun(p + i, out);
            i += run;
            out += run;
            if (run == kRunBytes) continue;
        }
        do {
            const unsigned byte = p[i];
            if (rowStart[byte] == 0) {
                *out++ = single[byte];
                ++i;
            } else if (i + 1 == n) {
                heldLead = static_cast<int>(byte);
                ++i;
            } else {
                i += decodePair(pairs + rowStart[byte], p + i, out);
            }
        } while (i < n && !isPrintableAscii(p[i]));
    }
    return out;
}

// The CP932 form of every BMP unit other than a surrogate, taken once from
// ICU's encoding converter (fallbacks on, "?" for what has no form): a value
// up to FF is one byte, a larger one a lead and a trail byte, and kNoBytes
// is nothing at all, which is what ICU writes for an unmappable default
// ignorable character such as the soft hyphen.
using EncodeTable = std::vector<std::uint16_t>;
constexpr std::uint16_t kNoBytes = 0xFFFF;  // FF is no CP932 lead byte

// Fills the entries of units [first, last) from one ICU call; the offsets
// tell which unit each output byte came from.
void probeUnits(UConverter* cnv, char16_t first, std::size_t last, EncodeTable& table) {
    std::u16string units;
    for (std::size_t c = first; c < last; ++c) {
        units.push_back(static_cast<char16_t>(c));
    }
    std::string bytes(2 * units.size(), '\0');
    std::vector<int32_t> offsets(bytes.size());
    char* target = bytes.data();
    const UChar* source = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &target, bytes.data() + bytes.size(), &source,
                     units.data() + units.size(), offsets.data(), true, &status);
    const std::size_t written = static_cast<std::size_t>(target - bytes.data());
    for (std::size_t k = 0; k < written; ++k) {
        std::uint16_t& entry = table[first + static_cast<std::size_t>(offsets[k])];
        const bool trail = k > 0 && offsets[k] == offsets[k - 1];
        const auto byte = static_cast<unsigned char>(bytes[k]);
        entry = static_cast<std::uint16_t>(trail ? (entry << 8) | byte : byte);
    }
}

EncodeTable buildEncodeTable() {
    ConverterPtr cnv = openEncodingConverter();
    EncodeTable table(0x10000, kNoBytes);
    probeUnits(cnv.get(), 0x0000, 0xD800, table);
    probeUnits(cnv.get(), 0xE000, 0x10000, table);
    return table;
}

const EncodeTable& encodeTable() {
    static const EncodeTable table = buildEncodeTable();
    return table;
}

// True when all four UTF-16 units of `word` lie in 20-7E, which ICU encodes
// as the same byte (the same trick as allPrintableAscii, on 16-bit lanes).
bool allPrintableAscii16(std::uint64_t word) {
    constexpr std::uint64_t kLaneHigh = 0xFF80FF80FF80FF80ull;
    constexpr std::uint64_t kBit7 = 0x0080008000800080ull;
    const std::uint64_t from0x20 = word + 0x0060006000600060ull;
    const std::uint64_t is0x7F = word + 0x0001000100010001ull;
    return (word & kLaneHigh) == 0 && (from0x20 & ~is0x7F & kBit7) == kBit7;
}

bool eightPrintableAscii(const char16_t* p) {
    std::uint64_t words[2];
    std::memcpy(words, p, sizeof words);
    return allPrintableAscii16(words[0]) && allPrintableAscii16(words[1]);
}

// Encodes a surrogate, or a pair of them, with ICU itself: ICU decides
// which characters beyond the BMP become "?" and which (the ignorable tags,
// for one) vanish, and such characters are too rare in a report to need a
// table. The converter is opened on first use.
void encodeSurrogates(ConverterPtr& cnv, std::u16string_view units, char*& out) {
    if (!cnv) {
        cnv = openEncodingConverter();
    }
    const UChar* source = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv.get(), &out, out + 2 * units.size(), &source, units.data() + units.size(),
                     nullptr, true, &status);
}

// Encodes text[i] (with its low surrogate, if it starts a pair); returns how
// many units it read.
std::size_t encodeUnit(const EncodeTable& table, ConverterPtr& cnv, std::u16string_view text,
                       std::size_t i, char*& out) {
    const char16_t c = text[i];
    if (U16_IS_SURROGATE(c)) {
        const bool pair = U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]);
        const std::size_t length = pair ? 2 : 1;
        encodeSurrogates(cnv, text.substr(i, length), out);
        return length;
    }
    const std::uint16_t entry = table[c];
    if (entry == kNoBytes) {
        return 1;
    }
    if (entry > 0xFF) {
        *out++ = static_cast<char>(entry >> 8);
    }
    *out++ = static_cast<char>(entry);
    return 1;
}

// Encodes from text[i] up to `end` (one unit beyond it when a surrogate pair
// straddles it) into `out`, at most two bytes per unit; returns where it
// stopped.
std::size_t encodeUnits(const EncodeTable& table, ConverterPtr& cnv, std::u16string_view text,
                        std::size_t i, std::size_t end, char*& out) {
    while (i < end) {
        if (end - i >= 8 && eightPrintableAscii(text.data() + i)) {
            for (std::size_t k = 0; k < 8; ++k) {
                out[k] = static_cast<char>(text[i + k]);
            }
            out += 8;
            i += 8;
        } else {
            i += encodeUnit(table, cnv, text, i, out);
        }
    }
    return i;
}

// Makes room for `extra` more elements, growing at least twofold so that a
// caller appending block after block stays linear.
template <typename String>
void reserveMore(String& out, std::size_t extra) {
    const std::size_t needed = out.size() + extra;
    if (needed > out.capacity()) {
        out.reserve(std::max(needed, 2 * out.capacity()));
    }
}

}  // namespace

struct Cp932Decoder::State {
    const DecodeTable& table = decodeTable();
    int heldLead = -1;
};

Cp932Decoder::Cp932Decoder() : state_(std::make_unique<State>()) {}
Cp932Decoder::~Cp932Decoder() = default;

// Decodes through a small buffer that stays in the cache, so that the
// output string is written once instead of being zero-filled by a resize
// first.
void Cp932Decoder::decode(std::string_view bytes, std::u16string& out) {
    constexpr std::size_t kBlock = 4096;
    std::array<char16_t, kBlock + 1> buffer;
    reserveMore(out, bytes.size() + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        char16_t* end = decodeBytes(state_->table, p + at, n, state_->heldLead, buffer.data());
        out.append(buffer.data(), end);
    }
}

void Cp932Decoder::finish(std::u16string& out) {
    if (state_->heldLead >= 0) {
        out.push_back(kReplacement);
        state_->heldLead = -1;
    }
}

struct Cp932Encoder::State {
    const EncodeTable& table = encodeTable();
    ConverterPtr cnv;  // opened at the first surrogate, which most texts never hold
};

Cp932Encoder::Cp932Encoder() : state_(std::make_unique<State>()) {}
Cp932Encoder::~Cp932Encoder() = default;

// Through a small buffer for the same reason as decoding. A surrogate pair
// is only whole within one call.
void Cp932Encoder::encode(std::u16string_view text, std::string& out) {
    constexpr std::size_t kBlock = 4096;
    std::array<char, 2 * kBlock + 2> buffer;  // two bytes per unit, a pair may straddle the end
    reserveMore(out, text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char* end = buffer.data();
        i = encodeUnits(state_->table, state_->cnv, text, i,
                        std::min(text.size(), i + kBlock), end);
        out.append(buffer.data(), end);
    }
}

std::u16string decodeCp932(std::string_view bytes) {
    Cp932Decoder decoder;
    std::u16string out;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

std::string encodeCp932(std::u16string_view text) {
    Cp932Encoder encoder;
    std::string out;
    encoder.encode(text, out);
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out(3 * text.size(), '\0');  // a unit never needs more than three bytes
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (U_IS_SURROGATE(c)) {
            c = kReplacement;
        }
        U8_APPEND_UNSAFE(out.data(), written, c);
    }
    out.resize(written);
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out(text.size(), u'\0');  // a byte never yields more than one unit
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 c;
        U8_NEXT_OR_FFFD(text.data(), i, text.size(), c);
        U16_APPEND_UNSAFE(out.data(), written, c);
    }
    out.resize(written);
    return out;
}

}  // namespace pelka::text

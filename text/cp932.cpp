// SPDX-License-Identifier: MIT
#include "text/cp932.h"

#include "text/cp932_tables.h"
#include "text/kernels/widen_ascii.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pelka::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes the lead byte at p[0] with the byte after it; returns how many
// bytes it read.
std::size_t decodePair(const char16_t* row, const unsigned char* p, char16_t*& out) {
    const char16_t unit = row[p[1]];
    if (unit == cp932::kTrailReadAgain) {
        *out++ = kReplacement;
        return 1;
    }
    *out++ = unit;
    return 2;
}

// Bytes 00-7F decode to the same value, so runs of them need no table.
bool isAscii(unsigned byte) { return byte < 0x80u; }

// Bytes widened a block at a time.
constexpr std::size_t kRunBytes = kWidenBytes;

// The hot loop of every data file read. Writes at most `n` units plus one
// for a held lead byte; returns the end. Runs of ASCII, which make up most of
// a data line, go in blocks; everything else, two-byte characters above all,
// goes through the tables one character at a time.
char16_t* decodeBytes(const unsigned char* p, std::size_t n, int& heldLead, char16_t* out) {
    const char16_t* single = cp932::kSingle;
    const std::uint32_t* rowStart = cp932::kRowStart;
    const char16_t* pairs = cp932::kPairs;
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
            const std::size_t run = widenAsciiRun(p + i, out);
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
        } while (i < n && !isAscii(p[i]));
    }
    return out;
}

// True when all eight units at p lie in 0000-007F, which are their own bytes.
bool eightAscii(const char16_t* p) {
    std::uint64_t words[2];
    std::memcpy(words, p, sizeof words);
    constexpr std::uint64_t kAboveAscii = 0xFF80FF80FF80FF80ull;
    return ((words[0] | words[1]) & kAboveAscii) == 0;
}

bool isSurrogate(char16_t c) { return (c & 0xF800) == 0xD800; }
bool isLeadSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool isTrailSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

char32_t combineSurrogates(char16_t lead, char16_t trail) {
    return 0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (trail - 0xDC00);
}

// Encodes the surrogate at text[i], with its trail surrogate if it starts a
// pair; returns how many units it read. No character beyond the BMP has a
// CP932 form: it is "?", and so is a lone surrogate.
std::size_t encodeSurrogate(std::u16string_view text, std::size_t i, char*& out) {
    *out++ = '?';
    return isLeadSurrogate(text[i]) && i + 1 < text.size() && isTrailSurrogate(text[i + 1]) ? 2 : 1;
}

// Encodes text[i] (with its trail surrogate, if it starts a pair); returns
// how many units it read.
std::size_t encodeUnit(std::u16string_view text, std::size_t i, char*& out) {
    const char16_t c = text[i];
    if (isSurrogate(c)) return encodeSurrogate(text, i, out);
    const std::uint16_t entry = cp932::kEncode[c];
    if (entry > 0xFF) *out++ = static_cast<char>(entry >> 8);
    *out++ = static_cast<char>(entry);
    return 1;
}

// Encodes from text[i] up to `end` (one unit beyond it when a surrogate pair
// straddles it) into `out`, at most two bytes per unit; returns where it
// stopped.
std::size_t encodeUnits(std::u16string_view text, std::size_t i, std::size_t end, char*& out) {
    while (i < end) {
        if (end - i >= 8 && eightAscii(text.data() + i)) {
            for (std::size_t k = 0; k < 8; ++k) {
                out[k] = static_cast<char>(text[i + k]);
            }
            out += 8;
            i += 8;
        } else {
            i += encodeUnit(text, i, out);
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

// The code point of the UTF-8 sequence at text[i], moving i past it. An
// ill-formed sequence yields U+FFFD for its longest start that could still
// have become a character, and i stops at the first byte that does not fit.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int trails = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trails = 1;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trails = 2;
        c = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trails = 3;
        c = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return kReplacement;
    }
    for (; trails > 0; --trails) {
        if (i == text.size()) return kReplacement;
        const auto trail = static_cast<unsigned char>(text[i]);
        if (trail < low || trail > high) return kReplacement;
        c = (c << 6) | (trail & 0x3Fu);
        ++i;
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

}  // namespace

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
        char16_t* end = decodeBytes(p + at, n, heldLead_, buffer.data());
        out.append(buffer.data(), end);
    }
}

void Cp932Decoder::finish(std::u16string& out) {
    if (heldLead_ >= 0) {
        out.push_back(kReplacement);
        heldLead_ = -1;
    }
}

// Through a small buffer for the same reason as decoding. A surrogate pair
// is only whole within one call.
void Cp932Encoder::encode(std::u16string_view text, std::string& out) {
    constexpr std::size_t kBlock = 4096;
    std::array<char, 2 * kBlock + 2> buffer;  // two bytes per unit, a pair may straddle the end
    reserveMore(out, text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char* end = buffer.data();
        i = encodeUnits(text, i, std::min(text.size(), i + kBlock), end);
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

void decodeCp932Into(std::string_view bytes, std::u16string& out) {
    out.resize(bytes.size() + 1);  // never more units than bytes, as decodeBytes writes them
    int heldLead = -1;
    char16_t* end =
        decodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), heldLead, out.data());
    if (heldLead >= 0) *end++ = kReplacement;
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string encodeCp932(std::u16string_view text) {
    Cp932Encoder encoder;
    std::string out;
    encoder.encode(text, out);
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(3 * text.size());  // a unit never needs more than three bytes
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isLeadSurrogate(text[i]) && i + 1 < text.size() && isTrailSurrogate(text[i + 1])) {
            c = combineSurrogates(text[i], text[i + 1]);
            ++i;
        } else if (isSurrogate(text[i])) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return out;
}

Cp932Char cp932CharAt(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t row = cp932::kRowStart[p[0]];
    if (row == 0) return {cp932::kSingle[p[0]], 1, false};
    if (bytes.size() < 2) return {kReplacement, 1, true};
    const char16_t unit = cp932::kPairs[row + p[1]];
    if (unit == cp932::kTrailReadAgain) return {kReplacement, 1, false};
    return {unit, 2, false};
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());  // a byte never yields more than one unit
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = nextUtf8(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
        }
    }
    return out;
}

}  // namespace pelka::text

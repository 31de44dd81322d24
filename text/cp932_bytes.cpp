#include "text/cp932_bytes.h"

#include <array>
#include <bit>
#include <cstdint>

#include "text/cp932.h"
#include "text/cp932_tables.h"
#include "text/simd.h"

namespace pelka::text {
namespace {

// Which one-byte and two-byte sequences are the encoder's own form of the
// character they decode to: one bit per lead and trail byte pair, one flag
// per single byte. Worked out once from the conversion tables, so the two
// can never disagree.
class CanonicalForms {
public:
    CanonicalForms() {
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (cp932::kRowStart[byte] != 0) {
                markPairsOf(byte);
            } else {
                single_[byte] = encodesTo(cp932::kSingle[byte], byte);
            }
        }
    }

    bool single(unsigned byte) const { return single_[byte]; }
    bool pair(unsigned lead, unsigned trail) const {
        const unsigned both = lead << 8 | trail;
        return (pairs_[both / 64] >> (both % 64) & 1u) != 0;
    }

private:
    static bool encodesTo(char16_t unit, unsigned bytes) {
        return unit != 0xFFFD && unit != cp932::kTrailReadAgain && cp932::kEncode[unit] == bytes;
    }

    void markPairsOf(unsigned lead) {
        const char16_t* row = cp932::kPairs + cp932::kRowStart[lead];
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned both = lead << 8 | trail;
            if (encodesTo(row[trail], both)) pairs_[both / 64] |= std::uint64_t{1} << (both % 64);
        }
    }

    std::array<bool, 256> single_{};
    std::array<std::uint64_t, 65536 / 64> pairs_{};
};

const CanonicalForms& canonicalForms() {
    static const CanonicalForms forms;
    return forms;
}

bool isLeadByte(unsigned byte) { return cp932::kRowStart[byte] != 0; }

// How many bytes at the start of p[0, n) are below 80, which are their own
// characters; sixteen at a time where the processor allows.
std::size_t asciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
#if PELKA_SSE2
    for (; n - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes)); high != 0)
            return i + static_cast<std::size_t>(std::countr_zero(high));
    }
#endif
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

bool isCanonicalCp932(std::string_view bytes) {
    const CanonicalForms& forms = canonicalForms();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = asciiRun(p, n);
    while (i < n) {
        const unsigned byte = p[i];
        if (byte < 0x80) {
            i += asciiRun(p + i, n - i);
        } else if (!isLeadByte(byte)) {
            if (!forms.single(byte)) return false;
            ++i;
        } else {
            if (i + 1 == n || !forms.pair(byte, p[i + 1])) return false;
            i += 2;
        }
    }
    return true;
}

std::optional<std::string> canonicalCp932Of(std::u16string_view text) {
    std::string bytes;
    Cp932Encoder().encode(text, bytes);
    if (decodeCp932(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace pelka::text

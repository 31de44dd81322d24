// SPDX-License-Identifier: MIT
#pragma once
// Where one unit (a delimiter) stands among the units of a line, one bit a
// unit, lowest first, for bytes (char) and for UTF-16 units (char16_t): the
// split of a line looks at 64 units a step and visits only the delimiters
// it finds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/simd.h"

namespace pelka::text {

// How many units one step looks at: one bit each of a 64-bit mask.
inline constexpr std::size_t kStepUnits = 64;
// How many units one chunk, a vector's worth, looks at.
template <typename Char>
inline constexpr std::size_t kChunkUnits = 16 / sizeof(Char);

// Each form is made once for its unit, which an SSE2 form keeps in a
// vector, and then asked about as many units as a line has.

namespace plain {
template <typename Char>
class UnitMasks {
public:
    explicit UnitMasks(Char unit) : unit_(unit) {}
    // Which of the kChunkUnits units at p are the unit.
    std::uint64_t inChunk(const Char* p) const { return in(p, kChunkUnits<Char>); }
    // Which of the kStepUnits units at p are the unit.
    std::uint64_t inStep(const Char* p) const { return in(p, kStepUnits); }
    // Which of the units of `line` from `from` to its end (at least one
    // unit, at most a step) are the unit, bit 0 standing for line[from].
    // Reads nothing outside the line.
    std::uint64_t inTail(std::basic_string_view<Char> line, std::size_t from) const {
        return in(line.data() + from, line.size() - from);
    }

private:
    std::uint64_t in(const Char* p, std::size_t n) const {
        std::uint64_t found = 0;
        for (std::size_t k = 0; k < n; ++k) found |= static_cast<std::uint64_t>(p[k] == unit_) << k;
        return found;
    }
    Char unit_;
};
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
template <typename Char>
class UnitMasks {
public:
    explicit UnitMasks(Char unit)
        : wanted_(sizeof(Char) == 1 ? _mm_set1_epi8(static_cast<char>(unit))
                                    : _mm_set1_epi16(static_cast<short>(unit))) {}
    std::uint64_t inChunk(const Char* p) const {
        const __m128i hits = hitsAt(p);
        if constexpr (sizeof(Char) == 1) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
        } else {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(hits, hits))) & 0xFFu;
        }
    }
    std::uint64_t inStep(const Char* p) const {
        const auto bits = [&](std::size_t at) {
            if constexpr (sizeof(Char) == 1) {
                return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hitsAt(p + at))));
            } else {
                return static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(hitsAt(p + at), hitsAt(p + at + 8)))));
            }
        };
        return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
    }
    // From loads that all lie within the line: the line's last step when it
    // has one, or else chunks, the last of which overlaps the one before or
    // reaches back before `from`; the bits are shifted into place. Needs a
    // line of at least one chunk.
    std::uint64_t inTail(std::basic_string_view<Char> line, std::size_t from) const {
        const std::size_t rest = line.size() - from;
        if (line.size() >= kStepUnits) return inStep(line.data() + line.size() - kStepUnits) >> (kStepUnits - rest);
        const std::size_t lastChunk = line.size() - kChunkUnits<Char>;
        std::uint64_t found = 0;
        for (std::size_t at = from; at < line.size(); at += kChunkUnits<Char>) {
            const std::size_t loaded = std::min(at, lastChunk);
            const std::uint64_t hits = inChunk(line.data() + loaded);
            found |= loaded >= from ? hits << (loaded - from) : hits >> (from - loaded);
        }
        return found;
    }

private:
    __m128i hitsAt(const Char* p) const {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (sizeof(Char) == 1) {
            return _mm_cmpeq_epi8(units, wanted_);
        } else {
            return _mm_cmpeq_epi16(units, wanted_);
        }
    }
    __m128i wanted_;
};
}  // namespace sse2
#endif

// The form the program calls. inTail needs a line of at least one chunk,
// as the SSE2 form does.
#if PELKA_SSE2
template <typename Char>
using UnitMasks = sse2::UnitMasks<Char>;
#else
template <typename Char>
using UnitMasks = plain::UnitMasks<Char>;
#endif

}  // namespace pelka::text

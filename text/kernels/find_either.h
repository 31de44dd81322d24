// SPDX-License-Identifier: MIT
#pragma once
// The search of decoded text for line ends (and quote marks): the first
// unit that is one of two, eight units a step, since line ends are a few
// hundred units apart.

#include <bit>
#include <cstddef>
#include <string_view>

#include "text/simd.h"

namespace pelka::text {

namespace plain {
// The first unit at or after `from` (at most the size) that is `a` or `b`;
// the size when there is none.
inline std::size_t findEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = from; i < size; ++i) {
        if (data[i] == a || data[i] == b) return i;
    }
    return size;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// Eight units a compare; the plain twin finishes the last units.
inline std::size_t findEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
    const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
    for (; size - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantedA), _mm_cmpeq_epi16(units, wantedB));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits)); found != 0)
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
    return plain::findEither(text, i, a, b);
}
}  // namespace sse2
#endif

inline std::size_t findEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
#if PELKA_SSE2
    return sse2::findEither(text, from, a, b);
#else
    return plain::findEither(text, from, a, b);
#endif
}

}  // namespace pelka::text

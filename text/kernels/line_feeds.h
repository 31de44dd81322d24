// SPDX-License-Identifier: MIT
#pragma once
// Where the LFs stand among 64 CP932 bytes, one bit a byte, lowest first:
// the line-end search of a block looks at 64 bytes a step and then only at
// the LFs it found.

#include <cstddef>
#include <cstdint>

#include "text/simd.h"

namespace pelka::text {

namespace plain {
// Which of the 64 bytes at p are LF.
inline std::uint64_t lineFeedsInStep(const char* p) {
    std::uint64_t found = 0;
    for (unsigned k = 0; k < 64; ++k) found |= static_cast<std::uint64_t>(p[k] == '\n') << k;
    return found;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// Most steps of a case file hold no LF, so one test of all four compares
// comes before the bits are gathered.
inline std::uint64_t lineFeedsInStep(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const auto hitsAt = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), lf);
    };
    const __m128i a = hitsAt(0), b = hitsAt(16), c = hitsAt(32), d = hitsAt(48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
    const auto bits = [](__m128i hits) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)));
    };
    return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}
}  // namespace sse2
#endif

inline std::uint64_t lineFeedsInStep(const char* p) {
#if PELKA_SSE2
    return sse2::lineFeedsInStep(p);
#else
    return plain::lineFeedsInStep(p);
#endif
}

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
#pragma once
// Widening the ASCII bytes that start a block of CP932 bytes into UTF-16
// units, which have the same values: the hot loop of every CP932 read
// widens runs of them a block at a time.

#include <bit>
#include <cstddef>

#include "text/simd.h"

namespace pelka::text {

// How many bytes one widening reads.
inline constexpr std::size_t kWidenBytes = 16;

namespace plain {
// Widens the bytes below 80 at the start of p[0, kWidenBytes) into `out`
// and returns how many there were. `out` must have room for kWidenBytes
// units whatever the count; the units past the count are left undefined.
inline std::size_t widenAsciiRun(const unsigned char* p, char16_t* out) {
    std::size_t k = 0;
    for (; k < kWidenBytes && p[k] < 0x80; ++k) out[k] = p[k];
    return k;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// All sixteen bytes widened in two stores, and the count read off their
// high bits.
inline std::size_t widenAsciiRun(const unsigned char* p, char16_t* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(bytes)) | (1u << kWidenBytes);
    return static_cast<std::size_t>(std::countr_zero(stops));
}
}  // namespace sse2
#endif

inline std::size_t widenAsciiRun(const unsigned char* p, char16_t* out) {
#if PELKA_SSE2
    return sse2::widenAsciiRun(p, out);
#else
    return plain::widenAsciiRun(p, out);
#endif
}

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
#pragma once
// Where given bytes stand in 64 bytes at a time, one bit a byte, lowest
// first: the scan of quoted fields visits only the quote marks, delimiters
// and line ends it finds. The SSE2 kernel and its plain twin are both built
// wherever the processor has SSE2, so that one test compares them; the
// program uses the SSE2 one unless PELKA_SCALAR_KERNELS asks for the plain.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/simd.h"

namespace pelka::text {

// The bits of the bytes equal to a, b and c among the 64 bytes at p.
struct ByteMasks {
    std::uint64_t a, b, c;
};

namespace plain {
// How many of the n bytes at p are `byte`.
inline std::size_t countBytes(const char* p, std::size_t n, char byte) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) count += p[k] == byte ? 1 : 0;
    return count;
}
inline ByteMasks byteMasks64(const char* p, char a, char b, char c) {
    ByteMasks m{0, 0, 0};
    for (unsigned k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (p[k] == a) m.a |= bit;
        if (p[k] == b) m.b |= bit;
        if (p[k] == c) m.c |= bit;
    }
    return m;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// Sixteen bytes a step, the matches of up to 255 steps summed in bytes
// before they are added up.
inline std::size_t countBytes(const char* p, std::size_t n, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    std::size_t count = 0;
    std::size_t at = 0;
    while (n - at >= 16) {
        __m128i sums = _mm_setzero_si128();
        for (std::size_t steps = 0; steps < 255 && n - at >= 16; ++steps, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    }
    return count + plain::countBytes(p + at, n - at, byte);
}
inline ByteMasks byteMasks64(const char* p, char a, char b, char c) {
    const __m128i wantedA = _mm_set1_epi8(a), wantedB = _mm_set1_epi8(b), wantedC = _mm_set1_epi8(c);
    ByteMasks m{0, 0, 0};
    for (unsigned at = 0; at < 64; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const auto bits = [&](__m128i wanted) {
            return static_cast<std::uint64_t>(
                       static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
                   << at;
        };
        m.a |= bits(wantedA);
        m.b |= bits(wantedB);
        m.c |= bits(wantedC);
    }
    return m;
}
}  // namespace sse2
#endif

inline std::size_t countBytes(const char* p, std::size_t n, char byte) {
#if PELKA_SSE2
    return sse2::countBytes(p, n, byte);
#else
    return plain::countBytes(p, n, byte);
#endif
}

// The masks of the 64 bytes at p, of which only the first `n` (at most 64)
// may be read: the others read as zero bytes.
inline ByteMasks byteMasks(const char* p, std::size_t n, char a, char b, char c) {
    char padded[64];
    if (n < 64) {
        std::memset(padded, 0, sizeof padded);
        if (n > 0) std::memcpy(padded, p, n);
        p = padded;
    }
#if PELKA_SSE2
    ByteMasks m = sse2::byteMasks64(p, a, b, c);
#else
    ByteMasks m = plain::byteMasks64(p, a, b, c);
#endif
    if (n < 64) {
        const std::uint64_t within = (std::uint64_t{1} << n) - 1;
        m.a &= within, m.b &= within, m.c &= within;
    }
    return m;
}

}  // namespace pelka::text

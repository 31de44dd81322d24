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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelka::text {

// The bits of the bytes equal to a, b and c among the 64 bytes at p.
struct ByteMasks {
    std::uint64_t a, b, c;
};

namespace plain {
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

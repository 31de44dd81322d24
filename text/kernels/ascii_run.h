// SPDX-License-Identifier: MIT
#pragma once
// How many bytes at the start of a run of CP932 bytes are below 80, which
// are their own characters: the canonical-form test skips them sixteen at
// a time.

#include <bit>
#include <cstddef>

#include "text/simd.h"

namespace pelka::text {

namespace plain {
// How many bytes at the start of p[0, n) are below 80.
inline std::size_t asciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && p[i] < 0x80) ++i;
    return i;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// Sixteen bytes a step, whose high bits mark the bytes from 80 up; the
// plain twin finishes the last bytes.
inline std::size_t asciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes)); high != 0)
            return i + static_cast<std::size_t>(std::countr_zero(high));
    }
    return i + plain::asciiRun(p + i, n - i);
}
}  // namespace sse2
#endif

inline std::size_t asciiRun(const unsigned char* p, std::size_t n) {
#if PELKA_SSE2
    return sse2::asciiRun(p, n);
#else
    return plain::asciiRun(p, n);
#endif
}

}  // namespace pelka::text

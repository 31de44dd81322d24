// SPDX-License-Identifier: MIT
#pragma once
// Writing a run of consecutive addresses: the delimiters of the run that
// closes a case line (most end in some twenty fields left empty) are
// written as a run, with no bit of their mask visited.

#include <cstddef>
#include <cstdint>

#include "text/simd.h"

namespace pelka::text {

namespace plain {
// How many addresses past the run a write may reach.
inline constexpr std::size_t kAddressRunSpill = 0;
// Writes the `run` addresses end - run, ..., end - 1 from `out` on and
// returns out + run.
inline std::uintptr_t* appendAddressRun(std::size_t run, std::uintptr_t end, std::uintptr_t* out) {
    for (std::size_t k = 0; k < run; ++k) out[k] = end - run + k;
    return out + run;
}
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
// Eight at a time, two to a store, so up to seven more addresses are
// written past the run: the room must keep kAddressRunSpill for those.
inline constexpr std::size_t kAddressRunSpill = 7;
inline std::uintptr_t* appendAddressRun(std::size_t run, std::uintptr_t end, std::uintptr_t* out) {
    const std::uintptr_t first = end - run;
    __m128i a = _mm_set_epi64x(static_cast<long long>(first + 1), static_cast<long long>(first));
    __m128i b = _mm_add_epi64(a, _mm_set1_epi64x(2));
    __m128i c = _mm_add_epi64(a, _mm_set1_epi64x(4));
    __m128i d = _mm_add_epi64(a, _mm_set1_epi64x(6));
    const __m128i eight = _mm_set1_epi64x(8);
    for (std::uintptr_t* at = out; at < out + run; at += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 6), d);
        a = _mm_add_epi64(a, eight);
        b = _mm_add_epi64(b, eight);
        c = _mm_add_epi64(c, eight);
        d = _mm_add_epi64(d, eight);
    }
    return out + run;
}
}  // namespace sse2
#endif

#if PELKA_SSE2
inline constexpr std::size_t kAddressRunSpill = sse2::kAddressRunSpill;
#else
inline constexpr std::size_t kAddressRunSpill = plain::kAddressRunSpill;
#endif
inline std::uintptr_t* appendAddressRun(std::size_t run, std::uintptr_t end, std::uintptr_t* out) {
#if PELKA_SSE2
    return sse2::appendAddressRun(run, end, out);
#else
    return plain::appendAddressRun(run, end, out);
#endif
}

}  // namespace pelka::text

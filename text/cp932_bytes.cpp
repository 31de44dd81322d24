#include "text/cp932_bytes.h"

#include <bit>

#include "text/cp932.h"
#include "text/cp932_canonical_forms.h"
#include "text/simd.h"

namespace pelka::text {
namespace {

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
    const Cp932CanonicalForms& forms = Cp932CanonicalForms::table();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = asciiRun(p, n);
    while (i < n) {
        if (p[i] < 0x80) {
            i += asciiRun(p + i, n - i);
        } else if (const std::size_t size = forms.canonicalSizeAt(p + i, n - i); size != 0) {
            i += size;
        } else {
            return false;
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

// SPDX-License-Identifier: MIT
#include "text/cp932_bytes.h"

#include "text/cp932.h"
#include "text/cp932_canonical_forms.h"
#include "text/kernels/ascii_run.h"

namespace pelka::text {
// Skips ASCII runs with asciiRun, and at every other byte asks the table how long the canonical
// character there is. A result of 0 rejects the whole input, while empty input is accepted.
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

// The text is encoded and then decoded again. It is accepted only if it comes back unchanged, so a
// character that encodes to "?" or to a look-alike twin yields nullopt.
std::optional<std::string> canonicalCp932Of(std::u16string_view text) {
    std::string bytes;
    Cp932Encoder().encode(text, bytes);
    if (decodeCp932(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace pelka::text

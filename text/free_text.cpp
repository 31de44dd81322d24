#include "text/free_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "text/cp932.h"
#include "text/cp932_canonical_forms.h"
#include "text/cp932_tables.h"

namespace pelka::text {
namespace {

// What a "_" of a free text becomes: "＿" (U+FF3F) in CP932.
constexpr std::string_view kEscapedLowLine = "\x81\x51";

// What escaping bytes in canonical form replaces: how many "_" they hold,
// each of which grows by a byte, and whether they hold anything to replace.
struct Replacements {
    std::size_t lowLines = 0;
    bool any = false;
};

// The replacements in p[0, n); nothing when the bytes are not in canonical
// form. Only a byte below 80 that starts a character is replaced: a "_"
// that is the trail byte of a pair is part of another character.
std::optional<Replacements> replacementsIn(const unsigned char* p, std::size_t n) {
    const Cp932CanonicalForms& forms = Cp932CanonicalForms::table();
    Replacements found;
    for (std::size_t i = 0; i < n;) {
        const unsigned char byte = p[i];
        if (byte < 0x80) {
            found.lowLines += byte == '_';
            found.any |= byte == '_' || byte < 0x20;
            ++i;
        } else if (const std::size_t size = forms.canonicalSizeAt(p + i, n - i); size != 0) {
            i += size;
        } else {
            return std::nullopt;
        }
    }
    return found;
}

// Writes the canonical bytes p[0, n) escaped from `at` on; returns the end.
char* writeEscaped(const unsigned char* p, std::size_t n, char* at) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char byte = p[i];
        if (byte == '_') {
            at = std::copy(kEscapedLowLine.begin(), kEscapedLowLine.end(), at);
        } else if (byte < 0x20) {
            *at++ = ' ';
        } else {
            *at++ = static_cast<char>(byte);
            if (cp932::kRowStart[byte] != 0) *at++ = static_cast<char>(p[++i]);  // the trail byte, kept as it is
        }
    }
    return at;
}

}  // namespace

void escapeFreeText(std::u16string_view text, std::string& out) {
    Cp932Encoder encoder;
    // Most free texts hold nothing to replace: they are encoded in runs
    // between the units that are replaced.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'_' && c >= 0x20) continue;
        if (i > from) encoder.encode(text.substr(from, i - from), out);
        if (c == u'_')
            out.append(kEscapedLowLine);
        else
            out.push_back(' ');
        from = i + 1;
    }
    if (from < text.size()) encoder.encode(text.substr(from), out);
}

// Canonical bytes are the encoder's form of their text character by
// character, and the single bytes below 80 are their own units: the escaped
// form is the bytes with each "_" and control character replaced.
bool escapeCp932FreeText(std::string_view bytes, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::optional<Replacements> replacements = replacementsIn(p, bytes.size());
    if (!replacements) return false;
    const std::size_t start = out.size();
    out.resize(start + bytes.size() + replacements->lowLines);
    if (replacements->any)
        writeEscaped(p, bytes.size(), out.data() + start);
    else if (!bytes.empty())
        std::memcpy(out.data() + start, p, bytes.size());
    return true;
}

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
#include "text/free_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "text/cp932.h"
#include "text/cp932_canonical_forms.h"

namespace pelka::text {
namespace {

// What a "_" of a free text becomes: "＿" (U+FF3F) in CP932.
constexpr std::string_view kEscapedLowLine = "\x81\x51";

bool isReplacedUnit(char16_t c) { return c == u'_' || isControlCharacter(c); }

// The size of the escaped form of the bytes p[0, n): one byte more than
// they hold for each "_" (which becomes two); nothing when they are not in
// canonical form. Only a byte below 80 that starts a character is
// replaced: a "_" that is the trail byte of a pair is part of another
// character.
std::optional<std::size_t> escapedSize(const unsigned char* p, std::size_t n) {
    const Cp932CanonicalForms& forms = Cp932CanonicalForms::table();
    std::size_t size = n;
    for (std::size_t i = 0; i < n;) {
        const unsigned char byte = p[i];
        if (byte >= 0x80) {
            const std::size_t characterSize = forms.canonicalSizeAt(p + i, n - i);
            if (characterSize == 0) return std::nullopt;
            i += characterSize;
            continue;
        }
        if (byte == '_') ++size;
        ++i;
    }
    return size;
}

// Writes the escaped form of the bytes p[0, n) from `at` on, where there is
// room for it, and returns the end; nullptr when the bytes are not in
// canonical form.
char* writeEscaped(const unsigned char* p, std::size_t n, char* at) {
    const Cp932CanonicalForms& forms = Cp932CanonicalForms::table();
    for (std::size_t i = 0; i < n;) {
        const unsigned char byte = p[i];
        if (byte >= 0x80) {
            const std::size_t size = forms.canonicalSizeAt(p + i, n - i);
            if (size == 0) return nullptr;
            at = std::copy_n(p + i, size, at);
            i += size;
            continue;
        }
        if (byte == '_')
            at = std::copy(kEscapedLowLine.begin(), kEscapedLowLine.end(), at);
        else
            *at++ = static_cast<char>(isControlCharacter(byte) ? ' ' : byte);
        ++i;
    }
    return at;
}

// Texts up to this length, nearly all, are written in one pass through room
// on the stack for their longest form (every byte a "_", two bytes each); a
// longer text is measured first and written straight into `out`, so that
// it never takes room beyond its escaped form. Measuring every text first
// cost a run of 100,000 cases 2.4% more instructions (267 -> 274 million).
constexpr std::size_t kOnePassBytes = 2048;

}  // namespace

void escapeFreeText(std::u16string_view text, std::string& out) {
    Cp932Encoder encoder;
    // Most free texts hold nothing to replace: they are encoded in runs
    // between the units that are replaced.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!isReplacedUnit(c)) continue;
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
// form is the bytes with each "_" and control character replaced, written
// straight into `out`.
bool escapeCp932FreeText(std::string_view bytes, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() <= kOnePassBytes) {
        std::array<char, 2 * kOnePassBytes> room;
        char* end = writeEscaped(p, bytes.size(), room.data());
        if (end == nullptr) return false;
        out.append(room.data(), static_cast<std::size_t>(end - room.data()));
        return true;
    }
    const std::optional<std::size_t> size = escapedSize(p, bytes.size());
    if (!size) return false;
    const std::size_t start = out.size();
    out.resize(start + *size);
    writeEscaped(p, bytes.size(), out.data() + start);
    return true;
}

}  // namespace pelka::text

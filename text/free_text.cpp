#include "text/free_text.h"

#include <algorithm>
#include <cstddef>

#include "text/cp932.h"
#include "text/cp932_canonical_forms.h"

namespace pelka::text {
namespace {

// What a "_" of a free text becomes: "＿" (U+FF3F) in CP932.
constexpr std::string_view kEscapedLowLine = "\x81\x51";

// Writes the bytes p[0, n) escaped from `at` on, where there is room for
// 2n bytes (only a "_" grows, to two), and returns the end; nullptr when
// the bytes are not in canonical form. Only a byte below 80 that starts a
// character is replaced: a "_" that is the trail byte of a pair is part of
// another character.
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
            *at++ = static_cast<char>(byte < 0x20 ? ' ' : byte);
        ++i;
    }
    return at;
}

// Where a text is escaped before it is known to be canonical, kept for each
// thread so that a text costs no allocation once one as long has been seen.
std::string& escapingRoom() {
    thread_local std::string room;
    return room;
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
    std::string& room = escapingRoom();
    if (room.size() < 2 * bytes.size()) room.resize(2 * bytes.size());
    const char* end = writeEscaped(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), room.data());
    if (end == nullptr) return false;
    out.append(room.data(), static_cast<std::size_t>(end - room.data()));
    return true;
}

}  // namespace pelka::text

#include "text/free_text.h"

#include <algorithm>

#include "text/cp932.h"
#include "text/cp932_bytes.h"
#include "text/cp932_tables.h"

namespace pelka::text {
namespace {

// What a "_" of a free text becomes: "＿" (U+FF3F) in CP932.
constexpr std::string_view kEscapedLowLine = "\x81\x51";

bool isLeadByte(unsigned char byte) { return cp932::kRowStart[byte] != 0; }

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
// form is the bytes with each single "_" and control byte replaced. A "_"
// that is the trail byte of a pair is part of another character and stays.
bool escapeCp932FreeText(std::string_view bytes, std::string& out) {
    if (!isCanonicalCp932(bytes)) return false;
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());  // only a "_" grows, to two bytes
    char* at = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '_') {
            at = std::copy(kEscapedLowLine.begin(), kEscapedLowLine.end(), at);
        } else if (byte < 0x20) {
            *at++ = ' ';
        } else {
            *at++ = bytes[i];
            if (isLeadByte(byte)) *at++ = bytes[++i];  // canonical: the pair is whole
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

}  // namespace pelka::text

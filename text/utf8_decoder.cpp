// SPDX-License-Identifier: MIT
#include "text/utf8_decoder.h"

namespace pelka::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(char32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace

void Utf8Decoder::decode(std::string_view bytes, std::u16string& out) {
    out.reserve(out.size() + bytes.size());  // a byte never yields more than one unit
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed_ > 0) {
            if (byte < lowest_ || byte > highest_) {
                // The character is cut off; the byte is read again as a start.
                out.push_back(kReplacement);
                needed_ = 0;
                continue;
            }
            value_ = value_ << 6 | (byte & 0x3Fu);
            lowest_ = 0x80;
            highest_ = 0xBF;
            ++i;
            if (--needed_ == 0) appendCodePoint(value_, out);
            continue;
        }
        ++i;
        if (byte < 0x80) {
            out.push_back(byte);
            continue;
        }
        // The lead byte decides how many bytes follow and the range of the
        // first of them, which rules out overlong forms, surrogates and
        // values beyond U+10FFFF.
        lowest_ = 0x80;
        highest_ = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            needed_ = 1;
            value_ = byte & 0x1Fu;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            needed_ = 2;
            value_ = byte & 0x0Fu;
            if (byte == 0xE0) lowest_ = 0xA0;
            if (byte == 0xED) highest_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            needed_ = 3;
            value_ = byte & 0x07u;
            if (byte == 0xF0) lowest_ = 0x90;
            if (byte == 0xF4) highest_ = 0x8F;
        } else {
            out.push_back(kReplacement);
        }
    }
}

void Utf8Decoder::finish(std::u16string& out) {
    if (needed_ > 0) out.push_back(kReplacement);
    needed_ = 0;
}

std::u16string decodeUtf8(std::string_view bytes) {
    std::u16string out;
    Utf8Decoder decoder;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

}  // namespace pelka::text

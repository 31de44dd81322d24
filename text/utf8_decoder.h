// SPDX-License-Identifier: MIT
#pragma once
// UTF-8 data files, decoded to UTF-16 as they are read.

#include <string>
#include <string_view>

namespace pelka::text {

// Decodes a UTF-8 byte stream that may arrive in blocks of any size: a
// character whose bytes fall into two blocks is decoded whole. Each
// ill-formed sequence (a stray continuation byte, a cut-off character, an
// overlong form, a surrogate, a value beyond U+10FFFF) becomes one U+FFFD,
// as much of it as could begin a character taken each time; a zero byte is
// an ordinary character.
class Utf8Decoder {
public:
    // Appends the UTF-16 form of `bytes` to `out`. An unfinished character
    // at the very end is held back until the next call or finish().
    void decode(std::string_view bytes, std::u16string& out);
    // Emits whatever is still held back (as U+FFFD).
    void finish(std::u16string& out);

private:
    char32_t value_ = 0;        // of the character begun, its bytes so far
    unsigned needed_ = 0;       // continuation bytes still to come
    unsigned char lowest_ = 0;  // the range the next continuation byte must lie in
    unsigned char highest_ = 0;
};

std::u16string decodeUtf8(std::string_view bytes);

}  // namespace pelka::text

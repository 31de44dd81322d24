// SPDX-License-Identifier: MIT
#pragma once
// CP932 (Shift-JIS with the Windows extensions) conversion. Data files, the
// report file and old settings files use it; everything in memory is UTF-16.

#include <string>
#include <string_view>

namespace pelka::text {

// The table is Windows' code page 932, the same on every platform: the single
// bytes 80, A0 and FD-FF are characters of their own (U+0080, U+F8F0-U+F8F3)
// and the controls 1A, 1C and 7F are themselves, in both directions.

// Decodes a byte stream that may arrive in blocks of any size. A two-byte
// character whose bytes fall into two blocks is decoded whole. Invalid or
// unassigned bytes become U+FFFD; a zero byte is an ordinary character.
class Cp932Decoder {
public:
    // Appends the UTF-16 form of `bytes` to `out`. A lead byte at the very end
    // is held back until the next call or finish().
    void decode(std::string_view bytes, std::u16string& out);
    // Emits whatever is still held back (a lone lead byte becomes U+FFFD).
    void finish(std::u16string& out);

private:
    int heldLead_ = -1;  // the lead byte at the end of the last block, if any
};

// Encodes UTF-16 to CP932. Look-alikes from other systems land on their CP932
// twin (U+301C to 81 60, U+2212 to 81 7C); a character with no CP932 form at
// all becomes "?". One encoder serves a whole file.
class Cp932Encoder {
public:
    // Appends the CP932 form of `text` to `out`.
    void encode(std::u16string_view text, std::string& out);
};

std::u16string decodeCp932(std::string_view bytes);
// Decodes a short piece such as one field into `out`, replacing what it
// held, without the decoder's block buffer: reading a line field by field
// calls this many times a line.
void decodeCp932Into(std::string_view bytes, std::u16string& out);
std::string encodeCp932(std::u16string_view text);

// The character that starts `bytes` (not empty), as the decoder reads it:
// its unit, and how many bytes it takes (1 or 2). A lead byte that ends
// `bytes` takes 1 and is reported as `cut`: more bytes may make it whole.
struct Cp932Char {
    char16_t unit;
    unsigned char bytes;
    bool cut;
};
Cp932Char cp932CharAt(std::string_view bytes);

// UTF-8 <-> UTF-16 for the command line, file names and messages on a terminal.
// Ill-formed input becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
// Writes the conversion of every CP932 single byte and byte pair (inside
// ASCII, so that the block paths take part, and streamed through one decoder
// in uneven pieces) and of every code point to the file named on the command
// line. Built for Linux and for Windows, the two must write the same bytes:
// scripts/windows/test-text.sh compares them.
#include <cstdio>
#include <fstream>
#include <string>

#include "text/cp932.h"

namespace {

using namespace pelka::text;

void writeUnits(std::ofstream& out, const std::u16string& units) {
    for (const char16_t u : units) {
        const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        out.write(bytes, 2);
    }
}

void writeDecodings(std::ofstream& out) {
    const std::string prefix = "0123456789abcdefghi";
    const std::string suffix = "\x82\xA0z0123456789abcdef";
    std::string all;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            writeUnits(out, decodeCp932(prefix + pair + suffix));
            all += pair;
        }
    }
    Cp932Decoder decoder;
    std::u16string streamed;
    for (std::size_t at = 0, piece = 1; at < all.size(); at += piece, piece = piece % 4099 + 7) {
        decoder.decode(std::string_view(all).substr(at, piece), streamed);
    }
    decoder.finish(streamed);
    writeUnits(out, streamed);
}

void writeEncodings(std::ofstream& out) {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        out << encodeCp932(std::u16string(1, static_cast<char16_t>(c))) << '|';
    }
    for (char32_t c = 0x10000; c < 0x110000; ++c) {
        const char16_t pair[2] = {static_cast<char16_t>(0xD7C0 + (c >> 10)),
                                  static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
        out << encodeCp932(std::u16string_view(pair, 2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cp932_dump OUTPUT\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    writeDecodings(out);
    writeEncodings(out);
    out.close();
    return out ? 0 : 1;
}

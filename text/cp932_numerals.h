// SPDX-License-Identifier: MIT
#pragma once
// The characters that numbers and dates are written with, recognised by
// their CP932 bytes. Reading a number or a date off the bytes of a field
// needs no decoding as long as every character on the way is one of these.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/numbers.h"

namespace pelka::text {

class Cp932Numerals {
public:
    // The one table, made once by the encoder, the decoder and the number
    // rules themselves.
    static const Cp932Numerals& table() {
        static const Cp932Numerals numerals;
        return numerals;
    }

    // The kind of the character starting at `i` (a character boundary,
    // before the end), moving `i` past it, when it is ASCII (bytes 00-7F
    // are their own units) or a two-byte full-width digit, "／", "．",
    // "年", "月", "日" or ideographic space; numeral::kUnknown, with `i`
    // left anywhere, for any other character, which only decoding tells.
    std::uint8_t next(std::string_view bytes, std::size_t& i) const {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            ++i;
            return ascii_[byte];
        }
        const unsigned row = rowOfLead_[byte];
        if (row == 0 || i + 1 == bytes.size()) return numeral::kUnknown;
        const std::uint8_t kind = pairs_[row - 1][static_cast<unsigned char>(bytes[i + 1])];
        i += 2;
        return kind;
    }

    // readInteger of the text of `bytes` when every character it looks at is
    // one of the known ones; nullopt when the bytes must be decoded.
    static std::optional<std::int32_t> integerOf(std::string_view bytes);

private:
    Cp932Numerals();

    static constexpr std::size_t kMostLeads = 16;  // no more than the characters known
    std::array<std::uint8_t, 128> ascii_{};
    std::array<std::uint8_t, 256> rowOfLead_{};                      // 0: no known character starts with the byte
    std::array<std::array<std::uint8_t, 256>, kMostLeads> pairs_{};  // by trail byte
};

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
#pragma once
// Reading numbers out of the texts users type and hospital systems export.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelka::text {

// True for the characters a wide-string number conversion skips as leading
// white space: blank, tab, CR, LF, VT, FF and the Unicode spaces (U+3000 among them).
bool isSpaceChar(char16_t c);

// The value 0-9 of a decimal digit: ASCII, full-width (U+FF10-U+FF19) and the
// decimal digits of the other scripts listed with readInteger; -1 otherwise.
int digitValue(char16_t c);

// Integer reading of data fields and of the supply-stop count: leading white
// space, an optional ASCII sign, then decimal digits of any accepted script.
// No digit gives 0; beyond 32 bits saturates to INT32_MAX / INT32_MIN;
// anything after the digits is ignored ("2.5" -> 2, "12単位" -> 12).
std::int32_t readInteger(std::u16string_view s);

// Integers are read as a sign and a magnitude that stops growing once it
// reaches this limit, past the 32-bit range, so that any run of digits
// saturates without overflow.
constexpr std::int64_t kSaturationLimit = std::int64_t{1} << 31;

// The integer of a sign and a magnitude read so: INT32_MAX or INT32_MIN
// beyond the 32-bit range.
constexpr std::int32_t saturatedInteger(std::int64_t magnitude, bool negative) {
    if (negative) return magnitude >= kSaturationLimit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    return magnitude >= kSaturationLimit ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

// What a character is to a number or a date: a digit's value 0-9, or one of
// these.
namespace numeral {
constexpr std::uint8_t kSpace = 10;  // white space that a number may start with
constexpr std::uint8_t kPlus = 11;   // the ASCII signs
constexpr std::uint8_t kMinus = 12;
constexpr std::uint8_t kDateSeparator = 13;  // "/", ".", "／", "．", "年", "月"
constexpr std::uint8_t kDayMark = 14;        // "日"
constexpr std::uint8_t kOther = 15;          // anything else, which ends a number
constexpr std::uint8_t kUnknown = 16;        // not known without decoding
}  // namespace numeral

// readInteger's rule taken one character at a time, by the character's
// kind (Cp932Numerals tells the kinds of CP932 bytes): take() each kind in
// turn until it returns false, and value() is what readInteger gives for
// the text so far, or, once take() has returned false, for any text that
// starts with it.
class NumeralReader {
public:
    // Takes the next character; false when the number ended before it, and
    // no later character changes it.
    bool take(std::uint8_t kind) {
        if (kind <= 9 && stage_ != Stage::done) {
            if (magnitude_ < kSaturationLimit) magnitude_ = magnitude_ * 10 + kind;
            stage_ = Stage::digits;
            return true;
        }
        if (stage_ == Stage::spaces) {
            if (kind == numeral::kSpace) return true;
            if (kind == numeral::kPlus || kind == numeral::kMinus) {
                negative_ = kind == numeral::kMinus;
                stage_ = Stage::signed_;
                return true;
            }
        }
        stage_ = Stage::done;
        return false;
    }
    std::int32_t value() const { return saturatedInteger(magnitude_, negative_); }

private:
    enum class Stage : std::uint8_t { spaces, signed_, digits, done };
    std::int64_t magnitude_ = 0;
    bool negative_ = false;
    Stage stage_ = Stage::spaces;
};

// readCp932Integer of any bytes, out of line.
std::optional<std::int32_t> readCp932IntegerInGeneral(std::string_view cp932);

// readInteger of the text of these CP932 bytes, read without decoding them
// when every character it looks at is ASCII or one of the known two-byte
// characters (Cp932Numerals); nullopt when the bytes must be decoded.
// Inline for the one ASCII digit alone that most number fields hold (the
// amounts of a case given no blood are "0"), which then costs no call.
inline std::optional<std::int32_t> readCp932Integer(std::string_view cp932) {
    if (cp932.size() == 1 && static_cast<unsigned>(cp932[0] - '0') <= 9) return cp932[0] - '0';
    return readCp932IntegerInGeneral(cp932);
}

// Decimal reading of the staff counts: leading white space, optional sign,
// ASCII digits, optional "." and digits, optional exponent. Any other
// character (a full-width digit included) ends the number; no number gives 0.
double readDecimal(std::u16string_view s);

// "%d"-style scan of the survey year field: leading white space, optional
// sign, at least one ASCII digit; what follows is ignored. Only the first 63
// characters are looked at. No digit gives nullopt. Saturates at 32 bits.
std::optional<std::int32_t> scanInteger(std::u16string_view s);

// The text with full-width digits, minus signs (U+FF0D, U+2212) and points
// (U+FF0E) in their ASCII forms, as a Japanese input method may type a number.
std::u16string asciiNumberText(std::u16string_view s);

}  // namespace pelka::text

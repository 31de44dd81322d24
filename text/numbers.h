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

// readInteger of the text of these CP932 bytes, read without decoding them,
// when they are one to nine ASCII digits, or start with up to eight followed
// by an ASCII character; nullopt for any other bytes, which must be decoded.
std::optional<std::int32_t> readAsciiInteger(std::string_view cp932);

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

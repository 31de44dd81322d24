// SPDX-License-Identifier: MIT
#pragma once
// Comparing CP932 bytes without decoding them. Most fields of a data file are
// codes that are only compared with mapping strings; decoding each to UTF-16
// first is the costliest part of reading a file. Bytes in canonical form
// compare as their text does, so only the few fields in any other form need
// decoding.

#include <optional>
#include <string>
#include <string_view>

namespace pelka::text {

// True when `bytes` are whole characters, each of them the form the encoder
// gives its text (no invalid byte, no lone lead byte, not the second form of
// a character that CP932 holds twice). For such bytes B and any text T,
// decodeCp932(B) == T exactly when B == canonicalCp932Of(T).
bool isCanonicalCp932(std::string_view bytes);

// The bytes of `text` when decoding them gives `text` back; nothing when the
// text holds a character that CP932 cannot carry (such text never equals
// the decoding of canonical bytes).
std::optional<std::string> canonicalCp932Of(std::u16string_view text);

}  // namespace pelka::text

// SPDX-License-Identifier: MIT
#pragma once
// Free texts in the form the report carries them: CP932 bytes with every "_"
// replaced by "＿" (U+FF3F) and every control character (CR, LF, NUL, DEL...)
// by a space, so that a free text can never split a field or a line of the
// report. Free texts are only ever written into the report, so they are
// kept in this form from the moment they are read.

#include <string>
#include <string_view>

namespace pelka::text {

// The control characters that a text bound for the report may not carry:
// 00-1F and DEL (7F). A free text writes each as a space; a settings text
// holding one is refused.
constexpr bool isControlCharacter(char16_t c) { return c < 0x20 || c == 0x7F; }

// Appends the escaped CP932 form of `text` to `out`.
void escapeFreeText(std::u16string_view text, std::string& out);

// Appends the escaped form of the text of the CP932 bytes `bytes`, worked
// out from the bytes themselves: returns false, appending nothing, when they
// are not in canonical form (isCanonicalCp932), where only their decoded
// text tells what the encoder would write. Takes no heap memory beyond what
// `out` grows by, whatever the length.
bool escapeCp932FreeText(std::string_view bytes, std::string& out);

}  // namespace pelka::text

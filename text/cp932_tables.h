// SPDX-License-Identifier: MIT
#pragma once
// The CP932 conversion tables, compiled in. They are made when the program is
// built (by make_cp932_tables, from ICU's windows-31j with Windows' own
// single bytes), so that every platform converts with the same table and
// nothing is looked up at run time.

#include <cstddef>
#include <cstdint>

namespace pelka::text::cp932 {

// The unit of each byte that is a character alone; the entry of a lead byte
// is unused. Bytes 00-7F are their own units.
extern const char16_t kSingle[256];

// Where a lead byte's 256 entries start in kPairs; 0 for a byte that is no
// lead byte (row 0 of kPairs is never used).
extern const std::uint32_t kRowStart[256];

// The unit of each lead and trail byte pair. An invalid or unassigned pair
// is U+FFFD; a lead byte followed by a byte that is no trail byte is
// kTrailReadAgain: the lead alone becomes U+FFFD and that byte starts the
// next character.
extern const char16_t kPairs[];
constexpr char16_t kTrailReadAgain = 0xFFFF;  // a noncharacter that no pair decodes to

// The CP932 form of every BMP unit other than a surrogate: a value up to FF
// is one byte, a larger one a lead and a trail byte. A unit without a form
// of its own is "?", the default-ignorable ones (the soft hyphen, zero-width
// spaces, variation selectors...) too; so is every character beyond the BMP,
// which needs no table. Units 0000-007F are their own bytes.
extern const std::uint16_t kEncode[0x10000];

}  // namespace pelka::text::cp932

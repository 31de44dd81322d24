// SPDX-License-Identifier: MIT
#pragma once
// How the case and incident files are encoded, as the settings file stores
// it: 0, 1 or 2, one four-byte integer. A byte-order mark at the start of a
// file names its encoding whatever this says.

#include <cstdint>

namespace pelka {

// A settings file may hold any other value; it is kept as read and written
// back unchanged, and a file read with it yields no lines.
enum class DataEncoding : std::int32_t {
    cp932 = 0,    // "SJIS": lines end at CR LF (at LF in a file without any CR LF)
    utf16le = 1,  // "Unicode": lines end at LF, CR LF or a lone CR
    utf8 = 2,     // "UTF-8": lines end as in "SJIS"; older programs read no lines with this value
};

}  // namespace pelka

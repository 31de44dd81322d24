#pragma once
// How the case and incident files are encoded, as the settings file stores
// it: 0 and 1, one four-byte integer.

#include <cstdint>

namespace pelka {

// A settings file may hold any other value; it is kept as read and written
// back unchanged, and a file read with it yields no lines.
enum class DataEncoding : std::int32_t {
    cp932 = 0,    // "SJIS": lines end at CR LF
    utf16le = 1,  // "Unicode": lines end at LF, CR LF or a lone CR
};

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// How one data file is read: its encoding, where its text starts, its
// delimiter and its line ends. Decided once a file, from what the file's own
// first bytes show (a byte-order mark, TABs, LF-only lines) over what the
// settings say, before any of its lines is read; the run's account names it.

#include <cstddef>
#include <string>

namespace pelka {

enum class FileEncoding : unsigned char {
    cp932,    // Shift-JIS (code page 932)
    utf16le,  // UTF-16, low byte first
    utf8,
    none,  // an encoding value the program does not know: the file yields no lines
};

enum class LineEnds : unsigned char {
    crlf,  // CP932 and UTF-8: a line ends only at CR LF
    lf,    // CP932 and UTF-8: a line ends at LF, a CR before it dropped
    // UTF-16 files always end lines at LF, CR LF or a lone CR, whatever this says.
};

struct FileForm {
    FileEncoding encoding = FileEncoding::cp932;
    std::size_t markBytes = 0;        // a byte-order mark at the start, not part of the text
    std::u16string delimiter = u",";  // never empty
    LineEnds lineEnds = LineEnds::crlf;
};

}  // namespace pelka

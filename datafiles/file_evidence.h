// SPDX-License-Identifier: MIT
#pragma once
// How one data file is to be read, decided from its own first bytes over
// what the settings say: a byte-order mark names the encoding, a first line
// of TABs without the settings' delimiter is read at TAB, and lines that end
// in LF alone are read at LF. Each file of a run is decided on its own.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "datafiles/file_form.h"
#include "settings/data_encoding.h"

namespace pelka {

// How many bytes from the start of a file the decision looks at.
inline constexpr std::size_t kFileFormHeadBytes = std::size_t{64} << 10;

enum class ByteOrderMark : unsigned char { none, utf16le, utf8, utf16be };

// What the first bytes showed.
struct FileEvidence {
    ByteOrderMark mark = ByteOrderMark::none;
    bool tabsForDelimiter = false;  // the first line holds TABs and not the settings' delimiter
    bool lfOnly = false;            // lines end in LF, and no CR LF is seen
    bool quotedFields = false;      // a field of the head begins with a quote mark (")
};

struct DecidedForm {
    FileForm form;
    FileEvidence seen;
    DataEncoding setting = DataEncoding::cp932;  // what the settings said
    std::u16string settingDelimiter = u",";      // never empty
    // Why the file is not read at all (UTF-8 text), as a reader's failure
    // says it; empty when it is read.
    std::string refusal;

    bool refused() const { return !refusal.empty(); }
    // Read in the encoding its mark names, which the setting does not.
    bool markOverridesSetting() const;
};

// The reason a UTF-16 file in big-endian order is refused.
inline constexpr std::string_view kBigEndianRefused =
    "UTF-16 BE（ビッグエンディアン）のファイルは読めません。Shift-JIS、UTF-8 または UTF-16 LE で保存し直してください";

// The decision from `head`, the first bytes of the file (kFileFormHeadBytes
// or the whole file), and the settings' encoding and delimiter (empty: ",").
// - FF FE: UTF-16 LE, EF BB BF: UTF-8, whatever the setting says; the mark is
//   not part of the text. FE FF (UTF-16 BE) is refused.
// - Without a mark, the setting's encoding; a value the program does not know
//   is FileEncoding::none, which reads no lines.
// - The delimiter is the setting's, or TAB when the first line holds a TAB
//   and not the setting's delimiter.
// - Lines end at LF (a CR before it dropped) when the head holds an LF and
//   no CR LF; else at CR LF.
DecidedForm decideFileForm(std::string_view head, DataEncoding dataEncoding, std::u16string_view delimiter);

// The same from the first kFileFormHeadBytes of the file at `path`. A file
// that cannot be read decides as an empty one: its reader then says why.
DecidedForm decideFileFormOf(const std::filesystem::path& path, DataEncoding dataEncoding,
                             std::u16string_view delimiter);

// The text of `head` as `form` reads it, its mark left out; a character cut
// by the head's end may be lost or replaced.
std::u16string headText(std::string_view head, const FileForm& form);

}  // namespace pelka

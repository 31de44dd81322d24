#pragma once
// Turns a data file into lines and a line into fields. Knows nothing of what
// the fields mean.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_form.h"
#include "fileio/outcome.h"
#include "settings/data_encoding.h"

namespace pelka {

enum class LineReadStatus { ok, cannotOpen, readError };

// How a read of a data file ended.
using LineReadResult = fileio::Outcome<LineReadStatus>;

// What the user is told first when the case or the incident file cannot be
// read, by a report run or a census alike.
inline constexpr std::u16string_view kPatientFileUnreadable = u"患者データファイルを開くことができませんでした。";
inline constexpr std::u16string_view kIncidentFileUnreadable = u"偶発症データファイルを開くことができませんでした。";

// Streams the lines of a data file, in file order and without their line
// ends, to `onLine`; a line is valid only during its call. The file is read
// and decoded block by block, so memory stays near the size of the lines kept
// by the caller. On readError some lines may already have been delivered:
// the caller must discard them.
// Opening fails (cannotOpen) for an empty path, a missing file, anything but
// a regular file (a FIFO is refused, not waited on), an unreadable file and
// a file that another program holds under an exclusive lock; other readers
// do not keep it out. A file whose size or modification time changed by the
// end of the read is a readError.
// DataEncoding::cp932: lines end only at CR LF, and the text after the last
// CR LF is always a last line (an empty file is one empty line).
// DataEncoding::utf16le: lines end at LF, CR LF or a lone CR; no empty line
// after a final line end; a leading U+FEFF is dropped; an odd last byte is ignored.
// Any other encoding: the file is opened and closed and yields no lines.
LineReadResult forEachLine(const std::filesystem::path& path, DataEncoding dataEncoding,
                           const std::function<void(std::u16string_view)>& onLine);

// The same lines, read as up to `pieces` consecutive pieces of the file cut
// at line ends, each piece on a thread of its own (the first on the calling
// thread). onLine(piece, line) sees the lines of each piece in file order,
// and the lines of all pieces in piece order are exactly those forEachLine
// gives; but pieces are read at the same time, so a call may touch only
// what belongs to its piece. A piece holds at least `minPieceBytes`, so a
// small file is one piece, and a file with too few line ends fewer pieces
// than asked for; the pieces not read have no lines. An exception from
// onLine reaches the caller once every piece has stopped.
using OnPieceLine = std::function<void(std::size_t piece, std::u16string_view line)>;
inline constexpr std::size_t kDataFilePieceBytes = std::size_t{8} << 20;
LineReadResult forEachLineInPieces(const std::filesystem::path& path, DataEncoding dataEncoding, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes = kDataFilePieceBytes);

// The lines of a CP932 file as forEachLineInPieces gives
// them, but as the file's own bytes, undecoded: decoding a line gives that
// line's text exactly, since a CR LF never lies within a character. The
// lines come in runs, in file order within a piece: onLines(piece, lines)
// takes at once the lines that lie whole in one block of the file, up to
// kCp932LineRun of them, so that a std::function is called once a run
// rather than once a line. The lines are valid only during the call.
using OnPieceBytesLines = std::function<void(std::size_t piece, std::span<const std::string_view> lines)>;
inline constexpr std::size_t kCp932LineRun = 4096;
LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, std::size_t pieces,
                                        const OnPieceBytesLines& onLines,
                                        std::size_t minPieceBytes = kDataFilePieceBytes);

// The same reads in the form decided for one file (datafiles/file_evidence.h):
// its encoding, the mark skipped, its line ends. CP932 and UTF-8 lines end
// at CR LF, or with LineEnds::lf at LF with a CR before it dropped (a lone
// CR stays text either way); the text after the last line end is always a
// last line. UTF-16 lines end as with DataEncoding::utf16le. The delimiter
// of the form is for the caller's split. FileEncoding::none yields no lines.
LineReadResult forEachLine(const std::filesystem::path& path, const FileForm& form,
                           const std::function<void(std::u16string_view)>& onLine);
LineReadResult forEachLineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes = kDataFilePieceBytes);
// A FileEncoding::cp932 form only.
LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceBytesLines& onLines,
                                        std::size_t minPieceBytes = kDataFilePieceBytes);

// The size of the blocks in which files are read and decoded. A block is
// read again from the processor's cache while its lines are interpreted:
// with 256 KB a block, a million CP932 cases took some 3–5% less time on
// one core and on two than with 1 MB, UTF-16 files the same; 512 KB gained
// nothing.
inline constexpr std::size_t kDataFileBlockBytes = std::size_t{1} << 18;

// The same line splitting over bytes already in memory, fed to it in blocks
// of `blockBytes` (at least 1); the lines never depend on where blocks end.
void forEachLineOfBytes(std::string_view bytes, DataEncoding dataEncoding,
                        const std::function<void(std::u16string_view)>& onLine,
                        std::size_t blockBytes = kDataFileBlockBytes);
void forEachLineOfBytes(std::string_view bytes, const FileForm& form,
                        const std::function<void(std::u16string_view)>& onLine,
                        std::size_t blockBytes = kDataFileBlockBytes);
// The same CP932 lines as their bytes.
void forEachCp932LineOfBytes(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                             std::size_t blockBytes = kDataFileBlockBytes);

// Splits at every occurrence of `delimiter` (an empty delimiter means ",").
// k delimiters give k + 1 fields; nothing is trimmed or unquoted.
std::vector<std::u16string_view> splitFields(std::u16string_view line, std::u16string_view delimiter = u",");
// Same, reusing `fields` to avoid allocation on hot paths, and keeping at
// most `mostFields` fields: those a full split gives first, the rest of the
// line unsplit, so that a line of millions of delimiters costs no more than
// the columns its reader uses.
void splitFieldsInto(std::u16string_view line, std::u16string_view delimiter, std::vector<std::u16string_view>& fields,
                     std::size_t mostFields = static_cast<std::size_t>(-1));

// The byte of a delimiter at which the CP932 bytes of a line split exactly
// where its text does: one unit below 40 (the comma, the tab), which never
// lies within a two-byte character. Nothing for any other delimiter.
std::optional<char> cp932DelimiterByte(std::u16string_view delimiter);

// The fields of one split CP932 line, made only as they are read: the split
// writes where each field ends, one address a field rather than a view,
// since a case line has some fifty fields and a reader uses about half of
// them. Small enough to pass by value.
class Cp932FieldSpan {
public:
    // `ends` holds count + 1 addresses, as integers: field i runs from one
    // past ends[i], its delimiter, up to ends[i + 1]; so ends[0] is the
    // address one before the line. Addresses rather than offsets spare each
    // read an addition.
    Cp932FieldSpan(const std::uintptr_t* ends, std::size_t count) : ends_(ends), count_(count) {}
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const {
        const std::uintptr_t begin = ends_[i] + 1;
        return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(ends_[i + 1] - begin)};
    }

private:
    const std::uintptr_t* ends_;
    std::size_t count_;
};

// Where splitCp932FieldsInto puts the fields of a line. The room is kept
// from line to line and never shrinks, so that no line pays for clearing it.
class Cp932Fields {
public:
    Cp932FieldSpan view() const { return {ends_.data(), count_}; }
    std::size_t size() const { return count_; }

private:
    friend void splitCp932FieldsInto(std::string_view, char, Cp932Fields&, std::size_t);
    std::vector<std::uintptr_t> ends_;
    std::size_t count_ = 0;
};
// splitFieldsInto on the CP932 bytes of a line, at such a byte: decoding
// each field gives the fields of the line's text.
void splitCp932FieldsInto(std::string_view line, char delimiter, Cp932Fields& fields,
                          std::size_t mostFields = static_cast<std::size_t>(-1));

// Field i, or the empty text when the line has fewer fields.
inline std::u16string_view fieldOrEmpty(std::span<const std::u16string_view> fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::u16string_view();
}
inline std::string_view fieldOrEmpty(std::span<const std::string_view> fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
}
inline std::string_view fieldOrEmpty(Cp932FieldSpan fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
}

}  // namespace pelka

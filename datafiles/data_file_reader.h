// SPDX-License-Identifier: MIT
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

#include "datafiles/field_split.h"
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

// The form in which the settings alone say a file is read: their encoding
// and delimiter, no mark, lines ending at CR LF.
FileForm formOfSettings(DataEncoding dataEncoding, std::u16string_view delimiter = u",");

// Streams the records of a data file, in file order and without their line
// ends, to `onLine`; a record is valid only during its call. A record is a
// line of the file, but a line end within a quoted field (see
// field_split.h) belongs to the field, so that the record goes on past it.
// The file is read and decoded block by block, so memory stays near the
// size of the lines kept by the caller. On readError some lines may already
// have been delivered: the caller must discard them.
// Opening fails (cannotOpen) for an empty path, a missing file, anything but
// a regular file (a FIFO is refused, not waited on), an unreadable file and
// a file that another program holds under an exclusive lock; other readers
// do not keep it out. A file whose size or modification time changed by the
// end of the read is a readError.
// The text starts after the form's markBytes.
// CP932 and UTF-8: lines end at CR LF (LineEnds::crlf; a CR or LF on its own
// is text) or at LF, a CR before it dropped (LineEnds::lf); the text after
// the last line end is always a last line (an empty file is one empty line).
// Bytes that are no character decode to U+FFFD.
// UTF-16 LE: lines end at LF, CR LF or a lone CR; no empty line after a
// final line end; an odd last byte is ignored; without a mark in the form, a
// leading U+FEFF is dropped all the same.
// FileEncoding::none: the file is opened and closed and yields no lines.
LineReadResult forEachLine(const std::filesystem::path& path, const FileForm& form,
                           const std::function<void(std::u16string_view)>& onLine);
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
// Whether a line end lies within quotes is known only once the piece before
// it has been read: when a piece turns out to have begun inside a quoted
// field, onRestart() is called, everything delivered so far is to be
// dropped, and the file is read again as one piece. Without onRestart the
// file is read as one piece from the start.
using OnPieceLine = std::function<void(std::size_t piece, std::u16string_view line)>;
using OnRestart = std::function<void()>;
inline constexpr std::size_t kDataFilePieceBytes = std::size_t{8} << 20;
LineReadResult forEachLineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes = kDataFilePieceBytes,
                                   const OnRestart& onRestart = {});
LineReadResult forEachLineInPieces(const std::filesystem::path& path, DataEncoding dataEncoding, std::size_t pieces,
                                   const OnPieceLine& onLine, std::size_t minPieceBytes = kDataFilePieceBytes,
                                   const OnRestart& onRestart = {});

// The lines of a CP932 file as forEachLineInPieces gives
// them, but as the file's own bytes, undecoded: decoding a line gives that
// line's text exactly, since neither a line end nor a quote mark ever lies
// within a character. The lines come in runs, in file order within a piece:
// onLines(piece, lines) takes at once the lines that lie whole in one block
// of the file, up to kCp932LineRun of them, so that a std::function is
// called once a run rather than once a line. The lines are valid only
// during the call. The form's encoding is taken to be CP932.
using OnPieceBytesLines = std::function<void(std::size_t piece, std::span<const std::string_view> lines)>;
inline constexpr std::size_t kCp932LineRun = 4096;
LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceBytesLines& onLines,
                                        std::size_t minPieceBytes = kDataFilePieceBytes,
                                        const OnRestart& onRestart = {});
// The same, each run with whether it holds no quote mark at all (true for
// the runs of a block that has none), so that its lines' fields can be
// split without looking for one.
using OnPieceCp932Run =
    std::function<void(std::size_t piece, std::span<const std::string_view> lines, bool holdsNoQuote)>;
LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, const FileForm& form, std::size_t pieces,
                                        const OnPieceCp932Run& onRun, std::size_t minPieceBytes = kDataFilePieceBytes,
                                        const OnRestart& onRestart = {});
LineReadResult forEachCp932LineInPieces(const std::filesystem::path& path, std::size_t pieces,
                                        const OnPieceBytesLines& onLines,
                                        std::size_t minPieceBytes = kDataFilePieceBytes,
                                        const OnRestart& onRestart = {});

// The size of the blocks in which files are read and decoded. A block is
// read again from the processor's cache while its lines are interpreted:
// with 256 KB a block, a million CP932 cases took some 3–5% less time on
// one core and on two than with 1 MB, UTF-16 files the same; 512 KB gained
// nothing.
inline constexpr std::size_t kDataFileBlockBytes = std::size_t{1} << 18;

// The same line splitting over bytes already in memory (the whole file, its
// mark included), fed to it in blocks of `blockBytes` (at least 1); the
// lines never depend on where blocks end.
void forEachLineOfBytes(std::string_view bytes, const FileForm& form,
                        const std::function<void(std::u16string_view)>& onLine,
                        std::size_t blockBytes = kDataFileBlockBytes);
void forEachLineOfBytes(std::string_view bytes, DataEncoding dataEncoding,
                        const std::function<void(std::u16string_view)>& onLine,
                        std::size_t blockBytes = kDataFileBlockBytes);
// The same CP932 lines as their bytes.
void forEachCp932LineOfBytes(std::string_view bytes, const FileForm& form,
                             const std::function<void(std::string_view)>& onLine,
                             std::size_t blockBytes = kDataFileBlockBytes);
void forEachCp932LineOfBytes(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                             std::size_t blockBytes = kDataFileBlockBytes);

}  // namespace pelka

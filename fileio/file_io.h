// SPDX-License-Identifier: MIT
#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a
// temporary file beside the target, is flushed to disk and renamed over the
// target only when complete, so a failure at any point leaves the old file as
// it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "fileio/outcome.h"

namespace pelka::fileio {

enum class WriteStatus {
    ok,
    noFileName,      // the path names no file
    notReplaceable,  // a folder, a device, a socket or a file with further names: left as it was
    writeError,      // the system refused or failed the write; the old content is intact
};

using WriteResult = Outcome<WriteStatus>;

// Writes `bytes` as the whole content of `target`, by what the path names:
// - nothing yet, or a regular file of one name: a temporary file in the same
//   folder is renamed over it when complete. A replaced file keeps its mode
//   (without set-user and set-group bits), and its owner and group where the
//   process may set them; a file the user may not write is refused.
// - a symbolic link: the file it leads to is written as above, in that
//   file's folder; the link stays a link.
// - a FIFO or a character device (a terminal, a pipe a program reads): the
//   bytes are written into it, as into standard output.
// - a folder, a regular file with further names (hard links), a block
//   device, a socket: refused as notReplaceable, nothing written.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);
// The same with the content in parts, written one after another: a large
// content is written from the buffers it was made in, never joined first.
using ByteParts = std::span<const std::string_view>;
WriteResult writeFileAtomically(const std::filesystem::path& target, ByteParts content);

// Test seam: while a WriteFaultForTesting lives, its hook is called before
// each block of the temporary file is written with the number of bytes
// written so far; returning false makes that write fail as a full disk would.
// Its end puts back the hook before it, so a failing test cannot leave a fault
// behind for the next. Production code never makes one.
using WriteFaultHook = std::function<bool(std::size_t bytesSoFar)>;
class WriteFaultForTesting {
public:
    explicit WriteFaultForTesting(WriteFaultHook hook);
    ~WriteFaultForTesting();
    WriteFaultForTesting(const WriteFaultForTesting&) = delete;
    WriteFaultForTesting& operator=(const WriteFaultForTesting&) = delete;

private:
    WriteFaultHook previous_;
};

enum class ReadStatus {
    ok,
    missing,     // no file of that name (nor the folder it would be in)
    cannotOpen,  // something is there that cannot be opened for reading
    tooLarge,    // larger than the reader takes
    readError,   // opened, but the read failed or the file changed meanwhile
};

struct ReadResult : Outcome<ReadStatus> {
    std::string bytes;  // the whole file when ok; empty otherwise
};

// Reads a whole regular file, as fileio::InputFile opens it. A path that
// names nothing is missing; a folder, a FIFO, a file held by another program
// or one the user may not read is cannotOpen; a file larger than `mostBytes`
// is tooLarge; a failure after a successful open and a file that changed
// while it was read are readError.
ReadResult readWholeFile(const std::filesystem::path& path,
                         std::uint64_t mostBytes = std::numeric_limits<std::uint64_t>::max());

// A path held as UTF-16 text (as the settings keep it) as a file system path
// and back. A byte of a path that is not part of valid UTF-8 is held as one
// unit U+DC80..U+DCFF and becomes that byte again, so any name survives the
// round trip unchanged.
std::filesystem::path toPath(std::u16string_view text);
// On Windows the text has "\\" for every "/" of the path.
std::u16string fromPath(const std::filesystem::path& path);

}  // namespace pelka::fileio

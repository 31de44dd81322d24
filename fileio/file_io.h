#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a
// temporary file beside the target, is flushed to disk and renamed over the
// target only when complete, so a failure at any point leaves the old file as
// it was.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelka::fileio {

struct WriteResult {
    bool ok = false;
    std::string error;  // UTF-8, for the message shown to the user; empty when ok
    explicit operator bool() const { return ok; }
};

// Writes `bytes` as the whole content of `target`, replacing any old file.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Test seam: when set, called before each block of the temporary file is
// written with the number of bytes written so far; returning false makes that
// write fail as a full disk would. Production code never sets it.
using WriteFaultHook = std::function<bool(std::size_t bytesSoFar)>;
void setWriteFaultHookForTesting(WriteFaultHook hook);

enum class ReadStatus { ok, cannotOpen, readError };

struct ReadResult {
    ReadStatus status = ReadStatus::cannotOpen;
    std::string bytes;
    std::string error;  // UTF-8; empty when ok
};

// Reads a whole regular file. A folder, a missing or unreadable path is
// cannotOpen; a failure after a successful open is readError.
ReadResult readWholeFile(const std::filesystem::path& path);

// A path held as UTF-16 text (as the settings keep it) as a file system path.
std::filesystem::path toPath(std::u16string_view text);
std::u16string fromPath(const std::filesystem::path& path);

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#pragma once
// A file opened for reading: only a regular file, under a shared lock (on
// Windows: shared with readers and writers, as a spreadsheet holds its file),
// with the size and modification time it had when opened, read at any offset
// (by several threads at once). The data files and the settings files are
// read through it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelka::fileio {

class InputFile {
public:
    // Opens without waiting: a FIFO or a device is refused instead of
    // blocking, and so is a file that another program holds under an
    // exclusive lock. Other readers are not kept out.
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return handle_ != kNoHandle; }
    // Why the open failed (UTF-8 Japanese); empty when open.
    const std::string& error() const { return error_; }

    // What kind of failure it was: no file of that name at all (nor the
    // folder it would be in, or a plain file in that folder's place), or any
    // other reason a file there cannot be read (held by another program, no
    // permission, a folder, a device...).
    enum class Failure { none, noSuchFile, other };
    Failure failure() const { return failure_; }

    std::uint64_t size() const { return size_; }

    // Bytes read from `offset` into `block` (0 at the end of the file), or -1
    // on a read error, whose reason for systemErrorText is then in errno.
    long long readAt(std::uint64_t offset, char* block, std::size_t size) const;

    // Reads from `offset` until `size` bytes are in `block`, the file ends or
    // a read fails: the count read, and the reason of a failed read for
    // systemErrorText (0 when none).
    struct Filled {
        std::size_t bytes = 0;
        int error = 0;
    };
    Filled readFully(std::uint64_t offset, char* block, std::size_t size) const;

    // False when the file's size or modification time differ from those at
    // the open: what was read may mix an old and a new state of the file.
    bool unchangedSinceOpen() const;

private:
    void open(const std::filesystem::path& path);
    void fail(std::string error, Failure failure = Failure::other);

    // A file descriptor, or a Windows handle; both systems mark "none" as -1.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    std::uint64_t size_ = 0;
    std::int64_t modifiedSeconds_ = 0;
    std::int64_t modifiedNanoseconds_ = 0;
    std::string error_;
    Failure failure_ = Failure::none;
};

// The text shown when a file changed while it was read.
inline constexpr std::string_view kChangedWhileReading = "読み込み中にファイルが変更されました";

}  // namespace pelka::fileio

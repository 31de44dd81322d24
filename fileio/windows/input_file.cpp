// SPDX-License-Identifier: MIT
#include "fileio/input_file.h"

#include <algorithm>
#include <cerrno>

#include <windows.h>

#include "fileio/system_error_text.h"
#include "fileio/windows/long_paths.h"
#include "fileio/windows/windows_files.h"

namespace pelka::fileio {
namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr std::string_view kNotRegular = "パイプや装置など、通常のファイルではありません";
// Only a program that shares no reading at all keeps a reader out.
constexpr std::string_view kCloseTheOtherProgram = "。Excel などで開いている場合は、閉じてからもう一度お試しください";

struct Stamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// The size and last write time of an open file; the time in seconds and
// nanoseconds since 1601, as the system keeps it in steps of 100 ns.
bool stampOf(HANDLE file, Stamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return false;
    stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const std::uint64_t ticks =
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    stamp.seconds = static_cast<std::int64_t>(ticks / 10'000'000);
    stamp.nanoseconds = static_cast<std::int64_t>(ticks % 10'000'000) * 100;
    return true;
}

}  // namespace

void InputFile::open(const std::filesystem::path& path) {
    if (path.empty()) return fail("ファイル名が指定されていません");
    // Shared with readers, writers and deleters: a spreadsheet that has the
    // export open holds it open for writing, and must not keep the run out.
    // What is read stays whole all the same: a write in place changes the
    // size or the time, which the check after the read finds; a save that
    // replaces the file by renaming leaves this handle on the old content.
    // A program that shares nothing keeps us out for a moment only when it
    // is a save of ours. Opened without waiting for data, so a pipe or a
    // device is refused below, not waited on.
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool opened = retryWhileInUse([&] {
        file = ::CreateFileW(longPathForm(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    if (!opened) {
        const DWORD error = ::GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return fail(systemErrorText(static_cast<int>(error)) + std::string(kCloseTheOtherProgram));
        return fail(systemErrorText(static_cast<int>(error)), missing ? Failure::noSuchFile : Failure::other);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    if (::GetFileType(file) != FILE_TYPE_DISK) return fail(std::string(kNotRegular));
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return fail(lastErrorText());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(std::string(kFolderNotFileText));
    Stamp stamp;
    if (!stampOf(file, stamp)) return fail(lastErrorText());
    size_ = stamp.size;
    modifiedSeconds_ = stamp.seconds;
    modifiedNanoseconds_ = stamp.nanoseconds;
}

InputFile::~InputFile() {
    if (isOpen()) ::CloseHandle(handleOf(handle_));
}

void InputFile::fail(std::string error, Failure failure) {
    if (isOpen()) ::CloseHandle(handleOf(handle_));
    handle_ = kNoHandle;
    error_ = std::move(error);
    failure_ = failure;
}

// Positioned reads on one handle may come from several threads at once: each
// names its own offset, and the system serialises them on the handle.
long long InputFile::readAt(std::uint64_t offset, char* block, std::size_t size) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(size, kMostBytesPerCall));
    if (::ReadFile(handleOf(handle_), block, wanted, &read, &at)) return read;
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = static_cast<int>(error);
    return -1;
}

bool InputFile::unchangedSinceOpen() const {
    Stamp now;
    return stampOf(handleOf(handle_), now) && now.size == size_ && now.seconds == modifiedSeconds_ &&
           now.nanoseconds == modifiedNanoseconds_;
}

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#pragma once
// Test support for what each system spells its own way: another program
// holding a file, and a path that names no regular file.

#include <cstdint>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelka::test_support {

// A file held open by someone else for as long as the object lives: a reader
// (a shared lock on POSIX; read access shared with readers on Windows) or a
// writer (an exclusive lock; write access on Windows).
class HeldFile {
public:
    enum class As { reader, writer };
    HeldFile(const std::filesystem::path& file, As as) {
#ifdef _WIN32
        handle_ = ::CreateFileW(file.c_str(), as == As::reader ? GENERIC_READ : GENERIC_WRITE,
                                as == As::reader ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ok_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ok_ = fd_ >= 0 && ::flock(fd_, (as == As::reader ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
#endif
    }
    ~HeldFile() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool ok() const { return ok_; }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool ok_ = false;
};

// A path in `folder` that opens as no regular file: a FIFO on POSIX, the NUL
// device on Windows. Empty when it cannot be made.
inline std::filesystem::path nonRegularFileIn(const std::filesystem::path& folder) {
#ifdef _WIN32
    (void)folder;
    return "NUL";
#else
    const std::filesystem::path fifo = folder / "pipe";
    return ::mkfifo(fifo.c_str(), 0600) == 0 ? fifo : std::filesystem::path();
#endif
}

// Makes `file` a sparse file of `bytes`, holding no data: false when the
// system refuses.
inline bool makeSparseFile(const std::filesystem::path& file, std::uint64_t bytes) {
#ifdef _WIN32
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    ::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(bytes);
    const bool ok = ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
    ::CloseHandle(handle);
    return ok;
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    return ok;
#endif
}

}  // namespace pelka::test_support

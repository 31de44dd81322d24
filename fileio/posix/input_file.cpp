// SPDX-License-Identifier: MIT
#include "fileio/input_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/system_error_text.h"

namespace pelka::fileio {
namespace {

int descriptorOf(std::intptr_t handle) { return static_cast<int>(handle); }

constexpr std::string_view kNotRegular = "パイプや装置など、通常のファイルではありません";

}  // namespace

void InputFile::open(const std::filesystem::path& path) {
    if (path.empty()) return fail("ファイル名が指定されていません");
    // O_NONBLOCK only for the open itself: a FIFO without a writer would
    // otherwise wait forever before the check below could refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // ENOTDIR: a part of the path that should be a folder is a plain file.
    if (fd < 0) {
        const int error = errno;
        const bool missing = error == ENOENT || error == ENOTDIR;
        return fail(systemErrorText(error), missing ? Failure::noSuchFile : Failure::other);
    }
    handle_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(systemErrorText(errno));
    if (S_ISDIR(info.st_mode)) return fail(systemErrorText(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(std::string(kNotRegular));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(systemErrorText(errno));
    // A program writing the file under an exclusive lock keeps us out;
    // other readers do not, and file systems without locks are read as they are.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fail(systemErrorText(EWOULDBLOCK));
    size_ = static_cast<std::uint64_t>(info.st_size);
    modifiedSeconds_ = info.st_mtim.tv_sec;
    modifiedNanoseconds_ = info.st_mtim.tv_nsec;
}

InputFile::~InputFile() {
    if (isOpen()) ::close(descriptorOf(handle_));
}

void InputFile::fail(std::string error, Failure failure) {
    if (isOpen()) ::close(descriptorOf(handle_));
    handle_ = kNoHandle;
    error_ = std::move(error);
    failure_ = failure;
}

long long InputFile::readAt(std::uint64_t offset, char* block, std::size_t size) const {
    for (;;) {
        const ssize_t n = ::pread(descriptorOf(handle_), block, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool InputFile::unchangedSinceOpen() const {
    struct stat info {};
    return ::fstat(descriptorOf(handle_), &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size_ &&
           info.st_mtim.tv_sec == modifiedSeconds_ && info.st_mtim.tv_nsec == modifiedNanoseconds_;
}

}  // namespace pelka::fileio

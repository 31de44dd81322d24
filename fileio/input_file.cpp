#include "fileio/input_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/system_error_text.h"

namespace pelka::fileio {
namespace {

constexpr std::string_view kNotRegular = "パイプや装置など、通常のファイルではありません";

}  // namespace

InputFile::InputFile(const std::filesystem::path& path) { open(path); }

void InputFile::open(const std::filesystem::path& path) {
    if (path.empty()) return fail("ファイル名が指定されていません");
    // O_NONBLOCK only for the open itself: a FIFO without a writer would
    // otherwise wait forever before the check below could refuse it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return fail(systemErrorText(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return fail(systemErrorText(errno));
    if (S_ISDIR(info.st_mode)) return fail(systemErrorText(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(std::string(kNotRegular));
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(systemErrorText(errno));
    // A program writing the file under an exclusive lock keeps us out;
    // other readers do not, and file systems without locks are read as they are.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fail(systemErrorText(EWOULDBLOCK));
    size_ = static_cast<std::uint64_t>(info.st_size);
    modifiedSeconds_ = info.st_mtim.tv_sec;
    modifiedNanoseconds_ = info.st_mtim.tv_nsec;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void InputFile::fail(std::string error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    error_ = std::move(error);
}

long long InputFile::readAt(std::uint64_t offset, char* block, std::size_t size) const {
    for (;;) {
        const ssize_t n = ::pread(fd_, block, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

InputFile::Filled InputFile::readFully(std::uint64_t offset, char* block, std::size_t size) const {
    Filled filled;
    while (filled.bytes < size) {
        const long long n = readAt(offset + filled.bytes, block + filled.bytes, size - filled.bytes);
        if (n < 0) filled.error = errno;
        if (n <= 0) break;
        filled.bytes += static_cast<std::size_t>(n);
    }
    return filled;
}

bool InputFile::unchangedSinceOpen() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size_ &&
           info.st_mtim.tv_sec == modifiedSeconds_ && info.st_mtim.tv_nsec == modifiedNanoseconds_;
}

}  // namespace pelka::fileio

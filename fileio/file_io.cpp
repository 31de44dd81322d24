#include "fileio/file_io.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/system_error_text.h"
#include "text/cp932.h"

namespace pelka::fileio {
namespace {

WriteFaultHook& faultHook() {
    static WriteFaultHook hook;
    return hook;
}

std::string systemError(const char* what, int error) { return std::string(what) + "（" + systemErrorText(error) + "）"; }

WriteResult failure(std::string error) { return WriteResult{false, std::move(error)}; }

// Retries short writes and interruptions; consults the test hook per block.
bool writeAll(int fd, std::string_view bytes, int& error) {
    constexpr std::size_t kBlock = 1 << 20;
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (faultHook() && !faultHook()(done)) {
            error = ENOSPC;
            return false;
        }
        const std::size_t chunk = std::min(kBlock, bytes.size() - done);
        const ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file gets the mode a plain create would give; a replaced file keeps its own.
mode_t modeForReplacement(const std::filesystem::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // durability of the rename is best effort; the data itself is synced
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void setWriteFaultHookForTesting(WriteFaultHook hook) { faultHook() = std::move(hook); }

WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    if (target.empty() || !target.has_filename()) return failure("ファイル名が指定されていません");
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) return failure(systemErrorText(EISDIR));

    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return failure(systemError("フォルダーにファイルを作成できません", errno));
    const std::filesystem::path temp(pattern);

    int error = 0;
    bool ok = writeAll(fd, bytes, error);
    if (ok && ::fchmod(fd, modeForReplacement(target)) != 0) ok = false, error = errno;
    if (ok && ::fsync(fd) != 0) ok = false, error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return failure(systemError("ファイルを書き込めません", error));
    }
    syncFolder(folder);
    return WriteResult{true, {}};
}

ReadResult readWholeFile(const std::filesystem::path& path) {
    ReadResult result;
    if (path.empty()) {
        result.error = "ファイル名が指定されていません";
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemError("開けません", errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? systemError("開けません", EISDIR) : "通常のファイルではありません";
        ::close(fd);
        return result;
    }
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::readError;
            result.error = systemError("読み込みに失敗しました", errno);
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        result.bytes.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::ok;
    return result;
}

std::filesystem::path toPath(std::u16string_view text) { return std::filesystem::path(text::toUtf8(text)); }

std::u16string fromPath(const std::filesystem::path& path) { return text::fromUtf8(path.string()); }

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#include "fileio/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include "fileio/safe_replace.h"
#include "fileio/system_error_text.h"

namespace pelka::fileio {
namespace {

// The file creation mask can only be read by setting it. Reading it once
// here, before main and so before any thread, keeps a save on one thread
// from ever changing it under a file another thread creates.
const mode_t kCreationMask = [] {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}();

constexpr int kMostLinkHops = 40;

std::string systemError(const char* what, int error) {
    return std::string(what) + "（" + systemErrorText(error) + "）";
}

WriteResult failure(WriteStatus status, std::string message) { return WriteResult{status, std::move(message)}; }
WriteResult writeFailure(int error) {
    return failure(WriteStatus::writeError, systemError("ファイルを書き込めません", error));
}

// How much of a temporary file is written before the system is asked to
// start putting it on disk.
constexpr std::size_t kWritebackBytes = std::size_t{4} << 20;

// Starts putting the bytes written since `from` on disk without waiting for
// them, so that the disk works while the rest is written and the closing
// fsync finds little left: of a report of 47 MB on this project's virtual
// machine, the writes and the fsync took about 30 ms (half of it the fsync)
// before and take about 17 ms (4 ms the fsync) this way. Only a hint: the
// fsync still decides.
void startWriteback(int fd, std::size_t from, std::size_t to) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)from, (void)to;
#endif
}

// Retries short writes and interruptions; consults the test hook per block
// with the bytes of all parts written so far. A temporary file (`toDisk`)
// goes to disk as it is written.
bool writeAll(int fd, ByteParts content, bool toDisk, int& error) {
    std::size_t before = 0;       // the bytes of the parts written
    std::size_t writtenBack = 0;  // where the last writeback started from
    for (const std::string_view bytes : content) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (!writeFaultAllows(before + done)) {
                error = ENOSPC;
                return false;
            }
            const std::size_t chunk = std::min(kWriteBlockBytes, bytes.size() - done);
            const ssize_t n = ::write(fd, bytes.data() + done, chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            done += static_cast<std::size_t>(n);
            if (toDisk && before + done - writtenBack >= kWritebackBytes) {
                startWriteback(fd, writtenBack, before + done);
                writtenBack = before + done;
            }
        }
        before += bytes.size();
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // durability of the rename is best effort; the data itself is synced
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// What a target path leads to once its symbolic links are followed.
struct Destination {
    std::filesystem::path file;  // the name to write, links followed
    bool exists = false;
    struct stat info {};
    int error = 0;  // when the path could not be followed
};

Destination follow(std::filesystem::path path) {
    Destination d;
    for (int hop = 0; hop <= kMostLinkHops; ++hop) {
        d.file = path;
        if (::lstat(path.c_str(), &d.info) != 0) {
            if (errno != ENOENT) d.error = errno;
            return d;  // a name not yet taken: the new file goes there
        }
        if (!S_ISLNK(d.info.st_mode)) {
            d.exists = true;
            return d;
        }
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) {
            d.error = ec.value();
            return d;
        }
        path = link.is_absolute() || !path.has_parent_path() ? link : path.parent_path() / link;
    }
    d.error = ELOOP;
    return d;
}

// How far a file time lies before `now`, in whole seconds.
std::int64_t secondsBefore(const struct timespec& now, const struct timespec& then) {
    return static_cast<std::int64_t>(now.tv_sec) - static_cast<std::int64_t>(then.tv_sec) -
           (now.tv_nsec < then.tv_nsec ? 1 : 0);
}

// Removes temporary files of saves that ended without finishing. A
// temporary file is taken only when it is stale (see isStaleTemporary)
// and no save holds its exclusive lock; `own` is this save's temporary file,
// just created, whose modification time is the folder's own "now", so that
// a file server whose clock differs from this computer's judges the same.
// The age is asked first: a lock taken on a fresh file that is renamed at
// that moment would keep a reader out of the file it has become.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& own,
                            const struct timespec& now) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& candidate = it->path();
        if (!isOurTemporaryName(std::string_view(candidate.filename().native())) || candidate == own) continue;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat info {};
        struct stat named {};
        // Removed by its name only while the name still leads to the file
        // that was judged.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            isStaleTemporary(secondsBefore(now, info.st_mtim)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(candidate.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

// The owner and group of the file being replaced, as far as this process
// may give them (a user may only pass on a group of their own).
void takeOverOwner(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

WriteResult replaceRegularFile(const Destination& d, ByteParts content) {
    const std::filesystem::path folder = folderOf(d.file);
    std::string pattern = (folder / (std::string(kTempPrefix) + "XXXXXX" + std::string(kTempSuffix))).native();
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0) return failure(WriteStatus::writeError, systemError("フォルダーにファイルを作成できません", errno));
    // Marks the save as in progress for a save that outlasts the age of a
    // stale temporary file; see removeStaleTemporaries.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const std::filesystem::path temp(pattern);
    if (struct stat own{}; ::fstat(fd, &own) == 0) removeStaleTemporaries(folder, temp, own.st_mtim);

    int error = 0;
    bool ok = writeAll(fd, content, true, error);
    if (ok && d.exists) takeOverOwner(fd, d.info);
    // Set after the owner, whose change would clear them; set-user and
    // set-group bits are never passed on to a report or settings file.
    const mode_t mode = d.exists ? (d.info.st_mode & 0777) : (0666 & ~kCreationMask);
    if (ok && ::fchmod(fd, mode) != 0) ok = false, error = errno;
    if (ok && ::fsync(fd) != 0) ok = false, error = errno;
    // Let go before the rename: a reader that comes the moment the file
    // has its name finds it free. Written a moment ago, it is no stale
    // temporary file to another save meanwhile.
    ::flock(fd, LOCK_UN);
    if (ok && ::rename(temp.c_str(), d.file.c_str()) != 0) ok = false, error = errno;
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);
    if (!ok) return writeFailure(error);
    syncFolder(folder);
    return WriteResult{};
}

// A FIFO or a character device takes the bytes as they come; there is
// nothing to replace. A FIFO that no program reads is refused at once.
WriteResult writeIntoStream(const std::filesystem::path& file, ByteParts content) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return writeFailure(errno);
    int error = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (!ok) error = errno;
    if (ok) ok = writeAll(fd, content, false, error);
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (!ok) return writeFailure(error);
    return WriteResult{};
}

// A file the user may not write is refused as opening it for writing would
// refuse it, although the rename itself needs only the folder's permission.
bool mayWrite(const std::filesystem::path& file, int& error) {
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return true;
    error = errno;
    return false;
}

// True when `target`, links followed by the system, is a FIFO or a character
// device. Asked of the system first, since links such as /dev/stdout lead
// through /proc to a pipe that has no name a path could follow.
bool isStream(const std::filesystem::path& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

}  // namespace

WriteResult writeFileAtomically(const std::filesystem::path& target, ByteParts content) {
    if (target.empty() || !target.has_filename())
        return failure(WriteStatus::noFileName, "ファイル名が指定されていません");
    if (isStream(target)) return writeIntoStream(target, content);
    const Destination d = follow(target);
    if (d.error != 0) return writeFailure(d.error);
    if (!d.exists) return replaceRegularFile(d, content);
    const mode_t kind = d.info.st_mode & S_IFMT;
    if (kind == S_IFDIR) return failure(WriteStatus::notReplaceable, systemErrorText(EISDIR));
    if (kind != S_IFREG) return failure(WriteStatus::notReplaceable, "装置やソケットには書き込めません");
    if (d.info.st_nlink > 1)
        return failure(WriteStatus::notReplaceable,
                       "ほかの名前（ハードリンク）からも使われているファイルのため置き換えられません");
    if (int error = 0; !mayWrite(d.file, error)) return writeFailure(error);
    return replaceRegularFile(d, content);
}

std::filesystem::path toPath(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(3 * text.size());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes.push_back(static_cast<char>(c - 0xDC00));  // a byte that was not UTF-8
            continue;
        }
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        char encoded[4];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, c);
        bytes.append(encoded, length);
    }
    return std::filesystem::path(std::move(bytes));
}

std::u16string fromPath(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes.data(), i, bytes.size(), c);
        if (c < 0) {
            i = start + 1;
            text.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[start])));
            continue;
        }
        if (c <= 0xFFFF) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            text.push_back(static_cast<char16_t>(U16_LEAD(c)));
            text.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return text;
}

}  // namespace pelka::fileio

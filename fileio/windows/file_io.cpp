// SPDX-License-Identifier: MIT
#include "fileio/file_io.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <windows.h>

#include "fileio/safe_replace.h"
#include "fileio/system_error_text.h"
#include "fileio/windows/long_paths.h"
#include "fileio/windows/windows_files.h"
#include "fileio/windows_file_names.h"

namespace pelka::fileio {
namespace {

WriteResult failure(WriteStatus status, std::string message) { return WriteResult{status, std::move(message)}; }
WriteResult writeFailure(int error) {
    return failure(WriteStatus::writeError, "ファイルを書き込めません（" + systemErrorText(error) + "）");
}
WriteResult written() { return WriteResult{}; }

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A file time as the system keeps it: 100 ns steps since 1601.
std::int64_t ticksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Removes temporary files of saves that ended without finishing. A
// temporary file is taken only when it is stale (see isStaleTemporary) and
// no save holds it: a save holds its own open for writing until just before
// the rename, so one that can be opened for deletion with no sharing at all
// belongs to no save. `now` is the last write time of this save's own
// temporary file, just created: the folder's own clock, so that a file
// server whose clock differs from this computer's judges the same. The age
// is asked through a handle that hinders nothing; only a stale file is
// opened without sharing, since that handle would make the rename of a
// fresh one fail. It goes when that handle is closed.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& own, std::int64_t now) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& candidate = it->path();
        if (!isOurTemporaryName(std::wstring_view(candidate.filename().native())) || candidate == own) continue;
        BY_HANDLE_FILE_INFORMATION info;
        {
            const OwnedHandle look(::CreateFileW(candidate.c_str(), FILE_READ_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!look.isOpen() || ::GetFileType(look.get()) != FILE_TYPE_DISK ||
                !::GetFileInformationByHandle(look.get(), &info))
                continue;
        }
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (!isStaleTemporary((now - ticksOf(info.ftLastWriteTime)) / 10'000'000)) continue;
        const OwnedHandle stale(::CreateFileW(candidate.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION held;
        if (!stale.isOpen() || !::GetFileInformationByHandle(stale.get(), &held) || !sameFile(held, info)) continue;
        FILE_DISPOSITION_INFO disposition{TRUE};
        ::SetFileInformationByHandle(stale.get(), FileDispositionInfo, &disposition, sizeof disposition);
    }
}

// A new temporary file in `folder`, open for writing and shared with no one,
// so that no other program opens it while it is written and no other save
// takes it for stale; see removeStaleTemporaries.
HANDLE createTemporary(const std::filesystem::path& folder, std::filesystem::path& temp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kTempPrefix);
        for (std::size_t i = 0; i < kTempRandomLength; ++i) name += kLetters[pick(random)];
        name += kTempSuffix;
        temp = folder / name;
        const HANDLE file =
            ::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Consults the test hook per block with the bytes of all parts written so far.
bool writeTemporary(HANDLE file, ByteParts content) {
    std::size_t before = 0;  // the bytes of the parts written
    for (const std::string_view bytes : content) {
        for (std::size_t done = 0; done < bytes.size();) {
            if (!writeFaultAllows(before + done)) {
                ::SetLastError(ERROR_DISK_FULL);
                return false;
            }
            const std::size_t chunk = std::min(kWriteBlockBytes, bytes.size() - done);
            if (!writeAllTo(file, bytes.substr(done, chunk))) return false;
            done += chunk;
        }
        before += bytes.size();
    }
    return true;
}

// A hidden file stays hidden when it is replaced: the temporary file that
// takes its name gets the mark before the rename.
bool keepHiddenMark(const std::filesystem::path& file, HANDLE temporary) {
    const DWORD old = ::GetFileAttributesW(file.c_str());
    if (old == INVALID_FILE_ATTRIBUTES || !(old & FILE_ATTRIBUTE_HIDDEN)) return true;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
    return ::SetFileInformationByHandle(temporary, FileBasicInfo, &basic, sizeof basic);
}

// The new content goes to a temporary file beside `file`, reaches the disk,
// and is renamed over `file` once closed: a handle still open for writing
// after the rename would keep every reader out of the file it has become.
// Written a moment ago, the closed file is no stale temporary file to
// another save meanwhile.
WriteResult replaceRegularFile(const std::filesystem::path& file, ByteParts content) {
    const std::filesystem::path folder = folderOf(file);
    std::filesystem::path temp;
    {
        const OwnedHandle handle(createTemporary(folder, temp));
        if (!handle.isOpen())
            return failure(WriteStatus::writeError, "フォルダーにファイルを作成できません（" + lastErrorText() + "）");
        if (BY_HANDLE_FILE_INFORMATION own; ::GetFileInformationByHandle(handle.get(), &own))
            removeStaleTemporaries(folder, temp, ticksOf(own.ftLastWriteTime));
        if (!writeTemporary(handle.get(), content) || !keepHiddenMark(file, handle.get()) ||
            !::FlushFileBuffers(handle.get())) {
            const int error = lastError();
            FILE_DISPOSITION_INFO disposition{TRUE};
            ::SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition);
            return writeFailure(error);
        }
    }
    // A reader of ours holding `file` that moment lets go at once.
    if (retryWhileInUse(
            [&] {
                return ::MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                       0;
            },
            ERROR_ACCESS_DENIED))
        return written();
    const int error = lastError();
    ::DeleteFileW(temp.c_str());
    return writeFailure(error);
}

// A console, the NUL device or a pipe takes the bytes as they come; there is
// nothing to replace.
WriteResult writeIntoStream(HANDLE stream, ByteParts content) {
    for (const std::string_view bytes : content) {
        if (!writeAllTo(stream, bytes)) return writeFailure(lastError());
    }
    return written();
}

// The file a symbolic link leads to, so that the link stays a link and the
// file it names gets the content.
std::filesystem::path linkTarget(HANDLE file, const std::filesystem::path& link) {
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return link;
        if (length < target.size()) {
            target.resize(length);
            return std::filesystem::path(target);
        }
        target.resize(length);
    }
}

}  // namespace

WriteResult writeFileAtomically(const std::filesystem::path& given, ByteParts content) {
    if (given.empty() || !given.has_filename())
        return failure(WriteStatus::noFileName, "ファイル名が指定されていません");
    if (std::optional<std::string> refusal = windowsFileNameRefusal(fromPath(given.filename())))
        return failure(WriteStatus::notReplaceable, std::move(*refusal));
    const std::filesystem::path target = longPathForm(given);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failure(WriteStatus::notReplaceable, std::string(kFolderNotFileText));
    // Asked of the attribute itself: an administrator may open such a file
    // for writing, yet its owner marked it as not to be changed.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return failure(WriteStatus::writeError, std::string(kReadOnlyFileText));
    std::filesystem::path file = target;
    {
        // Opening what is there for writing changes nothing yet; it tells a
        // device or pipe from a file, and refuses a file that is read-only,
        // that the user may not write or that another program keeps from
        // writers (a report still open in a spreadsheet) before anything is
        // written. It is closed before the rename, which it would hinder. A
        // reader of ours holding the file that moment lets go at once.
        HANDLE opened = INVALID_HANDLE_VALUE;
        retryWhileInUse([&] {
            opened =
                ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return opened != INVALID_HANDLE_VALUE;
        });
        const OwnedHandle existing(opened);
        if (!existing.isOpen()) {
            const int error = lastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return replaceRegularFile(file, content);
            return writeFailure(error);
        }
        const DWORD type = ::GetFileType(existing.get());
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return writeIntoStream(existing.get(), content);
        BY_HANDLE_FILE_INFORMATION info;
        if (type != FILE_TYPE_DISK || !::GetFileInformationByHandle(existing.get(), &info))
            return failure(WriteStatus::notReplaceable, "装置やソケットには書き込めません");
        if (info.nNumberOfLinks > 1)
            return failure(WriteStatus::notReplaceable,
                           "ほかの名前（ハードリンク）からも使われているファイルのため置き換えられません");
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            file = linkTarget(existing.get(), target);
    }
    return replaceRegularFile(file, content);
}

// Windows keeps file names as UTF-16, as the settings do: the units pass
// unchanged either way, unpaired surrogates too.
std::filesystem::path toPath(std::u16string_view text) {
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

// The text of a path is what a Windows user reads and the older program's
// settings files hold: with "\" only, never "/".
std::u16string fromPath(const std::filesystem::path& path) {
    const std::wstring& units = path.native();
    std::u16string text(units.begin(), units.end());
    std::replace(text.begin(), text.end(), u'/', u'\\');
    return text;
}

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#include "ui/settings_backup.h"

#include <system_error>

#include "fileio/file_io.h"
#include "fileio/system_error_text.h"

namespace pelka {
namespace {

// A damaged file larger than this is never compared byte for byte with the
// older backups; a settings file that size is refused unread anyway.
constexpr std::uintmax_t kMostComparedBytes = std::uintmax_t{16} << 20;

std::filesystem::path backupName(const std::filesystem::path& file, std::string_view stamp, int attempt) {
    std::filesystem::path name = file;
    name += ".damaged-";
    name += std::string(stamp);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name;
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(a, ec);
    if (ec || size > kMostComparedBytes || std::filesystem::file_size(b, ec) != size || ec) return false;
    const fileio::ReadResult first = fileio::readWholeFile(a, kMostComparedBytes);
    const fileio::ReadResult second = fileio::readWholeFile(b, kMostComparedBytes);
    return first.status == fileio::ReadStatus::ok && second.status == fileio::ReadStatus::ok &&
           first.bytes == second.bytes;
}

// An older backup holding exactly the bytes of `file`, if there is one.
std::filesystem::path identicalBackup(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".damaged-";
    std::error_code ec;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix) && sameBytes(file, it->path())) return it->path();
    }
    return {};
}

BackupResult failed(const std::error_code& error) {
    BackupResult result;
    result.status = BackupStatus::moveFailed;
    result.message = fileio::systemErrorText(error.value());
    return result;
}

BackupResult movedTo(const std::filesystem::path& backup) {
    BackupResult result;
    result.backup = backup;
    return result;
}

// The file a name leads to once its symbolic links are followed, as a save
// follows them; the name itself when it is no link.
std::filesystem::path linkedFile(std::filesystem::path name, std::error_code& error) {
    constexpr int kMostLinkHops = 40;
    for (int hop = 0; hop <= kMostLinkHops; ++hop) {
        if (!std::filesystem::is_symlink(name, error) || error) return name;
        const std::filesystem::path link = std::filesystem::read_symlink(name, error);
        if (error) return name;
        name = link.is_absolute() || !name.has_parent_path() ? link : name.parent_path() / link;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return name;
}

}  // namespace

// A link stays where it is, so that the next save writes through it as every
// save does; the damaged file it leads to is what is moved aside.
BackupResult backUpDamagedFile(const std::filesystem::path& name, std::string_view stamp) {
    std::error_code error;
    const std::filesystem::path file = linkedFile(name, error);
    if (error) return failed(error);
    if (!std::filesystem::is_regular_file(file, error))
        return failed(error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    // The same damaged bytes already kept: one backup is enough.
    if (const std::filesystem::path older = identicalBackup(file); !older.empty()) {
        std::filesystem::remove(file, error);
        return error ? failed(error) : movedTo(older);
    }
    // Bounded, so that a folder full of old backups cannot keep the start waiting.
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::filesystem::path candidate = backupName(file, stamp, attempt);
        // A second name, then the first one dropped: the file moves without
        // a copy, and a taken name is never replaced.
        std::filesystem::create_hard_link(file, candidate, error);
        if (error == std::errc::file_exists) continue;
        if (error) {
            // A file system without hard links: a rename, after making sure the name is free.
            if (std::filesystem::exists(candidate)) continue;
            std::filesystem::rename(file, candidate, error);
            return error ? failed(error) : movedTo(candidate);
        }
        std::filesystem::remove(file, error);
        return movedTo(candidate);
    }
    BackupResult result;
    result.status = BackupStatus::noFreeName;
    result.message = "控えの名前がすべて使われています";
    return result;
}

}  // namespace pelka

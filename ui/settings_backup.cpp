#include "ui/settings_backup.h"

#include <system_error>

#include "fileio/system_error_text.h"

namespace pelka {
namespace {

std::filesystem::path backupName(const std::filesystem::path& file, std::string_view stamp, int attempt) {
    std::filesystem::path name = file;
    name += ".damaged-";
    name += std::string(stamp);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name;
}

}  // namespace

BackupResult backUpDamagedFile(const std::filesystem::path& file, std::string_view stamp) {
    // Bounded, so that a folder full of old backups cannot keep the start waiting.
    constexpr int kAttempts = 100;
    BackupResult result;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::filesystem::path candidate = backupName(file, stamp, attempt);
        std::error_code error;
        // copy_options::none fails on an existing target instead of replacing it.
        if (std::filesystem::copy_file(file, candidate, std::filesystem::copy_options::none, error)) {
            result.ok = true;
            result.backup = candidate;
            return result;
        }
        if (error != std::errc::file_exists) {
            result.error = fileio::systemErrorText(error.value());
            return result;
        }
    }
    result.error = "控えの名前がすべて使われています";
    return result;
}

}  // namespace pelka

#pragma once
// Keeping a damaged settings file before the program can overwrite it.

#include <filesystem>
#include <string>
#include <string_view>

namespace pelka {

struct BackupResult {
    bool ok = false;
    std::filesystem::path backup;  // where the damaged file now is, when ok
    std::string error;             // UTF-8 Japanese, the reason, when not ok
};

// Moves `file` to "<file>.damaged-<stamp>" beside it: renamed, never copied,
// so that a huge damaged file costs no room and is kept only once. An older
// backup is never replaced: a taken name gets "-2", "-3"... appended. When an
// older backup holds the very same bytes, `file` is removed and that backup
// is the one named.
BackupResult backUpDamagedFile(const std::filesystem::path& file, std::string_view stamp);

}  // namespace pelka

#pragma once
// Keeping a damaged settings file before the program can overwrite it.

#include <filesystem>
#include <string>
#include <string_view>

namespace pelka {

struct BackupResult {
    bool ok = false;
    std::filesystem::path backup;  // where the copy went, when ok
    std::string error;             // UTF-8, the system's reason, when not ok
};

// Copies `file` to "<file>.damaged-<stamp>" beside it. An older backup is
// never replaced: a taken name gets "-2", "-3"... appended.
BackupResult backUpDamagedFile(const std::filesystem::path& file, std::string_view stamp);

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// Keeping a damaged settings file before the program can overwrite it.

#include <filesystem>
#include <string>
#include <string_view>

#include "fileio/outcome.h"

namespace pelka {

enum class BackupStatus {
    ok,
    moveFailed,  // the system refused to move or remove the file
    noFreeName,  // every numbered backup name is taken
};

struct BackupResult : fileio::Outcome<BackupStatus> {
    std::filesystem::path backup;  // where the damaged file now is, when ok
};

// Moves `file` to "<file>.damaged-<stamp>" beside it: renamed, never copied,
// so that a huge damaged file costs no room and is kept only once. An older
// backup is never replaced: a taken name gets "-2", "-3"... appended. When an
// older backup holds the very same bytes, `file` is removed and that backup
// is the one named. A symbolic link stays: the file it leads to is moved
// aside beside that file.
BackupResult backUpDamagedFile(const std::filesystem::path& file, std::string_view stamp);

}  // namespace pelka

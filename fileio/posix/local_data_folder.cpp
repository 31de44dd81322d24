// SPDX-License-Identifier: MIT
#include "fileio/local_data_folder.h"

#include <cstdlib>

namespace pelka::fileio {

std::filesystem::path localApplicationDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the base directory rules and is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return std::filesystem::path(dataHome);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".local" / "share";
    return {};
}

std::string_view localDataFolderVariable() { return "HOME"; }

}  // namespace pelka::fileio

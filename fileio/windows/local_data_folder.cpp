// SPDX-License-Identifier: MIT
#include "fileio/local_data_folder.h"

#include <cstdlib>

namespace pelka::fileio {

// Gives an empty path when LOCALAPPDATA is unset or set to an empty string, so callers test only
// for an empty result.
std::filesystem::path localApplicationDataFolder() {
    const wchar_t* folder = _wgetenv(L"LOCALAPPDATA");
    if (folder != nullptr && *folder != L'\0') return std::filesystem::path(folder);
    return {};
}

std::string_view localDataFolderVariable() { return "LOCALAPPDATA"; }

}  // namespace pelka::fileio

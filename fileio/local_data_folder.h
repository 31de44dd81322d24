// SPDX-License-Identifier: MIT
#pragma once
// Where the program keeps its per-user files.

#include <filesystem>
#include <string_view>

namespace pelka::fileio {

// The user's own, non-roaming application data folder: $XDG_DATA_HOME, else
// ~/.local/share; %LOCALAPPDATA% on Windows. Empty when the environment
// names none.
std::filesystem::path localApplicationDataFolder();

// The environment variable whose absence leaves that folder unknown, for the
// message that says so.
std::string_view localDataFolderVariable();

}  // namespace pelka::fileio

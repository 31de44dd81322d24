// SPDX-License-Identifier: MIT
#pragma once
// Paths longer than Windows' old limit of 260 characters. The program
// declares itself long-path aware in its manifest, but Windows honours that
// only where the system's long-path setting is on; elsewhere a long path
// reaches the file functions only in the extended form "\\?\C:\..." (or
// "\\?\UNC\server\share\..." for a network path).

#include <filesystem>

namespace pelka::fileio {

// `path` as the file functions take it: a path that is, made absolute, too
// long for the old limit, in the extended form (absolute, with "\" only,
// "." and ".." resolved, as the extended form takes no such parts); any
// other path unchanged.
std::filesystem::path longPathForm(const std::filesystem::path& path);

}  // namespace pelka::fileio

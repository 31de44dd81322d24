// SPDX-License-Identifier: MIT
#pragma once
// Whether two paths name one and the same file, whatever links or spellings
// lead to it.

#include <filesystem>

namespace pelka::fileio {

// True when both paths name existing files and these are the same file
// (same device and file number, links followed).
bool namesSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace pelka::fileio

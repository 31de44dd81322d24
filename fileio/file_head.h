// SPDX-License-Identifier: MIT
#pragma once
// The first bytes of a file, for telling what kind of text it holds.

#include <cstddef>
#include <filesystem>
#include <string>

namespace pelka::fileio {

// Up to `maxBytes` from the start of a regular file; empty when it cannot be
// read. Never waits on a pipe or device: anything but a regular file is empty.
std::string readFileHead(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#include "fileio/file_head.h"

#include <algorithm>
#include <cstdint>

#include "fileio/input_file.h"

namespace pelka::fileio {

// Returns an empty string when the file cannot be opened, so the caller cannot tell a failed open
// from an empty file.
std::string readFileHead(const std::filesystem::path& path, std::size_t maxBytes) {
    const InputFile file(path);
    if (!file.isOpen()) return {};
    // The buffer takes the smaller of maxBytes and the file's size: a 100-byte file with maxBytes
    // 4096 gets 100 bytes.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, file.size())), '\0');
    // A read that stops early keeps only the bytes it got.
    bytes.resize(file.readFully(0, bytes.data(), bytes.size()).bytes);
    return bytes;
}

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#include "fileio/input_file.h"

#include <cerrno>

namespace pelka::fileio {

InputFile::InputFile(const std::filesystem::path& path) { open(path); }

// readAt may return fewer bytes than asked, so this loops until the buffer is full, the file ends
// (0) or a read fails (-1), which alone records errno.
InputFile::Filled InputFile::readFully(std::uint64_t offset, char* block, std::size_t size) const {
    Filled filled;
    while (filled.bytes < size) {
        const long long n = readAt(offset + filled.bytes, block + filled.bytes, size - filled.bytes);
        if (n < 0) filled.error = errno;
        if (n <= 0) break;
        filled.bytes += static_cast<std::size_t>(n);
    }
    return filled;
}

}  // namespace pelka::fileio

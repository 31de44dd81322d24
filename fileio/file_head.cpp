#include "fileio/file_head.h"

#include <algorithm>
#include <cstdint>

#include "fileio/input_file.h"

namespace pelka::fileio {

std::string readFileHead(const std::filesystem::path& path, std::size_t maxBytes) {
    const InputFile file(path);
    if (!file.isOpen()) return {};
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, file.size())), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long long n = file.readAt(done, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace pelka::fileio

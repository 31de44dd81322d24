#include "fileio/standard_output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include <unistd.h>

#include "fileio/system_error_text.h"

namespace pelka::fileio {

void prepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

WriteResult writeToStandardOutput(std::string_view bytes) {
    constexpr std::size_t kBlock = 1 << 20;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, std::min(kBlock, bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return WriteResult{WriteStatus::writeError, "標準出力に書き込めません（" + systemErrorText(errno) + "）"};
        done += static_cast<std::size_t>(n);
    }
    return WriteResult{};
}

}  // namespace pelka::fileio

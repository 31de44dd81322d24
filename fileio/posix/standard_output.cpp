// SPDX-License-Identifier: MIT
#include "fileio/standard_output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include <unistd.h>

#include "fileio/system_error_text.h"

namespace pelka::fileio {
namespace {

// Writes in blocks of at most 1 MiB, resuming after partial writes and retrying on EINTR; the
// first other error ends it with a message naming `what` and the system's reason.
WriteResult writeAllTo(int fd, std::string_view bytes, const char* what) {
    constexpr std::size_t kBlock = 1 << 20;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(kBlock, bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return WriteResult{WriteStatus::writeError,
                               std::string(what) + "に書き込めません（" + systemErrorText(errno) + "）"};
        done += static_cast<std::size_t>(n);
    }
    return WriteResult{};
}

}  // namespace

// With SIGPIPE ignored, writing to a pipe whose reader left fails with EPIPE instead of ending the
// process, so writeAllTo can report it.
void prepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

// A terminal shows the bytes in its own encoding, UTF-8 on today's systems.
bool isConsole(StandardStream) { return false; }

WriteResult writeText(StandardStream stream, std::string_view utf8) {
    // Any stream other than output goes to standard error.
    return stream == StandardStream::output ? writeAllTo(STDOUT_FILENO, utf8, "標準出力")
                                            : writeAllTo(STDERR_FILENO, utf8, "標準エラー出力");
}

WriteResult writeToStandardOutput(std::string_view bytes) { return writeAllTo(STDOUT_FILENO, bytes, "標準出力"); }

// Stops at the first part that fails; the parts after it are not written.
WriteResult writeReportToStandardOutput(ByteParts report) {
    for (const std::string_view part : report)
        if (WriteResult written = writeToStandardOutput(part); !written.ok()) return written;
    return WriteResult{};
}

}  // namespace pelka::fileio

#include "fileio/standard_output.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "fileio/windows/windows_files.h"

namespace pelka::fileio {
namespace {

UINT consoleCodePageAtStart = 0;

void restoreConsoleCodePage() { ::SetConsoleOutputCP(consoleCodePageAtStart); }

}  // namespace

void prepareStandardStreams() {
    // The C library would turn each LF into CR LF: the report and the lists
    // go out exactly as made.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows its code page's characters; the messages are UTF-8.
    // The console is the user's, so its code page is put back at the end.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) {
        consoleCodePageAtStart = ::GetConsoleOutputCP();
        if (consoleCodePageAtStart != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreConsoleCodePage);
    }
}

WriteResult writeToStandardOutput(std::string_view bytes) {
    std::fflush(stdout);
    if (!writeAllTo(::GetStdHandle(STD_OUTPUT_HANDLE), bytes))
        return WriteResult{WriteStatus::writeError, "標準出力に書き込めません（" + lastErrorText() + "）"};
    return WriteResult{};
}

}  // namespace pelka::fileio

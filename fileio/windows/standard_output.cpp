// SPDX-License-Identifier: MIT
#include "fileio/standard_output.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "fileio/windows/windows_files.h"
#include "text/cp932.h"

namespace pelka::fileio {
namespace {

HANDLE handleOf(StandardStream stream) {
    return ::GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

const char* nameOf(StandardStream stream) { return stream == StandardStream::output ? "標準出力" : "標準エラー出力"; }

WriteResult failed(StandardStream stream) {
    return WriteResult{WriteStatus::writeError,
                       std::string(nameOf(stream)) + "に書き込めません（" + lastErrorText() + "）"};
}

// A console takes characters: UTF-16, in steps the console accepts at once.
WriteResult writeIntoConsole(StandardStream stream, std::u16string_view text) {
    constexpr std::size_t kUnitsPerCall = 8192;
    for (std::size_t done = 0; done < text.size();) {
        std::size_t chunk = std::min(kUnitsPerCall, text.size() - done);
        // A surrogate pair stays in one call.
        if (done + chunk < text.size() && text[done + chunk - 1] >= 0xD800 && text[done + chunk - 1] <= 0xDBFF) --chunk;
        DWORD written = 0;
        if (!::WriteConsoleW(handleOf(stream), text.data() + done, static_cast<DWORD>(chunk), &written, nullptr))
            return failed(stream);
        done += chunk;
    }
    return WriteResult{};
}

// Lines in the console end as a console expects them; the text's own LF or CR LF becomes CR LF.
std::u16string consoleLines(std::u16string_view text) {
    std::u16string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines += u'\r';
        lines += text[i];
    }
    return lines;
}

}  // namespace

void prepareStandardStreams() {
    // The C library would turn each LF into CR LF: the report and the lists
    // go out exactly as made.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// A console handle answers GetConsoleMode; a file, a pipe or NUL does not.
bool isConsole(StandardStream stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(stream), &mode) != 0;
}

WriteResult writeText(StandardStream stream, std::string_view utf8) {
    std::fflush(stream == StandardStream::output ? stdout : stderr);
    if (isConsole(stream)) return writeIntoConsole(stream, consoleLines(text::fromUtf8(utf8)));
    if (!writeAllTo(handleOf(stream), utf8)) return failed(stream);
    return WriteResult{};
}

WriteResult writeToStandardOutput(std::string_view bytes) {
    std::fflush(stdout);
    if (!writeAllTo(handleOf(StandardStream::output), bytes)) return failed(StandardStream::output);
    return WriteResult{};
}

// In a console the report is read, not kept: its text is shown. A file or a
// pipe gets the bytes to submit.
WriteResult writeReportToStandardOutput(ByteParts report) {
    if (isConsole(StandardStream::output)) {
        std::string bytes;
        for (const std::string_view part : report) bytes += part;
        return writeIntoConsole(StandardStream::output, text::decodeCp932(bytes));
    }
    for (const std::string_view part : report)
        if (WriteResult written = writeToStandardOutput(part); !written.ok()) return written;
    return WriteResult{};
}

}  // namespace pelka::fileio

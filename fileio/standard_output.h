// SPDX-License-Identifier: MIT
#pragma once
// Standard output and standard error of the command line: its messages,
// and the report's destination ("--out -").

#include <string_view>

#include "fileio/file_io.h"

namespace pelka::fileio {

// Readies standard output and standard error for the command line, once at
// its start. A reader that stops early (a pipe into head) makes later writes
// fail with a message instead of ending the process without one. On Windows
// standard output takes the bytes as they are (no line ends added).
void prepareStandardStreams();

enum class StandardStream { output, error };

// True when the stream is a console window that shows characters (Windows'
// console); a file, a pipe or a terminal on POSIX takes bytes.
bool isConsole(StandardStream stream);

// Writes UTF-8 text: into a console as its characters, legible whatever the
// console's code page, otherwise (a file, a pipe, a POSIX terminal) as the
// UTF-8 bytes.
WriteResult writeText(StandardStream stream, std::string_view utf8);

// Writes all of `bytes` to standard output as they are; a reader that went
// away is a failure.
WriteResult writeToStandardOutput(std::string_view bytes);

// The report (CP932 bytes) to standard output: into a console as the text it
// holds, otherwise its bytes unchanged.
WriteResult writeReportToStandardOutput(ByteParts report);

}  // namespace pelka::fileio

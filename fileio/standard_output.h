#pragma once
// Standard output as the command line's report destination ("--out -").

#include <string_view>

#include "fileio/file_io.h"

namespace pelka::fileio {

// Readies standard output and standard error for the command line, once at
// its start. A reader that stops early (a pipe into head) makes later writes
// fail with a message instead of ending the process without one. On Windows
// standard output takes the bytes as they are (no line ends added), and a
// console shows the UTF-8 messages on standard error as the text they are.
void prepareStandardStreams();

// Writes all of `bytes` to standard output; a reader that went away is a failure.
WriteResult writeToStandardOutput(std::string_view bytes);

}  // namespace pelka::fileio

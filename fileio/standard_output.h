#pragma once
// Standard output as the command line's report destination ("--out -").

#include <string_view>

#include "fileio/file_io.h"

namespace pelka::fileio {

// A reader that stops early (a pipe into head) makes later writes fail with
// a message instead of ending the process without one.
void ignoreBrokenPipe();

// Writes all of `bytes` to standard output; a reader that went away is a failure.
WriteResult writeToStandardOutput(std::string_view bytes);

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#pragma once
// The command line's arguments as text the program parses, and file names
// among them as paths, the same on every system.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelka::fileio {

// What the system hands a program's entry: bytes on POSIX (main), UTF-16 on
// Windows (wmain), where the ANSI code page cannot spell every file name.
#ifdef _WIN32
using ArgumentChar = wchar_t;
#else
using ArgumentChar = char;
#endif

// The arguments after the program's name: on POSIX the bytes given; on
// Windows UTF-8, an unpaired surrogate of a file name kept as the three
// bytes UTF-8 would give it, so that argumentPath gives the name back.
std::vector<std::string> programArguments(int argc, ArgumentChar** argv);

// The file an argument names, and a path spelled back as such an argument
// (for messages that name the file).
std::filesystem::path argumentPath(std::string_view argument);
std::string argumentText(const std::filesystem::path& path);

}  // namespace pelka::fileio

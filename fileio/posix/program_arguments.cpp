// SPDX-License-Identifier: MIT
#include "fileio/program_arguments.h"

namespace pelka::fileio {

std::vector<std::string> programArguments(int argc, ArgumentChar** argv) {
    // Skips argv[0], the program's name, and keeps each argument's bytes unchanged.
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path argumentPath(std::string_view argument) { return std::filesystem::path(argument); }

// Returns the native bytes, so it undoes argumentPath exactly.
std::string argumentText(const std::filesystem::path& path) { return path.native(); }

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#pragma once
// The names Windows will not keep as a file's name: its device names (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, with or without an
// extension: "nul.txt" is the NUL device in every folder), and names that
// end in a space or a dot, which Windows would silently cut off. A save to
// such a name is refused before anything is opened.

#include <optional>
#include <string>
#include <string_view>

namespace pelka::fileio {

// Why `fileName` (the last part of a path, as UTF-16) cannot be saved under
// on Windows, as a message for the user (UTF-8 Japanese); nothing when it can.
std::optional<std::string> windowsFileNameRefusal(std::u16string_view fileName);

}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
#pragma once
// The reason for a failed file operation, in words the user can act on.
// Every message that passes on a reason from the operating system goes
// through here, so that no dialog or command-line line shows the system's
// English text.

#include <string>
#include <string_view>

namespace pelka::fileio {

// `error` is the system's number for the reason: an errno value on POSIX, a
// system error code (GetLastError) on Windows. The result is UTF-8 Japanese.
std::string systemErrorText(int error);

// Reasons the file layer finds itself, worded as the system's are.
inline constexpr std::string_view kFolderNotFileText = "ファイルではなくフォルダーです";
inline constexpr std::string_view kFileTooLargeText = "ファイルが大きすぎます";
// A file marked read-only (on Windows, its attribute), whatever the user may do.
inline constexpr std::string_view kReadOnlyFileText = "ファイルを書き込めません（読み取り専用のファイルです）";

}  // namespace pelka::fileio

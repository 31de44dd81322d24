// SPDX-License-Identifier: MIT
#include "fileio/windows/long_paths.h"

#include <string>

#include <windows.h>

namespace pelka::fileio {
namespace {

// A folder's path must leave room for a file name of 8.3 characters.
constexpr std::size_t kLongestOldPath = MAX_PATH - 12;

// Asks GetFullPathNameW with a buffer of MAX_PATH units; when that is too small the call returns
// the size it needs, so the buffer grows to it and the call repeats. A failing call gives an empty
// string.
std::wstring fullPathOf(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

// Extended and device paths pass unchanged, and a short absolute path skips the system call. Only
// a full form of at least 248 units is rewritten; a network path "\\server\share" becomes
// "\\?\UNC\server\share".
std::filesystem::path longPathForm(const std::filesystem::path& path) {
    const std::wstring& given = path.native();
    if (given.starts_with(LR"(\\?\)") || given.starts_with(LR"(\\.\)")) return path;
    if (given.size() < kLongestOldPath && std::filesystem::path(given).is_absolute()) return path;
    const std::wstring full = fullPathOf(given);
    if (full.size() < kLongestOldPath) return path;
    if (full.starts_with(LR"(\\)")) return std::filesystem::path(LR"(\\?\UNC\)" + full.substr(2));
    return std::filesystem::path(LR"(\\?\)" + full);
}

}  // namespace pelka::fileio

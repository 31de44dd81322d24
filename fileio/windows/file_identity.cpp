// SPDX-License-Identifier: MIT
#include "fileio/file_identity.h"

#include <windows.h>

#include "fileio/windows/windows_files.h"

namespace pelka::fileio {
namespace {

// A file's identity: the serial number of its volume and its number there.
struct Identity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const Identity&) const = default;
};

// Links are followed; a file held open by another program is still asked,
// since only its attributes are read.
bool identityOf(const std::filesystem::path& path, Identity& identity) {
    const OwnedHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.isOpen() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

}  // namespace

bool namesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) return false;
    Identity first;
    Identity second;
    return identityOf(a, first) && identityOf(b, second) && first == second;
}

}  // namespace pelka::fileio

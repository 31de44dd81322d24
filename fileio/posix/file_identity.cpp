// SPDX-License-Identifier: MIT
#include "fileio/file_identity.h"

#include <sys/stat.h>

namespace pelka::fileio {

bool namesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) return false;
    struct stat first {};
    struct stat second {};
    // stat follows symbolic links, so a link and the file it leads to count as the same; any
    // failed stat gives false.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace pelka::fileio

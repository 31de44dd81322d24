// SPDX-License-Identifier: MIT
// A second program that holds a file the way another application would while
// a test looks at what pelka_book makes of it: on POSIX under an exclusive
// flock, on Windows opened without sharing (as a sync or backup client does);
// with --shared-writer open for writing with reading shared (as a
// spreadsheet holds the file it shows), on POSIX open for writing unlocked.
//
//   pelka_hold_file FILE MARKER [--shared-writer]
//
// Once FILE is held, MARKER is created; the file is let go when MARKER is
// removed, or after a minute at most. Exit 0 when the file was held, 1 when
// it could not be.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    const bool sharedWriter = argc == 4 && std::string_view(argv[3]) == "--shared-writer";
    if (argc != 3 && !sharedWriter) {
        std::fprintf(stderr, "usage: pelka_hold_file FILE MARKER [--shared-writer]\n");
        return 2;
    }
    // The tests name plain ASCII paths of their own temporary folders.
    const std::filesystem::path file = argv[1];
    const std::filesystem::path marker = argv[2];
#ifdef _WIN32
    const HANDLE held =
        ::CreateFileW(file.c_str(), sharedWriter ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                      sharedWriter ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
#else
    const int held = ::open(file.c_str(), (sharedWriter ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (held < 0 || (!sharedWriter && ::flock(held, LOCK_EX | LOCK_NB) != 0)) return 1;
#endif
    std::FILE* made = std::fopen(marker.string().c_str(), "w");
    if (made == nullptr) return 1;
    std::fclose(made);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::filesystem::exists(marker) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
#ifdef _WIN32
    ::CloseHandle(held);
#else
    ::close(held);
#endif
    return 0;
}

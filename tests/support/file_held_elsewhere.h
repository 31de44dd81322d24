// SPDX-License-Identifier: MIT
#pragma once
// Test support: a file held by a second program (tests/support/hold_file.cpp)
// for as long as the object lives, as another application holds it: under an
// exclusive flock on POSIX, opened without sharing on Windows. The test
// target defines PELKA_HOLD_FILE_PATH as that program's path.

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace pelka::test_support {

class FileHeldElsewhere {
public:
    enum class As {
        exclusive,     // shared with no one (under an exclusive flock on POSIX)
        sharedWriter,  // open for writing, reading shared (unlocked on POSIX)
    };
    // `marker` is a free name the program makes once it holds `file`.
    FileHeldElsewhere(const std::filesystem::path& file, const std::filesystem::path& marker, As as = As::exclusive)
        : marker_(marker) {
        const std::filesystem::path program = PELKA_HOLD_FILE_PATH;
#ifdef _WIN32
        std::wstring command = L"\"" + program.native() + L"\" \"" + file.native() + L"\" \"" + marker.native() + L"\"";
        if (as == As::sharedWriter) command += L" --shared-writer";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &process))
            return;
        ::CloseHandle(process.hThread);
        process_ = process.hProcess;
#else
        const std::string programText = program.string(), fileText = file.string(), markerText = marker.string();
        std::string sharedWriter = "--shared-writer";
        char* argv[] = {const_cast<char*>(programText.c_str()), const_cast<char*>(fileText.c_str()),
                        const_cast<char*>(markerText.c_str()), as == As::sharedWriter ? sharedWriter.data() : nullptr,
                        nullptr};
        if (::posix_spawn(&child_, programText.c_str(), nullptr, nullptr, argv, environ) != 0) return;
        started_ = true;
#endif
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(marker_) && running() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held_ = std::filesystem::exists(marker_);
    }
    ~FileHeldElsewhere() { release(); }
    FileHeldElsewhere(const FileHeldElsewhere&) = delete;
    FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

    // True while the second program holds the file.
    bool ok() const { return held_; }

    // Lets the file go and waits until the program has ended.
    void release() {
        std::error_code ignored;
        std::filesystem::remove(marker_, ignored);
        held_ = false;
#ifdef _WIN32
        if (process_ == nullptr) return;
        ::WaitForSingleObject(process_, 30'000);
        ::CloseHandle(process_);
        process_ = nullptr;
#else
        if (!started_) return;
        int status = 0;
        ::waitpid(child_, &status, 0);
        started_ = false;
#endif
    }

private:
    bool running() {
#ifdef _WIN32
        return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
#else
        int status = 0;
        return ::waitpid(child_, &status, WNOHANG) == 0;
#endif
    }

    std::filesystem::path marker_;
    bool held_ = false;
#ifdef _WIN32
    HANDLE process_ = nullptr;
#else
    pid_t child_ = 0;
    bool started_ = false;
#endif
};

}  // namespace pelka::test_support

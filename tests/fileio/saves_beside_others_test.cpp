// SPDX-License-Identifier: MIT
// Saves beside other programs, each a process of its own: a program reading
// the file that a loop of saves replaces is never refused by those saves,
// and programs saving into one folder at the same moment never take each
// other's temporary files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/windows_process.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fileio/file_io.h"
#include "fileio/program_arguments.h"
#include "tests/support/temp_folder.h"

namespace pelka::fileio {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using test_support::writeBytes;

// pelka_save_loop saving `target` `saves` times, started at once; its exit
// status is the number of saves that failed, its standard error (the first
// failure's message) goes to `messages`.
class SavingProgram {
public:
    SavingProgram(const fs::path& target, int saves, const fs::path& messages) : messages_(messages) {
        const std::string count = std::to_string(saves);
#ifdef _WIN32
        std::wstring command = test_support::quotedArgument(fs::path(PELKA_SAVE_LOOP_PATH).native()) + L" " +
                               test_support::quotedArgument(target.native()) + L" " +
                               std::wstring(count.begin(), count.end());
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE err = ::CreateFileW(messages.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = INVALID_HANDLE_VALUE;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(fs::path(PELKA_SAVE_LOOP_PATH).c_str(), command.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
            ::CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
        if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
#else
        const std::string file = target.native();
        const std::string errors = messages.native();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err >= 0) ::dup2(err, 2);
            ::execl(PELKA_SAVE_LOOP_PATH, PELKA_SAVE_LOOP_PATH, file.c_str(), count.c_str(), nullptr);
            ::_exit(127);
        }
#endif
    }
    ~SavingProgram() { (void)failures(); }
    SavingProgram(const SavingProgram&) = delete;
    SavingProgram& operator=(const SavingProgram&) = delete;

    bool started() const {
#ifdef _WIN32
        return process_ != nullptr;
#else
        return pid_ > 0;
#endif
    }
    bool running() { return started() && !ended(false); }
    // Waits for the end: the saves that failed, or -1 when the program did
    // not run to its end.
    int failures() {
        if (started()) ended(true);
        return failures_;
    }
    std::string messages() const { return test_support::readBytes(messages_); }

private:
    bool ended(bool wait) {
#ifdef _WIN32
        if (::WaitForSingleObject(process_, wait ? INFINITE : 0) != WAIT_OBJECT_0) return false;
        DWORD status = 0;
        if (::GetExitCodeProcess(process_, &status)) failures_ = static_cast<int>(status);
        ::CloseHandle(process_);
        process_ = nullptr;
#else
        int status = 0;
        if (::waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_) return false;
        failures_ = WIFEXITED(status) && WEXITSTATUS(status) != 127 ? WEXITSTATUS(status) : -1;
        pid_ = -1;
#endif
        return true;
    }

#ifdef _WIN32
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
    fs::path messages_;
    int failures_ = -1;
};

// How many saves each program makes: fewer under Wine, where a save takes
// some ten times as long.
#ifdef _WIN32
constexpr int kSaves = 60;
constexpr int kSavesIntoTheFolder = 50;
#else
constexpr int kSaves = 300;
constexpr int kSavesIntoTheFolder = 150;
#endif

class SavesBesideOthers : public ::testing::Test {
protected:
    TempFolder folder{"pelka_saves_beside_others"};
};

// A reader that comes while another program saves the file over and over
// finds the old or the new content, whole, and is never told the file is in
// use: a save holds nothing on the file it has put in place.
TEST_F(SavesBesideOthers, AReaderIsNeverRefusedByALoopOfSaves) {
    const fs::path settings = folder.path() / "pelka_book.dat";
    writeBytes(settings, std::string(15000, 'a'));
    SavingProgram saver(settings, kSaves, folder.path() / "saver.log");
    ASSERT_TRUE(saver.started());
    int reads = 0;
    std::vector<std::string> refusals;
    while (saver.running()) {
        const ReadResult read = readWholeFile(settings);
        ++reads;
        if (!read.ok()) {
            refusals.push_back(read.message);
            continue;
        }
        const bool whole = read.bytes == std::string(15000, 'a') || read.bytes == std::string(17000, 'b');
        EXPECT_TRUE(whole) << read.bytes.size() << " bytes";
#ifdef _WIN32
        // Windows replaces no file while it is open: reads one after another
        // with no pause at all would keep the saves out for good. A program
        // reads the file and is gone; this one pauses a millisecond.
        ::Sleep(1);
#endif
    }
    EXPECT_EQ(saver.failures(), 0) << saver.messages();
    EXPECT_GE(reads, kSaves / 4) << "the reads did not overlap the saves";
    EXPECT_TRUE(refusals.empty()) << refusals.size() << " of " << reads
                                  << " reads refused, the first: " << refusals.front();
}

// Eight programs saving into one folder at once, 1,200 saves in all (400
// under Wine): each
// save's clean-up of temporaries left by killed saves leaves the others'
// alone, and none is left behind.
TEST_F(SavesBesideOthers, SavesIntoOneFolderAtOnceNeverTakeEachOthersTemporaries) {
    constexpr int kPrograms = 8;
    std::vector<std::unique_ptr<SavingProgram>> savers;
    for (int i = 0; i < kPrograms; ++i) {
        const std::string name = "report-" + std::to_string(i);
        savers.push_back(std::make_unique<SavingProgram>(folder.path() / (name + ".txt"), kSavesIntoTheFolder,
                                                         folder.path() / (name + ".log")));
        ASSERT_TRUE(savers.back()->started());
    }
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_EQ(savers[i]->failures(), 0) << "program " << i << ": " << savers[i]->messages();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (!entry.path().filename().string().starts_with("report-")) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first: " << left.front();
}

}  // namespace
}  // namespace pelka::fileio

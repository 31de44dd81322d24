// SPDX-License-Identifier: MIT
// Saves that the environment makes fail, a saving process killed at random
// moments, and settings files whose header is not the one we write.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fileio/file_io.h"
#include "fileio/system_error_text.h"
#include "settings/settings_file.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"
#endif
#include "tests/support/temp_folder.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using Status = SettingsFileStatus;

// Settings whose file takes several of the file layer's 1 MiB write blocks,
// told apart by `tag`.
SurveySettings largeSettings(char16_t tag) {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital.beds = std::u16string(1, tag);
    s.reservedText.assign(1'500'000, tag);
    return s;
}

SurveySettings smallSettings() {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital.beds = u"old";
    return s;
}

#ifndef _WIN32
using pelka::test_support::FileSizeLimit;
#endif

class SettingsFaults : public testing::Test {
protected:
    // Every path in the folder: a failed save must leave no temporary file
    // behind, so the listing after it equals the one before.
    std::set<fs::path> listing() const {
        std::set<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) paths.insert(entry.path());
        return paths;
    }

    test_support::TempFolder folder_{"pelka_settings_faults"};
};

struct FailedSave {
    const char* name;
    std::function<fs::path(const fs::path& folder)> target;  // set up the fault, give the path to save to
    std::function<void()> fault;                             // armed around the save only
    bool hasOldFile;
};

TEST_F(SettingsFaults, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
    std::size_t writtenBeforeTheFault = 0;
    std::optional<fileio::WriteFaultForTesting> fault;
    const FailedSave cases[] = {
        {"missing folder", [](const fs::path& f) { return f / "missing" / "pelka_book.dat"; }, nullptr, false},
        {"path that is a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "pelka_book.dat");
             return f / "pelka_book.dat";
         },
         nullptr, false},
        {"folder that is a file",
         [](const fs::path& f) {
             std::ofstream(f / "pelka_book") << "a file, not a folder";
             return f / "pelka_book" / "pelka_book.dat";
         },
         nullptr, false},
        {"write that fails part way", [](const fs::path& f) { return f / "pelka_book.dat"; },
         [&] {
             fault.emplace([&](std::size_t soFar) {
                 writtenBeforeTheFault = soFar;
                 return soFar < (std::size_t{1} << 20);
             });
         },
         true},
    };
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = c.target(folder_.path());
        if (c.hasOldFile) {
            ASSERT_TRUE(saveSettings(smallSettings(), target).ok());
        }
        const std::string old = c.hasOldFile ? readBytes(target) : std::string();
        const std::set<fs::path> before = listing();

        if (c.fault) c.fault();
        const SettingsFileResult r = saveSettings(largeSettings(u'n'), target);
        fault.reset();

        EXPECT_EQ(r.status, Status::writeError);
        EXPECT_EQ(r.path, target) << "the message names the file";
        EXPECT_FALSE(r.message.empty());
        if (c.hasOldFile) {
            EXPECT_EQ(readBytes(target), old);
        } else {
            EXPECT_FALSE(fs::is_regular_file(target));
        }
        EXPECT_EQ(listing(), before);
        for (const fs::path& p : before) fs::remove_all(p);
    }
    EXPECT_GE(writtenBeforeTheFault, std::size_t{1} << 20) << "the fault came after a first block was written";
}

// The kernel's own failure in the middle of a file, not the test seam.
TEST_F(SettingsFaults, AWriteStoppedByTheFileSizeLimitKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file size limit of a process";
#else
    const fs::path target = folder_.path() / "pelka_book.dat";
    ASSERT_TRUE(saveSettings(smallSettings(), target).ok());
    const std::string old = readBytes(target);
    const std::set<fs::path> before = listing();
    SettingsFileResult r;
    {
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.ok());
        r = saveSettings(largeSettings(u'n'), target);
    }
    EXPECT_EQ(r.status, Status::writeError);
    EXPECT_EQ(r.path, target);
    EXPECT_NE(r.message.find(pelka::fileio::systemErrorText(EFBIG)), std::string::npos) << r.message;
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(listing(), before);
#endif
}

TEST_F(SettingsFaults, AReadOnlyFolderRefusesTheSaveAndKeepsTheOldFile) {
    const fs::path target = folder_.path() / "pelka_book.dat";
    ASSERT_TRUE(saveSettings(smallSettings(), target).ok());
    const std::string old = readBytes(target);
    const std::set<fs::path> before = listing();
    SettingsFileResult r;
#ifdef _WIN32
    // A folder on Windows takes new files whatever its attributes; a file
    // with the read-only attribute is refused.
    fs::permissions(target, fs::perms::owner_read);
    r = saveSettings(largeSettings(u'n'), target);
    fs::permissions(target, fs::perms::owner_all);
#else
    fs::permissions(folder_.path(), test_support::kReadOnlyForAll);
    {
        const test_support::OrdinaryUser user;
        if (!user.ok()) GTEST_SKIP() << "root could not act as an ordinary user";
        r = saveSettings(largeSettings(u'n'), target);
    }
    fs::permissions(folder_.path(), fs::perms::owner_all);
#endif
    EXPECT_EQ(r.status, Status::writeError);
    EXPECT_EQ(r.path, target);
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(listing(), before);
}

// A child saves two different records in turn, as fast as it can, and is
// killed at a random moment after its first complete save. Whatever moment
// that is, the file then reads as one of the two records, whole.
TEST_F(SettingsFaults, AProcessKilledWhileSavingLeavesOneWholeRecord) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: the saving process is forked and killed";
#else
    const fs::path target = folder_.path() / "pelka_book.dat";
    const SurveySettings first = largeSettings(u'a');
    const SurveySettings second = largeSettings(u'b');
    std::mt19937 random(20250101);
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        fs::remove(target);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            if (!saveSettings(first, target).ok()) ::_exit(1);
            if (::write(ready[1], "x", 1) != 1) ::_exit(1);
            for (;;) {
                if (!saveSettings(second, target).ok()) ::_exit(1);
                if (!saveSettings(first, target).ok()) ::_exit(1);
            }
        }
        ::close(ready[1]);
        char signal = 0;
        const bool started = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30'000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "the child's first save failed";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving before it was killed";

        SurveySettings loaded;
        const SettingsFileResult r = loadSettings(loaded, target);
        ASSERT_EQ(r.status, Status::ok) << r.message;
        const bool isFirst = loaded == first;
        const bool isSecond = loaded == second;
        EXPECT_TRUE(isFirst || isSecond) << "a mixture of two records";
        sawFirst += isFirst;
        sawSecond += isSecond;
        // A killed writer may leave its temporary file; only the target counts.
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            if (entry.path() != target) fs::remove(entry.path());
    }
    RecordProperty("roundsEndingWithTheFirstRecord", sawFirst);
    RecordProperty("roundsEndingWithTheSecondRecord", sawSecond);
#endif
}

// Only the layout after the header matters: the header text and format
// number are read and dropped, whatever they hold.
TEST(SettingsHeader, AForeignHeaderOrFormatNumberIsReadOver) {
    SurveySettings s = smallSettings();
    const std::string good = serializeSettings(s);
    const std::size_t headerBytes = 4 + 2 * 16;
    const std::string rest = good.substr(headerBytes + 4);
    struct Case {
        const char* name;
        std::string start;  // in place of the header text and format number
    };
    const Case cases[] = {
        {"another header text",
         std::string("\xFF\xFE\xFF\x02", 4) + std::string("x\0y\0", 4) + std::string("\x01\0\0\0", 4)},
        {"an empty narrow header", std::string("\0", 1) + std::string("\x01\0\0\0", 4)},
        {"format number 2", good.substr(0, headerBytes) + std::string("\x02\0\0\0", 4)},
        {"format number -1", good.substr(0, headerBytes) + std::string("\xFF\xFF\xFF\xFF", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveySettings back;
        const auto read = parseSettings(c.start + rest, back);
        ASSERT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(back, s);
        // Written again, the file gets our own header back.
        EXPECT_EQ(serializeSettings(back), good);
    }
}

}  // namespace
}  // namespace pelka

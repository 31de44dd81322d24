// Opening files for reading: what is refused, what readers share, and what
// a read notices of a file that changes under it.
#include "fileio/input_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/file_io.h"
#include "tests/support/temp_folder.h"

namespace pelka::fileio {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using test_support::writeBytes;

class InputFiles : public ::testing::Test {
protected:
    fs::path at(const char* name) const { return folder.path() / name; }
    TempFolder folder{"pelka_input_file"};
};

// A FIFO without a writer would keep a plain open waiting forever.
TEST_F(InputFiles, OnlyRegularFilesOpenAndNothingWaits) {
    writeBytes(at("cases.csv"), "a,b\r\n");
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    fs::create_symlink(at("pipe"), at("link to pipe"));
    fs::create_directory(at("folder"));
    struct Case {
        const char* name;
        bool opens;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"cases.csv", true, ""},
        {"pipe", false, "通常のファイルではありません"},
        {"link to pipe", false, "通常のファイルではありません"},
        {"folder", false, "フォルダーです"},
        {"missing.csv", false, "見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const InputFile file(at(c.name));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(file.isOpen(), c.opens);
        EXPECT_NE(file.error().find(c.reasonPart), std::string::npos) << file.error();
        const ReadResult whole = readWholeFile(at(c.name));
        EXPECT_EQ(whole.status, c.opens ? ReadStatus::ok : ReadStatus::cannotOpen);
    }
}

// Readers share a file, so that two runs on one case file both go ahead;
// a program writing it under an exclusive lock still keeps them out.
TEST_F(InputFiles, ReadersShareAndAWritersLockKeepsThemOut) {
    writeBytes(at("cases.csv"), "a,b\r\n");
    struct Case {
        const char* name;
        int heldLock;
        bool opens;
    };
    for (const Case c : {Case{"another reader", LOCK_SH, true}, Case{"a writer", LOCK_EX, false}}) {
        SCOPED_TRACE(c.name);
        const int other = ::open(at("cases.csv").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(other, c.heldLock), 0);
        const InputFile file(at("cases.csv"));
        EXPECT_EQ(file.isOpen(), c.opens);
        if (!c.opens) {
            EXPECT_NE(file.error().find("使用中"), std::string::npos) << file.error();
        }
        ::close(other);
    }
}

TEST_F(InputFiles, AFileThatChangedAfterTheOpenIsNoticed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool unchanged;
    };
    const Case cases[] = {
        {"left alone", [](const fs::path&) {}, true},
        {"cut short", [](const fs::path& p) { fs::resize_file(p, 3); }, false},
        {"grown", [](const fs::path& p) { fs::resize_file(p, 100); }, false},
        {"rewritten at the same size",
         [](const fs::path& p) {
             const auto later = fs::last_write_time(p) + std::chrono::seconds(1);
             writeBytes(p, "x,y\r\n");
             fs::last_write_time(p, later);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(at("cases.csv"), "a,b\r\n");
        const InputFile file(at("cases.csv"));
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.size(), 5u);
        c.change(at("cases.csv"));
        EXPECT_EQ(file.unchangedSinceOpen(), c.unchanged);
    }
}

TEST_F(InputFiles, AWholeFileReadStopsAtItsLimitBeforeReading) {
    writeBytes(at("settings.dat"), std::string(11, 's'));
    EXPECT_EQ(readWholeFile(at("settings.dat"), 11).status, ReadStatus::ok);
    const ReadResult tooLarge = readWholeFile(at("settings.dat"), 10);
    EXPECT_EQ(tooLarge.status, ReadStatus::readError);
    EXPECT_NE(tooLarge.error.find("大きすぎます"), std::string::npos) << tooLarge.error;
    EXPECT_TRUE(tooLarge.bytes.empty());

    // A sparse file of 100 GB is refused by its size alone, without memory.
    const int fd = ::open(at("sparse.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{100} << 30), 0);
    ::close(fd);
    EXPECT_EQ(readWholeFile(at("sparse.dat"), std::uint64_t{16} << 20).status, ReadStatus::readError);
}

}  // namespace
}  // namespace pelka::fileio

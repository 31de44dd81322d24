// SPDX-License-Identifier: MIT
#include "fileio/file_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pelka::fileio;
using pelka::test_support::readBytes;
using pelka::test_support::writeBytes;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }

    pelka::test_support::TempFolder temp_{"pelka_fileio"};
    const fs::path folder_ = temp_.path();
};

TEST_F(FileIoTest, WriteCreatesAndReplacesWithoutLeavingTemporaries) {
    const fs::path target = folder_ / "report.txt";
    ASSERT_TRUE(writeFileAtomically(target, std::string("first\0bytes", 11)).ok());
    EXPECT_EQ(readBytes(target), std::string("first\0bytes", 11));
    ASSERT_TRUE(writeFileAtomically(target, "second").ok());
    EXPECT_EQ(readBytes(target), "second");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, FailedWriteKeepsTheOldFile) {
    const fs::path target = folder_ / "settings.dat";
    writeBytes(target, "old content");
    const WriteFaultForTesting fullAfterOneBlock([](std::size_t written) { return written < (1u << 20); });
    const WriteResult result = writeFileAtomically(target, std::string(3u << 20, 'x'));
    EXPECT_EQ(result.status, WriteStatus::writeError);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(entries(), 1u);
}

// Content in parts is written as their concatenation. The fault hook counts
// the bytes of all parts before, so a disk that fills up in a later part
// fails the save as it would for the content in one piece.
TEST_F(FileIoTest, ContentInPartsIsWrittenAsOne) {
    const fs::path target = folder_ / "report.txt";
    const std::string big((1u << 20) + 3, 'b');
    const std::string_view parts[] = {"head\r\n", "", big, "tail"};
    const std::string whole = "head\r\n" + big + "tail";
    ASSERT_TRUE(writeFileAtomically(target, ByteParts(parts)).ok());
    EXPECT_EQ(readBytes(target), whole);

    std::vector<std::size_t> asked;
    {
        const WriteFaultForTesting fullAfterOneBlock([&](std::size_t written) {
            asked.push_back(written);
            return written < (1u << 20);
        });
        EXPECT_EQ(writeFileAtomically(target, ByteParts(parts)).status, WriteStatus::writeError);
    }
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 6, 6 + (1u << 20)}));
    EXPECT_EQ(readBytes(target), whole);
    EXPECT_EQ(entries(), 1u);

    // Parts of many blocks, whose ends fall between the points where the
    // file is sent on to disk as it is written.
    std::string large;
    std::vector<std::string> pieces;
    for (const std::size_t size :
         {std::size_t{5} << 20 | 3, std::size_t{1}, (std::size_t{4} << 20) - 1, std::size_t{9} << 20 | 5}) {
        pieces.emplace_back(size, static_cast<char>('c' + pieces.size()));
        large += pieces.back();
    }
    const std::vector<std::string_view> largeParts(pieces.begin(), pieces.end());
    ASSERT_TRUE(writeFileAtomically(target, ByteParts(largeParts)).ok());
    EXPECT_EQ(readBytes(target), large);
    EXPECT_EQ(entries(), 1u);
}

// A fault lasts as long as its guard, and an inner one gives way to the outer again.
TEST_F(FileIoTest, AWriteFaultEndsWithItsGuard) {
    const fs::path target = folder_ / "report.txt";
    {
        const WriteFaultForTesting diskFull([](std::size_t) { return false; });
        {
            const WriteFaultForTesting roomy([](std::size_t) { return true; });
            EXPECT_TRUE(writeFileAtomically(target, "inner").ok());
        }
        EXPECT_FALSE(writeFileAtomically(target, "outer").ok());
    }
    EXPECT_TRUE(writeFileAtomically(target, "after").ok());
    EXPECT_EQ(readBytes(target), "after");
}

TEST_F(FileIoTest, UnwritableTargetsFailAndChangeNothing) {
    fs::create_directories(folder_ / "a folder");
    const struct {
        fs::path target;
        WriteStatus status;
    } cases[] = {
        {folder_ / "a folder", WriteStatus::notReplaceable},
        {folder_ / "missing" / "x.txt", WriteStatus::writeError},
        {fs::path(), WriteStatus::noFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        const WriteResult result = writeFileAtomically(c.target, "data");
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.message.empty());
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "a folder"));
    EXPECT_TRUE(fs::is_empty(folder_ / "a folder"));
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(FileIoTest, ReadWholeFileTellsOpenFailuresApart) {
    writeBytes(folder_ / "data.csv", "a,b\r\n");
    const ReadResult ok = readWholeFile(folder_ / "data.csv");
    EXPECT_EQ(ok.status, ReadStatus::ok);
    EXPECT_EQ(ok.bytes, "a,b\r\n");
    // Each failure says why in words the user can act on.
    // Only a name that leads to nothing is missing: whatever is there and
    // cannot be read must never pass for an absent file.
    const struct {
        fs::path path;
        ReadStatus status;
        const char* reason;
    } failures[] = {
        {folder_ / "none.csv", ReadStatus::missing, "開けません（ファイルまたはフォルダーが見つかりません）"},
        {folder_ / "no folder" / "none.csv", ReadStatus::missing,
         "開けません（ファイルまたはフォルダーが見つかりません）"},
        {folder_ / "data.csv" / "none.csv", ReadStatus::missing, nullptr},
        {folder_, ReadStatus::cannotOpen, "開けません（ファイルではなくフォルダーです）"},
        {fs::path(), ReadStatus::cannotOpen, "ファイル名が指定されていません"},
    };
    for (const auto& f : failures) {
        const ReadResult failed = readWholeFile(f.path);
        EXPECT_EQ(failed.status, f.status) << f.path;
        if (f.reason != nullptr) {
            EXPECT_EQ(failed.message, f.reason) << f.path;
        }
    }
}

// The text of a path keeps its units; on Windows its separators are "\\",
// as a Windows user reads them and the settings file stores them.
TEST_F(FileIoTest, Utf16PathsRoundTrip) {
    const std::u16string name = u"報告/RID2011.txt";
#ifdef _WIN32
    EXPECT_EQ(fromPath(toPath(name)), u"報告\\RID2011.txt");
    EXPECT_EQ(fromPath(toPath(u"C:/Users/山田/RID2011.txt")), u"C:\\Users\\山田\\RID2011.txt");
#else
    EXPECT_EQ(fromPath(toPath(name)), name);
#endif
}

// A process killed at any moment of a save leaves either the old file or the
// complete new one, never a mixture or a truncated file.
TEST_F(FileIoTest, KillDuringSaveLeavesOldOrNewFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: the saving process is forked and killed";
#else
    const fs::path target = folder_ / "pelka_book.dat";
    const std::string oldBytes(200000, 'o');
    const std::string newBytes(4000000, 'n');
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        writeBytes(target, oldBytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                if (!writeFileAtomically(target, newBytes).ok()) ::_exit(1);
                if (!writeFileAtomically(target, oldBytes).ok()) ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = readBytes(target);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path() != target) fs::remove(entry.path());  // a killed writer may leave its temporary
    }
#endif
}

}  // namespace

// SPDX-License-Identifier: MIT
// Opening files for reading: what is refused, what readers share, and what
// a read notices of a file that changes under it.
#include "fileio/input_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "fileio/file_io.h"
#include "tests/support/file_held_elsewhere.h"
#include "tests/support/platform_files.h"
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

// A FIFO without a writer would keep a plain open waiting forever; Windows
// has devices such as NUL under any folder.
TEST_F(InputFiles, OnlyRegularFilesOpenAndNothingWaits) {
    writeBytes(at("cases.csv"), "a,b\r\n");
    const fs::path special = test_support::nonRegularFileIn(folder.path());
    ASSERT_FALSE(special.empty());
#ifndef _WIN32
    fs::create_symlink(special, at("link to pipe"));
#endif
    fs::create_directory(at("folder"));
    struct Case {
        fs::path path;
        bool opens;
        const char* reasonPart;
        InputFile::Failure failure = InputFile::Failure::other;
    };
    const Case cases[] = {
        {at("cases.csv"), true, "", InputFile::Failure::none},
        {special, false, "通常のファイルではありません"},
#ifdef _WIN32
        {at("NUL"), false, "通常のファイルではありません"},
#else
        {at("link to pipe"), false, "通常のファイルではありません"},
#endif
        {at("folder"), false, "フォルダーです"},
        {at("missing.csv"), false, "見つかりません", InputFile::Failure::noSuchFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto started = std::chrono::steady_clock::now();
        const InputFile file(c.path);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(file.isOpen(), c.opens);
        EXPECT_NE(file.error().find(c.reasonPart), std::string::npos) << file.error();
        EXPECT_EQ(file.failure(), c.failure);
        const ReadResult whole = readWholeFile(c.path);
        const ReadStatus failed =
            c.failure == InputFile::Failure::noSuchFile ? ReadStatus::missing : ReadStatus::cannotOpen;
        EXPECT_EQ(whole.status, c.opens ? ReadStatus::ok : failed);
    }
}

// Readers share a file, so that two runs on one case file both go ahead.
// On POSIX a program writing it under an exclusive lock keeps them out; on
// Windows a program holding it open for writing that lets readers in (as a
// spreadsheet holds the export it shows) does not.
TEST_F(InputFiles, ReadersShareAndWhatKeepsThemOut) {
    writeBytes(at("cases.csv"), "a,b\r\n");
    using test_support::HeldFile;
    struct Case {
        const char* name;
        HeldFile::As heldAs;
        bool opens;
    };
#ifdef _WIN32
    constexpr bool kWriterKeepsOut = false;
#else
    constexpr bool kWriterKeepsOut = true;
#endif
    for (const Case c : {Case{"another reader", HeldFile::As::reader, true},
                         Case{"a writer", HeldFile::As::writer, !kWriterKeepsOut}}) {
        SCOPED_TRACE(c.name);
        const HeldFile other(at("cases.csv"), c.heldAs);
        ASSERT_TRUE(other.ok());
        const InputFile file(at("cases.csv"));
        EXPECT_EQ(file.isOpen(), c.opens);
        if (!c.opens) {
            EXPECT_NE(file.error().find("使用中"), std::string::npos) << file.error();
            EXPECT_EQ(file.failure(), InputFile::Failure::other) << "a held file is there, not missing";
            EXPECT_EQ(readWholeFile(at("cases.csv")).status, ReadStatus::cannotOpen);
        } else {
            EXPECT_EQ(readWholeFile(at("cases.csv")).bytes, "a,b\r\n");
        }
    }
}

// Another program, not this one, holds the file: open for writing with
// reading shared (a spreadsheet showing the export), which lets the read
// in, or shared with no one (on POSIX: under an exclusive lock), which
// keeps it out with a message that says what to do on Windows.
TEST_F(InputFiles, AFileHeldByAnotherProgram) {
    writeBytes(at("cases.csv"), "a,b\r\n");
    {
        test_support::FileHeldElsewhere spreadsheet(at("cases.csv"), at("held"),
                                                    test_support::FileHeldElsewhere::As::sharedWriter);
        ASSERT_TRUE(spreadsheet.ok());
        const ReadResult read = readWholeFile(at("cases.csv"));
        EXPECT_EQ(read.status, ReadStatus::ok) << read.message;
        EXPECT_EQ(read.bytes, "a,b\r\n");
    }
    test_support::FileHeldElsewhere exclusive(at("cases.csv"), at("held"));
    ASSERT_TRUE(exclusive.ok());
    const ReadResult kept = readWholeFile(at("cases.csv"));
    EXPECT_EQ(kept.status, ReadStatus::cannotOpen);
    EXPECT_NE(kept.message.find("使用中"), std::string::npos) << kept.message;
#ifdef _WIN32
    EXPECT_NE(kept.message.find("Excel などで開いている場合は、閉じてからもう一度お試しください"), std::string::npos)
        << kept.message;
#endif
}

// Writers are let in on every system, so the check after the read is what
// finds a file that changed meanwhile.
TEST_F(InputFiles, AFileThatChangedAfterTheOpenIsNoticed) {
    const auto resizeTo = [](std::uintmax_t size) {
        return [size](const fs::path& p) {
            std::error_code ec;
            fs::resize_file(p, size, ec);
        };
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool unchanged;
    };
    const Case cases[] = {
        {"left alone", [](const fs::path&) {}, true},
        {"cut short", resizeTo(3), false},
        {"grown", resizeTo(100), false},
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
        if (c.unchanged) {
            EXPECT_EQ(test_support::readBytes(at("cases.csv")), "a,b\r\n");
        }
    }
}

TEST_F(InputFiles, AWholeFileReadStopsAtItsLimitBeforeReading) {
    writeBytes(at("settings.dat"), std::string(11, 's'));
    EXPECT_EQ(readWholeFile(at("settings.dat"), 11).status, ReadStatus::ok);
    const ReadResult tooLarge = readWholeFile(at("settings.dat"), 10);
    EXPECT_EQ(tooLarge.status, ReadStatus::tooLarge);
    EXPECT_NE(tooLarge.message.find("大きすぎます"), std::string::npos) << tooLarge.message;
    EXPECT_TRUE(tooLarge.bytes.empty());

    // A sparse file of 100 GB is refused by its size alone, without memory.
    ASSERT_TRUE(test_support::makeSparseFile(at("sparse.dat"), std::uint64_t{100} << 30));
    EXPECT_EQ(readWholeFile(at("sparse.dat"), std::uint64_t{16} << 20).status, ReadStatus::tooLarge);
}

}  // namespace
}  // namespace pelka::fileio

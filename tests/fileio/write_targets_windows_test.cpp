// SPDX-License-Identifier: MIT
// What a save on Windows does with what the target names: a device takes the
// bytes, a file that cannot be replaced without harm or that another
// program keeps from writers is refused and left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "fileio/file_io.h"
#include "fileio/input_file.h"
#include "fileio/program_arguments.h"
#include "fileio/windows/long_paths.h"
#include "tests/support/platform_files.h"
#include "tests/support/temp_folder.h"

namespace pelka::fileio {
namespace {

namespace fs = std::filesystem;
using test_support::HeldFile;
using test_support::readBytes;
using test_support::TempFolder;
using test_support::writeBytes;

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

class WriteTargets : public ::testing::Test {
protected:
    fs::path at(const char* name) const { return folder.path() / name; }
    TempFolder folder{"pelka_write_targets"};
};

// Windows' device names would swallow the report (NUL.txt is the NUL device
// in every folder), and a name ending in a space or dot would be saved
// under another name: each is refused before anything is opened.
TEST_F(WriteTargets, DeviceNamesAndNamesWindowsWouldChangeAreRefused) {
    for (const fs::path& name : {fs::path("NUL"), at("NUL"), at("nul.txt"), at("AUX.dat"), at("COM1.txt"), at("NUL "),
                                 at("NUL."), at("report.txt."), at("report.txt ")}) {
        SCOPED_TRACE("[" + name.string() + "]");
        const WriteResult result = writeFileAtomically(name, "report bytes");
        EXPECT_EQ(result.status, WriteStatus::notReplaceable);
        EXPECT_NE(result.message.find(name.filename().string()), std::string::npos) << result.message;
    }
    EXPECT_EQ(entriesIn(folder.path()), 0u);
}

// A hidden report stays hidden when it is replaced.
TEST_F(WriteTargets, AHiddenFileStaysHidden) {
    writeBytes(at("hidden.txt"), "old");
    ASSERT_TRUE(::SetFileAttributesW(at("hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(writeFileAtomically(at("hidden.txt"), "new").ok());
    EXPECT_EQ(readBytes(at("hidden.txt")), "new");
    EXPECT_TRUE(::GetFileAttributesW(at("hidden.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(writeFileAtomically(at("plain.txt"), "new").ok());
    EXPECT_FALSE(::GetFileAttributesW(at("plain.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A path beyond the old limit of 260 characters is written and read in the
// extended form, which works whether the system's long-path setting is on.
TEST_F(WriteTargets, PathsLongerThanTheOldLimitAreWrittenAndRead) {
    fs::path deep = folder.path();
    for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
    fs::create_directories(longPathForm(deep));
    const fs::path report = deep / "RID2025.txt";
    ASSERT_GT(report.native().size(), 300u);
    const WriteResult written = writeFileAtomically(report, "report bytes");
    ASSERT_TRUE(written.ok()) << written.message;
    const ReadResult back = readWholeFile(report);
    EXPECT_EQ(back.status, ReadStatus::ok) << back.message;
    EXPECT_EQ(back.bytes, "report bytes");
    // Replacing it goes the same way.
    EXPECT_TRUE(writeFileAtomically(report, "new bytes").ok());
    EXPECT_EQ(readWholeFile(report).bytes, "new bytes");
    std::error_code ignored;
    fs::remove(longPathForm(report), ignored);
    for (fs::path part = deep; part != folder.path(); part = part.parent_path())
        fs::remove(longPathForm(part), ignored);
}

TEST(LongPathForm, OnlyLongPathsTakeTheExtendedForm) {
    const std::wstring longName(300, L'x');
    struct Case {
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {LR"(C:\data\cases.csv)", LR"(C:\data\cases.csv)"},
        {LR"(C:\data\)" + longName, LR"(\\?\C:\data\)" + longName},
        {LR"(C:/data/./old/../)" + longName, LR"(\\?\C:\data\)" + longName},
        {LR"(\\server\share\)" + longName, LR"(\\?\UNC\server\share\)" + longName},
        {LR"(\\?\C:\data\)" + longName, LR"(\\?\C:\data\)" + longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.given).string().substr(0, 40));
        EXPECT_EQ(longPathForm(c.given).native(), c.expected);
    }
}

// A file with a second name would lose the bond between its names; a
// folder is no file at all.
TEST_F(WriteTargets, HardLinkedFilesAndFoldersAreRefused) {
    writeBytes(at("report.txt"), "old");
    fs::create_hard_link(at("report.txt"), at("second name.txt"));
    fs::create_directory(at("folder"));
    for (const char* name : {"report.txt", "second name.txt", "folder"}) {
        SCOPED_TRACE(name);
        const WriteResult result = writeFileAtomically(at(name), "new");
        EXPECT_EQ(result.status, WriteStatus::notReplaceable);
        EXPECT_FALSE(result.message.empty());
    }
    EXPECT_EQ(readBytes(at("report.txt")), "old");
    EXPECT_EQ(readBytes(at("second name.txt")), "old");
    EXPECT_EQ(entriesIn(folder.path()), 3u);
}

// A read-only file, and a file another program holds without letting
// writers in (a report open in a spreadsheet), are refused before anything
// is written, although the folder would allow the rename.
TEST_F(WriteTargets, ReadOnlyAndHeldFilesAreRefused) {
    writeBytes(at("readonly.txt"), "old");
    fs::permissions(at("readonly.txt"), fs::perms::owner_read);
    const WriteResult readOnly = writeFileAtomically(at("readonly.txt"), "new");
    EXPECT_EQ(readOnly.status, WriteStatus::writeError);
    EXPECT_NE(readOnly.message.find("読み取り専用"), std::string::npos) << readOnly.message;
    EXPECT_EQ(readOnly.message.find("権限"), std::string::npos) << readOnly.message;
    EXPECT_EQ(readBytes(at("readonly.txt")), "old");
    fs::permissions(at("readonly.txt"), fs::perms::owner_all);

    writeBytes(at("open.txt"), "old");
    {
        const HeldFile spreadsheet(at("open.txt"), HeldFile::As::reader);
        ASSERT_TRUE(spreadsheet.ok());
        const WriteResult held = writeFileAtomically(at("open.txt"), "new");
        EXPECT_FALSE(held.ok());
        EXPECT_NE(held.message.find("使用中"), std::string::npos) << held.message;
    }
    EXPECT_EQ(readBytes(at("open.txt")), "old");
    EXPECT_EQ(entriesIn(folder.path()), 2u);
    EXPECT_TRUE(writeFileAtomically(at("open.txt"), "new").ok());
    EXPECT_EQ(readBytes(at("open.txt")), "new");
}

// The temporary file of a save that was killed is removed by a later save
// into that folder once it is an hour old; one a save still holds open, and
// one younger than that (a save that has just closed it before its rename),
// is left alone.
TEST_F(WriteTargets, TemporariesOfKilledSavesAreRemovedByALaterSaveWhenAnHourOld) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        fs::file_time_type::duration age;
        bool held;
        bool removed;
    } temporaries[] = {
        {".pelka_book-AbC123.tmp", 2h, false, true},      // killed long ago
        {".pelka_book-Old456.tmp", 61min, false, true},   // just over the hour
        {".pelka_book-XyZ789.tmp", 2h, true, false},      // a save still running, for hours
        {".pelka_book-New000.tmp", 0s, false, false},     // a save about to rename it
        {".pelka_book-Min059.tmp", 59min, false, false},  // not yet an hour
        {".pelka_book-notours.tmp", 2h, false, false},    // not our pattern
    };
    std::vector<std::unique_ptr<HeldFile>> held;
    for (const auto& t : temporaries) {
        writeBytes(at(t.name), "patient data");
        fs::last_write_time(at(t.name), fs::file_time_type::clock::now() - t.age);
        if (!t.held) continue;
        held.push_back(std::make_unique<HeldFile>(at(t.name), HeldFile::As::writer));
        ASSERT_TRUE(held.back()->ok());
    }

    ASSERT_TRUE(writeFileAtomically(at("report.txt"), "new").ok());
    held.clear();
    for (const auto& t : temporaries) EXPECT_EQ(fs::exists(at(t.name)), !t.removed) << t.name;
}

// A name in Japanese goes through the wide functions both ways.
TEST_F(WriteTargets, JapaneseNamesAreWrittenAndRead) {
    const fs::path report = toPath(u"報告ファイル　２０２５.txt");
    ASSERT_TRUE(writeFileAtomically(folder.path() / report, "bytes").ok());
    const ReadResult back = readWholeFile(folder.path() / report);
    EXPECT_EQ(back.status, ReadStatus::ok) << back.message;
    EXPECT_EQ(back.bytes, "bytes");
    EXPECT_EQ(folder.path() / report, *fs::directory_iterator(folder.path()));
}

// UTF-16 units pass unchanged between the settings' text and a path, and
// between a path and the command line's text, unpaired surrogates included.
TEST(PathText, NamesKeepTheirUnits) {
    const std::u16string names[] = {
        u"報告.txt",
        std::u16string(u"a") + char16_t(0xD800) + u"b",  // a lone lead surrogate
        std::u16string(1, char16_t(0xDC80)),             // a lone trail surrogate
        u"\U0001F600.csv",                               // a pair
    };
    for (const std::u16string& name : names) {
        EXPECT_EQ(fromPath(toPath(name)), name);
        EXPECT_EQ(fromPath(argumentPath(argumentText(toPath(name)))), name);
    }
    EXPECT_EQ(argumentText(toPath(u"報告.txt")), "\xe5\xa0\xb1\xe5\x91\x8a.txt");
}

TEST(WriteTargetsPosixOnly, FifosSocketsLinksModesOwnersAndTheCreationMask) {
    GTEST_SKIP() << "POSIX only: FIFOs, sockets, symbolic links, mode bits, owners, close-on-exec and the "
                    "creation mask have no Windows form here";
}

}  // namespace
}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
// What a save does with each kind of thing a path may name, and what it
// leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "fileio/file_io.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_folder.h"

namespace pelka::fileio {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::TempFolder;
using test_support::writeBytes;

mode_t modeOf(const fs::path& p) {
    struct stat info {};
    ::lstat(p.c_str(), &info);
    return info.st_mode;
}

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Reads a FIFO on a thread of its own until the writer closes it.
std::future<std::string> readerOf(const fs::path& fifo) {
    return std::async(std::launch::async, [fifo] { return readBytes(fifo); });
}

class WriteTargets : public ::testing::Test {
protected:
    fs::path at(const char* name) const { return folder.path() / name; }
    TempFolder folder{"pelka_write_targets"};
};

// A link stays a link and the file it leads to takes the bytes, replaced in
// its own folder; relative and chained links are followed alike.
TEST_F(WriteTargets, LinksAreFollowedToTheFileTheyName) {
    fs::create_directory(at("shared"));
    struct Case {
        const char* name;
        std::function<fs::path()> makeLink;  // returns the link to write through
        fs::path file;                       // the file that must hold the bytes
    };
    const Case cases[] = {
        {"absolute link to an existing file",
         [&] {
             writeBytes(at("shared") / "a.txt", "old");
             fs::create_symlink(at("shared") / "a.txt", at("a-link"));
             return at("a-link");
         },
         at("shared") / "a.txt"},
        {"relative link through another link",
         [&] {
             writeBytes(at("shared") / "b.txt", "old");
             fs::create_symlink("shared/b.txt", at("b-first"));
             fs::create_symlink("b-first", at("b-link"));
             return at("b-link");
         },
         at("shared") / "b.txt"},
        {"link to a file not yet there",
         [&] {
             fs::create_symlink(at("shared") / "c.txt", at("c-link"));
             return at("c-link");
         },
         at("shared") / "c.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = c.makeLink();
        ASSERT_TRUE(writeFileAtomically(link, "new bytes").ok()) << c.name;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readBytes(c.file), "new bytes");
    }
    EXPECT_EQ(entriesIn(at("shared")), 3u) << "no temporary file is left in the link's target folder";
}

TEST_F(WriteTargets, ALinkLoopIsRefused) {
    fs::create_symlink("loop-b", at("loop-a"));
    fs::create_symlink("loop-a", at("loop-b"));
    const WriteResult result = writeFileAtomically(at("loop-a"), "x");
    EXPECT_EQ(result.status, WriteStatus::writeError);
    EXPECT_NE(result.message.find("ループ"), std::string::npos) << result.message;
    EXPECT_TRUE(fs::is_symlink(at("loop-a")));
}

// A FIFO takes the bytes as a pipe would and stays a FIFO; one that nobody
// reads is refused at once instead of waiting forever.
TEST_F(WriteTargets, AFifoIsWrittenIntoAndNeverReplaced) {
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    std::future<std::string> reader = readerOf(at("pipe"));
    // The reader opens the FIFO in its own time; until it has, nobody reads.
    WriteResult result;
    for (int attempt = 0; attempt < 500 && !(result = writeFileAtomically(at("pipe"), "report bytes")).ok(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(reader.get(), "report bytes");
    EXPECT_TRUE(S_ISFIFO(modeOf(at("pipe"))));

    const WriteResult unread = writeFileAtomically(at("pipe"), "report bytes");
    EXPECT_EQ(unread.status, WriteStatus::writeError);
    EXPECT_FALSE(unread.message.empty());
    EXPECT_TRUE(S_ISFIFO(modeOf(at("pipe"))));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// A name like /dev/stdout leads through links the system resolves itself to
// a pipe that has no path of its own; it takes the bytes like a FIFO.
TEST_F(WriteTargets, ALinkToAnUnnamedPipeIsWrittenIntoIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const fs::path writeEnd = "/proc/self/fd/" + std::to_string(ends[1]);
    if (!fs::exists(writeEnd)) GTEST_SKIP() << "no /proc on this system";
    fs::create_symlink(writeEnd, at("stdout"));
    const WriteResult result = writeFileAtomically(at("stdout"), "report bytes");
    ::close(ends[1]);
    EXPECT_TRUE(result.ok()) << result.message;
    char received[64] = {};
    EXPECT_EQ(::read(ends[0], received, sizeof received), 12);
    EXPECT_EQ(std::string(received), "report bytes");
    ::close(ends[0]);
    EXPECT_TRUE(fs::is_symlink(at("stdout")));
}

// What cannot be replaced without harm is refused and left as it was: a
// file with a second name would lose the bond between its names, and a
// socket or a folder is no file at all.
TEST_F(WriteTargets, HardLinkedFilesSocketsAndFoldersAreRefused) {
    writeBytes(at("report.txt"), "old");
    fs::create_hard_link(at("report.txt"), at("second name.txt"));
    fs::create_directory(at("folder"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = at("socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const char* name : {"report.txt", "second name.txt", "folder", "socket"}) {
        SCOPED_TRACE(name);
        const WriteResult result = writeFileAtomically(at(name), "new");
        EXPECT_EQ(result.status, WriteStatus::notReplaceable);
        EXPECT_FALSE(result.message.empty());
    }
    ::close(sock);
    EXPECT_EQ(readBytes(at("report.txt")), "old");
    EXPECT_EQ(readBytes(at("second name.txt")), "old");
    EXPECT_EQ(fs::hard_link_count(at("report.txt")), 2u);
    EXPECT_TRUE(S_ISSOCK(modeOf(at("socket"))));
    EXPECT_EQ(entriesIn(folder.path()), 4u);
}

// A replaced file keeps its mode, but never set-user or set-group bits; a
// new file gets what a plain create gives.
TEST_F(WriteTargets, AReplacedFileKeepsItsModeWithoutSetIdBits) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case c : {Case{0640, 0640}, Case{0604, 0604}, Case{04755, 0755}, Case{02770, 0770}}) {
        SCOPED_TRACE(c.before);
        writeBytes(at("file"), "old");
        ASSERT_EQ(::chmod(at("file").c_str(), c.before), 0);
        ASSERT_TRUE(writeFileAtomically(at("file"), "new").ok());
        EXPECT_EQ(modeOf(at("file")) & 07777, c.after);
        fs::remove(at("file"));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(writeFileAtomically(at("fresh"), "new").ok());
    EXPECT_EQ(modeOf(at("fresh")) & 07777, 0666 & ~mask);
}

// The superuser saving over a department user's file leaves it theirs.
TEST_F(WriteTargets, AReplacedFileKeepsItsOwnerWhereThatCanBeSet) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    constexpr uid_t kNobody = 65534;
    writeBytes(at("file"), "old");
    ASSERT_EQ(::chown(at("file").c_str(), kNobody, kNobody), 0);
    ASSERT_TRUE(writeFileAtomically(at("file"), "new").ok());
    struct stat info {};
    ASSERT_EQ(::stat(at("file").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
}

// A read-only file is refused as opening it for writing would refuse it,
// although its folder would allow the rename.
TEST_F(WriteTargets, AReadOnlyFileIsRefused) {
    fs::permissions(folder.path(), fs::perms::all);  // an ordinary user may create files here
    writeBytes(at("readonly.txt"), "old");
    fs::permissions(at("readonly.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    test_support::OrdinaryUser user;
    ASSERT_TRUE(user.ok());
    const WriteResult result = writeFileAtomically(at("readonly.txt"), "new");
    EXPECT_EQ(result.status, WriteStatus::writeError);
    EXPECT_NE(result.message.find("権限"), std::string::npos) << result.message;
    EXPECT_EQ(readBytes(at("readonly.txt")), "old");
}

// The temporary name is short, so a name as long as the folder allows saves.
TEST_F(WriteTargets, ANameOfTheLongestLengthSaves) {
    const std::string name(255, 'r');
    ASSERT_TRUE(writeFileAtomically(folder.path() / name, "bytes").ok());
    EXPECT_EQ(readBytes(folder.path() / name), "bytes");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// The temporary file of a save that was killed is removed by a later save
// into that folder once it is an hour old; one a save still holds, and one
// younger than that (a save that has just created it, or just let go of it
// before its rename), is left alone.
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
        {".pelka_book-New000.tmp", 0s, false, false},     // a save that has just made it
        {".pelka_book-Min059.tmp", 59min, false, false},  // not yet an hour
        {".pelka_book-notours.tmp", 2h, false, false},    // not our pattern
    };
    std::vector<int> held;
    for (const auto& t : temporaries) {
        writeBytes(at(t.name), "patient data");
        fs::last_write_time(at(t.name), fs::file_time_type::clock::now() - t.age);
        if (!t.held) continue;
        held.push_back(::open(at(t.name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }

    ASSERT_TRUE(writeFileAtomically(at("report.txt"), "new").ok());
    for (const int fd : held) ::close(fd);
    for (const auto& t : temporaries) EXPECT_EQ(fs::exists(at(t.name)), !t.removed) << t.name;
}

// A program started while a save runs must not inherit the temporary file.
TEST_F(WriteTargets, TheTemporaryFileIsClosedOnExec) {
    bool seen = false;
    bool closeOnExec = false;
    std::optional<WriteFaultForTesting> watch;
    watch.emplace([&](std::size_t) {
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const fs::path opened = fs::read_symlink(entry.path(), ec);
            if (ec || !opened.filename().string().starts_with(".pelka_book-")) continue;
            seen = true;
            closeOnExec = (::fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC) != 0;
        }
        return true;
    });
    const WriteResult result = writeFileAtomically(at("report.txt"), "new");
    watch.reset();
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(seen) << "the temporary file was not found open during the write";
    EXPECT_TRUE(closeOnExec);
}

// The file creation mask is never changed while the program runs: another
// thread creating a file at that moment would make it writable for all.
TEST_F(WriteTargets, SavesNeverChangeTheProcessCreationMask) {
    const auto maskNow = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("Umask:")) return std::stoul(line.substr(6), nullptr, 8);
        return ~0ul;
    };
    const unsigned long before = maskNow();
    ASSERT_NE(before, ~0ul) << "the kernel does not show the mask";
    std::atomic<bool> done = false;
    std::atomic<bool> changed = false;
    std::thread watcher([&] {
        while (!done)
            if (maskNow() != before) changed = true;
    });
    for (int k = 0; k < 100; ++k) {
        fs::remove(at("fresh"));
        ASSERT_TRUE(writeFileAtomically(at("fresh"), "x").ok());
    }
    done = true;
    watcher.join();
    EXPECT_FALSE(changed);
}

// Any name survives the way into the settings' UTF-16 text and back, bytes
// that are no UTF-8 included.
TEST(PathText, NamesKeepTheirBytes) {
    const std::string names[] = {
        "\x8a\xb3\x8e\xd2.csv",  // CP932 bytes, as an older program names files
        "a\xff"
        "b",                             // a byte no UTF-8 holds
        "\xed\xb2\x80",                  // UTF-8 of a lone surrogate
        "\xe5\xa0\xb1\xe5\x91\x8a.txt",  // valid UTF-8
        "caf\xc3",                       // a sequence cut short at the end
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(toPath(fromPath(fs::path(name))).native(), name);
    }
    EXPECT_NE(fromPath(fs::path("a\xff")), fromPath(fs::path("a\xfe")));
    EXPECT_EQ(fromPath(fs::path("\xe5\xa0\xb1")), u"報");
}

}  // namespace
}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
// Whether a save of a settings file would replace what another window or
// program put there since this program last read or wrote it.
#include "settings/settings_file_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/settings_file.h"
#include "tests/support/file_held_elsewhere.h"
#include "tests/support/temp_folder.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using Change = SettingsFileChange;
using State = SettingsFileSeen::State;
using test_support::readBytes;
using test_support::writeBytes;

SettingsFileSeen holding(const char* bytes) { return SettingsFileSeen::holding(bytes); }
const SettingsFileSeen kAbsent{};
const SettingsFileSeen kUnreadable{State::unreadable, {}};

TEST(SettingsFileChange, ComparesWhatWasSeenWithWhatIsThereNow) {
    const struct {
        const char* name;
        SettingsFileSeen before, now;
        Change change;
    } cases[] = {
        {"still no file", kAbsent, kAbsent, Change::unchanged},
        {"the same bytes", holding("abc"), holding("abc"), Change::unchanged},
        {"other bytes", holding("abc"), holding("abd"), Change::changed},
        {"made meanwhile", kAbsent, holding("abc"), Change::changed},
        {"removed meanwhile: nothing to lose", holding("abc"), kAbsent, Change::unchanged},
        {"could not be read, now gone", kUnreadable, kAbsent, Change::unchanged},
        {"could not be read, now readable", kUnreadable, holding("abc"), Change::neverRead},
        {"could not be read, still not", kUnreadable, kUnreadable, Change::neverRead},
        {"read, now unreadable", holding("abc"), kUnreadable, Change::cannotCheck},
        {"absent, now unreadable", kAbsent, kUnreadable, Change::cannotCheck},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsFileChange(c.before, c.now), c.change) << c.name;
}

class SettingsFileCheckTest : public testing::Test {
protected:
    fs::path file(const char* name) const { return folder_.path() / name; }
    test_support::TempFolder folder_{"pelka_settings_change"};
};

SurveySettings withBeds(const char16_t* beds) {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital.beds = beds;
    return s;
}

// Two windows on one file: each load and save says what it left there, and
// the second window's save sees the first one's change.
TEST_F(SettingsFileCheckTest, AChangeByAnotherWriterIsSeenAndOwnSavesAreNot) {
    const fs::path path = file("pelka_book.dat");
    ASSERT_TRUE(saveSettings(withBeds(u"100"), path).ok());
    SurveySettings first, second;
    const SettingsFileSeen firstSeen = loadSettings(first, path).seen;
    const SettingsFileSeen secondSeen = loadSettings(second, path).seen;
    EXPECT_EQ(firstSeen.state, State::read);
    EXPECT_EQ(firstSeen.bytes, readBytes(path));
    EXPECT_EQ(checkSettingsFile(path, secondSeen).change, Change::unchanged);

    const SettingsFileResult saved = saveSettings(withBeds(u"200"), path);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(checkSettingsFile(path, saved.seen).change, Change::unchanged) << "its own save";
    EXPECT_EQ(checkSettingsFile(path, secondSeen).change, Change::changed);

    // By content: the very bytes written again are no change.
    ASSERT_TRUE(saveSettings(withBeds(u"100"), path).ok());
    EXPECT_EQ(checkSettingsFile(path, secondSeen).change, Change::unchanged);

    // A file made after a start without one is a change too.
    const fs::path fresh = file("fresh.dat");
    SurveySettings none;
    const SettingsFileSeen noneSeen = loadSettings(none, fresh).seen;
    EXPECT_EQ(noneSeen.state, State::absent);
    EXPECT_EQ(checkSettingsFile(fresh, noneSeen).change, Change::unchanged);
    ASSERT_TRUE(saveSettings(withBeds(u"300"), fresh).ok());
    EXPECT_EQ(checkSettingsFile(fresh, noneSeen).change, Change::changed);
}

// What was read is kept as it was on disk, not as this program would write
// it: a file of an older release (with bytes after the record) is unchanged
// as long as nobody writes it.
TEST_F(SettingsFileCheckTest, TheBytesReadAreKeptNotTheirNewForm) {
    const fs::path path = file("old.dat");
    writeBytes(path, serializeSettings(withBeds(u"100")) + "trailing");
    SurveySettings s;
    const SettingsFileResult read = loadSettings(s, path);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(checkSettingsFile(path, read.seen).change, Change::unchanged);
}

TEST_F(SettingsFileCheckTest, AFileThatCannotBeReadNowCannotBeChecked) {
    const fs::path path = file("pelka_book.dat");
    const SettingsFileResult saved = saveSettings(withBeds(u"100"), path);
    ASSERT_TRUE(saved.ok());
    test_support::FileHeldElsewhere held(path, file("held"));
    ASSERT_TRUE(held.ok());
    const SettingsFileCheck check = checkSettingsFile(path, saved.seen);
    EXPECT_EQ(check.change, Change::cannotCheck);
    EXPECT_NE(check.message.find("使用中"), std::string::npos) << check.message;
    EXPECT_EQ(checkSettingsFile(path, kUnreadable).change, Change::neverRead);
    held.release();
    EXPECT_EQ(checkSettingsFile(path, saved.seen).change, Change::unchanged);
}

}  // namespace
}  // namespace pelka

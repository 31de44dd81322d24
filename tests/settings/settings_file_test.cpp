// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fileio/file_io.h"
#include "tests/support/file_held_elsewhere.h"
#ifndef _WIN32
#include "tests/support/ordinary_user.h"
#endif
#include "tests/support/allocation_probe.h"
#include "tests/support/platform_files.h"
#include "tests/support/temp_folder.h"

namespace pelka {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test_support::readBytes;
using test_support::writeBytes;
using Status = SettingsFileStatus;

// Each int is cut to its low byte, so a fixture can be spelled byte by byte, with values above
// 0x7F included.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// An empty string comes back when times is zero or negative.
std::string repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Reference form of a text as the writer must produce it, for building fixtures.
std::string wideText(std::u16string_view text) {
    // The wide marker FF FE FF comes first, then the length in UTF-16 code units, not in bytes.
    std::string out = bytes({0xFF, 0xFE, 0xFF});
    // Up to 254 the length fits in one byte. Above that it is FF followed by the count as two
    // little-endian bytes: 300 becomes FF 2C 01.
    if (text.size() <= 254) {
        out.push_back(static_cast<char>(text.size()));
    } else {
        out += bytes({0xFF, static_cast<int>(text.size() & 0xFF), static_cast<int>(text.size() >> 8)});
    }
    // Each code unit is stored as two bytes, low byte first.
    for (char16_t c : text) out += bytes({c & 0xFF, c >> 8});
    return out;
}

// The search goes on after the text just put in, so a `to` that contains `from` is not replaced
// again. The count returned is what the tests compare with the number of places they expect to
// change.
std::size_t replaceAll(std::string& haystack, std::string_view from, std::string_view to) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(from); at != std::string::npos; at = haystack.find(from, at + to.size())) {
        haystack.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// This is the index of the first byte where the two differ. When a is a prefix of b, it is
// a.size().
std::size_t firstDifference(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// Every kind of field is set away from its default here (hospital numbers and texts, paths with
// non-ASCII text, a flag, a column map with an extra -1, a mapping set to a new text and one to an
// empty text), so a round trip that drops or mixes fields shows up in the comparison.
SurveySettings sampleSettings() {
    SurveySettings s;
    s.resetToDefaults();
    s.hospital = HospitalInfo{2, 7, u"500", u"4200", u"3", u"6", u"8", u"2", u"1"};
    s.patientFilePath = u"/home/user/症例.csv";
    s.incidentFilePath = u"/home/user/偶発症.csv";
    s.reservedText = u"予備";
    s.useIncidentFile = 1;
    s.patientColumns.columnItems.insert(s.patientColumns.columnItems.begin() + 3, -1);
    s.table(CodeTableId::sex).mappings[0] = u"男";
    s.table(CodeTableId::cause).mappings[2] = u"";
    return s;
}

// Distinct from anything a parse could produce, so an untouched record shows.
SurveySettings untouchable() {
    // The beds text and the extra code cannot come from parsing these fixtures, so any write into
    // the target on a failed load shows up.
    SurveySettings s = sampleSettings();
    s.hospital.beds = u"before the load";
    s.complicationCodes.push_back(u"sentinel");
    return s;
}

#ifdef _WIN32
// The overwrite flag is ignored because _putenv_s always replaces the value.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
// Setting an empty value through _putenv_s removes the variable, which is what unsetenv does on
// POSIX.
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
public:
    // The old value is captured before the change, so the destructor can put back exactly what was
    // there, including the variable being absent.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // The variable is restored on every way out of the test, failed assertions included, because
    // the restore runs when the object is destroyed.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Copying is not allowed, so one scope restores the variable exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept. The callers pass string literals or the kDataHome and kHome
    // constants, which outlive the object.
    const char* name_;
    std::optional<std::string> old_;
};

// The check covers only the start of the record: the fixed header text, a four-byte value, two
// four-byte hospital indices, seven empty wide texts (marker and length 0), and four zero bytes
// for the flag.
TEST(SettingsBytes, FreshRecordStartsWithHeaderIndicesEmptyHospitalTextsAndFlag) {
    SurveySettings s;
    s.resetToDefaults();
    const std::string expected =
        bytes({0xFF, 0xFE, 0xFF, 0x10}) +
        bytes({0x70, 0x00, 0x65, 0x00, 0x6c, 0x00, 0x6b, 0x00, 0x61, 0x00, 0x5f, 0x00, 0x62, 0x00, 0x6f, 0x00,
               0x6f, 0x00, 0x6b, 0x00, 0x2d, 0x8a, 0x9a, 0x5b, 0xd5, 0x30, 0xa1, 0x30, 0xa4, 0x30, 0xeb, 0x30}) +
        bytes({0x01, 0x00, 0x00, 0x00}) + bytes({0, 0, 0, 0, 0, 0, 0, 0}) + repeat(bytes({0xFF, 0xFE, 0xFF, 0x00}), 7) +
        bytes({0, 0, 0, 0});
    const std::string written = serializeSettings(s);
    // The record goes on past the compared prefix, so only the prefix is checked for equality.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(written.substr(0, expected.size()), expected);
}

TEST(SettingsBytes, TablesFollowTheFileOrderWithComplicationCodesAmongTheLabels) {
    // One distinct single-entry list per table, so the file order shows in the bytes.
    SurveySettings s;
    // Table ids are cast from 0 up to kCodeTableCount. Each table gets the letter 'a' + id as its
    // label and 'A' + id as its mapping, so the order of letters in the tail of the file spells
    // the order in which the tables are written.
    for (int id = 0; id < kCodeTableCount; ++id) {
        s.table(static_cast<CodeTableId>(id)).labels = {std::u16string(1, static_cast<char16_t>(u'a' + id))};
        s.table(static_cast<CodeTableId>(id)).mappings = {std::u16string(1, static_cast<char16_t>(u'A' + id))};
    }
    // The complication codes get '#' so that their place among the label lists is visible.
    s.complicationCodes = {u"#"};
    const std::string written = serializeSettings(s);

    // anaesthesiaMethod, asaPs, ageClass, bloodUnit, complication, codes, incidentCategory, cause,
    // outcomeClass, onsetTime, preventability, contributionLevel, surgicalSite, position, sex.
    const std::u16string labels = u"fabhg#imljkndec";
    // There is no '#' among the mappings, because the codes list is written only once, among the
    // labels.
    const std::u16string mappings = u"FABHGIMLJKNDEC";
    std::string expected;
    // Each list here is a two-byte count of 1 (bytes 01 00) followed by its one wide text.
    for (char16_t c : labels) expected += bytes({1, 0}) + wideText(std::u16string(1, c));
    for (char16_t c : mappings) expected += bytes({1, 0}) + wideText(std::u16string(1, c));
    ASSERT_GE(written.size(), expected.size());
    // The lists are the last thing in the record, so the expected bytes are compared with the end
    // of the output.
    EXPECT_EQ(written.substr(written.size() - expected.size()), expected);
}

struct LengthCase {
    std::size_t length;
    std::string lengthBytes;  // after the marker FF FE FF
};

// Each boundary is crossed: 254 is the largest one-byte length, 255 needs FF and two bytes, 0xFFFD
// is the largest two-byte value, and 0xFFFE needs FF FF FF and four bytes, because FFFF in the
// two-byte place marks the wider form.
TEST(SettingsBytes, TextLengthFormsAtTheirBoundaries) {
    const LengthCase cases[] = {
        {254, bytes({0xFE})},
        {255, bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
    };
    // A default record with an empty delimiter is the baseline. The first byte at which it differs
    // is where the delimiter's length starts.
    const std::string empty = serializeSettings(SurveySettings{});
    for (const LengthCase& c : cases) {
        SurveySettings s;
        s.delimiter.assign(c.length, u'ア');
        const std::string written = serializeSettings(s);
        const std::size_t at = firstDifference(empty, written);
        // The marker FF FE FF sits just before the length and is the same in both records, so the
        // difference starts at least three bytes in.
        ASSERT_GE(at, 3u);
        EXPECT_EQ(written.substr(at - 3, 3 + c.lengthBytes.size()), bytes({0xFF, 0xFE, 0xFF}) + c.lengthBytes)
            << "length " << c.length;
        // The empty delimiter took one length byte, so the growth is the longer length form minus
        // one, plus two bytes per character. For 255 that is 3 - 1 + 510 = 512 bytes.
        EXPECT_EQ(written.size(), empty.size() + c.lengthBytes.size() - 1 + 2 * c.length) << "length " << c.length;

        SurveySettings back;
        const auto read = parseSettings(written, back);
        ASSERT_TRUE(read.ok()) << read.message;
        // Each length form also reads back to an equal record.
        EXPECT_EQ(back, s) << "length " << c.length;
    }
}

// This pairs a list's entry count with the bytes expected for that count.
struct CountCase {
    std::size_t count;
    std::string countBytes;
};

// A list count is two little-endian bytes. FF FF in that place leads to a four-byte count, so
// 0xFFFF itself takes six bytes and 0x10000 is written as FF FF 00 00 01 00.
TEST(SettingsBytes, ListCountFormsAtTheirBoundaries) {
    const CountCase cases[] = {
        {0xFFFE, bytes({0xFE, 0xFF})},
        {0xFFFF, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x10000, bytes({0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    const std::string empty = serializeSettings(SurveySettings{});
    for (const CountCase& c : cases) {
        SurveySettings ints;
        // The -1 column entries and the "x" codes put the same count into a number list and a text
        // list.
        ints.patientColumns.columnItems.assign(c.count, -1);
        SurveySettings texts;
        texts.complicationCodes.assign(c.count, u"x");
        for (const SurveySettings* each : {&ints, &texts}) {
            const SurveySettings& s = *each;
            const std::string written = serializeSettings(s);
            const std::size_t at = firstDifference(empty, written);
            // The first differing byte is where the count starts, because the empty record holds a
            // zero count in the same place.
            EXPECT_EQ(written.substr(at, c.countBytes.size()), c.countBytes) << "count " << c.count;

            SurveySettings back;
            const auto read = parseSettings(written, back);
            // A column map with 65534 or more entries is written in its count form but refused on
            // reading. The message must carry the count as read.
            if (each == &ints) {
                // A column map this long makes a line longer than the reading
                // takes: refused, with the count as read.
                EXPECT_NE(read.message.find("1行が " + std::to_string(c.count) + " 列になり"), std::string::npos)
                    << read.message;
                continue;
            }
            // Text lists of every count here, up to 65536 entries, read back whole.
            ASSERT_TRUE(read.ok()) << read.message;
            EXPECT_EQ(back, s) << "count " << c.count;
        }
    }
}

// One way of encoding the delimiter text, with the message part expected when it must fail.
struct FormCase {
    const char* name;
    std::string encoded;
    const char* errorPart;  // nullptr when the text must read as "ab"
};

// The narrow form has no marker. It uses the same escapes as the wide form: FF then 16 bits, FF FF
// FF then 32 bits, seven FF bytes then 64 bits. Its length counts bytes, while the wide form's
// length counts code units.
TEST(SettingsRead, AcceptsEveryLengthFormInBothTextForms) {
    const std::string zeros7 = bytes({0, 0, 0, 0, 0, 0, 0});
    const std::string max8 = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const FormCase cases[] = {
        {"narrow8", bytes({0x02}) + "ab", nullptr},
        {"narrow16", bytes({0xFF, 0x02, 0x00}) + "ab", nullptr},
        {"narrow32", bytes({0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0}) + "ab", nullptr},
        {"narrow64", bytes({0xFF, 0xFF, 0xFF}) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x02}) + zeros7 + "ab", nullptr},
        {"wide8", bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}), nullptr},
        {"wide16", bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 'a', 0, 'b', 0}), nullptr},
        {"wide32", bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 'a', 0, 'b', 0}), nullptr},
        {"wide64",
         bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}) + zeros7 + bytes({'a', 0, 'b', 0}),
         nullptr},
        // The largest 64-bit length is taken as a length; the file is then too short for it.
        {"wide64Largest",
         bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}),
         "文字列に 4294967294 バイト必要"},
        {"narrow64Largest", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}),
         "文字列に 2147483647 バイト必要"},
        {"wide64TooLarge",
         bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0}) + "abcd",
         "文字列の長さが 2147483647 を超えています"},
        {"narrow64Largest64", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + max8,
         "文字列の長さが 2147483647 を超えています"},
    };
    // The delimiter is set to "ab" so that the record has exactly one wide "ab" to replace with
    // each encoding.
    SurveySettings s;
    s.delimiter = u"ab";
    const std::string written = serializeSettings(s);
    for (const FormCase& c : cases) {
        std::string file = written;
        // If replaceAll did not return 1, the case would be changing some other field, so the case
        // is stopped.
        ASSERT_EQ(replaceAll(file, wideText(u"ab"), c.encoded), 1u);
        // When a read fails, the target must still equal the untouchable record.
        SurveySettings back = untouchable();
        const auto read = parseSettings(file, back);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(read.ok()) << c.name << ": " << read.message;
            EXPECT_EQ(back, s) << c.name;
        } else {
            EXPECT_FALSE(read.ok()) << c.name;
            // Besides the case's own error part, every failing case must name the delimiter's item
            // in its message.
            EXPECT_NE(read.message.find("「CSVファイルの区切り文字」（16 番目"), std::string::npos)
                << c.name << ": " << read.message;
            EXPECT_NE(read.message.find(c.errorPart), std::string::npos) << c.name << ": " << read.message;
            // A case that fails must not write part of the record into the target.
            EXPECT_EQ(back, untouchable()) << c.name;
        }
    }
}

// The narrow form's length counts bytes, not characters: 5 characters of two bytes take length 10,
// and 300 take 600, written as FF 58 02.
TEST(SettingsRead, NarrowTextsReadTheSameAsTheirWideForm) {
    SurveySettings s = sampleSettings();
    s.hospital.beds = u"病床５００";
    s.patientFilePath = u"C:\\～\\data.csv";
    s.reservedText.assign(300, u'ア');
    const std::string wide = serializeSettings(s);

    std::string narrow = wide;
    // Each replacement swaps one wide text for a hand-written narrow byte form of the same text.
    ASSERT_EQ(replaceAll(narrow, wideText(u"病床５００"),
                         bytes({10, 0x95, 0x61, 0x8f, 0xb0, 0x82, 0x54, 0x82, 0x4f, 0x82, 0x4f})),
              1u);
    ASSERT_EQ(
        replaceAll(narrow, wideText(u"C:\\～\\data.csv"), bytes({14}) + "C:\\" + bytes({0x81, 0x60}) + "\\data.csv"),
        1u);
    // At 300 characters the wide text needs the FF form, so this also tests a narrow text with a
    // two-byte length.
    ASSERT_EQ(
        replaceAll(narrow, wideText(s.reservedText), bytes({0xFF, 0x58, 0x02}) + repeat(bytes({0x83, 0x41}), 300)), 1u);
    // In a list too: the sex label is kept as the label and its default spelling.
    ASSERT_EQ(replaceAll(narrow, wideText(u"F: 女性"), bytes({7, 'F', ':', ' ', 0x8f, 0x97, 0x90, 0xab})), 2u);
    SurveySettings back;
    const auto read = parseSettings(narrow, back);
    ASSERT_TRUE(read.ok()) << read.message;
    // The record read from narrow texts must equal the one that was written in wide form.
    EXPECT_EQ(back, s);
}

// Each test gets its own temporary folder, and file() gives a name inside it.
class SettingsFileTest : public testing::Test {
protected:
    fs::path file(const char* name) const { return folder_.path() / name; }
    test_support::TempFolder folder_{"pelka_settings"};
};

// If a record is read and saved again unchanged, the new file must be byte for byte the one that
// was read.
TEST_F(SettingsFileTest, LoadThenSaveGivesAnIdenticalFile) {
    const fs::path first = file("first.dat");
    const fs::path second = file("second.dat");
    ASSERT_TRUE(saveSettings(sampleSettings(), first).ok());

    // The record is loaded into the untouchable record, so any field the load leaves unset would
    // still show in the comparison.
    SurveySettings loaded = untouchable();
    const SettingsFileResult load = loadSettings(loaded, first);
    ASSERT_EQ(load.status, Status::ok) << load.message;
    EXPECT_EQ(loaded, sampleSettings());
    ASSERT_TRUE(saveSettings(loaded, second).ok());
    EXPECT_EQ(readBytes(second), readBytes(first));
}

// Several spellings of a row are one text of the row in the file, joined by
// LF; they come back as they went, and a row of one spelling is written as
// it always was.
TEST_F(SettingsFileTest, SeveralSpellingsOfARowAreOneTextJoinedByLineFeeds) {
    // This record, before any spelling is joined, is the reference for the check at the end.
    SurveySettings s = sampleSettings();
    const std::string plain = serializeSettings(s);
    s.table(CodeTableId::bloodUnit).mappings[0] = u"単位\nmL\n";
    s.table(CodeTableId::anaesthesiaMethod).mappings[2] = u"全身麻酔（吸入）＋硬膜外\n全身麻酔（吸入）＋神経ブロック";
    const std::string joined = serializeSettings(s);
    EXPECT_NE(joined.find(wideText(u"単位\nmL\n")), std::string::npos);
    // The joined text has a single length, 6, which counts every code unit including both line
    // feeds.
    EXPECT_NE(joined.find(bytes({0xFF, 0xFE, 0xFF, 6}) + "\x58\x53\x4D\x4F\x0A\x00m\0L\0\x0A\x00"s), std::string::npos)
        << "one length, the LF as the code unit 0A 00";

    const fs::path path = file("spellings.dat");
    ASSERT_TRUE(saveSettings(s, path).ok());
    SurveySettings loaded = untouchable();
    ASSERT_EQ(loadSettings(loaded, path).status, Status::ok);
    EXPECT_EQ(loaded, s);
    // Serializing the loaded record gives the joined bytes again, so the line feeds survive a
    // round trip through the file.
    EXPECT_EQ(serializeSettings(loaded), joined);

    // Put back to one spelling, the file is today's byte for byte.
    loaded.table(CodeTableId::bloodUnit).mappings[0] = sampleSettings().table(CodeTableId::bloodUnit).mappings[0];
    // Both rows are put back to the sample's own spelling.
    loaded.table(CodeTableId::anaesthesiaMethod).mappings[2] =
        sampleSettings().table(CodeTableId::anaesthesiaMethod).mappings[2];
    // Serializing after putting the rows back gives exactly the reference bytes from the start of
    // the test.
    EXPECT_EQ(serializeSettings(loaded), plain);
}

// An encoding the window never offers, as an older or edited file may hold,
// is kept as stored and written back the same.
TEST(SettingsRead, AnUnknownDataEncodingIsKeptAsStored) {
    SurveySettings s = sampleSettings();
    // The value 7 is not one of the named encodings.
    s.dataEncoding = static_cast<DataEncoding>(7);
    const std::string written = serializeSettings(s);
    SurveySettings back;
    const auto read = parseSettings(written, back);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(static_cast<std::int32_t>(back.dataEncoding), 7);
    // Writing the record again gives the same bytes, so the unknown value survives a round trip.
    EXPECT_EQ(serializeSettings(back), written);
}

// The third choice, 「UTF-8」, is the four-byte value 2 where SJIS is 0: the
// files differ in that one byte, and read back as written.
TEST(SettingsRead, Utf8IsStoredAsTheValueTwo) {
    // Only the encoding differs between the two records, so any other byte that differed would
    // show an error in the writer.
    SurveySettings s = sampleSettings();
    s.dataEncoding = DataEncoding::cp932;
    const std::string sjis = serializeSettings(s);
    s.dataEncoding = DataEncoding::utf8;
    const std::string utf8 = serializeSettings(s);
    ASSERT_EQ(utf8.size(), sjis.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < sjis.size(); ++i)
        if (sjis[i] != utf8[i]) differing.push_back(i);
    // The encodings differ in exactly one byte: the low byte of a little-endian four-byte value.
    // The three bytes after it are zero in both.
    ASSERT_EQ(differing.size(), 1u);
    EXPECT_EQ(sjis[differing[0]], '\x00');
    EXPECT_EQ(utf8[differing[0]], '\x02');
    EXPECT_EQ(utf8.substr(differing[0] + 1, 3), std::string(3, '\0'));
    SurveySettings back;
    ASSERT_TRUE(parseSettings(utf8, back).ok());
    EXPECT_EQ(back.dataEncoding, DataEncoding::utf8);
}

// These trailing bytes are text that no field would accept, so a reader that went past the last
// list would fail here.
TEST_F(SettingsFileTest, BytesAfterTheLastListAreIgnored) {
    std::string content = serializeSettings(sampleSettings());
    content += "trailing bytes of a later release";
    writeBytes(file("longer.dat"), content);
    SurveySettings loaded;
    ASSERT_EQ(loadSettings(loaded, file("longer.dat")).status, Status::ok);
    EXPECT_EQ(loaded, sampleSettings());
}

// Every proper prefix of a valid record, from zero bytes to one byte short, must fail with a
// message and leave the target as it was.
TEST_F(SettingsFileTest, EveryTruncationFailsAndLeavesTheSettingsAsTheyWere) {
    const std::string full = serializeSettings(sampleSettings());
    const SurveySettings before = untouchable();
    SurveySettings target = before;
    // This runs the parser once per byte of the record, so every field boundary and every byte in
    // the middle of a field is cut at least once.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const auto read = parseSettings(std::string_view(full).substr(0, size), target);
        ASSERT_FALSE(read.ok()) << "size " << size;
        ASSERT_FALSE(read.message.empty()) << "size " << size;
        ASSERT_EQ(target, before) << "size " << size;
    }

    // The same through the file layer, at a spread of cut points.
    for (std::size_t size = 0; size < full.size(); size += full.size() / 23 + 1) {
        writeBytes(file("cut.dat"), std::string_view(full).substr(0, size));
        const SettingsFileResult r = loadSettings(target, file("cut.dat"));
        // A record cut short through the file layer must report readError, not missing.
        ASSERT_EQ(r.status, Status::readError) << "size " << size;
        // The result must carry the path that was read.
        EXPECT_EQ(r.path, file("cut.dat"));
        EXPECT_EQ(target, before) << "size " << size;
    }
}

// The user is told the item by the name its control shows, and where in the file.
TEST(SettingsRead, ErrorsNameTheItemInJapaneseAndTheByteOffset) {
    // A message gives the item's number and the byte offset at which that item starts.
    const std::string full = serializeSettings(sampleSettings());
    // The last text of the file is the last sex mapping, "F: 女性".
    const std::size_t lastText = full.size() - wideText(u"F: 女性").size();
    // Each case is a length to cut the record at and the text its error message must start with.
    const struct {
        std::size_t size;
        std::string where;
    } cases[] = {
        {0, "「ファイルの見出し」（1 番目の項目、先頭から 0 バイトの位置）: "},
        {37, "「形式番号」（2 番目の項目、先頭から 36 バイトの位置）: ファイルが数値の途中で終わっています"},
        {full.size() - 1, "「性別の対応文字列」の 2 件目（52 番目の項目、先頭から " + std::to_string(lastText) +
                              " バイトの位置）: 文字列に "},
    };
    // A cut at 37 bytes leaves one byte of a four-byte number that starts at offset 36, after the
    // four-byte marker and length and the header's 32 bytes of text.
    for (const auto& c : cases) {
        SurveySettings target;
        const auto read = parseSettings(std::string_view(full).substr(0, c.size), target);
        ASSERT_FALSE(read.ok()) << c.size;
        EXPECT_TRUE(read.message.starts_with(c.where)) << read.message;
    }
}

// A damaged file gives, beside the failure, the fields read whole before the
// fault over the built-in defaults, and the words that tell the user so.
TEST_F(SettingsFileTest, ADamagedFileSalvagesTheFieldsBeforeItsFault) {
    const SurveySettings stored = sampleSettings();
    const std::string full = serializeSettings(stored);
    // This is the wide text's offset plus 5, which is past the marker and the one-byte length and
    // into its first code unit, so the cut falls inside that text.
    const auto inside = [&](std::u16string_view text) { return full.find(wideText(text)) + 5; };
    SurveySettings defaults;
    defaults.resetToDefaults();
    // Each case gives the field expected to be faulty, the salvaged record built from the stored
    // and default values, and how the message to the user must start.
    const struct {
        const char* name;
        std::size_t cut;
        int faultyField;
        std::function<SurveySettings()> expected;
        const char* told;
    } cases[] = {
        {"in the header", 3, 1, [&] { return defaults; }, "ファイルから読み込めた設定はなく、すべて標準の設定です。"},
        {"in the beds", inside(u"500"), 5,
         [&] {
             SurveySettings s = defaults;
             s.hospital.hospitalType = stored.hospital.hospitalType;
             s.hospital.location = stored.hospital.location;
             return s;
         },
         "ファイルから読み込んだもの: 病院情報設定（途中まで）\n標準の設定にしたもの: 病院情報設定（残り）、"
         "データファイルの指定、データファイルの文字コード・区切り文字など、患者データ順・偶発症データ順、"
         "コード表の選択肢と対応文字列"},
        {"in the case file path", inside(stored.patientFilePath), 13,
         [&] {
             SurveySettings s = defaults;
             s.hospital = stored.hospital;
             s.useIncidentFile = stored.useIncidentFile;
             return s;
         },
         "ファイルから読み込んだもの: 病院情報設定、データファイルの指定（途中まで）\n"},
        {"in the last mapping", full.size() - 1, 52,
         [&] {
             SurveySettings s = stored;
             s.table(CodeTableId::sex).mappings = defaults.table(CodeTableId::sex).mappings;
             return s;
         },
         "ファイルから読み込んだもの: 病院情報設定、データファイルの指定、データファイルの文字コード・区切り文字など、"
         "患者データ順・偶発症データ順、コード表の選択肢と対応文字列（途中まで）\n"},
    };
    // In every case the target stays untouched. Only r.salvage holds what could be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file("damaged.dat"), std::string_view(full).substr(0, c.cut));
        SurveySettings target = untouchable();
        const SettingsFileResult r = loadSettings(target, file("damaged.dat"));
        ASSERT_EQ(r.status, Status::readError);
        EXPECT_EQ(target, untouchable());
        ASSERT_TRUE(r.salvage.has_value());
        // faultyField is the number of the item that failed to read. The fields before it come
        // from the file and the rest from the defaults.
        EXPECT_EQ(r.salvage->faultyField, c.faultyField);
        EXPECT_EQ(r.salvage->settings, c.expected());
        // The message to the user is built from the field number alone.
        EXPECT_TRUE(describeSalvage(r.salvage->faultyField).starts_with(c.told)) << describeSalvage(c.faultyField);
    }
}

// Every entry of the incident block takes the incident map's columns, so the
// two maps' lengths multiply: a file of some 140 KB once made ten case lines
// take gigabytes. A file whose maps make a line longer than the reading
// takes is damaged at the case map (or the incident map, when its own line
// is the long one), and the salvage keeps no map that would be so together
// with the built-in one.
TEST_F(SettingsFileTest, ColumnMapsThatMakeALineTooLongAreRefusedAsDamaged) {
    SurveySettings defaults;
    defaults.resetToDefaults();
    // The assertion on the next line checks that the built-in case map ends with this block item.
    constexpr std::int32_t block = 27;  // 一連の偶発症項目（単一ファイル時）
    ASSERT_EQ(defaults.patientColumns.columnItems.back(), block);
    // The case map gets `plain` plain columns followed by `blocks` block entries, and the incident
    // map gets incidentEntries entries.
    const auto withMaps = [&](std::size_t blocks, std::size_t plain, std::size_t incidentEntries) {
        SurveySettings s = sampleSettings();
        s.patientColumns.columnItems.assign(plain, -1);
        s.patientColumns.columnItems.insert(s.patientColumns.columnItems.end(), blocks, block);
        s.incidentColumns.columnItems.assign(incidentEntries, 3);
        return s;
    };
    const struct {
        const char* name;
        SurveySettings stored;
        int faultyField;  // 0: read whole
        const char* message;
        int salvagedFrom;  // the first field the salvage takes from the defaults
    } cases[] = {
        {"255 blocks of 254 columns", withMaps(255, 0, 255), 21, "「患者データ順」（21 番目の項目、先頭から ", 21},
        {"a case line of exactly the most columns", withMaps(2, 4096 - 2 * 100, 101), 0, "", 0},
        {"one column more", withMaps(2, 4096 - 2 * 100 + 1, 101), 21,
         "バイトの位置）: 患者リストファイルの1行が 4097 列になり、上限の 4096 列を超えています（「一連の偶発症項目（単一ファイル時）」が "
         "2 件あり、それぞれが偶発症データ順の 100 列を取ります）",
         21},
        {"a long incident line without a block", withMaps(0, 27, 4097), 23,
         "「偶発症データ順」（23 番目の項目、先頭から ", 23},
        // The file's maps go together (the incident map has one entry), but
        // its incident item names are damaged: with the built-in incident
        // map its 300 blocks would take 20 columns each.
        {"a fault after the case map that the built-in incident map would not bear", withMaps(300, 0, 1), 22,
         "「偶発症データ順の項目名」", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurveySettings stored = c.stored;
        // The item name at index 0 is damaged with "_", so this case fails at field 22 while its
        // maps together are still within the limit.
        if (c.faultyField == 22) stored.incidentColumns.itemNames[0] = u"転帰_";
        writeBytes(file("maps.dat"), serializeSettings(stored));
        SurveySettings target = untouchable();
        const SettingsFileResult r = loadSettings(target, file("maps.dat"));
        if (c.faultyField == 0) {
            EXPECT_TRUE(r.ok()) << r.message;
            EXPECT_EQ(target, stored);
            continue;
        }
        ASSERT_EQ(r.status, Status::readError);
        EXPECT_EQ(target, untouchable());
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        ASSERT_TRUE(r.salvage.has_value());
        EXPECT_EQ(r.salvage->faultyField, c.salvagedFrom);
        // Fields before the case map always come from the file. The maps and the incident item
        // names are kept only when the salvage begins after them.
        SurveySettings expected = defaults;
        expected.hospital = stored.hospital;
        expected.patientFilePath = stored.patientFilePath;
        expected.useIncidentFile = stored.useIncidentFile;
        expected.incidentFilePath = stored.incidentFilePath;
        expected.reservedText = stored.reservedText;
        expected.delimiter = stored.delimiter;
        expected.firstRowIsHeader = stored.firstRowIsHeader;
        expected.dataEncoding = stored.dataEncoding;
        expected.formatVersion = stored.formatVersion;
        expected.patientColumns.itemNames = stored.patientColumns.itemNames;
        if (c.salvagedFrom > 21) expected.patientColumns.columnItems = stored.patientColumns.columnItems;
        if (c.salvagedFrom > 22) expected.incidentColumns.itemNames = stored.incidentColumns.itemNames;
        EXPECT_EQ(r.salvage->settings, expected);
    }
}

// Everything before the first list of an otherwise empty record.
std::string recordUpToTheLists() {
    // An empty record ends in 33 lists of zero entries, each a two-byte zero count, so removing 66
    // bytes leaves everything before the first list.
    const std::string empty = serializeSettings(SurveySettings{});
    return empty.substr(0, empty.size() - 33 * 2);
}

// Each claimed size is far larger than the file that holds it. The parse must fail before it
// reserves memory for the claim, which is measured by the largest single allocation made during
// the parse.
TEST(SettingsRead, HugeClaimsFailAtOnceWithoutAllocating) {
    const std::string lists = recordUpToTheLists();
    struct Claim {
        const char* name;
        std::string file;
        const char* field;
    };
    // Each claim pairs a file with the item its error message must name.
    const Claim claims[] = {
        {"2GiB text in a 20-byte file",
         bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}) + std::string(10, '\0'),
         "「ファイルの見出し」"},
        {"64-bit text length", bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0x7F, 0,    0,    0,    0,    'a',  0}),
         "「ファイルの見出し」"},
        {"4-billion-entry text list", lists + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + std::string(8, '\0'),
         "「患者データ順の項目名」（20 番目"},
        {"1-billion-entry number list",
         lists + bytes({0, 0, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}) + std::string(8, '\0'), "「患者データ順」（21 番目"},
        {"text inside a list", lists + bytes({1, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}),
         "「患者データ順の項目名」の 1 件目（20 番目"},
    };
    // The probe is scoped to the parse alone, so allocations made while building the fixtures are
    // not counted.
    for (const Claim& c : claims) {
        SurveySettings target;
        fileio::Outcome<SettingsFileStatus> read;
        std::size_t largest = 0;
        {
            const test::AllocationProbe probe;
            read = parseSettings(c.file, target);
            largest = probe.largestAllocation();
        }
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.message.find(c.field), std::string::npos) << c.name << ": " << read.message;
        // 4096 bytes is the bound checked here for the largest single allocation during the parse.
        EXPECT_LT(largest, 4096u) << c.name;
    }
}

// Labels, complication codes and item names are fixed by the catalogue and
// written into the report; one holding a field or line separator, or a
// label without the colon its code is cut at, can only come from a damaged
// or crafted file, which is refused like any damaged file.
TEST(SettingsRead, TextsThatWouldBreakTheReportAreReadErrors) {
    struct Case {
        const char* name;
        void (*change)(SurveySettings&);
        const char* error;  // nullptr when the file must read
    };
    // Each change goes into one field of the defaults, so the message names that field and its
    // entry.
    const Case cases[] = {
        {"\"_\" in a sex label", [](SurveySettings& s) { s.table(CodeTableId::sex).labels[0] = u"M_EXTRA: 男性"; },
         "「性別の選択肢」の 1 件目（38 番目の項目"},
        {"CR LF in an ASA-PS label", [](SurveySettings& s) { s.table(CodeTableId::asaPs).labels[1] = u"2\r\nE_F_1_x"; },
         "「ASAPSの選択肢」の 2 件目（25 番目の項目"},
        {"NUL in a complication code", [](SurveySettings& s) { s.complicationCodes[2] = u"1a\0: x"s; },
         "「術前合併症のコード」の 3 件目（29 番目の項目"},
        {"a lone LF in an item name", [](SurveySettings& s) { s.patientColumns.itemNames[1] = u"手術\n日"; },
         "「患者データ順の項目名」の 2 件目（20 番目の項目"},
        {"DEL in a position label", [](SurveySettings& s) { s.table(CodeTableId::position).labels[0] += u'\x7F'; },
         "「体位の選択肢」の 1 件目（37 番目の項目"},
        {"an age label without its colon",
         [](SurveySettings& s) { s.table(CodeTableId::ageClass).labels[3] = u"D 1歳～"; },
         "「年齢区分の選択肢」の 4 件目（26 番目の項目"},
        {"a tab in a hospital text", [](SurveySettings& s) { s.hospital.beds = u"4\t50"; }, "「病床数」（5 番目の項目"},
        // Written whole, ASA-PS labels need no colon; hospital texts are
        // written as typed, "_" included; mappings never reach the report.
        {"the catalogue itself", [](SurveySettings&) {}, nullptr},
        {"\"_\" in a hospital text", [](SurveySettings& s) { s.hospital.rotators = u"3_4"; }, nullptr},
        {"\"_\" and a tab in a mapping", [](SurveySettings& s) { s.table(CodeTableId::sex).mappings[0] = u"M_\t"; },
         nullptr},
    };
    // A refused file must leave the target equal to the untouchable record, the same as a
    // truncated one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveySettings s;
        s.resetToDefaults();
        c.change(s);
        SurveySettings back = untouchable();
        const auto read = parseSettings(serializeSettings(s), back);
        if (c.error == nullptr) {
            EXPECT_TRUE(read.ok()) << read.message;
            EXPECT_EQ(back, s);
        } else {
            EXPECT_FALSE(read.ok());
            EXPECT_NE(read.message.find(c.error), std::string::npos) << read.message;
            EXPECT_EQ(back, untouchable());
        }
    }
}

// A crafted file of many empty texts would take dozens of times its size
// in memory; a list longer than any settings file needs is refused.
TEST(SettingsRead, AListLongerThanAnySettingsFileNeedsIsRefused) {
    SurveySettings s;
    // Empty codes keep the file small (two wide length bytes and a marker each), but each one
    // would still cost a whole string object in memory.
    s.complicationCodes.assign(0x10001, u"");
    SurveySettings back;
    const auto read = parseSettings(serializeSettings(s), back);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.message.find("「術前合併症のコード」（29 番目の項目"), std::string::npos) << read.message;
    EXPECT_NE(read.message.find("件数 65537 "), std::string::npos) << read.message;
}

// Lists whose lengths disagree and column values outside any known item are read as they are
// written, not repaired.
TEST(SettingsRead, BrokenInvariantsAreKeptAsTheyStand) {
    SurveySettings s = sampleSettings();
    // The values include duplicates, negatives and both int32 extremes.
    s.patientColumns.columnItems = {99, -7, 3, 3, -1, 2147483647, -2147483647 - 1};
    s.incidentColumns.columnItems.clear();
    s.incidentColumns.itemNames.pop_back();
    s.table(CodeTableId::sex).labels.push_back(u"X: 不明");
    s.table(CodeTableId::cause).mappings.resize(3);
    s.complicationCodes.resize(2);

    SurveySettings back;
    const auto read = parseSettings(serializeSettings(s), back);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(back, s);
    // The sex labels now outnumber their mappings, and the cause mappings were cut to 3. The row
    // count is checked for each of these two tables.
    EXPECT_EQ(back.table(CodeTableId::sex).rowCount(), 2u);
    EXPECT_EQ(back.table(CodeTableId::cause).rowCount(), 3u);
}

// Only a name that leads to nothing gives the defaults. Anything that is
// there but cannot be read leaves the settings as they were, so that a
// later save cannot put the defaults over the user's file.
TEST_F(SettingsFileTest, OnlyAMissingFileGivesTheDefaults) {
    // resetToDefaults applied to the untouchable record is what a missing file must produce. The
    // expected beds text shows that the reset leaves that hospital text as it was.
    SurveySettings defaults = untouchable();
    defaults.resetToDefaults();
    // Both a missing file and a missing parent folder count as missing.
    for (const fs::path& path : {file("missing.dat"), file("no folder") / "pelka_book.dat"}) {
        SurveySettings s = untouchable();
        const SettingsFileResult r = loadSettings(s, path);
        EXPECT_EQ(r.status, Status::missing) << path;
        EXPECT_EQ(s, defaults) << path;
        EXPECT_EQ(s.hospital.beds, u"before the load");
        // A missing file is seen as absent, so a file created there later counts as a change.
        EXPECT_EQ(r.seen.state, SettingsFileSeen::State::absent);
    }
    // Read at start, a FIFO or a device must not hang the window.
    const fs::path special = test_support::nonRegularFileIn(folder_.path());
    ASSERT_FALSE(special.empty());
    for (const fs::path& path : {folder_.path(), special}) {
        SurveySettings s = untouchable();
        const SettingsFileResult r = loadSettings(s, path);
        EXPECT_EQ(r.status, Status::cannotOpen) << path;
        EXPECT_FALSE(r.message.empty()) << path;
        EXPECT_EQ(s, untouchable()) << path;
        EXPECT_EQ(r.seen.state, SettingsFileSeen::State::unreadable);
    }
}

// Another program holding the file for a moment (an exclusive lock on
// POSIX; on Windows open without sharing, as a sync client holds it).
TEST_F(SettingsFileTest, AFileHeldByAnotherProgramIsNotTakenForAMissingOne) {
    // The file is held open elsewhere while it is loaded, and the load must report cannotOpen
    // instead of falling back to the defaults.
    ASSERT_TRUE(saveSettings(sampleSettings(), file("pelka_book.dat")).ok());
    test_support::FileHeldElsewhere held(file("pelka_book.dat"), file("held"));
    ASSERT_TRUE(held.ok());
    SurveySettings s = untouchable();
    const SettingsFileResult r = loadSettings(s, file("pelka_book.dat"));
    EXPECT_EQ(r.status, Status::cannotOpen);
    EXPECT_NE(r.message.find("使用中"), std::string::npos) << r.message;
    EXPECT_EQ(r.path, file("pelka_book.dat"));
    EXPECT_EQ(s, untouchable());

    // Once the hold is released, the same path loads normally, so the earlier failure came from
    // the hold alone.
    held.release();
    ASSERT_EQ(loadSettings(s, file("pelka_book.dat")).status, Status::ok);
    EXPECT_EQ(s, sampleSettings());
}

TEST_F(SettingsFileTest, AFileTheUserMayNotReadIsNotTakenForAMissingOne) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and acting as another user";
#else
    ASSERT_TRUE(saveSettings(sampleSettings(), file("pelka_book.dat")).ok());
    // The file gets no permissions at all, and the folder can be entered but not listed.
    fs::permissions(file("pelka_book.dat"), fs::perms::none);
    fs::permissions(folder_.path(), test_support::kReadOnlyForAll);  // reached, but not read
    SurveySettings s = untouchable();
    SettingsFileResult r;
    {
        // The load runs while acting as an ordinary user, because root could read the file
        // regardless of its bits. The switch back happens when this scope ends.
        const test_support::OrdinaryUser user;
        if (!user.ok()) GTEST_SKIP() << "root could not act as an ordinary user";
        r = loadSettings(s, file("pelka_book.dat"));
    }
    // Owner access is restored before the assertions, so the temporary folder can still be removed
    // if one of them fails.
    fs::permissions(folder_.path(), fs::perms::owner_all);
    EXPECT_EQ(r.status, Status::cannotOpen);
    EXPECT_NE(r.message.find("権限"), std::string::npos) << r.message;
    EXPECT_EQ(s, untouchable());
#endif
}

// A real settings file holds some 15 KB; a huge one, even sparse, is
// refused by its size before anything is read.
TEST_F(SettingsFileTest, AFileLargerThanAnySettingsFileIsAReadError) {
    writeBytes(file("huge.dat"), serializeSettings(sampleSettings()));
    // The file is grown to 16 MiB + 1 = 16777217 bytes. The extension may be sparse, so only its
    // size, not its reading, can refuse it.
    fs::resize_file(file("huge.dat"), (std::uintmax_t{16} << 20) + 1);
    SurveySettings s = untouchable();
    const SettingsFileResult r = loadSettings(s, file("huge.dat"));
    EXPECT_EQ(r.status, Status::readError);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(s, untouchable());
}

// None of these failed saves may change or remove the file already there.
TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileIntact) {
    const fs::path target = file("settings.dat");
    ASSERT_TRUE(saveSettings(sampleSettings(), target).ok());
    const std::string old = readBytes(target);

    SurveySettings changed = sampleSettings();
    changed.hospital.beds = u"999";
    const SettingsFileResult full = [&] {
        // Every write is made to fail, as on a full disk, for the lifetime of the guard inside
        // this lambda.
        const fileio::WriteFaultForTesting diskFull([](std::size_t) { return false; });
        return saveSettings(changed, target);
    }();
    EXPECT_EQ(full.status, Status::writeError);
    EXPECT_FALSE(full.message.empty());
    EXPECT_EQ(readBytes(target), old);

    // Saving onto a folder's path must fail and leave the folder in place.
    const SettingsFileResult onFolder = saveSettings(changed, folder_.path());
    EXPECT_EQ(onFolder.status, Status::writeError);
    EXPECT_TRUE(fs::is_directory(folder_.path()));
    EXPECT_EQ(readBytes(target), old);

    // A save does not create a missing parent folder. Only the standard path has its folder
    // created, which is the next fixture's case.
    const fs::path orphan = folder_.path() / "no such folder" / "settings.dat";
    EXPECT_EQ(saveSettings(changed, orphan).status, Status::writeError);
    EXPECT_FALSE(fs::exists(orphan.parent_path()));

    // An empty path is also a write error.
    EXPECT_EQ(saveSettings(changed, fs::path()).status, Status::writeError);
}

// The variables that place the folder: XDG_DATA_HOME, else HOME; on Windows LOCALAPPDATA.
#ifdef _WIN32
constexpr const char* kDataHome = "LOCALAPPDATA";
// The home variable is overridden here too, so that no test can reach the real profile through it.
constexpr const char* kHome = "USERPROFILE";  // not consulted: kept only so that no test reads a real one
#else
constexpr const char* kDataHome = "XDG_DATA_HOME";
constexpr const char* kHome = "HOME";
#endif

// Members are set up in the order they are declared, so folder_ exists before the two variables
// are pointed into it, and the variables are restored before the folder is removed.
class StandardPathTest : public testing::Test {
protected:
    test_support::TempFolder folder_{"pelka_settings"};
    ScopedEnv dataHome_{kDataHome, (folder_.path() / "data").string()};
    ScopedEnv home_{kHome, (folder_.path() / "home").string()};
};

TEST_F(StandardPathTest, LivesUnderXdgDataHome) {
    // The path is the data folder, then pelka_book, then pelka_book.dat.
    EXPECT_EQ(standardSettingsPath(), folder_.path() / "data" / "pelka_book" / "pelka_book.dat");
}

// An unset, empty or relative XDG_DATA_HOME all lead to HOME/.local/share.
TEST_F(StandardPathTest, FallsBackToHomeWhenXdgDataHomeIsUnsetEmptyOrRelative) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no fallback for LOCALAPPDATA";
#endif
    const fs::path underHome = folder_.path() / "home" / ".local" / "share" / "pelka_book" / "pelka_book.dat";
    for (std::optional<std::string> value :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/data")}) {
        // A nested scope per value restores the fixture's value before the next one is tried.
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(standardSettingsPath(), underHome) << value.value_or("(unset)");
    }
}

TEST_F(StandardPathTest, SaveCreatesTheFolderAndLoadReadsItBack) {
    // The data folder does not exist yet, so the save has to create the folders on its way.
    ASSERT_FALSE(fs::exists(folder_.path() / "data"));
    const SettingsFileResult saved = saveStandardSettings(sampleSettings());
    ASSERT_EQ(saved.status, Status::ok) << saved.message;
    EXPECT_TRUE(fs::is_regular_file(folder_.path() / "data" / "pelka_book" / "pelka_book.dat"));

    SurveySettings loaded = untouchable();
    // The load is into the untouchable record, so an equal result shows that the load read every
    // field.
    ASSERT_EQ(loadStandardSettings(loaded).status, Status::ok);
    EXPECT_EQ(loaded, sampleSettings());
}

TEST_F(StandardPathTest, WithNoFolderAtAllSaveFailsAndLoadGivesTheDefaults) {
    // Both variables are cleared, so there is no standard path at all.
    ScopedEnv noXdg(kDataHome, std::nullopt);
    ScopedEnv noHome(kHome, std::nullopt);
    // With no variables set, the standard path is empty.
    EXPECT_TRUE(standardSettingsPath().empty());
    EXPECT_EQ(saveStandardSettings(sampleSettings()).status, Status::writeError);

    SurveySettings s = untouchable();
    // With no path, loading counts as missing and gives the same defaults as a missing file.
    EXPECT_EQ(loadStandardSettings(s).status, Status::missing);
    SurveySettings expected = untouchable();
    expected.resetToDefaults();
    EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace pelka

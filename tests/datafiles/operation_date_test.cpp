// The operation date read straight from CP932 bytes is what the date rule
// makes of their text, or nothing when the bytes need decoding first.

#include "datafiles/operation_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/cp932.h"

namespace pelka {
namespace {

// The date the rule reads from the decoded bytes, where the bytes reader
// reads one; whether it read one.
bool agreesWithDecoding(const std::string& bytes, std::u16string& text, std::u16string& scratch, bool& read) {
    const std::optional<CalendarDate> date = readCp932OperationDate(bytes);
    read = date.has_value();
    if (!date) return true;
    text::decodeCp932Into(bytes, text);
    return *date == readOperationDate(text, scratch);
}

TEST(Cp932OperationDate, IsTheDateOfTheDecodedBytesOrNothing) {
    struct Case {
        std::string bytes;
        std::optional<CalendarDate> date;  // nullopt: left to decoding
    };
    const Case cases[] = {
        {"2011/4/1", CalendarDate{2011, 4, 1}},
        {"2011/4/1 10:30", CalendarDate{2011, 4, 1}},
        {"\x82\x51\x82\x4f\x82\x50\x82\x50\x81\x5e\x82\x53\x81\x5e\x82\x50", CalendarDate{2011, 4, 1}},  // "２０１１／４／１"
        {"2011\x94\x4e\x34\x8c\x8e\x31\x93\xfa", CalendarDate{2011, 4, 1}},  // "2011年4月1日"
        {"2011\x81\x44\x34\x81\x44\x31", CalendarDate{2011, 4, 1}},          // "2011．4．1"
        {"2011/\x81\x40\x34/1", CalendarDate{2011, 4, 1}},                   // an ideographic space before the month
        {"2011/4/1\x93\xfa\x32", CalendarDate{2011, 4, 12}},                 // a "日" between the day's digits
        {"2011/4/1 \xb1", CalendarDate{2011, 4, 1}},    // what follows the day's end is not looked at
        {"2011/4/1\x82\xa0", std::nullopt},             // "あ" right after the day's digits
        {"2011/4/1\x82", std::nullopt},                 // a lone lead byte after the day's digits
        {"2011\xb1/4/1", std::nullopt},                 // a half-width kana before the first separator
        {"2011\x82/4/1", std::nullopt},                 // a lead byte before no trail byte
        {"H23\x94\x4e\x34\x8c\x8e\x31\x93\xfa", CalendarDate{}},  // "H23年4月1日": no year
        {"2011/4", CalendarDate{}},
        {"", CalendarDate{}},
        {"2011/2/30", CalendarDate{2011, 3, 2}},
        {"-2011/4/1", CalendarDate{}},
        {"99999999999/4/1", CalendarDate{}},
    };
    std::u16string text;
    std::u16string scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(readCp932OperationDate(c.bytes), c.date);
        bool read = false;
        EXPECT_TRUE(agreesWithDecoding(c.bytes, text, scratch, read));
    }
}

// Every byte and every byte pair alone and put in at each character
// boundary of the three ways dates are written: whatever the neighbours
// make of it (a lead byte taking the next byte as its trail, a separator,
// a "日", a digit lengthening a part), the bytes reader agrees with
// decoding, and ASCII among the known characters it always reads itself.
TEST(Cp932OperationDate, AgreesWithDecodingWhateverBytesStandInADate) {
    const std::string templates[] = {
        "",  // the field is the byte or the pair alone
        "2011/4/1",
        "\x82\x51\x82\x4f\x82\x50\x82\x50\x81\x5e\x82\x53\x81\x5e\x82\x50",  // "２０１１／４／１"
        "2011\x94\x4e\x34\x8c\x8e\x31\x93\xfa",                                // "2011年4月1日"
    };
    std::u16string text;
    std::u16string scratch;
    for (const std::string& date : templates) {
        for (std::size_t at = 0; at <= date.size(); at += static_cast<unsigned char>(date[at]) < 0x80 ? 1 : 2) {
            for (unsigned sequence = 0; sequence < 0x10100; ++sequence) {
                // 0-FFFF a byte pair, then each byte alone.
                const std::string inserted = sequence < 0x10000 ? std::string{static_cast<char>(sequence >> 8),
                                                                               static_cast<char>(sequence & 0xFF)}
                                                                 : std::string(1, static_cast<char>(sequence & 0xFF));
                const std::string bytes = date.substr(0, at) + inserted + date.substr(at);
                bool read = false;
                ASSERT_TRUE(agreesWithDecoding(bytes, text, scratch, read)) << testing::PrintToString(bytes);
                const bool ascii = (sequence & 0x8080) == 0 || (sequence >= 0x10000 && (sequence & 0x80) == 0);
                if (ascii) {
                    ASSERT_TRUE(read) << "ASCII is read without decoding: " << testing::PrintToString(bytes);
                }
            }
            if (at == date.size()) break;
        }
    }
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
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
// reads one (in the common shapes, the one-pass reading's); whether it read
// one.
bool agreesWithDecoding(const std::string& bytes, std::u16string& text, std::u16string& scratch, bool& read) {
    const std::optional<CalendarDate> date = readCp932OperationDate(bytes);
    read = date.has_value();
    if (!date) return true;
    text::decodeCp932Into(bytes, text);
    return *date == readOperationDate(text, scratch);
}

struct DateCase {
    std::string bytes;
    std::optional<CalendarDate> date;  // nullopt: left to decoding
};

// The date read from the case's bytes, and the same as decoding reads;
// with `cutShort`, also the field cut short at each byte.
void expectDate(const DateCase& c, bool cutShort) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    std::u16string text;
    std::u16string scratch;
    bool read = false;
    EXPECT_EQ(readCp932OperationDate(c.bytes), c.date);
    EXPECT_TRUE(agreesWithDecoding(c.bytes, text, scratch, read));
    if (!cutShort) return;
    for (std::size_t size = 0; size < c.bytes.size(); ++size)
        EXPECT_TRUE(agreesWithDecoding(c.bytes.substr(0, size), text, scratch, read)) << size;
}

TEST(Cp932OperationDate, IsTheDateOfTheDecodedBytesOrNothing) {
    const DateCase cases[] = {
        {"2011/4/1", CalendarDate{2011, 4, 1}},
        {"2011/4/1 10:30", CalendarDate{2011, 4, 1}},
        {"\x82\x51\x82\x4f\x82\x50\x82\x50\x81\x5e\x82\x53\x81\x5e\x82\x50",
         CalendarDate{2011, 4, 1}},                                          // "２０１１／４／１"
        {"2011\x94\x4e\x34\x8c\x8e\x31\x93\xfa", CalendarDate{2011, 4, 1}},  // "2011年4月1日"
        {"2011\x81\x44\x34\x81\x44\x31", CalendarDate{2011, 4, 1}},          // "2011．4．1"
        {"2011/\x81\x40\x34/1", CalendarDate{2011, 4, 1}},                   // an ideographic space before the month
        {"2011/4/1\x93\xfa\x32", CalendarDate{2011, 4, 12}},                 // a "日" between the day's digits
        {"2011/4/1 \xb1", CalendarDate{2011, 4, 1}},              // what follows the day's end is not looked at
        {"2011/4/1\x82\xa0", std::nullopt},                       // "あ" right after the day's digits
        {"2011/4/1\x82", std::nullopt},                           // a lone lead byte after the day's digits
        {"2011\xb1/4/1", std::nullopt},                           // a half-width kana before the first separator
        {"2011\x82/4/1", std::nullopt},                           // a lead byte before no trail byte
        {"H23\x94\x4e\x34\x8c\x8e\x31\x93\xfa", CalendarDate{}},  // "H23年4月1日": no year
        {"2011/4", CalendarDate{}},
        {"", CalendarDate{}},
        {"2011/2/30", CalendarDate{2011, 3, 2}},
        {"-2011/4/1", CalendarDate{}},
        {"99999999999/4/1", CalendarDate{}},
        {"2011/04/01", CalendarDate{2011, 4, 1}},
        {"02011/4/1", CalendarDate{2011, 4, 1}},     // a fifth digit after the first four of a year
        {"201/4/1", CalendarDate{}},                 // three
        {"2011/004/001", CalendarDate{2011, 4, 1}},  // a month and a day of three digits
        {"2011/4/123", CalendarDate{}},
        {"\x82\x51\x82\x4f\x82\x50\x82\x50\x81\x5e\x82\x4f\x82\x4f\x82\x53\x81\x5e\x82\x50",
         CalendarDate{2011, 4, 1}},                              // "２０１１／００４／１"
        {"2011/4/1\x93\xfa 9:30", CalendarDate{2011, 4, 1}},     // "日" and a time
        {"2011/4/1\x93\xfa\x93\xfa", CalendarDate{2011, 4, 1}},  // "日日"
        {"2011/\x82\x53/1", CalendarDate{2011, 4, 1}},           // "2011/４/1": digits of both widths
        {"\x82\x51\x82\x4f\x82\x50\x82\x50\x94\x4e\x82\x53\x8c\x8e\x82\x50\x93\xfa",
         CalendarDate{2011, 4, 1}},                                  // "２０１１年４月１日"
        {"0000000000000002011/4/1", CalendarDate{2011, 4, 1}},       // 19 digits
        {"000000000000002011/4/1", CalendarDate{2011, 4, 1}},        // 18
        {"000000000000000000002011/4/1", CalendarDate{2011, 4, 1}},  // 24: left to the reading by kinds
        {"2011/4/0000000000000000000000001", CalendarDate{2011, 4, 1}},
        {"2011/4/99999999999999999999", CalendarDate{}},
        {"1555555555555555555555555555/4/1", CalendarDate{}},  // past the 64-bit range
        {"2011/2/29", CalendarDate{2011, 3, 1}},
        {"2012/2/29", CalendarDate{2012, 2, 29}},
        {"3000/12/31", CalendarDate{3000, 12, 31}},
        {"3001/1/1", CalendarDate{}},
        {"1969/12/31", CalendarDate{}},
        {"2011/13/1", CalendarDate{}},
        {"2011/4/32", CalendarDate{}},
    };
    for (const DateCase& c : cases) expectDate(c, false);
}

// Dates as machines write them, "2025-03-03" with or without a time, read
// as "2025/3/3" is: on the bytes (in one pass where the shape is the usual
// one) as from the decoded text. A "-" is a separator wherever "/" is one,
// and a sign only where a number begins after the second.
TEST(Cp932OperationDate, ReadsIsoDatesWithOrWithoutATime) {
    const DateCase cases[] = {
        {"2025-03-03", CalendarDate{2025, 3, 3}},
        {"2025-3-3", CalendarDate{2025, 3, 3}},
        {"2025-03-03 09:30", CalendarDate{2025, 3, 3}},
        {"2025-03-03T09:30:00", CalendarDate{2025, 3, 3}},
        {"2025-03-03T09:30:00+09:00", CalendarDate{2025, 3, 3}},
        {"2025-03-03 09:30:00.000", CalendarDate{2025, 3, 3}},
        {"2025-02-30", CalendarDate{2025, 3, 2}},
        {"2025-12-31T23:59", CalendarDate{2025, 12, 31}},
        {"\x82\x51\x82\x4f\x82\x51\x82\x54-\x82\x4f\x82\x52-\x82\x4f\x82\x52",
         CalendarDate{2025, 3, 3}},                // "２０２５-０３-０３"
        {"2025-03/03", CalendarDate{2025, 3, 3}},  // separators of two kinds, as in "2025年3/3"
        {"2025-13-01", CalendarDate{}},
        {"2025-03-00", CalendarDate{}},
        {"2025-03", CalendarDate{}},
        {"2025--03", CalendarDate{}},                 // no month
        {"-2025-03-03", CalendarDate{}},              // the first "-" ends an empty year
        {"2025/03/-3", CalendarDate{}},               // after the second separator, a sign
        {"2025/03/03-04", CalendarDate{2025, 3, 3}},  // and after the day's digits, nothing
        {"20250303", CalendarDate{}},
        {"2025-03-03\x82\xa0", std::nullopt},  // "あ" right after the day: decoded
    };
    for (const DateCase& c : cases) expectDate(c, true);
    std::u16string scratch;
    for (const std::string bytes : {"2025-03-03", "2025-3-3 9:30", "2025-03-03T09:30:00"}) {
        const std::optional<CalendarDate> date = readCommonShapeCp932Date(bytes);
        ASSERT_TRUE(date) << bytes;
        EXPECT_EQ(*date, readOperationDate(text::decodeCp932(bytes), scratch)) << bytes;
        EXPECT_EQ(readCp932OperationDateInGeneral(bytes), date) << bytes;
    }
}

// The shapes read in one pass are those nearly every file writes; the
// others are left to the reading by character kinds, which reads them the
// same as ever.
TEST(Cp932OperationDate, ReadsTheCommonShapesInOnePass) {
    const std::string common[] = {
        "2024/7/1",
        "2024/7/1 9:30",
        "2024.12.31",
        "24/7/1",
        "2024/07/01",
        "\x82\x51\x82\x4f\x82\x51\x82\x53\x81\x5e\x82\x56\x81\x5e\x82\x50\x82\x4f",  // "２０２４／７／１０"
        "\x82\x51\x82\x4f\x82\x51\x82\x53\x81\x44\x82\x56\x81\x44\x82\x50",          // "２０２４．７．１"
        "2023\x94\x4e\x34\x8c\x8e\x32\x38\x93\xfa",                                  // "2023年4月28日"
        "2023\x94\x4e\x34\x8c\x8e\x32\x38",                                          // "2023年4月28"
        "2023\x94\x4e\x34\x8c\x8e\x32\x38\x93\xfa(",                                 // "2023年4月28日("
        "\x82\x51\x82\x4f\x82\x51\x82\x52\x94\x4e\x82\x53\x8c\x8e\x82\x50\x93\xfa",  // "２０２３年４月１日"
        "2024/13/40",                                                                // read, and no date
    };
    const std::string others[] = {
        "",
        " 2024/7/1",
        "2024/\x82\x56/1",       // "2024/７/1": digits of both widths
        "2024/7/1\x82\xa0",      // "あ" after the day
        "2024/7/1\x81\x5e",      // a third "／"
        "2024/7/1\x93\xfa\x32",  // a digit after "日"
        "2024\x93\xfa/7/1",      // "日" before a separator
        "2024/7",
        "2024//1",
        "0000000000000000002024/7/1",                                    // a run of digits too long to read unsaturated
        "\x82\x51\x82\x4f\x82\x51\x82\x53\x81\x5e\x82\x56\x81\x5e\x82",  // a lone lead byte at the end
    };
    std::u16string scratch;
    for (const std::string& bytes : common) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::optional<CalendarDate> date = readCommonShapeCp932Date(bytes);
        ASSERT_TRUE(date);
        EXPECT_EQ(*date, readOperationDate(text::decodeCp932(bytes), scratch));
    }
    for (const std::string& bytes : others) {
        EXPECT_FALSE(readCommonShapeCp932Date(bytes)) << testing::PrintToString(bytes);
    }
}

// The shape nearly every date has, around its edges: parts of one and two
// digits of either width, a third digit of a month or a day (which the
// separator or the day's end turns away, for the general reading), a fifth
// of a year, and the days around the 28th, past which the month's length
// counts.
TEST(Cp932OperationDate, ReadsTheUsualShapeToItsEdges) {
    const std::string fullWidthSlash = "\x81\x5e";
    const auto fullWidth = [&](std::string_view ascii) {
        std::string bytes;
        for (const char c : ascii)
            bytes += c == '/' ? fullWidthSlash : std::string{'\x82', static_cast<char>(c - '0' + 0x4f)};
        return bytes;
    };
    const DateCase cases[] = {
        {"2024/1/2", CalendarDate{2024, 1, 2}},
        {"2024/10/2", CalendarDate{2024, 10, 2}},
        {"2024/1/20", CalendarDate{2024, 1, 20}},
        {"2024/10/20 0:00", CalendarDate{2024, 10, 20}},
        {"2024/100/2", CalendarDate{}},  // a month of three digits
        {"2024/1/200", CalendarDate{}},  // a day of three
        {"2024/010/020", CalendarDate{2024, 10, 20}},
        {"20240/1/2", CalendarDate{}},  // a year of five
        {"2024/1/", CalendarDate{}},
        {"2024/1", CalendarDate{}},
        {"2024/", CalendarDate{}},
        {"2024", CalendarDate{}},
        {"2024/1/2\x82", std::nullopt},  // a lone lead byte after the day
        {"2024/1\x82/2", std::nullopt},  // a lead byte taking the separator as its trail
        {"2024/2/28", CalendarDate{2024, 2, 28}},
        {"2023/2/29", CalendarDate{2023, 3, 1}},
        {"2024/2/29", CalendarDate{2024, 2, 29}},
        {"2024/2/30", CalendarDate{2024, 3, 1}},
        {"2024/4/30", CalendarDate{2024, 4, 30}},
        {"2024/4/31", CalendarDate{2024, 5, 1}},
        {"2024/12/31", CalendarDate{2024, 12, 31}},
        {"2024/1/0", CalendarDate{}},
        {"2024/0/1", CalendarDate{}},
        {"1970/1/1", CalendarDate{1970, 1, 1}},
        {"2024\x94\x4e\x31\x32\x8c\x8e\x33\x31\x93\xfa", CalendarDate{2024, 12, 31}},  // "2024年12月31日"
        {"2024\x94\x4e\x31\x32\x8c\x8e\x33\x31\x32\x93\xfa", CalendarDate{}},          // "2024年12月312日"
        {fullWidth("2024/1/2"), CalendarDate{2024, 1, 2}},
        {fullWidth("2024/12/31"), CalendarDate{2024, 12, 31}},
        {fullWidth("2023/2/29"), CalendarDate{2023, 3, 1}},
        {fullWidth("2024/123/1"), CalendarDate{}},
        {fullWidth("2024/1/123"), CalendarDate{}},
        {fullWidth("20240/1/2"), CalendarDate{}},
        {fullWidth("2024/1/2") + " 9:30", CalendarDate{2024, 1, 2}},
        {fullWidth("2024/1/2") + "\x82\xa0", std::nullopt},  // "あ" after the day
        {fullWidth("2024/1/") + "2", CalendarDate{2024, 1, 2}},
    };
    for (const DateCase& c : cases) expectDate(c, true);
}

// Every byte and every byte pair alone, put in at each character boundary
// of the ways dates are written and put in place of each character:
// whatever the neighbours make of it (a lead byte taking the next byte as
// its trail, a separator, a "日", a digit lengthening a part or one of a
// year's four digits changed), the bytes reader and its one-pass reading
// agree with decoding, and ASCII among the known characters the bytes
// reader always reads itself.
TEST(Cp932OperationDate, AgreesWithDecodingWhateverBytesStandInADate) {
    const std::string templates[] = {
        "",  // the field is the byte or the pair alone
        "2011/4/1",
        "2011/12/31 9:30",
        "\x82\x51\x82\x4f\x82\x50\x82\x50\x81\x5e\x82\x53\x81\x5e\x82\x50",  // "２０１１／４／１"
        "2011\x94\x4e\x34\x8c\x8e\x31\x93\xfa",                              // "2011年4月1日"
        "2011-04-01T09:30",
        "\x82\x51\x82\x4f\x82\x50\x82\x50\x94\x4e\x82\x53\x8c\x8e\x82\x50\x93\xfa",  // "２０１１年４月１日"
    };
    std::u16string text;
    std::u16string scratch;
    for (const std::string& date : templates) {
        for (std::size_t at = 0; at <= date.size();) {
            // The character at `at` is kept (the piece put in before it) or
            // replaced; at the end there is none to replace.
            const std::size_t width = at == date.size() ? 0 : static_cast<unsigned char>(date[at]) < 0x80 ? 1 : 2;
            for (unsigned sequence = 0; sequence < 0x10100; ++sequence) {
                // 0-FFFF a byte pair, then each byte alone.
                const std::string piece = sequence < 0x10000 ? std::string{static_cast<char>(sequence >> 8),
                                                                           static_cast<char>(sequence & 0xFF)}
                                                             : std::string(1, static_cast<char>(sequence & 0xFF));
                const bool ascii = (sequence & 0x8080) == 0 || (sequence >= 0x10000 && (sequence & 0x80) == 0);
                for (const std::size_t replaced : {std::size_t{0}, width}) {
                    const std::string bytes = date.substr(0, at) + piece + date.substr(at + replaced);
                    bool read = false;
                    ASSERT_TRUE(agreesWithDecoding(bytes, text, scratch, read)) << testing::PrintToString(bytes);
                    if (ascii) {
                        ASSERT_TRUE(read) << "ASCII is read without decoding: " << testing::PrintToString(bytes);
                    }
                    if (width == 0) break;
                }
            }
            if (width == 0) break;
            at += width;
        }
    }
}

}  // namespace
}  // namespace pelka

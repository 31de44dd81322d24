// SPDX-License-Identifier: MIT
#include "datafiles/operation_date.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "text/cp932_numerals.h"
#include "text/numbers.h"

namespace pelka {
namespace {

constexpr std::int32_t kFirstYear = 1970;
constexpr std::int32_t kLastYear = 3000;

// Every date separator becomes "/" and every "日" goes, as one pass.
void normaliseDateText(std::u16string_view field, std::u16string& out) {
    out.clear();
    for (const char16_t c : field) {
        switch (c) {
            case u'-':
            case u'.':
            case u'／':
            case u'．':
            case u'年':
            case u'月': out.push_back(u'/'); break;
            case u'日': break;
            default: out.push_back(c); break;
        }
    }
}

std::int32_t daysInMonth(std::int32_t year, std::int32_t month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year},
                                   month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    return static_cast<std::int32_t>(static_cast<unsigned>(last.day()));
}

bool isDateSeparator(char16_t c) {
    if (c < 0x80) return c == u'/' || c == u'.' || c == u'-';
    return c == u'／' || c == u'．' || c == u'年' || c == u'月';
}

// The date of a year, month and day as read, or no date when one of them is
// out of range.
CalendarDate calendarDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return {};
    // A day past the month's end counts on into the next month; December has
    // 31 days, so the year never changes. Every month has 28 days, and most
    // days need no calendar.
    if (day > 28) {
        if (const std::int32_t length = daysInMonth(year, month); day > length) {
            day -= length;
            ++month;
        }
    }
    return CalendarDate{static_cast<std::int16_t>(year), static_cast<std::uint8_t>(month),
                        static_cast<std::uint8_t>(day)};
}

// The date of a text whose separators are any of those above and which
// holds no "日".
CalendarDate dateOf(std::u16string_view text) {
    const auto separatorFrom = [&](std::size_t from) {
        const auto found = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), isDateSeparator);
        return found == text.end() ? std::u16string_view::npos : static_cast<std::size_t>(found - text.begin());
    };
    const std::size_t first = separatorFrom(0);
    if (first == std::u16string_view::npos) return {};
    const std::size_t second = separatorFrom(first + 1);
    if (second == std::u16string_view::npos) return {};

    return calendarDate(text::readInteger(text.substr(0, first)),
                        text::readInteger(text.substr(first + 1, second - first - 1)),
                        text::readInteger(text.substr(second + 1)));
}

// The CP932 bytes of the two-byte characters the common dates are written
// with, as the encoder gives them (the tests hold them to it): the
// full-width digits "０" to "９" run from 82 4F to 82 58.
constexpr unsigned char kFullWidthDigitLead = 0x82;
constexpr unsigned char kFullWidthZeroTrail = 0x4F;
constexpr unsigned kFullWidthSlash = 0x815E;   // "／"
constexpr unsigned kFullWidthPeriod = 0x8144;  // "．"
constexpr unsigned kYearMark = 0x944E;         // "年"
constexpr unsigned kMonthMark = 0x8C8E;        // "月"
constexpr unsigned kDayMark = 0x93FA;          // "日"

// Where a field's bytes are read, up to their end.
struct ByteCursor {
    const unsigned char* at;
    const unsigned char* end;

    // The two bytes from here as one number, 0 when fewer are left.
    unsigned pair() const { return end - at >= 2 ? at[0] << 8 | at[1] : 0; }

    // The value of the ASCII digit here, or above 9 for anything else.
    unsigned asciiDigit() const { return at != end ? static_cast<unsigned>(*at - '0') : 10u; }

    // The value of the full-width digit here, or above 9 for anything else.
    unsigned fullWidthDigit() const {
        return end - at >= 2 && at[0] == kFullWidthDigitLead ? static_cast<unsigned>(at[1] - kFullWidthZeroTrail) : 10u;
    }
};

// A run of digits longer than this many bytes is left to the general
// reading, so that the value of a shorter one fits in 64 bits unsaturated.
constexpr std::ptrdiff_t kLongestDigitRun = 18;

// The number of the run of digits from `start`, all ASCII or all
// full-width, whose first digits up to the cursor make `value`, moving the
// cursor past it; -1 when no digit stands there or the run is too long.
// Past the 32-bit range the value differs from the saturating reading, but
// saturatedInteger makes the same of both. The sum is unsigned, so that a
// run too long wraps harmlessly before it is turned away.
template <bool fullWidth>
std::int64_t digitRun(ByteCursor& cursor, const unsigned char* start, std::uint64_t value) {
    for (unsigned digit; (digit = fullWidth ? cursor.fullWidthDigit() : cursor.asciiDigit()) <= 9;) {
        value = value * 10 + digit;
        cursor.at += fullWidth ? 2 : 1;
    }
    if (cursor.at == start || cursor.at - start > kLongestDigitRun) return -1;
    return static_cast<std::int64_t>(value);
}

// The number of the run of digits at the cursor, as above.
template <bool fullWidth>
std::int64_t digitRun(ByteCursor& cursor) {
    return digitRun<fullWidth>(cursor, cursor.at, 0);
}

// The bytes from `at` as one number, the first the lowest, whatever the
// machine's byte order.
template <typename Word>
Word littleEndianWord(const unsigned char* at) {
    Word word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
    } else {
        for (std::size_t k = 0; k < sizeof(Word); ++k) word |= static_cast<Word>(at[k]) << (8 * k);
    }
    return word;
}

// The value of four ASCII digits at the cursor, moving past them, as a year
// is written; 0 with the cursor left where it was when there are not four.
std::uint64_t fourDigits(ByteCursor& cursor, std::false_type /*fullWidth*/) {
    if (cursor.end - cursor.at < 4) return 0;
    const auto word = littleEndianWord<std::uint32_t>(cursor.at);
    // Each byte 30-3F, and none past 39: adding 6 keeps it below 40.
    if ((word & 0xF0F0F0F0u) != 0x30303030u || ((word + 0x06060606u) & 0xF0F0F0F0u) != 0x30303030u) return 0;
    const std::uint32_t digits = word - 0x30303030u;
    cursor.at += 4;
    // Tens and units side by side: the first two digits' value in the low
    // byte, the last two's in the third.
    const std::uint32_t pairs = digits * 10 + (digits >> 8);
    return (pairs & 0xFF) * 100 + (pairs >> 16 & 0xFF);
}

// The same of four full-width digits: the lead bytes 82, the trail bytes
// 4F-58, each pair a 16-bit lane of the word.
std::uint64_t fourDigits(ByteCursor& cursor, std::true_type /*fullWidth*/) {
    if (cursor.end - cursor.at < 8) return 0;
    const auto word = littleEndianWord<std::uint64_t>(cursor.at);
    constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFu;
    constexpr std::uint64_t kCarry = 0x0100010001000100u;  // what adding to a lane carries into
    if ((word & kLow) != 0x0082008200820082u) return 0;
    const std::uint64_t trails = word >> 8 & kLow;
    // Adding B1 carries from 4F up, adding A7 from 59 up.
    if (((trails + 0x00B100B100B100B1u) & kCarry) != kCarry || ((trails + 0x00A700A700A700A7u) & kCarry) != 0) return 0;
    const std::uint64_t digits = trails - 0x004F004F004F004Fu;
    cursor.at += 8;
    const std::uint64_t pairs = digits * 10 + (digits >> 16);  // as above, by lanes
    return (pairs & 0xFFFF) * 100 + (pairs >> 32 & 0xFFFF);
}

// The run of digits of a year, which nearly always has four, read as
// digitRun reads it but the first four at once.
template <bool fullWidth>
std::int64_t yearDigitRun(ByteCursor& cursor) {
    const unsigned char* const start = cursor.at;
    const std::uint64_t firstFour = fourDigits(cursor, std::bool_constant<fullWidth>{});
    return digitRun<fullWidth>(cursor, start, firstFour);
}

// Passes over the date separator at the cursor; false when none stands there.
// The ASCII ones, "-", "." and "/", are the bytes 2D to 2F: one test.
bool skipDateSeparator(ByteCursor& cursor) {
    static_assert('-' + 1 == '.' && '.' + 1 == '/');
    if (cursor.at == cursor.end) return false;
    if (static_cast<unsigned char>(*cursor.at - '-') <= 2) {
        ++cursor.at;
        return true;
    }
    const unsigned pair = cursor.pair();
    if (pair != kFullWidthSlash && pair != kFullWidthPeriod && pair != kYearMark && pair != kMonthMark) return false;
    cursor.at += 2;
    return true;
}

// Passes over a "日" after the day's digits; whether the reading by
// character kinds stops at the same place with the same day: at the field's
// end or at an ASCII character other than a digit.
bool endsAfterTheDay(ByteCursor& cursor) {
    if (cursor.pair() == kDayMark) cursor.at += 2;
    return cursor.at == cursor.end || (*cursor.at < 0x80 && cursor.asciiDigit() > 9);
}

// The date of a field in the common shapes with digits of one width. There
// the reading by character kinds stops at the same place with the same
// numbers: at the field's end or at an ASCII character, which ends the day.
template <bool fullWidth>
inline std::optional<CalendarDate> commonShapeDate(ByteCursor cursor) {
    const std::int64_t year = yearDigitRun<fullWidth>(cursor);
    if (year < 0 || !skipDateSeparator(cursor)) return std::nullopt;
    const std::int64_t month = digitRun<fullWidth>(cursor);
    if (month < 0 || !skipDateSeparator(cursor)) return std::nullopt;
    const std::int64_t day = digitRun<fullWidth>(cursor);
    if (day < 0 || !endsAfterTheDay(cursor)) return std::nullopt;
    return calendarDate(text::saturatedInteger(year, false), text::saturatedInteger(month, false),
                        text::saturatedInteger(day, false));
}

// The value of one or two digits at the cursor, moving past them; -1 when
// none stands there. A third digit is left to the caller: it is neither a
// date separator nor what may follow a day, so it turns the field away all
// the same.
template <bool fullWidth>
std::int32_t oneOrTwoDigits(ByteCursor& cursor) {
    const auto digitAt = [&] { return fullWidth ? cursor.fullWidthDigit() : cursor.asciiDigit(); };
    constexpr std::ptrdiff_t kWidth = fullWidth ? 2 : 1;
    const unsigned first = digitAt();
    if (first > 9) return -1;
    cursor.at += kWidth;
    const unsigned second = digitAt();
    if (second > 9) return static_cast<std::int32_t>(first);
    cursor.at += kWidth;
    return static_cast<std::int32_t>(first * 10 + second);
}

// A year, month and day as written, before calendarDate; a negative year
// when the field is not in the shape read.
struct DateParts {
    std::int32_t year = -1;
    std::int32_t month = 0;
    std::int32_t day = 0;
};

// The parts of a date in the shape nearly every date has: a year of four
// digits, a month and a day of one or two, all of one width, read without
// the general runs' checks; for them commonShapeDate reads the same. A
// fifth digit of the year is no separator, so it turns the field away.
template <bool fullWidth>
DateParts usualDateParts(ByteCursor cursor) {
    const unsigned char* const start = cursor.at;
    const auto year = static_cast<std::int32_t>(fourDigits(cursor, std::bool_constant<fullWidth>{}));
    if (cursor.at == start || !skipDateSeparator(cursor)) return {};
    const std::int32_t month = oneOrTwoDigits<fullWidth>(cursor);
    if (month < 0 || !skipDateSeparator(cursor)) return {};
    const std::int32_t day = oneOrTwoDigits<fullWidth>(cursor);
    if (day < 0 || !endsAfterTheDay(cursor)) return {};
    return {year, month, day};
}

// The cursor over the bytes of a field.
ByteCursor cursorOver(std::string_view field) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(field.data());
    return {bytes, bytes + field.size()};
}

// commonShapeDate of a field with digits of either width.
std::optional<CalendarDate> commonShapeDate(std::string_view field) {
    const ByteCursor cursor = cursorOver(field);
    if (cursor.asciiDigit() <= 9) return commonShapeDate<false>(cursor);
    if (cursor.fullWidthDigit() <= 9) return commonShapeDate<true>(cursor);
    return std::nullopt;
}

// usualDateParts of a field with digits of either width.
DateParts usualDateParts(std::string_view field) {
    const ByteCursor cursor = cursorOver(field);
    if (cursor.asciiDigit() <= 9) return usualDateParts<false>(cursor);
    if (cursor.fullWidthDigit() <= 9) return usualDateParts<true>(cursor);
    return {};
}

}  // namespace

std::optional<CalendarDate> readCommonShapeCp932Date(std::string_view field) {
    if (const DateParts usual = usualDateParts(field); usual.year >= 0)
        return calendarDate(usual.year, usual.month, usual.day);
    return commonShapeDate(field);
}

CalendarDate readOperationDate(std::u16string_view field, std::u16string& scratch) {
    // Without a "日" the separators stand where they stand after the
    // normalisation, and each part's number ends at its first separator
    // either way: the field itself serves, with no copy.
    if (field.find(u'日') == std::u16string_view::npos) return dateOf(field);
    normaliseDateText(field, scratch);
    return dateOf(scratch);
}

// Past the common shapes, the same reading as readOperationDate's in one pass over the bytes: a "日" is passed over
// wherever it stands, the first two separators end the year and the month, and the day ends where its number does.
std::optional<CalendarDate> readCp932OperationDateInGeneral(std::string_view field) {
    if (const std::optional<CalendarDate> date = commonShapeDate(field)) return date;
    const text::Cp932Numerals& numerals = text::Cp932Numerals::table();
    std::array<std::int32_t, 2> yearMonth{};
    std::size_t separators = 0;
    text::NumeralReader part;
    for (std::size_t i = 0; i < field.size();) {
        const std::uint8_t kind = numerals.next(field, i);
        if (kind > 9) {  // digits, the most of a date, go straight on
            if (kind == text::numeral::kUnknown) return std::nullopt;
            if (kind == text::numeral::kDayMark) continue;
            // An ASCII "-" is a sign to numbers, and to dates a separator.
            const bool separator = kind == text::numeral::kDateSeparator || kind == text::numeral::kMinus;
            if (separator && separators < 2) {
                yearMonth[separators++] = part.value();
                part = {};
                continue;
            }
        }
        if (!part.take(kind) && separators == 2) break;
    }
    if (separators < 2) return CalendarDate{};
    return calendarDate(yearMonth[0], yearMonth[1], part.value());
}

std::optional<CalendarDate> readCp932OperationDate(std::string_view field) {
    const DateParts usual = usualDateParts(field);
    if (usual.year < 0) return readCp932OperationDateInGeneral(field);
    return calendarDate(usual.year, usual.month, usual.day);
}

}  // namespace pelka

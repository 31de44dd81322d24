#include "datafiles/operation_date.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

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
    if (c < 0x80) return c == u'/' || c == u'.';
    return c == u'／' || c == u'．' || c == u'年' || c == u'月';
}

// The date of a year, month and day as read, or no date when one of them is
// out of range.
CalendarDate calendarDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return {};
    // A day past the month's end counts on into the next month; December has
    // 31 days, so the year never changes.
    if (const std::int32_t length = daysInMonth(year, month); day > length) {
        day -= length;
        ++month;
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

}  // namespace

CalendarDate readOperationDate(std::u16string_view field, std::u16string& scratch) {
    // Without a "日" the separators stand where they stand after the
    // normalisation, and each part's number ends at its first separator
    // either way: the field itself serves, with no copy.
    if (field.find(u'日') == std::u16string_view::npos) return dateOf(field);
    normaliseDateText(field, scratch);
    return dateOf(scratch);
}

// The same reading as above in one pass: a "日" is passed over wherever it
// stands, the first two separators end the year and the month, and the day
// ends where its number does.
std::optional<CalendarDate> readCp932OperationDate(std::string_view field) {
    const text::Cp932Numerals& numerals = text::Cp932Numerals::table();
    std::array<std::int32_t, 2> yearMonth{};
    std::size_t separators = 0;
    text::NumeralReader part;
    for (std::size_t i = 0; i < field.size();) {
        const std::uint8_t kind = numerals.next(field, i);
        if (kind > 9) {  // digits, the most of a date, go straight on
            if (kind == text::numeral::kUnknown) return std::nullopt;
            if (kind == text::numeral::kDayMark) continue;
            if (kind == text::numeral::kDateSeparator && separators < 2) {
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

}  // namespace pelka

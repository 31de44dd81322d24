#include "datafiles/operation_date.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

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

    const std::int32_t year = text::readInteger(text.substr(0, first));
    std::int32_t month = text::readInteger(text.substr(first + 1, second - first - 1));
    std::int32_t day = text::readInteger(text.substr(second + 1));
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

}  // namespace

CalendarDate readOperationDate(std::u16string_view field, std::u16string& scratch) {
    // Without a "日" the separators stand where they stand after the
    // normalisation, and each part's number ends at its first separator
    // either way: the field itself serves, with no copy.
    if (field.find(u'日') == std::u16string_view::npos) return dateOf(field);
    normaliseDateText(field, scratch);
    return dateOf(scratch);
}

}  // namespace pelka

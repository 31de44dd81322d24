// SPDX-License-Identifier: MIT
#include "text/cp932_numerals.h"

#include <string>

#include "text/cp932.h"
#include "text/numbers.h"

namespace pelka::text {
namespace {

// What numbers and dates hold beyond ASCII: the full-width digits, the
// date separators and "日", and the space a number may start with.
constexpr std::u16string_view kKnown = u"０１２３４５６７８９／．年月日\u3000";
static_assert(kKnown.size() <= 16, "each known character may start a row of its own");

// The kind of a character: its digit value and whether it is a space come
// from the very rules that read numbers from text; the separators and "日"
// are those of the operation date (datafiles/operation_date.cpp), which the
// tests of the date read off bytes hold to the same (the date also takes
// the ASCII "-", a sign here, for a separator).
std::uint8_t kindOf(char16_t unit) {
    if (const int digit = digitValue(unit); digit >= 0) return static_cast<std::uint8_t>(digit);
    if (isSpaceChar(unit)) return numeral::kSpace;
    switch (unit) {
        case u'+': return numeral::kPlus;
        case u'-': return numeral::kMinus;
        case u'/':
        case u'.':
        case u'／':
        case u'．':
        case u'年':
        case u'月': return numeral::kDateSeparator;
        case u'日': return numeral::kDayMark;
        default: return numeral::kOther;
    }
}

}  // namespace

// Each two-byte character is known by the bytes the encoder gives it, and
// only when the decoder reads those two bytes back as that one character.
Cp932Numerals::Cp932Numerals() {
    for (char16_t byte = 0; byte < ascii_.size(); ++byte) ascii_[byte] = kindOf(byte);
    for (auto& row : pairs_) row.fill(numeral::kUnknown);
    std::size_t rows = 0;
    for (const char16_t unit : kKnown) {
        const std::u16string_view text(&unit, 1);
        const std::string bytes = encodeCp932(text);
        if (bytes.size() != 2 || decodeCp932(bytes) != text) continue;
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (rowOfLead_[lead] == 0) rowOfLead_[lead] = static_cast<std::uint8_t>(++rows);
        pairs_[rowOfLead_[lead] - 1u][static_cast<unsigned char>(bytes[1])] = kindOf(unit);
    }
}

// Apart from the caller's test of plain ASCII digits, so that the numbers
// that test reads pay for nothing that this loop needs.
std::optional<std::int32_t> Cp932Numerals::integerOf(std::string_view bytes) {
    const Cp932Numerals& numerals = table();
    NumeralReader reader;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t kind = numerals.next(bytes, i);
        if (kind == numeral::kUnknown) return std::nullopt;
        if (!reader.take(kind)) break;
    }
    return reader.value();
}

}  // namespace pelka::text

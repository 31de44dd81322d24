// SPDX-License-Identifier: MIT
#pragma once
// The values that faulty rows held, kept beside the tables for faulty rows
// only: a clean row adds nothing here. Each entry names the row, the line of
// the file it came from, the error mark it caused and the text that was found.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/survey_settings.h"

namespace pelka {

struct FoundValue {
    enum class Of : std::uint8_t { caseRow, incident };
    Of of = Of::caseRow;
    std::size_t row = 0;               // in its table
    std::uint64_t line = 0;            // 1-based line of its data file; 0 until the reader of the lines sets it
    std::u16string_view mark;          // the error mark, as in errorText (static text)
    std::optional<CodeTableId> table;  // the code table that was searched; none for the date
    std::u16string value;              // the field's text as found
};

using FoundValues = std::vector<FoundValue>;

}  // namespace pelka

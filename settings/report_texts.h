// SPDX-License-Identifier: MIT
#pragma once
// What a text that a settings file brings into the report may hold. The
// report separates fields with "_" and cases with line ends, and cuts most
// codes from a label at its first ":", so a label, complication code or item
// name holding either separator, or a label without its colon, would change
// the report's structure rather than its content.

#include <string_view>

namespace pelka {

enum class ReportTextUse {
    label,       // a code table's label whose code is cut at the colon
    wholeLabel,  // a label written whole (the ASA-PS table)
    complicationCode,
    itemName,
    hospitalText,  // written as typed, "_" included, but always on its one line
};

// Why `text` cannot be used so, in the words of the settings file's read
// error; empty when it can.
std::string_view reportTextFault(std::u16string_view text, ReportTextUse use);

}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "fileio/program_arguments.h"

namespace pelka::fileio {
namespace {

bool isLead(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isTrail(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units as UTF-8; an unpaired surrogate is encoded as if it were a
// character, so that every name survives the way back.
std::string unitsToText(std::wstring_view units) {
    std::string text;
    text.reserve(units.size());
    // Only a lead unit directly followed by a trail unit is combined. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes. A lone surrogate keeps its
    // own value below 0x10000 and goes out as three bytes.
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = static_cast<char16_t>(units[i]);
        if (isLead(c) && i + 1 < units.size() && isTrail(static_cast<char16_t>(units[i + 1])))
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(units[++i]) - 0xDC00);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The way back; a byte that starts no sequence stands for itself.
std::wstring textToUnits(std::string_view text) {
    std::wstring units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char first = byte(i);
        // The lead byte sets the length: 0xC0 to 0xDF gives two, 0xE0 to 0xEF three, 0xF0 to 0xF7
        // four. A continuation byte or a byte from 0xF8 up stands alone.
        const std::size_t length = first < 0x80 || first >= 0xF8 ? 1
                                   : first >= 0xF0               ? 4
                                   : first >= 0xE0               ? 3
                                   : first >= 0xC0               ? 2
                                                                 : 1;
        // A sequence cut off by the end of the text, or holding a byte that is not 10xxxxxx, falls
        // back to its first byte alone. The bytes after it are then read afresh as new leads.
        bool whole = i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xC0) == 0x80;
        if (length == 1 || !whole) {
            units += static_cast<wchar_t>(first);
            ++i;
            continue;
        }
        // 0x7F >> length keeps the payload bits of the lead byte: the mask is 0x1F for two bytes,
        // 0x0F for three and 0x07 for four.
        char32_t c = first & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
        i += length;
        // Values below 0x10000, lone surrogates included, go back as a single unit. This way the
        // three bytes that unitsToText writes for an unpaired surrogate return that same unit.
        if (c < 0x10000) {
            units += static_cast<wchar_t>(c);
        } else {
            units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

}  // namespace

// Starts at index 1, skipping the program's own name in argv[0], and turns each further argument
// into UTF-8.
std::vector<std::string> programArguments(int argc, ArgumentChar** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(unitsToText(argv[i]));
    return arguments;
}

std::filesystem::path argumentPath(std::string_view argument) { return std::filesystem::path(textToUnits(argument)); }

// Paired with argumentPath through unitsToText and textToUnits, so the units of a path, unpaired
// surrogates included, come back unchanged from its text.
std::string argumentText(const std::filesystem::path& path) { return unitsToText(path.native()); }

}  // namespace pelka::fileio

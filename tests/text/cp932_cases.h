// SPDX-License-Identifier: MIT
#pragma once
// What the CP932 tests share: the bytes where Windows' table differs from
// ICU's, and a readable form of bytes for failure messages.

#include <string>

namespace pelka::text::test {

// Windows' code page 932 differs from ICU's windows-31j in these single
// bytes: ICU swaps the three controls and has no character for the others.
struct WindowsByte {
    unsigned char byte;
    char16_t unit;
};
constexpr WindowsByte kWindowsBytes[] = {
    {0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}, {0x80, 0x0080},
    {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

inline const WindowsByte* findByte(unsigned char byte) {
    for (const WindowsByte& w : kWindowsBytes) {
        if (w.byte == byte) return &w;
    }
    return nullptr;
}

inline const WindowsByte* findUnit(char16_t unit) {
    for (const WindowsByte& w : kWindowsBytes) {
        if (w.unit == unit) return &w;
    }
    return nullptr;
}

inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : bytes) {
        out += {digits[b >> 4], digits[b & 15], ' '};
    }
    return out;
}

}  // namespace pelka::text::test

// SPDX-License-Identifier: MIT
#pragma once
// The core's UTF-16 texts as the window's strings.

#include <QString>

#include <string_view>

namespace pelka {

inline QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace pelka

// SPDX-License-Identifier: MIT
#pragma once
// What the POSIX and the Windows forms of the safe replace share.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelka::fileio {

// Temporary files are named ".pelka_book-XXXXXX.tmp": short, so that any
// target name that fits the folder can be saved, and recognisable, so that
// those left by a save that was killed can be removed by the next one.
inline constexpr std::string_view kTempPrefix = ".pelka_book-";
inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::size_t kTempRandomLength = 6;

template <typename Char>
bool isOurTemporaryName(std::basic_string_view<Char> name) {
    if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size()) return false;
    for (std::size_t i = 0; i < kTempPrefix.size(); ++i)
        if (name[i] != static_cast<Char>(kTempPrefix[i])) return false;
    const std::size_t suffixAt = name.size() - kTempSuffix.size();
    for (std::size_t i = 0; i < kTempSuffix.size(); ++i)
        if (name[suffixAt + i] != static_cast<Char>(kTempSuffix[i])) return false;
    return true;
}

// A temporary file is stale, left by a save that ended without finishing,
// once it is this old by the folder's own clock and no save holds it. A
// save writes its temporary file in well under a second; the generous age
// keeps one just created, not yet marked as in use, or just let go before
// its rename, from ever being taken by another save at the same moment.
inline constexpr std::int64_t kStaleTemporarySeconds = 60 * 60;
inline bool isStaleTemporary(std::int64_t secondsSinceWritten) { return secondsSinceWritten >= kStaleTemporarySeconds; }

// The size of the blocks a temporary file is written in.
inline constexpr std::size_t kWriteBlockBytes = std::size_t{1} << 20;

// False when a test's WriteFaultForTesting makes the next block fail as a
// full disk would; `bytesSoFar` is what the temporary file holds already.
bool writeFaultAllows(std::size_t bytesSoFar);

}  // namespace pelka::fileio

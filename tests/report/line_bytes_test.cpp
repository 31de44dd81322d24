// SPDX-License-Identifier: MIT
#include "report/line_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "fileio/large_arrays.h"

namespace pelka {
namespace {

// Lines written through room made ahead, some of it unused, and appended
// between, past the size where room comes from the large arrays: the bytes
// are those appended to a string.
TEST(LineBytes, KeepsWhatWasWrittenAsTheRoomGrows) {
    LineBytes bytes;
    std::string expected;
    for (std::size_t k = 0; expected.size() < 2 * fileio::kLargeArrayBytes; ++k) {
        const std::string line = std::to_string(k) + std::string(k % 300, static_cast<char>('a' + k % 26)) + "\r\n";
        if (k % 3 == 0) {
            bytes.append(line);
        } else {
            char* const at = bytes.room(line.size() + 500);
            std::memcpy(at, line.data(), line.size());
            bytes.endAt(at + line.size());
        }
        expected += line;
    }
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes.view() == expected);
}

TEST(LineBytes, MovesItsBytesAndLeavesTheSourceEmpty) {
    LineBytes from("前の行\r\n");
    LineBytes to("捨てる");
    to = std::move(from);
    EXPECT_EQ(to.view(), "前の行\r\n");
    EXPECT_TRUE(from.empty());
    from.append("次");
    const LineBytes moved(std::move(from));
    EXPECT_EQ(moved.view(), "次");
    EXPECT_EQ(from.capacity(), 0u);
}

}  // namespace
}  // namespace pelka

// SPDX-License-Identifier: MIT
#include "text/kernels/byte_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace pelka::text {
namespace {

// The masks of a plain scan of the first n bytes, the others zero.
ByteMasks scanned(const char* p, std::size_t n, char a, char b, char c) {
    ByteMasks m{0, 0, 0};
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (p[k] == a) m.a |= bit;
        if (p[k] == b) m.b |= bit;
        if (p[k] == c) m.c |= bit;
    }
    return m;
}

bool operator==(const ByteMasks& x, const ByteMasks& y) { return x.a == y.a && x.b == y.b && x.c == y.c; }

// The SSE2 kernel beside its plain twin and a plain scan, on the same bytes:
// every length up to a step and a little past the vector width, at every
// offset within a vector, bytes that differ from the wanted ones in their
// high bit only among them. Each input lies alone in an allocation of its
// exact size, so that a read past it is caught by the sanitizer build.
TEST(ByteMasks, TheKernelsGiveThePlainScan) {
    std::mt19937 rng(64);
    const char alphabet[] = {'"', ',', '\n', '\r', '\xA2', '\xAC', 'a', '\x8A'};
    for (int round = 0; round < 400; ++round) {
        std::vector<char> bytes(80);
        for (char& b : bytes) b = alphabet[rng() % sizeof alphabet];
        for (std::size_t offset = 0; offset < 16; ++offset) {
            const char* p = bytes.data() + offset;
            const ByteMasks whole = scanned(p, 64, '"', ',', '\n');
            EXPECT_TRUE(plain::byteMasks64(p, '"', ',', '\n') == whole);
#if defined(__SSE2__)
            EXPECT_TRUE(sse2::byteMasks64(p, '"', ',', '\n') == whole);
#endif
        }
        for (const std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 48, 63, 64}) {
            const std::vector<char> alone(bytes.begin(), bytes.begin() + static_cast<long>(n));
            EXPECT_TRUE(byteMasks(alone.data(), n, '"', ',', '\n') == scanned(alone.data(), n, '"', ',', '\n'))
                << "length " << n;
        }
    }
}

// The count of a byte, SSE2 beside plain, over lengths around the vector
// width and past the 255 steps the SSE2 kernel sums before adding up.
TEST(ByteMasks, TheCountsOfAByteAgree) {
    std::mt19937 rng(255);
    for (const std::size_t n : {0, 1, 15, 16, 17, 33, 64, 255 * 16 - 1, 255 * 16, 255 * 16 + 17, 10000}) {
        std::vector<char> bytes(n);
        for (char& b : bytes) b = rng() % 3 == 0 ? '"' : 'x';
        const std::size_t expected = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '"'));
        EXPECT_EQ(plain::countBytes(bytes.data(), n, '"'), expected) << n;
#if defined(__SSE2__)
        EXPECT_EQ(sse2::countBytes(bytes.data(), n, '"'), expected) << n;
#endif
        std::fill(bytes.begin(), bytes.end(), '"');
        EXPECT_EQ(countBytes(bytes.data(), n, '"'), n) << "all of " << n;
    }
}

}  // namespace
}  // namespace pelka::text

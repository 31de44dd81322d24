#include "fileio/large_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace pelka::fileio {
namespace {

using LargeVector = std::vector<std::int32_t, LargeArrayAllocator<std::int32_t>>;

TEST(LargeArrays, AVectorGrowsThroughTheLargeSizesKeepingItsValues) {
    LargeVector values;
    constexpr std::int32_t kCount = 3 << 20;  // 12 MB: crosses the threshold while it grows
    for (std::int32_t k = 0; k < kCount; ++k) values.push_back(k);
    std::int64_t wrong = 0;
    for (std::int32_t k = 0; k < kCount; ++k) wrong += values[static_cast<std::size_t>(k)] != k;
    EXPECT_EQ(wrong, 0);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), kCount - 1);
}

TEST(LargeArrays, ALargeArrayIsZeroedAndStartsAtALargePageOnPosix) {
    const std::size_t bytes = kLargeArrayBytes + 12345;
    auto* data = static_cast<unsigned char*>(allocateLargeArray(bytes));
    EXPECT_EQ(std::accumulate(data, data + bytes, 0u), 0u);
    data[0] = data[bytes - 1] = 1;  // every byte of it is writable
#ifndef _WIN32
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % (std::uintptr_t{2} << 20), 0u);
#endif
    freeLargeArray(data, bytes);
}

}  // namespace
}  // namespace pelka::fileio

// SPDX-License-Identifier: MIT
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

// Growing keeps the values in use, from the heap into a large array and
// from one large array into a larger one (whose pages are moved on Linux),
// and the grown array is aligned, zeroed past the old room and writable to
// its end.
TEST(LargeArrays, GrowingKeepsTheValuesInUseWhereverTheyLive) {
    LargeArrayAllocator<std::uint32_t> allocator;
    // From the heap to a large array, to a larger one.
    const std::size_t sizes[] = {1000, (kLargeArrayBytes / 4) * 3 + 7, (kLargeArrayBytes / 4) * 8 + 1};
    std::uint32_t* data = allocator.allocate(sizes[0]);
    std::size_t room = sizes[0];
    for (std::size_t k = 0; k < room; ++k) data[k] = static_cast<std::uint32_t>(k * 2654435761u);
    for (const std::size_t more : {sizes[1], sizes[2]}) {
        const std::size_t used = room - 3;  // the last values are not in use
        data = allocator.grow(data, room, used, more);
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < used; ++k) wrong += data[k] != static_cast<std::uint32_t>(k * 2654435761u);
        EXPECT_EQ(wrong, 0u) << more;
        for (std::size_t k = room; k < more; ++k) wrong += data[k] != 0;
        EXPECT_EQ(wrong, 0u) << "fresh room is zeroed: " << more;
#ifndef _WIN32
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % kLargeArrayBytes, 0u);
#endif
        for (std::size_t k = used; k < more; ++k) data[k] = static_cast<std::uint32_t>(k * 2654435761u);
        room = more;
    }
    allocator.deallocate(data, room);
}

}  // namespace
}  // namespace pelka::fileio

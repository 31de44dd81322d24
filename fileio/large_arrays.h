// SPDX-License-Identifier: MIT
#pragma once
// Memory for the large arrays of a run: a big file's tables and its report,
// hundreds of megabytes written once from start to end. Taken from the
// system directly, aligned to and backed by large pages where the system
// offers them: with ordinary pages, the system's work of handing out each
// page is a large part of a run.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace pelka::fileio {

// Arrays from this size on are large; smaller ones come from the heap.
inline constexpr std::size_t kLargeArrayBytes = std::size_t{2} << 20;

// `bytes` of zeroed memory, or std::bad_alloc. Freed by freeLargeArray with
// the same size.
void* allocateLargeArray(std::size_t bytes);
void freeLargeArray(void* data, std::size_t bytes) noexcept;

// Makes the large array `data` of `oldBytes` one of `newBytes`, more, that
// starts with its first `usedBytes` and is zeroed past `oldBytes`; or
// std::bad_alloc, the array left as it was. Where the system can move
// memory (Linux), the pages are moved rather than copied, so an array that
// grows by doubling as it is filled costs no more than the pages written.
void* growLargeArray(void* data, std::size_t oldBytes, std::size_t usedBytes, std::size_t newBytes);

// Asks that the memory at `data`, `bytes` long, already allocated, be
// backed by large pages; the parts outside whole large pages are left as
// they are. Only a hint: nothing changes when it is refused.
void preferLargePages(void* data, std::size_t bytes) noexcept;

// The allocator of a container that may grow large: small sizes from the
// heap, large ones as above.
template <typename T>
struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <typename U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) < kLargeArrayBytes) return std::allocator<T>().allocate(n);
        return static_cast<T*>(allocateLargeArray(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeArrayBytes) return std::allocator<T>().deallocate(data, n);
        freeLargeArray(data, n * sizeof(T));
    }
    // `data` of `n` values, of which the first `used` count, as one of
    // `more` values (more than n): moved where both are large.
    T* grow(T* data, std::size_t n, std::size_t used, std::size_t more) {
        static_assert(std::is_trivially_copyable_v<T>, "values that move as bytes");
        if (data != nullptr && n * sizeof(T) >= kLargeArrayBytes) {
            if (more > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
            return static_cast<T*>(growLargeArray(data, n * sizeof(T), used * sizeof(T), more * sizeof(T)));
        }
        T* fresh = allocate(more);
        if (used != 0) std::memcpy(fresh, data, used * sizeof(T));
        if (data != nullptr) deallocate(data, n);
        return fresh;
    }

    template <typename U>
    bool operator==(const LargeArrayAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pelka::fileio

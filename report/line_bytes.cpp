// SPDX-License-Identifier: MIT
#include "report/line_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fileio/large_arrays.h"

namespace pelka {
namespace {

using Allocator = fileio::LargeArrayAllocator<char>;

// Below this the doubling starts, so that short texts do not grow byte by byte.
constexpr std::size_t kLeastRoom = 64;
// Past this a buffer grows straight into a large array: the heap hands out
// blocks of this size and more from the system, page by page, and they
// would only be copied onward (some 500 page faults a buffer on its way to
// 2 MB, as many as the report's lines of a million cases take in all). Few
// buffers grow so far, so the room of a large page costs little.
constexpr std::size_t kMostHeapRoom = std::size_t{128} << 10;

}  // namespace

LineBytes::LineBytes(LineBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

LineBytes& LineBytes::operator=(LineBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void LineBytes::reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    data_ = Allocator().grow(data_, capacity_, size_, bytes);
    capacity_ = bytes;
}

// Twice the room, or, where one request takes more than that (a huge free
// text), the request with as much room again behind it as there was: the
// small requests that follow it fit, and the text is not copied twice.
void LineBytes::grow(std::size_t bytes) {
    const std::size_t room = std::max({2 * capacity_, size_ + bytes + capacity_, kLeastRoom});
    reserve(room > kMostHeapRoom ? std::max(room, fileio::kLargeArrayBytes) : room);
}

void LineBytes::release() noexcept {
    if (data_ != nullptr) Allocator().deallocate(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace pelka

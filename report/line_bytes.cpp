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
    char* const data = Allocator().allocate(bytes);
    if (size_ != 0) std::memcpy(data, data_, size_);
    if (data_ != nullptr) Allocator().deallocate(data_, capacity_);
    data_ = data;
    capacity_ = bytes;
}

// Twice the room, or, where one request takes more than that (a huge free
// text), the request with as much room again behind it as there was: the
// small requests that follow it fit, and the text is not copied twice.
void LineBytes::grow(std::size_t bytes) { reserve(std::max({2 * capacity_, size_ + bytes + capacity_, kLeastRoom})); }

void LineBytes::release() noexcept {
    if (data_ != nullptr) Allocator().deallocate(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace pelka

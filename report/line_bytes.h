// SPDX-License-Identifier: MIT
#pragma once
// The bytes of report lines as they are written. Room is made ahead of the
// writing and left uncleared, since every byte of it is written before it is
// used: a std::string clears each byte of room it makes, and a case line
// makes room for its longest form, several times what it takes. Large room
// comes as the run's other large arrays do.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace pelka {

class LineBytes {
public:
    LineBytes() = default;
    explicit LineBytes(std::string_view bytes) { append(bytes); }
    LineBytes(LineBytes&& other) noexcept;
    LineBytes& operator=(LineBytes&& other) noexcept;
    LineBytes(const LineBytes&) = delete;
    LineBytes& operator=(const LineBytes&) = delete;
    ~LineBytes() { release(); }

    // Room for at least `bytes` bytes in all.
    void reserve(std::size_t bytes);
    // Room for `bytes` more bytes behind the end: where to write them. What
    // it holds is unknown until written; it stays valid until room is made
    // again.
    char* room(std::size_t bytes) {
        if (capacity_ - size_ < bytes) grow(bytes);
        return data_ + size_;
    }
    // The bytes end at `end`, within the room last made.
    void endAt(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
    // Inline, so that appending a line end is a move of two bytes.
    void append(std::string_view bytes) {
        if (bytes.empty()) return;
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // Empty again, keeping the room.
    void clear() { size_ = 0; }

    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }

private:
    void grow(std::size_t bytes);
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace pelka

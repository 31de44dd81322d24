// SPDX-License-Identifier: MIT
#include "fileio/large_arrays.h"

#include <windows.h>

#include <cstring>

namespace pelka::fileio {

// Large pages need a privilege that users lack: the arrays are ordinary
// committed memory, which the system hands out zeroed as it is first written.
void* allocateLargeArray(std::size_t bytes) {
    void* data = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (data == nullptr) throw std::bad_alloc();
    return data;
}

void freeLargeArray(void* data, std::size_t) noexcept { VirtualFree(data, 0, MEM_RELEASE); }

// Committed memory cannot be moved to a larger range: the bytes are copied.
void* growLargeArray(void* data, std::size_t, std::size_t usedBytes, std::size_t newBytes) {
    void* const fresh = allocateLargeArray(newBytes);
    std::memcpy(fresh, data, usedBytes);
    freeLargeArray(data, 0);
    return fresh;
}

void preferLargePages(void*, std::size_t) noexcept {}

}  // namespace pelka::fileio

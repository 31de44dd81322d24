#include "fileio/large_arrays.h"

#include <windows.h>

namespace pelka::fileio {

// Large pages need a privilege that users lack: the arrays are ordinary
// committed memory, which the system hands out zeroed as it is first written.
void* allocateLargeArray(std::size_t bytes) {
    void* data = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (data == nullptr) throw std::bad_alloc();
    return data;
}

void freeLargeArray(void* data, std::size_t) noexcept { VirtualFree(data, 0, MEM_RELEASE); }

void preferLargePages(void*, std::size_t) noexcept {}

}  // namespace pelka::fileio

#pragma once
// Hints to the system about how the program will use its memory.

#include <cstddef>

namespace pelka::fileio {

// Asks that the array at `data`, `bytes` long and about to be written from
// start to end, be backed by large pages where the system offers them. A
// large file's tables and report are hundreds of megabytes written once:
// with ordinary pages, the system's work of handing out each page is a large
// part of a run. Parts of the array outside whole large pages, and small
// arrays, are left as they are. Only a hint: nothing changes when it is
// refused (or on Windows, where large pages need a privilege users lack).
void preferLargePages(void* data, std::size_t bytes);

}  // namespace pelka::fileio

/*
 * Gives no memory advice on Windows: preferLargePages ignores its range.
 */
#include "fileio/memory_advice.h"

namespace pelka::fileio {

void preferLargePages(void*, std::size_t) {}

}  // namespace pelka::fileio

#pragma once
// Whether the SSE2 kernels are built. Every SSE2 kernel has a plain one
// beside it that also finishes the last bytes of each run; a build with
// PELKA_SCALAR_KERNELS (cmake -DPELKA_SCALAR_KERNELS=ON) uses only the plain
// ones, so that the same tests reach them on every byte.

#if defined(__SSE2__) && !defined(PELKA_SCALAR_KERNELS)
#define PELKA_SSE2 1
#include <emmintrin.h>
#else
#define PELKA_SSE2 0
#endif

// SPDX-License-Identifier: MIT
#pragma once
// Which form of the kernels in text/kernels/ the program calls. Every SSE2
// kernel has a plain twin beside it that states what it does; both are
// built wherever the processor has SSE2, so that one test binary compares
// them on the same inputs, and each kernel's one function calls the SSE2
// form when PELKA_SSE2 is 1 and the plain form otherwise. A build with
// PELKA_SCALAR_KERNELS (cmake -DPELKA_SCALAR_KERNELS=ON) calls only the
// plain ones, so that the same tests reach them through the program's code.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__) && !defined(PELKA_SCALAR_KERNELS)
#define PELKA_SSE2 1
#else
#define PELKA_SSE2 0
#endif

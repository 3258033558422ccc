// The heap of the C library: what a block allocated by malloc holds.
#pragma once

#include <cstddef>

/// The bytes the block from malloc, calloc or realloc can hold (at least
/// what was asked); 0 for null.
size_t _msize(void* block);

/*
 * Reports a heap block's usable size, which may exceed the size requested.
 */
#include "platform/heap.h"

#include <malloc.h>

size_t _msize(void* block)
{
    return block ? malloc_usable_size(block) : 0;
}

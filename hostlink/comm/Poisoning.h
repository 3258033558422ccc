// Storage a library keeps for reuse is poisoned under the address
// sanitizer while it is kept: an access to it reads as one to freed memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MRV_COMM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRV_COMM_ASAN 1
#endif
#endif
#ifdef MRV_COMM_ASAN
#include <sanitizer/asan_interface.h>
#define MRV_COMM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MRV_COMM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MRV_COMM_POISON(p, n) ((void)(p), (void)(n))
#define MRV_COMM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Marks memory a program keeps for later use as not to be touched: under
// the address sanitizer an access to it is reported as one to freed memory
// would be; elsewhere the marks cost nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MRV_ADDRESS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRV_ADDRESS_POISON 1
#endif
#endif

#ifdef MRV_ADDRESS_POISON
#include <sanitizer/asan_interface.h>
#define MRV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MRV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MRV_POISON(p, n) ((void)(p), (void)(n))
#define MRV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

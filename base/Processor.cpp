#include "base/Processor.h"

bool ProcessorHasAvx()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx");
    return has;
#else
    return false;
#endif
}

bool ProcessorHasCarrylessMultiply()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
#else
    return false;
#endif
}

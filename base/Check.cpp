#include "base/Check.h"

#include <cstdio>
#include <cstdlib>

void mrvcheck::Failed(const char* file, int line, const char* what, const std::string& operands)
{
    if (operands.empty())
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    else
        std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, what, operands.c_str());
    std::fflush(stderr);
    std::abort();
}

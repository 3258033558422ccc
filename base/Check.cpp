#include "base/Check.h"

#include "base/CLog.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<long> gRefused{0};

std::string Said(const char* what, const std::string& operands)
{
    return operands.empty() ? std::string(what) : std::string(what) + " (" + operands + ")";
}
} // namespace

void mrvcheck::Refused(const char* file, int line, const char* what, const std::string& operands)
{
    ++gRefused;
    const std::string said = Said(what, operands);
    std::fprintf(stderr, "%s:%d: refused: %s\n", file, line, said.c_str());
    std::fflush(stderr);
    if (CLog::getEnabled() && CLog::setFileName(file, line))
        CLog::output("refused: %s", said.c_str());
}

long mrvcheck::RefusedCount()
{
    return gRefused.load();
}

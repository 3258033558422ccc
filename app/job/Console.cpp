#include "app/job/Console.h"

#include "base/CLog.h"
#include "scene3d/document/JobClaim.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
/// This computer's name, so that the lines of several computers in one
/// log say where each was said.
const char* Computer()
{
    static const std::string name = JobClaim::ThisComputer();
    return name.c_str();
}

/// "morvane: COMPUTER: " and the line on `to`, and the line in the log.
void Say(FILE* to, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(to, "morvane: %s: %s\n", Computer(), text);
    std::fflush(to);
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("%s", text);
}
} // namespace

void Console::Report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Say(stderr, format, args);
    va_end(args);
}

void Console::Note(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Say(stdout, format, args);
    va_end(args);
}

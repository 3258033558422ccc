/*
 * Keeps one process-wide pointer to the error stream and writes formatted reports to it. A null
 * pointer stands for std::cerr, which is chosen at each use.
 */
#include "plugins/Vrmlwriter/vrml/QvErrors.h"

#include <cstdio>
#include <iostream>

namespace
{
/// Messages are cut at this length.
constexpr size_t kMessageSize = 10000;

std::ostream* g_errorStream = nullptr;
} // namespace

std::ostream& qvErrorStream()
{
    return g_errorStream ? *g_errorStream : std::cerr;
}

std::ostream* qvSetErrorStream(std::ostream* stream)
{
    std::ostream* previous = g_errorStream;
    g_errorStream = stream;
    return previous ? previous : &std::cerr;
}

std::string qvFormat(const char* format, std::va_list args)
{
    char message[kMessageSize];
    // vsnprintf counts the terminating zero in the size it is given, so at most 9,999 characters
    // of text survive.
    std::vsnprintf(message, sizeof message, format, args);
    return message;
}

void reportLibraryError(const char* method, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string message = qvFormat(format, args);
    va_end(args);
    qvErrorStream() << "VRML error in " << method << "(): " << message << "\n";
    qvErrorStream().flush();
}

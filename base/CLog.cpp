#include "base/CLog.h"

#include "base/FileSystem.h"

#include "platform/kernel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
struct LogState
{
    std::mutex lock;
    std::FILE* file = nullptr;
    std::string path; // empty: the default
    int nextThread = 1;
};

LogState& State()
{
    static LogState* state = new LogState; // used until the process ends
    return *state;
}

std::atomic<bool> gEnabled{false};

struct ThreadSource
{
    const char* source = nullptr;
    int line = 0;
    int number = 0;
};
thread_local ThreadSource tSource;

std::string DefaultPath()
{
    GString folder = FileSystem::GetTemporaryDirectory();
    return std::string(folder.isEmpty() ? "" : folder.c_str()) + "mrv.log";
}

// Source files as the compiler names them (__FILE__: long, absolute or
// relative to the build) are shown by their file name; names that callers
// spell out themselves stay as they are.
const char* ShortSource(const char* source)
{
    if (!source)
        return "?";
    const char* slash = std::strrchr(source, '/');
    if (!slash)
        return source;
    const char* dot = std::strrchr(slash, '.');
    static const char* const kSourceExtensions[] = {".cpp", ".cc", ".cxx", ".c", ".h", ".hpp"};
    for (const char* extension : kSourceExtensions)
        if (dot && std::strcmp(dot, extension) == 0)
            return slash + 1;
    return source;
}

// Closes the file when the program ends.
struct CloseAtExit
{
    ~CloseAtExit() { CLog::close(); }
} gCloseAtExit;
} // namespace

CLog& CLog::get()
{
    static CLog log;
    return log;
}

bool CLog::getEnabled()
{
    return gEnabled.load(std::memory_order_relaxed);
}

void CLog::setEnabled(bool enabled)
{
    gEnabled.store(enabled, std::memory_order_relaxed);
}

bool CLog::setFileName(const char* source, int line)
{
    tSource.source = source;
    tSource.line = line;
    return getEnabled();
}

void CLog::output(const char* format, ...)
{
    if (!getEnabled() || !format)
        return;
    va_list args;
    va_start(args, format);
    GString text;
    text.vformat(format, args);
    va_end(args);

    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    int millis = now.wMilliseconds;

    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (tSource.number == 0)
        tSource.number = state.nextThread++;
    if (!state.file)
    {
        std::string path = state.path.empty() ? DefaultPath() : state.path;
        state.file = std::fopen(path.c_str(), "a");
        if (!state.file)
            return;
    }
    std::fprintf(state.file, "%s.%03d [thread %d] %s(%d): %s\n", stamp, millis, tSource.number,
                 ShortSource(tSource.source), tSource.line, text.c_str());
    std::fflush(state.file);
}

void CLog::setPath(const char* path)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.file)
    {
        std::fclose(state.file);
        state.file = nullptr;
    }
    state.path = path ? path : "";
}

GString CLog::getPath()
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return GString(state.path.empty() ? DefaultPath() : state.path);
}

void CLog::close()
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.file)
    {
        std::fclose(state.file);
        state.file = nullptr;
    }
}

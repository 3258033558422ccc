#include "base/CLog.h"

#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/settings.h"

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
    HANDLE file = INVALID_HANDLE_VALUE;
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

constexpr const char* kLogName = "mrv.log";

// In the user's own state folder; none (nothing is logged) when that
// folder is not the user's alone.
std::string DefaultPath()
{
    char folder[MAX_PATH] = {};
    if (!MrvGetStateFolder(folder, sizeof folder))
        return std::string();
    return std::string(folder) + '/' + kLogName;
}

void CloseLocked(LogState& state)
{
    if (state.file != INVALID_HANDLE_VALUE)
        CloseHandle(state.file);
    state.file = INVALID_HANDLE_VALUE;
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
    if (state.file == INVALID_HANDLE_VALUE)
    {
        // Never through a link, and only a file of this user's (made 0600).
        std::string path = state.path.empty() ? DefaultPath() : state.path;
        state.file = MrvOpenForAppending(path.c_str());
        if (state.file == INVALID_HANDLE_VALUE)
            return;
    }
    GString entry;
    entry.format("%s.%03d [thread %d] %s(%d): %s\n", stamp, millis, tSource.number,
                 ShortSource(tSource.source), tSource.line, text.c_str());
    DWORD written = 0;
    WriteFile(state.file, entry.c_str(), DWORD(entry.length()), &written, nullptr);
}

void CLog::setPath(const char* path)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    CloseLocked(state);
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
    CloseLocked(state);
}

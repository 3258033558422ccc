// The link server's log file.
#include "hostlink/server/ServerLog.h"

#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/settings.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace hostlink
{
namespace
{
std::mutex g_lock;
std::string g_path;
HANDLE g_mutex = nullptr;
constexpr const char* kMutexName = "EventsLogMutex";
constexpr const char* kLogEnding = "_mrv_socket.log";
} // namespace

std::string CServerLog::DefaultPath()
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    char folder[MAX_PATH] = {};
    if (!MrvGetStateFolder(folder, sizeof folder))
        return std::string();
    return (std::filesystem::path(folder) /
            (std::filesystem::path(program).stem().string() + kLogEnding))
        .string();
}

void CServerLog::Rotate(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Only a file of its own: a link at either name is followed by nobody.
    const fs::file_status log = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(log))
        return;
    const fs::file_status old = fs::symlink_status(path + ".bak", error);
    if (fs::exists(old) && !fs::is_regular_file(old))
        return;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size <= kLargestKeptLog)
        return;
    fs::copy_file(path, path + ".bak", fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::remove(path, error);
}

void CServerLog::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_path = path;
    if (!g_mutex)
        g_mutex = CreateMutexA(nullptr, FALSE, kMutexName);
}

void CServerLog::Close()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_mutex)
        CloseHandle(g_mutex);
    g_mutex = nullptr;
}

std::string CServerLog::Path()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_path;
}

void CServerLog::Write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_path.empty())
        return;
    const bool held = g_mutex && WaitForSingleObject(g_mutex, INFINITE) == WAIT_OBJECT_0;
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(now - day);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()));
    const std::string text = std::string(stamp) + ' ' + line + '\n';
    const HANDLE file = MrvOpenForAppending(g_path.c_str());
    if (file != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (held)
        ReleaseMutex(g_mutex);
}
} // namespace hostlink

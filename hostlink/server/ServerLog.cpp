// The link server's log file.
#include "hostlink/server/ServerLog.h"

#include "base/CLog.h"
#include "platform/kernel.h"
#include "platform/module.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    const std::filesystem::path folder =
        std::filesystem::path(CLog::getPath().c_str()).parent_path();
    return (folder / (std::filesystem::path(program).stem().string() + kLogEnding)).string();
}

void CServerLog::Rotate(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size <= kLargestKeptLog)
        return;
    std::filesystem::copy_file(path, path + ".bak",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        std::filesystem::remove(path, error);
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
    std::ofstream(g_path, std::ios::app) << stamp << ' ' << line << '\n';
    if (held)
        ReleaseMutex(g_mutex);
}
} // namespace hostlink

// Small helpers shared by the test programs: scratch folders, child
// programs run without a shell, tools on `PATH`, whole files, and waits
// with a bound for what another thread does.
#pragma once

#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/processes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace mrvtest
{
/// A file in the folder of the running program (where the build puts the
/// test plug-ins and helper programs).
inline std::string BesideProgram(const std::string& name)
{
    char self[4096] = {0};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string folder(self);
    return folder.substr(0, folder.rfind('/') + 1) + name;
}

/// A file in the program folder, which holds the program, its libraries and
/// its plug-ins (the folder of the platform library).
inline std::string InProgramFolder(const std::string& name)
{
    char library[4096] = {0};
    GetModuleFileNameA(MrvModuleOfAddress(reinterpret_cast<const void*>(&MrvInitModules)), library,
                       sizeof library);
    std::string folder(library);
    return folder.substr(0, folder.rfind('/') + 1) + name;
}

/// Makes a new, empty folder under the temporary folder whose name starts
/// with `prefix`; its path, or empty when none could be made.
inline std::string MakeUniqueFolder(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int i = 0; i < 100 && !ec; ++i)
    {
        std::filesystem::path candidate = base / (prefix + std::to_string(GetCurrentProcessId()) +
                                                  "-" + std::to_string(counter.fetch_add(1)));
        if (std::filesystem::create_directory(candidate, ec))
            return candidate.string();
    }
    return std::string();
}

/// A fresh folder under the temporary folder, removed with everything in it
/// at the end (kept when MRV_TEST_KEEP is set, to look into afterwards).
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix = "mrv-test-")
        : m_path(MakeUniqueFolder(prefix))
    {
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty() && !std::getenv("MRV_TEST_KEEP"))
            std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// Empty when the folder could not be made.
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// A device that every machine has: a name that exists and is no folder,
/// yet no plain file.
inline std::string SomeDevice()
{
    return "/dev/null";
}

/// Everything read from a handle up to its end.
inline std::string ReadAll(HANDLE handle)
{
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    return text;
}

/// Runs a command line without a shell (CreateProcessA splits it: blanks
/// separate, double quotes group) and waits for its end. `output` gets its
/// standard output, `exitCode` its exit code (either may be null); standard
/// error stays this program's, unless `errors` names a file, which is made
/// anew to take it. False when the program could not be started or waited
/// for.
inline bool RunProgram(const std::string& command, std::string* output, DWORD* exitCode,
                       const std::string& errors = std::string())
{
    if (output)
        output->clear();
    HANDLE errorFile = nullptr;
    if (!errors.empty())
    {
        errorFile = CreateFileA(errors.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errorFile == INVALID_HANDLE_VALUE)
            return false;
    }
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
    {
        if (errorFile)
            CloseHandle(errorFile);
        return false;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errorFile;
    PROCESS_INFORMATION child{};
    std::string line = command;
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &child);
    CloseHandle(writeEnd);
    if (errorFile)
        CloseHandle(errorFile);
    if (!started)
    {
        CloseHandle(readEnd);
        return false;
    }
    std::string text = ReadAll(readEnd);
    CloseHandle(readEnd);
    if (output)
        *output = std::move(text);
    DWORD code = 0;
    bool ended = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (exitCode)
        *exitCode = code;
    return ended;
}

/// True in CI's runs (CI=true), where a tool the install script provides
/// must be there: a test that needs one fails rather than skips.
inline bool InContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

/// For a test that needs what is missing (a display, a tool or library the
/// install script provides): skips it with the reason, or fails it in CI,
/// where it must be there.
#define MRV_SKIP_UNLESS_CI(reason)                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (::mrvtest::InContinuousIntegration())                                                  \
            FAIL() << reason;                                                                      \
        else                                                                                       \
            GTEST_SKIP() << reason;                                                                \
    } while (0)

/// Runs a command line as RunProgram does; true when it ran and ended with
/// exit code 0.
inline bool RunCommand(const std::string& command, std::string* output = nullptr)
{
    DWORD code = 1;
    return RunProgram(command, output, &code) && code == 0;
}

/// The path of an executable program of this name in one of PATH's
/// folders; empty when there is none.
inline std::string FindTool(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    const std::string path = variable ? variable : "";
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = path.substr(start, end - start);
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::path(folder) / name;
        if (!folder.empty() && std::filesystem::is_regular_file(file, ec))
        {
            const auto permissions = std::filesystem::status(file, ec).permissions();
            const auto execute = std::filesystem::perms::owner_exec |
                                 std::filesystem::perms::group_exec |
                                 std::filesystem::perms::others_exec;
            if (!ec && (permissions & execute) != std::filesystem::perms::none)
                return file.string();
        }
        start = end + 1;
    }
    return std::string();
}

inline bool HaveTool(const std::string& name)
{
    return !FindTool(name).empty();
}

/// One argument of a command line, quoted so that CreateProcessA gives it
/// back unchanged.
inline std::string QuoteArgument(const std::string& arg)
{
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : arg)
    {
        if (c == '\\')
        {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, '\\');
    return q + "\"";
}

/// What ImageMagick's identify says of a picture in the given format
/// ("%w %h": its width and height), or empty when the tool is missing or
/// cannot read the picture.
inline std::string IdentifyPicture(const std::string& path, const std::string& format = "%w %h")
{
    const std::string tool = FindTool("identify");
    std::string out;
    if (tool.empty() || !RunCommand(QuoteArgument(tool) + " -format " + QuoteArgument(format) +
                                        " " + QuoteArgument(path),
                                    &out))
        return "";
    return out;
}

/// An environment block for CreateProcessA: each "NAME=value" and its
/// terminator, then an empty entry.
inline std::string EnvironmentBlock(const std::vector<std::string>& entries)
{
    std::string block;
    for (const auto& e : entries)
        block += e + '\0';
    return block + '\0';
}

/// The bytes of a file; empty when it cannot be read.
inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    // by blocks, not byte by byte: screens of megabytes are read many times
    // a test; any file, a pipe or a /proc file among them
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.insert(bytes.end(), block, block + in.gcount());
    return bytes;
}

/// The content of a file; empty when it cannot be read.
inline std::string ReadText(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

/// Writes a file anew with this content.
inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Writes a file anew with these bytes.
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// How long a test waits for another thread before it calls the wait failed.
constexpr std::chrono::seconds kWaitBound{20};

/// The longest pause between two askings of a wait, and the longest after
/// an asking that took long.
constexpr std::chrono::milliseconds kLongestPause{50};
constexpr std::chrono::milliseconds kLongestCostlyPause{500};

/// Asks `ready` until it answers true or `bound` has passed; false when it
/// never did. The pauses between askings grow, and stay at least twice as
/// long as the last asking took: an asking that takes the screen or runs a
/// tool leaves the processor to the work awaited.
template <class Ready> bool WaitUntil(Ready ready, std::chrono::milliseconds bound = kWaitBound)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + bound;
    std::chrono::milliseconds pause{1};
    for (;;)
    {
        const auto asked = Clock::now();
        if (ready())
            return true;
        const auto now = Clock::now();
        if (now >= end)
            return false;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(now - asked);
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        std::this_thread::sleep_for(std::min(
            {std::max(pause, 2 * took), kLongestCostlyPause, rest + std::chrono::milliseconds(1)}));
        pause = std::min(2 * pause, kLongestPause);
    }
}

/// A signal from one thread to others, once: a thread opens it where it
/// has got to, others wait for that with a bound.
class Latch
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_opened.notify_all();
    }
    /// False when it was not opened within `bound`.
    bool wait(std::chrono::milliseconds bound = kWaitBound)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_opened.wait_for(lock, bound, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};
} // namespace mrvtest

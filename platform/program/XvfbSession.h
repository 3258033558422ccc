// An Xvfb screen for the display tests, and the programs they start on it
// with pipes to talk to them.
#pragma once

#include "platform/processes.h"
#include "platform/program/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mrvtest
{
inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// Starts a program with the given environment and standard input and
/// output; null when it does not start.
inline HANDLE Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    HANDLE in, HANDLE out)
{
    std::string line;
    for (const auto& a : args)
        line += (line.empty() ? "" : " ") + mrvtest::QuoteArgument(a);
    std::string block = mrvtest::EnvironmentBlock(env);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, block.data(),
                        nullptr, &startup, &process))
        return nullptr;
    return process.hProcess;
}

inline void Stop(HANDLE process)
{
    if (!process)
        return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

/// Reads until `word` arrived (or the writer ended); returns what came.
inline std::string ReadUntil(HANDLE pipe, const char* word, std::string text = std::string())
{
    // A generous bound only so that a broken program cannot hang the test.
    for (int i = 0; text.find(word) == std::string::npos && i < 600; ++i)
    {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
            break;
        if (waiting == 0)
        {
            Sleep(100);
            continue;
        }
        char buffer[256];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, DWORD(std::min<size_t>(waiting, sizeof buffer)), &n, nullptr) ||
            n == 0)
            break;
        text.append(buffer, n);
    }
    return text;
}

/// An Xvfb server on a free display, and the environment that programs
/// started on it get.
struct XServer
{
    HANDLE server = nullptr;
    HANDLE devnull = INVALID_HANDLE_VALUE;
    std::vector<std::string> env;
    std::string skip; // why there is no server

    /// Tries the displays from `first` on (tests running at once start at
    /// different numbers).
    XServer(const char* screen, int first)
    {
        std::string xvfb = mrvtest::FindTool("Xvfb");
        if (xvfb.empty())
        {
            skip = "Xvfb is not installed";
            return;
        }
        devnull =
            CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        std::vector<std::string> common;
        if (char* strings = GetEnvironmentStringsA())
        {
            for (const char* e = strings; *e; e += std::strlen(e) + 1)
                if (std::strncmp(e, "DISPLAY=", 8) != 0 &&
                    std::strncmp(e, "MRV_HEADLESS=", 13) != 0 &&
                    std::strncmp(e, "LSAN_OPTIONS=", 13) != 0)
                    common.emplace_back(e);
            FreeEnvironmentStringsA(strings);
        }
        // Under the leak checker: what the display's system libraries keep.
        // Our suppressions come last, so they are the ones that count.
        std::string lsan = "LSAN_OPTIONS=";
        if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
            lsan += std::string(options) + ":";
        common.push_back(lsan + "suppressions=" MRV_GUI_TEST_DATA "/lsan.supp");
        common.push_back("SDL_VIDEODRIVER=x11");
        // SDL's own drawing in software: a GL driver of the X server would bring
        // a second copy of Mesa beside the off-screen one the platform links.
        common.push_back("SDL_RENDER_DRIVER=software");
        common.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
        // Another test may take the same free display at the same moment: a
        // server that ends at once lost it, and the next number is tried.
        skip = "no free display";
        for (int n = first; n < first + 60; ++n)
        {
            std::string name = std::to_string(n);
            if (Exists("/tmp/.X11-unix/X" + name) || Exists("/tmp/.X" + name + "-lock"))
                continue;
            env = common;
            env.push_back("DISPLAY=:" + name);
            server = Spawn({xvfb, ":" + name, "-screen", "0", screen, "-nolisten", "tcp"}, env,
                           devnull, devnull);
            if (!server)
            {
                skip = "Xvfb does not start";
                return;
            }
            bool up = false, ended = false;
            for (int i = 0; i < 200 && !up && !ended; ++i)
            {
                ended = WaitForSingleObject(server, 0) == WAIT_OBJECT_0;
                up = !ended && Exists("/tmp/.X11-unix/X" + name);
                if (!up)
                    Sleep(50);
            }
            // A server that lost the race ends soon after it started.
            for (int i = 0; up && i < 10 && WaitForSingleObject(server, 0) != WAIT_OBJECT_0; ++i)
                Sleep(100);
            if (up && WaitForSingleObject(server, 0) != WAIT_OBJECT_0)
            {
                skip.clear();
                return;
            }
            Stop(server);
            server = nullptr;
            skip = "Xvfb did not come up";
        }
    }
    ~XServer()
    {
        Stop(server);
        if (devnull != INVALID_HANDLE_VALUE)
            CloseHandle(devnull);
    }
};
} // namespace mrvtest

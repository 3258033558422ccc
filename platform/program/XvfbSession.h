// An Xvfb screen for the display tests; the programs they start on it are
// driven through platform/program/ScriptedApp.h.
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
/// Starts a program with the given environment and standard input, output
/// and error (null: this program's); null when it does not start.
inline HANDLE Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    HANDLE in, HANDLE out, HANDLE err = nullptr)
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
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Ends with the test, so that a test that crashes leaves no server or
    // program running (and holding the test's output open).
    if (!CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, MRV_ENDS_WITH_PARENT,
                        block.data(), nullptr, &startup, &process))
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

/// An Xvfb server on a free display, and the environment that programs
/// started on it get.
struct XServer
{
    HANDLE server = nullptr;
    HANDLE devnull = INVALID_HANDLE_VALUE;
    std::vector<std::string> env;
    std::string skip; // why there is no server

    /// A server whose screen is `screen` ("WxHxD").
    explicit XServer(const char* screen)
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
#ifdef MRV_GUI_TEST_DATA
        // Under the leak checker: what the display's system libraries keep.
        // Our suppressions come last, so they are the ones that count.
        std::string lsan = "LSAN_OPTIONS=";
        if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
            lsan += std::string(options) + ":";
        common.push_back(lsan + "suppressions=" MRV_GUI_TEST_DATA "/lsan.supp");
#else
        if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
            common.push_back(std::string("LSAN_OPTIONS=") + options);
#endif
        common.push_back("SDL_VIDEODRIVER=x11");
        // SDL's own drawing in software: a GL driver of the X server would bring
        // a second copy of Mesa beside the off-screen one the platform links.
        common.push_back("SDL_RENDER_DRIVER=software");
        common.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
        // The server takes a free display itself and names it once it
        // accepts connections: no race with tests starting at once.
        HANDLE named = nullptr, naming = nullptr;
        if (!CreatePipe(&named, &naming, nullptr, 0))
        {
            skip = "no pipe";
            return;
        }
        // -noreset: the server is not made anew whenever its last program
        // leaves, so a program that connects right after another closed
        // finds it listening.
        server =
            Spawn({xvfb, "-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"},
                  common, devnull, naming);
        CloseHandle(naming);
        std::string number;
        char c = 0;
        DWORD n = 0;
        while (server && ReadFile(named, &c, 1, &n, nullptr) && n == 1 && c != '\n')
            number += c;
        CloseHandle(named);
        if (!server || number.empty())
        {
            skip = server ? "Xvfb did not come up" : "Xvfb does not start";
            return;
        }
        env = common;
        env.push_back("DISPLAY=:" + number);
    }
    ~XServer()
    {
        Stop(server);
        if (devnull != INVALID_HANDLE_VALUE)
            CloseHandle(devnull);
    }
};
} // namespace mrvtest

// A small application on the framework, started on an Xvfb screen through
// the SDL2 backend: it shows its main window, answers a worker's question on
// its main thread while idle, and ends cleanly on a close request.
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/program/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// Starts a program with the given environment and standard input and
/// output; null when it does not start.
HANDLE Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, HANDLE in,
             HANDLE out)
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

void Stop(HANDLE process)
{
    if (!process)
        return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

/// Reads until `word` arrived (or the writer ended); returns what came.
std::string ReadUntil(HANDLE pipe, const char* word, std::string text = std::string())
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
} // namespace

TEST(GuiApplication, StartsOnXvfbShowsItsWindowAndClosesCleanlyEveryTime)
{
    std::string xvfb = mrvtest::FindTool("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed";
    int display = 0;
    for (int n = 160; n < 220; ++n)
        if (!Exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !Exists("/tmp/.X" + std::to_string(n) + "-lock"))
        {
            display = n;
            break;
        }
    ASSERT_NE(display, 0);
    std::vector<std::string> env;
    if (char* strings = GetEnvironmentStringsA())
    {
        for (const char* e = strings; *e; e += std::strlen(e) + 1)
            if (std::strncmp(e, "DISPLAY=", 8) != 0 && std::strncmp(e, "MRV_HEADLESS=", 13) != 0 &&
                std::strncmp(e, "LSAN_OPTIONS=", 13) != 0)
                env.emplace_back(e);
        FreeEnvironmentStringsA(strings);
    }
    env.push_back("DISPLAY=:" + std::to_string(display));
    // Under the leak checker: what the display's system libraries keep.
    // Our suppressions come last, so they are the ones that count.
    std::string lsan = "LSAN_OPTIONS=";
    if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
        lsan += std::string(options) + ":";
    env.push_back(lsan + "suppressions=" MRV_GUI_TEST_DATA "/lsan.supp");
    env.push_back("SDL_VIDEODRIVER=x11");
    // SDL's own drawing in software: a GL driver of the X server would bring
    // a second copy of Mesa beside the off-screen one the platform links.
    env.push_back("SDL_RENDER_DRIVER=software");
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    HANDLE devnull =
        CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(devnull, INVALID_HANDLE_VALUE);
    HANDLE server = Spawn(
        {xvfb, ":" + std::to_string(display), "-screen", "0", "800x600x24", "-nolisten", "tcp"},
        env, devnull, devnull);
    if (!server)
    {
        CloseHandle(devnull);
        GTEST_SKIP() << "Xvfb does not start";
    }
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i)
    {
        up = Exists("/tmp/.X11-unix/X" + std::to_string(display));
        if (!up)
            Sleep(50);
    }
    if (!up)
    {
        Stop(server);
        CloseHandle(devnull);
        GTEST_SKIP() << "Xvfb did not come up";
    }

    // Twenty runs: ending a program that showed windows must never crash,
    // however its presenter and its exit meet.
    for (int run = 0; run < 20; ++run)
    {
        HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr,
               fromAppWrite = nullptr;
        ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
        ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
        HANDLE app = Spawn({MRV_GUI_TEST_APP}, env, toAppRead, fromAppWrite);
        CloseHandle(toAppRead);
        CloseHandle(fromAppWrite);
        ASSERT_NE(app, nullptr);
        std::string said = ReadUntil(fromAppRead, "READY\n");
        bool ready = said.find("READY\n") != std::string::npos;
        if (ready && run == 0)
        {
            // A question from a worker of the idle application reaches the
            // main window's thread.
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(toAppWrite, "ask\n", 4, &written, nullptr));
            said = ReadUntil(fromAppRead, "\n", said.substr(said.find("READY\n") + 6));
            EXPECT_EQ(said, "ANSWER 7 ON MAIN\n");
        }
        if (ready)
        {
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(toAppWrite, "close\n", 6, &written, nullptr));
            EXPECT_EQ(written, 6u);
            said = ReadUntil(fromAppRead, "CLOSED\n", said);
        }
        // A generous bound again: the program ends at once after CLOSED.
        bool ended = WaitForSingleObject(app, 30000) == WAIT_OBJECT_0;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(app, &code);
        if (!ended)
            Stop(app);
        else
            CloseHandle(app);
        CloseHandle(toAppWrite);
        CloseHandle(fromAppRead);
        EXPECT_TRUE(ready) << "run " << run << ": " << said;
        EXPECT_NE(said.find("CLOSED\n"), std::string::npos) << "run " << run << ": " << said;
        EXPECT_TRUE(ended) << "run " << run;
        EXPECT_EQ(code, 0u) << "run " << run << ": " << said;
        if (!ready || !ended || code != 0)
            break;
    }
    Stop(server);
    CloseHandle(devnull);
}

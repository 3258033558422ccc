/*
 * Finds the companion program in a folder and runs it with its standard input fed from a pipe.
 * StartLinkUI expects a path such as LinkUIProgram gives, and the empty path of a failed look-up
 * ends there as kNotStarted. The password goes into the pipe only once the process exists, and the
 * wait for idleness comes after that input has ended.
 */
#include "hostlink/client/LinkUIStarter.h"

#include "platform/fileapi.h"
#include "platform/processes.h"

#include <filesystem>

namespace hostlink
{
std::string LinkUIProgram(const std::string& folder)
{
    namespace fs = std::filesystem;
    // With the error code argument a missing folder or file counts as no match instead of
    // throwing.
    std::error_code error;
    for (const char* name : {"LinkUI", "LinkUI.exe"})
    {
        const fs::path program = fs::path(folder) / name;
        if (fs::is_regular_file(program, error))
            return program.string();
    }
    return {};
}

LinkUIStart StartLinkUI(const std::string& program, const std::string& session,
                        const std::string& serverHost, const std::string& password,
                        std::uint32_t wait)
{
    if (program.empty())
        return LinkUIStart::kNotStarted;
    std::string line = "\"" + program + "\" " + session + " " + serverHost;
    HANDLE input = nullptr, feed = nullptr;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    bool started = CreatePipe(&input, &feed, nullptr, 0) != FALSE;
    if (started)
    {
        startup.hStdInput = input;
        started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                 CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                                 &startup, &process) != FALSE;
    }
    // The handles start out null, so these tests also cover a pipe that could not be created.
    if (input)
        CloseHandle(input);
    if (started)
    {
        const std::string text = password + "\n";
        DWORD written = 0;
        WriteFile(feed, text.data(), DWORD(text.size()), &written, nullptr);
    }
    // Closing the write end ends the input after the password's line.
    if (feed)
        CloseHandle(feed);
    // Nonzero covers both a wait that ran out and one that failed; either gives kNotIdle.
    const bool idle = started && WaitForInputIdle(process.hProcess, wait) == 0;
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return !started ? LinkUIStart::kNotStarted : idle ? LinkUIStart::kIdle : LinkUIStart::kNotIdle;
}
} // namespace hostlink

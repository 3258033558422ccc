// A library tried in a child process before the program loads it.
#include "platform/loadcheck.h"
#include "platform/kernel.h"
#include "platform/processes.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
/// How often the child's end and words are looked for.
constexpr DWORD kPollMilliseconds = 10;
/// What mrvloadcheck writes before its answer.
constexpr const char kAnswerMarker[] = "\n@mrvloadcheck:";
constexpr size_t kAnswerMarkerLength = sizeof kAnswerMarker - 1;

/// The checking program beside the platform library; empty when missing.
std::string CheckingProgram()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<const void*>(&MrvTryLoadLibraryApart), &info) || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + "mrvloadcheck";
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string Quoted(const std::string& arg)
{
    std::string q = "\"";
    for (char c : arg)
        q += c == '"' ? std::string("\\\"") : std::string(1, c);
    return q + "\"";
}

BOOL Answer(BOOL verdict, const std::string& text, LPSTR answer, DWORD size)
{
    if (answer && size > 0)
    {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(answer, text.data(), n);
        answer[n] = '\0';
    }
    return verdict;
}
} // namespace

BOOL MrvTryLoadLibraryApart(LPCSTR path, LPCSTR symbol, DWORD timeoutMs, LPSTR answer, DWORD size)
{
    const std::string program = CheckingProgram();
    if (program.empty())
        return Answer(FALSE, "the checking program mrvloadcheck is missing", answer, size);
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return Answer(FALSE, "no pipe to the checking program", answer, size);
    // The child's own words (a plug-in may print while it loads) go nowhere
    // but into the pipe; its answer follows the last marker.
    HANDLE nowhere = CreateFileA("/dev/null", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nowhere != INVALID_HANDLE_VALUE ? nowhere : nullptr;
    PROCESS_INFORMATION child{};
    std::string line =
        Quoted(program) + " " + Quoted(path ? path : "") + " " + Quoted(symbol ? symbol : "");
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    CloseHandle(writeEnd);
    if (nowhere != INVALID_HANDLE_VALUE)
        CloseHandle(nowhere);
    if (!started)
    {
        CloseHandle(readEnd);
        return Answer(FALSE, "the checking program does not start", answer, size);
    }
    // Read while waiting, so that a child that says much never blocks.
    std::string said;
    const DWORD start = GetTickCount();
    bool ended = false;
    for (;;)
    {
        DWORD waiting = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0)
        {
            char buffer[4096];
            DWORD n = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr) ||
                n == 0)
                break;
            said.append(buffer, n);
        }
        if (ended)
            break;
        ended = WaitForSingleObject(child.hProcess, kPollMilliseconds) == WAIT_OBJECT_0;
        if (!ended && GetTickCount() - start > timeoutMs)
        {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, INFINITE);
            break;
        }
    }
    CloseHandle(readEnd);
    const char* const stage =
        said.find(MRV_LOADCHECK_UNLOADING) == std::string::npos ? "loading" : "unloading";
    const size_t marker = said.rfind(kAnswerMarker);
    said = marker == std::string::npos ? std::string() : said.substr(marker + kAnswerMarkerLength);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (!ended)
        return Answer(
            FALSE, std::string(stage) + " did not end within " + std::to_string(timeoutMs) + " ms",
            answer, size);
    if (code == 0)
        return Answer(TRUE, said, answer, size);
    if (code == 1 && !said.empty())
        return Answer(FALSE, said, answer, size);
    if (code > 128 && code < 128 + 65)
    {
        const char* name = strsignal(int(code - 128));
        return Answer(FALSE,
                      std::string(stage) + " ended the process (" + (name ? name : "signal") + ")",
                      answer, size);
    }
    return Answer(FALSE,
                  std::string(stage) + " ended the process with status " + std::to_string(code),
                  answer, size);
}

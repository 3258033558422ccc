/*
 * Prepares the test process before main runs, pumps its message queue and can run the same program
 * again as a child. The initializer of kConfigured makes the configuration folder, points the
 * registry file into it and turns headless mode on. GV_TEST_CONFIG carries the folder's path:
 * MakeConfigFolder sets it, ConfigFolder reads it, and a child gets it through the environment
 * that RunChild copies, so parent and child work on the same files.
 */
#include "gui/tests/GuiTestSupport.h"

#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "platform/windows_ui.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace guitest
{
namespace
{
std::string MakeConfigFolder()
{
    // A child run by RunChild shares its parent's folder.
    if (const char* f = std::getenv("GV_TEST_CONFIG"); f && *f)
        return f;
    const std::string folder = mrvtest::MakeUniqueFolder("gui_tests_");
    if (folder.empty())
        return "/tmp";
    SetEnvironmentVariableA("GV_TEST_CONFIG", folder.c_str());
    // The process that made the folder removes it at its end.
    static const std::string* made = new std::string(folder);
    // Only the process that gets this far removes the folder; a child has returned above. The
    // string is never deleted, so it is still valid at exit, and the error_code overload keeps a
    // failed removal from throwing there.
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(*made, error);
        });
    return folder;
}

const bool kConfigured = []
{
    std::string folder = MakeConfigFolder();
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", (folder + "/registry.txt").c_str());
    MrvSetHeadless(TRUE);
    return true;
}();
} // namespace

const std::string& ConfigFolder()
{
    static const std::string folder = std::getenv("GV_TEST_CONFIG");
    return folder;
}

int RunChild(const std::string& filter, const std::vector<std::string>& extra)
{
    char self[4096];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A length that fills the buffer means the path may have been cut off, so it counts as a
    // failure like 0 does.
    if (n == 0 || n >= sizeof self - 1)
        return -1;
    std::string line =
        mrvtest::QuoteArgument(self) + " " + mrvtest::QuoteArgument("--gtest_filter=" + filter);
    // This process's environment, the extra variables replacing their kin.
    std::vector<std::string> entries;
    if (char* strings = GetEnvironmentStringsA())
    {
        // The block is a run of null-terminated strings that ends with an empty one.
        for (const char* e = strings; *e; e += std::strlen(e) + 1)
        {
            std::string entry = e;
            // The name keeps its '=', so that an extra "A=2" replaces "A=1" but "AB=2" does not.
            std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& x : extra)
                replaced = replaced || x.compare(0, name.size(), name) == 0;
            if (!replaced)
                entries.push_back(entry);
        }
        FreeEnvironmentStringsA(strings);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    std::string block = mrvtest::EnvironmentBlock(entries);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcess may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr,
                        &startup, &child))
        return -1;
    // Stays -1 if the exit code can't be read, the same result as for a child that did not start.
    DWORD code = DWORD(-1);
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    return int(code);
}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        // Messages go straight to their windows, without the pre-translation of the application's
        // loop.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}
} // namespace guitest

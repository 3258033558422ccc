#include "GuiTestSupport.h"

#include "platform/windows.h"
#include "platform/windows_ui.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>

extern char** environ;

namespace guitest
{
namespace
{
std::string MakeConfigFolder()
{
    // A child run by RunChild shares its parent's folder.
    if (const char* f = std::getenv("GV_TEST_CONFIG"); f && *f)
        return f;
    char pattern[] = "/tmp/gui_tests_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return "/tmp";
    std::string folder = made;
    setenv("GV_TEST_CONFIG", folder.c_str(), 1);
    // The process that made the folder removes it at its end.
    static char made_[sizeof pattern];
    std::memcpy(made_, made, sizeof pattern);
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(made_, error);
        });
    return folder;
}

const bool kConfigured = []
{
    std::string folder = MakeConfigFolder();
    setenv("MRV_REGISTRY_FILE", (folder + "/registry.txt").c_str(), 1);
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
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return -1;
    self.resize(size_t(n));
    std::string filterArg = "--gtest_filter=" + filter;
    std::vector<char*> argv = {self.data(), filterArg.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& e : extra)
        env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}
} // namespace guitest

// Linked into every test program: each run keeps its registry (the trusted
// scripts and passwords among it) and its state (the logs kept between
// runs) in a folder of its own, removed at its end, so that test programs
// running side by side, and the user's own settings, never meet. A
// registry already named (a child run by a test, or a test support of its
// own) is kept, and so is the state folder it came with.
#include "platform/program/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const bool gPrivateRegistry = []
{
    if (const char* named = std::getenv("MRV_REGISTRY_FILE"); named && *named)
        return false;
    static const std::string folder = mrvtest::MakeUniqueFolder("mrv-registry-");
    if (folder.empty())
        return false;
    setenv("MRV_REGISTRY_FILE", (folder + "/registry.txt").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
    return true;
}();
} // namespace

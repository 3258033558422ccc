// Every run of the application tests keeps its settings in a registry file
// of its own (tests run side by side) and shows no window.
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
const bool kConfigured = []
{
    const std::string folder = mrvtest::MakeUniqueFolder("app_tests_");
    if (!folder.empty())
    {
        SetEnvironmentVariableA("MRV_REGISTRY_FILE", (folder + "/registry.txt").c_str());
        // The process that made the folder removes it at its end.
        static const std::string* made = new std::string(folder);
        std::atexit(
            []
            {
                std::error_code error;
                std::filesystem::remove_all(*made, error);
            });
    }
    MrvSetHeadless(TRUE);
    return true;
}();
} // namespace

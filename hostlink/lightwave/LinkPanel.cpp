// The panel "Comm Utility": connect, disconnect, and the temporary object
// files of the folder "comm_tmp" in the current directory.
#include "hostlink/lightwave/LightWaveLink.h"

#include "platform/fileapi.h"

#include <filesystem>
#include <vector>

namespace lwlink
{
namespace
{
constexpr const char* kTempPattern = "*.lw*";

/// The temporary files directly inside the folder: files or links (never
/// followed) whose names match; false when there is no such folder.
bool TempFiles(std::vector<std::filesystem::path>& files, bool firstOnly)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(kTempFolder, error);
    if (error || !std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
        return false;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const auto kind = entry->symlink_status(error).type();
        if ((kind != std::filesystem::file_type::regular &&
             kind != std::filesystem::file_type::symlink) ||
            !PathMatchSpecA(entry->path().filename().string().c_str(), kTempPattern))
            continue;
        files.push_back(entry->path());
        if (firstOnly)
            break;
    }
    return true;
}
} // namespace

void DrawButton(LWControl* button, int mode)
{
    if (button && Module().panels)
        Module().panels->control->draw(button, mode);
}

TempFolderState CheckTempFolder()
{
    std::vector<std::filesystem::path> files;
    if (!TempFiles(files, true))
        return TempFolderState::Missing;
    return files.empty() ? TempFolderState::NoFiles : TempFolderState::HasFiles;
}

void ConnectHandler(LWControl*, void*)
{
    if (!Client().ConnectToServer())
        return;
    DrawButton(Module().connectButton, kLWDrawGhosted);
    DrawButton(Module().disconnectButton, kLWDrawNormal);
    Module().panelConnected = true;
}

void DisconnectHandler(LWControl*, void*)
{
    ModuleState& module = Module();
    if (!module.panelConnected)
        return;
    Client().LogoutFromServer();
    DrawButton(module.connectButton, kLWDrawNormal);
    DrawButton(module.disconnectButton, kLWDrawGhosted);
    module.panelConnected = false;
}

void DeleteTempFilesHandler(LWControl*, void*)
{
    std::vector<std::filesystem::path> files;
    if (!TempFiles(files, false))
        return;
    for (const auto& file : files)
    {
        std::error_code error;
        std::filesystem::remove(file, error); // one that stays is not reported
    }
    if (!files.empty())
        DrawButton(Module().deleteButton, kLWDrawGhosted);
}
} // namespace lwlink

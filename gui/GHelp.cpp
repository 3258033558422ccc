#include "gui/GHelp.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "platform/module.h"
#include "platform/shellapi.h"
#include "platform/version.h"
#include "platform/windows_ui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
std::mutex gHelpLock;
bool gUseHTML = false;
HWND gPointed = nullptr;
GString gFolder;
std::vector<GHelpRequest> gRequests;

bool DesktopViewer(const char* page)
{
    HINSTANCE r = ShellExecuteA(nullptr, "open", page, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(r) > 32;
}

GHelp::Viewer gViewer = &DesktopViewer;
} // namespace

bool GHelp::UseHTML()
{
    return gUseHTML;
}

void GHelp::UseHTML(bool on)
{
    gUseHTML = on;
}

HWND GHelp::PointedWindow()
{
    return gPointed;
}

void GHelp::PointedWindow(HWND window)
{
    gPointed = window;
}

unsigned GHelp::TranslateWinHelpCmdToHTMLHelpCmd(unsigned command)
{
    switch (command)
    {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
        return HH_HELP_CONTEXT;
    case HELP_QUIT:
        return HH_CLOSE_ALL;
    case HELP_INDEX:
        return HH_DISPLAY_INDEX;
    case HELP_CONTEXTMENU:
        return HH_TP_HELP_CONTEXTMENU;
    case HELP_FINDER:
        return HH_DISPLAY_TOPIC;
    case HELP_WM_HELP:
        return HH_TP_HELP_WM_HELP;
    default:
        return 0xFFFFFFFFu;
    }
}

GString GHelp::HelpFolder()
{
    std::lock_guard<std::mutex> lock(gHelpLock);
    if (!gFolder.isEmpty())
        return gFolder;
    return GFile(FileSystem::GetProgramDirectory().c_str(), "help");
}

void GHelp::SetHelpFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(gHelpLock);
    gFolder = folder;
}

GString GHelp::PageFor(const char* file, unsigned command, unsigned long data)
{
    GFile name = GFile(file ? file : "").get_name();
    name.remove_extension();
    GFile page(HelpFolder().c_str(), name.c_str());
    bool contents = gUseHTML ? (command == HH_DISPLAY_INDEX || command == HH_DISPLAY_TOPIC)
                             : (command == HELP_INDEX || command == HELP_FINDER);
    if (contents || data == 0)
        page.add_name("index.html");
    else
        page.add_name(GString::Format("%lu.html", data).c_str());
    return page;
}

bool GHelp::CallHelp(HWND window, const char* file, unsigned command, unsigned long data)
{
    Viewer viewer;
    {
        std::lock_guard<std::mutex> lock(gHelpLock);
        gRequests.push_back({window, GString(file), command, data, gUseHTML});
        viewer = gViewer;
    }
    if (command == (gUseHTML ? unsigned(HH_CLOSE_ALL) : unsigned(HELP_QUIT)))
        return true;
    // Placing the next pop-up opens nothing.
    if (!gUseHTML && (command == HELP_SETPOPUP_POS || command == HELP_SETWINPOS))
        return true;
    GFile page = PageFor(file, command, data);
    if (!page.exists() || !viewer)
        return false;
    return viewer(page.c_str());
}

std::vector<GHelpRequest> GHelp::Requests()
{
    std::lock_guard<std::mutex> lock(gHelpLock);
    return gRequests;
}

void GHelp::ClearRequests()
{
    std::lock_guard<std::mutex> lock(gHelpLock);
    gRequests.clear();
}

void GHelp::SetViewer(Viewer viewer)
{
    std::lock_guard<std::mutex> lock(gHelpLock);
    gViewer = viewer ? viewer : &DesktopViewer;
}

unsigned long GHelpObject::get_special_build() const
{
    const unsigned long none = 0xFFFFFFFFu;
    HINSTANCE module = getHInst();
    if (!module)
        return none;
    char file[4096];
    DWORD length = GetModuleFileName(module, file, sizeof file);
    if (length == 0 || length >= sizeof file - 1)
        return none;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(file, &handle);
    if (size == 0)
        return none;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfo(file, handle, size, block.data()))
        return none;
    void* value = nullptr;
    UINT valueLength = 0;
    if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &valueLength) ||
        valueLength < 2 * sizeof(WORD))
        return none;
    const auto* translation = static_cast<const WORD*>(value);
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\SpecialBuild",
                  unsigned(translation[0]), unsigned(translation[1]));
    if (!VerQueryValue(block.data(), path, &value, &valueLength) || valueLength == 0)
        return none;
    const char* text = static_cast<const char*>(value);
    char* end = nullptr;
    unsigned long special = std::strtoul(text, &end, 0);
    // Only a number with nothing after it counts; one that a 32-bit
    // unsigned long cannot hold does not.
    if (end == text || *end != 0 || special > 0xFFFFFFFFul)
        return none;
    return special;
}

unsigned long GHelpObject::GetHelpID() const
{
    unsigned long special = get_special_build();
    if (special == 0xFFFFFFFFu || !getHInst())
        return helpID();
    // Help ids are 32-bit: high bits of a large build number fall away.
    return (helpID() | (special << 20)) & 0xFFFFFFFFul;
}

// maxlink60's entry: the four exports 3ds Max calls, the library entry
// with its first-time work, the class directory, the hidden utility with
// its Communication Panel and the About dialog, and the objects that live
// as long as the library.
#include "hostlink/max/LiaisonPanels.h"
#include "hostlink/max/MRVComm25.h"
#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/MainThreadLocker.h"
#include "hostlink/max/MaxFilter.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/max/RollupMouse.h"
#include "hostlink/max/SupportLights.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include "base/CLog.h"
#include "base/GCollection.h"
#include "platform/loadcheck.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define MAXLINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
constexpr const char* kDescription = "MV communication utility (Velmark)";
constexpr int kClassCount = 5;
/// Release 6000, interface 13, revision 0.
constexpr unsigned long kMaxVersion = 0x17700D00;
constexpr const char* kSettingsFile = "maxlink60.ini";
constexpr const char* kSettingsSection = "maxlink";
constexpr const char* kProgramName = "morvane";
constexpr DWORD kDefaultBound = 30000;
constexpr int kPathLength = 260;

HINSTANCE g_module = nullptr;
int g_initialised = 0;
std::string g_pluginFolder;
std::string g_programFolder;
std::string g_program;

/// The library's folder, then the settings beside it.
void FindFolders()
{
    char path[kPathLength] = {};
    GetModuleFileNameA(g_module, path, sizeof path);
    std::string folder = path;
    const size_t cut = folder.find_last_of('/');
    g_pluginFolder = cut == std::string::npos ? folder.substr(0, 1) : folder.substr(0, cut + 1);
    char configured[kPathLength] = {};
    GetPrivateProfileStringA(kSettingsSection, "ProgramFolder", g_pluginFolder.c_str(), configured,
                             sizeof configured, (g_pluginFolder + kSettingsFile).c_str());
    g_programFolder = configured;
    if (!g_programFolder.empty() && g_programFolder.back() != '/')
        g_programFolder += '/';
    g_program = g_programFolder.empty() ? std::string() : g_programFolder + kProgramName;
}

/// The first-time work; once however often the entry is called.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH)
    {
        TheMaxInterface().EndLinkThread();
        return TRUE;
    }
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    if (g_initialised)
        return TRUE;
    if (g_module)
    {
        InitCustomControls(g_module);
        FindFolders();
        CLog::get();
        CLog::setEnabled(false);
    }
    g_initialised = 1;
    return TRUE;
}
MRV_DLL_ENTRY(DllMain)
} // namespace

HINSTANCE MaxLinkModule()
{
    if (!g_module)
        g_module = MrvModuleOfAddress(reinterpret_cast<const void*>(&MaxLinkModule));
    return g_module;
}

const std::string& PluginFolder()
{
    if (g_pluginFolder.empty())
    {
        MaxLinkModule();
        FindFolders();
    }
    return g_pluginFolder;
}

const std::string& ApplicationProgram()
{
    PluginFolder();
    return g_program;
}

const std::string& ApplicationFolder()
{
    PluginFolder();
    return g_programFolder;
}

DWORD LinkBound()
{
    MaxLinkModule();
    const std::string file = PluginFolder() + kSettingsFile;
    return DWORD(
        GetPrivateProfileIntA(kSettingsSection, "Deadline", int(kDefaultBound), file.c_str()));
}

void MaxLinkTrace(const char* text)
{
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("%s", text);
}

// ---- the objects of the library, in the order they are made -------------------------

namespace
{
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
    {
        CenterWindow(dialog, GetParent(dialog));
        return TRUE;
    }
    if (message == WM_COMMAND)
    {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

/// The Communication Panel: connect (asking to start the application),
/// cancel the connection (which empties the import panels), about; the
/// mouse goes on to the command panel's rollups.
INT_PTR CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (PassRollupMouse(GetCOREInterface(), panel, message, wParam, lParam))
        return FALSE;
    if (message != WM_COMMAND)
        return message == WM_INITDIALOG;
    switch (LOWORD(wParam))
    {
    case IDC_LINK_CONNECT:
        // Both import panels ask for their lists once the connection has
        // been answered: asked at once, their requests would meet the
        // application's first requests in the one data exchange.
        TheMaxInterface().Connect(true);
        if (TheMaxInterface().IsConnected())
            UpdateLegacyImportPanelsOnceAnswered();
        return TRUE;
    case IDC_LINK_CANCEL:
        TheMaxInterface().Disconnect();
        UpdateLegacyImportPanels();
        return TRUE;
    case IDC_LINK_ABOUT:
        DialogBoxParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_ABOUT),
                        GetCOREInterface()->GetMAXHWnd(), AboutProc, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

class MaxLinkUtility : public UtilityObj
{
public:
    void BeginEditParams(Interface* ip, IUtil* iu) override
    {
        m_ip = ip;
        m_iu = iu;
        m_panel = ip->AddRollupPage(MaxLinkModule(), MAKEINTRESOURCE(IDD_COMM_PANEL), PanelProc,
                                    "Communication Panel", LPARAM(this), 0, ROLLUP_CAT_STANDARD);
        if (!m_lights)
            m_lights = std::make_unique<LegacyImportPanel>(ip, LegacyImportPanel::kLights);
        if (!m_cameras)
            m_cameras = std::make_unique<LegacyImportPanel>(ip, LegacyImportPanel::kCameras);
    }
    void EndEditParams(Interface* ip, IUtil*) override
    {
        if (m_panel)
            ip->DeleteRollupPage(m_panel);
        m_panel = nullptr;
        m_lights.reset();
        m_cameras.reset();
        m_ip = nullptr;
        m_iu = nullptr;
    }
    void DeleteThis() override {}

private:
    Interface* m_ip = nullptr;
    IUtil* m_iu = nullptr;
    HWND m_panel = nullptr;
    std::unique_ptr<LegacyImportPanel> m_lights, m_cameras;
};

class UtilityClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override;
    const char* ClassName() override { return "MRV Communication Utility"; }
    SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x0C922935, 0x1CFB758B); }
    const char* Category() override { return "MRV Commucation"; }
};

/// The application's shader libraries ("*.abe"), whose classes the
/// A-buffer data the application sends is made of. They are taken from
/// the application's program folder and its plug-in tree only, by full
/// path, each tried in a child process first and loaded only when it was
/// built against the libraries this plug-in was built against. They stay
/// loaded with the plug-in.
class ShaderLibraries
{
public:
    ShaderLibraries() : m_libraries(kShaderRoom, kShaderRoom, false)
    {
        if (!ApplicationFolder().empty())
            for (const std::string& path : ShaderFiles(ApplicationFolder()))
                Load(path);
    }
    ~ShaderLibraries()
    {
        for (long i = 0; i < m_libraries.getCount(); ++i)
        {
            auto* cell = static_cast<HMODULE*>(m_libraries.at(i));
            FreeLibrary(*cell);
            delete cell;
        }
        m_libraries.shut_down();
    }
    ShaderLibraries(const ShaderLibraries&) = delete;
    ShaderLibraries& operator=(const ShaderLibraries&) = delete;

private:
    /// The program folder's files, then those of its plug-in tree, each
    /// folder's in name order.
    static std::vector<std::string> ShaderFiles(const std::string& folder)
    {
        std::vector<std::string> files;
        std::error_code ec;
        auto take = [&](const std::filesystem::path& in)
        {
            std::vector<std::string> here;
            for (const auto& entry : std::filesystem::directory_iterator(in, ec))
                if (entry.path().extension() == kShaderExtension && entry.is_regular_file(ec))
                    here.push_back(entry.path().string());
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        };
        take(folder);
        std::vector<std::filesystem::path> tree;
        const std::filesystem::path plugins = std::filesystem::path(folder) / kPluginTree;
        if (std::filesystem::is_directory(plugins, ec))
        {
            tree.push_back(plugins);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(plugins, ec))
                if (entry.is_directory(ec))
                    tree.push_back(entry.path());
        }
        std::sort(tree.begin(), tree.end());
        for (const auto& in : tree)
            take(in);
        return files;
    }

    void Load(const std::string& path)
    {
        char version[kVersionLength] = {};
        if (!MrvTryLoadLibraryApart(path.c_str(), MRV_PLUGIN_VERSION_SYMBOL, kTrialBound, version,
                                    sizeof version) ||
            std::strcmp(version, MAXLINK_LIBRARY_VERSION) != 0)
            return;
        if (HMODULE module = LoadLibraryA(path.c_str()))
            m_libraries.insert(new HMODULE(module));
    }

    static constexpr long kShaderRoom = 8;
    static constexpr const char* kShaderExtension = ".abe";
    /// The application's plug-in tree below its program folder.
    static constexpr const char* kPluginTree = "MXMS";
    static constexpr int kVersionLength = 256;
    /// How long the trial of one library may take (a sanitized build is slow).
    static constexpr DWORD kTrialBound = 60000;

    GCollection m_libraries;
};

UtilityClassDesc g_utilityDesc;
MRV_MAX_Interface g_link;
MainThreadLocker g_locker;
ShaderLibraries g_shaderLibraries;
MaxLinkUtility g_utility;

void* UtilityClassDesc::Create(BOOL)
{
    return &g_utility;
}
} // namespace

MRV_MAX_Interface& TheMaxInterface()
{
    return g_link;
}

MainThreadLocker& TheMainThreadLocker()
{
    return g_locker;
}

// ---- the exports ----------------------------------------------------------------------

MAXLINK_EXPORT const char* LibDescription()
{
    return kDescription;
}

MAXLINK_EXPORT int LibNumberClasses()
{
    return kClassCount;
}

/// The utility, the image filter, the two support lights and the Liaison
/// atmospheric.
MAXLINK_EXPORT ClassDesc* LibClassDesc(int i)
{
    switch (i)
    {
    case 0:
        return &g_utilityDesc;
    case 1:
        return MRV_MAXFilterDesc();
    case 2:
        return GetMRVDirLightDesc();
    case 3:
        return GetMRVSpotLightDesc();
    case 4:
        return MRVComm25Desc();
    default:
        return nullptr;
    }
}

MAXLINK_EXPORT unsigned long LibVersion()
{
    return kMaxVersion;
}

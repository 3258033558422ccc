#include "plugins/Greenfetch/GreenfetchModule.h"

#include "base/CLog.h"
#include "base/Locks.h"
#include "base/ModuleRegistry.h"
#include "gui/RegistryManager.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include <atomic>
#include <string>
#include <vector>

// The entry point reports the module to the base library on attach; the
// meta-classes and registrators are static objects of the module.
MRV_DEFINE_LIBRARY_MODULE(g_hGreenfetchModule)

namespace
{
// Longest module path tried before giving up.
constexpr DWORD kLongestModulePath = 1u << 16;

// The settings of plant scripts: their time (s) and memory (MiB) limits.
const char* const kLimitsSection = "Scripts";

GCriticalSection g_plant_build_lock;
std::atomic<const void*> gEngineHolder{nullptr};
} // namespace

namespace greenfetch
{
namespace
{
/// The module's folder, with its last separator; empty when unknown.
std::string ModuleFolder()
{
    std::vector<char> name(256);
    DWORD n = 0;
    while ((n = GetModuleFileNameA(g_hGreenfetchModule, name.data(), DWORD(name.size()))) >=
               name.size() &&
           name.size() < kLongestModulePath)
        name.resize(name.size() * 2);
    if (n == 0 || n >= name.size())
        return std::string();
    std::string path(name.data(), n);
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Plant scripts run in the program beside the module, which is ended at a
// script's time limit whatever the script runs.
const bool gScriptsApart = []
{
    const std::string folder = ModuleFolder();
    if (!folder.empty())
        PlantEngine::instance().runScriptsApart(folder + "plantscripts");
    return true;
}();
} // namespace

GString EngineFolder()
{
    const std::string folder = ModuleFolder();
    return folder.empty() ? GString() : GString(folder + "Greenfetch");
}

GCriticalSection& BuildLock()
{
    return g_plant_build_lock;
}

// The build lock first, then the engine's own: every holder takes them in
// this order, and both nest.
EngineUse::EngineUse() : m_session(nullptr)
{
    BuildLock().enter();
    m_session = new PlantEngine::Session();
    // A plant script's limits, as the settings have them now.
    RegistryManager& settings = RegistryManager::get();
    GString refused;
    const long seconds = settings.GetProfileLimit(kLimitsSection, "PlantScriptSeconds",
                                                  long(IPlantEngine::kDefaultSeconds), 1, &refused);
    if (!refused.isEmpty())
        CLog::output("%s", refused.c_str());
    refused.clear();
    const long mebibytes =
        settings.GetProfileLimit(kLimitsSection, "PlantScriptMegabytes",
                                 long(IPlantEngine::kDefaultBytes >> 20), 1, &refused);
    if (!refused.isEmpty())
        CLog::output("%s", refused.c_str());
    thePlantEngine()->setLimits(double(seconds), size_t(mebibytes) << 20);
}

EngineUse::~EngineUse()
{
    delete static_cast<PlantEngine::Session*>(m_session);
    BuildLock().leave();
}

const void* EngineUse::Holder()
{
    return gEngineHolder.load();
}

void EngineUse::SetHolder(const void* holder)
{
    gEngineHolder.store(holder);
}
} // namespace greenfetch

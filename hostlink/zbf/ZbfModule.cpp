// ZBF: a LightWave module of the older interface that opens depth files
// as images, composes one into each rendered frame by depth and saves each
// frame with its depths.
#include "hostlink/zbf/ZbfFiles.h"

#include <cstring>
#include <new>

// Registers a loader, a composer and a saver with LightWave and connects its callbacks to the
// depth file functions. Activating a composer or saver goes through Handler, which fetches the
// item and camera services once and fills in a table of callbacks; the two differ only in the
// function run per frame. Each instance is a Settings object that LightWave holds by pointer and
// hands back to the callbacks and to the settings panel. The service pointers are globals shared
// by all instances, because the callbacks are not given the global function.
#define ZBF_EXPORT extern "C" __attribute__((visibility("default")))

namespace zbf
{
namespace
{
constexpr std::uintptr_t kModuleData = 4;
constexpr int kServiceUse = 1;
constexpr double kZoomDepth = 0.05;
constexpr int kFileButtonWidth = 128;
constexpr int kInfoWidth = 80;
constexpr int kPanelFailed = 2;
// The choice's index is stored directly as the FileType, so the order must stay none 0, static 1,
// series 2. The null ends the list.
constexpr const char* const kTypeItems[] = {"None", "Static", "Series", nullptr};

const LWItemInfo* g_items = nullptr;
const LWCameraInfo* g_cameras = nullptr;
bool g_fetched = false;
LWPanelFuncs* g_panels = nullptr;

void FetchServices(LWGlobalFunc global)
{
    if (g_fetched)
        return;
    // Set before asking, so the services are requested once even if they come back null;
    // DepthOffset then gives 0.
    g_fetched = true;
    g_items = static_cast<const LWItemInfo*>(global(kLWItemInfo2, kServiceUse));
    g_cameras = static_cast<const LWCameraInfo*>(global(kLWCameraInfo, kServiceUse));
}

/// What is taken from LightWave's depths: the first camera's zoom.
double DepthOffset(double time)
{
    if (!g_items || !g_cameras)
        return 0;
    // Only the first camera counts. A zoom factor of 20 gives 20 * 0.05 = 1 to take from each
    // depth, and a scene without a camera gives 0.
    const LWItemID camera = g_items->first(kLWCamera, 0);
    return camera ? g_cameras->zoomFactor(camera, time) * kZoomDepth : 0;
}

// Allocates without throwing, so that running out of memory returns null to LightWave instead of
// sending an exception through its C interface.
void* Create(LWError*)
{
    return new (std::nothrow) Settings;
}

void Destroy(void* instance)
{
    delete static_cast<Settings*>(instance);
}

LWError Copy(void* from, void* to)
{
    // A byte copy is enough because Settings holds only a character array and an integer. A member
    // that owns memory would need a real copy here.
    std::memcpy(to, from, sizeof(Settings));
    return nullptr;
}

/// Only the name is kept in a scene: a loaded instance is a series.
LWError Load(void* instance, const LWLoadState* state)
{
    auto* settings = static_cast<Settings*>(instance);
    *settings = Settings{};
    state->read(state->readData, settings->name, int(kNameBytes));
    // Scene data may fill all 1024 bytes, so the last one is forced to zero to end the string.
    settings->name[kNameBytes - 1] = '\0';
    return nullptr;
}

// Writes the full fixed 1024 bytes, which is the length Load reads back. Changing either length
// alone would put the reading of scenes out of step.
LWError SaveSettings(void* instance, const LWSaveState* state)
{
    state->write(state->writeData, static_cast<Settings*>(instance)->name, int(kNameBytes));
    return nullptr;
}

unsigned Flags(void*)
{
    return kLWFilterNeedsDepth;
}

// The path is worked out anew for each frame, and the depth offset is taken at the frame's start
// time, so an animated zoom is followed.
void ComposeFrame(void* instance, const LWFilterAccess* access)
{
    Compose(FrameFileName(*static_cast<Settings*>(instance), access->frame),
            DepthOffset(access->start), *access);
}

void SaveFrame(void* instance, const LWFilterAccess* access)
{
    Save(FrameFileName(*static_cast<Settings*>(instance), access->frame),
         DepthOffset(access->start), *access);
}

// The version is checked before local is touched, since its layout depends on the interface
// version. The initialiser fills the table by position, so its order must match the struct's
// members.
int Handler(int version, LWGlobalFunc global, void* local,
            void (*process)(void*, const LWFilterAccess*))
{
    if (version != kLWOlderActivationVersion)
        return kLWActivateBadVersion;
    FetchServices(global);
    *static_cast<LWImageFilterHandler*>(local) = {Create,       Destroy, Copy, Load,
                                                  SaveSettings, process, Flags};
    return kLWActivateOk;
}

int Composer(int version, LWGlobalFunc global, void* local, void*)
{
    return Handler(version, global, local, ComposeFrame);
}

int Saver(int version, LWGlobalFunc global, void* local, void*)
{
    return Handler(version, global, local, SaveFrame);
}

int Loader(int version, LWGlobalFunc, void* local, void*)
{
    if (version != kLWOlderActivationVersion)
        return kLWActivateBadVersion;
    auto* loader = static_cast<LWImageLoaderLocal*>(local);
    // A file that fails to load is reported in the loader's own result; the activation itself
    // still succeeded.
    loader->result = LoadImage(*loader);
    return kLWActivateOk;
}

/// The file button's pick: the information line shows the name.
void Picked(LWControl* fileButton, void* info)
{
    // LightWave passes only the control and its user data, so the panel functions come from
    // g_panels and the information line from the pointer set in Panel.
    char name[kNameBytes] = {};
    g_panels->control->getText(fileButton, name, int(kNameBytes));
    g_panels->control->setText(static_cast<LWControl*>(info), name);
}

// Shows the instance's settings and writes them back only if the user confirms; cancelling leaves
// them untouched and still returns success. Once the panel exists, both ways out destroy it.
int Panel(LWGlobalFunc global, Settings& settings, const char* title)
{
    g_panels = static_cast<LWPanelFuncs*>(global(kLWPanelServices, kServiceUse));
    if (!g_panels)
        return kPanelFailed;
    g_panels->globalFun = global;
    LWPanel* panel = g_panels->create(title, nullptr);
    if (!panel)
        return kPanelFailed;
    const LWControlDescription fileKind{kLWTextKind, kFileButtonWidth, 0, nullptr};
    const LWControlDescription infoKind{kLWTextKind, kInfoWidth, 0, nullptr};
    const LWControlDescription choiceKind{kLWChoiceKind, 0, 0, kTypeItems};
    LWControl* file = g_panels->addControl(panel, kLWFileButtonControl, &fileKind, "ZBF name");
    LWControl* info = g_panels->addControl(panel, kLWInfoControl, &infoKind, "");
    LWControl* type = g_panels->addControl(panel, kLWChoiceControl, &choiceKind, "Type");
    if (!file || !info || !type)
    {
        g_panels->destroy(panel);
        return kPanelFailed;
    }
    g_panels->setWidth(panel, g_panels->displayWidth / 2);
    const LWControlFuncs& c = *g_panels->control;
    // The user data must be in place before a pick can happen, because Picked casts it to the
    // control it writes to.
    c.setUserData(file, info);
    c.setEvent(file, Picked);
    const std::string name(settings.name, strnlen(settings.name, kNameBytes));
    c.setText(file, name.c_str());
    c.setText(info, name.c_str());
    c.setNumber(type, settings.type);
    // Blocks until the user closes the panel, so the controls can still be read afterwards, before
    // destroy.
    if (g_panels->open(panel, kLWPanelBlocking | kLWPanelCancel))
    {
        c.getText(file, settings.name, int(kNameBytes));
        settings.type = c.getNumber(type);
    }
    g_panels->destroy(panel);
    return kLWActivateOk;
}

int ComposerPanel(int version, LWGlobalFunc global, void* local, void*)
{
    if (version != kLWOlderActivationVersion)
        return kLWActivateBadVersion;
    return Panel(global, *static_cast<Settings*>(local), "Select ZBF File To Compose");
}

int SaverPanel(int version, LWGlobalFunc global, void* local, void*)
{
    if (version != kLWOlderActivationVersion)
        return kLWActivateBadVersion;
    return Panel(global, *static_cast<Settings*>(local), "Select ZBF File To Save");
}

void* Startup()
{
    // This is a plain number in pointer form, not an address. Nothing may dereference or free it,
    // and Shutdown ignores it.
    return reinterpret_cast<void*>(kModuleData);
}

void Shutdown(void*) {}

// A filter's handler and its panel are separate records joined by the same server name, so both
// must be renamed together. The null record ends the list.
const LWOlderServerRecord kServers[] = {
    {kLWImageLoaderClass, "MRV-ZBF(.zbf)", Loader},
    {kLWImageFilterHandlerClass, "MRV-ZBF-composer", Composer},
    {kLWImageFilterInterfaceClass, "MRV-ZBF-composer", ComposerPanel},
    {kLWImageFilterHandlerClass, "MRV-ZBF-saver", Saver},
    {kLWImageFilterInterfaceClass, "MRV-ZBF-saver", SaverPanel},
    {nullptr, nullptr, nullptr},
};
} // namespace
} // namespace zbf

// Having extern "C" directly on the declaration gives this const object external linkage and an
// unmangled name, so the host can look it up in the loaded module.
ZBF_EXPORT const LWOlderModuleDescriptor _mod_descrip = {
    kLWModuleSynchronisation,
    kLWOlderSystemVersion,
    kLWModuleMachine,
    zbf::Startup,
    zbf::Shutdown,
    zbf::kServers,
};

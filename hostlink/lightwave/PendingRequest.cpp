// Requests of the link on LightWave's thread: the record, its trigger and
// the workers by code.
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include "platform/windows_ui.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace lwlink
{
namespace
{
// Matched as a prefix, so a title that carries more text after it still counts. RequestTrigger and
// WakeUpPost address every window found this way, not just the first.
constexpr const char* kLightWaveTitle = "LightWave 3D";
constexpr std::size_t kTitleSize = 260;
constexpr UINT kKeyNine = 0x39;
// Bits 30 and 31 set: Windows defines them for WM_KEYUP as "the key was down before" and "the key
// is being released".
constexpr LPARAM kKeyUpData = LPARAM(0xC0000000u);

/// The record's lock: one request at a time, from writing to reading.
std::mutex g_requestLock;

/// The services of the worker this thread runs, for requests from inside it.
struct WorkerContext
{
    bool active = false;
    LWGlobalFunc global = nullptr;
    LWLayoutGeneric* generic = nullptr;
};
// Thread-local, so RunRequest can tell a call made from inside a worker on this thread from a call
// on another thread, which sees active as false and has to take the lock.
thread_local WorkerContext t_worker;

struct TitleSearch
{
    const char* prefix;
    std::vector<HWND> found;
    bool firstOnly;
};

// EnumWindows goes on while this returns TRUE, so returning the negated firstOnly ends the search
// at the first match when one window is enough.
BOOL CALLBACK CollectByTitle(HWND hwnd, LPARAM data)
{
    auto& search = *reinterpret_cast<TitleSearch*>(data);
    char title[kTitleSize] = {};
    GetWindowTextA(hwnd, title, int(sizeof title));
    if (std::strncmp(title, search.prefix, std::strlen(search.prefix)) == 0)
    {
        search.found.push_back(hwnd);
        return !search.firstOnly;
    }
    return TRUE;
}

std::vector<HWND> WindowsTitled(const char* prefix, bool firstOnly)
{
    TitleSearch search{prefix, {}, firstOnly};
    EnumWindows(CollectByTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

using Matrix = double[4][4];

// Sets m to m * by. Points are row vectors here, so the matrix multiplied in last is the one
// applied last.
void MultiplyRight(Matrix m, const Matrix by)
{
    double r[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += m[i][k] * by[k][j];
    // The product is built apart because m is still read while it forms. The size must come from
    // r: m is a pointer as a parameter, and sizeof m would give a pointer's size.
    std::memcpy(m, r, sizeof r);
}

void SetIdentity(Matrix m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

// The offset goes into row 3, as row vectors need. A sign of -1 gives the opposite move, which
// BuildItemMatrix uses to bring the pivot to the origin.
void Translation(Matrix m, const double v[3], double sign)
{
    SetIdentity(m);
    for (int i = 0; i < 3; ++i)
        m[3][i] = sign * v[i];
}

// Takes radians. With hpb[0] at a quarter turn and the others zero, the rows become (0, 0, -1),
// (0, 1, 0) and (1, 0, 0), so a point on the z axis lands on the x axis.
void Rotation(Matrix m, const double hpb[3])
{
    const double sh = std::sin(hpb[0]), ch = std::cos(hpb[0]), sp = std::sin(hpb[1]),
                 cp = std::cos(hpb[1]), sb = std::sin(hpb[2]), cb = std::cos(hpb[2]);
    SetIdentity(m);
    const double rows[3][3] = {{sb * sp * sh + cb * ch, sb * cp, sb * sp * ch - cb * sh},
                               {cb * sp * sh - sb * ch, cb * cp, cb * sp * ch + sb * sh},
                               {cp * sh, -sp, cp * ch}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = rows[i][j];
}

// The workers.
void ApplyServerOnce(LWGlobalFunc global, LWLayoutGeneric* generic, const char* className,
                     const char* serverName)
{
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    // The numbering starts at 1 and a null name ends the list. The command is sent only when the
    // whole list went by without a match, so repeating the request does not add the server a
    // second time.
    for (int index = 1;; ++index)
    {
        const char* name = items->server(0, className, index);
        if (name && std::strcmp(name, serverName) == 0)
            return;
        if (!name)
        {
            const std::string command = std::string("ApplyServer ") + className + " " + serverName;
            generic->evaluate(generic->data, command.c_str());
            return;
        }
    }
}

void CurrentTime(PendingRequest& p, LWGlobalFunc global)
{
    p.time = Service<LWInterfaceInfo>(global, kLWInterfaceInfo)->currentTime;
    p.framesPerSecond = Service<LWSceneInfo>(global, kLWSceneInfo)->framesPerSecond;
}

void SceneSettings(PendingRequest& p, LWGlobalFunc global)
{
    const auto* scene = Service<LWSceneInfo>(global, kLWSceneInfo);
    const auto* ui = Service<LWInterfaceInfo>(global, kLWInterfaceInfo);
    p.renderOptions = scene->renderOptions;
    p.framesPerSecond = scene->framesPerSecond;
    p.antialiasing = scene->antialiasing;
    p.firstFrame = ui->previewStart;
    p.previewLastFrame = ui->previewEnd;
    p.previewStep = ui->previewStep;
}

// An empty itemName accepts the first item of the kind. p.item is zeroed first, so a search
// without a match leaves 0 and not an earlier result.
void FindInKind(PendingRequest& p, LWGlobalFunc global, int kind)
{
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    p.item = 0;
    for (LWItemID item = items->first(kind, 0); item; item = items->next(item))
    {
        const char* name = items->name(item);
        if (p.itemName.empty() || (name && p.itemName == name))
        {
            p.item = item;
            return;
        }
    }
}

void LightCone(PendingRequest& p, LWGlobalFunc global)
{
    const auto* lights = Service<LWLightInfo>(global, kLWLightInfo);
    p.lightType = lights->type(p.item);
    // Zeroed before the type is tested, so a light without a cone reports 0 and not the radius of
    // an earlier request.
    p.coneRadius = 0;
    if (p.lightType == kLWSpotLight)
    {
        double edge = 0;
        lights->coneAngles(p.item, p.time, &p.coneRadius, &edge);
    }
}

void ItemFrame(PendingRequest& p, LWGlobalFunc global)
{
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    items->param(p.item, kLWWorldPosition, p.time, p.itemFrame[0]);
    items->param(p.item, kLWForward, p.time, p.itemFrame[1]);
    items->param(p.item, kLWRight, p.time, p.itemFrame[2]);
    items->param(p.item, kLWUp, p.time, p.itemFrame[3]);
}
} // namespace

// Multiplies into m and does not reset it, so the caller must pass an identity matrix. The order
// is pivot to the origin, scale, rotation, pivot rotation, position, then the parents. With pivot
// x 1, scale 2, no rotation and position x 5, a point at x 3 goes to 2, then 4, then 9.
void BuildItemMatrix(LWItemID item, double time, double m[4][4], const LWItemInfo* items,
                     bool localOnly)
{
    double position[3], rotation[3], scaling[3], pivot[3], pivotRotation[3];
    items->param(item, kLWPosition, time, position);
    items->param(item, kLWRotation, time, rotation);
    items->param(item, kLWScaling, time, scaling);
    items->param(item, kLWPivot, time, pivot);
    items->param(item, kLWPivotRotation, time, pivotRotation);
    double step[4][4];
    Translation(step, pivot, -1.0);
    MultiplyRight(m, step);
    SetIdentity(step);
    for (int i = 0; i < 3; ++i)
        step[i][i] = scaling[i];
    MultiplyRight(m, step);
    Rotation(step, rotation);
    MultiplyRight(m, step);
    Rotation(step, pivotRotation);
    MultiplyRight(m, step);
    Translation(step, position, 1.0);
    MultiplyRight(m, step);
    if (localOnly)
        return;
    // The parent's own steps are multiplied on after the child's, up to the item whose parent is
    // 0.
    if (const LWItemID parent = items->parent(item))
        BuildItemMatrix(parent, time, m, items, false);
}

bool RunWorker(PendingRequest& p, LWGlobalFunc global, LWLayoutGeneric* generic)
{
    const WorkerContext outer = t_worker;
    t_worker = {true, global, generic};
    // Puts the outer context back on every way out, including a throw from a worker, so a nested
    // request leaves the enclosing worker still marked active.
    struct Restore
    {
        WorkerContext context;
        ~Restore() { t_worker = context; }
    } restore{outer};
    switch (p.code)
    {
    case 0:
        // Code 0 has two uses, told apart by the command text: empty asks for the time, anything
        // else is evaluated.
        if (p.command[0] == '\0')
            CurrentTime(p, global);
        else
        {
            p.commandAccepted = generic->evaluate(generic->data, p.command) != 0;
            // Emptied after use, or the next request with code 0 would run the same command again
            // instead of reading the time.
            p.command[0] = '\0';
        }
        break;
    case 1:
        SceneSettings(p, global);
        break;
    case 2:
        CurrentTime(p, global);
        break;
    case 3:
        ApplyServerOnce(global, generic, "PixelFilterHandler", "CommABufferAccess");
        break;
    case 4:
        ApplyServerOnce(global, generic, "ImageFilterHandler", "CommImageBufferAccess");
        break;
    case 5:
        ApplyServerOnce(global, generic, "VolumetricHandler", "CommShadowVolume");
        break;
    case 7:
    {
        const char* name = Service<LWItemInfo>(global, kLWItemInfo)->name(p.item);
        p.itemName = name ? name : "";
        break;
    }
    case 9:
        LightCone(p, global);
        break;
    case 10:
        SetIdentity(p.matrix);
        BuildItemMatrix(p.item, p.time, p.matrix, Service<LWItemInfo>(global, kLWItemInfo),
                        p.localOnly);
        break;
    case 11:
        ItemFrame(p, global);
        break;
    case 12:
        BuildObjectList(global, comm::kAllKnownObjects,
                        *static_cast<comm::CSceneObjectNode*>(p.output));
        // The pointer belongs to this one request; dropping it keeps the record from holding on to
        // it once the requester has gone on.
        p.output = nullptr;
        break;
    case 13:
        // The test on p.item also runs before the first search, so the request must come with
        // p.item at 0; after that it ends the loop at the first kind with a match.
        for (int kind = kLWObject; kind <= kLWBone && !p.item; ++kind)
            FindInKind(p, global, kind);
        break;
    case 14:
        FindInKind(p, global, p.itemKind);
        break;
    case 15:
        GetObjectWorker(global);
        break;
    case 16:
        KeyFrameWorker(global, generic);
        break;
    case 17:
        FrameShadowLight(global);
        break;
    case 18:
        CameraViewMaskWorker(global);
        break;
    default:
        // An unknown code leaves p.code as it was, while every handled code falls through to the
        // idle setting below.
        return false;
    }
    p.code = kIdle;
    return true;
}

bool RunRequest(std::int32_t code, const std::function<void(PendingRequest&)>& write,
                const std::function<void(PendingRequest&)>& read)
{
    PendingRequest& p = Pending();
    if (t_worker.active)
    {
        // On LightWave's thread inside a worker: the record is this
        // thread's already, and LightWave runs no second activation.
        write(p);
        p.code = code;
        const bool ran = RunWorker(p, t_worker.global, t_worker.generic);
        if (ran && read)
            read(p);
        return ran;
    }
    std::lock_guard<std::mutex> lock(g_requestLock);
    ModuleState& module = Module();
    write(p);
    p.code = code;
    // Cleared before the trigger, so that flags left by an earlier request are not taken for this
    // one's.
    p.ran = p.failed = false;
    module.triggering = true;
    // The trigger works through sent messages and returns when the windows have handled them, so
    // p.ran can be tested straight afterwards. While refusing is set no trigger goes out and the
    // request ends as not run.
    if (!module.refusing)
        RequestTrigger();
    module.triggering = false;
    if (!p.ran)
    {
        // No worker ran: nothing may answer from the record, and a later
        // run of the generic must not take this request up.
        p.code = kIdle;
        p.output = nullptr;
        p.objectArgument = nullptr;
        return false;
    }
    // Still under the request lock, so the results are copied out before another thread can write
    // its own request into the record.
    if (read && !p.failed)
        read(p);
    return !p.failed;
}

bool RunLayoutCommand(const std::string& command)
{
    // Equal is refused too: the copy below takes size() + 1 characters, the ending null included.
    if (command.size() >= kCommandTextSize)
        return false;
    bool accepted = false;
    // The left side of && is complete before accepted is looked at, so the value comes from the
    // read callback. True needs both a request that ran and a command that was accepted.
    return RunRequest(
               0,
               [&](PendingRequest& p)
               { std::memcpy(p.command, command.c_str(), command.size() + 1); },
               [&](PendingRequest& p) { accepted = p.commandAccepted; }) &&
           accepted;
}

// SendMessageA waits until the window has handled the key, and RunRequest depends on that. Posted
// messages would return before any worker had run.
void RequestTrigger()
{
    for (HWND window : WindowsTitled(kLightWaveTitle, false))
    {
        SendMessageA(window, WM_KEYDOWN, kKeyNine, 0);
        SendMessageA(window, WM_KEYUP, kKeyNine, kKeyUpData);
    }
}

// Posts and returns at once, so a caller is not held up by a busy window.
void WakeUpPost()
{
    for (HWND window : WindowsTitled(kLightWaveTitle, false))
        PostMessageA(window, WM_MOUSEMOVE, 0, 0);
}

HWND FindWindowByTitlePrefix(const char* prefix)
{
    const std::vector<HWND> found = WindowsTitled(prefix, true);
    return found.empty() ? nullptr : found.front();
}
} // namespace lwlink

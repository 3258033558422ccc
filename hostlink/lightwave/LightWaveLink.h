// LightWaveLink: the link's LightWave Layout module. Its generic server
// "Liaison LW" opens the panel "Comm Utility" and is the door through
// which every request of the link runs on LightWave's main thread: a
// request writes the module-wide PendingRequest, sends the key "9" to
// LightWave's main window, and LightWave runs the generic, whose
// activation performs the pending work.
//
// Its link client's reader writes each request into the module-wide `PendingRequest`, holding its
// lock from the arguments to the results, and sends the key "9" to every window titled "LightWave
// 3D", waiting in that send. LightWave's main thread runs the generic "Liaison LW" for the key,
// whose activation runs the worker of the pending code, and it runs the panel's buttons; a request
// made inside a worker runs at once on that thread. The module's shutdown refuses new requests and
// serves the one under way before it disconnects.
//
// A render notification waits for the render before it (at most the render time-out), fills the
// render capture state, starts "RenderFrame" and defers its answer; the capture servers fill the
// state on LightWave's thread, and the end of the render hands the results to the module's sender
// thread, which sends them under the link lock as the deferred answer. At the render time-out,
// after Escape closed "Render Status", or when the link closed, it frees the state and answers 1. A
// render notification that comes while an answer is owed sends it itself from the reader.
//
// The first run also sends the Layout command "AutoConfirm 1": Layout's confirmations are off for
// the rest of the session, so the link's later commands never wait for a person.
//
// A request holds the module-wide `PendingRequest` from its arguments to its results, so requests
// of different threads never mix; one made inside a worker on Layout's thread runs at once. A
// Layout command of 512 characters or more is refused. Kept as the link has them: pending code 6
// runs the start-up branch and opens a further panel; a key equal to the one before it at the same
// frame stays as it was; an area or linear light at the top of the scene is left out of the object
// list (as a child it is a parallel light). The object list, object descriptions (cameras, lights,
// meshes as triangles with normals in link axes, nulls; keys only where values change, over the
// preview's frame step, at least 1) and Get Render Type (1) are answered, and the renders (below).
#pragma once

#include "hostlink/client/LinkClient.h"
#include "hostsdk/lightwave/include/LWServices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace lwlink
{
/// A LightWave item kind and sub-kind, ordered as unsigned values.
struct ItemKind
{
    std::int32_t kind = 0;
    std::int32_t sub = 0;
    bool operator<(const ItemKind& other) const
    {
        return std::uint32_t(kind) != std::uint32_t(other.kind)
                   ? std::uint32_t(kind) < std::uint32_t(other.kind)
                   : std::uint32_t(sub) < std::uint32_t(other.sub);
    }
};

/// The connection settings, from the module's settings file.
struct ConnectionSettings
{
    std::string session = "session";
    std::string password = "tamarind";
    std::string uid = "lw";
    std::string server = "127.0.0.1";
    int port = comm::kLinkPort;
    /// How long a render may take before it is answered as failed.
    int renderTimeoutMs = 600000;
    /// The pause between moving to a shadow render's frame and rendering.
    int renderPauseMs = 1000;
};

/// Reads "LightWaveLink.ini" of the user's settings folder, making it with
/// the defaults and owner-only rights when it is missing.
ConnectionSettings ReadConnectionSettings();

class LightWaveClient : public comm::CCommClientItf
{
public:
    ~LightWaveClient() override;

    std::string ComputerName() const override { return hostlink::MachineName(); }
    std::string ClientName() const override;
    bool OnGetObjectList(comm::CSceneObjectNode& root) override;
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                     bool includeChildren, std::int32_t firstFrame,
                     std::int32_t lastFrame) override;
    bool OnGetRenderType(std::int32_t& renderType) override
    {
        renderType = 1;
        return true;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                     bool create) override;
    bool OnRemoveObject(const comm::CNameList& names) override;
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override;
    bool OnRenderZBuffer(const comm::CClientRenderParams& request, comm::CZBuffer& buffer) override;
    bool OnRenderABuffer(const comm::CClientRenderParams& request, comm::CABuffer& buffer) override;
    bool OnRenderShadow(const comm::CClientRenderParams& request,
                        std::vector<comm::CShadowProjParamSet>& sets) override;
    void OnSetAnimation(const comm::CSceneObjectNode&) override {}

    /// Fills the kind-to-type and type-to-kind tables.
    void FillTypeTables();
    /// The link type of a kind; 0 when the table has none.
    std::int32_t TypeOf(const ItemKind& kind) const;

    bool ConnectToServer();
    bool LogoutFromServer();

    /// Read when the module starts up; they never change while it is loaded.
    ConnectionSettings settings;
    hostlink::CLinkClient link{*this};
    std::map<ItemKind, std::int32_t> kindToType;
    std::map<std::int32_t, ItemKind> typeToKind;

private:
    /// A depth render into `depth` or a coverage render of `coverage`.
    bool RenderView(const comm::CClientRenderParams& request, comm::CZBuffer* depth,
                    comm::CABuffer* coverage);
    /// Starts the render set up for a request and owes its answer; false,
    /// the render abandoned, when Layout did not start it.
    bool StartDeferredRender();
};

/// The idle pending code, and the codes without a worker.
constexpr std::int32_t kIdle = -1;
constexpr std::int32_t kStartupCode = 6;
constexpr std::size_t kCommandTextSize = 512;
/// The folder of temporary object files, in the current directory.
constexpr const char* kTempFolder = "comm_tmp";

struct PendingRequest
{
    std::int32_t code = kIdle;
    char command[kCommandTextSize] = {};
    bool commandAccepted = false;
    double time = 0;
    double framesPerSecond = 0;
    std::int32_t firstFrame = 0;
    std::int32_t previewLastFrame = 0;
    std::int32_t previewStep = 0;
    std::int32_t renderOptions = 0;
    std::int32_t antialiasing = 0;
    LWItemID item = 0;
    std::int32_t itemKind = 0;
    std::string itemName;
    double coneRadius = 0;
    std::int32_t lightType = 0;
    double itemFrame[4][3] = {}; // world position, forward, right, up
    double matrix[4][4] = {};
    bool localOnly = false;
    void* output = nullptr;
    const comm::CNameList* objectArgument = nullptr;
    bool objectFlag = false;
    void* setArgument = nullptr;  // code 17: the projection set to fill
    float setResults[3] = {};     // code 17: the eye position
    bool framed = false;          // code 17: objects cast and receive shadows
    std::int32_t renderFrame = 0; // the frame of the render under way

    // How the last request ended.
    bool ran = false;    // a worker ran for it
    bool failed = false; // the worker threw
};

/// The module's one record and client.
PendingRequest& Pending();
LightWaveClient& Client();

/// Writes a request, runs its worker on LightWave's thread and reads its
/// results, all under the record's lock; from inside a worker the request
/// runs at once. False when no worker ran or it failed.
bool RunRequest(std::int32_t code, const std::function<void(PendingRequest&)>& write,
                const std::function<void(PendingRequest&)>& read = nullptr);
/// A Layout command through code 0; false when it was not run or Layout
/// refused it. A text of kCommandTextSize characters or more is refused.
bool RunLayoutCommand(const std::string& command);

/// The key pair "9" to every top-level window whose title begins with
/// "LightWave 3D", sent and waited for.
void RequestTrigger();
/// A mouse move posted to those windows, not waited for.
void WakeUpPost();
/// The first top-level window whose title begins with the text.
HWND FindWindowByTitlePrefix(const char* prefix);

/// The worker of the record's code with these services; false when the
/// code has none (the generic's start-up branch runs instead).
bool RunWorker(PendingRequest& request, LWGlobalFunc global, LWLayoutGeneric* generic);
/// Multiplies M on the right by the item's own transform at the time and,
/// unless local only, by its parents' up to the root.
void BuildItemMatrix(LWItemID item, double time, double m[4][4], const LWItemInfo* items,
                     bool localOnly);

/// What the module keeps between activations.
struct ModuleState
{
    const LWMessageFuncs* messages = nullptr;
    LWPanelFuncs* panels = nullptr;
    LWPanel* panel = nullptr;
    LWControl* connectButton = nullptr;
    LWControl* disconnectButton = nullptr;
    LWControl* deleteButton = nullptr;
    bool started = false;
    char clientName[256] = {};
    bool panelConnected = false;
    /// Set by the shutdown: no more requests go to LightWave.
    std::atomic<bool> refusing{false};
    std::atomic<bool> triggering{false};
};
ModuleState& Module();
/// An error line of "Info Messages 2".
void ShowError(const char* text);
/// Draws a button of the panel, while the panel services are there.
void DrawButton(LWControl* button, int mode);

/// A service of LightWave by its name.
template <class T> const T* Service(LWGlobalFunc global, const char* name)
{
    return static_cast<const T*>(global(name, 0));
}

/// The generic's activation.
int GenericActivate(int version, LWGlobalFunc global, void* local, void* serverData);

// The panel's three buttons.
void ConnectHandler(LWControl* control, void* data);
void DisconnectHandler(LWControl* control, void* data);
void DeleteTempFilesHandler(LWControl* control, void* data);
enum class TempFolderState
{
    Missing,
    NoFiles,
    HasFiles,
};
TempFolderState CheckTempFolder();
} // namespace lwlink

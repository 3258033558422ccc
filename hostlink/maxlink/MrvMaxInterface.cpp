/*
 * Keeps the application's end of the connection and answers the host's requests. Requests for
 * object lists, animations, the current frame and the frame range go to the main-thread window
 * through Request, bounded by the deadline, and the results come back in a shared job or in the
 * window's members. OnConnectioOK starts watching the movie controller and AnnounceDisconnection
 * stops it; in between, OnFrameChanged sends frame changes to the host unless m_IgnoreTimeChange
 * marks one as the host's own. The object publishes itself in g_Interface, so callers of
 * GetInterface must expect null.
 */
#include "hostlink/maxlink/MrvMaxInterface.h"

#include "hostlink/maxlink/GMainThreadCommunicaionWnd.h"
#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <string>

namespace
{

// Does not own the object: the link thread's unique_ptr does, so a pointer taken from here is good
// only while that thread runs.
std::atomic<MrvMaxInterface*> g_Interface{nullptr};

/// The unit id and scale the host sent, until MIX_SET_SUS applies them.
std::atomic<int> g_Unit{0};
std::atomic<float> g_Scale{0.0f};

// A function-local static is built on first use, so call-backs can be attached before any link
// object exists, and they stay attached when one link object goes and another is made.
GCallBackList& ConnectionCallbacks()
{
    static GCallBackList list;
    return list;
}

/// The record's frames and animate flag of the current frame.
void AtCurrentFrame(mix::MIX_Object& record)
{
    // Without a movie controller the record keeps the frames and flag it was built with.
    if (const MovieController* controller = MovieController::Get())
    {
        // First and last are the same frame, so the record covers one frame: at frame 12 both
        // become 12.
        record.m_FirstFrame = record.m_LastFrame = std::int32_t(controller->getCurrentFrame());
        record.m_Animate = controller->isAnimate() ? 1 : 0;
    }
}
} // namespace

MrvMaxInterface::MrvMaxInterface()
{
    // Manual reset, initially unsignalled: once set it stays set until a requesting thread resets
    // it before its next wait.
    m_RenderDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetDeadline(MrvMaxModule::Deadline());
    // Published last, so a thread that finds the pointer sees the event made and the deadline set.
    g_Interface = this;
}

MrvMaxInterface::~MrvMaxInterface()
{
    // Withdrawn first, so that no new caller picks up an object that is being taken down.
    g_Interface = nullptr;
    // CancelConnection also ends the frame watch through AnnounceDisconnection. Without a partner
    // the call-back has to be unregistered here, or the movie controller would go on calling a
    // destroyed object.
    if (m_Partner)
        MrvMaxInterface::CancelConnection();
    else if (m_WatchingFrames)
        MovieController::UnRegisterCallback(MovieController::frame_changed, &OnFrameChanged, this);
    if (m_RenderDone)
    {
        // A rendering thread may still wait: it sees the link gone.
        SetEvent(m_RenderDone);
        CloseHandle(m_RenderDone);
    }
}

MrvMaxInterface* MrvMaxInterface::GetInterface()
{
    return g_Interface;
}

// Corrects m_Connected to match the partner: no partner gives 0, a living window gives 1. A
// partner whose window has gone runs the full OnCancelConnection path, so a mere check can fire
// the disconnection call-backs.
bool MrvMaxInterface::CheckConnection()
{
    MAXLINK_LOG(kLogInterface, "CheckConnection");
    if (!m_Partner)
    {
        m_Connected = 0;
        return false;
    }
    if (IsWindow(m_Partner))
    {
        m_Connected = 1;
        return true;
    }
    OnCancelConnection();
    return false;
}

void MrvMaxInterface::SetLinkObject(G3D_Object* object)
{
    m_InterfaceObject = object;
}

void MrvMaxInterface::SetAdditionalClipping(const GClippingVolume& clipping)
{
    MAXLINK_LOG(kLogInterface, "set_additional_clippgin");
    m_ClipLock.lock();
    GMutexSingleLock held(m_ClipLock);
    m_Clipping = clipping;
}

void MrvMaxInterface::SetRenderingCamera(const ProjectorInfo& camera)
{
    m_ClipLock.lock();
    GMutexSingleLock held(m_ClipLock);
    m_Camera = camera;
}

GClippingVolume MrvMaxInterface::AdditionalClipping()
{
    m_ClipLock.lock();
    GMutexSingleLock held(m_ClipLock);
    return m_Clipping;
}

ProjectorInfo MrvMaxInterface::RenderingCamera()
{
    m_ClipLock.lock();
    GMutexSingleLock held(m_ClipLock);
    return m_Camera;
}

bool MrvMaxInterface::AttachConnectionCallback(ConnectionReason reason, GCallBackFunction function,
                                               void* object)
{
    // Attach, detach and call convert the reason in the same way; the three must stay alike or a
    // call-back would be filed under a reason that is not called.
    return ConnectionCallbacks().attach_callback(function, GCallBackReason(int(reason)), object);
}

int MrvMaxInterface::DetachConnectionCallback(ConnectionReason reason, GCallBackFunction function,
                                              void* object)
{
    return ConnectionCallbacks().detach_callback(function, GCallBackReason(int(reason)), object);
}

void MrvMaxInterface::CallConnectionCallbacks(ConnectionReason reason, MrvMaxInterface* link)
{
    ConnectionCallbacks().call(GCallBackReason(int(reason)), link);
}

namespace
{
/// The placement of a mesh or gizmo: its axes and translation, bounds 0.
template <class Record> std::unique_ptr<Record> PlacementRecord(G3D_Object& object)
{
    auto record = std::make_unique<Record>();
    const Matrix3D m = object.get_loc_matr();
    // Column c of the matrix becomes entry c of the record, from rows 0 to 2: entries 0 to 2 are
    // the axes, and entry 3 is the translation (elem(0, 3), elem(1, 3), elem(2, 3)).
    for (int c = 0; c < 4; ++c)
        record->m_Matrix[c] = Vector3D(m.elem(0, c), m.elem(1, c), m.elem(2, c));
    AtCurrentFrame(*record);
    return record;
}
} // namespace

bool MrvMaxInterface::SendGizmo(G3D_Object& gizmo, const char* maxName)
{
    return SetObjectAnim(mix::MIX_ObjectEntry(PlacementRecord<mix::MIX_Gizmo>(gizmo), maxName));
}

bool MrvMaxInterface::SendMesh(G3D_Object& mesh, const char* maxName)
{
    return SetObjectAnim(mix::MIX_ObjectEntry(PlacementRecord<mix::MIX_Mesh>(mesh), maxName));
}

bool MrvMaxInterface::SendCamera(Camera& camera, const char* maxName)
{
    auto record = std::make_unique<mix::MIX_Camera>(CameraRecord(camera));
    // The frames are filled in before the record is moved into the entry; after the move the
    // pointer is null.
    AtCurrentFrame(*record);
    return SetObjectAnim(mix::MIX_ObjectEntry(std::move(record), maxName));
}

bool MrvMaxInterface::SendUniformLight(UniformLightSource3D& light, const char* maxName)
{
    auto record = std::make_unique<mix::MIX_UniLight>(LightRecord(light));
    AtCurrentFrame(*record);
    return SetObjectAnim(mix::MIX_ObjectEntry(std::move(record), maxName));
}

// ---- connection ---------------------------------------------------------------------

void MrvMaxInterface::AnnounceDisconnection()
{
    if (GMainThreadCommunicaionWnd* window = MrvMaxModule::Window())
        window->Announce(GMainThreadCommunicaionWnd::kDisconnected);
    CallConnectionCallbacks(kDisconnectedOnLinkThread, this);
    // The flag makes a second announcement harmless to the movie controller: the call-back is
    // unregistered once for each registration.
    if (m_WatchingFrames)
        MovieController::UnRegisterCallback(MovieController::frame_changed, &OnFrameChanged, this);
    m_WatchingFrames = false;
}

void MrvMaxInterface::OnCancelConnection()
{
    MAXLINK_LOG(kLogInterface, "OnCancelConnection");
    MRV_Interface::OnCancelConnection();
    m_Connected = 0;
    AnnounceDisconnection();
}

// The counterpart of OnCancelConnection, which differs in the base-class step it runs. Both clear
// the flag before announcing, so a call-back that asks Connected() already gets false.
void MrvMaxInterface::CancelConnection()
{
    MRV_Interface::CancelConnection();
    m_Connected = 0;
    AnnounceDisconnection();
}

void MrvMaxInterface::OnConnectioOK()
{
    MAXLINK_LOG(kLogInterface, "OnConnectioOK");
    m_Connected = 1;
    // A suppression left over from an earlier connection would otherwise swallow the first frame
    // change of this one.
    m_IgnoreTimeChange = 0;
    if (GMainThreadCommunicaionWnd* window = MrvMaxModule::Window())
        window->Announce(GMainThreadCommunicaionWnd::kConnected);
    CallConnectionCallbacks(kConnectedOnLinkThread, this);
    // Keeps the result of the registration: if it fails, the next connection tries again, and a
    // repeated OnConnectioOK does not register twice.
    if (!m_WatchingFrames)
        m_WatchingFrames = MovieController::RegisterCallback(MovieController::frame_changed,
                                                             &OnFrameChanged, this);
}

void MrvMaxInterface::OnFrameChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<MrvMaxInterface*>(data);
    // Reading the flag also clears it, so one suppression covers one change. After the host moves
    // the application to frame 25, that change finds 1 and stops here; the user's step to 26 finds
    // 0 and is sent.
    if (self->m_IgnoreTimeChange.exchange(0))
        return;
    const auto* change = static_cast<const MovieController::Reason_BaseInfo*>(info);
    if (self->m_Partner && change)
        self->TimeChanged(int(change->new_frame));
}

// ---- requests of the host -----------------------------------------------------------

int MrvMaxInterface::OnGetObjectList(int objectType)
{
    // Answered 1 when the main thread does not answer in time: its late
    // list is dropped.
    GMainThreadCommunicaionWnd* window = MrvMaxModule::Window();
    // The job is shared with the window, so it outlives this call if the main thread gets to it
    // only after the deadline.
    auto job = std::make_shared<GMainThreadCommunicaionWnd::ObjectJob>();
    job->objectType = objectType;
    if (!window || !window->Exists() ||
        !window->Request(GMainThreadCommunicaionWnd::kObjectList, Deadline(), job) ||
        job->result != 0 || !DataStream())
        return 1;
    return WriteObjectList(job->list, *DataStream()) ? 0 : 1;
}

int MrvMaxInterface::OnGetObjectAnim(mix::FileMapStream& stream)
{
    GMainThreadCommunicaionWnd* window = MrvMaxModule::Window();
    auto job = std::make_shared<GMainThreadCommunicaionWnd::ObjectJob>();
    job->entry = std::make_unique<mix::MIX_ObjectEntry>();
    int result = 1;
    // The entry must be read from the stream before the request, since the main thread works from
    // it. A failure at any step leaves the result at 1; it becomes 0 only when the answer was also
    // written to the data stream.
    if (job->entry->ExtractFrom(stream) && window && window->Exists() &&
        window->Request(GMainThreadCommunicaionWnd::kObjectAnim, Deadline(), job) &&
        job->result == 0 && DataStream())
        result = WriteObjectAnim(*job, *this, *DataStream()) ? 0 : 1;
    MAXLINK_LOG(kLogInterface, "MrvMaxInterface::OnGetObjectAnim returns %d", result);
    return result;
}

void MrvMaxInterface::OnPercentDone(int percentage)
{
    MAXLINK_LOG(kLogInterface, "On percent done %d", percentage);
    std::string text = MrvMaxModule::Text(IDS_MAX_PERCENT_DONE);
    const std::size_t at = text.find("%d");
    // Replaces the two characters "%d" by the number, 40 giving "40"; a text without the mark is
    // shown unchanged.
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(percentage));
    // Passed as an argument and not as the format, because the text may hold further percent
    // signs.
    MsgBox::put_information("%s", text.c_str());
}

void MrvMaxInterface::OnTimeChanged(int frame)
{
    GMainThreadCommunicaionWnd* window = MrvMaxModule::Window();
    if (!window || !window->Exists())
        return;
    // Set before the request, because the frame changes on the main thread during it and
    // OnFrameChanged would send the frame straight back to the host.
    m_IgnoreTimeChange = 1;
    window->m_Frame = frame;
    window->Request(GMainThreadCommunicaionWnd::kSetFrame, Deadline());
}

void MrvMaxInterface::OnSetTimeRange(int first, int last)
{
    GMainThreadCommunicaionWnd* window = MrvMaxModule::Window();
    if (!window || !window->Exists())
        return;
    // The window reads the range from these members, so both are stored before the request goes
    // out.
    window->m_FirstFrame = first;
    window->m_LastFrame = last;
    window->Request(GMainThreadCommunicaionWnd::kSetTimeRange, Deadline());
}

void MrvMaxInterface::OnGetTimeRange(int& first, int& last)
{
    GMainThreadCommunicaionWnd* window = MrvMaxModule::Window();
    if (!window || !window->Exists())
        return;
    // When the main thread does not answer in time, first and last keep the values the caller gave
    // them.
    if (window->Request(GMainThreadCommunicaionWnd::kGetTimeRange, Deadline()))
    {
        first = window->m_FirstFrame;
        last = window->m_LastFrame;
    }
}

void MrvMaxInterface::OnSetSUS(const int* unit, const float* scale, bool apply)
{
    if (unit)
        g_Unit = *unit;
    if (scale)
        g_Scale = *scale;
    if (!apply)
        return;
    const GSUSInfo::SUSInfo now = GSUSInfo::GetInfo();
    // The host sends no convert setting, so the present one is handed back unchanged.
    GSUSInfo::SetInfo(SUSUnit::Unit(g_Unit.load()), double(g_Scale.load()), now.convert);
    // The exchange made before goes on in the new unit.
    if (mix::FileMapStream* data = DataStream())
        data->SetUnitScale(GSUSInfo::Scale());
}

// Reports the settings in force, not the values held for a later apply; a null pointer skips that
// value.
void MrvMaxInterface::OnGetSUS(int* unit, float* scale, bool)
{
    const GSUSInfo::SUSInfo now = GSUSInfo::GetInfo();
    if (unit)
        *unit = int(now.unit);
    if (scale)
        *scale = float(now.ratio);
}

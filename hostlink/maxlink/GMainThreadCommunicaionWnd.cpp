/*
 * Carries calls from other threads to the thread that owns a hidden window, so that scene, movie
 * and unit settings are touched there. A caller blocks in Request until WindowProc has run the
 * matching handler or the deadline passes, while Announce posts and goes on. Frame, time range and
 * unit values travel through members of the window object; object queries travel in a shared
 * ObjectJob, found again by its serial number. The handlers fill the job's list, and
 * WriteObjectList and WriteObjectAnim then put that list into shared memory. Create has to succeed
 * before a request can be answered.
 */
#include "hostlink/maxlink/GMainThreadCommunicaionWnd.h"

#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MaxRendering.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/mix/MixObjects.h"

#include "animation/MovieController.h"
#include "base/GCollection.h"
#include "base/GSUSInfo.h"
#include "gui/NamesMapper.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kWindowClass = "GMTCW_Class";
/// Background brush of the window's class.
constexpr int kBackground = 5;
/// The frame range without a movie controller.
constexpr int kDefaultFirst = 0;
// Inclusive, so the default range holds 100 frames.
constexpr int kDefaultLast = 99;
/// Each entry of the animation mapping: the name's NUL and its length field.
constexpr std::uint64_t kEntryOverhead = 5;

// Scales a colour byte to the range 0 to 1: 255 gives 1.0 and 51 gives 0.2.
float Component(unsigned char c)
{
    return float(c) / 255.0f;
}

/// Every camera of the scene, in list order.
std::vector<Camera*> Cameras()
{
    GCollection list;
    Camera::GetCameraList(list);
    std::vector<Camera*> cameras;
    for (long i = 0; i < list.getCount(); ++i)
        cameras.push_back(static_cast<Camera*>(list.at(i)));
    return cameras;
}

/// Every light of the global light list that is a scene object.
std::vector<G3D_Object*> Lights()
{
    std::vector<G3D_Object*> lights;
    for (ShadingLight* light : ShadingLight::gList)
        if (auto* object = dynamic_cast<G3D_Object*>(light))
            lights.push_back(object);
    return lights;
}

/// Runs a frame change of the link's making without sending it back.
void MoveToFrame(MovieController& controller, long frame, GAnimationTrack::Field field)
{
    // Comes before the frame change, so that the link is already told when the change happens.
    // Without a link the frame still moves.
    if (MrvMaxInterface* link = MrvMaxInterface::GetInterface())
        link->SuppressTimeEcho();
    controller.setCurrentFrame(frame, field, true);
}
} // namespace

// Takes a snapshot of the camera as it stands now. To get another frame's values the movie has to
// be moved there first, as OnObjectAnim does. The object id is not filled in here.
mix::MIX_Camera CameraRecord(Camera& camera)
{
    mix::MIX_Camera r;
    r.m_Eye = camera.get_eye();
    r.m_Direction = camera.get_dir();
    r.m_Up = camera.get_up();
    r.m_FOV = camera.get_raster_angle();
    r.m_Roll = camera.get_careen();
    r.m_Targeted = camera.get_targeted() ? 1 : 0;
    return r;
}

// A snapshot of the light's present state, like CameraRecord, with the colour bytes scaled to
// floats.
mix::MIX_UniLight LightRecord(UniformLightSource3D& light)
{
    mix::MIX_UniLight r;
    const RGB_Color c = light.getLightColor();
    r.m_Color = Vector3D(Component(c.red), Component(c.green), Component(c.blue));
    r.m_Intensity = float(light.getIntensity());
    r.m_Position = light.get_center();
    r.m_Direction = light.get_dir();
    r.m_HotSpot = float(light.getHotspot());
    r.m_FallOff = float(light.getFalloff());
    r.m_Third = light.get_up();
    r.m_Roll = light.get_careen();
    r.m_Targeted = light.get_targeted() ? 1 : 0;
    // A volumetric light goes as a point light.
    const auto type = light.getLightType();
    // Relies on the order of the enum: values up to and including Spot pass through unchanged, and
    // anything above becomes 0.
    r.m_LightType = type <= UniformLightSource3D::Spot ? std::int32_t(type) : 0;
    return r;
}

// Gives the object's own label, or the user name of its class when the label is null or empty. The
// result may point into storage, so it is good only while storage lives and is not changed.
const char* LinkName(const G3D_Object& object, std::string& storage)
{
    const char* label = object.get_label();
    if (label && *label)
        return label;
    // Keeping the text in the caller's string makes the returned pointer independent of whatever
    // user_name_for handed back.
    storage = LPCSTR(NamesMapper::user_name_for(object.getMetaClass()));
    return storage.c_str();
}

// ---- the window -------------------------------------------------------------------------

bool GMainThreadCommunicaionWnd::Create(HINSTANCE module)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = &GMainThreadCommunicaionWnd::WindowProc;
    // Room for one pointer in each window, at offset 0, where WindowProc keeps the object.
    wc.cbWndExtra = int(sizeof(LONG_PTR));
    wc.hInstance = module;
    // Windows reads a small integer here as a system colour index plus one, so there is no brush
    // to delete.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(LONG_PTR(kBackground));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc))
        return false;
    m_Module = module;
    // The window belongs to the thread that runs this line, and the handlers run on that thread as
    // it takes messages. The object pointer passed last reaches WindowProc with WM_CREATE, before
    // this call returns.
    m_hWnd = CreateWindowExA(0, kWindowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, module, this);
    return m_hWnd != nullptr;
}

// Has to run on the thread that called Create, because DestroyWindow fails on any other. A second
// call finds a null handle and does nothing.
void GMainThreadCommunicaionWnd::Destroy()
{
    if (m_hWnd)
    {
        // With the pointer cleared first, messages sent during destruction go to DefWindowProcA
        // and no longer reach this object.
        SetWindowLongPtrA(m_hWnd, 0, 0);
        DestroyWindow(m_hWnd);
        // The class's procedure goes with the module.
        UnregisterClassA(kWindowClass, m_Module);
    }
    m_hWnd = nullptr;
}

bool GMainThreadCommunicaionWnd::Exists() const
{
    return m_hWnd && IsWindow(m_hWnd);
}

// For messages whose data lies in the members. True means the handler has returned, so members it
// filled can be read; false means there is no window or the deadline, in milliseconds, has passed.
bool GMainThreadCommunicaionWnd::Request(Message message, DWORD deadline)
{
    if (!Exists())
        return false;
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutA(m_hWnd, message, 0, 0, SMTO_BLOCK, deadline, &ignored))
        return true;
    MAXLINK_LOG(kLogWindow, "the main thread did not answer %u in time", unsigned(message));
    return false;
}

// For object queries. The serial ties the message to its job, since a message that timed out can
// still be handled later. Say request 7 times out: its job is taken out of the slot, so a late
// message 7 finds null, and once request 8 has begun, 7 no longer matches the current serial.
// After false the caller must leave the job alone, because a handler already running may still be
// writing to it.
bool GMainThreadCommunicaionWnd::Request(Message message, DWORD deadline,
                                         const std::shared_ptr<ObjectJob>& job)
{
    if (!Exists())
        return false;
    WPARAM serial = 0;
    {
        // The lock is released before sending: JobOf takes it on the window's thread, and the
        // handler could not start while it was held here.
        std::lock_guard<std::mutex> lock(m_JobLock);
        m_Job = job;
        serial = ++m_JobSerial;
    }
    DWORD_PTR ignored = 0;
    const bool answered =
        SendMessageTimeoutA(m_hWnd, message, serial, 0, SMTO_BLOCK, deadline, &ignored) != 0;
    {
        std::lock_guard<std::mutex> lock(m_JobLock);
        // When the serials differ, a newer request has put its own job in the slot, and that one
        // must stay.
        if (m_JobSerial == serial)
            m_Job.reset();
    }
    if (!answered)
        MAXLINK_LOG(kLogWindow, "the main thread did not answer %u in time: its answer is dropped",
                    unsigned(message));
    return answered;
}

// Null when the request was given up or replaced by a newer one.
std::shared_ptr<GMainThreadCommunicaionWnd::ObjectJob>
GMainThreadCommunicaionWnd::JobOf(WPARAM serial)
{
    std::lock_guard<std::mutex> lock(m_JobLock);
    return serial == m_JobSerial ? m_Job : nullptr;
}

void GMainThreadCommunicaionWnd::Announce(Message message)
{
    if (Exists())
        PostMessageA(m_hWnd, message, 0, 0);
}

LRESULT CALLBACK GMainThreadCommunicaionWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                                        LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return 0;
    }
    // The extra bytes start as zero, so messages sent before WM_CREATE, such as WM_NCCREATE, find
    // no object here, and neither do those that come after Destroy has cleared it.
    auto* self = reinterpret_cast<GMainThreadCommunicaionWnd*>(GetWindowLongPtrA(hwnd, 0));
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message)
    {
    case kConnected:
        MrvMaxInterface::CallConnectionCallbacks(MrvMaxInterface::kConnectedOnMainThread,
                                                 MrvMaxInterface::GetInterface());
        return 0;
    case kDisconnected:
        MrvMaxInterface::CallConnectionCallbacks(MrvMaxInterface::kDisconnectedOnMainThread,
                                                 MrvMaxInterface::GetInterface());
        return 0;
    case kSetFrame:
        self->OnSetFrame();
        return 0;
    case kRenderForHost:
        MaxRendering::RenderForHost();
        return 0;
    case kObjectAnim:
        // This local shared pointer keeps the job alive to the end of the handler, even if Request
        // gives up meanwhile and drops its own.
        if (const std::shared_ptr<ObjectJob> job = self->JobOf(wParam))
            self->OnObjectAnim(*job);
        return 0;
    case kObjectList:
        if (const std::shared_ptr<ObjectJob> job = self->JobOf(wParam))
            self->OnObjectList(*job);
        return 0;
    case kGetTimeRange:
        self->OnGetTimeRange();
        return 0;
    case kSetTimeRange:
        self->OnSetTimeRange();
        return 0;
    case kGetUnits:
        self->OnGetUnits();
        return 0;
    case kSetUnits:
        self->OnSetUnits();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- the handlers -----------------------------------------------------------------------

G3D_Object* GMainThreadCommunicaionWnd::Resolve(std::int32_t id) const
{
    // The remembered pointer may belong to an object that has since been deleted. It is therefore
    // only compared with the objects now in the scene, and is not dereferenced.
    const auto given = m_Ids.find(id);
    if (given == m_Ids.end())
        return nullptr;
    for (Camera* camera : Cameras())
        if (camera == given->second)
            return camera;
    for (G3D_Object* light : Lights())
        if (light == given->second)
            return light;
    return nullptr;
}

// Lists the cameras or the lights and gives each an id for later animation queries. Another object
// type yields an empty list, still with result 0.
void GMainThreadCommunicaionWnd::OnObjectList(ObjectJob& job)
{
    std::vector<G3D_Object*> objects;
    if (job.objectType == mix::kTypeCamera)
        for (Camera* camera : Cameras())
            objects.push_back(camera);
    else if (job.objectType == mix::kTypeUniLight)
        objects = Lights();

    for (G3D_Object* object : objects)
    {
        auto record = std::make_unique<mix::MIX_Object>();
        const auto known = std::find_if(m_Ids.begin(), m_Ids.end(),
                                        [&](const auto& id) { return id.second == object; });
        // An object listed before keeps its id, so ids the other side holds stay valid across
        // repeated lists; a new object takes the next number.
        record->m_ObjectId = known != m_Ids.end() ? known->first : m_NextId++;
        m_Ids[record->m_ObjectId] = object;
        // Has to live until the entry is built, since LinkName may return a pointer into it.
        std::string storage;
        job.list.m_ObjPtrArr.push_back(
            std::make_unique<mix::MIX_ObjectEntry>(std::move(record), LinkName(*object, storage)));
    }
    job.result = 0;
}

// Samples one object by moving the movie through the wanted frames and taking a snapshot at each,
// then puts the movie back.
void GMainThreadCommunicaionWnd::OnObjectAnim(ObjectJob& job)
{
    MAXLINK_LOG(kLogWindow, "GMainThreadCommunicaionWnd::OnGetObjectAnim");
    // Failure is the preset answer, so each early return below reports it; 0 is set only at the
    // end.
    job.result = 1;
    if (!job.entry || !job.entry->m_Object)
        return;
    G3D_Object* object = Resolve(job.entry->m_Object->m_ObjectId);
    auto* light = dynamic_cast<UniformLightSource3D*>(object);
    auto* camera = dynamic_cast<Camera*>(object);
    // An unknown id resolves to null, and both casts of null give null. A listed light that is not
    // a UniformLightSource3D ends here too.
    if (!light && !camera)
    {
        MAXLINK_LOG(kLogWindow, "GMainThreadCommunicaionWnd::OnGetObjectAnim "
                                "obj!=p3dlight,obj!=pspot_light,obj!=pcamera member res = 1");
        return;
    }
    MovieController* controller = MovieController::Get();
    // The frames asked for, within the application's range.
    const long rangeFirst = controller ? controller->getFirstFrame() : kDefaultFirst;
    const long rangeLast = controller ? controller->getLastFrame() : kDefaultLast;
    // In a movie of 0 to 99, a request for 10 to 200 becomes 10 to 99, which is 90 records. A
    // request for 120 to 150 becomes 120 to 99, so the loop does not run and the result stays 1.
    job.first = std::max<long>(job.entry->m_Object->m_FirstFrame, rangeFirst);
    job.last = std::min<long>(job.entry->m_Object->m_LastFrame, rangeLast);
    const char* name = job.entry->m_Name ? job.entry->m_Name.get() : "";

    // Kept so that the user's frame and field can be restored after sampling.
    const long before = controller ? controller->getCurrentFrame() : 0;
    const auto field = controller ? controller->getCurrentField() : GAnimationTrack::first_field;
    for (long f = job.first; f <= job.last; ++f)
    {
        // Without a controller nothing moves, and each frame's record repeats the present state.
        if (controller)
            MoveToFrame(*controller, f, GAnimationTrack::first_field);
        std::unique_ptr<mix::MIX_Object> record;
        if (light)
        {
            auto r = std::make_unique<mix::MIX_UniLight>(LightRecord(*light));
            r->m_FirstFrame = r->m_LastFrame = std::int32_t(f);
            record = std::move(r);
        }
        else
            record = std::make_unique<mix::MIX_Camera>(CameraRecord(*camera));
        job.list.m_ObjPtrArr.push_back(
            std::make_unique<mix::MIX_ObjectEntry>(std::move(record), name));
    }
    // An empty range has not moved the movie, so there is nothing to restore.
    if (controller && job.first <= job.last)
        MoveToFrame(*controller, before, field);
    if (job.list.m_ObjPtrArr.empty())
    {
        MAXLINK_LOG(kLogWindow, "GMainThreadCommunicaionWnd::OnGetObjectAnim "
                                "arr.m_ObjPtrArr.getCount()==0 res = 1");
        return;
    }
    job.result = 0;
}

// Writes the list at the answer offset and rewinds the stream to its start, whether or not the
// list fitted.
bool WriteObjectList(const mix::MIX_ObjectList& list, mix::FileMapStream& data)
{
    data.Seek(mix::kAnswerOffset, 0);
    // Clears an earlier failure, so that the check below speaks for this write alone.
    data.ClearFailed();
    const bool written = list.WriteTo(data) && !data.Failed();
    if (!written)
        MAXLINK_LOG(kLogWindow, "the object list does not fit the data exchange");
    data.Seek(0, 0);
    return written;
}

// Puts the records into a named shared stream of their own and writes just its size and name into
// the data exchange. Expects a job filled by OnObjectAnim: a list with records implies that the
// entry is set and that last is not below first.
bool WriteObjectAnim(const GMainThreadCommunicaionWnd::ObjectJob& job, MrvMaxInterface& link,
                     mix::FileMapStream& data)
{
    // The stream made below uses the same name each time, so the one kept from the previous answer
    // is let go first.
    link.KeepAnimStream(nullptr);
    if (job.list.m_ObjPtrArr.empty())
        return false;
    const char* name = job.entry->m_Name ? job.entry->m_Name.get() : "";
    // The first record's size stands for all, as they share one type and one name. For frames 0 to
    // 99, a three-letter name and a record size of 100, this gives 100 * (3 + 100 + 5) + 4 =
    // 10804. The 64-bit sum keeps large products from wrapping before the check below.
    const std::uint64_t size =
        std::uint64_t(job.last - job.first + 1) *
            (std::strlen(name) + std::uint64_t(job.list.m_ObjPtrArr[0]->m_Object->m_RecordSize) +
             kEntryOverhead) +
        4;
    // The size is sent as a signed 32-bit number, so 2147483647 is the largest that can be told.
    if (size > 0x7FFFFFFFu)
        return false;
    auto anim = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared,
                                                     std::uint32_t(size), mix::kAnimStreamName);
    if (anim->Create() != mix::FileMapStream::NoError || !job.list.WriteTo(*anim))
        return false;
    // The link owns the stream from here on. A named mapping disappears with its last handle, so
    // it must outlive this function for the other side to open it by name.
    link.KeepAnimStream(std::move(anim));
    data.Seek(mix::kAnswerOffset, 0);
    data.ClearFailed();
    data.WriteInt32(std::int32_t(size));
    data.WriteString(mix::kAnimStreamName);
    data.Seek(0, 0);
    return !data.Failed();
}

// Leaves the answer in the members, for the caller to read once Request has returned true.
void GMainThreadCommunicaionWnd::OnGetTimeRange()
{
    if (const MovieController* controller = MovieController::Get())
    {
        m_FirstFrame = int(controller->getFirstFrame());
        m_LastFrame = int(controller->getLastFrame());
    }
    else
    {
        m_FirstFrame = kDefaultFirst;
        m_LastFrame = kDefaultLast;
    }
}

// Applies the range that the caller stored in the members before its request. Without a controller
// nothing changes, and the caller is not told.
void GMainThreadCommunicaionWnd::OnSetTimeRange()
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return;
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    // Suppressing before and allowing after encloses the change, so that a range that came over
    // the link is not sent back.
    if (link)
        link->SuppressTimeEcho();
    controller->setFrameRange(m_FirstFrame, m_LastFrame, false);
    if (link)
        link->AllowTimeEcho();
}

void GMainThreadCommunicaionWnd::OnSetFrame()
{
    // Changes the frame alone; the movie keeps its current field.
    if (MovieController* controller = MovieController::Get())
        controller->setCurrentFrame(m_Frame, controller->getCurrentField(), true);
}

void GMainThreadCommunicaionWnd::OnGetUnits()
{
    SUSUnit::Unit unit;
    double ratio = 1.0;
    bool convert = false;
    // The convert flag comes with the call but is not passed on; the members take only the unit
    // and the ratio, narrowed to float.
    GSUSInfo::GetInfo(unit, ratio, convert);
    m_Unit = int(unit);
    m_Scale = float(ratio);
}

void GMainThreadCommunicaionWnd::OnSetUnits()
{
    // The present settings are read first because the request brings no convert flag, and SetInfo
    // would otherwise have no current value to keep.
    GSUSInfo::SUSInfo info = GSUSInfo::GetInfo();
    GSUSInfo::SetInfo(SUSUnit::Unit(m_Unit), double(m_Scale), info.convert);
}

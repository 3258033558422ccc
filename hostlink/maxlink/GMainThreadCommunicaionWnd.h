// GMainThreadCommunicaionWnd: the module's hidden window on the main
// thread. The link thread sends it its requests (messages 2025 to 2034)
// with the request's values in the window's fields; the handlers read and
// change the scene, the movie controller and the unit system there.
//
// MaxLinkModule starts as it loads: it makes the hidden window "GMTCW_Class"
// (`GMainThreadCommunicaionWnd`) on the thread that loads it, the main thread, and starts the link
// thread, which makes the link object `MrvMaxInterface` with its link window, publishes it
// (`MrvMaxInterface::GetInterface`) and runs its message loop. Every host request that reads or
// changes the scene, the movie controller or the frame range is sent to the main-thread window
// (messages 2025 to 2034) and runs there while the link thread waits, at most the link's deadline
// (the settings' section "3ds Max link", "Deadline" in milliseconds, 30 s by default); 2025 and
// 2026 (connected, disconnected) are posted.
//
// An object list or an animation is made on the main thread into a job of the request, which the
// link thread writes into the exchange only when the main thread answered in time: a late answer is
// dropped with its job, reaches no mapping, and the host is answered 1. The units are read and set
// on the link thread. At unload the module posts the quit message to the link thread and runs the
// messages sent to the main thread until the thread has ended (it may be waiting on the window),
// then destroys the window and unregisters both window classes, whose procedures go with the
// module; with no host ever connected nothing is waited for.
#pragma once

#include "platform/messages.h"
#include "platform/windef.h"

#include "hostlink/mix/MixObjects.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class Camera;
class G3D_Object;
class UniformLightSource3D;

/// The records of the current frame of an application's camera or light.
mix::MIX_Camera CameraRecord(Camera& camera);
mix::MIX_UniLight LightRecord(UniformLightSource3D& light);
/// The name a scene object goes by on the link: its label, else the name
/// of its class.
const char* LinkName(const G3D_Object& object, std::string& storage);

class GMainThreadCommunicaionWnd
{
public:
    enum Message : UINT
    {
        kConnected = WM_USER + 1001,
        kDisconnected = WM_USER + 1002,
        kSetFrame = WM_USER + 1003,
        kRenderForHost = WM_USER + 1004,
        kObjectAnim = WM_USER + 1005,
        kObjectList = WM_USER + 1006,
        kGetTimeRange = WM_USER + 1007,
        kSetTimeRange = WM_USER + 1008,
        kGetUnits = WM_USER + 1009,
        kSetUnits = WM_USER + 1010,
    };

    /// Registers "GMTCW_Class" and makes the hidden window on the calling
    /// thread; false when either fails.
    bool Create(HINSTANCE module);
    /// Destroys the window and unregisters its class.
    void Destroy();
    HWND GetSafeHwnd() const { return m_hWnd; }
    /// True while the window exists.
    bool Exists() const;

    /// A request from the link thread: sent with the link's rules and the
    /// link's deadline; false when the window did not answer in time.
    bool Request(Message message, DWORD deadline);
    /// An announcement (posted).
    void Announce(Message message);

    /// An object list or an animation asked of the scene. The main thread
    /// fills it; the link thread writes it into the exchange only when the
    /// main thread answered in time: an answer that comes late is dropped
    /// with its job and reaches no mapping.
    struct ObjectJob
    {
        int objectType = 0;                          // of a list
        std::unique_ptr<mix::MIX_ObjectEntry> entry; // the object and frames of an animation
        mix::MIX_ObjectList list;                    // the answer
        long first = 0, last = -1;                   // the animation's frames
        int result = 1;
    };
    /// Runs the job on the main thread (kObjectList or kObjectAnim) within
    /// the deadline; false when it did not answer in time.
    bool Request(Message message, DWORD deadline, const std::shared_ptr<ObjectJob>& job);

    // The request's values.
    int m_Frame = 0;
    int m_FirstFrame = 0;
    int m_LastFrame = 0;
    int m_Unit = 0;
    float m_Scale = 0.0f;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnObjectList(ObjectJob& job);
    void OnObjectAnim(ObjectJob& job);
    void OnGetTimeRange();
    void OnSetTimeRange();
    void OnSetFrame();
    void OnGetUnits();
    void OnSetUnits();
    /// The camera or light an id was given out for, when it still exists.
    G3D_Object* Resolve(std::int32_t id) const;
    /// The job of the request whose serial the message carries; null for
    /// a request the link thread gave up.
    std::shared_ptr<ObjectJob> JobOf(WPARAM serial);

    std::mutex m_JobLock;
    std::shared_ptr<ObjectJob> m_Job;
    WPARAM m_JobSerial = 0;

    HWND m_hWnd = nullptr;
    HINSTANCE m_Module = nullptr;
    /// The ids given out by object lists.
    std::map<std::int32_t, const G3D_Object*> m_Ids;
    std::int32_t m_NextId = 1;
};

class MrvMaxInterface;
/// A job's answer written into the data exchange, after its request's id,
/// on the link thread; false when it does not fit (an animation: or when
/// its mapping cannot be made).
bool WriteObjectList(const mix::MIX_ObjectList& list, mix::FileMapStream& data);
bool WriteObjectAnim(const GMainThreadCommunicaionWnd::ObjectJob& job, MrvMaxInterface& link,
                     mix::FileMapStream& data);

// MrvMaxInterface: the application's end of the 3ds Max link. It lives on
// the module's link thread; every request that reads or changes the scene,
// the movie controller or the frame range is sent to the main-thread window
// (GMainThreadCommunicaionWnd) and runs there while the link thread waits.
//
// The application's side of the 3ds Max link is MaxLinkModule, its link thread and its main-thread
// window, which the plug-in's side reaches as another process through the platform's broker. The
// mappings "MRV_MAX_*" and "MrvMax*" are per-user, exclusive, mode 0600.
//
// Cameras (0x20001) and the lights of the light list that are scene objects (0x20002), each as a
// `MIX_Object` whose id the window gave out; any other type gives an empty list. An id is accepted
// only when the window gave it out and its object is still a camera or light of the scene. One
// record per frame of the request, the frames clamped to the application's range; the controller
// moves to each frame and back without telling the host (the echo is suppressed for frame changes
// the link makes), and the list goes into "MRV_MAX_AnimStream", whose size is computed in 64 bits.
// The host's MIX_TIME_CHANGED moves the application without an echo; the user's frame changes are
// sent to the host, which is dropped when it misses the deadline.
#pragma once

#include "hostlink/mix/MRV_Interface.h"

#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/Locks.h"
#include "math/GClippingVolume.h"
#include "math/ViewportRecords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Camera;
class G3D_Object;
class UniformLightSource3D;
class Z_Buffer;
struct RFilterInfo;

class MrvMaxInterface : public mix::MRV_Interface
{
public:
    /// Reasons of the connection call-backs; each is called with the link
    /// object as its information.
    enum ConnectionReason
    {
        kConnectedOnMainThread = 0,
        kConnectedOnLinkThread = 1,
        kDisconnectedOnMainThread = 2,
        kDisconnectedOnLinkThread = 3,
    };

    MrvMaxInterface();
    ~MrvMaxInterface() override;

    /// The published link object, or null while the link thread is not
    /// running.
    static MrvMaxInterface* GetInterface();

    /// True while the partner's window still exists; a partner whose
    /// window has gone is dropped.
    bool CheckConnection();
    bool Connected() const { return m_Connected != 0; }

    /// The one link object placed in the scene (weak: one that went is
    /// none).
    G3D_Object* GetLinkObject() const { return m_InterfaceObject.get(); }
    void SetLinkObject(G3D_Object* object);

    // A rendering asked of the host: the requesting thread holds the render
    // lock, resets the event and waits for it; the link thread stores the
    // host's result and sets it when MIX_AFTER_RENDER arrives.
    GMutex m_RenderLock;
    HANDLE m_RenderDone = nullptr;
    std::atomic<int> m_HostResult{0};
    /// The depth image of the request in flight, or null.
    std::atomic<mix::FileMapStream*> m_ZImage{nullptr};
    /// Set by the link object in the scene during a rendering, cleared when
    /// a merge starts.
    std::atomic<unsigned char> m_MergeRequested{0};

    // The composition of an application request (MaxRendering.cpp): the
    // requesting thread sets these under the lock before it asks and clears
    // them under it once it stops waiting, so an answer that comes later
    // composes nothing.
    std::mutex m_ComposeLock;
    /// The picture being composed, or null.
    Z_Buffer* m_Picture = nullptr;
    /// The request's depth image (a depth picture) or coverage image (an
    /// A-buffer picture), or null.
    mix::FileMapStream* m_RequestImage = nullptr;
    /// The largest packed A-buffer line of the request, plus 4.
    std::int32_t m_ABufferLineSize = 0;
    /// The projection and fields of the picture, or null.
    const RFilterInfo* m_FieldInfo = nullptr;
    /// From the eye to the view-plane centre of the request.
    float m_DepthOffset = 0.0f;
    /// Set while a rendering 3ds Max asked for is served.
    std::atomic<unsigned char> m_ServingHostRender{0};
    /// The host's image of a rendering it asked for, while it is served.
    mix::FileMapStream* m_HostImage = nullptr;

    /// Set by rendering threads, read by the link thread.
    void SetAdditionalClipping(const GClippingVolume& clipping);
    void SetRenderingCamera(const ProjectorInfo& camera);
    GClippingVolume AdditionalClipping();
    ProjectorInfo RenderingCamera();

    static bool AttachConnectionCallback(ConnectionReason reason, GCallBackFunction function,
                                         void* object);
    static int DetachConnectionCallback(ConnectionReason reason, GCallBackFunction function,
                                        void* object);
    static void CallConnectionCallbacks(ConnectionReason reason, MrvMaxInterface* link);

    /// Sends one record of the current frame under the object's 3ds Max
    /// name; true when the host accepted it.
    virtual bool SendGizmo(G3D_Object& gizmo, const char* maxName);
    virtual bool SendMesh(G3D_Object& mesh, const char* maxName);
    virtual bool SendCamera(Camera& camera, const char* maxName);
    virtual bool SendUniformLight(UniformLightSource3D& light, const char* maxName);

    /// Set while the application changes its frame on the host's behalf:
    /// the next frame change is not sent back.
    void SuppressTimeEcho() { m_IgnoreTimeChange = 1; }
    void AllowTimeEcho() { m_IgnoreTimeChange = 0; }

    // ---- overrides of the link class ------------------------------------------------
    void OnCancelConnection() override;
    int OnGetObjectList(int objectType) override;
    int OnGetObjectAnim(mix::FileMapStream& stream) override;
    void OnPercentDone(int percentage) override;
    void OnTimeChanged(int frame) override;
    void OnSetTimeRange(int first, int last) override;
    void OnGetTimeRange(int& first, int& last) override;
    void OnSetSUS(const int* unit, const float* scale, bool apply) override;
    void OnGetSUS(int* unit, float* scale, bool flag) override;
    void OnSetABufferLine(mix::FileMapStream&) override {}
    /// The rendering 3ds Max asks for, served on the main thread.
    int OnBeforeRender(mix::FileMapStream& stream) override;
    /// 3ds Max's result; a composed picture goes into the application's.
    void OnAfterRender(mix::FileMapStream& stream) override;
    /// One packed line of the A-buffer picture being composed.
    void OnGetABufferLine(int line) override;
    void OnConnectioOK() override;
    void CancelConnection() override;

private:
    /// The host's composed image into the picture being composed (under
    /// the compose lock).
    void ComposeAnswer();
    /// Announces a lost partner: the window, the call-backs, the movie
    /// controller's call-back.
    void AnnounceDisconnection();
    static void OnFrameChanged(GCallBackReason reason, void* info, void* data);

    TGPointer<G3D_Object> m_InterfaceObject;
    std::atomic<unsigned char> m_IgnoreTimeChange{0};
    std::atomic<unsigned char> m_Connected{0};
    bool m_WatchingFrames = false;
    GMutex m_ClipLock;
    GClippingVolume m_Clipping;
    ProjectorInfo m_Camera;
};

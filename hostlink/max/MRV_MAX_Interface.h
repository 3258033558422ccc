// The 3ds Max side of the window-message link: one object, made when the
// plug-in loads, whose link window lives on a thread of its own that runs
// every handler. It finds the running application (or starts it), opens
// the data exchange, keeps the two time sliders in step, and answers the
// application's requests on the scene with the main thread parked.
#pragma once

#include "hostlink/max/MainThreadLocker.h"
#include "hostlink/max/MaxRenderInterface.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"

#include "hostsdk/max/include/MaxPlugin.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class MRV_MAX_Interface;
class MRV_MAXFilter;

/// Tells the link of the user's time changes.
class MIX_TimeChangeCallback : public TimeChangeCallback
{
public:
    explicit MIX_TimeChangeCallback(MRV_MAX_Interface* link) : m_link(link) {}
    void TimeChanged(TimeValue t) override;

private:
    MRV_MAX_Interface* m_link;
};

class MRV_MAX_Interface : public mix::MRV_Interface, public MaxRenderInterface
{
public:
    MRV_MAX_Interface();
    ~MRV_MAX_Interface() override;

    /// Finds the application (asking whether to start it when `launch`),
    /// opens the data exchange, posts MIX_OK and follows the time slider.
    void Connect(bool launch);
    void Disconnect();
    /// 0 connected, 4 without a link window, 5 connected already, 6 not
    /// found.
    int FindPartner(bool launch);
    bool IsConnected() const { return m_Partner.load() != nullptr; }
    /// The user moved the time slider.
    void OnMaxTimeChanged(TimeValue t);

    // Handlers of the application's codes, on the link thread.
    void OnCancelConnection() override;
    void OnCancelRender() override;
    void OnUnknownMessage(std::uint32_t code, LPARAM lParam) override;
    int OnGetObjectList(int objectType) override;
    int OnGetObjectAnim(mix::FileMapStream& stream) override;
    int OnSetObjectAnim(mix::FileMapStream& stream) override;
    void OnTimeChanged(int frame) override;
    void OnExportLight(mix::FileMapStream& stream) override;
    void OnDeleteSupportObj() override;
    /// A rendering for the application: answered at once, the result
    /// follows with MIX_AFTER_RENDER from the render thread.
    int OnBeforeRender(mix::FileMapStream& stream) override;
    /// The application's answer to the rendering filter's request.
    void OnAfterRender(mix::FileMapStream& stream) override;
    /// The Video Post filter that waits for the application, or null; a
    /// filter clears only itself when `only` is given.
    void SetCurrentFilter(MRV_MAXFilter* filter, MRV_MAXFilter* only = nullptr);

    // The render road (MaxRenderRequests.cpp).
    mix::ZBF_ImageStream* DepthStream() override { return m_ZStream.get(); }
    mix::ABF_ImageStream* ABufferStream() override { return m_AStream.get(); }
    bool RequestABufferLine(int y) override;
    /// One A-buffer line of the application into the band.
    void OnSetABufferLine(mix::FileMapStream& stream) override;
    void AfterRendering() override;
    int RenderCallback(float fraction) override;
    /// The result stream "MRV_MAX_ExStreamw" of the bitmap's size; null
    /// when it cannot be made.
    std::unique_ptr<mix::ZBF_ImageStream> create_stream(Bitmap& bitmap);
    /// The largest and smallest depth of the bitmap, from the eye.
    void FindMinMaxZ(Bitmap& bitmap, float& maximum, float& minimum);
    /// The rendered bitmap into a depth image: depths in the application's
    /// units, 255 minus alpha.
    int CopyToStream(mix::ZBF_ImageStream& stream);

    /// Posted to the link thread by a handler that refuses a rendering:
    /// the answer goes once the handler has returned.
    static constexpr UINT kRefusedRendering = WM_APP + 0x106;

    /// Ends the link thread; the library calls it before it unloads, when
    /// the thread can still start and end.
    void EndLinkThread();
    /// The thread that runs the handlers.
    DWORD LinkThreadId() const { return m_linkThreadId.load(); }

protected:
    /// The main thread's requests (the panels') serve what is sent to it
    /// meanwhile, so that a lock request of the locker reaches it.
    UINT SendFlags() const override;

private:
    bool Launch();
    void ForgetTimeCallback();
    void StartRendering();
    void RenderThreadFunc();
    /// Ends a rendering that cannot start: nothing stays of it, the
    /// application hears error 1.
    void RefuseRendering();
    /// The coverage request's band, scene globals and line stream; false
    /// when they cannot be had.
    bool PrepareBand(const mix::MXC_RenderData& request, mix::ABF_ImageStream& image);
    void EndRenderThread();

    std::thread m_linkThread;
    std::atomic<DWORD> m_linkThreadId{0};
    /// Signalled once the link window exists.
    HANDLE m_linkReady = nullptr;
    std::unique_ptr<MIX_TimeChangeCallback> m_timeCallback;
    std::atomic<int> m_timeFromApplication{0};
    std::atomic<MRV_MAXFilter*> m_CurrentFilter{nullptr};
    std::unique_ptr<mix::ZBF_ImageStream> m_ZStream;
    std::unique_ptr<mix::ABF_ImageStream> m_AStream;
    std::thread m_renderThread;
    bool m_lockedMain = false;
    int m_lastPercent = -1;
};

/// While it lives, a handler may read and change the scene: 3ds Max does
/// not render for the link, the main thread is parked and the data
/// exchange held.
class SceneAccess
{
public:
    explicit SceneAccess(MRV_MAX_Interface& link) : m_link(link)
    {
        if (link.IsRendering())
            return;
        m_parked.emplace();
        m_held = *m_parked && link.LockExchange();
    }
    ~SceneAccess()
    {
        if (m_held)
            m_link.UnlockExchange();
    }
    SceneAccess(const SceneAccess&) = delete;
    SceneAccess& operator=(const SceneAccess&) = delete;
    explicit operator bool() const { return m_held; }

    /// The request's object entry; false when it has no record or name.
    static bool ReadEntry(mix::FileMapStream& stream, mix::MIX_ObjectEntry& entry)
    {
        return entry.ExtractFrom(stream) && entry.m_Object && entry.m_Name.get();
    }

private:
    MRV_MAX_Interface& m_link;
    std::optional<MainThreadLock> m_parked;
    bool m_held = false;
};

/// The plug-in's one link object.
MRV_MAX_Interface& TheMaxInterface();

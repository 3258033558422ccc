// The 3ds Max side of the window-message link: one object, made when the
// plug-in loads, whose link window lives on a thread of its own that runs
// every handler. It finds the running application (or starts it), opens
// the data exchange, keeps the two time sliders in step, and answers the
// application's requests on the scene with the main thread parked.
//
// Three threads meet in the plug-in: the link thread, which owns the link window and runs every
// handler of the application's codes; 3ds Max's main thread, which connects, disconnects and
// reports the user's time changes; and the render thread of a rendering for the application. While
// a handler reads or changes the scene, the main-thread locker parks the main thread in the busy
// dialog "Max is busy."; a sent notification reaches it even while that thread waits in a send of
// its own, and each wait is bounded.
//
// The support lights stand for the application's lights: they carry the shadow maps the application
// rendered (from the light export's named block or a `.shm` file), sampled at each shaded point by
// depth tests, reconstructed surfaces or both; a scene stores them with the light's switches and
// exclusion list but without their projector, so a map read back from a scene lets all light
// through. The Liaison panels and the light panels run on 3ds Max's main thread; their requests are
// bounded sends.
//
// Add the Liaison atmospheric ("Lodestar") to the scene's environment; made, it connects to a
// running application without asking. Its common rollup says "Connected" or "Disconnected"; its
// button connects (asking "Morvane not found. Launch it?" when no application runs) or disconnects.
//
// The rows "MV" and "3DS MAX" show each side's unit ("Unit = <scale> <name>") and frame range
// ("Frames: <first> to <last>", 3ds Max's range in whole frames, rounded toward zero). "Fit units"
// sends 3ds Max's unit to the application as the id of the application's unit table (inches 60,
// feet 61, miles 63, millimeters 48, centimeters 49, meters 50, kilometers 51, with 3ds Max's unit
// scale; any other unit type shows "Undefined unit" and sends -1) and "Fit frames" its frame range;
// each row shows what the application answers. The logo opens the About box. Adding the Liaison a
// second time is undone when the common rollup opens: each older entry goes with the box "Can't add
// more then one liaison" and the last one stays.
//
// The rollups "Lights Import" and "Camera Import" list the application's lights and cameras that
// the scene does not hold yet: an object is left out while a node "MRV_" + its name exists
// (renaming that node and pressing Update lists it again). Select entries and press Import: for
// each the application's animation over 3ds Max's animation range comes back as a node "MRV_" +
// name, keyed at every frame from frame 0 whatever the range's first frame (as specified); a camera
// or light with a target gets a target node "MRV_<name>.target".
//
// Cameras become target or free cameras (a free one oriented by its direction and up vectors, with
// its roll), lights omni, directional or spot support lights (without a target oriented by their
// vectors with the direction's length as target distance; a record of another kind makes nothing).
// Every selected entry leaves the list, also one the application did not answer (it is passed over
// without a message and comes back at the next Update). Without a connection the lists are empty
// and disabled; a list the application does not answer keeps its entries, disabled.
//
// The hidden utility's import panels do the same the older way, as specified: every light becomes a
// targeted spot light whose cone is twice as wide, every camera a target camera, positions only.
// They ask for their lists when they open, on Update and after Connect, and empty at Cancel. After
// Connect they ask once the connection has been answered: a quarter of a second later, and later
// again while a request of the application is handled, so that their requests do not meet the
// application's first requests in the one data exchange (both sides write it from offset 0; an
// answer that met another request is known by its request's id and dropped, the list kept,
// disabled).
//
// The panels' requests are sends with the link's bound that serve the messages sent to 3ds Max's
// main thread while they wait, so a lock request of the locker still parks it; one that is not
// answered in time counts as not answered (and ends the connection, as every unanswered send does).
// The link tells the open panels that the connection ended by a posted message, so they update on
// the main thread.
//
// The plug-in starts the application only when the user answers Yes to "Morvane not found. Launch
// it?". It starts the program `morvane` of the configured folder: the setting `ProgramFolder` of
// the section `[maxlink]` in `maxlink60.ini` beside the plug-in, or the plug-in's own folder
// without it. Nothing is searched for in the working folder, and no name pattern is run. The same
// file's `Deadline` (ms, 30 s by default) bounds every wait of the link and of the main-thread
// locker.
//
// Positions and lengths cross the link's streams in metres, each side converting with its own
// system unit. On connecting, the plug-in sets the base library's system unit to 3ds Max's
// (`GetMasterScale`), so that its streams, made from then on, read and write them in 3ds Max's
// unit.
//
// The application's shader libraries (`*.abe`), whose classes make up the A-buffer data the
// application sends, are loaded when the plug-in loads: from the application's program folder (the
// configured folder above) and its plug-in tree `MXMS/` below it, by full path, never from the
// working folder. Each is first tried in a child process (`MrvTryLoadLibraryApart`) and loaded only
// when its version text is that of the libraries maxlink60 was built against; the others are
// skipped without a message. They stay loaded until the plug-in unloads.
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

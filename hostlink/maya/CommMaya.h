// CCommMaya: Maya's client of the socket link, one a Maya process. Its
// reader thread (the shared link client's) carries every notification to
// the hidden window "Comm_Dispatch_wnd" of Maya's main thread with a sent
// message and waits while the main thread runs the handler: all work with
// Maya happens there, one notification at a time.
//
// Destroying it marks it closing first, so a notification that arrives
// from then on is refused (1) without touching Maya; it then closes the
// link while the main thread still serves the messages sent to it, and
// only then lets the window and its class go.
//
// The plug-in (MayaLink70, MayaLink65 and MayaLink60): its link client's reader waits while Maya's
// main thread runs each notification on the hidden window "Comm_Dispatch_wnd".
//
// Maya calls `initializePlugin`, which ties the plug-in to Maya's "quitApplication" event and
// registers the MEL command `commObj` (a failed registration prints "registerCommand" and fails the
// load, leaving no call-back behind), and the shading nodes `CommSurfaceShader` (0x81012) and
// `ShadowShader` (0x81013) as "shader/surface", telling Maya's window of new render nodes.
// `uninitializePlugin` deregisters both nodes, closes the window `commWindow`, deregisters the
// command and ends the liaison; while a node of either type is in use Maya keeps its type, and the
// plug-in then stays loaded, all of it (it prints "deregisterNode" and registers again what it had
// taken away). Maya's quit ends it too, so the application's server sees Maya detach.
//
// The link client's reader hands each notification to the liaison, which sends it to the hidden
// window "Comm_Dispatch_wnd" of Maya's main thread and waits: all work with Maya happens on the
// main thread. Ending the liaison refuses the notifications that arrive from then on, closes the
// link while the main thread still serves what is sent to it, and only then destroys the window and
// unregisters its class.
#pragma once

#include "hostlink/client/LinkClient.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdint>
#include <string>

class CCommMaya : public comm::CCommClientItf
{
public:
    /// The window messages of the notifications (WM_USER + 1 to + 8).
    enum DispatchMessage : UINT
    {
        kGetObjectListMessage = WM_USER + 1,
        kGetObjectMessage = WM_USER + 2,
        kSetObjectMessage = WM_USER + 3,
        kRemoveObjectMessage = WM_USER + 4,
        kRenderZBufferMessage = WM_USER + 5,
        kRenderABufferMessage = WM_USER + 6,
        kRenderShadowMessage = WM_USER + 7,
        kSetKeyFrameMessage = WM_USER + 8,
    };
    static constexpr const char* kWindowClass = "COMM_DISP_WND";
    static constexpr const char* kWindowName = "Comm_Dispatch_wnd";

    /// The liaison, made on first use on Maya's main thread.
    static CCommMaya* instance();
    static bool exists();
    /// Ends the liaison, if there is one: detaches and closes the link.
    static void destroy();

    HWND window() const { return m_window; }
    hostlink::CLinkClient& client() { return m_client; }
    /// The UID it attached with (the -sessionID setting).
    std::string sessionID;

    std::string ComputerName() const override;
    std::string ClientName() const override { return "MAYA"; }
    bool OnGetObjectList(comm::CSceneObjectNode& root) override;
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                     bool includeChildren, std::int32_t firstFrame,
                     std::int32_t lastFrame) override;
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                     bool create) override;
    bool OnRemoveObject(const comm::CNameList& names) override;
    bool OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer) override;
    bool OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer) override;
    bool OnRenderShadow(const comm::CClientRenderParams& params,
                        std::vector<comm::CShadowProjParamSet>& sets) override;
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override;

    /// Runs one of the window's messages on the main thread.
    LRESULT handleMessage(UINT message, WPARAM record);
    bool closing() const { return m_closing; }

private:
    CCommMaya();
    ~CCommMaya() override;
    CCommMaya(const CCommMaya&) = delete;
    CCommMaya& operator=(const CCommMaya&) = delete;

    template <class Record> bool carry(UINT message, Record& record);
    void dispatch(UINT message, WPARAM record);

    std::atomic<bool> m_closing{false};
    HWND m_window = nullptr;
    hostlink::CLinkClient m_client{*this};
};

/// The library's own module handle (set by its entry point).
HMODULE MayaLinkModule();

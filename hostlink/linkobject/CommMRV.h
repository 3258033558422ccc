// CCommMRV: the application's own client of the socket link. Its reader
// thread (the shared link client's) hands each notification to the
// hidden window "Comm_Dispatch_wnd", which belongs to the GUI thread:
// object lists, objects, Set Object, removals and Set Animation are sent
// to the window and run on the GUI thread while the reader waits; renders
// and shadows call the window procedure directly on the reader thread, and
// their handlers keep to the scene's locks themselves.
//
// The module's one connection pair (Connect, Create Session, Attach
// Client, Detach UI, Disconnect) delivers to the live CCommMRV
// (instance()); with none alive, instance() makes one whose handlers all
// answer true.
#pragma once

#include "hostlink/client/LinkClient.h"
#include "platform/windows_ui.h"

#include <cstdint>
#include <string>

/// What runs the link's notifications in the application: the handlers
/// that the link object overrides, and the window's message handler.
class CCommMRVHandlers
{
public:
    virtual ~CCommMRVHandlers() = default;
    virtual bool answer_get_object_list(comm::CSceneObjectNode& root) { return true; }
    virtual bool answer_get_object(const comm::CNameList& names, comm::CSceneObjectNode& node,
                                   bool includeChildren, std::int32_t firstFrame,
                                   std::int32_t lastFrame)
    {
        return true;
    }
    virtual bool answer_set_object(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                                   bool create)
    {
        return true;
    }
    virtual bool answer_remove_object(const comm::CNameList& names) { return true; }
    virtual bool answer_render_zbuffer(const comm::CClientRenderParams& params,
                                       comm::CZBuffer& buffer)
    {
        return true;
    }
    virtual bool answer_render_abuffer(const comm::CClientRenderParams& params,
                                       comm::CABuffer& buffer)
    {
        return true;
    }
    virtual bool answer_render_shadow(const comm::CClientRenderParams& params,
                                      std::vector<comm::CShadowProjParamSet>& sets)
    {
        return true;
    }
    virtual bool answer_set_animation(const comm::CSceneObjectNode& node) { return true; }
    /// Runs one message of the dispatch window.
    virtual LRESULT on_dispatch_message(HWND window, UINT message, WPARAM argument, LPARAM second);
};

class CCommMRV : public CCommMRVHandlers, public comm::CCommClientItf
{
public:
    /// The window messages that carry the notifications to the handlers.
    enum DispatchMessageId : UINT
    {
        kGetObjectListMessage = 1025,
        kGetObjectMessage = 1026,
        kSetObjectMessage = 1027,
        kRemoveObjectMessage = 1028,
        kRenderZBufferMessage = 1029,
        kRenderABufferMessage = 1030,
        kRenderShadowMessage = 1031,
        kSetAnimationMessage = 1037,
    };

    /// Makes the dispatch window on the calling thread, the GUI thread.
    CCommMRV();
    ~CCommMRV() override;
    CCommMRV(const CCommMRV&) = delete;
    CCommMRV& operator=(const CCommMRV&) = delete;

    /// The live client object; one with the default handlers when none lives.
    static CCommMRV* instance();
    /// Destroys the object instance() made, if any (the module's unload).
    static void ReleaseDefault();
    HWND DispatchWindow() const { return m_window; }

    // The module's connection pair.
    /// Throws hostlink::CSockException when a connection cannot be opened
    /// (hostlink::CStrangerServer when another user's program holds the
    /// port). Every wait of the pair's requests lasts at most as the
    /// deadlines say.
    static bool Connect(const std::string& host, int port = comm::kLinkPort,
                        const hostlink::CLinkClient::Deadlines& deadlines = {});
    static bool CreateSession(const std::string& session, const std::string& password);
    static bool AttachClient(const std::string& session, const std::string& password,
                             const std::string& uid = comm::kApplicationClientName);
    static bool DetachClient();
    static bool DetachUI();
    static bool Disconnect();
    /// Sends a command that gets no reply on the module's pair; false when
    /// not connected or the sending failed.
    static bool SendCommand(std::int32_t code, const comm::CStreamable& message);
    /// The state of the module's pair; empty while not connected.
    static hostlink::CClientState State();
    /// Whether the server still waits for the answer to the Set Object
    /// being handled (true when none is).
    static bool AnswerStillWanted();

    LRESULT on_dispatch_message(HWND window, UINT message, WPARAM argument, LPARAM second) override;

    // The link's notifications, forwarded to the handlers of the live
    // instance.
    std::string ComputerName() const override;
    std::string ClientName() const override { return comm::kApplicationClientName; }
    void OnSessionChanged() override {}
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
    /// The application renders its shadow maps all at once.
    bool OnGetRenderType(std::int32_t& renderType) override;
    /// The application refuses key-frame commands from hosts.
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override { return false; }
    void OnSetAnimation(const comm::CSceneObjectNode& node) override;

private:
    HWND m_window = nullptr;
};

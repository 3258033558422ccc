// The interface every client of the socket link implements: the host
// plug-ins, the application's own link client and the companion program.
//
// A client reads a code word from its request connection and hands it to
// Dispatch, which reads the notification's messages, calls the handler of
// the code, and writes the handler's result code (0 succeeded, 1 failed)
// and, on success, its answer on the reply connection. Session Changed and
// Set Animation Command get no answer.
//
// A handler of Render Z-Buffer, Render A-Buffer or Render Shadow may call
// DeferAnswer: Dispatch then writes nothing, the client owes that answer
// (OwedAnswer) and sends it later with SendOwedAnswer (a handler that
// defers moves the buffer it was given into its own keeping). The server
// waits for it.
//
// Whatever a handler throws fails its notification (result code 1, one
// line in the log), and reading goes on; only ETransportEnded passes.
// A message that was received whole but does not read as its record fails
// the notification the same way.
#pragma once

#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/protocol/LinkCodes.h"
#include "hostlink/comm/protocol/NameList.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace comm
{
/// What a client's reader hands each notification to.
class CDispatcher
{
public:
    /// Handles the notification whose code word was read from the request
    /// connection. False when the client is to read no more from it.
    virtual bool Dispatch(CByteTransport& requestConnection, CByteTransport& replyConnection,
                          std::int32_t code) = 0;
    virtual ~CDispatcher() = default;
};

class CCommClientItf : public CDispatcher
{
public:
    /// Routes by code. False for a code it does not know, a message that
    /// breaks the receive limits or does not come whole, or an answer that
    /// cannot be written.
    bool Dispatch(CByteTransport& requestConnection, CByteTransport& replyConnection,
                  std::int32_t code) override;

    /// The machine's name, sent with Attach Client.
    virtual std::string ComputerName() const = 0;
    /// The client's name, sent with Attach Client: "VURe Vuzidu" unless the
    /// host names itself.
    virtual std::string ClientName() const { return kDefaultClientApplicationName; }

    virtual void OnSessionChanged() {}
    /// Fills the root's children with the client's objects.
    virtual bool OnGetObjectList(CSceneObjectNode& root) { return false; }
    virtual bool OnGetObject(const CNameList& names, CSceneObjectNode& node, bool includeChildren,
                             std::int32_t firstFrame, std::int32_t lastFrame)
    {
        return false;
    }
    virtual bool OnSetObject(const CSceneObjectNode& node, const CNameList& names, bool create)
    {
        return false;
    }
    virtual bool OnRemoveObject(const CNameList& names) { return false; }
    /// Renders into the buffer, which is the answer.
    virtual bool OnRenderZBuffer(const CClientRenderParams& params, CZBuffer& buffer)
    {
        return false;
    }
    virtual bool OnRenderABuffer(const CClientRenderParams& params, CABuffer& buffer)
    {
        return false;
    }
    /// The sets left in `sets` (empty when it is called) are the answer.
    virtual bool OnRenderShadow(const CClientRenderParams& params,
                                std::vector<CShadowProjParamSet>& sets)
    {
        return false;
    }
    virtual bool OnGetRenderType(std::int32_t& renderType)
    {
        renderType = 0;
        return true;
    }
    /// The node as the handler leaves it is the answer.
    virtual bool OnSetKeyFrame(CSceneObjectNode& node, std::int32_t frame) { return false; }
    virtual void OnSetAnimation(const CSceneObjectNode& node) {}

    /// A line for the module's log: a notification that failed by an
    /// exception, a warning of the connection. Standard error by default.
    virtual void WriteLog(const std::string& line) const;

    /// Writes a result code and, when it is 0 and the code has one, the
    /// answer: what Dispatch does.
    bool SendAnswer(CByteTransport& replyConnection, std::int32_t code, bool succeeded,
                    const CStreamable* answer);
    /// The code of the render notification whose answer was deferred and
    /// is not sent yet; 0 when none is owed.
    std::int32_t OwedAnswer() const { return m_owed.load(); }
    /// Sends the owed answer of `code` as SendAnswer does and owes nothing
    /// more; false, sending nothing, when that answer is not owed.
    bool SendOwedAnswer(CByteTransport& replyConnection, std::int32_t code, bool succeeded,
                        const CStreamable* answer);

    void SetReceiveLimits(const CReceiveLimits& limits) { m_limits = limits; }

protected:
    /// Called by a handler of a deferrable code.
    void DeferAnswer() { m_deferring = true; }

private:
    CReceiveLimits m_limits;
    bool m_deferring = false;
    std::atomic<std::int32_t> m_owed{0}; // read by other threads
};
} // namespace comm

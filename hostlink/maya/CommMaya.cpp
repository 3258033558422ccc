/*
 * Carries requests from the link's threads to the thread that owns a never-shown window, where the
 * Maya scene is read, changed and rendered. Each callback packs pointers to its arguments into a
 * record and sends it to that window; the window procedure hands it to the one live object, whose
 * dispatch calls the matching function and writes the result back into the record. The sender
 * blocks meanwhile, so records can live on its stack. The object must be created and destroyed on
 * the thread that runs the messages, since that thread owns the window.
 */
#include "hostlink/maya/CommMaya.h"

#include "hostlink/maya/RenderFrames.h"
#include "hostlink/maya/SceneExchange.h"
#include "hostlink/maya/SceneWriters.h"
#include "hostlink/maya/ShadowMaps.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <thread>
#include <tuple>

namespace
{
// Set by the constructor and cleared by the destructor; the window procedure has no other way to
// reach the object.
CCommMaya* g_liaison = nullptr;
constexpr UINT kNonClientCreate = 0x0081;
constexpr UINT kCreate = 0x0001;
// Milliseconds. Bounds the wait in JoinServing, because a worker that finishes posts no message to
// wake it.
constexpr DWORD kServeSlice = 20;

/// A notification's arguments in the order they came, and the result.
template <class... Arguments> struct Record
{
    // Mostly pointers into the caller's frame, valid only until SendMessageA returns.
    std::tuple<Arguments...> arguments;
    // Stays false when the window is not reached or the handler throws, so both read as a refusal.
    bool result = false;
};

using GetObjectListRecord = Record<comm::CSceneObjectNode*>;
using GetObjectRecord =
    Record<const comm::CNameList*, comm::CSceneObjectNode*, bool, std::int32_t, std::int32_t>;
using SetObjectRecord = Record<const comm::CNameList*, const comm::CSceneObjectNode*, bool>;
using RemoveObjectRecord = Record<const comm::CNameList*>;
using ZBufferRecord = Record<const comm::CClientRenderParams*, comm::CZBuffer*>;
using ABufferRecord = Record<const comm::CClientRenderParams*, comm::CABuffer*>;
using ShadowRecord =
    Record<const comm::CClientRenderParams*, std::vector<comm::CShadowProjParamSet>*>;
using KeyFrameRecord = Record<comm::CSceneObjectNode*, std::int32_t>;

LRESULT CALLBACK DispatchWindowProcedure(HWND, UINT message, WPARAM argument, LPARAM)
{
    // Zero here would make CreateWindowExA fail.
    if (message == kNonClientCreate)
        return 1;
    // For creation, zero means go on. It also answers whatever arrives while no object is set,
    // such as the messages of the window's own destruction.
    if (message == kCreate || !g_liaison)
        return 0;
    return g_liaison->handleMessage(message, argument);
}

/// Runs the main thread's messages until the thread has ended.
void JoinServing(std::thread& worker, std::atomic<bool>& done)
{
    while (!done)
    {
        MSG message;
        // PeekMessageA also delivers messages sent from other threads, which is what releases a
        // worker blocked in SendMessageA. A bare join could wait forever on such a worker.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Looked at again because the worker may have finished while messages were being
        // dispatched.
        if (!done)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kServeSlice, QS_ALLINPUT);
    }
    worker.join();
}
} // namespace

CCommMaya::CCommMaya()
{
    g_liaison = this;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DispatchWindowProcedure;
    windowClass.hInstance = MayaLinkModule();
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    m_window = CreateWindowExA(0, kWindowClass, kWindowName, 0, 0, 0, 0, 0, nullptr, nullptr,
                               MayaLinkModule(), nullptr);
}

CCommMaya::~CCommMaya()
{
    // Set before the link closes: new callbacks return false without sending, and requests already
    // sent are answered false by dispatch.
    m_closing = true;
    // The reader may be waiting on this thread's window: the link closes
    // on a thread of its own while this one serves what is sent to it.
    std::atomic<bool> done{false};
    std::thread closer(
        [this, &done]
        {
            m_client.Disconnect();
            done = true;
        });
    // Returns only after the join, so the reference to the local `done` stays valid for the
    // closer.
    JoinServing(closer, done);
    // Cleared before DestroyWindow, whose messages would otherwise reach an object that is being
    // torn down.
    g_liaison = nullptr;
    if (m_window)
        DestroyWindow(m_window);
    // Comes after the window is destroyed, as a class with a window still open cannot be
    // unregistered.
    UnregisterClassA(kWindowClass, MayaLinkModule());
}

CCommMaya* CCommMaya::instance()
{
    // The constructor stores the pointer itself, so the result of new is not kept. After destroy()
    // the next call builds a fresh object.
    if (!g_liaison)
        new CCommMaya();
    return g_liaison;
}

bool CCommMaya::exists()
{
    return g_liaison != nullptr;
}

void CCommMaya::destroy()
{
    // Without an object this deletes null and does nothing.
    delete g_liaison;
}

std::string CCommMaya::ComputerName() const
{
    return hostlink::MachineName();
}

// Blocks until the window's thread has handled the record; called on that thread itself, it runs
// the procedure directly. The message must belong to the record's type, because dispatch casts by
// message number alone.
template <class Record> bool CCommMaya::carry(UINT message, Record& record)
{
    if (m_closing)
        return false;
    SendMessageA(m_window, message, reinterpret_cast<WPARAM>(&record), 0);
    return record.result;
}

bool CCommMaya::OnGetObjectList(comm::CSceneObjectNode& root)
{
    GetObjectListRecord record{{&root}};
    return carry(kGetObjectListMessage, record);
}

bool CCommMaya::OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                            bool includeChildren, std::int32_t firstFrame, std::int32_t lastFrame)
{
    GetObjectRecord record{{&names, &node, includeChildren, firstFrame, lastFrame}};
    return carry(kGetObjectMessage, record);
}

bool CCommMaya::OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                            bool create)
{
    // The record holds the names before the node, the reverse of this method's parameters;
    // dispatch unpacks them in the record's order.
    SetObjectRecord record{{&names, &node, create}};
    return carry(kSetObjectMessage, record);
}

bool CCommMaya::OnRemoveObject(const comm::CNameList& names)
{
    RemoveObjectRecord record{{&names}};
    return carry(kRemoveObjectMessage, record);
}

bool CCommMaya::OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer)
{
    ZBufferRecord record{{&params, &buffer}};
    return carry(kRenderZBufferMessage, record);
}

bool CCommMaya::OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer)
{
    ABufferRecord record{{&params, &buffer}};
    return carry(kRenderABufferMessage, record);
}

bool CCommMaya::OnRenderShadow(const comm::CClientRenderParams& params,
                               std::vector<comm::CShadowProjParamSet>& sets)
{
    ShadowRecord record{{&params, &sets}};
    return carry(kRenderShadowMessage, record);
}

bool CCommMaya::OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame)
{
    KeyFrameRecord record{{&node, frame}};
    return carry(kSetKeyFrameMessage, record);
}

LRESULT CCommMaya::handleMessage(UINT message, WPARAM argument)
{
    // A link value of the wrong kind or without keys ends the request: it
    // is answered 1, and reading goes on.
    try
    {
        // Exceptions are stopped here, so none leaves through the window procedure. The record's
        // result is then still false, and that is what carry returns, not the value of this
        // function.
        dispatch(message, argument);
    }
    catch (const std::exception& error)
    {
        MGlobal::displayError(error.what());
    }
    return 0;
}

void CCommMaya::dispatch(UINT message, WPARAM argument)
{
    switch (message)
    {
    case kGetObjectListMessage:
    {
        auto& record = *reinterpret_cast<GetObjectListRecord*>(argument);
        // `m_closing` is tested again in each case: a request can pass the test in carry and be
        // handled only while the destructor is serving messages.
        record.result = !m_closing && maya::OnGetObjectList(*std::get<0>(record.arguments));
        return;
    }
    case kGetObjectMessage:
    {
        auto& record = *reinterpret_cast<GetObjectRecord*>(argument);
        const auto& [names, node, flag, first, last] = record.arguments;
        record.result = !m_closing && maya::OnGetObject(*names, *node, first, last);
        return;
    }
    case kSetObjectMessage:
    {
        auto& record = *reinterpret_cast<SetObjectRecord*>(argument);
        const auto& [names, node, create] = record.arguments;
        record.result = !m_closing && maya::OnSetObject(*names, *node, create);
        return;
    }
    case kRemoveObjectMessage:
    {
        auto& record = *reinterpret_cast<RemoveObjectRecord*>(argument);
        record.result = !m_closing && maya::OnRemoveObject(*std::get<0>(record.arguments));
        return;
    }
    case kRenderZBufferMessage:
    {
        auto& record = *reinterpret_cast<ZBufferRecord*>(argument);
        const auto& [params, buffer] = record.arguments;
        // The buffer that is not null tells OnRender which kind of picture is wanted; the A-buffer
        // case passes them the other way round.
        record.result = !m_closing && maya::OnRender(*params, buffer, nullptr, sessionID);
        return;
    }
    case kRenderABufferMessage:
    {
        auto& record = *reinterpret_cast<ABufferRecord*>(argument);
        const auto& [params, buffer] = record.arguments;
        record.result = !m_closing && maya::OnRender(*params, nullptr, buffer, sessionID);
        return;
    }
    case kRenderShadowMessage:
    {
        auto& record = *reinterpret_cast<ShadowRecord*>(argument);
        const auto& [params, sets] = record.arguments;
        record.result = !m_closing && maya::OnRenderShadow(*params, *sets, sessionID);
        return;
    }
    case kSetKeyFrameMessage:
    {
        auto& record = *reinterpret_cast<KeyFrameRecord*>(argument);
        const auto& [node, frame] = record.arguments;
        record.result = !m_closing && maya::OnSetKeyFrame(*node, frame);
        return;
    }
    // Other messages the window receives end here without effect.
    default:
        return;
    }
}

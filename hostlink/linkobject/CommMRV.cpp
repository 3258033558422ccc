// The application's link client object and its dispatch window.
#include "hostlink/linkobject/CommMRV.h"

#include "base/CLog.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/server/CommServerModule.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <tuple>

namespace
{
// Carries the link's notifications from the thread that reads them to the handlers of the live
// client object, and runs the application's own requests over one shared connection. Each
// notification packs its arguments into a record on the caller's stack, passes the record's
// address as a message argument, and reads the result from it once the window procedure has run
// the handler. The live instance and the connection are shared state, each behind its own lock.
// The constructor makes an object live before it makes the window; the destructor first ends a
// connection that reads into the object, then takes it out of service, then destroys the window.
constexpr const char* kWindowClass = "COMM_DISP_WND";
constexpr const char* kWindowName = "Comm_Dispatch_wnd";

// Not an owner. The constructor points it at the newest object, and a destructor clears it only
// while it still points at the object being destroyed.
CCommMRV* g_instance = nullptr;
std::mutex g_instanceLock;
/// The object instance() made because none lived, and its lock.
std::unique_ptr<CCommMRV> g_default;
// Separate from g_instanceLock because instance() holds it while the constructor takes that one; a
// single std::mutex locked twice by one thread would deadlock.
std::mutex g_defaultLock;

/// The module's one connection pair, which delivers to the live instance.
struct Connection
{
    // Held for the whole of a request, not just to read the pointer, so requests from several
    // threads take turns and the link cannot be destroyed in the middle of one.
    std::mutex lock;
    // Must be destroyed before the object that client points to, since it is built on a reference
    // to that object.
    std::unique_ptr<hostlink::CLinkClient> link;
    CCommMRV* client = nullptr; // whose interface the link reads into
};

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

using Clock = std::chrono::steady_clock;
/// When the server stops waiting for the Set Object being handled; the
/// clock's end while none is.
std::atomic<Clock::rep> g_setObjectAnswerBy{Clock::time_point::max().time_since_epoch().count()};

/// The answer's share of the server's deadline: what is left is the
/// journey back, so that no answer the server gave up on is still made.
Clock::duration AnswerWait()
{
    // The reserve is a quarter of the deadline, at most one second. A deadline of 60000 ms leaves
    // 59 s for the answer; one of 2000 ms reserves 500 ms and leaves 1.5 s. The two rules meet at
    // 4 s.
    const auto deadline = std::chrono::milliseconds(CommServerModule::Settings().requestDeadline);
    return deadline - std::min<Clock::duration>(std::chrono::seconds(1), deadline / 4);
}

/// The arguments of a notification, and the handler's result.
template <class... Arguments> struct ArgumentRecord
{
    std::tuple<Arguments...> arguments;
    bool result = false;
};

// The cast is unchecked: the template arguments must be exactly those of the record the sender
// packed, in the same order.
template <class... Arguments> ArgumentRecord<Arguments...>& RecordOf(WPARAM argument)
{
    return *reinterpret_cast<ArgumentRecord<Arguments...>*>(argument);
}

/// The live instance, or null: the window's own messages while no
/// instance lives (its destruction) make none.
CCommMRV* LiveInstance()
{
    // The lock covers the read of the pointer only, so a handler that is running may call
    // instance() itself without deadlocking.
    std::lock_guard<std::mutex> lock(g_instanceLock);
    return g_instance;
}

LRESULT CALLBACK DispatchWindowProcedure(HWND window, UINT message, WPARAM argument, LPARAM second)
{
    constexpr UINT kNonClientCreate = 129;
    // CreateWindowExA and DestroyWindow call this procedure too, so it must cope with finding no
    // live object. The create message then still needs a nonzero answer, or the window would not
    // be made.
    if (CCommMRV* live = LiveInstance())
        return live->on_dispatch_message(window, message, argument, second);
    return message == kNonClientCreate ? 1 : 0;
}

/// Hands a record to the live instance's window: sent to the GUI thread,
/// or run here.
template <class Record> bool Forward(UINT message, Record& record, bool onGuiThread)
{
    CCommMRV* target = CCommMRV::instance();
    const WPARAM argument = reinterpret_cast<WPARAM>(&record);
    // SendMessageA returns only after the procedure has handled the message, so the record and the
    // pointers in it outlive their use; a posted message would outlast them. If no handler runs,
    // the result keeps its initial false.
    if (onGuiThread)
        SendMessageA(target->DispatchWindow(), message, argument, 0);
    else
        DispatchWindowProcedure(target->DispatchWindow(), message, argument, 0);
    return record.result;
}

using GetObjectListRecord = ArgumentRecord<comm::CSceneObjectNode*>;
using GetObjectRecord = ArgumentRecord<const comm::CNameList*, comm::CSceneObjectNode*, bool,
                                       std::int32_t, std::int32_t>;
using SetObjectRecord = ArgumentRecord<const comm::CSceneObjectNode*, const comm::CNameList*, bool>;
using RemoveObjectRecord = ArgumentRecord<const comm::CNameList*>;
using ZBufferRecord = ArgumentRecord<const comm::CClientRenderParams*, comm::CZBuffer*>;
using ABufferRecord = ArgumentRecord<const comm::CClientRenderParams*, comm::CABuffer*>;
using ShadowRecord =
    ArgumentRecord<const comm::CClientRenderParams*, std::vector<comm::CShadowProjParamSet>*>;
using AnimationRecord = ArgumentRecord<const comm::CSceneObjectNode*>;
} // namespace

LRESULT CCommMRVHandlers::on_dispatch_message(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

CCommMRV::CCommMRV()
{
    {
        // Comes before the window is made, because CreateWindowExA already sends messages to the
        // procedure. During this constructor those reach CCommMRV's own message handler, even when
        // a derived object is being built.
        std::lock_guard<std::mutex> lock(g_instanceLock);
        g_instance = this;
    }
    MRV_LOG("CCommMRV()");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DispatchWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    // The style lacks WS_VISIBLE, so the window never shows. It belongs to the calling thread,
    // which must keep taking messages, or a reader waiting in SendMessageA is never answered.
    m_window = CreateWindowExA(0, kWindowClass, kWindowName, 0, 0, 0, 0, 0, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
}

CCommMRV::~CCommMRV()
{
    MRV_LOG("~CCommMRV()");
    {
        // The pair that reads into this object ends with it.
        Connection& c = TheConnection();
        std::lock_guard<std::mutex> lock(c.lock);
        // A connection that reads into another client object is left alone.
        if (c.client == this)
        {
            c.link.reset();
            c.client = nullptr;
        }
    }
    {
        // Cleared before DestroyWindow, whose messages must not be run on an object that is going
        // away. If a newer object has become the live one, it stays so.
        std::lock_guard<std::mutex> lock(g_instanceLock);
        if (g_instance == this)
            g_instance = nullptr;
    }
    // A window can be destroyed only by the thread that made it, so the object must be destroyed
    // on the thread that constructed it.
    if (m_window && !DestroyWindow(m_window))
        MRV_LOG("Comm_Disp_Window Destroy failed!");
    // Follows DestroyWindow because a class cannot be unregistered while a window of it exists.
    UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
}

CCommMRV* CCommMRV::instance()
{
    // Held across both the test and the making, so two threads that find no live object cannot
    // each make one.
    std::lock_guard<std::mutex> making(g_defaultLock);
    if (CCommMRV* live = LiveInstance())
        return live;
    g_default = std::make_unique<CCommMRV>();
    return g_default.get();
}

void CCommMRV::ReleaseDefault()
{
    // Ends the validity of pointers to that object which instance() has handed out. Without such
    // an object this does nothing.
    g_default.reset();
}

// Each case must cast to the record type that the On... method sending the same message packs;
// change the two together. The handler's answer travels in the record, so the returned 0 says
// nothing about success.
LRESULT CCommMRV::on_dispatch_message(HWND window, UINT message, WPARAM argument, LPARAM second)
{
    constexpr UINT kNonClientCreate = 129;
    switch (message)
    {
    case kNonClientCreate:
        return 1;
    case kGetObjectListMessage:
    {
        auto& r = RecordOf<comm::CSceneObjectNode*>(argument);
        r.result = answer_get_object_list(*std::get<0>(r.arguments));
        return 0;
    }
    case kGetObjectMessage:
    {
        auto& r = *reinterpret_cast<GetObjectRecord*>(argument);
        auto& [names, node, children, first, last] = r.arguments;
        r.result = answer_get_object(*names, *node, children, first, last);
        return 0;
    }
    case kSetObjectMessage:
    {
        auto& r = *reinterpret_cast<SetObjectRecord*>(argument);
        auto& [node, names, create] = r.arguments;
        r.result = answer_set_object(*node, *names, create);
        return 0;
    }
    case kRemoveObjectMessage:
    {
        auto& r = *reinterpret_cast<RemoveObjectRecord*>(argument);
        r.result = answer_remove_object(*std::get<0>(r.arguments));
        return 0;
    }
    case kRenderZBufferMessage:
    {
        auto& r = *reinterpret_cast<ZBufferRecord*>(argument);
        r.result = answer_render_zbuffer(*std::get<0>(r.arguments), *std::get<1>(r.arguments));
        return 0;
    }
    case kRenderABufferMessage:
    {
        auto& r = *reinterpret_cast<ABufferRecord*>(argument);
        r.result = answer_render_abuffer(*std::get<0>(r.arguments), *std::get<1>(r.arguments));
        return 0;
    }
    case kRenderShadowMessage:
    {
        auto& r = *reinterpret_cast<ShadowRecord*>(argument);
        r.result = answer_render_shadow(*std::get<0>(r.arguments), *std::get<1>(r.arguments));
        return 0;
    }
    case kSetAnimationMessage:
    {
        auto& r = *reinterpret_cast<AnimationRecord*>(argument);
        r.result = answer_set_animation(*std::get<0>(r.arguments));
        return 0;
    }
    default:
        return 0;
    }
}

bool CCommMRV::AnswerStillWanted()
{
    // Compares ticks of the steady clock, so a change of the system time does not matter. The
    // resting value is the clock's end, which makes the comparison true between requests.
    return Clock::now().time_since_epoch().count() < g_setObjectAnswerBy;
}

std::string CCommMRV::ComputerName() const
{
    return hostlink::MachineName();
}

bool CCommMRV::OnGetObjectList(comm::CSceneObjectNode& root)
{
    // The record holds the address of the caller's node, so the handler fills that node directly.
    GetObjectListRecord record{{&root}};
    return Forward(kGetObjectListMessage, record, true);
}

bool CCommMRV::OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                           bool includeChildren, std::int32_t firstFrame, std::int32_t lastFrame)
{
    GetObjectRecord record{{&names, &node, includeChildren, firstFrame, lastFrame}};
    return Forward(kGetObjectMessage, record, true);
}

bool CCommMRV::OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                           bool create)
{
    SetObjectRecord record{{&node, &names, create}};
    // Set before the message is sent, so time spent waiting for the GUI thread counts too. With a
    // deadline of 60 s, a request taken at second 100 is wanted until second 159.
    g_setObjectAnswerBy = (Clock::now() + AnswerWait()).time_since_epoch().count();
    const bool result = Forward(kSetObjectMessage, record, true);
    g_setObjectAnswerBy = Clock::time_point::max().time_since_epoch().count();
    return result;
}

bool CCommMRV::OnRemoveObject(const comm::CNameList& names)
{
    RemoveObjectRecord record{{&names}};
    return Forward(kRemoveObjectMessage, record, true);
}

bool CCommMRV::OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer)
{
    ZBufferRecord record{{&params, &buffer}};
    return Forward(kRenderZBufferMessage, record, false);
}

bool CCommMRV::OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer)
{
    ABufferRecord record{{&params, &buffer}};
    return Forward(kRenderABufferMessage, record, false);
}

bool CCommMRV::OnRenderShadow(const comm::CClientRenderParams& params,
                              std::vector<comm::CShadowProjParamSet>& sets)
{
    ShadowRecord record{{&params, &sets}};
    return Forward(kRenderShadowMessage, record, false);
}

bool CCommMRV::OnGetRenderType(std::int32_t& renderType)
{
    // Answered on the spot from a constant; no window message or handler takes part.
    renderType = comm::kAllLightsPerRequest;
    return true;
}

void CCommMRV::OnSetAnimation(const comm::CSceneObjectNode& node)
{
    AnimationRecord record{{&node}};
    // The handler's result is dropped, since this notification returns nothing.
    Forward(kSetAnimationMessage, record, true);
}

bool CCommMRV::Connect(const std::string& host, int port,
                       const hostlink::CLinkClient::Deadlines& deadlines)
{
    Connection& c = TheConnection();
    std::lock_guard<std::mutex> lock(c.lock);
    // An earlier link is told to disconnect before its replacement is built.
    if (c.link)
        c.link->Disconnect();
    c.client = instance();
    c.link = std::make_unique<hostlink::CLinkClient>(*c.client);
    // Given before connecting, so that the waits of Connect follow them as well. If Connect then
    // returns false or throws, the new link stays in place and later requests go to it.
    c.link->SetDeadlines(deadlines);
    return c.link->Connect(host, port);
}

namespace
{
// Runs one request on the link under the connection's lock. Without a link the answer is false and
// the call is not made. Exceptions of the call pass through to the caller.
template <class Call> bool OnConnection(Call call)
{
    Connection& c = TheConnection();
    std::lock_guard<std::mutex> lock(c.lock);
    return c.link && call(*c.link);
}
} // namespace

bool CCommMRV::CreateSession(const std::string& session, const std::string& password)
{
    return OnConnection([&](hostlink::CLinkClient& l)
                        { return l.CreateSession(session, password); });
}

bool CCommMRV::AttachClient(const std::string& session, const std::string& password,
                            const std::string& uid)
{
    return OnConnection([&](hostlink::CLinkClient& l)
                        { return l.AttachClient(session, password, uid); });
}

bool CCommMRV::DetachClient()
{
    return OnConnection([](hostlink::CLinkClient& l) { return l.DetachClient(); });
}

bool CCommMRV::DetachUI()
{
    return OnConnection([](hostlink::CLinkClient& l) { return l.DetachUI(); });
}

bool CCommMRV::Disconnect()
{
    Connection& c = TheConnection();
    std::lock_guard<std::mutex> lock(c.lock);
    // Having no link counts as success, so a second Disconnect in a row returns true. The link is
    // dropped even when its own Disconnect reports failure.
    const bool result = !c.link || c.link->Disconnect();
    c.link.reset();
    c.client = nullptr;
    return result;
}

bool CCommMRV::SendCommand(std::int32_t code, const comm::CStreamable& message)
{
    Connection& c = TheConnection();
    std::lock_guard<std::mutex> lock(c.lock);
    // Unlike the requests made through OnConnection, a failed sending is turned into a log line
    // and false, so callers such as send_key_frame need only test the result.
    try
    {
        return c.link && c.link->Send(code, {message});
    }
    catch (const std::exception& e)
    {
        MRV_LOG("sending %d failed: %s", int(code), e.what());
        return false;
    }
}

hostlink::CClientState CCommMRV::State()
{
    Connection& c = TheConnection();
    std::lock_guard<std::mutex> lock(c.lock);
    // The returned state is built before the guard lets go of the lock, so it belongs to one
    // moment of the link.
    return c.link ? c.link->State() : hostlink::CClientState();
}

/*
 * Links two processes through hidden windows, registered window messages and a named file mapping.
 * Connect broadcasts this side's window; OnCommunication on both ends pairs them, then
 * PrepareDataExchange and OnCopyData open the mapping and signal m_ExchangeReady. After that a
 * sender takes the stream from ExchangeForWriting, writes its payload and sends or posts a code,
 * which the partner's WindowProc passes through Dispatch and Route to a virtual receiver. One
 * process-wide gate serialises dispatches, and a command that times out drops the partner.
 */
#include "hostlink/mix/MRV_Interface.h"

#include "hostlink/mix/MixLog.h"

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace mix
{
namespace
{
/// The window's extra bytes hold the link object.
constexpr int kObjectSlot = 0;
/// Background brush of the link window's class.
constexpr int kLinkBackground = 5;

// Both ids stay 0 until RegisterLinkClass succeeds and go back to 0 when the class is
// unregistered, so 0 means that the link is not registered.
UINT g_Communication = 0;
UINT g_Work = 0;
/// Whether this copy of the link registered the window class.
bool g_OwnClass = false;

// Guards the two message ids and g_OwnClass while the class is registered or unregistered. The
// static is built on first use, so it exists even for a link object constructed during static
// initialisation.
std::mutex& ClassLock()
{
    static std::mutex lock;
    return lock;
}

/// Every dispatch of the process, one at a time; a dispatch may come
/// within one on its own thread. Built on a plain mutex and a condition:
/// the thread sanitizer does not see the lock a timed wait of the
/// library's timed mutexes takes (pthread_mutex_clocklock), and would
/// report every unlock of it.
class DispatchGate
{
public:
    // Waits until the gate is free or already belongs to the calling thread, and returns false
    // after the deadline. A nested dispatch on the owning thread only raises the depth: 0, 1, 2 on
    // the way in and 2, 1, 0 on the way out.
    bool Enter(std::chrono::milliseconds deadline)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const std::thread::id self = std::this_thread::get_id();
        if (!m_free.wait_for(lock, deadline, [&] { return m_depth == 0 || m_owner == self; }))
            return false;
        m_owner = self;
        ++m_depth;
        return true;
    }
    // Must be called once for each successful Enter, on the same thread. The owner is cleared only
    // when the depth reaches 0; a waiter woken earlier finds its condition still false and waits
    // on.
    void Leave()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (--m_depth == 0)
                m_owner = std::thread::id();
        }
        m_free.notify_one();
    }
    bool Busy()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_depth > 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int m_depth = 0;
};

// One gate for the process, shared by all link objects, so two links in the same process do not
// run their receivers at the same time.
DispatchGate& DispatchLock()
{
    static DispatchGate gate;
    return gate;
}

/// Inside the gate while it lives.
class InsideGate
{
public:
    explicit InsideGate(std::chrono::milliseconds deadline)
        : m_inside(DispatchLock().Enter(deadline))
    {
    }
    ~InsideGate()
    {
        // A failed Enter did not raise the depth, so leaving here without the test would release
        // another thread's hold.
        if (m_inside)
            DispatchLock().Leave();
    }
    InsideGate(const InsideGate&) = delete;
    InsideGate& operator=(const InsideGate&) = delete;
    explicit operator bool() const { return m_inside; }

private:
    bool m_inside;
};

// Both ends derive the mutex name from the mapping name, so only the mapping name has to travel to
// the partner.
std::string MutexName(const char* mappingName)
{
    return std::string(mappingName) + kMutexSuffix;
}

void ErrorBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

// Carries a float through an integer message parameter without converting its value: 1.0f travels
// as 0x3F800000, and BitsFloat turns it back into 1.0f. Copying the bytes avoids the undefined
// behaviour of a pointer cast.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

bool MRV_Interface::RegisterLinkClass()
{
    std::lock_guard<std::mutex> g(ClassLock());
    if (g_Communication && g_Work)
        return true;
    // Windows returns the same id for the same string in every process of the session, which is
    // how both ends agree on these messages without exchanging numbers.
    g_Communication = RegisterWindowMessageA(kCommunicationMessage);
    g_Work = RegisterWindowMessageA(kWorkMessage);
    // Another copy of the link in the process may have registered it.
    WNDCLASSA known{};
    // g_OwnClass stays false on this path, so UnregisterLinkClass leaves a class alone that this
    // copy did not register.
    if (GetClassInfoA(GetModuleHandleA(nullptr), kLinkWindowClass, &known))
        return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MRV_Interface::WindowProc;
    // Reserves room for one pointer in each window, 8 bytes in a 64-bit build. WindowProc keeps
    // the link object there.
    wc.cbWndExtra = int(sizeof(LONG_PTR));
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(LONG_PTR(kLinkBackground));
    wc.lpszClassName = kLinkWindowClass;
    g_OwnClass = RegisterClassA(&wc) != 0;
    // Clearing the ids makes the next call try again instead of taking the early return above.
    if (!g_OwnClass)
        g_Communication = g_Work = 0;
    return g_OwnClass;
}

void MRV_Interface::UnregisterLinkClass()
{
    // Windows refuses to unregister a class that still has windows, so the link objects have to be
    // destroyed first. A later RegisterLinkClass starts afresh, because the ids are 0 again.
    std::lock_guard<std::mutex> g(ClassLock());
    if (g_OwnClass)
        UnregisterClassA(kLinkWindowClass, GetModuleHandleA(nullptr));
    g_OwnClass = false;
    g_Communication = g_Work = 0;
}

// Registers on demand, so the id can be asked for before a link object exists. The result is 0
// when the class could not be registered.
UINT MRV_Interface::CommunicationMessage()
{
    RegisterLinkClass();
    return g_Communication;
}

UINT MRV_Interface::WorkMessage()
{
    RegisterLinkClass();
    return g_Work;
}

MRV_Interface::MRV_Interface()
{
    RegisterLinkClass();
}

// Has to run on the thread that created the link window, since DestroyWindow works only there. A
// partner that is still connected is told before the window goes.
MRV_Interface::~MRV_Interface()
{
    if (m_Partner)
        MRV_Interface::CancelConnection();
    if (m_Own)
    {
        // Messages that arrive during DestroyWindow then find no object and go to DefWindowProcA,
        // not to a half-destroyed link.
        SetWindowLongPtrA(m_Own, kObjectSlot, 0);
        DestroyWindow(m_Own);
    }
    if (m_ExchangeMutex)
        CloseHandle(m_ExchangeMutex);
    if (m_ExchangeReady)
        CloseHandle(m_ExchangeReady);
}

bool MRV_Interface::CreateLinkWindow()
{
    if (!RegisterLinkClass())
        return false;
    // The window has no visible style and no parent. It is a top-level window and not a
    // message-only one, because message-only windows do not receive the broadcast that Connect
    // uses. The last argument hands the object to WM_CREATE in WindowProc.
    m_Own = CreateWindowExA(0, kLinkWindowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    return m_Own != nullptr;
}

LRESULT CALLBACK MRV_Interface::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, kObjectSlot, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return 0;
    }
    // Null for messages that come before WM_CREATE, such as WM_NCCREATE, and after the destructor
    // has cleared the slot; those fall through to the default procedure.
    auto* self = reinterpret_cast<MRV_Interface*>(GetWindowLongPtrA(hwnd, kObjectSlot));
    // The test for a nonzero message keeps WM_NULL, which is 0, from matching an id that is 0
    // because nothing is registered.
    if (self && message == g_Communication && message)
        return self->OnCommunication(wParam, lParam);
    if (self && message == g_Work && message)
        return LRESULT(self->Dispatch(std::uint32_t(wParam), lParam));
    if (self && message == WM_COPYDATA)
        return self->OnCopyData(reinterpret_cast<const void*>(lParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- sending ----------------------------------------------------------------------------

UINT MRV_Interface::SendFlags() const
{
    return SMTO_BLOCK;
}

// Returns 0 both for a partner that answered 0 and for a failed delivery. A caller that must tell
// them apart checks m_Partner or m_DataStream afterwards.
std::uint32_t MRV_Interface::Send(std::uint32_t code, LPARAM lParam)
{
    if (!m_Partner)
        return 0;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(m_Partner, g_Work, WPARAM(code), lParam, SendFlags(), m_Deadline,
                             &answer))
    {
        MIX_LOG(kLogMix, "MRV_SendMessage failed");
        std::fputs("MRV_SendMessage failed\n", stderr);
        // The virtual call lets a subclass react to the loss. The default receiver frees
        // m_DataStream, so a stream pointer taken before Send may no longer be used until the
        // member has been tested.
        OnCancelConnection();
        return 0;
    }
    std::this_thread::yield();
    return std::uint32_t(answer);
}

// Returns at once with no answer, and without a partner does nothing. Unlike Send, a failure here
// does not drop the connection.
void MRV_Interface::Post(std::uint32_t code, LPARAM lParam)
{
    if (m_Partner)
        PostMessageA(m_Partner, g_Work, WPARAM(code), lParam);
}

FileMapStream* MRV_Interface::ExchangeForWriting()
{
    // The event is manual-reset: once the mapping is open it stays set, and later writers pass
    // without waiting.
    if (!m_ExchangeReady || WaitForSingleObject(m_ExchangeReady, m_Deadline) != WAIT_OBJECT_0)
    {
        MIX_LOG(kLogMix, "the data exchange did not open in time");
        return nullptr;
    }
    // DropConnection does not reset the event, so a passed wait alone does not prove that the
    // stream and the partner still exist.
    if (!m_DataStream || !m_Partner)
        return nullptr;
    m_DataStream->Seek(0, 0);
    m_DataStream->ClearFailed();
    return m_DataStream.get();
}

// Returns false only when the payload did not fit, in which case nothing is sent. The partner's
// reply comes back through `answer`; true does not mean that the partner accepted the command.
bool MRV_Interface::SendWritten(FileMapStream& stream, std::uint32_t code, LPARAM lParam,
                                std::uint32_t* answer)
{
    if (stream.Failed())
    {
        MIX_LOG(kLogMix, "%s : the payload does not fit the data exchange", CodeName(code));
        return false;
    }
    // Nothing touches the stream after Send, since a timeout inside it can free the stream.
    stream.Seek(0, 0);
    const std::uint32_t a = Send(code, lParam);
    if (answer)
        *answer = a;
    return true;
}

std::uint32_t MRV_Interface::WriteRequestId(FileMapStream& stream)
{
    // The counter wraps: after 0xFFFFFFFF the increment gives 0, which is skipped, and the next id
    // is 1.
    std::uint32_t id = ++m_LastRequestId;
    if (id == 0) // 0 names no request
        id = ++m_LastRequestId;
    stream.Seek(0, 0);
    stream.WriteInt32(std::int32_t(id));
    return id;
}

// Detects an answer that a slow partner wrote for an earlier request. If request 8 is waiting and
// the exchange begins with 7, the answer is dropped. On success the stream stands just after the
// id.
bool MRV_Interface::AnswerIsFor(FileMapStream& stream, std::uint32_t id, std::uint32_t code)
{
    std::int32_t answered = 0;
    stream.Seek(0, 0);
    stream.ClearFailed();
    if (stream.ReadInt32(answered) && std::uint32_t(answered) == id)
        return true;
    MIX_LOG(kLogMix, "%s : the answer is not that of request %u but of %u: dropped", CodeName(code),
            unsigned(id), unsigned(answered));
    return false;
}

void MRV_Interface::SendUser()
{
    MIX_LOG(kLogMix, "MRV_Interface::SendUser");
    Post(MIX_USER, 0);
}

void MRV_Interface::SendOK()
{
    MIX_LOG(kLogMix, "MRV_Interface::SendOK");
    Post(MIX_OK, 0);
}

template <class Info>
bool MRV_Interface::PostRenderRequest(const MXC_RenderData& data, const Info* image)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    // A missing image still writes a default-constructed record, so the payload has the same order
    // of records with or without an image.
    const Info none;
    data.WriteTo(*s);
    (image ? *image : none).WriteTo(*s);
    if (s->Failed())
        return false;
    s->Seek(0, 0);
    // Posted, not sent: the caller is not blocked during the render and the receiver's return
    // value is not seen. The result comes back as a command of its own, MIX_AFTER_RENDER.
    Post(MIX_BEFORE_RENDER, 0);
    return true;
}

bool MRV_Interface::BeforeRender(const MXC_RenderData& data, const ABuffer_Info* image)
{
    MIX_LOG(kLogMix, "MRV_Interface::BeforeRender(ABuffer)");
    return PostRenderRequest(data, image);
}

bool MRV_Interface::BeforeRender(const MXC_RenderData& data, const ZBuffer_Info* image)
{
    MIX_LOG(kLogMix, "MRV_Interface::BeforeRender(ZBuffer)");
    return PostRenderRequest(data, image);
}

bool MRV_Interface::AfterRender(int result)
{
    MIX_LOG(kLogMix, "MRV_Interface::AfterRender %d", result);
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    s->WriteInt32(result);
    return SendWritten(*s, MIX_AFTER_RENDER, 0);
}

void MRV_Interface::TimeChanged(int frame)
{
    MIX_LOG(kLogMix, "MRV_Interface::TimeChanged %d", frame);
    Send(MIX_TIME_CHANGED, LPARAM(frame));
}

void MRV_Interface::CancelRender()
{
    Post(MIX_CANCEL_RENDER, 0);
}

void MRV_Interface::Render()
{
    Post(MIX_RENDER, 0);
}

bool MRV_Interface::SendObjectC(const MIX_Object& record)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    record.WriteTo(*s);
    return SendWritten(*s, MIX_OBJECT_C, 0);
}

void MRV_Interface::SendZBuffer()
{
    Post(MIX_SEND_ZBUFFER, 0);
}

bool MRV_Interface::SendUserData(const void* bytes, std::uint32_t count)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    if (count && count < s->Size())
        s->WriteBlock(bytes, count);
    s->Seek(0, 0);
    Post(MIX_USER, LPARAM(count));
    return !s->Failed();
}

bool MRV_Interface::SetObjectAnim(const MIX_ObjectEntry& entry)
{
    MIX_LOG(kLogMix, "MRV_Interface::SetObjectAnim");
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    const std::uint32_t id = WriteRequestId(*s);
    entry.WriteTo(*s);
    // Starts at 1, the value Dispatch uses for refusal, so an answer that was never filled in does
    // not count as success.
    std::uint32_t answer = 1;
    return SendWritten(*s, MIX_SET_OBJECT_ANIM, LPARAM(id), &answer) && answer == 0;
}

bool MRV_Interface::GetObjectList(int objectType)
{
    MIX_LOG(kLogMix, "MRV_Interface::GetObjectList %d", objectType);
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    const std::uint32_t id = WriteRequestId(*s);
    // The object type takes the message parameter, so the id travels only at the start of the
    // payload. Send also gives 0 when it fails, hence the tests of the partner and the stream;
    // they come before AnswerIsFor because `s` is gone after a drop.
    std::uint32_t answer = 1;
    return SendWritten(*s, MIX_GET_OBJECT_LIST, LPARAM(objectType), &answer) && answer == 0 &&
           m_Partner.load() && m_DataStream && AnswerIsFor(*s, id, MIX_GET_OBJECT_LIST);
}

void MRV_Interface::PercentDone(int step)
{
    // Steps count from 0: step 9 sends 10, step 19 sends 20, and steps 0 to 8 send nothing.
    if ((step + 1) % 10 == 0)
        Send(MIX_PERCENT_DONE, LPARAM(step + 1));
}

bool MRV_Interface::SendObjectF(const MIX_Object& record)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    record.WriteTo(*s);
    std::uint32_t answer = 1;
    return SendWritten(*s, MIX_OBJECT_F, 0, &answer) && answer == 0;
}

bool MRV_Interface::ExportLight(const MIX_Object& record, const char* a, const char* b,
                                std::int32_t value)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    // The receiver gets the raw stream and has to read in this same order: value, record, then the
    // two strings.
    s->WriteInt32(value);
    record.WriteTo(*s);
    s->WriteString(a);
    s->WriteString(b);
    return SendWritten(*s, MIX_EXPORT_LIGHT, 0);
}

void MRV_Interface::DeleteSupportObj()
{
    Post(MIX_DELETE_SUPOBJ, 0);
}

void MRV_Interface::SetPartnerTimeSegment(int first, int last)
{
    MIX_LOG(kLogMix, "MRV_Interface::SetPartnerTimeSegment %d %d", first, last);
    // Both frames travel packed in one 32-bit value, so the command needs no payload in the
    // exchange.
    Send(MIX_SET_TIME_RANGE, LPARAM(PackFrames(first, last)));
}

bool MRV_Interface::GetPartnerTimeSegment(int& first, int& last)
{
    if (!m_Partner)
        return false;
    const std::uint32_t packed = Send(MIX_GET_TIME_RANGE, 0);
    first = FirstOf(packed);
    last = LastOf(packed);
    MIX_LOG(kLogMix, "MRV_Interface::GetPartnerTimeSegment %d %d", first, last);
    // Send drops the partner on a timeout, so a missing partner here means that the two frames
    // came from a failed call and not from an answer.
    return m_Partner != nullptr;
}

void MRV_Interface::SetPartnerSUS(int unit, float scale)
{
    MIX_LOG(kLogMix, "MRV_Interface::SetPartnerSUS %d %f", unit, double(scale));
    // Unit and scale arrive as separate calls of OnSetSUS with apply false; the third command
    // calls it with apply true and no values. The order matters, since a receiver may hold both
    // values until then. Route ignores the parameter of the third command.
    Send(MIX_SET_SUS_UNITS, LPARAM(unit));
    Send(MIX_SET_SUS_SCALE, LPARAM(FloatBits(scale)));
    Send(MIX_SET_SUS, LPARAM(FloatBits(scale)));
}

void MRV_Interface::GetPartnerSUS(int& unit, float& scale)
{
    scale = BitsFloat(Send(MIX_GET_SUS_SCALE, 0));
    unit = int(Send(MIX_GET_SUS_UNITS, 0));
    MIX_LOG(kLogMix, "MRV_Interface::GetPartnerSUS %d %f", unit, double(scale));
}

bool MRV_Interface::LockExchange()
{
    if (!m_ExchangeMutex)
        return false;
    // WAIT_ABANDONED also grants ownership: the previous holder ended without releasing the mutex.
    // Treating it as a failure would leave the mutex held by this thread.
    const DWORD r = WaitForSingleObject(m_ExchangeMutex, m_Deadline);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

// A mutex belongs to a thread, so this must run on the thread whose LockExchange returned true.
void MRV_Interface::UnlockExchange()
{
    if (m_ExchangeMutex)
        ReleaseMutex(m_ExchangeMutex);
}

// ---- connecting -------------------------------------------------------------------------

int MRV_Interface::Connect()
{
    if (!m_Own || !IsWindow(m_Own))
        return 4;
    if (m_Partner)
        return 5;
    // The partner's reply arrives during this call, as a message with lParam 1 to the own window.
    // SMTO_BLOCK is left out so that this thread can handle it while it waits; m_Partner, not the
    // broadcast's result, then shows whether somebody was found.
    SendMessageTimeoutA(HWND_BROADCAST, g_Communication, WPARAM(m_Own), 0, SMTO_ABORTIFHUNG,
                        kBroadcastTimeout, nullptr);
    MIX_LOG(kLogMix, "MRV_Interface::Connect partner = %p", static_cast<void*>(m_Partner.load()));
    return m_Partner ? 0 : 6;
}

LRESULT MRV_Interface::OnCommunication(WPARAM wParam, LPARAM lParam)
{
    const HWND from = reinterpret_cast<HWND>(wParam);
    // The broadcast reaches the sender's own window too, and without this test a link would pair
    // with itself.
    if (from == m_Own)
        return 0;
    // lParam 0 is a search and lParam 1 the reply to it. A link that already has a partner ignores
    // searches, so the first one to ask keeps it.
    if (lParam == 0)
    {
        if (m_Partner || !from)
            return 0;
        // Set before OnPartnerFound so that an overriding receiver already sees the partner. A
        // refusal there takes it back.
        m_Partner = from;
        if (!OnPartnerFound(from))
        {
            m_Partner = nullptr;
            return 0;
        }
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutA(from, g_Communication, WPARAM(m_Own), 1, SMTO_BLOCK, m_Deadline,
                                 &ignored))
        {
            MIX_LOG(kLogMix, "MRV_SendMessage failed");
            // It never heard that it has a partner: it is none, and the next
            // window that looks for one finds this one free.
            m_Partner = nullptr;
            return 0;
        }
        return reinterpret_cast<LRESULT>(m_Own);
    }
    if (lParam == 1 && !m_Partner && from)
    {
        m_Partner = from;
        if (!m_ExchangeReady)
            m_ExchangeReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    return 0;
}

bool MRV_Interface::OnPartnerFound(HWND)
{
    if (m_ExchangeReady)
        CloseHandle(m_ExchangeReady);
    // A fresh, unset event for the new connection: writers wait on it until OnCopyData has opened
    // the mapping.
    m_ExchangeReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_UnknownShown = false;
    return m_ExchangeReady != nullptr;
}

bool MRV_Interface::PrepareDataExchange(const char* mappingName)
{
    if (!m_Partner)
        return false;
    m_DataStream.reset();
    auto stream = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                                  kDataExchangeSize, mappingName);
    if (stream->Create() != FileMapStream::NoError)
    {
        MessageBoxA(nullptr, mappingName, "Error: exchange str", MB_OK | MB_ICONERROR);
        return false;
    }
    m_DataStream = std::move(stream);
    if (m_ExchangeMutex)
        CloseHandle(m_ExchangeMutex);
    // Made before the name goes out, because the partner's OnCopyData opens this mutex by name and
    // refuses the exchange when it does not exist.
    m_ExchangeMutex = CreateMutexA(nullptr, FALSE, MutexName(mappingName).c_str());
    // The block carries the name, its NUL and one more zero.
    const std::size_t length = std::strlen(mappingName);
    std::string block(mappingName, length);
    block.append(2, '\0');
    // The first field carries the size of the mapping and the second the length of the block: a
    // name of 10 characters gives 12 bytes.
    COPYDATASTRUCT cd{kDataExchangeSize, DWORD(length + 2), block.data()};
    DWORD_PTR answer = 1;
    // WM_COPYDATA has to be sent, not posted, since the block is valid only during the call. The
    // partner answers 0 when it opened both the mapping and the mutex.
    if (!SendMessageTimeoutA(m_Partner, WM_COPYDATA, WPARAM(m_Own), reinterpret_cast<LPARAM>(&cd),
                             SMTO_BLOCK, m_Deadline, &answer) ||
        answer != 0)
    {
        ErrorBox("Data exchange not prepared", "Error");
        return false;
    }
    if (m_ExchangeReady)
        SetEvent(m_ExchangeReady);
    return true;
}

LRESULT MRV_Interface::OnCopyData(const void* copyData)
{
    // Dropped first, so a refused offer leaves no stream from an earlier exchange in use.
    m_DataStream.reset();
    const auto* cd = static_cast<const COPYDATASTRUCT*>(copyData);
    const char* name = cd ? static_cast<const char*>(cd->lpData) : nullptr;
    // The name must end inside its block and be one of the link's.
    const bool named =
        name && cd->cbData > 0 && std::memchr(name, 0, cd->cbData) && IsLinkMappingName(name);
    auto stream = named ? std::make_unique<FileMapStream>(nullptr, FileMapStream::OpenShared,
                                                          std::uint32_t(cd->dwData), name)
                        : nullptr;
    // The size arrives in a pointer-sized field but is used as 32 bits. A value such as
    // 0x100000000 would be cut to 0, so it is refused before Create runs.
    if (!stream || cd->dwData == 0 || cd->dwData > 0xFFFFFFFFu ||
        stream->Create() != FileMapStream::NoError)
    {
        ErrorBox("Data exchange stream error", "Error");
        return 1;
    }
    m_DataStream = std::move(stream);
    if (m_ExchangeMutex)
        CloseHandle(m_ExchangeMutex);
    m_ExchangeMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, MutexName(name).c_str());
    if (m_ExchangeMutex && OnDataExchangeOpened())
    {
        // Set last, when stream and mutex are in place and the subclass has agreed; from here on
        // ExchangeForWriting lets writers through.
        if (m_ExchangeReady)
            SetEvent(m_ExchangeReady);
        return 0;
    }
    return 1;
}

// The animation stream and the ready event are kept. Without a partner, Send returns 0 and Post
// does nothing.
void MRV_Interface::DropConnection()
{
    m_Partner = nullptr;
    m_DataStream.reset();
    if (m_ExchangeMutex)
        CloseHandle(m_ExchangeMutex);
    m_ExchangeMutex = nullptr;
}

void MRV_Interface::OnCancelConnection()
{
    MIX_LOG(kLogMix, "MRV_Interface::OnCancelConnection");
    DropConnection();
}

void MRV_Interface::CancelConnection()
{
    // Nothing to wait for while the exchange was never opened.
    if (m_ExchangeReady && m_DataStream)
        WaitForSingleObject(m_ExchangeReady, m_Deadline);
    // Must come before DropConnection, since Post needs the partner's window.
    Post(MIX_CANCEL_CONNECTION, 0);
    DropConnection();
}

bool MRV_Interface::GetObjectAnim(const MIX_ObjectEntry& entry)
{
    FileMapStream* s = ExchangeForWriting();
    if (!s)
        return false;
    const std::uint32_t id = WriteRequestId(*s);
    entry.WriteTo(*s);
    // From here on a failure leaves AnimStream() null, so a caller cannot take an earlier
    // animation for this one.
    m_AnimStream.reset();
    std::uint32_t answer = 1;
    // The stream member is tested before AnswerIsFor because a failed Send frees what `s` points
    // to while it reports the answer 0.
    if (!SendWritten(*s, MIX_GET_OBJECT_ANIM, LPARAM(id), &answer) || answer != 0 ||
        !m_DataStream || !AnswerIsFor(*s, id, MIX_GET_OBJECT_ANIM))
        return false;
    std::int32_t size = 0;
    CString name;
    // AnswerIsFor has read the id, so the size and then the mapping's name follow. The name has to
    // pass the same check as in OnCopyData before anything is opened.
    if (!s->ReadInt32(size) || !s->ReadString(name) || size <= 0 || !IsLinkMappingName(name.get()))
    {
        ErrorBox("Animation stream creation error", "Error");
        return false;
    }
    auto stream = std::make_unique<FileMapStream>(nullptr, FileMapStream::OpenShared,
                                                  std::uint32_t(size), name.get());
    if (stream->Create() != FileMapStream::NoError)
    {
        ErrorBox("Animation stream creation error", "Error");
        return false;
    }
    m_AnimStream = std::move(stream);
    return true;
}

// ---- dispatching ------------------------------------------------------------------------

bool MRV_Interface::AnsweringPartner()
{
    return DispatchLock().Busy();
}

// Returns 1 when the command is refused: the gate stayed busy, no exchange is open, or the payload
// belongs to another request. Senders that ask for an answer count only 0 as success.
LRESULT MRV_Interface::Dispatch(std::uint32_t code, LPARAM lParam)
{
    const InsideGate inside{std::chrono::milliseconds(m_Deadline)};
    if (!inside)
    {
        MIX_LOG(kLogMix, "the dispatcher stayed busy: %X not handled", code);
        return 1;
    }
    if (!m_DataStream)
        return 1;
    FileMapStream& s = *m_DataStream;
    switch (code)
    {
    case MIX_BEFORE_RENDER:
    case MIX_AFTER_RENDER:
    case MIX_GET_OBJECT_LIST:
    case MIX_GET_OBJECT_ANIM:
    case MIX_EXPORT_LIGHT:
    case MIX_SET_OBJECT_ANIM:
    case MIX_SET_ABUFFER_LINE:
        // These receivers read their payload from the start. Clearing the failure mark keeps an
        // earlier failed read or write from spoiling this one.
        s.Seek(0, 0);
        s.ClearFailed();
        break;
    default:
        break;
    }
    const char* name = CodeName(code);
    if (name)
        MIX_LOG(kLogMix, "%s : %d", name, int(lParam));
    // The request's id, and its payload after it. A payload whose id is
    // not the one the command names was overwritten by a late answer.
    std::int32_t id = 0;
    if (CarriesRequestId(code))
    {
        // For the list request the parameter is the object type, so its id cannot be compared
        // here; it is only read and later written back. The detour over an unsigned type keeps ids
        // from 0x80000000 up from being sign-extended in a 64-bit LPARAM.
        if (!s.ReadInt32(id) ||
            (code != MIX_GET_OBJECT_LIST && LPARAM(std::uint32_t(id)) != lParam))
        {
            MIX_LOG(kLogMix, "%s : the payload is not that of request %d: refused", name,
                    int(lParam));
            return 1;
        }
    }
    LRESULT answer = 0;
    try
    {
        answer = Route(code, lParam, s);
    }
    catch (...)
    {
        // An exception must not escape from a window procedure into the system's code, so it ends
        // here and the command's own parameter becomes the answer.
        MIX_LOG(kLogMix, "ERROR! MIX MESSAGE(%X) PROCESSING throws exception", code);
        return lParam;
    }
    // The answer in the exchange goes with its request's id.
    if ((code == MIX_GET_OBJECT_LIST || code == MIX_GET_OBJECT_ANIM) && answer == 0 && m_DataStream)
    {
        // Uses the member, not `s`, because the receiver may have dropped the connection and freed
        // the stream. The id occupies the start of the exchange, so a receiver has to place its
        // answer after it.
        m_DataStream->Seek(0, 0);
        m_DataStream->ClearFailed();
        m_DataStream->WriteInt32(id);
    }
    MIX_LOG(kLogMix, "MIX MESSAGE PROCESSING COMPLETE");
    return answer;
}

// Receivers that return a value decide the answer themselves; the others are answered with 0.
// Packed frames and a scale's float bits also travel back in the answer, without the exchange.
LRESULT MRV_Interface::Route(std::uint32_t code, LPARAM lParam, FileMapStream& s)
{
    const int arg = int(lParam);
    switch (code)
    {
    case MIX_ERROR:
        OnError(lParam);
        break;
    case MIX_BEFORE_RENDER:
        return OnBeforeRender(s);
    case MIX_AFTER_RENDER:
        OnAfterRender(s);
        break;
    case MIX_CANCEL_RENDER:
        OnCancelRender();
        break;
    case MIX_RENDER:
        OnRender();
        break;
    case MIX_GET_OBJECT_LIST:
        return OnGetObjectList(arg);
    case MIX_GET_OBJECT_ANIM:
        return OnGetObjectAnim(s);
    case MIX_SEND_ZBUFFER:
        OnSendZBuffer();
        break;
    case MIX_OK:
        OnConnectioOK();
        break;
    case MIX_PERCENT_DONE:
        OnPercentDone(arg);
        break;
    case MIX_EXPORT_LIGHT:
        OnExportLight(s);
        break;
    case MIX_DELETE_SUPOBJ:
        OnDeleteSupportObj();
        break;
    case MIX_TIME_CHANGED:
        OnTimeChanged(arg);
        break;
    case MIX_GET_TIME_RANGE:
    {
        int first = 0, last = 0;
        OnGetTimeRange(first, last);
        return LRESULT(PackFrames(first, last));
    }
    case MIX_SET_TIME_RANGE:
        OnSetTimeRange(FirstOf(std::uint32_t(lParam)), LastOf(std::uint32_t(lParam)));
        break;
    case MIX_USER:
    {
        // The bytes are handed over in place, as far as one view holds
        // them.
        s.Seek(0, 0);
        // BytesAt gives null when the count does not fit, so OnUser is not called with bytes it
        // could not read. The pointer refers to the shared mapping itself, and a later payload
        // overwrites it.
        if (const unsigned char* bytes = s.BytesAt(std::uint32_t(lParam)))
            OnUser(bytes, std::uint32_t(lParam));
        else
            MIX_LOG(kLogMix, "MIX_USER : %u bytes do not fit the data exchange's view",
                    unsigned(lParam));
        break;
    }
    case MIX_SET_OBJECT_ANIM:
        return OnSetObjectAnim(s);
    case MIX_SET_ABUFFER_LINE:
        OnSetABufferLine(s);
        break;
    case MIX_GET_ABUFFER_LINE:
        OnGetABufferLine(arg);
        break;
    case MIX_GET_SUS:
        OnGetSUS(nullptr, nullptr, true);
        break;
    case MIX_SET_SUS:
        OnSetSUS(nullptr, nullptr, true);
        break;
    case MIX_GET_SUS_UNITS:
    {
        int unit = 0;
        // A null pointer means that this value is not asked for. The default receiver writes
        // nothing, so the answer is then 0.
        OnGetSUS(&unit, nullptr, false);
        return LRESULT(std::uint32_t(unit));
    }
    case MIX_GET_SUS_SCALE:
    {
        float scale = 0.0f;
        OnGetSUS(nullptr, &scale, false);
        return LRESULT(FloatBits(scale));
    }
    case MIX_SET_SUS_UNITS:
        // The pointer refers to a local variable, so a receiver has to copy the value before it
        // returns.
        OnSetSUS(&arg, nullptr, false);
        break;
    case MIX_SET_SUS_SCALE:
    {
        const float scale = BitsFloat(std::uint32_t(lParam));
        OnSetSUS(nullptr, &scale, false);
        break;
    }
    case MIX_CANCEL_CONNECTION:
        OnCancelConnection();
        break;
    default:
        MIX_LOG(kLogMix, "UNKNOWN_MESSAGE : %d, %d", int(code), int(lParam));
        OnUnknownMessage(code, lParam);
        break;
    }
    return 0;
}

// ---- default receivers --------------------------------------------------------------

void MRV_Interface::OnUnknownMessage(std::uint32_t code, LPARAM lParam)
{
    char text[128];
    std::snprintf(text, sizeof text, "message = %0X(%d), code = %0X(%d)", code, int(code),
                  unsigned(lParam), int(lParam));
    MIX_LOG(kLogMix, "%s", text);
    if (m_UnknownShown)
        return;
    // Set before the box opens: a message box runs its own message loop, and another unknown
    // command handled in it would otherwise open a second box. OnPartnerFound clears the mark.
    m_UnknownShown = true;
    MessageBoxA(nullptr, text, "Morvane Pro", MB_OK | MB_ICONWARNING);
}

void MRV_Interface::OnError(LPARAM)
{
    MessageBoxA(nullptr, "MIX Message Error", "Error", MB_OK);
}

int MRV_Interface::OnBeforeRender(FileMapStream&)
{
    return 0;
}

void MRV_Interface::OnAfterRender(FileMapStream&) {}

// The default answer 1 is a refusal, so GetObjectList on the asking side returns false. A side
// that offers lists overrides this and returns 0.
int MRV_Interface::OnGetObjectList(int objectType)
{
    MIX_LOG(kLogMix,
            "error: MRV_Interface::OnGetObjectList(int ObjType) where ObjType=%d  not implemented "
            "return 1;",
            objectType);
    return 1;
}

int MRV_Interface::OnGetObjectAnim(FileMapStream&)
{
    MIX_LOG(kLogMix, "error: MRV_Interface::OnGetObjectAnim not implemented return 1;");
    return 1;
}

int MRV_Interface::OnSetObjectAnim(FileMapStream&)
{
    MIX_LOG(kLogMix, "error: MRV_Interface::OnSetObjectAnim not implemented return 1;");
    return 1;
}

void MRV_Interface::OnPercentDone(int) {}
void MRV_Interface::OnExportLight(FileMapStream&) {}
void MRV_Interface::OnTimeChanged(int) {}
void MRV_Interface::OnSetTimeRange(int, int) {}
// Leaves both values as they are, so Route answers with the range 0 to 0 unless a subclass fills
// them in.
void MRV_Interface::OnGetTimeRange(int&, int&) {}
void MRV_Interface::OnSetSUS(const int*, const float*, bool) {}
void MRV_Interface::OnGetSUS(int*, float*, bool) {}
void MRV_Interface::OnGetABufferLine(int) {}
void MRV_Interface::OnSetABufferLine(FileMapStream&) {}
void MRV_Interface::OnUser(const void*, std::uint32_t) {}
} // namespace mix

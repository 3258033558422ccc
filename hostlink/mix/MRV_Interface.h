// MRV_Interface: the link class of both ends of the 3ds Max link. It owns
// the side's hidden link window, finds the partner's window by a broadcast,
// sends the commands, and dispatches the partner's commands to its
// handlers. Payloads lie in the data-exchange mapping, always from offset 0.
//
// Every wait on the partner has a deadline (`SetDeadline`): a sent command
// that is not answered in time, or a data exchange that does not open in
// time, drops the partner (`OnCancelConnection`).
#pragma once

#include "hostlink/mix/FileMapStream.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/windef.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mix
{
class MRV_Interface
{
public:
    /// Waits on the partner end after this long unless set otherwise.
    static constexpr DWORD kDefaultDeadline = 30000;
    /// The broadcast that looks for a partner waits this long.
    static constexpr DWORD kBroadcastTimeout = 5000;

    /// Registers the window class and the two messages (once per process;
    /// a class that another copy of the link registered is taken as it is).
    /// False when the class cannot be registered.
    static bool RegisterLinkClass();
    /// Unregisters the class when this copy of the link registered it; a
    /// module calls it before it unloads, once its link windows are gone.
    static void UnregisterLinkClass();
    /// The ids of the two registered messages.
    static UINT CommunicationMessage();
    static UINT WorkMessage();
    /// Whether a command of the partner is being handled in this process.
    static bool AnsweringPartner();

    MRV_Interface();
    virtual ~MRV_Interface();
    MRV_Interface(const MRV_Interface&) = delete;
    MRV_Interface& operator=(const MRV_Interface&) = delete;

    // ---- receivers ------------------------------------------------------------------
    virtual bool OnPartnerFound(HWND partner);
    virtual void OnCancelConnection();
    virtual void OnUnknownMessage(std::uint32_t code, LPARAM lParam);
    virtual void OnError(LPARAM value);
    virtual int OnBeforeRender(FileMapStream& stream);
    virtual void OnAfterRender(FileMapStream& stream);
    virtual void OnCancelRender() {}
    virtual void OnRender() {}
    virtual void OnSendZBuffer() {}
    virtual int OnGetObjectList(int objectType);
    virtual int OnGetObjectAnim(FileMapStream& stream);
    virtual int OnSetObjectAnim(FileMapStream& stream);
    virtual void OnPercentDone(int percentage);
    virtual void OnExportLight(FileMapStream& stream);
    virtual void OnDeleteSupportObj() {}
    virtual void OnTimeChanged(int frame);
    virtual void OnSetTimeRange(int first, int last);
    virtual void OnGetTimeRange(int& first, int& last);
    virtual void OnSetSUS(const int* unit, const float* scale, bool apply);
    virtual void OnGetSUS(int* unit, float* scale, bool flag);
    virtual void OnGetABufferLine(int line);
    virtual void OnSetABufferLine(FileMapStream& stream);
    virtual void OnUser(const void* bytes, std::uint32_t count);
    virtual bool OnDataExchangeOpened() { return true; }
    virtual void OnConnectioOK() {}

    // ---- senders --------------------------------------------------------------------
    virtual void CancelConnection();
    virtual void SendUser();
    virtual void SendOK();
    virtual bool BeforeRender(const MXC_RenderData& data, const ABuffer_Info* image);
    virtual bool BeforeRender(const MXC_RenderData& data, const ZBuffer_Info* image);
    virtual bool AfterRender(int result);
    virtual void TimeChanged(int frame);
    virtual void CancelRender();
    virtual void Render();
    virtual bool SendObjectC(const MIX_Object& record);
    virtual void SendZBuffer();
    virtual bool SendUserData(const void* bytes, std::uint32_t count);
    /// Host: makes the data mapping and its mutex and hands its name to
    /// the partner. True when the partner opened it.
    virtual bool PrepareDataExchange(const char* mappingName);
    /// True when the partner's animation mapping was opened; its list is
    /// then read from AnimStream().
    virtual bool GetObjectAnim(const MIX_ObjectEntry& entry);
    virtual bool SetObjectAnim(const MIX_ObjectEntry& entry);
    virtual bool GetObjectList(int objectType);
    /// Tells the partner of every tenth step.
    virtual void PercentDone(int step);
    virtual bool SendObjectF(const MIX_Object& record);
    virtual bool ExportLight(const MIX_Object& record, const char* a, const char* b,
                             std::int32_t value);
    virtual void DeleteSupportObj();
    virtual void SetPartnerTimeSegment(int first, int last);
    virtual bool GetPartnerTimeSegment(int& first, int& last);
    virtual void SetPartnerSUS(int unit, float scale);
    virtual void GetPartnerSUS(int& unit, float& scale);
    virtual bool LockExchange();
    virtual void UnlockExchange();
    virtual bool CreateLinkWindow();
    /// Host: looks for the application's link window. 0 when found, 4
    /// without an own window, 5 while a partner is known, 6 when nobody
    /// answered.
    virtual int Connect();

    // ---- state ----------------------------------------------------------------------
    HWND PartnerWindow() const { return m_Partner; }
    HWND OwnWindow() const { return m_Own; }
    FileMapStream* DataStream() const { return m_DataStream.get(); }
    FileMapStream* AnimStream() const { return m_AnimStream.get(); }
    /// Keeps a mapping that this side made for the partner to open (the
    /// animation answer) until the next one.
    void KeepAnimStream(std::unique_ptr<FileMapStream> stream) { m_AnimStream = std::move(stream); }
    DWORD Deadline() const { return m_Deadline; }
    void SetDeadline(DWORD milliseconds) { m_Deadline = milliseconds; }

    /// The link window's procedure (the window holds the object).
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    /// How a command is sent (SendMessageTimeout's flags): blocked, unless a
    /// side must serve the messages sent to its thread while it waits.
    virtual UINT SendFlags() const;
    /// A sent command: the partner's answer, or 0 when it could not be
    /// delivered or was not answered in time (the partner is then dropped).
    std::uint32_t Send(std::uint32_t code, LPARAM lParam);
    /// A posted command.
    void Post(std::uint32_t code, LPARAM lParam);
    /// Waits for the open data exchange and puts the stream at 0; null when
    /// it does not open in time.
    FileMapStream* ExchangeForWriting();
    /// Seeks back to 0 and sends, unless what was written did not fit.
    bool SendWritten(FileMapStream& stream, std::uint32_t code, LPARAM lParam,
                     std::uint32_t* answer = nullptr);
    /// Writes a new request id at offset 0, before the payload; the id.
    std::uint32_t WriteRequestId(FileMapStream& stream);
    /// Whether the answer in the exchange is the request's: it begins with
    /// its id. The stream is then at the answer's start.
    bool AnswerIsFor(FileMapStream& stream, std::uint32_t id, std::uint32_t code);
    /// The render data and the image's record in the exchange, then
    /// MIX_BEFORE_RENDER posted; false when they did not fit.
    template <class Info> bool PostRenderRequest(const MXC_RenderData& data, const Info* image);
    /// The partner's command, on the link window's thread.
    LRESULT Dispatch(std::uint32_t code, LPARAM lParam);
    /// The command handed to its receiver; the answer.
    LRESULT Route(std::uint32_t code, LPARAM lParam, FileMapStream& s);
    /// The handshake message.
    LRESULT OnCommunication(WPARAM wParam, LPARAM lParam);
    /// The partner's data mapping.
    LRESULT OnCopyData(const void* copyData);
    /// The default disconnect, without the call-backs of a subclass.
    void DropConnection();

    /// Read by senders on other threads (the application's main thread).
    std::atomic<HWND> m_Partner{nullptr};
    HWND m_Own = nullptr;
    std::unique_ptr<FileMapStream> m_DataStream;
    std::unique_ptr<FileMapStream> m_AnimStream;
    HANDLE m_ExchangeMutex = nullptr;
    HANDLE m_ExchangeReady = nullptr;
    DWORD m_Deadline = kDefaultDeadline;
    /// One warning box per connection for codes nobody handles.
    bool m_UnknownShown = false;
    /// The id of the last request sent.
    std::atomic<std::uint32_t> m_LastRequestId{0};
};
} // namespace mix

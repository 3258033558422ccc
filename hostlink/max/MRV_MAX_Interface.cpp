// The link object of 3ds Max: its thread, the search for the application
// and its launch, connecting, the time sliders and the handlers that need
// no scene.
#include "hostlink/max/MRV_MAX_Interface.h"

#include "hostlink/max/LiaisonPanels.h"
#include "hostlink/max/MaxLinkGlobals.h"

#include "base/GSUSInfo.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/processes.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
constexpr const char* kCaption = "Lodestar";
constexpr DWORD kIdleWait = 35000;
constexpr DWORD kLaunchBroadcast = 10000;
/// Normal priority class, new process group.
constexpr DWORD kLaunchFlags = 0x220;
constexpr WORD kShowMaximized = 3;
} // namespace

void MIX_TimeChangeCallback::TimeChanged(TimeValue t)
{
    m_link->OnMaxTimeChanged(t);
}

MRV_MAX_Interface::MRV_MAX_Interface()
{
    SetDeadline(LinkBound());
    // The thread makes its window once the library has loaded; nothing
    // waits for it here.
    m_linkReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_linkThread = std::thread(
        [this, ready = m_linkReady]
        {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            m_linkThreadId = GetCurrentThreadId();
            CreateLinkWindow();
            SetEvent(ready);
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                if (!msg.hwnd && msg.message == kRefusedRendering)
                    AfterRender(1);
                else
                    DispatchMessageA(&msg);
            if (m_Own)
                DestroyWindow(m_Own);
            m_Own = nullptr;
        });
}

void MRV_MAX_Interface::EndLinkThread()
{
    EndRenderThread();
    if (!m_linkThread.joinable())
        return;
    // A thread that has not made its window yet still gets the quit.
    WaitForSingleObject(m_linkReady, Deadline());
    PostThreadMessageA(m_linkThreadId, WM_QUIT, 0, 0);
    m_linkThread.join();
}

MRV_MAX_Interface::~MRV_MAX_Interface()
{
    ForgetTimeCallback();
    EndLinkThread();
    if (m_Partner)
        MRV_Interface::CancelConnection();
    CloseHandle(m_linkReady);
    // The class's procedure goes with this library.
    UnregisterLinkClass();
}

int MRV_MAX_Interface::FindPartner(bool launch)
{
    WaitForSingleObject(m_linkReady, Deadline());
    const int found = MRV_Interface::Connect();
    if (found != 6 || !launch)
        return found;
    if (MessageBoxA(m_Own, "Morvane not found. Launch it?", kCaption,
                    MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return 6;
    if (Launch())
        return 0;
    MessageBoxA(m_Own, "Morvane not found.", kCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return 6;
}

bool MRV_MAX_Interface::Launch()
{
    const std::string& program = ApplicationProgram();
    if (program.empty() || GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    si.wShowWindow = kShowMaximized;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, kLaunchFlags, nullptr,
                        ApplicationFolder().c_str(), &si, &pi))
        return false;
    bool found = false;
    DWORD code = 0;
    // A program that ended before it was idle is none.
    if (WaitForInputIdle(pi.hProcess, kIdleWait) == 0 && GetExitCodeProcess(pi.hProcess, &code) &&
        code == STILL_ACTIVE)
    {
        SendMessageTimeoutA(HWND_BROADCAST, CommunicationMessage(), WPARAM(m_Own), 0,
                            SMTO_ABORTIFHUNG, kLaunchBroadcast, nullptr);
        found = m_Partner.load() != nullptr;
    }
    CloseHandle(pi.hProcess);
    if (pi.hThread)
        CloseHandle(pi.hThread);
    return found;
}

void MRV_MAX_Interface::Connect(bool launch)
{
    if (m_Partner || FindPartner(launch) != 0)
        return;
    // Lengths cross the link in metres: the streams of this side read and
    // write them in 3ds Max's unit.
    GSUSInfo::SetInfo(GSUSInfo::SUSInfo(SUSUnit::Metres, 0, GetMasterScale(UNITS_METERS), true, 0));
    if (!PrepareDataExchange(mix::kDataExchangeName))
        return;
    SendOK();
    m_timeFromApplication = 0;
    ForgetTimeCallback();
    m_timeCallback = std::make_unique<MIX_TimeChangeCallback>(this);
    if (Interface* core = GetCOREInterface())
        core->RegisterTimeChangeCallback(m_timeCallback.get());
}

void MRV_MAX_Interface::ForgetTimeCallback()
{
    if (!m_timeCallback)
        return;
    if (Interface* core = GetCOREInterface())
        core->UnRegisterTimeChangeCallback(m_timeCallback.get());
    m_timeCallback.reset();
}

void MRV_MAX_Interface::Disconnect()
{
    if (!m_Partner)
        return;
    ForgetTimeCallback();
    CancelConnection();
    LiaisonPanelsConnectionEnded();
}

UINT MRV_MAX_Interface::SendFlags() const
{
    return GetCurrentThreadId() == TheMainThreadLocker().MainThreadId() ? SMTO_NORMAL : SMTO_BLOCK;
}

void MRV_MAX_Interface::OnCancelRender()
{
    m_Cancel = 1;
    m_Continue = 0;
    m_RenderInProgress = 0;
}

void MRV_MAX_Interface::OnCancelConnection()
{
    OnCancelRender();
    DropConnection();
    LiaisonPanelsConnectionEnded();
}

void MRV_MAX_Interface::OnUnknownMessage(std::uint32_t code, LPARAM lParam)
{
    char text[128];
    std::snprintf(text, sizeof text, "message = %0X(%d), code = %0X(%d)", code, int(code),
                  unsigned(lParam), int(lParam));
    MessageBoxA(nullptr, text, "3DS MAX", MB_OK | MB_ICONWARNING);
}

void MRV_MAX_Interface::OnTimeChanged(int frame)
{
    Interface* core = GetCOREInterface();
    if (!core)
        return;
    m_timeFromApplication = 1;
    core->SetTime(frame * GetTicksPerFrame(), TRUE);
    m_timeFromApplication = 0;
}

void MRV_MAX_Interface::OnMaxTimeChanged(TimeValue t)
{
    const HWND partner = m_Partner.load();
    if (m_timeFromApplication || !partner)
        return;
    // Not blocked: a lock request of the link thread still reaches this
    // thread while it waits.
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(partner, WorkMessage(), mix::MIX_TIME_CHANGED,
                        LPARAM(t / GetTicksPerFrame()), SMTO_NORMAL, Deadline(), &answer);
}

// The main-thread locker and its busy dialog.
#include "hostlink/max/MainThreadLocker.h"

#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxLinkResource.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include "base/CLog.h"
#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <thread>

namespace
{
constexpr const char* kLockClass = "MainThreadLockClass";
} // namespace

MainThreadLocker::MainThreadLocker() : m_bound(LinkBound())
{
    m_dialogUp = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = LockWndProc;
    wc.hInstance = MaxLinkModule();
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kLockClass;
    RegisterClassA(&wc);
    m_lockWindow =
        CreateWindowExA(0, kLockClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, MaxLinkModule(), this);
    m_mainThread = GetCurrentThreadId();
}

MainThreadLocker::~MainThreadLocker()
{
    Dismiss();
    m_mainThread = 0;
    CloseHandle(m_dialogUp);
    if (m_lockWindow)
        DestroyWindow(m_lockWindow);
    UnregisterClassA(kLockClass, MaxLinkModule());
}

bool MainThreadLocker::LockMainThread()
{
    if (!lock(long(m_bound)))
        return false;
    GMutexSingleLock held(this);
    if (m_dialog.load())
    {
        ++m_lockCount;
        return true;
    }
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_wanted = true;
        ResetEvent(m_dialogUp);
    }
    // Sent, not posted: the main thread takes it also while it waits in a
    // send of its own.
    const BOOL sent = SendNotifyMessageA(m_lockWindow, WM_COMMAND, 0, 0);
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output(sent ? "MainThreadLocker::Lock() succeded"
                          : "MainThreadLocker::Lock() failed");
    const bool up = sent && WaitForSingleObject(m_dialogUp, m_bound) == WAIT_OBJECT_0;
    std::lock_guard<std::mutex> state(m_stateLock);
    m_wanted = false;
    if (!up && !m_dialog.load())
        return false;
    ++m_lockCount;
    return true;
}

void MainThreadLocker::UnlockMainThread()
{
    lock();
    GMutexSingleLock held(this);
    if (m_lockCount > 0 && --m_lockCount == 0)
        Dismiss();
}

void MainThreadLocker::Dismiss()
{
    if (HWND dialog = m_dialog.load())
    {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(dialog, WM_COMMAND, 0, 0, SMTO_NORMAL, m_bound, &ignored);
    }
}

void MainThreadLocker::SetDialog(HWND dialog)
{
    m_dialog = dialog;
    if (dialog)
        SetEvent(m_dialogUp);
}

LRESULT CALLBACK MainThreadLocker::LockWndProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return 1;
    }
    if (message == WM_COMMAND)
    {
        auto* self = reinterpret_cast<MainThreadLocker*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && !self->m_dialog.load())
            self->RunBusyDialog();
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void MainThreadLocker::RunBusyDialog()
{
    Interface* core = GetCOREInterface();
    const HWND owner = core ? core->GetMAXHWnd() : nullptr;
    // Modal, but no user ends it: only the locker does, so it is run here
    // rather than by the platform's dialog loop, which ends a dialog at
    // once when nobody is there to answer it.
    const HWND dialog =
        CreateDialogParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_MAX_BUSY), owner,
                           RenderingRunningDialogFunc, reinterpret_cast<LPARAM>(this));
    if (!dialog)
        return;
    const bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    // The owner hears of the dialog once it is up, as modal loops tell it.
    if (owner && m_dialog.load() == dialog)
        SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(dialog));
    // The dialog, not the locker, says when it ended: the locker may be
    // gone by the time this thread looks again.
    auto up = [dialog] { return GetWindowLongPtrA(dialog, DWLP_USER) != 0; };
    MSG msg;
    while (up())
    {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (owner)
                SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(dialog));
            if (up())
                MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!IsDialogMessageA(dialog, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (reenable)
        EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
}

INT_PTR CALLBACK MainThreadLocker::RenderingRunningDialogFunc(HWND dialog, UINT message,
                                                              WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        auto* self = reinterpret_cast<MainThreadLocker*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        std::lock_guard<std::mutex> state(self->m_stateLock);
        // A lock that gave up waiting leaves no dialog up.
        if (self->m_wanted)
            self->SetDialog(dialog);
        else
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
        CenterWindow(dialog, nullptr);
        return TRUE;
    }
    if (message == WM_COMMAND)
    {
        // Only the locker's own command ends it, not a key.
        auto* self = reinterpret_cast<MainThreadLocker*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (self && wParam == 0 && lParam == 0)
        {
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            self->m_dialog = nullptr;
        }
        return TRUE;
    }
    std::this_thread::yield();
    return FALSE;
}

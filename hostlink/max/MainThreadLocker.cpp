// The main-thread locker and its busy dialog.
#include "hostlink/max/MainThreadLocker.h"

#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxLinkResource.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include "base/CLog.h"
#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <thread>

namespace
{
constexpr const char* kLockClass = "MainThreadLockClass";
} // namespace

MainThreadLocker::MainThreadLocker()
{
    m_dialogUp = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = LockWndProc;
    wc.hInstance = MaxLinkModule();
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kLockClass;
    RegisterClassA(&wc);
    m_lockWindow = CreateWindowExA(0, kLockClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, MaxLinkModule(),
                                   this);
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
        CLog::output(sent ? "MainThreadLocker::Lock() succeded" : "MainThreadLocker::Lock() failed");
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
        {
            Interface* core = GetCOREInterface();
            DialogBoxParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_MAX_BUSY),
                            core ? core->GetMAXHWnd() : nullptr, RenderingRunningDialogFunc,
                            reinterpret_cast<LPARAM>(self));
        }
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK MainThreadLocker::RenderingRunningDialogFunc(HWND dialog, UINT message, WPARAM,
                                                              LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        auto* self = reinterpret_cast<MainThreadLocker*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        std::lock_guard<std::mutex> state(self->m_stateLock);
        if (!self->m_wanted)
        {
            // Its lock gave up waiting: nobody would end it.
            EndDialog(dialog, 0);
            return TRUE;
        }
        self->SetDialog(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND)
    {
        auto* self = reinterpret_cast<MainThreadLocker*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (self)
            self->m_dialog = nullptr;
        EndDialog(dialog, 0);
        return TRUE;
    }
    std::this_thread::yield();
    return FALSE;
}

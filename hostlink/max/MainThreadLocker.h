// The main-thread locker: parks 3ds Max's main thread in a small modal
// busy dialog while another thread reads or changes the scene. It is made
// on the main thread; every other thread reaches the main thread only
// through sent messages.
#pragma once

#include "base/Locks.h"

#include "platform/windef.h"

#include <atomic>
#include <mutex>

class MainThreadLocker : public GMutex
{
public:
    /// How long each wait of the locker lasts unless set otherwise.
    static constexpr DWORD kDefaultBound = 30000;

    MainThreadLocker();
    ~MainThreadLocker() override;

    /// Parks the main thread; from another thread only. False when the
    /// main thread did not come within the bound (nothing is then parked).
    /// A lock while the dialog is up is counted.
    bool LockMainThread();
    /// Releases one lock; the main thread resumes at the last.
    void UnlockMainThread();

    void SetBound(DWORD milliseconds) { m_bound = milliseconds; }
    DWORD Bound() const { return m_bound; }
    HWND Dialog() const { return m_dialog.load(); }
    DWORD MainThreadId() const { return m_mainThread; }

    static LRESULT CALLBACK LockWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK RenderingRunningDialogFunc(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam);

private:
    /// The dialog that is up, or null; signals the event when it comes.
    void SetDialog(HWND dialog);
    /// Ends the dialog on the main thread and waits for it.
    void Dismiss();
    /// The main thread in the busy dialog until the locker ends it.
    void RunBusyDialog();

    HWND m_lockWindow = nullptr;
    HANDLE m_dialogUp = nullptr;
    std::atomic<HWND> m_dialog{nullptr};
    DWORD m_mainThread = 0;
    int m_lockCount = 0;
    DWORD m_bound = kDefaultBound;
    /// Whether a lock still waits for the dialog (a late dialog that nobody
    /// waits for ends at once).
    std::mutex m_stateLock;
    bool m_wanted = false;
};

/// The plug-in's one locker.
MainThreadLocker& TheMainThreadLocker();

/// Holds the main thread parked for a scope.
class MainThreadLock
{
public:
    MainThreadLock() : m_locked(TheMainThreadLocker().LockMainThread()) {}
    ~MainThreadLock()
    {
        if (m_locked)
            TheMainThreadLocker().UnlockMainThread();
    }
    MainThreadLock(const MainThreadLock&) = delete;
    MainThreadLock& operator=(const MainThreadLock&) = delete;
    explicit operator bool() const { return m_locked; }

private:
    bool m_locked;
};

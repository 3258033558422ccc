#include "app/animation/CAnimationPlayer.h"

#include "app/animation/CAnimatorBar.h"
#include "gui/application/GWinApp.h"
#include "platform/messages.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <atomic>

namespace
{
/// How long a stop waits for a run before it gives up on it.
constexpr DWORD kStopTimeout = 30000;

struct PlayerSlot
{
    CAnimationPlayer* player = nullptr;
    GWinThread* thread = nullptr;

    ~PlayerSlot() { CAnimationPlayer::SetAnimationPlayer(nullptr); }
};

PlayerSlot& Slot()
{
    static PlayerSlot slot;
    return slot;
}

unsigned RunPlayer(void* player)
{
    static_cast<CAnimationPlayer*>(player)->do_run();
    return 0;
}

/// Rendering counts as running while it lives.
struct SequentialScope
{
    SequentialScope() { ViewPortSettings::SequentialRendering(true); }
    ~SequentialScope() { ViewPortSettings::SequentialRendering(false); }
    SequentialScope(const SequentialScope&) = delete;
    SequentialScope& operator=(const SequentialScope&) = delete;
};

/// Deletes the thread object of a finished run.
void ReleaseFinishedThread(PlayerSlot& slot)
{
    if (slot.thread && WaitForSingleObject(slot.thread->m_hThread, 0) == WAIT_OBJECT_0)
    {
        delete slot.thread;
        slot.thread = nullptr;
    }
}
} // namespace

const type_info CAnimationPlayer::gTypeInfo_("CAnimationPlayer");

const type_info& CAnimationPlayer::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* CAnimationPlayer::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<CAnimationPlayer*>(this);
    return GRTTIObject::cast_to_(type);
}

CAnimationPlayer::~CAnimationPlayer() = default;

bool CAnimationPlayer::initialize()
{
    return true;
}

void CAnimationPlayer::run() {}

void CAnimationPlayer::interrupt() {}

void CAnimationPlayer::do_run()
{
    SequentialScope scope;
    if (m_handedScope.exchange(false))
        ViewPortSettings::SequentialRendering(false);
    // Read now: once the end message is posted the player may go.
    const HWND bar = m_bar ? m_bar->GetSafeHwnd() : nullptr;
    auto finish = [this, bar]
    {
        m_finished.store(true);
        if (bar)
            ::PostMessageA(bar, kRunEndedMessage, 0, 0);
        EvokeCallback(RunEnded);
    };
    EvokeCallback(RunStarts);
    try
    {
        run();
    }
    catch (...)
    {
        finish();
        throw;
    }
    finish();
}

G_IMPLEMENT_CLASS_CALLBACKS(CAnimationPlayer)

bool CAnimationPlayer::SetAnimationPlayer(CAnimationPlayer* player)
{
    PlayerSlot& slot = Slot();
    StopRun();
    if (slot.thread)
        // A run that would not end keeps its player: it may still use it.
        slot.player = nullptr;
    if (slot.player != player)
    {
        delete slot.player;
        slot.player = player;
    }
    if (!player || slot.thread || !player->initialize())
        return false;
    player->m_finished.store(false);
    ViewPortSettings::SequentialRendering(true);
    player->m_handedScope.store(true);
    auto* thread = new GWinThread(&RunPlayer, player, CREATE_SUSPENDED);
    if (!thread->m_hThread)
    {
        delete thread;
        if (player->m_handedScope.exchange(false))
            ViewPortSettings::SequentialRendering(false);
        return false;
    }
    thread->m_bAutoDelete = FALSE;
    slot.thread = thread;
    thread->ResumeThread();
    // The caller goes on once the run has begun.
    if (HANDLE started = thread->startEvent())
        WaitForSingleObject(started, INFINITE);
    return true;
}

CAnimationPlayer* CAnimationPlayer::GetAnimationPlayer()
{
    return Slot().player;
}

bool CAnimationPlayer::IsRunning()
{
    PlayerSlot& slot = Slot();
    ReleaseFinishedThread(slot);
    return slot.thread != nullptr;
}

bool CAnimationPlayer::WaitForRun(DWORD ms)
{
    PlayerSlot& slot = Slot();
    if (!slot.thread)
        return true;
    // A run hands its frames to its bar's window and waits for them: when
    // that window is this thread's, its calls and frame field are served
    // here too (not the end of the run, which its bar takes afterwards).
    const HWND bar =
        slot.player && slot.player->m_bar ? slot.player->m_bar->GetSafeHwnd() : nullptr;
    const bool barHere = bar && GetWindowThreadProcessId(bar, nullptr) == GetCurrentThreadId();
    const DWORD wake = barHere ? QS_SENDMESSAGE | QS_POSTMESSAGE : QS_SENDMESSAGE;
    const DWORD start = GetTickCount();
    // What it serves may end the run and release its thread.
    while (slot.thread)
    {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = ms == INFINITE ? INFINITE : spent >= ms ? 0 : ms - spent;
        HANDLE h = slot.thread->m_hThread;
        const DWORD got = MsgWaitForMultipleObjects(1, &h, FALSE, left, wake);
        if (got == WAIT_OBJECT_0 + 1)
        {
            // Runs the messages sent to this thread.
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            for (const UINT message :
                 {CAnimatorBar::kCallsMessage, CAnimatorBar::kShowFrameMessage})
                while (barHere &&
                       PeekMessageA(&msg, bar, message, message, PM_REMOVE | PM_QS_POSTMESSAGE))
                    DispatchMessageA(&msg);
            continue;
        }
        break;
    }
    ReleaseFinishedThread(slot);
    return slot.thread == nullptr;
}

void CAnimationPlayer::StopRun()
{
    PlayerSlot& slot = Slot();
    // A finished run is not interrupted: a recorder's interrupt would cancel
    // the renderings that come after it.
    if (slot.player && IsRunning() && !slot.player->has_finished())
        slot.player->interrupt();
    WaitForRun(kStopTimeout);
}

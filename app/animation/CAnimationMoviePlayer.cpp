#include "app/animation/CAnimationMoviePlayer.h"

#include "animation/MovieController.h"
#include "app/animation/CAnimatorBar.h"
#include "platform/thread_idle.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

G_IMPLEMENT_RTTI(CAnimationMoviePlayer, CAnimationPlayer)

namespace
{
/// Redraw masks of a play-back frame: the selected objects' layer, or the
/// scene and that layer.
constexpr unsigned long kSelectedRedraw = 0x20;
constexpr unsigned long kSceneRedraw = 0x30;
/// How long a frame waits for the views to show it, and the slices of that
/// wait in which a stop is seen: the GUI thread may be waiting for the run.
constexpr auto kFrameShownBound = std::chrono::milliseconds(500);
constexpr auto kFrameShownSlice = std::chrono::milliseconds(10);
/// How long the next frame waits for the bar's thread to go idle once the
/// views have drawn one, and the slices of that wait in which a stop is
/// seen: the idle updates and whatever waits for an idle moment run
/// between the frames, however slow the machine.
constexpr auto kIdleBound = std::chrono::milliseconds(1000);
constexpr DWORD kIdleSliceMs = 10;

/// Whether the views have shown a frame.
struct FrameShown
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};
} // namespace

CAnimationMoviePlayer::CAnimationMoviePlayer(CAnimatorBar* bar, int step)
    : CAnimationPlayer(bar), m_step(step)
{
}

void CAnimationMoviePlayer::run()
{
    MovieController* controller = m_bar ? m_bar->getMovieController() : MovieController::Get();
    if (!controller)
        return;
    const long start = controller->getCurrentFrame();
    long shown = start;
    for (int step = m_step.load(); step != 0; step = m_step.load())
    {
        const long first = controller->getFirstFrame();
        const long last = controller->getLastFrame();
        long next = controller->getCurrentFrame() + step;
        if (next > last)
            next = first;
        else if (next < first)
            next = last;
        controller->setCurrentFrame(next, GAnimationTrack::first_field, true);
        const bool drawn = show_frame();
        shown = next;
        if (m_bar)
            m_bar->showCurrentFrame(next);
        if (!WorldViewPort::WaitRendering())
            m_step.store(0);
        else if (drawn)
            wait_for_idle_bar();
    }
    // The bar enters the change once the run has ended.
    if (m_bar)
        m_bar->set_played_frames(start, shown);
}

bool CAnimationMoviePlayer::show_frame()
{
    if (!m_bar)
    {
        RedrawViewPort();
        return false;
    }
    // The views draw on their own thread, this frame before the next one
    // is set, unless the play-back stops meanwhile.
    auto shown = std::make_shared<FrameShown>();
    m_bar->call_on_bar_thread(
        [shown]
        {
            RedrawViewPort();
            std::lock_guard<std::mutex> hold(shown->lock);
            shown->done = true;
            shown->changed.notify_all();
        });
    const auto until = std::chrono::steady_clock::now() + kFrameShownBound;
    std::unique_lock<std::mutex> hold(shown->lock);
    while (!shown->done && m_step.load() != 0 && std::chrono::steady_clock::now() < until)
        shown->changed.wait_for(hold, kFrameShownSlice);
    return shown->done;
}

void CAnimationMoviePlayer::wait_for_idle_bar() const
{
    const HWND window = m_bar ? m_bar->GetSafeHwnd() : nullptr;
    if (!window)
        return;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (thread == GetCurrentThreadId())
        return;
    const auto until = std::chrono::steady_clock::now() + kIdleBound;
    while (m_step.load() != 0 && std::chrono::steady_clock::now() < until)
        if (MrvWaitForThreadIdle(thread, kIdleSliceMs))
            return;
}

void CAnimationMoviePlayer::interrupt()
{
    m_step.store(0);
    WorldViewPort::CancelRendering();
}

void CAnimationMoviePlayer::RedrawViewPort()
{
    // Only the selected objects play back while there are any; with
    // nothing selected the whole scene does.
    ObjectSelector* selector = ObjectSelector::Get();
    const bool selected = selector && selector->count_selected(false) > 0;
    const unsigned long mask =
        MovieController::AnimPlaybackForSelected && selected ? kSelectedRedraw : kSceneRedraw;
    ContextManager* contexts = ContextManager::Get();
    if (!contexts)
        return;
    if (MovieController::AnimPlaybackInActiveWVP)
        contexts->mask_redraw(ViewPortSettings::GetActiveWVPForPlayback(), mask, false);
    else
        contexts->MaskRedrawAll(mask, false);
}

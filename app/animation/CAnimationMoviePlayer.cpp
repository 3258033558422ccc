#include "app/animation/CAnimationMoviePlayer.h"

#include "animation/MovieController.h"
#include "app/animation/CAnimatorBar.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_RTTI(CAnimationMoviePlayer, CAnimationPlayer)

namespace
{
/// Redraw masks of a play-back frame: the selected objects' layer, or the
/// scene and that layer.
constexpr unsigned long kSelectedRedraw = 0x20;
constexpr unsigned long kSceneRedraw = 0x30;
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
        // The views draw on their own thread, this frame before the next.
        if (m_bar)
            m_bar->wait_on_bar_thread(&RedrawViewPort);
        else
            RedrawViewPort();
        shown = next;
        if (m_bar)
            m_bar->showCurrentFrame(next);
        if (!WorldViewPort::WaitRendering())
            m_step.store(0);
    }
    // The bar enters the change once the run has ended.
    if (m_bar)
        m_bar->set_played_frames(start, shown);
}

void CAnimationMoviePlayer::interrupt()
{
    m_step.store(0);
    WorldViewPort::CancelRendering();
}

void CAnimationMoviePlayer::RedrawViewPort()
{
    const unsigned long mask =
        MovieController::AnimPlaybackForSelected ? kSelectedRedraw : kSceneRedraw;
    ContextManager* contexts = ContextManager::Get();
    if (!contexts)
        return;
    if (MovieController::AnimPlaybackInActiveWVP)
        contexts->mask_redraw(ViewPortSettings::GetActiveWVPForPlayback(), mask, false);
    else
        contexts->MaskRedrawAll(mask, false);
}

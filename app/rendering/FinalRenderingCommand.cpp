/*
 * Renders animation frames to files through a recorder given to the animator bar. Running the
 * command registers the end call-back, notes the cameras' marks, shows the dialog and starts the
 * recorder, in that order. Once registered, the call-back is either withdrawn on a failing path or
 * left to fire at the recording's end, where it removes itself and has the marks restored. Marks
 * and frame settings are static, so the commands share them from one run to the next.
 */
#include "app/rendering/FinalRenderingCommand.h"

#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationRecorder.h"
#include "app/animation/CAnimatorBar.h"
#include "app/commands/RenderInfoContainer.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/cameras/Camera.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr GCallBackReason kRecordingEnded = CAnimationPlayer::RunEnded;

/// The animation's range, or frame 0 alone without a controller.
struct Range
{
    long first = 0, last = 0, current = 0;
};

Range AnimationRange()
{
    Range r;
    if (MovieController* mc = MovieController::Get())
    {
        r.first = mc->getFirstFrame();
        r.last = mc->getLastFrame();
        r.current = mc->getCurrentFrame();
    }
    return r;
}

int ToInt(long v)
{
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}
} // namespace

APP_ACTION_IMPLEMENT(FinalRenderingCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(FinalRenderingCommand, 37068)
APP_ACTION_IMPLEMENT(FinalRenderingFrameCommand, FinalRenderingCommand)
G_IMPLEMENT_META(FinalRenderingAnimationCommand, FinalRenderingCommand, &g_hAppModule)

GRenderOptionsDlg::FrameParam FinalRenderingCommand::gFrameParam = GRenderOptionsDlg::SingleFrame;
int FinalRenderingCommand::gFrom = 0;
// On the first run `check_params` cuts this down to the animation's last frame.
int FinalRenderingCommand::gTo = INT_MAX;
int FinalRenderingCommand::gEvery = 1;
TGVector<int> FinalRenderingCommand::vVis;

FinalRenderingCommand::FinalRenderingCommand()
{
    set_mask(kUpdateMask);
    SetEnableUndo(true);
}

FinalRenderingCommand::~FinalRenderingCommand() = default;

bool FinalRenderingCommand::save_cameras()
{
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    if (cameras.getCount() == 0)
    {
        MsgBox::message_box(GString(g_hAppModule, IDS_RO_NO_CAMERA).c_str(), MsgBox::ErrorFlags);
        return false;
    }
    // Sized only after the empty check, so a refused run keeps the marks noted earlier.
    vVis.resize(cameras.getCount());
    for (long i = 0; i < cameras.getCount(); ++i)
        vVis[i] = static_cast<Camera*>(cameras.at(i))->get_state(kMarkedForRendering) ? 1 : 0;
    return true;
}

bool FinalRenderingCommand::restore_cameras()
{
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    // Cameras added or deleted meanwhile: only those still at their place
    // in the list take a mark back.
    const long n = std::min(vVis.getCount(), cameras.getCount());
    for (long i = 0; i < n; ++i)
        static_cast<Camera*>(cameras.at(i))->set_state(kMarkedForRendering, vVis[i] != 0);
    return true;
}

void FinalRenderingCommand::check_params()
{
    const Range r = AnimationRange();
    // In an animation of frames 0 to 100, From 30 and To 10 become 30 and 30, From -5 becomes 0,
    // To 500 becomes 100 and Every 0 becomes 1.
    if (gFrom > gTo)
        gTo = gFrom;
    if (gFrom < r.first)
        gFrom = ToInt(r.first);
    if (gTo >= r.last)
        gTo = ToInt(r.last);
    if (gEvery <= 1)
        gEvery = 1;
}

void FinalRenderingCommand::callbackfunc(GCallBackReason reason, void*, void* data)
{
    if (reason != kRecordingEnded)
        return;
    // Removed first, so one registration serves one recording. `data` must be the pointer given at
    // registration; nothing here looks inside it.
    CAnimationPlayer::UnRegisterCallback(kRecordingEnded, &callbackfunc, data);
    // Captures nothing, so it can run later on the bar's thread, after this call-back has
    // returned.
    auto restore = []
    {
        restore_cameras();
        GeneralCommand::update_ui(kUpdateMask, nullptr);
    };
    if (CAnimatorBar* bar = CAnimatorBar::GetAnimatorBar())
        bar->call_on_bar_thread(restore);
    else
        restore();
}

bool FinalRenderingCommand::execute_command()
{
    CAnimatorBar* bar = CAnimatorBar::GetAnimatorBar();
    MovieController* controller = bar ? bar->getMovieController() : nullptr;
    if (!controller)
        return false;
    CAnimationPlayer::RegisterCallback(kRecordingEnded, &callbackfunc, this);
    auto withdraw = [this]
    { CAnimationPlayer::UnRegisterCallback(kRecordingEnded, &callbackfunc, this); };
    if (!save_cameras())
    {
        withdraw();
        return false;
    }
    const Range r = AnimationRange();
    GRenderOptionsDlg dialog(g_hAppModule, IDD_RENDER_OPTIONS, nullptr);
    if (gFrameParam == GRenderOptionsDlg::SingleFrame)
    {
        gFrom = ToInt(r.current);
        gTo = ToInt(r.last);
    }
    else if (gFrameParam == GRenderOptionsDlg::AllFrames)
    {
        gFrom = ToInt(r.first);
        gTo = ToInt(r.last);
    }
    check_params();
    dialog.set_frames(gFrameParam, gFrom, gTo, gEvery);
    const INT_PTR answer = dialog.DoModal();
    // Read before the answer is tested, so a range typed into a cancelled dialog is kept. The
    // second check is needed because the dialog itself does not compare From with To.
    dialog.get_frames(gFrameParam, gFrom, gTo, gEvery);
    check_params();
    if (answer != IDOK)
    {
        withdraw();
        return false;
    }
    int mode = gFrameParam;
    long from = gFrom, to = gTo;
    if (mode != GRenderOptionsDlg::SingleFrame && mode != GRenderOptionsDlg::FrameRange)
    {
        // With all frames the From and To boxes may hold an older range, so the limits come from
        // the animation again.
        mode = GRenderOptionsDlg::AllFrames;
        from = r.first;
        to = r.last;
    }
    // The window is opened before the recorder starts, so it is there for the first progress
    // report.
    RenderInfoContainer::CreateRenderInfo(int(from), int(to), gEvery, mode, 1, CString());
    auto* recorder = new CAnimationRecorder(bar, *controller, mode, from, to, gEvery);
    if (!bar->set_animation_player(recorder))
    {
        // Refused (no marked camera, a path the camera would not write):
        // nothing will end, so the marks come back now and the window goes.
        withdraw();
        restore_cameras();
        if (RenderInfoContainer* window = RenderInfoContainer::Get())
            window->OnCloseRIWindow(1, 0);
        return false;
    }
    return true;
}

bool FinalRenderingAnimationCommand::execute_command()
{
    // Set before the shared flow, which then fills From and To with the whole animation; the user
    // can still pick another mode in the dialog.
    gFrameParam = GRenderOptionsDlg::AllFrames;
    return FinalRenderingCommand::execute_command();
}

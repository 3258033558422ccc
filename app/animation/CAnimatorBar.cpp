/*
 * Puts the animator's tool bars, mode buttons and frame field into one window and turns their
 * commands into frame changes, key edits, play-backs and recordings. Commands arrive in WindowProc
 * and go through on_command; runs are started with set_animation_player and work on the player
 * thread. A run reaches the bar by posted messages: a frame to show, queued calls to make, the end
 * of the run. The shown frame is atomic and the queued calls and played frames have a mutex each,
 * because both threads use them. idle reads the present state afresh and enables or checks the
 * controls to match.
 */
#include "app/animation/CAnimatorBar.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/CAnimationMoviePlayer.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimationRecorder.h"
#include "app/animation/CFrameRangeDialog.h"
#include "app/animation/CMovieParametersDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "image/GTools.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxdlg.h"
#include "platform/windows_ui.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

CAnimatorBar* CAnimatorBar::S_Animator = nullptr;

namespace
{
/// The controller's frame and range changes: the bar of the global
/// controller shows its frame (on the thread that changed it).
void AnimatorBarFollowsController(GCallBackReason, void* info, void* data)
{
    auto* bar = static_cast<CAnimatorBar*>(data);
    const auto* change = static_cast<const MovieController::Reason_BaseInfo*>(info);
    // Changes of other controllers are ignored. A range change goes the same way, since its info
    // carries a frame as well.
    if (change && change->controller == bar->getMovieController())
        bar->showCurrentFrame(change->new_frame);
}

/// The message box of a warning with OK.
constexpr unsigned long kFrameFaultBox = 0;

/// A frame change that geometry refused is told in a message box on the
/// bar's thread, after the change that met it.
void ShowFrameFault(const char* text)
{
    // The text is copied because the box may open long after this function has returned, when the
    // caller's buffer need not exist any more.
    const std::string shown = text;
    auto show = [shown] { MsgBox::message_box(shown.c_str(), kFrameFaultBox); };
    if (CAnimatorBar* bar = CAnimatorBar::S_Animator; bar && bar->GetSafeHwnd())
        bar->post_to_bar_thread(show);
    else
        show();
}

struct FrameFaultsShown
{
    // Runs during static initialization, so the handler is set before any bar exists;
    // ShowFrameFault then opens its box directly on the calling thread.
    FrameFaultsShown() { MovieController::SetFrameFaultHandler(&ShowFrameFault); }
} gFrameFaultsShown;
} // namespace

CAnimatorBar::CAnimatorBar()
{
    // The bar constructed last is the one S_Animator points to.
    S_Animator = this;
    for (GCallBackReason reason : {MovieController::frame_changed, MovieController::range_changed})
        MovieController::RegisterCallback(reason, AnimatorBarFollowsController, this);
}

CAnimatorBar::~CAnimatorBar()
{
    // A run still going would show its frames on this bar: it ends first.
    // The player stays in the slot.
    if (CAnimationPlayer::IsRunning())
        CAnimationPlayer::StopRun();
    // Comes after the run has been stopped, because a run changes frames and so calls back with
    // this bar as data. Reason, function and data must be the same three as in the constructor.
    for (GCallBackReason reason : {MovieController::frame_changed, MovieController::range_changed})
        MovieController::UnRegisterCallback(reason, AnimatorBarFollowsController, this);
    // A bar constructed later may have taken the place; its pointer stays.
    if (S_Animator == this)
        S_Animator = nullptr;
    // Destroyed here, while the child controls and this class's WindowProc still exist for the
    // messages that the destruction sends.
    if (GetSafeHwnd())
        DestroyWindow();
}

namespace
{
/// The small buttons' pictures; the tool bars make them 8 pixels larger.
constexpr SIZE kAnimatorPictureSize{16, 15};
/// The width the bar is laid out in: the two mode buttons, a pixel after
/// each, and the main tool bar's seven buttons with its separator.
constexpr int kAnimatorBarWidth =
    2 * (GKeyModeButton::kImageSize + 8 + 1) + 7 * (kAnimatorPictureSize.cx + 8) + 8;

/// A tool bar of the bar made in `rect` and loaded from its resource.
bool MakeAnimatorToolBar(GToolBarCtrl& bar, CWnd* parent, UINT id, const char* name,
                         unsigned resource)
{
    // The sizes are set before the loader reads the resource. The 1 by 1 rectangle below is
    // provisional: Adjust places the bar by the extent of its loaded buttons.
    bar.getLoader()->setSizes(kAnimatorPictureSize, SIZE{0, 0});
    return bar.Create(parent, CRect(0, 0, 1, 1), id) &&
           bar.getLoader()->LoadToolBar(g_hAppModule, GString(name), resource);
}

/// Width and height of all the buttons of a tool bar.
CSize AnimatorBarExtent(const GToolBarCtrl& bar)
{
    CRect all;
    bar.GetRectForAllBars(all);
    return CSize(all.right, all.bottom);
}
} // namespace

BOOL CAnimatorBar::Create(CWnd* parent)
{
    const char* className = AfxRegisterWndClass(0, nullptr, HBRUSH(COLOR_BTNFACE + 1), nullptr);
    // Without a parent the bar becomes a popup window of its own instead of a child.
    const DWORD style = parent ? WS_CHILD | WS_CLIPCHILDREN : WS_POPUP;
    if (!CreateEx(0, className, "Animator", style, 0, 0, kAnimatorBarWidth,
                  2 * GKeyModeButton::kImageSize, parent ? parent->GetSafeHwnd() : nullptr,
                  nullptr))
        return FALSE;
    // The mode buttons take the places of placeholders.
    for (UINT id : {kManualButtonId, kAnimateButtonId})
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, m_hWnd, HMENU(INT_PTR(id)),
                          nullptr, nullptr);
    // The chain stops at the first control that fails; DestroyWindow then takes the children
    // already made along with the bar.
    if (!m_manualButton.Create(this, kManualButtonId) ||
        !m_animateButton.Create(this, kAnimateButtonId) ||
        !MakeAnimatorToolBar(m_mainBar, this, kMainBarId, "AnimatorToolbar",
                             IDR_ANIMATOR_TOOLBAR) ||
        !MakeAnimatorToolBar(m_lowerBar, this, kLowerBarId, "AnimatorDownToolbar",
                             IDR_ANIMATOR_DOWN_TOOLBAR) ||
        !MakeAnimatorToolBar(m_parametersBar, this, kParametersBarId, "FilmParamToolbar",
                             IDR_FILM_PARAM_TOOLBAR) ||
        !m_frameEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 1, 1),
                            this, kFrameFieldId))
    {
        DestroyWindow();
        return FALSE;
    }
    // m_buttons keeps its controls when the window is destroyed, so a second Create must not add
    // the three bars again.
    if (m_buttons.getCount() == 0)
        for (CToolBarCtrl* bar :
             {static_cast<CToolBarCtrl*>(&m_mainBar), static_cast<CToolBarCtrl*>(&m_lowerBar),
              static_cast<CToolBarCtrl*>(&m_parametersBar)})
            m_buttons.AddControl(bar);
    if (const MovieController* controller = getMovieController())
        m_frameField = int(controller->getCurrentFrame());
    UpdateData(FALSE);
    // Two rows of buttons, each 15 + 8 = 23 pixels high, and one pixel more: 2 * 15 + 16 + 1 = 47.
    Adjust(CRect(0, 0, kAnimatorBarWidth, 2 * kAnimatorPictureSize.cy + 16 + 1));
    // Adjust shows the window, so it is hidden again here; the next Adjust makes it visible.
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CAnimatorBar::GetButtonsWidth()
{
    // A constant, so it can be asked for before Create. The seven main buttons take 7 * (16 + 8) =
    // 168 pixels and the separator 8; the mode buttons add 2 * (kImageSize + 9).
    return kAnimatorBarWidth;
}

void CAnimatorBar::Adjust(const CRect& rect)
{
    if (!GetSafeHwnd())
        return;
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const int w = rect.Width();
    const int h = rect.Height();
    const CSize main = AnimatorBarExtent(m_mainBar);
    const CSize lower = AnimatorBarExtent(m_lowerBar);
    const CSize parameters = AnimatorBarExtent(m_parametersBar);
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The layout runs from the right edge to the left, and the manual button takes what remains.
    // With w = 300, a main bar of 176 and an animate button of 40, x0 is 124, x2 is 83 and the
    // manual button is 82 wide, which leaves one pixel between neighbours.
    const int x0 = w - main.cx;
    m_mainBar.SetWindowPos(nullptr, x0, 0, main.cx, main.cy + 2, flags);
    // The lower bar, the parameters bar and the frame field share this top edge and reach down to
    // the bottom. With h = 47 and lower.cy = 23 it is 22, so they are 25 pixels high.
    const int y1 = h - lower.cy - 2;
    m_lowerBar.SetWindowPos(nullptr, x0, y1, lower.cx, h - y1, flags);
    m_parametersBar.SetWindowPos(nullptr, w - parameters.cx, y1, parameters.cx, h - y1, flags);
    // The field fills the gap between the lower bar and the parameters bar with a pixel free on
    // either side. With x0 = 124, lower.cx = 72, w = 300 and parameters.cx = 24 it starts at 197
    // and is 78 wide, ending at 275 where the parameters bar starts at 276.
    const int fieldLeft = x0 + lower.cx + 1;
    m_frameEdit.SetWindowPos(nullptr, fieldLeft, y1, w - parameters.cx - 1 - fieldLeft, h - y1,
                             flags);
    const int x2 = x0 - AnimatorBarExtent(m_animateButton).cx - 1;
    m_animateButton.SetWindowPos(nullptr, x2, 0, AnimatorBarExtent(m_animateButton).cx, h, flags);
    m_manualButton.SetWindowPos(nullptr, 0, 0, x2 - 1, h, flags);
}

void CAnimatorBar::check_key_modes()
{
    const MovieController* controller = getMovieController();
    // Without a controller both buttons are shown unchecked.
    m_animateButton.GCheck(controller && controller->isAnimate());
    m_manualButton.GCheck(controller && controller->getManualKey());
}

CToolBarCtrl* CAnimatorBar::bar_of(UINT command) const
{
    // Each bar is asked for the index of the command; TB_COMMANDTOINDEX answers -1 when it has no
    // such button. Bars without a window are passed over, so before Create the result is null and
    // the two queries below answer false.
    for (CToolBarCtrl* bar :
         {static_cast<CToolBarCtrl*>(const_cast<GToolBarCtrl*>(&m_mainBar)),
          static_cast<CToolBarCtrl*>(const_cast<GToolBarCtrl*>(&m_lowerBar)),
          static_cast<CToolBarCtrl*>(const_cast<GToolBarCtrl*>(&m_parametersBar)),
          static_cast<CToolBarCtrl*>(const_cast<GAnimationButton*>(&m_animateButton)),
          static_cast<CToolBarCtrl*>(const_cast<GManualKeyButton*>(&m_manualButton))})
        if (bar->GetSafeHwnd() && bar->SendMessage(TB_COMMANDTOINDEX, command) >= 0)
            return bar;
    return nullptr;
}

bool CAnimatorBar::is_button_enabled(UINT command) const
{
    CToolBarCtrl* bar = bar_of(command);
    return bar && bar->SendMessage(TB_ISBUTTONENABLED, command) != 0;
}

bool CAnimatorBar::is_button_checked(UINT command) const
{
    CToolBarCtrl* bar = bar_of(command);
    return bar && bar->SendMessage(TB_ISBUTTONCHECKED, command) != 0;
}

void CAnimatorBar::add_further_window(CWnd* window)
{
    // Only the pointer is kept, and idle reads it on every call: the window object has to live as
    // long as idle may be called.
    if (window)
        m_furtherWindows.push_back(window);
}

void CAnimatorBar::DoDataExchange(CDataExchange* dx)
{
    CWnd::DoDataExchange(dx);
    // The range check must directly follow this exchange, because MFC validates the control
    // exchanged last. On saving, a number outside the film makes UpdateData return FALSE; without
    // a controller the range is not checked.
    DDX_Text(dx, kFrameFieldId, m_frameField);
    if (const MovieController* controller = getMovieController())
        DDV_MinMaxInt(dx, m_frameField, int(controller->getFirstFrame()),
                      int(controller->getLastFrame()));
}

void CAnimatorBar::OnKillfocusAnCurrentFrame()
{
    // The range message takes the focus from the field: that loss of focus
    // is no second commit.
    if (m_committing || !GetSafeHwnd())
        return;
    m_committing = true;
    MovieController* controller = getMovieController();
    // With a film from 0 to 100 at frame 10, a typed 25 goes to frame 25. A typed 500 fails the
    // range check and the other branch puts 10 back into the field.
    if (UpdateData(TRUE) && controller && m_frameField != controller->getCurrentFrame())
        goToFrame(m_frameField, false);
    else
    {
        // A failed check leaves the refused number in m_frameField, so it is read from the
        // controller again before the field is rewritten.
        if (controller)
            m_frameField = int(controller->getCurrentFrame());
        UpdateData(FALSE);
    }
    m_committing = false;
}

BOOL CAnimatorBar::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
        msg->hwnd == m_frameEdit.GetSafeHwnd())
    {
        // Enter commits without moving the focus, so the commit is called directly. Returning TRUE
        // keeps the key from being translated or dispatched further.
        OnKillfocusAnCurrentFrame();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CAnimatorBar::showCurrentFrame(long frame)
{
    m_shownFrame.store(frame);
    const HWND window = GetSafeHwnd();
    if (!window)
        return;
    // From another thread at most one message is under way: if frames 5, 6 and 7 are stored before
    // the bar gets to it, the field is written once, with 7.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        write_frame_field();
    else if (!m_framePosted.exchange(true))
        ::PostMessageA(window, kShowFrameMessage, 0, 0);
}

void CAnimatorBar::write_frame_field()
{
    // The flag is cleared before the frame is read. A frame stored after the read then posts a
    // message of its own; in the opposite order it could be left unshown.
    m_framePosted.store(false);
    m_frameField = int(m_shownFrame.load());
    if (!m_frameEdit.GetSafeHwnd())
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%li", long(m_frameField));
    m_frameEdit.SetWindowText(text);
    // Paints at once, because WM_PAINT would otherwise wait until the queue holds nothing else,
    // which during a play-back can take a while.
    m_frameEdit.UpdateWindow();
}

bool CAnimatorBar::frame_typed() const
{
    if (!m_frameEdit.GetSafeHwnd() || ::GetFocus() != m_frameEdit.GetSafeHwnd())
        return false;
    char text[32] = {};
    ::GetWindowTextA(m_frameEdit.GetSafeHwnd(), text, int(sizeof text));
    // The comparison is one of text, so an emptied field or "007" against frame 7 counts as typed
    // too.
    return std::to_string(m_shownFrame.load()) != text;
}

MovieController* CAnimatorBar::getMovieController() const
{
    // Nothing is cached: a controller that becomes the global one is seen at the next call.
    // Callers take null to mean that there is no film.
    return MovieController::Get();
}

bool CAnimatorBar::set_animation_player(CAnimationPlayer* player)
{
    // A play-back replaced by the new player enters its frame change
    // before the new run starts.
    if (CAnimationPlayer::GetAnimationPlayer() != player)
    {
        // The run stores its played frames as its last step, so it has to end before they can be
        // entered. When the present player is handed over again, this part is left out.
        CAnimationPlayer::StopRun();
        enter_played_frames();
    }
    if (CAnimationPlayer::SetAnimationPlayer(player))
        return true;
    // SetAnimationPlayer also returns false for null and while an older run still holds the
    // thread. What is left here is a player whose initialize or thread start failed; handing over
    // null deletes it, so the caller's pointer is no longer valid afterwards.
    if (player && CAnimationPlayer::GetAnimationPlayer() == player &&
        !CAnimationPlayer::IsRunning())
        // Refused: the slot does not keep it.
        CAnimationPlayer::SetAnimationPlayer(nullptr);
    return false;
}

CAnimationPlayer* CAnimatorBar::get_animation_player() const
{
    return CAnimationPlayer::GetAnimationPlayer();
}

void CAnimatorBar::OnRenderingEnded()
{
    // A run sets its finished flag before it posts the message, so the end of the present run is
    // always recognized here. Its thread may still be about to return; StopRun, reached through
    // the call below, waits for that.
    CAnimationPlayer* player = CAnimationPlayer::GetAnimationPlayer();
    if (player && !player->has_finished())
        return; // the end of a run that was replaced
    set_animation_player(nullptr);
    // Does nothing when the call above has already entered the frames. It matters when the slot
    // was empty, because set_animation_player then skips that step.
    enter_played_frames();
}

void CAnimatorBar::stop_and_wait()
{
    CAnimationPlayer::StopRun();
    {
        std::lock_guard<std::mutex> lock(m_playedLock);
        // Cleared only after the run has ended, because a play-back writes its frames here at the
        // very end and would fill them in again.
        m_played = PlayedFrames();
    }
    CAnimationPlayer::SetAnimationPlayer(nullptr);
}

void CAnimatorBar::StopRunningPlayer()
{
    if (CAnimatorBar* bar = GetAnimatorBar())
        bar->stop_and_wait();
    else
    {
        CAnimationPlayer::StopRun();
        CAnimationPlayer::SetAnimationPlayer(nullptr);
    }
}

void CAnimatorBar::play(int step)
{
    auto* playing = g_cast<CAnimationMoviePlayer>(CAnimationPlayer::GetAnimationPlayer());
    // A player stays in the slot for a moment after its run, until the end message is handled. In
    // that gap a new step would have no effect, so has_finished sends the call on to a new player.
    if (playing && CAnimationPlayer::IsRunning() && !playing->has_finished())
    {
        // The run reads the step anew for each frame, so the direction turns with the next one.
        playing->set_step(step);
        return;
    }
    set_animation_player(new CAnimationMoviePlayer(this, step));
}

void CAnimatorBar::set_played_frames(long start, long last)
{
    // Called on the player thread, while enter_played_frames and stop_and_wait take the frames on
    // the other side.
    std::lock_guard<std::mutex> lock(m_playedLock);
    m_played = PlayedFrames{start, last, true};
}

void CAnimatorBar::enter_played_frames()
{
    PlayedFrames played;
    {
        std::lock_guard<std::mutex> lock(m_playedLock);
        // Taken out and emptied in one step under the lock, so a second call enters nothing. The
        // command itself runs once the lock is released. A play-back that ends on its start frame,
        // such as from 10 round to 10, enters no change.
        played = std::exchange(m_played, PlayedFrames());
    }
    // The frame is current already: the command only enters the change.
    if (played.left && played.start != played.last)
        (new ChangeCurrentFrame(played.start, played.last))->Do();
}

void CAnimatorBar::OnStop()
{
    GTools::InterruptedInRenderInfo.store(true);
    // Only asks the run to end and returns without waiting; the player is deleted when the end
    // message reaches OnRenderingEnded. With no run, Stop commits a typed frame and cancels
    // whatever the view ports are rendering.
    if (CAnimationPlayer::IsRunning())
        CAnimationPlayer::GetAnimationPlayer()->interrupt();
    else
    {
        OnKillfocusAnCurrentFrame();
        WorldViewPort::CancelRendering();
    }
}

bool CAnimatorBar::on_command(UINT id)
{
    // Clicking a tool bar button does not take the focus from the field, so a typed frame would
    // still be pending. With frame 10 current and 25 typed, the next-frame button commits 25 first
    // and then goes to 26, not 11.
    switch (id)
    {
    // These read a frame typed into the field first.
    case ID_ANIM_PLAY_FORWARD:
    case ID_ANIM_PLAY_BACKWARD:
    case ID_ANIM_ANIMATE:
    case ID_ANIM_MANUAL_KEY:
    case ID_ANIM_PREV_KEY:
    case ID_ANIM_NEXT_KEY:
    case ID_ANIM_PREV_FRAME:
    case ID_ANIM_NEXT_FRAME:
        OnKillfocusAnCurrentFrame();
        break;
    default:
        break;
    }
    MovieController* controller = getMovieController();
    switch (id)
    {
    case ID_ANIM_STOP:
        OnStop();
        return true;
    case ID_ANIM_PLAY_FORWARD:
        play(1);
        return true;
    case ID_ANIM_PLAY_BACKWARD:
        play(-1);
        return true;
    case ID_ANIM_ANIMATE:
    case ID_ANIM_MANUAL_KEY:
        if (controller)
        {
            if (id == ID_ANIM_ANIMATE)
                (new ToggleAutoKeyCommand(this))->Do();
            else
                (new ToggleManualKeyCommand(this))->Do();
            // Shows the new state at once instead of at the next idle call.
            check_key_modes();
        }
        return true;
    case ID_ANIM_KEY:
        OnKeyFramePress();
        return true;
    case ID_ANIM_PARAMETERS:
        OnMovieParameters();
        return true;
    case ID_ANIM_RECORD:
        OnRecord();
        return true;
    case ID_ANIM_PREV_KEY:
    case ID_ANIM_NEXT_KEY:
        // Without a key on that side key_frame_beside returns a frame outside the film, which
        // goToFrame drops.
        if (controller && getCurrentTrack())
            goToFrame(key_frame_beside(id == ID_ANIM_NEXT_KEY), true);
        return true;
    default:
        break;
    }
    // The commands above cope with a missing controller themselves and count as handled. Those
    // below, like unknown ids, return false and go on to the base window procedure.
    if (!controller)
        return false;
    switch (id)
    {
    case ID_ANIM_FIRST_FRAME:
        goToFrame(controller->getFirstFrame(), true);
        return true;
    case ID_ANIM_PREV_FRAME:
        // At the first frame this lies below the range and goToFrame ignores it: single steps stop
        // at the ends, whereas a play-back wraps round.
        goToFrame(controller->getCurrentFrame() - 1, true);
        return true;
    case ID_ANIM_NEXT_FRAME:
        goToFrame(controller->getCurrentFrame() + 1, true);
        return true;
    case ID_ANIM_LAST_FRAME:
        goToFrame(controller->getLastFrame(), true);
        return true;
    default:
        return false;
    }
}

void CAnimatorBar::goToFrame(long frame, bool undoable)
{
    MovieController* controller = getMovieController();
    // Frames outside the film are dropped, not clamped; the key and single-step buttons rely on
    // this.
    if (!controller || frame < controller->getFirstFrame() || frame > controller->getLastFrame())
        return;
    if (frame != controller->getCurrentFrame())
        ChangeCurrentFrame::DoChange(controller->getCurrentFrame(), frame, undoable);
    // Done even when the frame is already current, so that text left in the field is replaced.
    showCurrentFrame(frame);
}

void CAnimatorBar::fill_movie_parameters(CMovieParametersDialog& dialog) const
{
    const MovieController* controller = getMovieController();
    if (!controller)
        return;
    dialog.SetRange(controller->getFirstFrame(), controller->getLastFrame());
    dialog.m_keysOperation = CMovieParametersDialog::KeysKept;
    if (const GAuxiliaryAnimation* imported = controller->get_AuxiliaryAnimation())
    {
        dialog.m_animationText = imported->get_name().c_str();
        dialog.m_animationChoice = imported->apply() ? CMovieParametersDialog::AnimationApplied
                                                     : CMovieParametersDialog::AnimationNotApplied;
    }
    else
    {
        dialog.m_animationText = "";
        // Only fills the dialog: apply_movie_parameters looks at this choice only when there is an
        // imported animation.
        dialog.m_animationChoice = CMovieParametersDialog::AnimationRemoved;
    }
    dialog.m_proceduralScale = controller->getProcTimeScale();
    dialog.m_proceduralShift = controller->getProcFrameShift();
}

void CAnimatorBar::OnMovieParameters()
{
    if (!getMovieController())
        return;
    CMovieParametersDialog dialog;
    fill_movie_parameters(dialog);
    if (dialog.DoModal() == IDOK)
        apply_movie_parameters(dialog);
}

void CAnimatorBar::apply_movie_parameters(const CMovieParametersDialog& answers)
{
    MovieController* controller = getMovieController();
    // A reversed range discards all the answers, not just the range.
    if (!controller || answers.m_first > answers.m_last)
        return;
    using Dialog = CMovieParametersDialog;
    // Read before the range is changed, so that the clamp at the end works from the frame the user
    // was at.
    const long current = controller->getCurrentFrame();
    const int keys = answers.m_keysOperation;
    // The interpolator is set before setFrameRange is called, whose last argument is true in just
    // the cases that set one here.
    if (keys == Dialog::KeysRescaled)
        controller->setFrameInterpolator(new GFrameInterpolator);
    else if (keys != Dialog::KeysKept)
    {
        auto* shift = new GFrameShiftInterpolator;
        // The two extreme values lie outside any film and mark its ends; m_insertFrom counts only
        // for the remaining choice.
        shift->set_fix_frame(keys == Dialog::FramesAtEnd         ? INT_MAX
                             : keys == Dialog::FramesAtBeginning ? INT_MIN
                                                                 : long(answers.m_insertFrom));
        controller->setFrameInterpolator(shift);
    }
    if (GAuxiliaryAnimation* imported = controller->get_AuxiliaryAnimation())
        switch (answers.m_animationChoice)
        {
        case Dialog::AnimationRemoved:
            controller->set_AuxiliaryAnimation(nullptr);
            break;
        case Dialog::AnimationNotApplied:
        case Dialog::AnimationApplied:
            imported->apply(answers.m_animationChoice == Dialog::AnimationApplied);
            break;
        case Dialog::AnimationStored:
            // The keys have to be baked while the controller still has the imported animation, so
            // its removal comes second.
            imported->bake_keys();
            controller->set_AuxiliaryAnimation(nullptr);
            break;
        default:
            break;
        }
    // With ProceduralWithKeys and KeysKept neither branch runs, and the procedural scale and shift
    // stay as they are. The range call comes while the controller still has its old frame range.
    if (keys != Dialog::KeysKept && answers.m_proceduralChoice == Dialog::ProceduralWithKeys)
        controller->setProcFrameRange(answers.m_first, answers.m_last, true);
    else if (answers.m_proceduralChoice == Dialog::ProceduralManual)
    {
        controller->setProcTimeScale(answers.m_proceduralScale);
        controller->setProcFrameShift(answers.m_proceduralShift);
    }
    controller->setFrameRange(answers.m_first, answers.m_last, keys != Dialog::KeysKept);
    // A current frame that the new range no longer holds moves to the nearest end: 80 becomes 50
    // in a film from 0 to 50.
    controller->setCurrentFrame(std::clamp<long>(current, answers.m_first, answers.m_last),
                                GAnimationTrack::first_field);
    showCurrentFrame(controller->getCurrentFrame());
}

void CAnimatorBar::OnRecord()
{
    MovieController* controller = getMovieController();
    if (!controller)
        return;
    CFrameRangeDialog dialog(*controller);
    if (dialog.DoModal() != IDOK)
        return;
    // The recorder prepares itself inside this call, before the thread starts. If it refuses,
    // set_animation_player deletes it and nothing is recorded.
    set_animation_player(new CAnimationRecorder(this, *controller, dialog.m_mode, dialog.m_from,
                                                dialog.m_to, dialog.m_every));
}

GAnimationTrack* CAnimatorBar::getCurrentTrack() const
{
    return m_currentTrack.get();
}

void CAnimatorBar::set_current_track(GAnimationTrack* track)
{
    m_currentTrack = track;
}

long CAnimatorBar::key_frame_beside(bool next) const
{
    // A frame outside every film when there is no such key.
    constexpr long kNoKey = LONG_MIN;
    GAnimationTrack* track = getCurrentTrack();
    const MovieController* controller = getMovieController();
    if (!track || !controller)
        return kNoKey;
    const LONG frame = ClampToFrame(controller->getCurrentFrame());
    long index = 0;
    // search leaves in index the key at the frame or, when there is none, the place where one
    // would go. With keys at 10, 20 and 30, frame 20 gives index 1 and the neighbours 10 and 30;
    // frame 25 gives index 2 without a hit and the neighbours 20 and 30.
    const bool found = track->search(&frame, index);
    if (!next)
        return index > 0 ? long(track->key_at(index - 1)->frame) : kNoKey;
    const long after = found ? index + 1 : index;
    return after < track->getCount() ? long(track->key_at(after)->frame) : kNoKey;
}

void CAnimatorBar::OnKeyFramePress()
{
    GAnimationTrack* track = getCurrentTrack();
    const MovieController* controller = getMovieController();
    if (!track || !controller)
        return;
    const long frame = controller->getCurrentFrame();
    // The button toggles: a key at the current frame is removed, otherwise the track makes one for
    // that frame and the command sets it.
    if (track->get_key(frame))
        (new RemoveKeyCommand(track, frame))->Do();
    else
        (new SetKeyCommand(track, track->new_key_at_frame(frame)))->Do();
}

void CAnimatorBar::idle()
{
    if (!GetSafeHwnd())
        return;
    CAnimationPlayer* player = CAnimationPlayer::GetAnimationPlayer();
    const bool running = ViewPortSettings::RenderingRunning();
    // Both are needed: a rendering can run without a player, and a player stays in the slot after
    // its run until the end message is handled.
    const bool free = !player && !running;
    for (UINT id : {ID_ANIM_FIRST_FRAME, ID_ANIM_PREV_FRAME, ID_ANIM_NEXT_FRAME, ID_ANIM_LAST_FRAME,
                    ID_ANIM_RECORD})
        m_buttons.Enable(id, free);
    m_animateButton.EnableButton(ID_ANIM_ANIMATE, free);
    m_manualButton.EnableButton(ID_ANIM_MANUAL_KEY, free);
    // Compared first because idle runs again and again; the window is only touched when its state
    // really changes.
    if (bool(m_frameEdit.IsWindowEnabled()) != free)
        m_frameEdit.EnableWindow(free);
    for (CWnd* window : m_furtherWindows)
        if (window->GetSafeHwnd() && bool(window->IsWindowEnabled()) != free)
            window->EnableWindow(free);
    // Stays enabled without a run too, since OnStop then cancels the view ports' renderings.
    m_buttons.Enable(ID_ANIM_STOP, true);
    if (running || player)
    {
        // While a run lasts only Stop is enabled; between the end of a
        // play-back and the deletion of its player its direction shows.
        const auto* playing = running ? nullptr : g_cast<CAnimationMoviePlayer>(player);
        m_buttons.Enable(ID_ANIM_PLAY_BACKWARD, playing != nullptr);
        m_buttons.Enable(ID_ANIM_PLAY_FORWARD, playing != nullptr);
        for (UINT id : {ID_ANIM_KEY, ID_ANIM_PREV_KEY, ID_ANIM_NEXT_KEY, ID_ANIM_PARAMETERS})
            m_buttons.Enable(id, false);
        m_buttons.Check(ID_ANIM_PLAY_BACKWARD, playing && playing->get_step() < 0);
        m_buttons.Check(ID_ANIM_PLAY_FORWARD, playing && playing->get_step() > 0);
        return;
    }
    for (UINT id : {ID_ANIM_PLAY_BACKWARD, ID_ANIM_PLAY_FORWARD, ID_ANIM_PARAMETERS})
        m_buttons.Enable(id, true);
    m_buttons.Check(ID_ANIM_PLAY_BACKWARD, false);
    m_buttons.Check(ID_ANIM_PLAY_FORWARD, false);
    check_key_modes();

    const MovieController* controller = getMovieController();
    // A controller that became the global one without a frame change (a
    // project opened) shows its frame too; a frame being typed stays.
    if (controller && controller->getCurrentFrame() != m_shownFrame.load() && !frame_typed())
        showCurrentFrame(controller->getCurrentFrame());
    GAnimationTrack* track = getCurrentTrack();
    if (!track || !controller)
    {
        m_buttons.Enable(ID_ANIM_KEY, false);
        m_buttons.Check(ID_ANIM_KEY, false);
        m_buttons.Enable(ID_ANIM_PREV_KEY, false);
        m_buttons.Enable(ID_ANIM_NEXT_KEY, false);
        return;
    }
    const LONG frame = ClampToFrame(controller->getCurrentFrame());
    long index = 0;
    const bool found = track->search(&frame, index);
    const long count = track->getCount();
    m_buttons.Enable(ID_ANIM_KEY, true);
    m_buttons.Check(ID_ANIM_KEY, found);
    m_buttons.Enable(ID_ANIM_PREV_KEY, index > 0);
    // Uses the same conditions as key_frame_beside, so an enabled button has a key to go to. With
    // three keys, the last one gives index 2 and 2 < 2 disables it; between the second and third,
    // index 2 < 3 enables it.
    m_buttons.Enable(ID_ANIM_NEXT_KEY, found ? index < count - 1 : index < count);
}

void CAnimatorBar::call_on_bar_thread(std::function<void()> call)
{
    const HWND window = GetSafeHwnd();
    // On the bar's own thread, or without a window to post to, the call is made at once and does
    // not wait for calls already queued. From other threads it is queued and the caller goes on;
    // one that needs the result has to wait for it itself.
    if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    {
        call();
        return;
    }
    post_to_bar_thread(std::move(call));
}

void CAnimatorBar::post_to_bar_thread(std::function<void()> call)
{
    {
        // Queued before the message is posted, so the message finds it there. run_calls empties
        // the whole queue, so later messages may find nothing left to do.
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    ::PostMessageA(GetSafeHwnd(), kCallsMessage, 0, 0);
}

void CAnimatorBar::run_calls()
{
    for (;;)
    {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_calls.empty())
                return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        // Made outside the lock, so a call may queue further calls without blocking on the mutex.
        // Calls are taken one at a time: if one opens a message box, its message loop can go on
        // with the rest meanwhile.
        call();
    }
}

LRESULT CAnimatorBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == kFrameFieldId)
        {
            // All notifications of the field end here; only the loss of focus has an effect.
            if (HIWORD(wParam) == EN_KILLFOCUS)
                OnKillfocusAnCurrentFrame();
            return 0;
        }
        if (on_command(LOWORD(wParam)))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    // WaitForRun dispatches this message and kCallsMessage itself while this thread waits for a
    // run, so both can arrive in the middle of StopRun.
    case kShowFrameMessage:
        write_frame_field();
        return 0;
    // Not served by WaitForRun, so it stays in the queue during such a wait and may arrive when
    // its player has already been replaced.
    case CAnimationPlayer::kRunEndedMessage:
        OnRenderingEnded();
        return 0;
    case kCallsMessage:
        run_calls();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

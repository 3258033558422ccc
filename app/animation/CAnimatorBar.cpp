#include "app/animation/CAnimatorBar.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/CAnimationMoviePlayer.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimationRecorder.h"
#include "app/animation/CFrameRangeDialog.h"
#include "app/animation/CMovieParametersDialog.h"
#include "image/GTools.h"
#include "platform/windows_ui.h"
#include "scene3d/viewports/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <climits>
#include <utility>

CAnimatorBar* CAnimatorBar::S_Animator = nullptr;

CAnimatorBar::CAnimatorBar()
{
    S_Animator = this;
}

CAnimatorBar::~CAnimatorBar()
{
    // A run still going would show its frames on this bar: it ends first.
    // The player stays in the slot.
    if (CAnimationPlayer::IsRunning())
        CAnimationPlayer::StopRun();
    if (S_Animator == this)
        S_Animator = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

namespace
{
/// The buttons' texts and ids, by group.
struct ButtonRow
{
    int group;
    const char* text;
    UINT id;
};
constexpr ButtonRow kButtons[CAnimatorBar::kButtonCount] = {
    {0, "|<", ID_ANIM_FIRST_FRAME}, {0, "<", ID_ANIM_PREV_FRAME},      {0, ">", ID_ANIM_NEXT_FRAME},
    {0, ">|", ID_ANIM_LAST_FRAME},  {1, "Play", ID_ANIM_PLAY_FORWARD}, {1, "Stop", ID_ANIM_STOP},
    {2, "Anim", ID_ANIM_ANIMATE},   {2, "Key", ID_ANIM_KEY},
};
} // namespace

BOOL CAnimatorBar::Create(CWnd* parent)
{
    const char* className = AfxRegisterWndClass(0, nullptr, HBRUSH(COLOR_BTNFACE + 1), nullptr);
    const DWORD style = parent ? WS_CHILD | WS_CLIPCHILDREN : WS_POPUP;
    if (!CreateEx(0, className, "Animator", style, 0, 0, 1, 1,
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    for (int i = 0; i < kButtonCount; ++i)
    {
        // The mode and key buttons show their state pressed.
        const DWORD kind = i >= kAnimateButton ? BS_CHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON;
        m_buttons[size_t(i)].Create(kButtons[i].text, WS_CHILD | WS_VISIBLE | kind,
                                    CRect(0, 0, kButtonWidth, kButtonWidth), this, kButtons[i].id);
    }
    return TRUE;
}

int CAnimatorBar::GetButtonsWidth()
{
    return kButtonCount * kButtonWidth + (kButtonGroups - 1) * kGroupGap;
}

void CAnimatorBar::Adjust(const CRect& rect)
{
    if (!GetSafeHwnd())
        return;
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int x = 0;
    for (int i = 0; i < kButtonCount; ++i)
    {
        if (i > 0 && kButtons[i].group != kButtons[i - 1].group)
            x += kGroupGap;
        if (m_buttons[size_t(i)].GetSafeHwnd())
            m_buttons[size_t(i)].SetWindowPos(nullptr, x, 0, kButtonWidth, kButtonWidth,
                                              SWP_NOZORDER | SWP_NOACTIVATE);
        x += kButtonWidth;
    }
}

void CAnimatorBar::check_key_modes()
{
    const MovieController* controller = getMovieController();
    CButton& animate = getButton(kAnimateButton);
    if (controller && animate.GetSafeHwnd())
        animate.SetCheck(controller->isAnimate() ? BST_CHECKED : BST_UNCHECKED);
}

MovieController* CAnimatorBar::getMovieController() const
{
    return MovieController::Get();
}

bool CAnimatorBar::set_animation_player(CAnimationPlayer* player)
{
    // A play-back replaced by the new player enters its frame change
    // before the new run starts.
    if (CAnimationPlayer::GetAnimationPlayer() != player)
    {
        CAnimationPlayer::StopRun();
        enter_played_frames();
    }
    if (CAnimationPlayer::SetAnimationPlayer(player))
        return true;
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
    CAnimationPlayer* player = CAnimationPlayer::GetAnimationPlayer();
    if (player && !player->has_finished())
        return; // the end of a run that was replaced
    set_animation_player(nullptr);
    enter_played_frames();
}

void CAnimatorBar::stop_and_wait()
{
    CAnimationPlayer::StopRun();
    {
        std::lock_guard<std::mutex> lock(m_playedLock);
        m_played = PlayedFrames();
    }
    CAnimationPlayer::SetAnimationPlayer(nullptr);
}

void CAnimatorBar::play(int step)
{
    auto* playing = g_cast<CAnimationMoviePlayer>(CAnimationPlayer::GetAnimationPlayer());
    if (playing && CAnimationPlayer::IsRunning() && !playing->has_finished())
    {
        playing->set_step(step);
        return;
    }
    set_animation_player(new CAnimationMoviePlayer(this, step));
}

void CAnimatorBar::set_played_frames(long start, long last)
{
    std::lock_guard<std::mutex> lock(m_playedLock);
    m_played = PlayedFrames{start, last, true};
}

void CAnimatorBar::enter_played_frames()
{
    PlayedFrames played;
    {
        std::lock_guard<std::mutex> lock(m_playedLock);
        played = std::exchange(m_played, PlayedFrames());
    }
    // The frame is current already: the command only enters the change.
    if (played.left && played.start != played.last)
        (new ChangeCurrentFrame(played.start, played.last))->Do();
}

void CAnimatorBar::OnStop()
{
    GTools::InterruptedInRenderInfo.store(true);
    if (CAnimationPlayer::IsRunning())
        CAnimationPlayer::GetAnimationPlayer()->interrupt();
    else
        WorldViewPort::CancelRendering();
}

bool CAnimatorBar::on_command(UINT id)
{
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
        if (controller && getCurrentTrack())
            goToFrame(key_frame_beside(id == ID_ANIM_NEXT_KEY), true);
        return true;
    default:
        break;
    }
    if (!controller)
        return false;
    switch (id)
    {
    case ID_ANIM_FIRST_FRAME:
        goToFrame(controller->getFirstFrame(), true);
        return true;
    case ID_ANIM_PREV_FRAME:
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
    if (!controller || frame < controller->getFirstFrame() || frame > controller->getLastFrame())
        return;
    if (frame != controller->getCurrentFrame())
        ChangeCurrentFrame::DoChange(controller->getCurrentFrame(), frame, undoable);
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
    if (!controller || answers.m_first > answers.m_last)
        return;
    using Dialog = CMovieParametersDialog;
    const long current = controller->getCurrentFrame();
    const int keys = answers.m_keysOperation;
    if (keys == Dialog::KeysRescaled)
        controller->setFrameInterpolator(new GFrameInterpolator);
    else if (keys != Dialog::KeysKept)
    {
        auto* shift = new GFrameShiftInterpolator;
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
            imported->bake_keys();
            controller->set_AuxiliaryAnimation(nullptr);
            break;
        default:
            break;
        }
    if (keys != Dialog::KeysKept && answers.m_proceduralChoice == Dialog::ProceduralWithKeys)
        controller->setProcFrameRange(answers.m_first, answers.m_last, true);
    else if (answers.m_proceduralChoice == Dialog::ProceduralManual)
    {
        controller->setProcTimeScale(answers.m_proceduralScale);
        controller->setProcFrameShift(answers.m_proceduralShift);
    }
    controller->setFrameRange(answers.m_first, answers.m_last, keys != Dialog::KeysKept);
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
    const bool free = !player && !running;
    const bool playing = !running && g_cast<CAnimationMoviePlayer>(player);
    const MovieController* controller = getMovieController();
    GAnimationTrack* track = getCurrentTrack();
    bool onKey = false;
    // While a run lasts the player's thread moves the frame.
    if (free && track && controller)
    {
        const LONG frame = ClampToFrame(controller->getCurrentFrame());
        long index = 0;
        onKey = track->search(&frame, index);
    }
    for (int i = 0; i < kButtonCount; ++i)
    {
        CButton& button = m_buttons[size_t(i)];
        if (!button.GetSafeHwnd())
            continue;
        bool enable = free;
        switch (kButtons[i].id)
        {
        case ID_ANIM_STOP:
            enable = true;
            break;
        case ID_ANIM_PLAY_FORWARD:
            enable = free || playing;
            break;
        case ID_ANIM_KEY:
            enable = free && track;
            button.SetCheck(free && onKey ? BST_CHECKED : BST_UNCHECKED);
            break;
        default:
            break;
        }
        if (bool(button.IsWindowEnabled()) != enable)
            button.EnableWindow(enable);
    }
    if (free)
        check_key_modes();
}

void CAnimatorBar::call_on_bar_thread(std::function<void()> call)
{
    const HWND window = GetSafeHwnd();
    if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    {
        call();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    ::PostMessageA(window, kCallsMessage, 0, 0);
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
        call();
    }
}

LRESULT CAnimatorBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (on_command(LOWORD(wParam)))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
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

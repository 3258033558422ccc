#include "app/animation/GFrameSlider.h"

#include "animation/MovieController.h"
#include "platform/commctrl.h"
#include "platform/windows_ui.h"

#include <algorithm>

namespace
{
/// Asks the slider's own thread to show the numbers that another thread
/// stored.
constexpr UINT kFrameSliderShow = WM_APP + 0x104;
/// The frames shown without a controller.
constexpr long kFrameSliderDefaultLast = 99;

void FrameSliderFrameChanged(GCallBackReason, void*, void* data)
{
    static_cast<GFrameSlider*>(data)->sync_current_frame();
}

void FrameSliderRangeChanged(GCallBackReason, void*, void* data)
{
    static_cast<GFrameSlider*>(data)->sync_range();
}
} // namespace

GFrameSlider::~GFrameSlider()
{
    if (m_following)
    {
        MovieController::UnRegisterCallback(MovieController::frame_changed,
                                            &FrameSliderFrameChanged, this);
        MovieController::UnRegisterCallback(MovieController::range_changed,
                                            &FrameSliderRangeChanged, this);
    }
}

BOOL GFrameSlider::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (!m_following)
    {
        MovieController::RegisterCallback(MovieController::frame_changed, &FrameSliderFrameChanged,
                                          this);
        MovieController::RegisterCallback(MovieController::range_changed, &FrameSliderRangeChanged,
                                          this);
        m_following = true;
    }
    if (!CSliderCtrl::Create(style, rect, parent, id))
        return FALSE;
    sync_current_frame();
    sync_range();
    return TRUE;
}

void GFrameSlider::sync_current_frame()
{
    const MovieController* controller = MovieController::Get();
    m_current = controller ? controller->getCurrentFrame() : m_first.load();
    redraw(true);
}

void GFrameSlider::sync_range()
{
    if (const MovieController* controller = MovieController::Get())
    {
        m_current = controller->getCurrentFrame();
        m_first = controller->getFirstFrame();
        m_last = controller->getFirstFrame() + controller->getFrameCount() - 1;
    }
    else
    {
        m_current = 0;
        m_first = 0;
        m_last = kFrameSliderDefaultLast;
    }
    redraw(true);
}

void GFrameSlider::redraw(bool now)
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return;
    if (now && ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId())
    {
        Show();
        return;
    }
    // One posted request shows whatever the numbers are when it arrives.
    if (!m_posted.exchange(true))
        ::PostMessageA(hwnd, kFrameSliderShow, 0, 0);
}

void GFrameSlider::Show()
{
    m_posted = false;
    const long first = m_first, last = std::max(first, m_last.load());
    SetRange(int(first), int(last), FALSE);
    SetPos(int(std::clamp(m_current.load(), first, last)));
    Invalidate(TRUE);
}

LRESULT GFrameSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFrameSliderShow)
    {
        Show();
        return 0;
    }
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}

void GFrameSlider::setThumbWidth(int pixels)
{
    m_thumb = pixels;
    if (m_hWnd)
        SendMessage(TBM_SETTHUMBLENGTH, WPARAM(pixels), 0);
}

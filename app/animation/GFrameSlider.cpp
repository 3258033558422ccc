/*
 * Keeps a frame number and a range, draws them as a thumb in a groove, and turns mouse positions
 * back into frames. The controller's call-backs and the mouse handlers write the same atomic
 * numbers, and painting reads them; the drag state is plain data for the window's own thread. A
 * press fixes a drag range, moves map through it, and the release hands the start and end frames
 * to one command. Other threads reach the window through m_window, which WindowProc sets on
 * WM_CREATE and clears on WM_NCDESTROY.
 */
#include "app/animation/GFrameSlider.h"

#include "animation/MovieController.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/CAnimationMoviePlayer.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
/// The frames shown without a controller.
constexpr long kFrameSliderDefaultLast = 99;
/// The thumb's size until the status area sets it.
constexpr int kFrameSliderThumbWidth = 17, kFrameSliderThumbHeight = 40;
/// The label lies in the thumb moved right and shrunk at top and bottom.
constexpr int kFrameSliderLabelShift = 2;

void FrameSliderFrameChanged(GCallBackReason, void*, void* data)
{
    static_cast<GFrameSlider*>(data)->sync_current_frame();
}

void FrameSliderRangeChanged(GCallBackReason, void*, void* data)
{
    static_cast<GFrameSlider*>(data)->sync_range();
}

void FrameSliderLine(CDC& dc, CPen& pen, POINT from, POINT to)
{
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    dc.SelectObject(old);
}

/// Left and top edges in `light`, right and bottom in `dark`, of the
/// rectangle whose right and bottom edges lie on its last pixels.
void FrameSliderFrame(CDC& dc, const RECT& r, CPen& light, CPen& dark)
{
    // LineTo leaves out its end pixel, and each stroke starts on the corner that the one before
    // left out. The two right corners therefore come out in `dark`, the two left ones in `light`.
    FrameSliderLine(dc, light, {r.left, r.bottom}, {r.left, r.top});
    FrameSliderLine(dc, light, {r.left, r.top}, {r.right, r.top});
    FrameSliderLine(dc, dark, {r.right, r.top}, {r.right, r.bottom});
    FrameSliderLine(dc, dark, {r.right, r.bottom}, {r.left, r.bottom});
}
} // namespace

GFrameSlider::GFrameSlider()
    : m_thumbWidth(kFrameSliderThumbWidth), m_thumbHeight(kFrameSliderThumbHeight)
{
}

GFrameSlider::~GFrameSlider()
{
    // Unregistering comes first, so that no new call-back is directed at a slider whose window is
    // going.
    if (m_following)
    {
        MovieController::UnRegisterCallback(MovieController::frame_changed,
                                            &FrameSliderFrameChanged, this);
        MovieController::UnRegisterCallback(MovieController::range_changed,
                                            &FrameSliderRangeChanged, this);
    }
    // Destroyed here, while WindowProc is still this class's own, so that WM_NCDESTROY clears
    // m_window; in the base destructor the override would no longer run.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GFrameSlider::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, CCreateContext* context)
{
    // The flag outlasts a failed window creation, so a second attempt does not register twice. A
    // call-back that comes before the window exists stores its numbers, and redraw returns at
    // once.
    if (!m_following)
    {
        MovieController::RegisterCallback(MovieController::frame_changed, &FrameSliderFrameChanged,
                                          this);
        MovieController::RegisterCallback(MovieController::range_changed, &FrameSliderRangeChanged,
                                          this);
        m_following = true;
    }
    if (!className)
        className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                        HBRUSH(COLOR_BTNFACE + 1));
    if (!CWnd::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    // Reads the controller after registration, so a change made before or during creation still
    // shows.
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
        // The last frame is inclusive: first 0 with 100 frames gives 99. An empty film gives last
        // = first - 1, which is why the conversions test last against first before dividing.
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
    // The handle is read once, so that the test and the calls below use the same value even if the
    // window goes meanwhile.
    const HWND hwnd = m_window.load();
    if (!hwnd)
        return;
    ::InvalidateRect(hwnd, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT directly; from another thread the caller would wait until the
    // window's thread had painted.
    if (now && ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId())
        ::UpdateWindow(hwnd);
}

void GFrameSlider::set_thumb_size(SIZE size)
{
    m_thumbWidth = int(size.cx);
    m_thumbHeight = int(size.cy);
    redraw(false);
}

GFrameSlider::Groove GFrameSlider::groove() const
{
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    // The gap above and below the thumb also serves as the gap at both ends. `right` is the
    // furthest place for the thumb's left edge, not the groove's drawn end. A 400 x 44 client with
    // a 17 x 40 thumb gives inset 2, left 2 and right 381.
    const int inset = (client.bottom - m_thumbHeight) / 2;
    return {inset, client.left + inset, client.right - m_thumbWidth - inset};
}

void GFrameSlider::get_thumb_rect(RECT& rect) const
{
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    const Groove g = groove();
    // Local copies keep a call-back from changing the range between the test and the division.
    const long first = m_first, last = m_last;
    const int left0 = g.left + 1;
    // A film of one frame keeps the thumb at the groove's left end.
    const double perFrame = last > first ? double(g.right - 1 - left0) / double(last - first) : 0;
    // With left 2, right 381 and frames 0 to 99, the thumb's left edge runs from 3 over 377
    // pixels; frame 50 puts it at 3 + 190 = 193.
    rect.left = left0 + int(perFrame * double(m_current - first));
    rect.right = rect.left + m_thumbWidth;
    rect.top = client.top + g.inset + 1;
    rect.bottom = client.bottom - g.inset - 1;
}

bool GFrameSlider::is_on_thumb(int x) const
{
    RECT thumb;
    get_thumb_rect(thumb);
    return x >= thumb.left && x <= thumb.right;
}

void GFrameSlider::frame_to_position(int x, int frame)
{
    const Groove g = groove();
    const long first = m_first, last = m_last;
    const double perFrame = last > first ? double(g.right - g.left) / double(last - first) : 0;
    // The distance from the thumb's left edge to the mouse shifts the whole range, so the grabbed
    // point stands for the thumb's edge. Frame 0 grabbed at x = 10 with the groove from 2 to 381
    // gives offset 8 and a drag range of 10 to 389.
    const int offset = x - (g.left + int(perFrame * double(frame - first)));
    m_dragLeft = g.left + offset;
    m_dragRight = g.right + offset;
}

long GFrameSlider::position_to_frame(int x) const
{
    const long first = m_first, last = m_last;
    int b = 0, c = 0;
    // A drag maps through the range fixed at the press. Otherwise the mouse points to where the
    // thumb's centre would lie, hence half a thumb off either end.
    if (m_dragging)
    {
        b = m_dragLeft;
        c = m_dragRight;
    }
    else
    {
        CRect client;
        if (GetSafeHwnd())
            GetClientRect(&client);
        const Groove g = groove();
        b = client.left + g.inset + m_thumbWidth / 2;
        c = client.right - g.inset - m_thumbWidth / 2;
    }
    // These two tests clamp the result and also protect the division: if a narrow window makes c
    // no larger than b, one of them catches every x.
    if (x <= b || last <= first)
        return first;
    if (x >= c)
        return last;
    // The fraction is cut off: in the drag range 10 to 389 over frames 0 to 99, x = 200 gives 49.6
    // and so frame 49.
    return first + long(double(last - first) / double(c - b) * double(x - b));
}

std::string GFrameSlider::get_label() const
{
    char label[48];
    std::snprintf(label, sizeof label, "%ld / %ld", m_current.load(),
                  m_last.load() - m_first.load() + 1);
    return label;
}

void GFrameSlider::OnLButtonDown(int x)
{
    if (m_dragging)
        return;
    // Kept before a click beside the thumb changes m_current; the release and the cancel both
    // compare with it or return to it.
    m_dragStart = m_current;
    if (!is_on_thumb(x))
        m_current = position_to_frame(x);
    // The order matters: position_to_frame above must still see m_dragging false to map by the
    // thumb's centre, and the drag range must be set before the flag switches over to it.
    frame_to_position(x, int(m_current.load()));
    m_dragging = true;
    // Capture keeps moves and the release coming when the mouse leaves the window.
    SetCapture();
    redraw(false);
}

void GFrameSlider::OnMouseMove(int x)
{
    if (!m_dragging)
        return;
    m_current = position_to_frame(x);
    if (MovieController::AnimPlayWhenDragging)
        if (MovieController* controller = MovieController::Get())
        {
            // Moves the scene directly, without a command, so a drag leaves no undo entry for each
            // step.
            controller->setCurrentFrame(m_current, GAnimationTrack::first_field, true);
            CAnimationMoviePlayer::RedrawViewPort();
        }
    redraw(false);
}

void GFrameSlider::OnLButtonUp(int x)
{
    if (!m_dragging)
        return;
    // Worked out from x again, since a call-back may have overwritten m_current during the drag,
    // and before m_dragging falls, since the mapping depends on it.
    const long frame = position_to_frame(x);
    m_current = frame;
    m_dragging = false;
    ::ReleaseCapture();
    redraw(false);
    if (frame != m_dragStart)
        ChangeCurrentFrame::DoChange(m_dragStart, frame, true);
    else
        SceneBackToStart(); // a scene that followed the drag, without an entry
}

void GFrameSlider::OnRButtonDown()
{
    if (!m_dragging)
        return;
    m_current = m_dragStart;
    m_dragging = false;
    ::ReleaseCapture();
    SceneBackToStart();
    redraw(false);
}

void GFrameSlider::SceneBackToStart()
{
    if (!MovieController::AnimPlayWhenDragging)
        return;
    if (MovieController* controller = MovieController::Get())
        if (controller->getCurrentFrame() != m_dragStart)
        {
            controller->setCurrentFrame(m_dragStart, GAnimationTrack::first_field, true);
            CAnimationMoviePlayer::RedrawViewPort();
        }
}

void GFrameSlider::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush face;
    face.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    dc.FillRect(&client, &face);

    CPen light, dark;
    light.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    dark.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    const Groove g = groove();
    // The groove, sunken.
    FrameSliderFrame(dc,
                     CRect(client.left + g.inset, client.top + g.inset, client.right - g.inset - 1,
                           client.bottom - g.inset - 1),
                     dark, light);
    // The thumb, raised twice.
    CRect thumb;
    get_thumb_rect(thumb);
    // The right and bottom lose a pixel because FrameSliderFrame draws on those coordinates, while
    // a RECT ends one past its last pixel.
    FrameSliderFrame(dc, CRect(thumb.left, thumb.top, thumb.right - 1, thumb.bottom - 1), light,
                     dark);
    FrameSliderFrame(dc, CRect(thumb.left + 1, thumb.top + 1, thumb.right - 2, thumb.bottom - 2),
                     light, dark);

    const std::string label = get_label();
    CFont font;
    font.CreateFont(thumb.Height(), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                    0, FF_SWISS, "Arial");
    CFont* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CRect text = thumb;
    text.OffsetRect(kFrameSliderLabelShift, 0);
    text.DeflateRect(0, kFrameSliderLabelShift);
    // DT_NOCLIP lets a label wider than the thumb run out over the groove on both sides.
    dc.DrawText(label.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
    // The font is destroyed before dc, so it must be deselected first.
    dc.SelectObject(oldFont);
}

LRESULT GFrameSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast keeps the sign: under capture the mouse can be left of the window, and -5 would
    // otherwise arrive as 65531. The value has a meaning for the mouse messages only.
    const int x = short(LOWORD(lParam));
    switch (message)
    {
    case WM_CREATE:
        m_window = m_hWnd;
        break;
    case WM_NCDESTROY:
        m_window = nullptr;
        m_dragging = false;
        break;
    case WM_PAINT:
        OnPaint();
        // Not passed on, since OnPaint has already completed the paint cycle for this message.
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(x);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(x);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(x);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown();
        break;
    case WM_SIZE:
        // The groove and thumb are computed from the client size, so the whole window has to be
        // drawn again.
        redraw(false);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

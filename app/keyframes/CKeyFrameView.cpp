/*
 * Maps film frames to pixels along a scrolled strip and turns mouse and command messages into
 * edits of an animation track's keys. WindowProc passes messages to the mouse handlers and to
 * runCommand; a drag only records an operation and an offset in m_selection, which OnDraw previews
 * through map_frame and OnLButtonUp applies. The frame conversions use the step values checkRuler
 * last computed, so it has to run after the film or the total width changes and before they are
 * relied on. start connects the call-backs and idle work, PostNcDestroy disconnects them, and in
 * between idle follows the page's current track and refreshes the buttons.
 */
#include "app/keyframes/CKeyFrameView.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/CKeyParametersDialog.h"
#include "app/editor/PEPage.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgdi.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_DYNCREATE(CKeyFrameView, CScrollView)

BEGIN_MESSAGE_MAP(CKeyFrameView, CScrollView)
END_MESSAGE_MAP()

namespace
{
constexpr const char* kKeyViewColourGroup = "TrackBar";
// Entries stand in the order of the enum Colour, because getNamedColor uses the same index for
// this table and for the selector. A colour inserted in the enum needs its default at the same
// place here.
const RGB_Color kKeyViewColourDefaults[CKeyFrameView::ColourCount] = {
    RGB_Color(192, 192, 192), RGB_Color(0, 0, 0),      RGB_Color(0, 0, 0),       RGB_Color(0, 0, 0),
    RGB_Color(255, 0, 0),     RGB_Color(0, 0, 0),      RGB_Color(224, 224, 224), RGB_Color(0, 0, 0),
    RGB_Color(96, 96, 96),    RGB_Color(255, 255, 255)};
/// The zoom limits of the total width, and the steps of a zoom.
constexpr int kKeyViewWideLimit = 32000, kKeyViewOldLimit = 16000;
// The two factors are reciprocal, so a zoom in and a zoom out cancel except for the limits and the
// truncation to whole pixels: 601 becomes 751, and 751 becomes 600.
constexpr double kKeyViewZoomIn = 1.25, kKeyViewZoomOut = 0.8;
/// Keys stand this far inside the strip; the marker's half width and height.
constexpr int kKeyViewKeyInset = 2, kKeyViewMarkerHalf = 5, kKeyViewMarkerHeight = 12;
/// Tick heights above the ruler's base line.
constexpr int kKeyViewTick = 6, kKeyViewTick5 = 10, kKeyViewTick10 = 14;

/// Message that the controller's call-backs post to the view's thread.
constexpr UINT kKeyViewControllerMessage = WM_APP + 0x111;

COLORREF KeyViewColour(int index)
{
    return COLORREF(CKeyFrameView::getNamedColor(index).get_color_ref());
}

// Posts instead of acting, so that the selection and the ruler are touched only when the view's
// own thread handles the message in WindowProc. The reason travels in wParam, which is how the
// handler tells a changed range from a changed frame.
void KeyViewFrameChanged(GCallBackReason reason, void*, void* data)
{
    auto* view = static_cast<CKeyFrameView*>(data);
    if (view->GetSafeHwnd())
        ::PostMessageA(view->GetSafeHwnd(), kKeyViewControllerMessage, WPARAM(reason), 0);
}

// Acts at once, unlike the controller's call-back, because a destroyed track must leave the
// selection before this call returns; a posted message would arrive when the pointer is already
// stale. Changes of tracks other than the one shown are ignored.
void KeyViewTrackChanged(GCallBackReason reason, void* info, void* data)
{
    auto* view = static_cast<CKeyFrameView*>(data);
    const auto* change = static_cast<GAnimationTrack::Reason_BaseInfo*>(info);
    if (!change || change->track != view->getTrack())
        return;
    if (reason == GAnimationTrack::track_destroyed)
        view->getSelection().set_track(nullptr);
    else
        view->getSelection().revalidate();
    if (view->GetSafeHwnd())
        view->Invalidate(TRUE);
}
} // namespace

CKeyFrameView::CKeyFrameView() : GIdler(false) {}

// The window has to be destroyed here and not in a base destructor: only while this destructor
// runs does the virtual call still reach this class's PostNcDestroy, which unregisters the
// call-backs that hold this pointer. The ruler bitmap is owned by the view and goes last.
CKeyFrameView::~CKeyFrameView()
{
    // A view deleted with its window still there hears nothing more.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_ruler;
}

RGB_Color CKeyFrameView::getNamedColor(int index)
{
    if (index < 0 || index >= ColourCount)
        return RGB_Color();
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return kKeyViewColourDefaults[index];
    return selector->get_named_color(kKeyViewColourGroup, index, kKeyViewColourDefaults[index]);
}

int CKeyFrameView::ZoomLimit()
{
    // The high bit of the version word is clear on the NT family of Windows and set on the older
    // systems, which get the smaller limit.
    return (::GetVersion() & 0x80000000u) ? kKeyViewOldLimit : kKeyViewWideLimit;
}

// The scroll bar, hints and buttons are only pointed to and are not deleted by the view. The first
// update runs before the call-backs are registered, so the strip height and scroll sizes exist
// when the first notification arrives.
void CKeyFrameView::start(CScrollBar* scrollBar, CWnd* frameHint, CWnd* keyHint,
                          CButtonsControl* buttons)
{
    m_scrollBar = scrollBar;
    m_frameHint = frameHint;
    m_keyHint = keyHint;
    m_buttons = buttons;
    OnInitialUpdate();
    // Registration happens once even if start is called again; PostNcDestroy clears the flag. Idle
    // work is off from the constructor until this point.
    if (!m_started)
    {
        MovieController::RegisterCallback(MovieController::frame_changed, &KeyViewFrameChanged,
                                          this);
        MovieController::RegisterCallback(MovieController::range_changed, &KeyViewFrameChanged,
                                          this);
        GAnimationTrack::RegisterCallback(GAnimationTrack::track_changed, &KeyViewTrackChanged,
                                          this);
        GAnimationTrack::RegisterCallback(GAnimationTrack::track_destroyed, &KeyViewTrackChanged,
                                          this);
        m_started = true;
        allow_idle(true);
    }
}

CScrollBar* CKeyFrameView::GetScrollBarCtrl(int bar) const
{
    // The scroll view asks this function which control to drive, so returning the dialog's bar
    // makes that bar scroll the view. The handle is tested because the control object may outlive
    // its window; the vertical direction gets null.
    return bar == SB_HORZ && m_scrollBar && m_scrollBar->GetSafeHwnd() ? m_scrollBar : nullptr;
}

void CKeyFrameView::OnInitialUpdate()
{
    CRect client;
    GetClientRect(&client);
    if (m_firstUpdate)
    {
        m_firstUpdate = false;
        // The key strip takes the lowest third of the client area and the ruler the rest: a client
        // 72 pixels high gives a strip of 24 and a ruler of 48. WM_SIZE keeps the same proportion
        // later.
        m_stripHeight = client.Height() / 3;
        SetScrollSizes(MM_TEXT, CSize(client.Width(), client.Height()));
    }
}

// Each call-back is removed with the same function and data pointer that start registered. The
// base version is not called, since the MFC view's own PostNcDestroy deletes the object.
void CKeyFrameView::PostNcDestroy()
{
    if (m_started)
    {
        MovieController::UnRegisterCallback(MovieController::frame_changed, &KeyViewFrameChanged,
                                            this);
        MovieController::UnRegisterCallback(MovieController::range_changed, &KeyViewFrameChanged,
                                            this);
        GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_changed, &KeyViewTrackChanged,
                                            this);
        GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_destroyed, &KeyViewTrackChanged,
                                            this);
        m_started = false;
    }
    allow_idle(false);
    // The dialog owns the view object.
}

void CKeyFrameView::setTrack(GAnimationTrack* track)
{
    m_selection.set_track(track);
    // This raw pointer refers to a key of the former track, so it must not survive the switch.
    m_keyUnderCursor = nullptr;
    redraw();
}

void CKeyFrameView::redraw()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// Chooses the smallest whole number of frames per ruler step that keeps a step at least as wide as
// a key, then spreads the film over the total width. OnDraw calls it in each paint; zoom and the
// range message call it earlier because they need the new values before the next paint.
void CKeyFrameView::checkRuler()
{
    const MovieController* controller = MovieController::Get();
    if (controller)
    {
        m_filmStart = controller->getFirstFrame();
        m_filmLength = controller->getFrameCount();
    }
    const long width = std::max(2L, long(GetTotalSize().cx));
    // A film of one frame still has one step of the whole width.
    const long frames = std::max(1L, m_filmLength - 1);
    const long least = std::max(1, m_stripHeight - 2 * kKeyViewKeyInset);
    const long room = least * frames;
    // This is room / (width - 1) rounded up. With a width of 601, a film of 101 frames and a strip
    // of 24, a key needs 20 pixels and room is 2000, so a step is (2000 + 599) / 600 = 4 frames
    // and 600 * 4 / 100 = 24 pixels wide.
    m_framesPerStep = room < width ? 1 : int((room + width - 2) / (width - 1));
    m_framesPerStep = std::max(1, m_framesPerStep);
    m_pixelsPerStep = float(double(width - 1) * m_framesPerStep / double(frames));
}

// Gives a position in the whole scrolled width, not in the client area. With steps of 4 frames and
// 24 pixels, the frame 50 after the film's start lies at 24 * 50 / 4 = 300. Frames outside the
// film are not clamped, so keys there fall off the strip.
int CKeyFrameView::frameToPixel(long frame) const
{
    const long width = std::max(2L, long(GetTotalSize().cx));
    // The last frame is pinned to the last pixel, so float rounding in m_pixelsPerStep cannot move
    // it.
    if (frame == m_filmStart + m_filmLength - 1)
        return int(width - 1);
    return int(double(m_pixelsPerStep) * double(frame - m_filmStart) / m_framesPerStep + 0.5);
}

// Inverse of frameToPixel, rounded to the nearest frame: at 4 frames and 24 pixels a step, pixel
// 300 gives frame 50 after the start. The result is clamped to the film, so a mouse dragged
// outside the window still yields a valid frame.
long CKeyFrameView::pixelToFrame(int x) const
{
    const long width = std::max(2L, long(GetTotalSize().cx));
    const long d = long(double(m_framesPerStep) * x / double(m_pixelsPerStep) + 0.5);
    if (x >= width - 1 || d >= m_filmLength)
        return m_filmStart + m_filmLength - 1;
    if (x <= 0 || d < 0)
        return m_filmStart;
    return m_filmStart + d;
}

long CKeyFrameView::frameAt(int x) const
{
    return pixelToFrame(x + GetScrollPosition().x);
}

// Looks at no more than two neighbouring keys, which relies on the track keeping its keys in frame
// order. With keys at 10 and 20 and a step of 4 frames, frame 12 finds key 10, while frame 15 is 5
// away from both and finds nothing.
GAnimatableParameter* CKeyFrameView::keyNear(long frame) const
{
    GAnimationTrack* track = getTrack();
    if (!track || track->getCount() == 0)
        return nullptr;
    long index = track->index_at_or_before(frame);
    // The key at or after the frame (or the last) and the one before it.
    long after = std::min(index + 1, track->getCount() - 1);
    // An exact hit becomes the candidate itself; without this the search would start from the
    // following key.
    if (index >= 0 && track->key_at(index)->frame == frame)
        after = index;
    GAnimatableParameter* best = track->key_at(after);
    if (after > 0)
    {
        GAnimatableParameter* before = track->key_at(after - 1);
        // On a tie the earlier key wins.
        if (std::labs(before->frame - frame) <= std::labs(best->frame - frame))
            best = before;
    }
    // The reach is less than one step, so when a step is a single frame only a key exactly on the
    // frame is found.
    return std::labs(best->frame - frame) < m_framesPerStep ? best : nullptr;
}

void CKeyFrameView::OnDraw(CDC* dc)
{
    checkRuler();
    const CSize total = GetTotalSize();
    CRect client;
    GetClientRect(&client);
    const int width = int(std::max(2L, long(total.cx)));
    const int height = client.Height();
    const int k = m_stripHeight;
    const int rulerHeight = height - k;
    const MovieController* controller = MovieController::Get();

    // The ruler, drawn again when the film or the width changed.
    if (!m_ruler || m_rulerWidth != width)
    {
        // The bitmap is kept between paints and replaced only for a new width; its contents are
        // drawn afresh in each paint below.
        delete m_ruler;
        m_ruler = new CBitmap;
        m_ruler->CreateCompatibleBitmap(dc, width, std::max(1, rulerHeight));
        m_rulerWidth = width;
    }
    CDC ruler;
    ruler.CreateCompatibleDC(dc);
    CBitmap* oldBitmap = ruler.SelectObject(m_ruler);
    ruler.FillSolidRect(0, 0, width, rulerHeight, KeyViewColour(RulerBackground));
    if (controller)
    {
        CPen line;
        line.CreatePen(PS_SOLID, 1, KeyViewColour(RulerLines));
        CPen* oldPen = ruler.SelectObject(&line);
        ruler.MoveTo(0, rulerHeight - 1);
        ruler.LineTo(width, rulerHeight - 1);
        CFont font;
        font.CreateFont(rulerHeight / 2, 0, 0, 0, FW_MEDIUM, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        0, 0, 0, FF_SWISS, "Arial");
        CFont* oldFont = ruler.SelectObject(&font);
        ruler.SetTextColor(KeyViewColour(RulerNumbers));
        ruler.SetBkColor(KeyViewColour(RulerBackground));
        const long steps = (m_filmLength - 1) / m_framesPerStep;
        // Ticks stand one per step, taller at each fifth and tallest at each tenth and at the
        // last. Only the tallest get a number, so steps of 4 frames are labelled 0, 40, 80 and so
        // on for a film starting at 0.
        for (long i = 0; i <= steps; ++i)
        {
            const long frame = m_filmStart + m_framesPerStep * i;
            const int x = frameToPixel(frame);
            const bool last = i == steps;
            const int top = (i % 10 == 0 || last) ? kKeyViewTick10
                            : i % 5 == 0          ? kKeyViewTick5
                                                  : kKeyViewTick;
            ruler.MoveTo(x, rulerHeight - 1);
            ruler.LineTo(x, rulerHeight - top);
            if (i % 10 != 0 && !last)
                continue;
            char number[16];
            const long shown = last ? m_filmStart + m_filmLength - 1 : frame;
            std::snprintf(number, sizeof number, "%ld", shown);
            // The text box reaches five steps to each side of its tick, which is the space between
            // two numbered ticks. The first and last numbers are aligned to the edges instead, as
            // half of a centred text would be cut off there.
            CRect box(int(x - 5 * m_pixelsPerStep), 0, int(x + 5 * m_pixelsPerStep),
                      rulerHeight / 2);
            UINT align = DT_CENTER;
            if (i == 0)
            {
                box.left = 0;
                align = DT_LEFT;
            }
            else if (last)
            {
                box.right = width - 1;
                align = DT_RIGHT;
            }
            ruler.DrawText(number, -1, &box, align | DT_VCENTER | DT_SINGLELINE);
        }
        // The font and pen are local objects, so they have to leave the device context before the
        // end of this block deletes them.
        ruler.SelectObject(oldFont);
        ruler.SelectObject(oldPen);
    }
    dc->BitBlt(0, 0, width, rulerHeight, &ruler, 0, 0, SRCCOPY);
    // m_ruler outlives this device context and is selected into a new one in the next paint, so it
    // is released here.
    ruler.SelectObject(oldBitmap);

    // The current-frame marker.
    if (controller)
    {
        const int x = frameToPixel(controller->getCurrentFrame());
        const POINT marker[3] = {{x, rulerHeight - 1},
                                 {x - kKeyViewMarkerHalf, rulerHeight - 1 - kKeyViewMarkerHeight},
                                 {x + kKeyViewMarkerHalf, rulerHeight - 1 - kKeyViewMarkerHeight}};
        CPen outline;
        outline.CreatePen(PS_SOLID, 1, KeyViewColour(MarkerOutline));
        CBrush fill;
        fill.CreateSolidBrush(KeyViewColour(MarkerFill));
        CPen* oldPen = dc->SelectObject(&outline);
        CBrush* oldBrush = dc->SelectObject(&fill);
        dc->Polygon(marker, 3);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }

    // The key strip and its keys.
    dc->FillSolidRect(0, rulerHeight, width, k, KeyViewColour(StripBackground));
    if (GAnimationTrack* track = getTrack())
    {
        // Half the width of a key, taken from its height so that keys come out about as wide as
        // high: a strip of 24 gives 10.
        const int r = (k - 2 * kKeyViewKeyInset) / 2;
        CPen outline;
        outline.CreatePen(PS_SOLID, 1, KeyViewColour(KeyOutline));
        CBrush grey, white;
        grey.CreateSolidBrush(KeyViewColour(KeyFill));
        white.CreateSolidBrush(KeyViewColour(SelectedKeyFill));
        CPen* oldPen = dc->SelectObject(&outline);
        CBrush* oldBrush = dc->SelectObject(&grey);
        const auto drawKey = [&](long frame)
        {
            const int x = frameToPixel(frame);
            dc->RoundRect(x - r, rulerHeight + kKeyViewKeyInset, x + r + 1,
                          height - kKeyViewKeyInset, r, r);
        };
        // Going backwards lets an earlier key cover a later one where they overlap. Unselected
        // keys also go through map_frame, because a running operation may show them elsewhere. A
        // selected key is drawn at its old place only while copying, since the original then
        // stays.
        for (long i = track->getCount() - 1; i >= 0; --i)
        {
            const long frame = track->key_at(i)->frame;
            if (!m_selection.is_selected(frame))
                drawKey(m_selection.map_frame(frame));
            else if (m_copy)
                drawKey(frame);
        }
        // Selected keys come last, in their previewed places, so that they lie on top of the
        // others.
        dc->SelectObject(&white);
        for (long frame : m_selection.frames())
            drawKey(m_selection.map_frame(frame));
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    if (m_bandMode != NoBand)
        drawBand(*dc);
}

void CKeyFrameView::drawBand(CDC& dc)
{
    // Half of one frame's width, so the band encloses its end frames entirely. At 24 pixels and 4
    // frames a step a frame is 6 pixels wide and the band grows by 3 on each side; a band of one
    // frame is therefore still visible.
    const int half = int(m_pixelsPerStep / (2 * m_framesPerStep) + 0.5);
    CRect client;
    GetClientRect(&client);
    const int top = client.Height() - m_stripHeight + 1;
    const int left = frameToPixel(std::min(m_dragStart, m_dragCurrent)) - half;
    const int right = frameToPixel(std::max(m_dragStart, m_dragCurrent)) + half;
    CPen dotted;
    dotted.CreatePen(PS_DOT, 1, KeyViewColour(BandColour));
    CPen* oldPen = dc.SelectObject(&dotted);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    // The outline inverts what lies beneath it, so it shows on keys and strip alike. The old mode
    // is restored because the caller goes on owning the device context.
    const int oldMode = dc.SetROP2(R2_NOT);
    dc.Rectangle(left, top, right, client.Height() - kKeyViewKeyInset);
    dc.SetROP2(oldMode);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CKeyFrameView::updateHints(long frame)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", frame);
    if (m_frameHint && m_frameHint->GetSafeHwnd())
        m_frameHint->SetWindowText(text);
    GAnimationTrack* track = getTrack();
    if (m_keyHint && m_keyHint->GetSafeHwnd())
    {
        // The text stays empty when no key lies exactly on the frame, which clears the hint left
        // by the previous position.
        CString key;
        if (track && track->get_key(frame))
            key.LoadString(IDS_KF_KEY);
        m_keyHint->SetWindowText(key);
    }
}

// Decides what a press begins: a new key, a band over empty strip, a change of selection, or a
// drag of the selected keys. The hints are updated first, so they follow the mouse even without a
// track or while rendering, when nothing else happens.
void CKeyFrameView::OnLButtonDown(UINT flags, int x)
{
    const long f = frameAt(x);
    updateHints(f);
    GAnimationTrack* track = getTrack();
    if (!track || m_dragging || ViewPortSettings::RenderingRunning())
        return;
    const bool shift = (flags & MK_SHIFT) != 0, ctrl = (flags & MK_CONTROL) != 0;
    m_keyUnderCursor = keyNear(f);
    if (m_editMode == CreateKeyEdit)
    {
        // A key that is merely near does not prevent a new one; only a key on this very frame
        // does, and then the click just selects it.
        if (!m_keyUnderCursor || m_keyUnderCursor->frame != f)
            if (GAnimatableParameter* key = track->new_key_at_frame(f))
                AbstractCommand::Run(new SetKeyCommand(track, key));
        if (!m_selectionLock)
        {
            if (ctrl)
                m_selection.toggle_range(f, f);
            else if (shift)
                m_selection.add_range(f, f);
            else
                m_selection.select_range(f, f);
        }
        redraw();
        return;
    }
    // With the selection locked no band starts, since a press anywhere is then meant to drag the
    // selection as it stands.
    if (!m_keyUnderCursor && !m_selectionLock)
    {
        m_bandMode = ctrl ? ToggleBand : shift ? AddBand : ReplaceBand;
        m_dragStart = m_dragCurrent = f;
        m_dragging = true;
        SetCapture();
        redraw();
        return;
    }
    if (!m_selectionLock && m_keyUnderCursor)
    {
        const long key = m_keyUnderCursor->frame;
        // A Ctrl click only toggles the key and returns, so it never begins a drag.
        if (ctrl)
        {
            m_selection.toggle_range(key, key);
            redraw();
            return;
        }
        // A key that is already selected leaves the selection alone; reducing it to the one key
        // would make it impossible to drag a group by one of its members.
        if (!m_selection.is_selected(key))
        {
            if (shift)
                m_selection.add_range(key, key);
            else
                m_selection.select_range(key, key);
        }
    }
    const bool grabbed = m_keyUnderCursor && m_selection.is_selected(m_keyUnderCursor->frame);
    if ((m_selectionLock && !m_selection.empty()) || grabbed)
    {
        const MovieController* controller = MovieController::Get();
        // With the lock on the press may hit empty strip, and then the clicked frame stands in for
        // the grabbed key.
        const long grab = m_keyUnderCursor ? long(m_keyUnderCursor->frame) : f;
        bool started = true;
        switch (m_editMode)
        {
        case MoveEdit:
            m_selection.set_operation(GKeySelection::ShiftOperation, grab, grab);
            break;
        case ScaleEdit:
            // Scaling takes the current frame as its fixed point, so it cannot start without a
            // controller.
            if (controller)
                m_selection.set_operation(GKeySelection::ScaleOperation,
                                          controller->getCurrentFrame(), grab);
            else
                started = false;
            break;
        // The slide is given the first and last selected frames; the condition above ensures that
        // something is selected.
        case SlideEdit:
            m_selection.set_operation(GKeySelection::SlideOperation, m_selection.frames().front(),
                                      m_selection.frames().back());
            break;
        default:
            started = false;
            break;
        }
        if (started)
        {
            m_copy = shift && m_editMode != SlideEdit;
            // The offset is measured from the pressed frame, not from the key, so the key keeps
            // its distance from the cursor: a key at 10 pressed at 12 and released at 15 moves by
            // 3 to 13.
            m_dragStart = m_dragCurrent = f;
            // Capture keeps the mouse messages coming when the cursor leaves the window, which
            // autoScroll and the release depend on.
            m_dragging = true;
            SetCapture();
        }
    }
    redraw();
}

// Scrolls by as many frames as the cursor is outside the client, plus one, so a farther cursor
// scrolls faster. At 6 pixels a frame, 30 pixels past the right edge moves the centre by 30 / 6 +
// 1 = 6 frames. It runs only on mouse moves, so a still cursor does not scroll.
void CKeyFrameView::autoScroll(int x)
{
    CRect client;
    GetClientRect(&client);
    const int step = std::max(1, int(m_pixelsPerStep / m_framesPerStep));
    if (x > client.right)
        centreOn(centreFrame() + (x - client.right) / step + 1);
    else if (x < client.left)
        centreOn(centreFrame() - (client.left - x) / step - 1);
}

void CKeyFrameView::OnMouseMove(UINT flags, int x)
{
    const long f = frameAt(x);
    updateHints(f);
    if (!m_dragging)
        return;
    autoScroll(x);
    if (m_bandMode != NoBand)
    {
        if (f != m_dragCurrent)
        {
            m_dragCurrent = f;
            redraw();
        }
        return;
    }
    // Shift is read again with each move, so copying can be switched on or off during the drag; a
    // change of it alone is enough to refresh the preview.
    const bool copy = (flags & MK_SHIFT) != 0 && m_editMode != SlideEdit;
    if (f != m_dragCurrent || copy != m_copy)
    {
        m_dragCurrent = f;
        m_copy = copy;
        m_selection.set_offset(m_dragCurrent - m_dragStart);
        redraw();
    }
}

void CKeyFrameView::OnLButtonUp(int x)
{
    const long f = frameAt(x);
    updateHints(f);
    if (!m_dragging)
        return;
    m_dragCurrent = f;
    if (m_bandMode != NoBand)
    {
        // The band may have been drawn from right to left, so its ends are put in order first.
        const long first = std::min(m_dragStart, f), last = std::max(m_dragStart, f);
        if (m_bandMode == ReplaceBand)
            m_selection.select_range(first, last);
        else if (m_bandMode == ToggleBand)
            m_selection.toggle_range(first, last);
        else
            m_selection.add_range(first, last);
    }
    else
    {
        // The offset is set once more because the release can come at a frame that no move message
        // reported.
        m_selection.set_offset(m_dragCurrent - m_dragStart);
        m_selection.apply(m_copy);
    }
    endDrag();
}

// Cancels a drag: the pending operation is dropped before endDrag, so nothing is applied, and an
// unfinished band leaves the selection as it was.
void CKeyFrameView::OnRButtonDown()
{
    if (!m_dragging)
        return;
    m_selection.set_operation(GKeySelection::NoOperation, 0, 0);
    endDrag();
}

// Shared end of a finished and a cancelled drag. It neither applies nor discards an operation, so
// the caller has to do that first.
void CKeyFrameView::endDrag()
{
    m_bandMode = NoBand;
    m_copy = false;
    m_dragging = false;
    ::ReleaseCapture();
    m_selection.revalidate();
    redraw();
}

long CKeyFrameView::centreFrame() const
{
    CRect client;
    GetClientRect(&client);
    return frameAt(client.Width() / 2);
}

void CKeyFrameView::centreOn(long frame)
{
    CRect client;
    GetClientRect(&client);
    // When the whole width fits in the client there is nothing to scroll.
    if (GetTotalSize().cx <= client.Width())
        return;
    ScrollToPosition(CPoint(frameToPixel(frame) - client.Width() / 2, 0));
}

void CKeyFrameView::zoom(bool in)
{
    CRect client;
    GetClientRect(&client);
    // The centre frame is read before the width changes, because the same scroll position stands
    // for another frame afterwards.
    const long centre = centreFrame();
    const double factor = in ? kKeyViewZoomIn : kKeyViewZoomOut;
    // The client width is the outer bound, so the strip always fills the window, even one wider
    // than the zoom limit.
    const int total =
        std::max(int(client.Width()), std::min(ZoomLimit(), int(GetTotalSize().cx * factor)));
    SetScrollSizes(MM_TEXT, CSize(total, client.Height()));
    // centreOn converts the frame to a pixel, so the step values must already match the new width.
    checkRuler();
    redraw();
    centreOn(centre);
}

bool CKeyFrameView::canDelete() const
{
    return getTrack() && !m_selection.empty();
}

// Looking at the first and last keys is enough because keys are in frame order. The film's range
// is the one checkRuler last stored.
bool CKeyFrameView::canDeleteEdges() const
{
    GAnimationTrack* track = getTrack();
    if (!track || track->getCount() == 0)
        return false;
    return track->key_at(0)->frame < m_filmStart ||
           track->key_at(track->getCount() - 1)->frame > m_filmStart + m_filmLength - 1;
}

// Needs a track of 3D vectors and at least two selected frames, which bound the stretch to be
// re-timed.
bool CKeyFrameView::canConstantVelocity() const
{
    return dynamic_cast<GVector3DAnimationTrack*>(getTrack()) && MovieController::Get() &&
           m_selection.frames().size() > 1;
}

void CKeyFrameView::OnDelete()
{
    GAnimationTrack* track = getTrack();
    if (!canDelete())
        return;
    auto* command = new GeneralCommand;
    const std::vector<long>& frames = m_selection.frames();
    // The group is filled completely before it runs: a track_changed call-back during Do would
    // revalidate the selection whose frames are being walked here.
    for (auto at = frames.rbegin(); at != frames.rend(); ++at)
        command->insert(new RemoveKeyCommand(track, *at));
    command->Do();
    m_selection.revalidate();
    redraw();
}

void CKeyFrameView::OnDeleteEdges()
{
    GAnimationTrack* track = getTrack();
    if (!canDeleteEdges())
        return;
    const long last = m_filmStart + m_filmLength - 1;
    auto* command = new GeneralCommand;
    // Only the frames are collected in this loop; no key is removed until Do, so the indices stay
    // valid.
    for (long i = track->getCount() - 1; i >= 0; --i)
    {
        const long frame = track->key_at(i)->frame;
        if (frame < m_filmStart || frame > last)
            command->insert(new RemoveKeyCommand(track, frame));
    }
    command->Do();
    m_selection.revalidate();
    redraw();
}

void CKeyFrameView::OnAlign()
{
    const MovieController* controller = MovieController::Get();
    if (!controller || !getTrack() || m_selection.empty())
        return;
    // Shifts the selection as a block so that its first frame lands on the current frame: with 10
    // and 14 selected and 30 current, the offset is 20 and they go to 30 and 34.
    const long first = m_selection.frames().front();
    m_selection.set_operation(GKeySelection::ShiftOperation, first, first);
    m_selection.set_offset(controller->getCurrentFrame() - first);
    m_selection.apply(false);
    redraw();
}

void CKeyFrameView::OnSelectPrevious()
{
    const MovieController* controller = MovieController::Get();
    GAnimationTrack* track = getTrack();
    if (!controller || !track || track->getCount() == 0)
        return;
    // The selection grows from its first frame back to the track's first key; without a selection
    // the current frame is the starting end. If that frame lies before the first key there is no
    // range to add.
    const long to =
        m_selection.empty() ? controller->getCurrentFrame() : m_selection.frames().front();
    const long from = track->key_at(0)->frame;
    if (from <= to)
        m_selection.add_range(from, to);
    redraw();
}

void CKeyFrameView::OnSelectSubsequent()
{
    const MovieController* controller = MovieController::Get();
    GAnimationTrack* track = getTrack();
    if (!controller || !track || track->getCount() == 0)
        return;
    // The mirror of OnSelectPrevious: from the last selected frame, or the current one, up to the
    // track's last key.
    const long from =
        m_selection.empty() ? controller->getCurrentFrame() : m_selection.frames().back();
    const long to = track->key_at(track->getCount() - 1)->frame;
    if (from <= to)
        m_selection.add_range(from, to);
    redraw();
}

void CKeyFrameView::OnConstantVelocity()
{
    auto* track = dynamic_cast<GVector3DAnimationTrack*>(getTrack());
    if (!track || !canConstantVelocity())
        return;
    // The re-timing is worked out on a copy; the track changes only when
    // the command runs.
    GVector3DAnimationTrack copy;
    for (long i = 0; i < track->getCount(); ++i)
        copy.insert_key(track->key_at(i)->copy());
    const long first = m_selection.frames().front(), last = m_selection.frames().back();
    // The re-timing takes the keys' indices.
    AnimationFunctions::MakeConstantVelosity(copy, int(track->find_frame(first)),
                                             int(track->find_frame(last)));
    // Keys of the copy and the track are paired by index from here on, so a result with another
    // number of keys cannot be used.
    if (copy.getCount() != track->getCount())
        return;
    m_selection.set_operation(GKeySelection::NoOperation, 0, 0);
    auto* command = new GeneralCommand;
    // Moves first, parked past the track so that no moving key displaces
    // another, then the values.
    std::vector<std::pair<long, long>> moves;
    for (long i = 0; i < track->getCount(); ++i)
        if (track->key_at(i)->frame != copy.key_at(i)->frame)
            moves.emplace_back(track->key_at(i)->frame, copy.key_at(i)->frame);
    // With keys at 0, 10, 20 and 40 that should end at 0, 15, 30 and 40, the two moving keys go
    // first to 41 and 42 and from there to 15 and 30. A direct move could land on a frame that
    // another key still occupies.
    const long park = track->key_at(track->getCount() - 1)->frame + 1;
    for (size_t i = 0; i < moves.size(); ++i)
        command->insert(new MoveKeyCommand(track, moves[i].first, park + long(i)));
    for (size_t i = 0; i < moves.size(); ++i)
        command->insert(new MoveKeyCommand(track, park + long(i), moves[i].second));
    // The moves change only frames, so the re-timed key contents follow in one more command of the
    // same group, with the track's kind kept. The list is emptied first so that it holds the
    // copy's keys alone.
    auto* values = new ChangeTrackParameters(track);
    values->new_keys().clear();
    for (long i = 0; i < copy.getCount(); ++i)
        values->new_keys().emplace_back(copy.key_at(i)->copy());
    values->set_new_kind(values->get_old_kind());
    command->insert(values);
    command->Do();
    m_selection.clear();
    m_selection.add_range(copy.key_at(0)->frame, copy.key_at(copy.getCount() - 1)->frame);
    m_selection.revalidate();
    redraw();
}

void CKeyFrameView::OnKeyParameters()
{
    GAnimationTrack* track = getTrack();
    if (!track)
        return;
    MovieController* controller = MovieController::Get();
    const long frame = controller ? controller->getCurrentFrame() : 0;
    // The dialog opens at the first selected key, otherwise at the track's first key, with -1
    // standing for a track without keys.
    long index = track->getCount() ? 0 : -1;
    if (!m_selection.empty())
        index = track->find_frame(m_selection.frames().front());
    CKeyParametersDialog::Get().open(track, index, false, this);
    // The dialog may have moved the film's current frame; the one from before is put back.
    if (controller && controller->getCurrentFrame() != frame)
        controller->setCurrentFrame(frame, GAnimationTrack::first_field, true);
    m_selection.revalidate();
    redraw();
}

// The mode, lock, parameter and zoom cases leave the switch and are enabled whenever a track is
// shown and no rendering runs; the others return early with conditions of their own. For an
// unknown command enabled is not written, so the caller has to initialise it.
bool CKeyFrameView::buttonState(unsigned id, int* checked, bool* enabled) const
{
    const bool on = getTrack() != nullptr && !ViewPortSettings::RenderingRunning();
    const bool controller = MovieController::Get() != nullptr;
    *checked = -1;
    switch (id)
    {
    case ID_KF_MOVE:
        *checked = m_editMode == MoveEdit;
        break;
    case ID_KF_SCALE:
        *checked = m_editMode == ScaleEdit;
        break;
    case ID_KF_SLIDE:
        *checked = m_editMode == SlideEdit;
        break;
    case ID_KF_CREATE_KEY:
        *checked = m_editMode == CreateKeyEdit;
        break;
    case ID_KF_SELECTION_LOCK:
        *checked = m_selectionLock;
        break;
    case ID_KF_KEY_PARAMETERS:
    case ID_KF_ZOOM_IN:
    case ID_KF_ZOOM_OUT:
        break;
    case ID_KF_ALIGN:
    case ID_KF_SELECT_PREVIOUS:
    case ID_KF_SELECT_SUBSEQUENT:
        *enabled = on && controller;
        return true;
    case ID_KF_DELETE:
        *enabled = on && canDelete();
        return true;
    case ID_KF_DELETE_EDGES:
        *enabled = on && canDeleteEdges();
        return true;
    case ID_KF_CONSTANT_VELOCITY:
        *enabled = on && canConstantVelocity();
        return true;
    default:
        return false;
    }
    *enabled = on;
    return true;
}

void CKeyFrameView::updateButtons()
{
    if (!m_buttons)
        return;
    // Only a change reaches the buttons, so an idle pass paints nothing.
    const auto set = [this](unsigned id, bool check, bool value)
    {
        // The check state and the enabled state of one button need separate entries, so the id is
        // doubled and the lowest bit tells them apart: id 100 uses 201 for its check and 200 for
        // its enabling.
        const unsigned key = id * 2 + (check ? 1 : 0);
        const auto shown = m_buttonStates.find(key);
        if (shown != m_buttonStates.end() && shown->second == value)
            return;
        m_buttonStates[key] = value;
        if (check)
            m_buttons->Check(id, value);
        else
            m_buttons->Enable(id, value);
    };
    for (unsigned id :
         {ID_KF_MOVE, ID_KF_SCALE, ID_KF_SLIDE, ID_KF_CREATE_KEY, ID_KF_SELECTION_LOCK,
          ID_KF_KEY_PARAMETERS, ID_KF_ZOOM_IN, ID_KF_ZOOM_OUT, ID_KF_ALIGN, ID_KF_SELECT_PREVIOUS,
          ID_KF_SELECT_SUBSEQUENT, ID_KF_DELETE, ID_KF_DELETE_EDGES, ID_KF_CONSTANT_VELOCITY})
    {
        int checked = -1;
        bool enabled = false;
        buttonState(id, &checked, &enabled);
        if (checked >= 0)
            set(id, true, checked == 1);
        set(id, false, enabled);
    }
}

void CKeyFrameView::idle()
{
    if (!GetSafeHwnd())
        return;
    GAnimationTrack* current = PEPage::GetCurrentTrack();
    // The track is not switched during a drag, because setTrack would replace the selection that
    // the drag is working on; the next idle pass after the drag catches up.
    if (current != getTrack() && !m_dragging)
        setTrack(current);
    updateButtons();
}

// Refreshes the buttons at once instead of waiting for the next idle pass, so a toggled mode shows
// immediately. Unknown ids change nothing.
void CKeyFrameView::runCommand(UINT id)
{
    switch (id)
    {
    case ID_KF_MOVE:
        OnMove();
        break;
    case ID_KF_SCALE:
        OnScale();
        break;
    case ID_KF_SLIDE:
        OnSlide();
        break;
    case ID_KF_CREATE_KEY:
        OnCreateKey();
        break;
    case ID_KF_SELECTION_LOCK:
        OnSelectionLock();
        break;
    case ID_KF_DELETE:
        OnDelete();
        break;
    case ID_KF_DELETE_EDGES:
        OnDeleteEdges();
        break;
    case ID_KF_ALIGN:
        OnAlign();
        break;
    case ID_KF_SELECT_PREVIOUS:
        OnSelectPrevious();
        break;
    case ID_KF_SELECT_SUBSEQUENT:
        OnSelectSubsequent();
        break;
    case ID_KF_CONSTANT_VELOCITY:
        OnConstantVelocity();
        break;
    case ID_KF_KEY_PARAMETERS:
        OnKeyParameters();
        break;
    case ID_KF_ZOOM_IN:
        OnZoomIn();
        break;
    case ID_KF_ZOOM_OUT:
        OnZoomOut();
        break;
    default:
        return;
    }
    updateButtons();
}

LRESULT CKeyFrameView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast to short keeps the sign: with the mouse captured left of the window, a low word of
    // 0xFFF6 has to become -10 and not 65526.
    const int x = short(LOWORD(lParam));
    switch (message)
    {
    case WM_ERASEBKGND:
        // OnDraw covers the ruler and the strip itself, so erasing the background first would only
        // cause flicker.
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), x);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(UINT(wParam), x);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(x);
        return 0;
    case WM_RBUTTONDOWN:
        updateHints(frameAt(x));
        OnRButtonDown();
        return 0;
    case WM_COMMAND:
        // Takes only commands with a zero high word and no control handle, as a menu sends them;
        // notifications from controls and accelerator commands go on to the base class.
        if (HIWORD(wParam) == 0 && !lParam)
        {
            runCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_SIZE:
    {
        const LRESULT result = CScrollView::WindowProc(message, wParam, lParam);
        const int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // Before OnInitialUpdate has run there are no scroll sizes to adjust, and the first strip
        // height is set there.
        if (!m_firstUpdate)
        {
            const int strip = cy / 3;
            if (strip != m_stripHeight)
            {
                m_stripHeight = strip;
                redraw();
            }
            // The total width grows with the window but is not reduced when the window shrinks, so
            // a zoomed strip keeps its zoom.
            if (GetTotalSize().cx < cx)
                SetScrollSizes(MM_TEXT, CSize(cx, cy));
        }
        return result;
    }
    case kKeyViewControllerMessage:
        // A new film range makes the stored start and length stale, so they are read again now,
        // and the selection is emptied. A mere change of frame keeps the selection.
        if (wParam == MovieController::range_changed)
        {
            checkRuler();
            m_selection.clear();
        }
        else
            m_selection.revalidate();
        redraw();
        return 0;
    default:
        break;
    }
    return CScrollView::WindowProc(message, wParam, lParam);
}

/*
 * Plots animation channels into a window and turns its mouse messages into tool calls. Two scales,
 * worked out afresh from the client rectangle and `m_range`, underlie the conversions between
 * pixels and frames or values, so a resize or a new range needs no cache update. `WindowProc`
 * sends painting to `OnPaint`, which has `drawAll` and, inside it, `drawTracks` fill a bitmap, and
 * sends mouse messages through `OnMouse` to the current `CurveEditorContextManager`. Changing the
 * range does not repaint by itself; the caller has to invalidate the window.
 */
#include "app/animation/GCurveEditorCurvesArea.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/animation/CurveEditorContexts.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

IMPLEMENT_DYNCREATE(GCurveEditorCurvesArea, CWnd)

namespace
{
/// Grid steps of this many or more are rounded down to tens.
constexpr long kRoundStepsFrom = 10;
/// The farthest a pan takes the range, so coordinates stay in 32 bits.
constexpr double kFarthestCoordinate = 1.0e9;
/// Key markers: half sizes in pixels.
constexpr int kKeyHalfSize = 3;
constexpr int kSelectedKeyHalfSize = 4;

// The index is one of `GCurveEditor::NamedColour`; the colour is looked up on each call, so a
// changed user colour shows at the next paint.
COLORREF CurvesAreaColour(int index)
{
    return COLORREF(GCurveEditor::getNamedColor(index).get_color_ref());
}

COLORREF CurvesAreaColour(const RGB_Color& colour)
{
    return COLORREF(colour.get_color_ref());
}

/// Each of red, green and blue halved.
RGB_Color CurvesAreaDimmed(const RGB_Color& colour)
{
    return RGB_Color(colour.red / 2, colour.green / 2, colour.blue / 2);
}

/// A range's two edges `a` < `b` widened by `by` on each side, at least one
/// unit and at most `most` apart; an edge that would cross the other stops
/// one unit short of it.
void CurvesAreaWiden(LONG& low, LONG& high, double by, double most)
{
    // Doubles keep the sums from overflowing a 32-bit LONG. A negative `by` narrows: 0..10 with -2
    // gives 2..8.
    double a = double(low) - by, b = double(high) + by;
    if (b - a < 1.0)
    {
        // Narrowed too far, the range becomes one unit at its old middle: 0..10 with -6 gives
        // 6..4, which turns into 5..6.
        a = std::floor((double(low) + double(high)) / 2.0);
        b = a + 1.0;
    }
    if (b - a > most)
    {
        // Too wide a range is cut to `most` about its centre: 0..99000 widened by 1000 is 101000
        // frames, so with a limit of 100000 it becomes -500..99500.
        a = std::floor((a + b) / 2.0 - most / 2.0);
        b = a + most;
    }
    low = LONG(std::clamp(a, -kFarthestCoordinate, kFarthestCoordinate));
    high = LONG(std::clamp(b, -kFarthestCoordinate, kFarthestCoordinate));
    // The casts drop fractions and the clamp can put both edges on the same bound, so the edges
    // may meet here: -1..1 narrowed by 0.45 gives 0..0, which becomes 0..1. The scales and
    // conversions rely on a range that is not empty.
    if (high <= low)
        high = low + 1;
}

/// Moves both edges by `by`, as far as the farther one may go: the range
/// keeps its size.
void CurvesAreaShift(LONG& low, LONG& high, double by)
{
    // Limiting the one shift, not each edge, is what keeps the width: with the high edge at
    // 999999990, a move of 50 becomes 10 for both. Only whole units move, so a shift of 0.7 does
    // nothing.
    const double shift = std::clamp(std::trunc(by), -kFarthestCoordinate - double(low),
                                    kFarthestCoordinate - double(high));
    low = LONG(double(low) + shift);
    high = LONG(double(high) + shift);
}
} // namespace

// The order is left, top, right, bottom: frames -30 to 130 and values -100 to 100. Top is the
// larger number, the reverse of an ordinary rectangle.
GCurveEditorCurvesArea::GCurveEditorCurvesArea() : m_range(-30, 100, 130, -100) {}

// Pixels per frame. A client 800 pixels wide over the initial 160 frames gives 5. A range of no
// frames gives 1, which avoids dividing by zero.
double GCurveEditorCurvesArea::scaleX() const
{
    CRect client;
    GetClientRect(&client);
    const double frames = double(m_range.right) - double(m_range.left);
    return frames == 0 ? 1.0 : std::fabs(double(client.Width()) / frames);
}

// Pixels per value unit. Bottom minus top is negative, as top holds the highest value, hence the
// absolute value.
double GCurveEditorCurvesArea::scaleY() const
{
    CRect client;
    GetClientRect(&client);
    const double values = double(m_range.bottom) - double(m_range.top);
    return values == 0 ? 1.0 : std::fabs(double(client.Height()) / values);
}

// Frames count from the left edge and values downwards from the top one. At 5 pixels per frame and
// 2 per unit, frame 0 and value 0 of the initial range land on pixel (150, 200).
CPoint GCurveEditorCurvesArea::convertRelativeToScreen(CPoint point) const
{
    return CPoint(int(std::trunc(scaleX() * (double(point.x) - m_range.left))),
                  int(std::trunc(scaleY() * (double(m_range.top) - point.y))));
}

CPoint GCurveEditorCurvesArea::convertScreenToRelative(CPoint point) const
{
    const double sx = scaleX(), sy = scaleY();
    // The pixel offset is cut to whole units before the edge is added, so the pixels of one
    // frame's column give the same frame: with left at -30 and 5 pixels per frame, pixels 150 to
    // 154 all give frame 0.
    return CPoint(int(std::trunc(point.x / sx) + m_range.left),
                  int(m_range.top - std::trunc(point.y / sy)));
}

// Sizes are scaled only; the range's origin plays no part and values are not flipped.
CSize GCurveEditorCurvesArea::convertRelativeToScreen(CSize size) const
{
    return CSize(int(std::trunc(scaleX() * size.cx)), int(std::trunc(scaleY() * size.cy)));
}

CSize GCurveEditorCurvesArea::convertScreenToRelative(CSize size) const
{
    const long cx = long(std::trunc(size.cx / scaleX()));
    const long cy = long(std::trunc(size.cy / scaleY()));
    // The minimum of one keeps a pixel tolerance usable when zoomed in: 3 pixels at 5 per frame
    // would otherwise come to 0 frames.
    return CSize(int(std::max(cx, 1L)), int(std::max(cy, 1L)));
}

// Neither rounded nor limited, so a caller that casts the result to int has to clamp it first, as
// `drawTracks` does.
double GCurveEditorCurvesArea::convertRelativeToScreen(double value) const
{
    return scaleY() * (m_range.top - value);
}

double GCurveEditorCurvesArea::convertScreenToRelative(double y) const
{
    return m_range.top - y / scaleY();
}

CSize GCurveEditorCurvesArea::getRulersRelativeSizes() const
{
    // At 5 pixels per frame and 2 per unit, the 60 by 30 pixel rulers cover 12 frames and 15
    // values.
    return convertScreenToRelative(CSize(int(m_valueRulerWidth), int(m_timeRulerHeight)));
}

void GCurveEditorCurvesArea::calculateStep(double pixels, long& step, double scale)
{
    const double raw = std::trunc(pixels / scale);
    // The limit is applied before the cast, since a tiny scale can give a quotient too big for a
    // 32-bit long.
    step = raw >= double(kRoundStepsFrom) ? long(std::min(raw, kFarthestCoordinate)) : long(raw);
    // A step is never below 1, because `drawAll` divides by it and advances its loops with it. 50
    // pixels at 2 per unit give 25, rounded down to 20; 100 pixels at 200 per frame give 0, raised
    // to 1.
    if (step <= 1)
        step = 1;
    else if (step >= kRoundStepsFrom)
        step -= step % kRoundStepsFrom;
}

void GCurveEditorCurvesArea::calculateSteps()
{
    calculateStep(kTimeGridPixels, m_timeStep, scaleX());
    calculateStep(kValueGridPixels, m_valueStep, scaleY());
}

void GCurveEditorCurvesArea::shiftRange(double frames, double values)
{
    CurvesAreaShift(m_range.left, m_range.right, frames);
    // The value axis has its low edge in `bottom`, so that goes first; the helpers expect low
    // before high. Positive values move the view up to higher values.
    CurvesAreaShift(m_range.bottom, m_range.top, values);
}

void GCurveEditorCurvesArea::widenRange(double frames, double values)
{
    CurvesAreaWiden(m_range.left, m_range.right, frames, kMostFrames);
    CurvesAreaWiden(m_range.bottom, m_range.top, values, kMostValues);
}

void GCurveEditorCurvesArea::drawAll(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const long left = client.left, top = client.top, right = client.right, bottom = client.bottom;
    const long rulerRight = left + kValueRulerWidth, rulerTop = bottom - kTimeRulerHeight;

    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS,
                    "Arial");
    CBrush outside, film, ruler;
    outside.CreateSolidBrush(CurvesAreaColour(GCurveEditor::OutsideBackground));
    film.CreateSolidBrush(CurvesAreaColour(GCurveEditor::FilmBackground));
    ruler.CreateSolidBrush(CurvesAreaColour(GCurveEditor::RulerBackground));
    CPen zeroPen, framePen, gridPen;
    zeroPen.CreatePen(PS_SOLID, 2, CurvesAreaColour(GCurveEditor::ZeroLine));
    framePen.CreatePen(PS_SOLID, 2, CurvesAreaColour(GCurveEditor::CurrentFrameLine));
    gridPen.CreatePen(PS_SOLID, 1, CurvesAreaColour(GCurveEditor::GridLines));

    CFont* oldFont = dc->SelectObject(&font);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CPen* oldPen = dc->SelectObject(&gridPen);
    CBrush* oldBrush = dc->SelectObject(&ruler);

    // The film's columns in colour 1, the rest in colour 2: each pixel is
    // filled once.
    MovieController* controller = MovieController::Get();
    // Without a controller the film is empty: all columns get the outside colour and the current
    // frame line stands at 0.
    const long first = controller ? controller->getFirstFrame() : 0;
    const long last = controller ? controller->getLastFrame() : 0;
    const long current = controller ? controller->getCurrentFrame() : 0;
    const int filmLeft =
        std::clamp(convertRelativeToScreen(CPoint(int(first), 0)).x, int(left), int(right));
    // The lower limit is `filmLeft`, so the three rectangles join without overlap, and a film out
    // of view to either side just gets no width.
    const int filmRight =
        std::clamp(convertRelativeToScreen(CPoint(int(last), 0)).x, filmLeft, int(right));
    const CRect before(int(left), int(top), filmLeft, int(bottom));
    const CRect filmColumns(filmLeft, int(top), filmRight, int(bottom));
    const CRect after(filmRight, int(top), int(right), int(bottom));
    dc->FillRect(&before, &outside);
    dc->FillRect(&filmColumns, &film);
    dc->FillRect(&after, &outside);

    const COLORREF oldText = dc->SetTextColor(CurvesAreaColour(GCurveEditor::RulerLabels));
    // The steps depend on the client size and the range, so they are renewed before the grid loops
    // use them.
    calculateSteps();

    dc->Rectangle(int(left), int(top), int(rulerRight), int(bottom));
    dc->Rectangle(int(left), int(rulerTop), int(right), int(bottom));

    char label[64];
    // Division truncates towards zero, so the lines fall on multiples of the step: -30 to 130 with
    // step 20 runs from -20 to 120. A first multiple left of the view, such as 20 for a range
    // starting at 30, is harmless, as the test against the ruler skips its grid line.
    for (long t = m_timeStep * (m_range.left / m_timeStep);
         t <= m_timeStep * (m_range.right / m_timeStep); t += m_timeStep)
    {
        const int x = convertRelativeToScreen(CPoint(int(t), 0)).x;
        if (x > rulerRight)
        {
            dc->MoveTo(x, int(top));
            dc->LineTo(x, int(rulerTop));
        }
        dc->MoveTo(x, int(bottom - 20));
        dc->LineTo(x, int(bottom));
        const int n = std::snprintf(label, sizeof label, "%ld", t);
        dc->TextOut(x + 3, int(bottom - 15), label, n);
    }
    for (long v = m_valueStep * (m_range.bottom / m_valueStep);
         v <= m_valueStep * (m_range.top / m_valueStep); v += m_valueStep)
    {
        const int y = convertRelativeToScreen(CPoint(0, int(v))).y;
        if (y < rulerTop)
        {
            dc->MoveTo(int(left), y);
            dc->LineTo(int(right), y);
            const int n = std::snprintf(label, sizeof label, "%ld", v);
            dc->TextOut(int(left + 3), y + 3, label, n);
        }
    }

    dc->SelectObject(&zeroPen);
    const int zeroY = convertRelativeToScreen(CPoint(0, 0)).y;
    if (zeroY < rulerTop)
    {
        dc->MoveTo(int(left), zeroY);
        dc->LineTo(int(right), zeroY);
    }

    dc->SetTextColor(CurvesAreaColour(GCurveEditor::KeyLabels));
    // Curves come after the grid and the zero line so that they lie on top. The plot rectangle
    // leaves out both rulers, and its left and right edges decide which frames are drawn.
    drawTracks(dc, CRect(int(rulerRight), int(top), int(right), int(rulerTop)));

    dc->SelectObject(&framePen);
    const int frameX = convertRelativeToScreen(CPoint(int(current), 0)).x;
    if (frameX > rulerRight)
    {
        dc->MoveTo(frameX, int(top));
        dc->LineTo(frameX, int(bottom));
    }
    // With a hollow brush the rectangle only outlines the client area; a filled one would wipe out
    // the drawing.
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&client);

    // The current tool draws last, over everything else, and finds the current frame pen and the
    // hollow brush selected.
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->onDraw(dc, this);

    // The old objects go back before the local pens, brushes and font are destroyed, since GDI
    // must not delete an object still selected into a device context.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}

void GCurveEditorCurvesArea::drawTracks(CDC* dc, CRect plot)
{
    GCurveEditor& editor = GCurveEditor::getEditor();
    const long j0 = convertScreenToRelative(CPoint(plot.left, 0)).x;
    const long j1 = convertScreenToRelative(CPoint(plot.right, 0)).x;
    TrackServiceItem* selected = editor.getSelectedService();
    const long selectedFrame = editor.getSelectedFrame();
    MovieController* controller = MovieController::Get();
    const long first = controller ? controller->getFirstFrame() : 0;
    const long last = controller ? controller->getLastFrame() : 0;
    const bool statistics = editor.getShowStatistic();
    // The conversions of convertRelativeToScreen, with the scales read once.
    const double sx = scaleX(), sy = scaleY();
    const double left = m_range.left, top = m_range.top;
    const auto screenX = [&](long frame) { return int(std::trunc(sx * (double(frame) - left))); };
    // Channel values have no limit here, and casting a double outside the int range is undefined,
    // so the pixel is clamped first. Frames need no clamp, as they come from the visible range.
    const auto screenY = [&](double value)
    { return int(std::clamp(sy * (top - value), -kFarthestCoordinate, kFarthestCoordinate)); };

    CFont font;
    font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS,
                    "Arial");
    CBrush keyBrush, selectedBrush;
    keyBrush.CreateSolidBrush(CurvesAreaColour(GCurveEditor::KeyFill));
    selectedBrush.CreateSolidBrush(CurvesAreaColour(GCurveEditor::SelectedKeyFill));
    CFont* oldFont = dc->SelectObject(&font);
    CPen* oldPen = dc->GetCurrentPen();
    CBrush* oldBrush = dc->GetCurrentBrush();

    TrackServiceCollection* items = editor.getTrackServices();
    std::vector<POINT> run;
    char label[96];
    for (long i = 0; i < items->getCount(); ++i)
    {
        TrackServiceItem* item = items->at(i);
        GAnimationTrack* track = item->get_track();
        TrackDivider* divider = item->get_divider();
        CPen fullPen, dimPen, keyPen;
        fullPen.CreatePen(PS_SOLID, 2, CurvesAreaColour(item->get_color()));
        dimPen.CreatePen(PS_SOLID, 2, CurvesAreaColour(CurvesAreaDimmed(item->get_color())));
        keyPen.CreatePen(PS_SOLID, 1, CurvesAreaColour(item->get_color()));

        // The curve, one polyline per run of segments in the same pen: a
        // segment ending at j is dim outside the film.
        run.clear();
        bool runDim = false;
        for (long j = j0; j < j1; ++j)
        {
            const double value = divider->get_value(track, j);
            const POINT p = {screenX(j), screenY(value)};
            // The flag belongs to the segment ending at `j`, not to the point: for a film of 0 to
            // 100, segments ending at 1 to 100 are bright, those ending at 0 or 101 dim.
            const bool dim = j <= first || j > last;
            if (!run.empty() && run.size() > 1 && dim != runDim)
            {
                dc->SelectObject(runDim ? &dimPen : &fullPen);
                dc->Polyline(run.data(), int(run.size()));
                // The last point also starts the next run, so the curve has no gap where the pen
                // changes. With a film of 0 to 2 and frames -2 to 4 drawn, the runs are -2..0 dim,
                // 0..2 bright and 2..4 dim.
                const POINT joint = run.back();
                run.clear();
                run.push_back(joint);
            }
            // A single point has no segment yet, so the second point settles the pen of the run.
            if (run.size() <= 1)
                runDim = dim;
            run.push_back(p);
        }
        if (run.size() > 1)
        {
            dc->SelectObject(runDim ? &dimPen : &fullPen);
            dc->Polyline(run.data(), int(run.size()));
        }

        dc->SelectObject(&keyPen);
        for (long k = 0; k < track->getCount(); ++k)
        {
            const long f = track->key_at(k)->frame;
            if (f < j0 || f > j1)
                continue;
            const double value = divider->get_value(track, f);
            const int x = convertRelativeToScreen(CPoint(int(f), 0)).x;
            const int y = int(std::clamp(convertRelativeToScreen(value), -kFarthestCoordinate,
                                         kFarthestCoordinate));
            // Both item and frame must match, because another channel may have a key at the same
            // frame.
            const bool isSelected = item == selected && f == selectedFrame;
            const int half = isSelected ? kSelectedKeyHalfSize : kKeyHalfSize;
            dc->SelectObject(isSelected ? &selectedBrush : &keyBrush);
            dc->Rectangle(x - half, y - half, x + half, y + half);
            // With nothing selected each visible key gets its label; once an item is selected,
            // only the selected key does.
            if (statistics && (!selected || isSelected))
            {
                const int n = std::snprintf(label, sizeof label, "%ld, %.3f", f, value);
                dc->TextOut(x + 4, y - 4, label, n);
            }
        }
        // The three pens die at the end of this pass, so none may stay selected in the device
        // context.
        dc->SelectObject(oldPen);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
}

LRESULT GCurveEditorCurvesArea::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    CurveEditorContextManager* manager = CurveEditorContextManager::Get();
    const unsigned flags = unsigned(LOWORD(wParam));
    // The signed macros matter: while the mouse is captured, a point left of or above the client
    // area has negative coordinates.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (message == WM_MOUSEWHEEL)
    {
        // The wheel's point comes in screen coordinates.
        ScreenToClient(&point);
        return manager ? manager->onMouseWheel(flags, GET_WHEEL_DELTA_WPARAM(wParam), point, this)
                       : 1;
    }
    switch (message)
    {
    case WM_LBUTTONDOWN:
        if (manager)
            manager->onLButtonDown(flags, point, this);
        // Capture keeps moves and the button release coming here when a drag leaves the window;
        // the matching button-up, or a right press, gives it up.
        SetCapture();
        break;
    case WM_LBUTTONUP:
        if (manager)
            manager->onLButtonUp(flags, point, this);
        ::ReleaseCapture();
        break;
    case WM_RBUTTONDOWN:
        if (manager)
            manager->onRButtonDown(flags, point, this);
        ::ReleaseCapture();
        break;
    case WM_MBUTTONDOWN:
        if (manager)
            manager->onMButtonDown(flags, point, this);
        SetCapture();
        break;
    case WM_MBUTTONUP:
        if (manager)
            manager->onMButtonUp(flags, point, this);
        ::ReleaseCapture();
        break;
    // Mouse moves are what is left, as `WindowProc` forwards no other message here.
    default:
        if (manager)
            manager->onMouseMove(flags, point, this);
        break;
    }
    return 0;
}

void GCurveEditorCurvesArea::OnPaint()
{
    // The paint context also validates the window; without it Windows would keep sending WM_PAINT.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    // The bitmap is made to match the paint context, because a new memory context holds a
    // monochrome bitmap and would yield another one.
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // drawAll fills every pixel itself: no white ground first.
    drawAll(&memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before `memory`, so it has to be deselected first.
    memory.SelectObject(oldBitmap);
}

BOOL GCurveEditorCurvesArea::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

// This is the last call a window object gets, so deleting it here is possible, but only for one
// made with `new`; nothing may touch the object afterwards.
void GCurveEditorCurvesArea::PostNcDestroy()
{
    if (m_deleteOnDestroy)
        delete this;
}

LRESULT GCurveEditorCurvesArea::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaint();
        return 0;
    // Claiming the background as erased stops Windows from clearing it before each paint, which
    // would flicker.
    case WM_ERASEBKGND:
        return TRUE;
    // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so
    // the tool does not see that press, though it still gets the release.
    case WM_LBUTTONDBLCLK:
        GCurveEditor::getEditor().showCrispDialog();
        return 0;
    case WM_SETCURSOR:
        // The message carries no position, so the cursor is asked for it. Outside the client area,
        // or when no tool sets a cursor, the default handling below chooses one.
        if (HWND(wParam) == GetSafeHwnd() && LOWORD(lParam) == HTCLIENT)
        {
            POINT at = {};
            ::GetCursorPos(&at);
            ScreenToClient(&at);
            if (CurveEditorContextManager* manager = CurveEditorContextManager::Get();
                manager && manager->onSetCursor(CPoint(at), this))
                return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        return OnMouse(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

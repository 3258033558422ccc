/*
 * Draws a small caption inside the view's client area and turns mouse clicks on it into actions of
 * the parent GChildFrame. DrawCaptionText also measures the caption into m_caption, and the hit
 * tests rely on that rectangle, so it has to run again after the text changes. The click handlers
 * test in client coordinates first and convert to screen coordinates only for the frame. Where the
 * parent is not a GChildFrame, the caption is disabled and fallback values are used.
 */
#include "scene3d/viewports/GMRVView.h"

#include "platform/mfc/afxgdi.h"
#include "scene3d/viewports/GChildFrame.h"

#include <algorithm>

namespace
{
CFont& CaptionFont()
{
    // One font shared by all views, created on first use and kept for the life of the program.
    static CFont font;
    if (!font.GetSafeHandle())
        font.CreateFont(15, 0, 0, 0, 900, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
    return font;
}

/// The edge drawn under a caption of this colour: black under a light one,
/// white under a dark one, so the caption reads over any picture.
COLORREF CaptionEdge(COLORREF caption)
{
    // The weights add up to 1000, so the sum is brightness times 1000 and is compared with 128000.
    // A grey of 245 gives 245000 and a black edge; pure blue gives 29070 and a white one.
    const int light =
        299 * GetRValue(caption) + 587 * GetGValue(caption) + 114 * GetBValue(caption);
    return light >= 128 * 1000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}
} // namespace

IMPLEMENT_DYNAMIC(GMRVView, CScrollView)

GMRVView::GMRVView() = default;

GMRVView::~GMRVView() = default;

void GMRVView::OnDraw(CDC* dc)
{
    DrawCaptionText(dc);
}

void GMRVView::GetCaptionText(CString& text)
{
    if (auto* frame = dynamic_cast<GChildFrame*>(GetParent()))
        frame->GetCaptionText(text);
}

COLORREF GMRVView::GetCaptionColor()
{
    if (auto* frame = dynamic_cast<GChildFrame*>(GetParent()))
        return frame->GetCaptionColor();
    return RGB(245, 245, 245);
}

bool GMRVView::IsCaptionEnabled()
{
    auto* frame = dynamic_cast<GChildFrame*>(GetParent());
    return frame && frame->WithOutCaption();
}

void GMRVView::DrawCaptionText(CDC* dc)
{
    CString text;
    GetCaptionText(text);
    // Only the drawing depends on this. The rectangle is measured for a captioned frame too, as
    // long as there is a device context.
    const bool draw = dc && IsCaptionEnabled();
    CFont* oldFont = nullptr;
    COLORREF oldColor = 0;
    int oldMode = 0;
    if (dc)
    {
        oldColor = dc->SetTextColor(GetCaptionColor());
        oldMode = dc->SetBkMode(TRANSPARENT);
        oldFont = dc->SelectObject(&CaptionFont());
    }
    // This width stands when there is no device context to measure with. An empty text gets a
    // short rectangle instead, so the caption can still be clicked.
    m_caption = CRect(3, 0, 256, 15);
    if (text.IsEmpty())
        m_caption = CRect(3, 0, 25, 15);
    else if (dc)
    {
        // DT_CALCRECT draws nothing; it fits the rectangle to the text in the font selected above.
        dc->DrawText(text, &m_caption, DT_SINGLELINE | DT_CALCRECT);
        // Room for the edge right of and below the text.
        m_caption.right += 1;
        m_caption.bottom += 1;
        if (draw)
        {
            const COLORREF colour = GetCaptionColor();
            CRect edge = m_caption;
            // The same text is drawn one pixel down and to the right in the edge colour, then
            // again in place on top. The reverse order would let the edge cover the text.
            edge.OffsetRect(1, 1);
            dc->SetTextColor(CaptionEdge(colour));
            dc->DrawText(text, &edge, DT_SINGLELINE | DT_NOCLIP);
            dc->SetTextColor(colour);
            dc->DrawText(text, &m_caption, DT_SINGLELINE | DT_NOCLIP);
        }
    }
    if (dc)
    {
        // The caller's DC gets back its font, background mode and text colour, so later drawing is
        // not affected.
        dc->SelectObject(oldFont);
        dc->SetBkMode(oldMode);
        dc->SetTextColor(oldColor);
    }
}

int GMRVView::CallCaptionPopUpMenu(CPoint point)
{
    if (auto* frame = dynamic_cast<GChildFrame*>(GetParent()))
        return frame->CallCaptionPopUpMenu(point);
    return 0;
}

int GMRVView::PointInCaption(CPoint point)
{
    return point.x >= m_caption.left && point.x < m_caption.right && point.y >= m_caption.top &&
           point.y < m_caption.bottom;
}

int GMRVView::MouseInCaption()
{
    // While a window of this thread holds the capture, such as a frame being dragged, the caption
    // does not count as hit.
    if (!IsCaptionEnabled() || GetCapture())
        return 0;
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    return PointInCaption(p);
}

bool GMRVView::CaptionTakes(CPoint point)
{
    return IsCaptionEnabled() && !GetCapture() && PointInCaption(point);
}

int GMRVView::ProcessLButtonDown(unsigned, CPoint point)
{
    // Must come before the conversion, because m_caption is in client coordinates while
    // StartDraging expects a screen point.
    if (!CaptionTakes(point))
        return 0;
    ClientToScreen(&point);
    auto* frame = dynamic_cast<GChildFrame*>(GetParent());
    return frame ? frame->StartDraging(point) : 0;
}

int GMRVView::ProcessRButtonDown(unsigned, CPoint point)
{
    if (!CaptionTakes(point))
        return 0;
    ClientToScreen(&point);
    CallCaptionPopUpMenu(point);
    // The click counts as used whatever the menu call returned, so the caller does not handle it
    // again.
    return 1;
}

int GMRVView::ProcessLButtonDblClk(unsigned flags, CPoint point)
{
    if (!CaptionTakes(point))
        return 0;
    ClientToScreen(&point);
    if (auto* frame = dynamic_cast<GChildFrame*>(GetParent()))
        frame->OnCaptionDoubleClick(flags, point);
    return 1;
}

void GMRVView::SetViewTotalSize(SIZE size)
{
    // MM_TEXT makes one logical unit one pixel, which lets ResizeParentToFit compare the total
    // size with the client size directly.
    SetScrollSizes(MM_TEXT, size);
}

CSize GMRVView::GetViewTotalSize()
{
    return GetTotalSize();
}

void GMRVView::ResizeParentToFit(int shrinkOnly)
{
    auto* frame = dynamic_cast<GChildFrame*>(GetParent());
    if (!frame || !GetSafeHwnd())
        return;
    CRect client, window;
    GetClientRect(&client);
    frame->GetWindowRect(&window);
    const CSize total = GetTotalSize();
    // The frame changes by the difference between content and client area, so its borders keep
    // their size. For content of 300 by 200 in a client area of 400 by 150 this gives -100 and 50;
    // with shrinkOnly the 50 becomes 0.
    int dx = total.cx - client.Width(), dy = total.cy - client.Height();
    if (shrinkOnly)
    {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    // The frame is a child window, so MoveWindow needs its position in the parent's client
    // coordinates.
    if (CWnd* parent = frame->GetParent())
        parent->ScreenToClient(&window);
    frame->MoveWindow(window.left, window.top, window.Width() + dx, window.Height() + dy, TRUE);
}

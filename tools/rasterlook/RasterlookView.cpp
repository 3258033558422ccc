/*
 * Paints the document's picture unscaled, fits the frame window to it and copies the document's
 * image to the clipboard. Scroll range, frame fit and background erasing are all measured with
 * picture_size(), so they agree on where the picture ends. An update runs in a fixed order: scroll
 * sizes, then the frame's size, then an immediate repaint. Drawing and measuring read the
 * document's shown(), while the Copy command and its enabling read image().
 */
#include "tools/rasterlook/RasterlookView.h"

#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxids.h"
#include "tools/rasterlook/RasterlookDoc.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CRasterlookView, CScrollView)

BEGIN_MESSAGE_MAP(CRasterlookView, CScrollView)
ON_WM_ERASEBKGND()
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
END_MESSAGE_MAP()

namespace
{
/// The view without a picture.
constexpr int kEmptyWidth = 300, kEmptyHeight = 100;
} // namespace

// Null both when no document is attached and when it is of another class, so callers test the
// result.
CRasterlookDoc* CRasterlookView::GetDocument() const
{
    return dynamic_cast<CRasterlookDoc*>(m_pDocument);
}

BOOL CRasterlookView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Registered without a background brush, since OnEraseBkgnd does the erasing itself.
    cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
    return CScrollView::PreCreateWindow(cs);
}

CSize CRasterlookView::picture_size() const
{
    const CRasterlookDoc* doc = GetDocument();
    const PixelMap* picture = doc ? doc->shown() : nullptr;
    if (!picture)
        return CSize(kEmptyWidth, kEmptyHeight);
    return CSize(picture->get_width(), picture->get_height());
}

void CRasterlookView::OnDraw(CDC* dc)
{
    const CRasterlookDoc* doc = GetDocument();
    const PixelMap* picture = doc ? doc->shown() : nullptr;
    // OnEraseBkgnd spares a 300 x 100 area even without a picture, so that area has to be filled
    // here.
    if (!picture)
    {
        CRect client;
        GetClientRect(&client);
        ::FillRect(dc->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    // CScrollView has already moved the DC's origin by the scroll position, so the picture is
    // placed at 0, 0.
    picture->draw(dc->GetSafeHdc(), 0, 0, 0, 0, picture->get_width(), picture->get_height());
}

BOOL CRasterlookView::OnEraseBkgnd(CDC* dc)
{
    // Only what the scrolled picture leaves free.
    CRect client;
    GetClientRect(&client);
    const CSize size = picture_size();
    const CPoint scroll = GetScrollPosition();
    // The picture's far edges in client coordinates. A 400 pixel wide picture, unscrolled in a 600
    // pixel client, gives right = 400, and the strip from 400 to 600 is filled.
    const int right = int(size.cx - scroll.x), bottom = int(size.cy - scroll.y);
    HBRUSH window = ::GetSysColorBrush(COLOR_WINDOW);
    if (right < client.right)
    {
        RECT r{LONG(std::max(right, 0)), 0, client.right, client.bottom};
        ::FillRect(dc->GetSafeHdc(), &r, window);
    }
    if (bottom < client.bottom)
    {
        RECT r{0, LONG(std::max(bottom, 0)), client.right, client.bottom};
        ::FillRect(dc->GetSafeHdc(), &r, window);
    }
    // Reports the background as done; the picture's own area stays unerased until OnDraw covers
    // it, which avoids flicker.
    return TRUE;
}

void CRasterlookView::OnInitialUpdate()
{
    // CScrollView needs its scroll sizes before the first paint, and OnUpdate sets them.
    OnUpdate(nullptr, 0, nullptr);
}

void CRasterlookView::OnUpdate(CView*, LPARAM, CObject*)
{
    const CSize size = picture_size();
    SetScrollSizes(MM_TEXT, size);
    CFrameWnd* frame = GetParentFrame();
    // A maximized or minimized frame keeps its size; only the scroll range follows the picture.
    if (frame && !frame->IsZoomed() && !frame->IsIconic())
    {
        // Twice: scroll bars may come or go with the first fit.
        for (int pass = 0; pass < 2; ++pass)
        {
            frame->RecalcLayout();
            CRect client, window;
            GetClientRect(&client);
            if (client.Width() == size.cx && client.Height() == size.cy)
                break;
            frame->GetWindowRect(&window);
            // The frame changes by the client's shortfall or excess: a 500 wide frame with a 480
            // wide client and a 300 wide picture becomes 500 + 300 - 480 = 320 wide.
            frame->SetWindowPos(nullptr, 0, 0, window.Width() + size.cx - client.Width(),
                                window.Height() + size.cy - client.Height(),
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    Invalidate();
    UpdateWindow();
}

void CRasterlookView::OnUpdateEditCopy(CCmdUI* cmdUI)
{
    const CRasterlookDoc* doc = GetDocument();
    cmdUI->Enable(doc && doc->image());
}

void CRasterlookView::OnEditCopy()
{
    const CRasterlookDoc* doc = GetDocument();
    if (!doc || !doc->image())
        return;
    if (!::OpenClipboard(m_hWnd))
    {
        MsgBox::message_box("Cannot open the Clipboard", MB_OK);
        return;
    }
    // Emptying also makes this window the clipboard's owner, and has to come before new data is
    // set.
    if (!::EmptyClipboard())
    {
        MsgBox::message_box("Cannot empty the Clipboard", MB_OK);
        ::CloseClipboard();
        return;
    }
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    // A 24-bit bottom-up bitmap of the image, as the image library stores it.
    const PixelMap& image = *doc->image();
    const PixelMap* rgb = &image;
    PixelMap converted(0, 0, AbstractImage::RGB);
    if (image.get_format() != AbstractImage::RGB)
    {
        converted.resize(image.get_width(), image.get_height());
        for (int y = 0; y < image.get_height(); ++y)
            for (int x = 0; x < image.get_width(); ++x)
                converted.set_pixel(x, y, image.get_pixel(x, y));
        rgb = &converted;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = rgb->get_width();
    // A positive height makes the DIB bottom-up.
    info.bmiHeader.biHeight = rgb->get_height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    bool accepted = false;
    if (bitmap && bits)
    {
        // One block copy for all rows, which relies on the PixelMap padding its rows as a DIB
        // does, to multiples of four bytes. The const_cast only obtains the address; the source is
        // just read.
        std::memcpy(bits, const_cast<PixelMap*>(rgb)->get_pixels_address(),
                    size_t(rgb->get_size()));
        accepted = ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    }
    // Once SetClipboardData succeeds the system owns the bitmap and it must not be deleted; after
    // a failure it is still ours to free.
    if (bitmap && !accepted)
        ::DeleteObject(bitmap);
    if (!accepted)
        MsgBox::message_box("Unable to set Clipboard data", MB_OK);
    ::CloseClipboard();
    ::SetCursor(before);
}

// Window pixels: the raster of each top-level window, window DCs clipped to
// the visible part of a window, update regions and WM_PAINT, the frame
// drawn by us, the caret, and the virtual screen composed from the rasters.
//
// Update regions live per window in client coordinates; `BeginPaint` clips to the region, sends
// `WM_NCPAINT` for a dirty frame and `WM_ERASEBKGND` when asked. Every drawing call on a raster
// extends its dirty rectangle under the GDI lock. The virtual screen is 1280 x 1024
// (`MRV_SCREEN_SIZE`).
#include "platform/opengl.h"
#include "platform/src/gdi_internal.h"
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mrv
{
namespace
{
// A zero width means the size has not been chosen yet; MrvScreenSize fills this in on its first
// call and keeps it from then on.
SIZE gScreen{0, 0};

// The caller owns the returned region and has to delete it. Right and bottom are exclusive, as in
// any GDI rectangle.
HRGN RectRgn(const RECT& r)
{
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

/// The window rectangle of w relative to its top-level window's raster.
RECT RasterRect(const WndPtr& w)
{
    // A top-level window yields its own size at 0,0. For a child, both origins are subtracted: a
    // top-level window at 100,50 and a 40 x 20 child at 110,80 give {10, 30, 50, 50}.
    WndPtr top = TopOf(w);
    POINT o = WindowOrigin(w), t = WindowOrigin(top);
    WinGuard g(WinLock());
    return RECT{o.x - t.x, o.y - t.y, o.x - t.x + Width(w->rect), o.y - t.y + Height(w->rect)};
}

RECT RasterClientRect(const WndPtr& w)
{
    // The client rectangle is stored relative to the window's own corner, so the corner's place in
    // the raster is added. A window at 10,30 with client {2, 2, 38, 18} gives {12, 32, 48, 48}.
    RECT r = RasterRect(w);
    WinGuard g(WinLock());
    return RECT{r.left + w->client.left, r.top + w->client.top, r.left + w->client.right,
                r.top + w->client.bottom};
}

/// The visible part of a window (its client area, or the whole window) in
/// raster coordinates: inside every ancestor's client area, without its
/// visible children and without clipped siblings above it.
HRGN VisibleRegion(const WndPtr& w, bool whole)
{
    // A hidden window gets an empty region rather than null, so a DC can still be made for it and
    // drawing through it has no effect. In each case the caller deletes the result.
    if (!IsWindowVisible(w->h))
        return CreateRectRgn(0, 0, 0, 0);
    HRGN rgn = RectRgn(whole ? RasterRect(w) : RasterClientRect(w));
    // Climbs to the top-level window. Each step cuts the region by the parent's client area and
    // then by the siblings above the window reached so far, so a window covering an ancestor hides
    // this one too. Other top-level windows are not subtracted: each has its own raster, and
    // ComposeScreen stacks them.
    WndPtr c = w;
    while (c->parent)
    {
        WndPtr p = W(c->parent);
        if (!p)
            break;
        HRGN pr = RectRgn(RasterClientRect(p));
        CombineRgn(rgn, rgn, pr, RGN_AND);
        DeleteObject(pr);
        if (c->style & WS_CLIPSIBLINGS)
        {
            // The list is copied so that the loop below runs without the window lock.
            std::vector<HWND> sibs;
            {
                WinGuard g(WinLock());
                sibs = p->children;
            }
            for (HWND s : sibs)
            {
                // Children are listed front to back, so the siblings before this window lie above
                // it and those after it cannot cover it.
                if (s == c->h)
                    break;
                WndPtr sw = W(s);
                if (sw && (sw->style & WS_VISIBLE))
                {
                    HRGN sr = RectRgn(RasterRect(sw));
                    CombineRgn(rgn, rgn, sr, RGN_DIFF);
                    DeleteObject(sr);
                }
            }
        }
        c = p;
    }
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        kids = w->children;
    }
    for (HWND k : kids)
    {
        WndPtr kw = W(k);
        // Visible children are cut out whatever the parent's style says, so a parent cannot paint
        // over them. Children it shows through stay in the region, which is why Invalidate redraws
        // them after the parent.
        if (kw && (kw->style & WS_VISIBLE) && !ShowsThrough(kw))
        {
            HRGN kr = RectRgn(RasterRect(kw));
            CombineRgn(rgn, rgn, kr, RGN_DIFF);
            DeleteObject(kr);
        }
    }
    return rgn;
}

// Child windows have no pixels of their own: the DC draws into the raster of the top-level window,
// with its origin moved to the window's corner (whole) or its client corner. The caller owns the
// DC and ends it with DeleteDC.
HDC MakeWindowDC(const WndPtr& w, bool whole)
{
    WndPtr top = TopOf(w);
    // Has to come before the raster is read, since a change of size replaces the bitmap.
    EnsureRaster(top);
    HBITMAP raster;
    {
        WinGuard g(WinLock());
        raster = top->raster;
    }
    if (!raster)
        return nullptr;
    HRGN vis = VisibleRegion(w, whole);
    RECT origin = whole ? RasterRect(w) : RasterClientRect(w);
    HDC dc = MrvCreateSurfaceDC(raster, origin.left, origin.top, vis);
    DeleteObject(vis);
    if (!dc)
        return nullptr;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    std::lock_guard<std::recursive_mutex> gg(GdiLock());
    // This link lets WindowOfDC find the window again, for WindowFromDC and for the OpenGL hooks.
    if (DcObject* d = DcOf(dc))
        d->window = w->h, d->wholeWindow = whole;
    return dc;
}

void RetryRetired();

/// The window of a window DC, and whether the DC covers the whole window.
WndPtr WindowOfDC(HDC dc, bool* whole)
{
    // The DC object is only touched under the GDI lock, so the two values are taken out here and d
    // is not used after the block.
    HWND h;
    {
        std::lock_guard<std::recursive_mutex> gg(GdiLock());
        DcObject* d = DcOf(dc);
        if (!d || !d->window)
            return nullptr;
        h = d->window;
        *whole = d->wholeWindow;
    }
    return W(h);
}

/// OpenGL asks for the size of a window DC's area before each frame: the DC
/// is brought up to date with its window first (raster, origin and visible
/// region), so that a DC kept over the life of a window follows its moves,
/// resizes and the windows that come to cover it.
BOOL CALLBACK GLSurfaceExtent(HDC dc, SIZE* size)
{
    bool whole = false;
    WndPtr w = WindowOfDC(dc, &whole);
    if (!w)
        return FALSE;
    WndPtr top = TopOf(w);
    // The window may have been resized since the DC was made. The raster is renewed first and read
    // afterwards, otherwise the DC would be pointed at the bitmap just replaced.
    EnsureRaster(top);
    HBITMAP raster;
    {
        WinGuard g(WinLock());
        raster = top->raster;
    }
    if (!raster)
        return FALSE;
    HRGN vis = VisibleRegion(w, whole);
    RECT area = whole ? RasterRect(w) : RasterClientRect(w);
    BOOL ok = RetargetSurfaceDC(dc, raster, area.left, area.top, vis);
    DeleteObject(vis);
    if (!ok)
        return FALSE;
    // With the DC moved to the current raster, an older one that it kept selected may now be
    // deletable.
    RetryRetired();
    *size = SIZE{area.right - area.left, area.bottom - area.top};
    return TRUE;
}

/// OpenGL output went into a window's raster: it reaches the screen like
/// any other drawing.
void CALLBACK GLSurfaceWritten(HDC dc, const RECT* r)
{
    {
        std::lock_guard<std::recursive_mutex> gg(GdiLock());
        if (DcObject* d = DcOf(dc))
            NoteDrawn(d, r->left, r->top, r->right, r->bottom);
    }
    PresenterNotify();
}

// A bitmap still selected into a DC cannot be deleted, so rasters that were replaced while in use
// wait in this list. It is called where a DC has just been deleted or moved to another raster.
void RetryRetired()
{
    WinGuard g(WinLock());
    auto& v = State().retired;
    // The predicate does the work itself: it tries to delete each bitmap, and those for which that
    // succeeds leave the list. The rest stay for the next call.
    v.erase(std::remove_if(v.begin(), v.end(), [](HBITMAP b) { return DeleteObject(b) != 0; }),
            v.end());
}

// A null or desktop handle gets a DC on the shared screen raster, brought up to date first. What
// is drawn through it lasts only until the screen is next composed, because composing fills the
// whole raster again.
HDC CALLBACK HookGetDC(HWND hwnd)
{
    if (!hwnd || IsDesktop(hwnd))
    {
        HBITMAP screen = ScreenRaster();
        ComposeScreen(screen);
        return MrvCreateSurfaceDC(screen, 0, 0, nullptr);
    }
    WndPtr w = W(hwnd);
    return w ? MakeWindowDC(w, false) : nullptr;
}

// HookGetDC makes a new DC for each call, so releasing one deletes it, and nothing selected into
// it carries over to the next. The window argument is not used.
int CALLBACK HookReleaseDC(HWND, HDC dc)
{
    if (!dc)
        return 0;
    DeleteDC(dc);
    RetryRetired();
    PresenterNotify();
    return 1;
}

BOOL CALLBACK PaintSource(HWND filter, MSG* msg);

// Constructing gInit during static initialisation registers the hooks, so no start-up call is
// needed.
struct Init
{
    Init()
    {
        MrvSetWindowDCHooks(HookGetDC, HookReleaseDC);
        MrvSetPaintSource(PaintSource);
        MrvSetGLSurfaceHooks(GLSurfaceExtent, GLSurfaceWritten);
    }
} gInit;

// The caller holds the window lock. A window needs painting for an update region, for a dirty
// frame, or because RDW_INTERNALPAINT asked for it with nothing invalid.
bool NeedsPaintLocked(const Wnd& w)
{
    return !w.dead && (w.update || w.ncDirty || w.internalPaint);
}

/// The first window of the thread that needs painting, parents first.
HWND FindPaint(const std::vector<HWND>& list, DWORD thread, HWND filter)
{
    // Callers hold the window lock for the whole search, since the child lists are walked in
    // place.
    for (HWND h : list)
    {
        WndPtr w = W(h);
        // Skipping a hidden window skips its descendants too, as they cannot be seen either.
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (w->thread == thread && NeedsPaintLocked(*w) && (!filter || filter == h))
            return h;
        // The search goes below windows that belong to another thread or do not match the filter,
        // because a descendant may still qualify.
        if (HWND k = FindPaint(w->children, thread, filter))
            return k;
    }
    return nullptr;
}

BOOL CALLBACK PaintSource(HWND filter, MSG* msg)
{
    DWORD thread = GetCurrentThreadId();
    HWND h;
    {
        WinGuard g(WinLock());
        h = FindPaint(State().topLevel, thread, filter);
    }
    if (!h)
    {
        // The bit is worked out again without the filter: if another window of this thread still
        // needs painting, the bit stays set even though this request finds nothing.
        UpdatePaintBit(thread);
        return FALSE;
    }
    msg->hwnd = h;
    msg->wParam = 0;
    msg->lParam = 0;
    return TRUE;
}

// Adds rgn, in client coordinates, to what is already pending. The region stays the caller's.
void AddUpdate(const WndPtr& w, HRGN rgn, bool erase)
{
    WinGuard g(WinLock());
    if (!w->update)
        w->update = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(w->update, w->update, rgn, RGN_OR);
    RECT box;
    // An empty region is dropped at once, so a non-null update means that there is something to
    // paint. NeedsPaintLocked relies on this, as it tests only the pointer.
    if (GetRgnBox(w->update, &box) == NULLREGION)
    {
        DeleteObject(w->update);
        w->update = nullptr;
    }
    else if (erase)
        w->erase = true;
}

// Shared by the invalidate and validate calls. A null clientRgn stands for the whole client area,
// and the region passed in remains the caller's. It works down through the children by calling
// itself, with the region moved into each child's coordinates.
void Invalidate(const WndPtr& w, HRGN clientRgn, bool erase, bool frame, bool children,
                bool validate)
{
    if (validate)
    {
        WinGuard g(WinLock());
        // Validating {0, 0, 100, 40} out of a pending {0, 0, 100, 100} leaves {0, 40, 100, 100}
        // and keeps the erase request. Both go away only when nothing is left, or when no region
        // was given.
        if (w->update)
        {
            if (clientRgn)
                CombineRgn(w->update, w->update, clientRgn, RGN_DIFF);
            RECT box;
            if (!clientRgn || GetRgnBox(w->update, &box) == NULLREGION)
            {
                DeleteObject(w->update);
                w->update = nullptr;
                w->erase = false;
            }
        }
        // Even a partial validation cancels an internal paint request. A dirty frame is not
        // touched here, so a caller that wants it gone clears ncDirty itself.
        w->internalPaint = false;
    }
    else
    {
        // The region is cut to the client area before it is stored. With a client area of 200 x
        // 100, {150, 50, 300, 300} becomes {150, 50, 200, 100}.
        RECT client{0, 0, Width(w->client), Height(w->client)};
        HRGN r = RectRgn(client);
        if (clientRgn)
            CombineRgn(r, r, clientRgn, RGN_AND);
        AddUpdate(w, r, erase);
        DeleteObject(r);
        if (frame)
        {
            WinGuard g(WinLock());
            w->ncDirty = true;
        }
    }
    // A window that the parent shows through is drawn again over what the
    // parent paints under it.
    {
        // Works on a copy of the list, so the recursion does not hold the window lock across the
        // whole subtree.
        std::vector<HWND> kids;
        {
            WinGuard g(WinLock());
            kids = w->children;
        }
        for (HWND k : kids)
        {
            WndPtr kw = W(k);
            // A child is included when the caller asked for children, or, on invalidation only,
            // when the parent shows through it.
            if (!kw || !(children || (!validate && ShowsThrough(kw))))
                continue;
            HRGN kr = nullptr;
            if (clientRgn)
            {
                // The part of the region over the child, in its client coordinates.
                kr = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(kr, clientRgn, nullptr, RGN_COPY);
                // Moves the region from the parent's client origin to the child's. With the
                // parent's at 100,100 and the child's at 130,120 the offset is -30,-20, so {40,
                // 30, 60, 50} becomes {10, 10, 30, 30}.
                POINT o = ClientOrigin(kw), p = ClientOrigin(w);
                OffsetRgn(kr, p.x - o.x, p.y - o.y);
                RECT box;
                RECT wr = ScreenWindowRect(kw);
                // The test uses the whole window rather than the client area, so a region that
                // touches only the child's frame still counts. Left and top are negative when
                // there is a frame: a window at 128,118 with its client origin at 130,120 starts
                // at -2,-2.
                RECT full{wr.left - o.x, wr.top - o.y, wr.right - o.x, wr.bottom - o.y};
                HRGN fr = RectRgn(full);
                CombineRgn(fr, fr, kr, RGN_AND);
                bool hitsFrame = GetRgnBox(fr, &box) != NULLREGION;
                DeleteObject(fr);
                if (!hitsFrame)
                {
                    DeleteObject(kr);
                    continue;
                }
            }
            // An invalidated child gets its frame redrawn even if the parent's frame was not asked
            // for, since the parent may have painted under it. kr is null when the whole window
            // was meant, which then means the whole child.
            Invalidate(kw, kr, erase, frame || !validate, children, validate);
            if (kr)
                DeleteObject(kr);
        }
    }
    // Each level updates the bit of its own window's thread, so children owned by another thread
    // are covered by the recursive call.
    UpdatePaintBit(w->thread);
}
} // namespace

bool NeedsPaint(const WndPtr& w)
{
    WinGuard g(WinLock());
    return NeedsPaintLocked(*w);
}

// The bit is derived from the state of the windows, so this has to follow a change to an update
// region, ncDirty or internalPaint, or the queue would miss a paint or report one that is gone.
void UpdatePaintBit(DWORD thread)
{
    bool any;
    {
        WinGuard g(WinLock());
        any = FindPaint(State().topLevel, thread, nullptr) != nullptr;
    }
    MrvSetQueuePaintBit(thread, any);
}

// The rectangle is in client coordinates; null invalidates the whole client area.
void InvalidateWindow(const WndPtr& w, const RECT* clientRect, bool erase, bool frame,
                      bool children)
{
    HRGN r = clientRect ? RectRgn(*clientRect) : nullptr;
    Invalidate(w, r, erase, frame, children, false);
    if (r)
        DeleteObject(r);
}

// Redraws a part of the parent, given in the parent's client coordinates, together with the
// siblings that overlap it. A window without a parent has nothing to redraw here.
void InvalidateParentArea(const WndPtr& w, const RECT& rectInParent)
{
    WndPtr p = W(w->parent);
    if (!p)
        return;
    // Children are left out because the loop below adds just the siblings that the area touches,
    // each with its frame and its own children.
    InvalidateWindow(p, &rectInParent, true, false, false);
    // Siblings under the area show through again.
    std::vector<HWND> sibs;
    {
        WinGuard g(WinLock());
        sibs = p->children;
    }
    for (HWND s : sibs)
    {
        WndPtr sw = W(s);
        if (!sw || s == w->h || !(sw->style & WS_VISIBLE))
            continue;
        RECT i;
        if (IntersectRect(&i, &sw->rect, &rectInParent))
        {
            // Turns the overlap into the sibling's client coordinates by taking off its position
            // and then the offset of its client area: with rect.left 50 and client.left 2, a left
            // edge of 60 becomes 8.
            OffsetRect(&i, -sw->rect.left - sw->client.left, -sw->rect.top - sw->client.top);
            InvalidateWindow(sw, &i, true, true, true);
        }
    }
}

void EnsureRaster(const WndPtr& w)
{
    // Only top-level windows own a raster; their children draw into it.
    if (w->parent)
        return;
    int width, height;
    {
        WinGuard g(WinLock());
        // A minimum of one pixel, because a bitmap section of zero width or height cannot be
        // created.
        width = std::max(1, Width(w->rect));
        height = std::max(1, Height(w->rect));
        if (w->raster)
        {
            BITMAP bm;
            GetObjectA(w->raster, sizeof bm, &bm);
            // With the size unchanged the bitmap and its pixels are kept, which makes it cheap to
            // call this before each use.
            if (bm.bmWidth == width && bm.bmHeight == height)
                return;
        }
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height stores the rows top down, so the first pixel is the top left one.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b)
        return;
    Pixel face = PixelOf(GetSysColor(COLOR_BTNFACE));
    auto* p = static_cast<Pixel*>(bits);
    // Nothing is copied from the old raster: after a change of size the window is plain button
    // face until it is drawn again. One fill covers the bitmap because rows of 32-bit pixels have
    // no padding.
    std::fill(p, p + size_t(width) * size_t(height), face);
    {
        std::lock_guard<std::recursive_mutex> gg(GdiLock());
        if (auto* bo = static_cast<BitmapObject*>(Find(b, GdiObject::Bitmap)))
        {
            bo->trackDirty = true;
            // The new raster starts wholly dirty, since none of it has been shown yet.
            bo->dirty = RECT{0, 0, width, height};
        }
    }
    HBITMAP old;
    {
        WinGuard g(WinLock());
        old = w->raster;
        w->raster = b;
        // Deleting fails while a DC still has the old bitmap selected; it is then left to
        // RetryRetired.
        if (old && !DeleteObject(old))
            State().retired.push_back(old);
    }
}

void DropRaster(const WndPtr& w)
{
    WinGuard g(WinLock());
    // A raster that a DC still uses is handed to RetryRetired; the window lets go of it either
    // way.
    if (w->raster && !DeleteObject(w->raster))
        State().retired.push_back(w->raster);
    w->raster = nullptr;
}

// ---- the frame -----------------------------------------------------------------------------

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBarInfo& info, int pressed,
                   bool enabled)
{
    int len = vertical ? Height(r) : Width(r);
    int thick = vertical ? Width(r) : Height(r);
    // The arrows are square unless the bar is too short for two of them: a bar 16 thick and 20
    // long gets arrows of 10 and no track. ScrollThumb, ScrollPosFromThumb and ScrollBarPart
    // repeat this sum and have to stay in step with it.
    int arrow = std::min(thick, len / 2);
    RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + arrow}
                       : RECT{r.left, r.top, r.left + arrow, r.bottom};
    RECT a2 = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                       : RECT{r.right - arrow, r.top, r.right, r.bottom};
    RECT track = vertical ? RECT{r.left, a1.bottom, r.right, a2.top}
                          : RECT{a1.right, r.top, a2.left, r.bottom};
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, GetSysColor(COLOR_3DHILIGHT));
    SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    DeleteObject(hatch);
    // There is nothing to scroll when one page holds the whole range: with 0 to 99, a page of 100
    // fails the test and a page of 99 passes it. The arrows then turn grey and no thumb is drawn.
    bool canScroll =
        enabled && info.max > info.min && (info.page == 0 || int(info.page) <= info.max - info.min);
    for (int i = 0; i < 2; ++i)
    {
        RECT a = i == 0 ? a1 : a2;
        FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
        RECT e = a;
        // pressed uses the part numbers of ScrollBarPart, where 1 is the first arrow and 5 the
        // last.
        DrawEdge(dc, &e, (pressed == (i == 0 ? 1 : 5)) ? BDR_SUNKENOUTER : EDGE_RAISED,
                 (pressed == (i == 0 ? 1 : 5)) ? BF_RECT | BF_FLAT : BF_RECT);
        // The arrow: a small triangle.
        int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        COLORREF c = canScroll ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
        for (int k = 0; k < 4; ++k)
            for (int m = -k; m <= k; ++m)
            {
                // Four rows of 1, 3, 5 and 7 pixels, with the tip towards the outer end of the
                // bar: the first arrow runs from -2 to 1 around the centre, the last from 2 to -1.
                int along = (i == 0 ? -2 + k : 2 - k);
                if (vertical)
                    SetPixelV(dc, cx + m, cy + along, c);
                else
                    SetPixelV(dc, cx + along, cy + m, c);
            }
    }
    if (canScroll)
    {
        RECT t = ScrollThumb(r, vertical, info);
        if (!Empty(t))
        {
            FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
        }
    }
}

// Worked example: a bar 200 long and 16 thick has a track of 168. With 0 to 99 and a page of 10,
// the thumb is 168 * 10 / 100 = 16 long. Position 45 of a span of 90 puts it (168 - 16) * 45 / 90
// = 76 into the track, so it covers 92 to 108.
RECT ScrollThumb(const RECT& r, bool vertical, const ScrollBarInfo& info)
{
    int len = vertical ? Height(r) : Width(r);
    int thick = vertical ? Width(r) : Height(r);
    int arrow = std::min(thick, len / 2);
    int trackLen = len - 2 * arrow;
    int range = info.max - info.min + 1;
    // Arrows that fill the bar, or a maximum below the minimum, leave no thumb. Callers test for
    // the empty rectangle.
    if (trackLen <= 0 || range <= 0)
        return RECT{0, 0, 0, 0};
    // Without a page the thumb is as long as the bar is thick. With one it is in proportion, but
    // at least 8 pixels so that it can still be grabbed.
    int thumb = info.page ? std::max(8, int((long long)trackLen * info.page / range)) : thick;
    thumb = std::min(thumb, trackLen);
    // The last position that can be reached is one page short of the end; a pos beyond it is held
    // there, so the thumb stays inside the track.
    int span = range - std::max<int>(int(info.page), 1);
    int pos = std::clamp(info.pos, info.min, info.max) - info.min;
    int off = span > 0 ? int((long long)(trackLen - thumb) * std::min(pos, span) / span) : 0;
    if (vertical)
        return RECT{r.left, r.top + arrow + off, r.right, r.top + arrow + off + thumb};
    return RECT{r.left + arrow + off, r.top, r.left + arrow + off + thumb, r.bottom};
}

// The reverse of ScrollThumb: offset is the distance of the thumb from the start of the track.
// With the bar of 200, range 0 to 99 and page 10 there are 152 pixels of travel, so an offset of
// 76 gives 45 and the far end gives 90.
int ScrollPosFromThumb(const RECT& r, bool vertical, const ScrollBarInfo& info, int offset)
{
    int len = vertical ? Height(r) : Width(r);
    int thick = vertical ? Width(r) : Height(r);
    int arrow = std::min(thick, len / 2);
    RECT t = ScrollThumb(r, vertical, info);
    int thumb = vertical ? Height(t) : Width(t);
    int trackLen = len - 2 * arrow - thumb;
    int range = info.max - info.min + 1;
    int span = range - std::max<int>(int(info.page), 1);
    if (trackLen <= 0 || span <= 0)
        return info.min;
    offset = std::clamp(offset, 0, trackLen);
    // Half the divisor is added to round to the nearest position, and the product is 64 bits wide
    // so that large ranges do not overflow.
    return info.min + int(((long long)offset * span + trackLen / 2) / trackLen);
}

// Returns 0 outside the bar, 1 and 5 for the first and last arrow, 2 and 4 for the track before
// and after the thumb, and 3 for the thumb.
int ScrollBarPart(const RECT& r, bool vertical, const ScrollBarInfo& info, POINT p)
{
    if (!PtInRect(&r, p))
        return 0;
    int len = vertical ? Height(r) : Width(r);
    int thick = vertical ? Width(r) : Height(r);
    int arrow = std::min(thick, len / 2);
    int v = vertical ? p.y - r.top : p.x - r.left;
    if (v < arrow)
        return 1;
    if (v >= len - arrow)
        return 5;
    RECT t = ScrollThumb(r, vertical, info);
    int t0 = vertical ? t.top - r.top : t.left - r.left;
    int t1 = vertical ? t.bottom - r.top : t.right - r.left;
    // With no thumb to compare against, the bar is split in the middle.
    if (Empty(t))
        return v < len / 2 ? 2 : 4;
    if (v < t0)
        return 2;
    if (v >= t1)
        return 4;
    return 3;
}

// Pass 0 or 1 in active to force the look of the caption; a negative value has it worked out here.
void DrawFrame(HWND hwnd, int active)
{
    WndPtr w = W(hwnd);
    if (!w || !IsWindowVisible(hwnd))
        return;
    HDC dc = MakeWindowDC(w, true);
    if (!dc)
        return;
    // The frame only: the client area is clipped out.
    FrameLayout f = LayoutFrame(w);
    HRGN clip = CreateRectRgn(0, 0, Width(w->rect), Height(w->rect));
    HRGN cr = CreateRectRgn(f.client.left, f.client.top, f.client.right, f.client.bottom);
    CombineRgn(clip, clip, cr, RGN_DIFF);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    DeleteObject(cr);
    RECT r{0, 0, Width(w->rect), Height(w->rect)};
    DWORD style = w->style, ex = w->exStyle;
    if (style & WS_THICKFRAME)
    {
        // BF_ADJUST shrinks r by the edge just drawn, so the next border goes inside it.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int i = 0; i < 2; ++i)
        {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_ACTIVEBORDER));
            InflateRect(&r, -1, -1);
        }
    }
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    }
    else if (style & WS_BORDER)
    {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (!Empty(f.caption))
    {
        if (active < 0)
            active = MdiCaptionActive(hwnd);
        // Still negative after the MDI check: the caption then counts as active if its top-level
        // window is the active one of its thread, or if the window itself is in the foreground.
        if (active < 0)
            active = TopOf(w)->h == Ui(w->thread).active || GetForegroundWindow() == hwnd;
        RECT c = f.caption;
        FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{c.left, c.bottom, c.right, c.bottom + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
        int textLeft = c.left + 4;
        // The window's own small icon comes first, then the small icon of its class, then the
        // large one, drawn at 16 x 16.
        HICON icon = w->iconSmall        ? w->iconSmall
                     : w->cls->iconSmall ? w->cls->iconSmall
                                         : w->cls->icon;
        if ((style & WS_SYSMENU) && icon && !(ex & WS_EX_DLGMODALFRAME))
        {
            DrawIconEx(dc, c.left + 1, c.top + 1, icon, 16, 16, 0, nullptr, DI_NORMAL);
            textLeft = c.left + 20;
        }
        LOGFONTA lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        HFONT bold = CreateFontIndirectA(&lf);
        HGDIOBJ oldFont = SelectObject(dc, bold);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        const RECT& firstBox = Empty(f.maxBox) ? f.closeBox : f.maxBox;
        // The text stops two pixels short of the leftmost button, or of the caption's end when
        // there is none; a longer text ends in an ellipsis.
        RECT tr{textLeft, c.top, (Empty(firstBox) ? c.right : firstBox.left) - 2, c.bottom};
        std::string text;
        {
            WinGuard g(WinLock());
            text = w->text;
        }
        DrawTextA(dc, text.c_str(), int(text.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        DeleteObject(bold);
        if (!Empty(f.closeBox))
        {
            RECT b = f.closeBox;
            FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
            RECT e = b;
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
            // The cross.
            int x0 = b.left + 4, y0 = b.top + 3;
            COLORREF k = GetSysColor(COLOR_BTNTEXT);
            for (int i = 0; i < 7; ++i)
            {
                // Each diagonal is two pixels wide, so the seven rows cover eight columns.
                SetPixelV(dc, x0 + i, y0 + i, k);
                SetPixelV(dc, x0 + i + 1, y0 + i, k);
                SetPixelV(dc, x0 + 6 - i, y0 + i, k);
                SetPixelV(dc, x0 + 7 - i, y0 + i, k);
            }
        }
        if (!Empty(f.maxBox))
        {
            RECT b = f.maxBox;
            FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
            RECT e = b;
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
            // One window, or two behind each other when maximised.
            HBRUSH k = GetSysColorBrush(COLOR_BTNTEXT);
            const auto window = [&](int left, int top, int size)
            {
                RECT outline{left, top, left + size, top + size - 1};
                FrameRect(dc, &outline, k);
                RECT bar{left, top + 1, left + size, top + 2};
                FillRect(dc, &bar, k);
            };
            if (IsZoomed(hwnd))
            {
                // The rear window is drawn first, so the front one overlaps it.
                window(b.left + 6, b.top + 2, 6);
                window(b.left + 3, b.top + 5, 6);
            }
            else
                window(b.left + 3, b.top + 2, 9);
        }
    }
    if (!Empty(f.menuBar))
        DrawMenuBarInto(hwnd, dc, f.menuBar);
    // The client edge.
    int edge = (ex & WS_EX_CLIENTEDGE) ? 2 : (ex & WS_EX_STATICEDGE) ? 1 : 0;
    if (edge)
    {
        // The edge surrounds the client area and the scroll bars together, and is drawn outwards
        // from them so that it covers neither.
        RECT e = f.client;
        if (!Empty(f.vscroll))
            e.right = f.vscroll.right;
        if (!Empty(f.hscroll))
            e.bottom = f.hscroll.bottom;
        InflateRect(&e, edge, edge);
        DrawEdge(dc, &e, edge == 2 ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    }
    bool enabled = !(style & WS_DISABLED);
    if (!Empty(f.vscroll))
        DrawScrollBar(dc, f.vscroll, true, w->vbar, 0, enabled);
    if (!Empty(f.hscroll))
        DrawScrollBar(dc, f.hscroll, false, w->hbar, 0, enabled);
    // The square where the two bars meet belongs to neither of them, so it is filled separately.
    if (!Empty(f.vscroll) && !Empty(f.hscroll))
    {
        RECT corner{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    DeleteDC(dc);
    PresenterNotify();
}

// ---- the caret -------------------------------------------------------------------------------

namespace
{
// Inverting the same rectangle twice brings back the pixels, so one routine both draws and removes
// the caret, and caretOn tells which comes next. The position and size must not change while it is
// on, or the second call would miss the first. If no DC can be made, caretOn keeps its value.
void XorCaret(UiThread& ui)
{
    WndPtr w = W(ui.caretWnd);
    if (!w || ui.caretW <= 0 || ui.caretH <= 0)
        return;
    HDC dc = MakeWindowDC(w, false);
    if (!dc)
        return;
    RECT r{ui.caretPos.x, ui.caretPos.y, ui.caretPos.x + ui.caretW, ui.caretPos.y + ui.caretH};
    InvertRect(dc, &r);
    DeleteDC(dc);
    ui.caretOn = !ui.caretOn;
    PresenterNotify();
}
} // namespace

void CaretBlinkOff(HWND hwnd)
{
    UiThread& ui = Ui();
    if (ui.caretWnd == hwnd && ui.caretOn)
        XorCaret(ui);
}

void CaretBlinkOn(HWND hwnd)
{
    UiThread& ui = Ui();
    // A caret hidden by HideCaret does not come back through blinking.
    if (ui.caretWnd == hwnd && !ui.caretOn && ui.caretHide == 0)
        XorCaret(ui);
}

// ---- the virtual screen ------------------------------------------------------------------------

HBITMAP ScreenRaster()
{
    // Created on first use and kept as the one shared screen bitmap, in the size that
    // MrvScreenSize gives.
    static HBITMAP screen = []
    {
        SIZE s = MrvScreenSize();
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = s.cx;
        bi.bmiHeader.biHeight = -s.cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    }();
    return screen;
}

void ComposeScreen(HBITMAP target)
{
    // The shared screen raster is composed again only after a change.
    static unsigned long lastRaster = ~0ul, lastWindows = ~0ul;
    // The check applies to the shared raster only; any other target is composed each time. The
    // serials start at a value that forces the first composition.
    if (target == ScreenRaster())
    {
        std::lock_guard<std::recursive_mutex> gg(GdiLock());
        unsigned long r = RasterSerial(), w = WindowSerial();
        if (r == lastRaster && w == lastWindows)
            return;
        // Recorded before the pixels are read, so a change that raises a serial in the meantime
        // leads to another composition on the next call.
        lastRaster = r;
        lastWindows = w;
    }
    std::vector<std::pair<HBITMAP, RECT>> layers;
    {
        WinGuard g(WinLock());
        const auto& list = State().topLevel;
        // The list runs front to back; going through it in reverse lets the windows in front
        // overwrite those behind.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
        {
            WndPtr w = W(*it);
            if (w && (w->style & WS_VISIBLE) && !w->minimized && w->raster)
                layers.emplace_back(w->raster, w->rect);
        }
    }
    std::lock_guard<std::recursive_mutex> gg(GdiLock());
    auto* dst = static_cast<BitmapObject*>(Find(target, GdiObject::Bitmap));
    if (!dst)
        return;
    Pixel desk = PixelOf(GetSysColor(COLOR_DESKTOP));
    for (int y = 0; y < dst->height; ++y)
    {
        auto* row = reinterpret_cast<Pixel*>(dst->Row(y));
        std::fill(row, row + dst->width, desk);
    }
    for (auto& [raster, r] : layers)
    {
        auto* src = static_cast<BitmapObject*>(Find(raster, GdiObject::Bitmap));
        // The window lock is no longer held, so a raster may have been replaced and deleted since
        // the list was made. Its layer is left out.
        if (!src)
            continue;
        for (int y = 0; y < src->height; ++y)
        {
            int sy = r.top + y;
            if (sy < 0 || sy >= dst->height)
                continue;
            // Cuts the row to the screen. A window 200 wide at left -30 on a 1280 screen gives x0
            // = 30 and x1 = 200, so 170 pixels are copied to column 0 onwards.
            int x0 = std::max<int>(0, -r.left), x1 = std::min<int>(src->width, dst->width - r.left);
            if (x1 <= x0)
                continue;
            std::memcpy(dst->Row(sy) + size_t(r.left + x0) * 4, src->Row(y) + size_t(x0) * 4,
                        size_t(x1 - x0) * 4);
        }
    }
}
} // namespace mrv

using namespace mrv;

SIZE MrvScreenSize()
{
    if (gScreen.cx == 0)
    {
        SIZE screen{1280, 1024};
        int w = 0, h = 0;
        const char* s = std::getenv("MRV_SCREEN_SIZE");
        // "800x600" is accepted. A value that does not parse, or lies outside 320 x 200 to 8192 x
        // 8192, is ignored; the display's size is tried next, and 1280 x 1024 is the last resort.
        if (s && std::sscanf(s, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 8192 &&
            h <= 8192)
            screen = SIZE{w, h};
        else if (const SIZE display = PresenterDisplaySize();
                 display.cx >= 320 && display.cy >= 200)
            // On a display, its usable area: windows opened maximised fit it.
            screen = display;
        gScreen = screen;
    }
    return gScreen;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    WndPtr w = W(hwnd);
    if (!w || !ps)
        return nullptr;
    std::memset(ps, 0, sizeof *ps);
    // The caret has to be off before anything is painted, or its next inversion would act on
    // changed pixels. EndPaint calls the matching ShowCaret.
    HideCaret(hwnd);
    bool nc;
    {
        WinGuard g(WinLock());
        nc = w->ncDirty;
        // Cleared before the message is sent, so a frame invalidated by the handler is not lost.
        w->ncDirty = false;
    }
    if (nc)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    // Read only after WM_NCPAINT, so that anything its handler invalidates is painted in this
    // round.
    HRGN update;
    bool erase;
    {
        WinGuard g(WinLock());
        update = w->update;
        erase = w->erase;
        // The region now belongs to this function. What is invalidated from here on starts a new
        // region and leads to another WM_PAINT.
        w->update = nullptr;
        w->erase = false;
        w->internalPaint = false;
    }
    UpdatePaintBit(w->thread);
    HDC dc = MakeWindowDC(w, false);
    if (!dc)
    {
        if (update)
            DeleteObject(update);
        return nullptr;
    }
    if (update)
    {
        // The DC clip is relative to the client origin, as the update region.
        HRGN vis = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(vis, update, nullptr, RGN_COPY);
        // Set before WM_ERASEBKGND goes out below, so that erasing also stays inside the update
        // region.
        SelectClipRgn(dc, vis);
        GetRgnBox(update, &ps->rcPaint);
        DeleteObject(vis);
        DeleteObject(update);
    }
    else
        SelectClipRgn(dc, CreateRectRgn(0, 0, 0, 0) /* nothing to paint */),
            ps->rcPaint = RECT{0, 0, 0, 0};
    ps->hdc = dc;
    ps->fErase = TRUE;
    // A non-zero answer means that the handler has erased the background; fErase stays TRUE when
    // that is left to the caller.
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    // The DC goes first: only then can a raster it held be deleted by RetryRetired.
    if (ps->hdc)
        DeleteDC(ps->hdc);
    RetryRetired();
    ShowCaret(hwnd);
    PresenterNotify();
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // With no window, every top-level window is redrawn with its frame and children, and rect and
    // erase are not looked at.
    if (!hwnd)
    {
        std::vector<HWND> list;
        {
            WinGuard g(WinLock());
            list = State().topLevel;
        }
        for (HWND h : list)
            RedrawWindow(h, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    InvalidateWindow(w, rect, erase != 0, false, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    Invalidate(w, region, erase != 0, false, false, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    HRGN r = rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
    // A null r validates the whole window. Children keep their own update regions.
    Invalidate(w, r, false, false, false, true);
    if (r)
        DeleteObject(r);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    Invalidate(w, region, false, false, false, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    RECT box{0, 0, 0, 0};
    {
        WinGuard g(WinLock());
        if (w->update)
            GetRgnBox(w->update, &box);
    }
    if (rect)
        *rect = box;
    // The erase request is used up here, so BeginPaint will not send it again; the update region
    // itself stays pending.
    if (erase && !IsRectEmpty(&box) && w->erase)
    {
        HDC dc = GetDC(hwnd);
        SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(dc), 0);
        ReleaseDC(hwnd, dc);
        w->erase = false;
    }
    return !IsRectEmpty(&box);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    WndPtr w = W(hwnd);
    if (!w || !region)
        return ERROR;
    // Held across the copy, because painting or validating can delete the update region.
    WinGuard g(WinLock());
    if (!w->update)
    {
        SetRectRgn(region, 0, 0, 0, 0);
        return NULLREGION;
    }
    return CombineRgn(region, w->update, nullptr, RGN_COPY);
}

BOOL UpdateWindow(HWND hwnd)
{
    // Without RDW_INVALIDATE only what is already pending gets painted; a window with nothing to
    // paint receives no message.
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

namespace
{
// Sends WM_PAINT directly instead of through the queue. It stops at a window of another thread,
// and does not look at that window's children either.
void PaintNow(HWND hwnd, bool children)
{
    WndPtr w = W(hwnd);
    if (!w || !IsWindowVisible(hwnd) || w->thread != GetCurrentThreadId())
        return;
    if (NeedsPaint(w))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    if (!children)
        return;
    // Read after WM_PAINT was sent, so children that the handler created or removed are taken into
    // account.
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        kids = w->children;
    }
    for (HWND k : kids)
        PaintNow(k, true);
}
} // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    if (!hwnd)
        hwnd = GetDesktopWindow();
    if (IsDesktop(hwnd))
    {
        std::vector<HWND> list;
        {
            WinGuard g(WinLock());
            list = State().topLevel;
        }
        // The rectangle and region belong to one window's coordinates, so they are dropped and
        // each top-level window is treated as a whole.
        for (HWND h : list)
            RedrawWindow(h, nullptr, nullptr, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // A region takes precedence over a rectangle. With neither, r stays null and the whole client
    // area is meant.
    HRGN r = nullptr;
    if (region)
    {
        r = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(r, region, nullptr, RGN_COPY);
    }
    else if (rect)
        r = CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE)
        Invalidate(w, r, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children, false);
    if (flags & RDW_INTERNALPAINT)
    {
        WinGuard g(WinLock());
        w->internalPaint = true;
    }
    // Comes after the two steps above, so if the flags ask for both, validation wins and also
    // clears an internal paint just requested.
    if (flags & RDW_VALIDATE)
        Invalidate(w, r, false, false, children, true);
    if (r)
        DeleteObject(r);
    // Setting internalPaint does not go through Invalidate, so the bit is brought up to date here.
    UpdatePaintBit(w->thread);
    // RDW_ERASENOW is handled like RDW_UPDATENOW: a full WM_PAINT is sent, not just the erase.
    // Children are painted too unless RDW_NOCHILDREN forbids it.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        PaintNow(hwnd, !(flags & RDW_NOCHILDREN));
    return TRUE;
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return GetDC(nullptr);
    WndPtr w = W(hwnd);
    return w ? MakeWindowDC(w, true) : nullptr;
}

HWND WindowFromDC(HDC dc)
{
    bool whole = false;
    WndPtr w = WindowOfDC(dc, &whole);
    return w ? w->h : nullptr;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd)
        return GetDC(nullptr);
    WndPtr w = W(hwnd);
    if (!w)
        return nullptr;
    HDC dc = MakeWindowDC(w, (flags & DCX_WINDOW) != 0);
    if (dc && clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)))
    {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        // If both flags are set, the intersection is used. clip itself is only read and remains
        // the caller's.
        if (flags & DCX_INTERSECTRGN)
            CombineRgn(r, clip, nullptr, RGN_COPY);
        else
        {
            // Excluding is expressed as a clip as well: a rectangle far larger than the screen,
            // minus the region.
            SetRectRgn(r, -0x4000, -0x4000, 0x4000, 0x4000);
            CombineRgn(r, r, clip, RGN_DIFF);
        }
        SelectClipRgn(dc, r);
        DeleteObject(r);
    }
    return dc;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    RECT area{0, 0, Width(w->client), Height(w->client)};
    if (rect)
        IntersectRect(&area, &area, rect);
    if (clip)
        IntersectRect(&area, &area, clip);
    HDC dc = GetDC(hwnd);
    // Otherwise the inverted pixels of the caret would be moved along with the contents.
    HideCaret(hwnd);
    BitBlt(dc, area.left + dx, area.top + dy, Width(area), Height(area), dc, area.left, area.top,
           SRCCOPY);
    ShowCaret(hwnd);
    ReleaseDC(hwnd, dc);
    // The strip uncovered by the move.
    HRGN all = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    // Example: a 100 x 100 area scrolled by dy = -10 now covers {0, -10, 100, 90}, so the strip
    // {0, 90, 100, 100} is invalidated.
    HRGN moved = CreateRectRgn(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy);
    CombineRgn(all, all, moved, RGN_DIFF);
    InvalidateRgn(hwnd, all, TRUE);
    DeleteObject(all);
    DeleteObject(moved);
    if (!rect)
    {
        std::vector<HWND> kids;
        {
            WinGuard g(WinLock());
            kids = w->children;
        }
        // Children follow only when the whole client area scrolls. rect is relative to the
        // parent's client area, which is what SetWindowPos expects for a child.
        for (HWND k : kids)
            if (WndPtr kw = W(k))
                SetWindowPos(k, nullptr, kw->rect.left + dx, kw->rect.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND)
{
    return TRUE;
}

void MrvPaintPendingWindows()
{
    // The count bounds the loop in case painting one window keeps invalidating another.
    for (int guard = 0; guard < 10000; ++guard)
    {
        HWND h;
        {
            WinGuard g(WinLock());
            h = FindPaint(State().topLevel, GetCurrentThreadId(), nullptr);
        }
        if (!h)
            break;
        WndPtr w = W(h);
        SendMessageA(h, WM_PAINT, 0, 0);
        // Validation clears the update region and the internal paint but not a dirty frame, so
        // that is reset by hand. Otherwise FindPaint would return the same window again and the
        // ones after it would have to wait.
        if (w && NeedsPaint(w))
            ValidateRect(h, nullptr), w->ncDirty = false; // a procedure that does not paint
    }
    UpdatePaintBit(GetCurrentThreadId());
}

// The caller owns the bitmap. It is a new one, so it is composed afresh and later drawing does not
// change it.
HBITMAP MrvCaptureScreen()
{
    SIZE s = MrvScreenSize();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = s.cx;
    bi.bmiHeader.biHeight = -s.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (b)
        ComposeScreen(b);
    return b;
}

// Copies from the raster of the top-level window, not from the screen, so other top-level windows
// lying over it do not appear, and parts off the screen are included. The caller owns the bitmap.
HBITMAP MrvCaptureWindow(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w)
        return nullptr;
    WndPtr top = TopOf(w);
    EnsureRaster(top);
    RECT r = RasterRect(w);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = std::max(1, Width(r));
    bi.bmiHeader.biHeight = -std::max(1, Height(r));
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b)
        return nullptr;
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    HGDIOBJ os = SelectObject(src, top->raster);
    HGDIOBJ od = SelectObject(dst, b);
    BitBlt(dst, 0, 0, Width(r), Height(r), src, r.left, r.top, SRCCOPY);
    // The old bitmaps go back before the DCs are deleted, so that neither the raster nor the
    // returned bitmap is left selected.
    SelectObject(src, os);
    SelectObject(dst, od);
    DeleteDC(src);
    DeleteDC(dst);
    return b;
}

// ---- caret --------------------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
    if (!W(hwnd))
        return FALSE;
    // Each thread has one caret, so the earlier one is taken off the screen before its fields are
    // overwritten.
    DestroyCaret();
    UiThread& ui = Ui();
    ui.caretWnd = hwnd;
    ui.caretW = width > 0 ? width : 1;
    ui.caretH = height > 0 ? height : 13;
    // A new caret starts hidden once and appears with the first ShowCaret.
    ui.caretHide = 1;
    ui.caretOn = false;
    (void)bitmap;
    return TRUE;
}

BOOL DestroyCaret()
{
    UiThread& ui = Ui();
    if (!ui.caretWnd)
        return FALSE;
    // Must happen while caretWnd is still set, as XorCaret draws in that window.
    if (ui.caretOn)
        XorCaret(ui);
    ui.caretWnd = nullptr;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    UiThread& ui = Ui();
    // A null hwnd matches whichever window has the caret; another window's handle is refused.
    if (!ui.caretWnd || (hwnd && hwnd != ui.caretWnd))
        return FALSE;
    // Hiding nests: after two HideCaret calls one ShowCaret lowers the count from 2 to 1 and the
    // caret stays off. Extra calls do not take it below zero.
    if (ui.caretHide > 0)
        --ui.caretHide;
    if (ui.caretHide == 0 && !ui.caretOn)
        XorCaret(ui);
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    UiThread& ui = Ui();
    if (!ui.caretWnd || (hwnd && hwnd != ui.caretWnd))
        return FALSE;
    // Removed from the screen before the count goes up, while the pixels under it are still those
    // it inverted.
    if (ui.caretOn)
        XorCaret(ui);
    ++ui.caretHide;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    UiThread& ui = Ui();
    if (!ui.caretWnd)
        return FALSE;
    // XorCaret works from caretPos, so the caret is removed at the old place before the position
    // changes and drawn again afterwards. One that is off just takes the new position.
    bool on = ui.caretOn;
    if (on)
        XorCaret(ui);
    ui.caretPos = POINT{x, y};
    if (on)
        XorCaret(ui);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = Ui().caretPos;
    return TRUE;
}

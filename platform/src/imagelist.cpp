// Image lists: images of one size kept as 32-bit pixels with a
// transparency mask, drawn through mask and colour blits.
#include "platform/src/win_internal.h"

#include "platform/commctrl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

// pixels and mask run in parallel, one element per pixel, with the images one after another. Code
// that resizes one must resize the other by the same amount, since Count is worked out from mask
// alone. A change to either must be followed by DropStrips.
struct MrvImageList
{
    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 4;
    std::vector<uint32_t> pixels; // image i: cx * cy pixels (0x00RRGGBB), top-down
    std::vector<uint8_t> mask;    // 1 = transparent
    COLORREF bk = CLR_NONE;
    // Image index per overlay number, -1 for none. Numbers run from 1 to 15, so slot 0 stays
    // empty.
    int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    HBITMAP strip = nullptr, stripMask = nullptr; // for GetImageInfo

    int Count() const { return cx > 0 && cy > 0 ? int(mask.size() / size_t(cx * cy)) : 0; }
    bool Masked() const { return (flags & ILC_MASK) != 0; }
    size_t Area() const { return size_t(cx) * size_t(cy); }
    // Deletes the cached strips, so handles given out by ImageList_GetImageInfo end here. The next
    // call there builds new ones.
    void DropStrips()
    {
        if (strip)
            DeleteObject(strip);
        if (stripMask)
            DeleteObject(stripMask);
        strip = stripMask = nullptr;
    }
};

namespace
{
// Guards the set of live lists, not the contents of a list.
std::mutex gListsLock;
std::set<MrvImageList*>& Lists()
{
    // Never destroyed: libraries keep image lists in objects of their own
    // static lifetime, which release them as the process exits.
    static auto* lists = new std::set<MrvImageList*>;
    return *lists;
}

// Turns a handle into a list, or null for one that is null, destroyed or not from
// ImageList_Create. The pointer is only compared with the set, never dereferenced.
MrvImageList* Live(HIMAGELIST list)
{
    std::lock_guard<std::mutex> g(gListsLock);
    return list && Lists().count(list) ? list : nullptr;
}

uint32_t FromColorref(COLORREF c)
{
    // COLORREF has red in the low byte: 0x0000FF becomes 0xFF0000, the layout of pixels.
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

/// The bitmap's pixels as 0x00RRGGBB, top-down; false for no bitmap.
bool ReadBits(HBITMAP bitmap, std::vector<uint32_t>& out, int& w, int& h)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows. At 32 bits rows have no padding, so w * h elements
    // hold them exactly.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.assign(size_t(w) * size_t(h), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bitmap, 0, UINT(h), out.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // The top byte is cleared so that colours can be compared as whole numbers, as
    // ImageList_AddMasked does with its key.
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    return lines > 0;
}

/// A 32-bit top-down DIB section of w x h with its bits.
HBITMAP MakeDib(int w, int h, uint32_t** bits)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    // The pixel memory belongs to the bitmap, so bits is valid only until the bitmap is deleted.
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint32_t*>(p);
    return b;
}

/// Appends (index < 0) or replaces images cut from a w x h picture.
int Put(MrvImageList* l, int index, const std::vector<uint32_t>& color, const uint8_t* mask, int w,
        int h)
{
    // Only whole images count: a picture 100 wide gives 3 images of 32, and the last 4 columns are
    // ignored. One narrower than cx gives -1.
    int n = w / l->cx;
    if (n <= 0)
        return -1;
    if (index >= 0 && index >= l->Count())
        return -1;
    // Read before the resize below, because Count grows with mask. Appending 3 images to a list of
    // 5 returns 5.
    int first = index < 0 ? l->Count() : index;
    if (index < 0)
    {
        l->pixels.resize(l->pixels.size() + size_t(n) * l->Area(), 0);
        l->mask.resize(l->mask.size() + size_t(n) * l->Area(), 1);
    }
    else
        n = 1;
    // Replacing takes just the first image of the picture.
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x)
            {
                size_t at = size_t(first + i) * l->Area() + size_t(y) * size_t(l->cx) + size_t(x);
                int sx = i * l->cx + x;
                // A picture shorter than cy leaves the missing rows black and marked transparent.
                bool inside = y < h && sx < w;
                size_t src = size_t(y) * size_t(w) + size_t(sx);
                bool transparent = !inside || (mask && mask[src]);
                if (!l->Masked())
                    transparent = !inside;
                l->pixels[at] = inside ? color[src] : 0;
                l->mask[at] = transparent ? 1 : 0;
                // Kept at 0 so that the strips, which copy pixels directly, are black where
                // transparent.
                if (transparent && l->Masked())
                    l->pixels[at] = 0;
            }
    l->DropStrips();
    return first;
}

uint32_t Blend(uint32_t a, uint32_t b, int percentB)
{
    auto ch = [&](int s)
    {
        // Each channel is mixed in whole percent: 200 and 100 at 25 give (200 * 75 + 100 * 25) /
        // 100 = 175.
        int x = int((a >> s) & 0xFF), y = int((b >> s) & 0xFF);
        return uint32_t((x * (100 - percentB) + y * percentB) / 100) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

/// Draws image `index` (already checked) clipped to w x h at (x, y).
void DrawOne(MrvImageList* l, int index, HDC dc, int x, int y, int w, int h, COLORREF bk,
             COLORREF fg, UINT style)
{
    // Builds temporary colour and mask bitmaps for the one image and blits them. Draws nothing if
    // either cannot be made.
    uint32_t *cbits = nullptr, *mbits = nullptr;
    HBITMAP color = MakeDib(l->cx, l->cy, &cbits);
    HBITMAP mask = MakeDib(l->cx, l->cy, &mbits);
    if (!color || !mask)
    {
        if (color)
            DeleteObject(color);
        if (mask)
            DeleteObject(mask);
        return;
    }
    // ILD_BLEND50 wins if both bits are set; a foreground of CLR_NONE switches blending off.
    int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    uint32_t blendColor =
        FromColorref(fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg);
    if (fg == CLR_NONE)
        blend = 0;
    const uint32_t* src = &l->pixels[size_t(index) * l->Area()];
    const uint8_t* m = &l->mask[size_t(index) * l->Area()];
    for (size_t i = 0; i < l->Area(); ++i)
    {
        bool transparent = l->Masked() && m[i];
        // White mask and black colour for transparent pixels are what the SRCAND and SRCPAINT pair
        // below depends on.
        mbits[i] = transparent ? 0xFFFFFF : 0;
        cbits[i] = transparent ? 0 : (blend ? Blend(src[i], blendColor, blend) : src[i]);
    }
    HDC mem = CreateCompatibleDC(dc);
    if (style & ILD_MASK)
    {
        HGDIOBJ old = SelectObject(mem, mask);
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    else if (!l->Masked())
    {
        HGDIOBJ old = SelectObject(mem, color);
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    else
    {
        bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
        if (!transparent)
        {
            RECT r{x, y, x + w, y + h};
            HBRUSH b = CreateSolidBrush(bk);
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        HGDIOBJ old = SelectObject(mem, mask);
        // AND keeps the background under white and blacks out the image's own pixels; OR then adds
        // the colours there and leaves the rest, as x | 0 = x. With the blits swapped, the AND
        // would black out the image just drawn.
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCAND);
        SelectObject(mem, color);
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCPAINT);
        SelectObject(mem, old);
    }
    DeleteDC(mem);
    DeleteObject(color);
    DeleteObject(mask);
}
} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (cx <= 0 || cy <= 0 || initial < 0)
        return nullptr;
    auto* l = new MrvImageList;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = std::max(grow, 1);
    // initial only reserves room; the list starts with no images.
    l->pixels.reserve(size_t(initial) * l->Area());
    std::lock_guard<std::mutex> g(gListsLock);
    Lists().insert(l);
    return l;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    {
        // Taking the list out of the set first means a second destroy fails at the lookup and
        // deletes nothing.
        std::lock_guard<std::mutex> g(gListsLock);
        if (!list || !Lists().erase(list))
            return FALSE;
    }
    list->DropStrips();
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    MrvImageList* l = Live(list);
    return l ? l->Count() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count)
{
    MrvImageList* l = Live(list);
    if (!l)
        return FALSE;
    // New images are black and, in a masked list, wholly transparent. Shrinking drops images from
    // the end.
    l->pixels.resize(size_t(count) * l->Area(), 0);
    l->mask.resize(size_t(count) * l->Area(), 1);
    l->DropStrips();
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    MrvImageList* l = Live(list);
    std::vector<uint32_t> color, maskBits;
    int w = 0, h = 0, mw = 0, mh = 0;
    if (!l || !ReadBits(image, color, w, h))
        return -1;
    std::vector<uint8_t> m;
    // Any non-zero mask pixel means transparent. Image pixels beyond the mask's edge stay opaque,
    // and with no readable mask the whole picture does.
    if (mask && ReadBits(mask, maskBits, mw, mh))
    {
        m.assign(color.size(), 0);
        for (int y = 0; y < std::min(h, mh); ++y)
            for (int x = 0; x < std::min(w, mw); ++x)
                m[size_t(y) * size_t(w) + size_t(x)] =
                    maskBits[size_t(y) * size_t(mw) + size_t(x)] != 0 ? 1 : 0;
    }
    return Put(l, -1, color, m.empty() ? nullptr : m.data(), w, h);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    MrvImageList* l = Live(list);
    std::vector<uint32_t> color;
    int w = 0, h = 0;
    if (!l || !ReadBits(image, color, w, h))
        return -1;
    std::vector<uint8_t> m(color.size(), 0);
    if (maskColor != CLR_NONE)
    {
        // CLR_DEFAULT takes the top-left pixel as the transparent colour.
        uint32_t key = maskColor == CLR_DEFAULT ? color[0] : FromColorref(maskColor);
        for (size_t i = 0; i < color.size(); ++i)
            m[i] = color[i] == key ? 1 : 0;
    }
    return Put(l, -1, color, m.data(), w, h);
}

// A negative index appends. Takes the icon apart with GetIconInfo, scales it to one list-sized
// image and hands that to Put, so the icon itself is left unchanged.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    MrvImageList* l = Live(list);
    ICONINFO ii{};
    if (!l || !GetIconInfo(icon, &ii))
        return -1;
    std::vector<uint32_t> color, maskBits;
    int w = 0, h = 0, mw = 0, mh = 0;
    bool ok = ReadBits(ii.hbmMask, maskBits, mw, mh);
    if (ii.hbmColor)
        ok = ok && ReadBits(ii.hbmColor, color, w, h);
    else
    {
        // A monochrome icon: the mask's upper half is AND, the lower XOR.
        w = mw;
        h = mh / 2;
        // The XOR half is copied out before maskBits is cut to the AND half. A 32 x 64 mask gives
        // 1024 pixels to each.
        color.assign(maskBits.begin() + ptrdiff_t(size_t(w) * size_t(h)), maskBits.end());
        maskBits.resize(size_t(w) * size_t(h));
        mh = h;
    }
    DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (!ok)
        return -1;
    // Icons of another size are scaled to the list's (nearest pixel).
    std::vector<uint32_t> c(l->Area());
    std::vector<uint8_t> m(l->Area());
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x)
        {
            // Integer division finds the source pixel: from 48 to 32 wide, x = 31 reads 31 * 48 /
            // 32 = 46.
            int sx = x * w / l->cx, sy = y * h / l->cy;
            c[size_t(y) * size_t(l->cx) + size_t(x)] = color[size_t(sy) * size_t(w) + size_t(sx)];
            // The mask may be smaller than the colour bitmap, so its last row and column are
            // repeated.
            int mx = std::min(sx, mw - 1), my = std::min(sy, mh - 1);
            m[size_t(y) * size_t(l->cx) + size_t(x)] =
                maskBits[size_t(my) * size_t(mw) + size_t(mx)] != 0 ? 1 : 0;
        }
    return Put(l, index, c, m.data(), l->cx, l->cy);
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    MrvImageList* l = Live(list);
    std::vector<uint32_t> color, maskBits;
    int w = 0, h = 0, mw = 0, mh = 0;
    if (!l || index < 0 || index >= l->Count() || !ReadBits(image, color, w, h))
        return FALSE;
    std::vector<uint8_t> m(color.size(), 0);
    if (mask && ReadBits(mask, maskBits, mw, mh))
        for (int y = 0; y < std::min(h, mh); ++y)
            for (int x = 0; x < std::min(w, mw); ++x)
                m[size_t(y) * size_t(w) + size_t(x)] =
                    maskBits[size_t(y) * size_t(mw) + size_t(x)] != 0 ? 1 : 0;
    return Put(l, index, color, m.data(), w, h) >= 0;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    MrvImageList* l = Live(list);
    if (!l)
        return FALSE;
    if (index < 0)
    {
        l->pixels.clear();
        l->mask.clear();
    }
    else
    {
        if (index >= l->Count())
            return FALSE;
        // Later images move down by one index. In a 16 x 16 list image 2 covers elements 512 to
        // 767.
        auto at = ptrdiff_t(size_t(index) * l->Area());
        l->pixels.erase(l->pixels.begin() + at, l->pixels.begin() + at + ptrdiff_t(l->Area()));
        l->mask.erase(l->mask.begin() + at, l->mask.begin() + at + ptrdiff_t(l->Area()));
    }
    l->DropStrips();
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    MrvImageList* l = Live(list);
    if (!l || index < 0 || index >= l->Count())
        return nullptr;
    uint32_t *cbits = nullptr, *mbits = nullptr;
    HBITMAP color = MakeDib(l->cx, l->cy, &cbits);
    HBITMAP mask = MakeDib(l->cx, l->cy, &mbits);
    for (size_t i = 0; i < l->Area(); ++i)
    {
        bool t = l->Masked() && l->mask[size_t(index) * l->Area() + i];
        cbits[i] = t ? 0 : l->pixels[size_t(index) * l->Area() + i];
        mbits[i] = t ? 0xFFFFFF : 0;
    }
    // The zero hotspot is ignored for icons, as CreateIconIndirect uses the centre. It also copies
    // both bitmaps, so ours can be deleted and the caller owns the icon.
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                      COLORREF background, COLORREF foreground, UINT style)
{
    MrvImageList* l = Live(list);
    if (!l || !dc || index < 0 || index >= l->Count())
        return FALSE;
    // A size of 0 or one beyond the image means the full side, so the blit never reads past the
    // image.
    int w = dx > 0 ? std::min(dx, l->cx) : l->cx;
    int h = dy > 0 ? std::min(dy, l->cy) : l->cy;
    COLORREF bk = background == CLR_DEFAULT ? l->bk : background;
    DrawOne(l, index, dc, x, y, w, h, bk, foreground, style & ~ILD_OVERLAYMASK);
    // The overlay number sits in bits 8 to 11: style 0x0200 draws overlay 2.
    int overlay = int((style & ILD_OVERLAYMASK) >> 8);
    // Checked against Count at each draw because images may have been removed since the overlay
    // was set.
    if (overlay > 0 && overlay < 16 && l->overlays[overlay] >= 0 &&
        l->overlays[overlay] < l->Count())
        DrawOne(l, l->overlays[overlay], dc, x, y, w, h, CLR_NONE, CLR_NONE,
                ILD_TRANSPARENT | (style & ILD_MASK));
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    MrvImageList* l = Live(list);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    MrvImageList* l = Live(list);
    if (!l || cx <= 0 || cy <= 0)
        return FALSE;
    l->cx = cx;
    l->cy = cy;
    // The stored images are cut to the old size, so they cannot be kept.
    l->pixels.clear();
    l->mask.clear();
    l->DropStrips();
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    MrvImageList* l = Live(list);
    if (!l || !info || index < 0 || index >= l->Count())
        return FALSE;
    // Lays the images side by side in one bitmap, built on first use and kept. The list goes on
    // owning the handles; callers must not delete them, and they last until the images next
    // change.
    if (!l->strip)
    {
        int n = l->Count();
        uint32_t *cbits = nullptr, *mbits = nullptr;
        l->strip = MakeDib(l->cx * n, l->cy, &cbits);
        if (l->Masked())
            l->stripMask = MakeDib(l->cx * n, l->cy, &mbits);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < l->cy; ++y)
                for (int x = 0; x < l->cx; ++x)
                {
                    size_t src = size_t(i) * l->Area() + size_t(y) * size_t(l->cx) + size_t(x);
                    // Image 2 of three 16-pixel ones, at x = 5, y = 1: element 533 in pixels goes
                    // to 48 + 37 = 85 in the strip.
                    size_t dst = size_t(y) * size_t(l->cx * n) + size_t(i * l->cx + x);
                    cbits[dst] = l->pixels[src];
                    if (mbits)
                        mbits[dst] = l->mask[src] ? 0xFFFFFF : 0;
                }
    }
    info->hbmImage = l->strip;
    info->hbmMask = l->stripMask;
    info->Unused1 = info->Unused2 = 0;
    info->rcImage = RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy};
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    MrvImageList* l = Live(list);
    if (!l)
        return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    MrvImageList* l = Live(list);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay)
{
    MrvImageList* l = Live(list);
    if (!l || overlay < 1 || overlay > 15)
        return FALSE;
    l->overlays[overlay] = image;
    return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list)
{
    MrvImageList* l = Live(list);
    if (!l)
        return nullptr;
    HIMAGELIST copy = ImageList_Create(l->cx, l->cy, l->flags, 0, l->grow);
    // The strips are not copied: both lists would then delete the same handles.
    copy->pixels = l->pixels;
    copy->mask = l->mask;
    copy->bk = l->bk;
    std::copy(std::begin(l->overlays), std::end(l->overlays), copy->overlays);
    return copy;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE module, LPCSTR name, int cx, int grow, COLORREF maskColor,
                                UINT type, UINT flags)
{
    if (type == IMAGE_ICON)
    {
        HICON icon = static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, flags));
        if (!icon)
            return nullptr;
        ICONINFO ii{};
        GetIconInfo(icon, &ii);
        BITMAP bm{};
        GetObjectA(ii.hbmMask, sizeof bm, &bm);
        DeleteObject(ii.hbmMask);
        if (ii.hbmColor)
            DeleteObject(ii.hbmColor);
        int w = cx > 0 ? cx : bm.bmWidth;
        // hbmColor is already deleted and serves only as a sign: without it the mask is double
        // height and gets halved.
        HIMAGELIST l = ImageList_Create(w, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2,
                                        ILC_MASK | ILC_COLOR32, 1, grow);
        if (l)
            ImageList_AddIcon(l, icon);
        DestroyIcon(icon);
        return l;
    }
    if (type != IMAGE_BITMAP)
        return nullptr;
    // The DIB section flag matters for the depth test below: without it FromPackedDib yields 32
    // bits whatever the source had.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(module, name, IMAGE_BITMAP, 0, 0, flags | LR_CREATEDIBSECTION));
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    if (cx <= 0)
        cx = bm.bmHeight;
    HIMAGELIST l = nullptr;
    if (cx > 0 && bm.bmWidth >= cx)
    {
        UINT color = bm.bmBitsPixel <= 4   ? ILC_COLOR4
                     : bm.bmBitsPixel <= 8 ? ILC_COLOR8
                                           : ILC_COLOR24;
        l = ImageList_Create(cx, bm.bmHeight, color | (maskColor != CLR_NONE ? ILC_MASK : 0),
                             bm.bmWidth / cx, grow);
        if (l && ImageList_AddMasked(l, bitmap, maskColor) < 0)
        {
            ImageList_Destroy(l);
            l = nullptr;
        }
    }
    DeleteObject(bitmap);
    return l;
}

// ---- the drag image
// ------------------------------------------------------------------------------

namespace
{
// The state of one drag. list is a private copy that is destroyed by ImageList_EndDrag, and lock
// is the window whose client coordinates are passed in, or null when they are taken as they come.
struct DragImage
{
    HIMAGELIST list = nullptr;
    POINT hotspot{};
    POINT position{};
    HWND lock = nullptr;
};
DragImage& Drag()
{
    static DragImage drag;
    return drag;
}
} // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot)
{
    MrvImageList* l = Live(list);
    if (!l || index < 0 || index >= ImageList_GetImageCount(list))
        return FALSE;
    ImageList_EndDrag();
    HICON icon = ImageList_GetIcon(list, index, 0);
    if (!icon)
        return FALSE;
    // The drag gets a one-image list of its own, so later changes to list do not reach it.
    HIMAGELIST copy = ImageList_Create(l->cx, l->cy, l->flags, 1, 0);
    ImageList_ReplaceIcon(copy, -1, icon);
    DestroyIcon(icon);
    DragImage& drag = Drag();
    drag.list = copy;
    drag.hotspot = POINT{dxHotspot, dyHotspot};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    DragImage& drag = Drag();
    if (!drag.list)
        return FALSE;
    // With a window, x and y are converted from its client area to the screen before they are
    // stored.
    POINT p{x, y};
    if (lock)
        ClientToScreen(lock, &p);
    drag.lock = lock;
    drag.position = p;
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    DragImage& drag = Drag();
    if (!drag.list)
        return FALSE;
    POINT p{x, y};
    // Uses the window remembered by ImageList_DragEnter; after ImageList_DragLeave the point is
    // stored unconverted.
    if (drag.lock)
        ClientToScreen(drag.lock, &p);
    drag.position = p;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL)
{
    // The argument is ignored: the result just says whether a drag is under way.
    return Drag().list ? TRUE : FALSE;
}

BOOL ImageList_DragLeave(HWND)
{
    DragImage& drag = Drag();
    if (!drag.list)
        return FALSE;
    // Only the window is forgotten. The drag and its image last until ImageList_EndDrag.
    drag.lock = nullptr;
    return TRUE;
}

void ImageList_EndDrag()
{
    DragImage& drag = Drag();
    if (drag.list)
        ImageList_Destroy(drag.list);
    drag = DragImage{};
}

HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotspot)
{
    DragImage& drag = Drag();
    if (position)
        *position = drag.position;
    if (hotspot)
        *hotspot = drag.hotspot;
    // Still owned by the drag, so the caller must not destroy it; null when none is under way.
    return drag.list;
}

// Icons, cursors and bitmaps loaded from resources or files.
#include "platform/resources.h"
#include "platform/src/gdi_internal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace mrv
{
// The icon owns its mask and colour bitmaps and drops both here. That is why Copy stands between
// an icon and the bitmaps that callers pass in or get back.
IconObject::~IconObject()
{
    DropObject(mask);
    DropObject(color);
}
} // namespace mrv

using namespace mrv;

namespace
{
using IconLock = std::lock_guard<std::recursive_mutex>;

// Makes an independent bitmap of the same geometry. NewBitmap is given only size, depth and row
// order, so the pixels, colour table, masks and monoDdb are carried over by hand.
BitmapObject* Copy(const BitmapObject* b)
{
    BitmapObject* c = NewBitmap(b->width, b->height, b->bpp, b->topDown);
    if (!c)
        return nullptr;
    std::memcpy(c->bits, b->bits, size_t(b->stride) * size_t(b->height));
    c->table = b->table;
    c->monoDdb = b->monoDdb;
    std::memcpy(c->masks, b->masks, sizeof c->masks);
    return c;
}

/// Bytes a DIB needs after its header: colour table and rows.
bool DibFits(const BITMAPINFOHEADER& h, size_t size, int height, size_t* bitsOffset)
{
    // The caps of 4096 keep the size sums below small, and biSize must lie inside the data because
    // it becomes part of the pixel offset. Height comes in separately because icon images store
    // twice the real one in biHeight.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || height <= 0 ||
        h.biWidth > 4096 || height > 4096)
        return false;
    size_t colors = DibColorCount(h) * 4 + (h.biCompression == BI_BITFIELDS ? 12 : 0);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits make 120 bits, which round up to 4 words or
    // 16 bytes.
    size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    *bitsOffset = h.biSize + colors;
    return *bitsOffset + stride * size_t(height) <= size;
}

/// A bitmap object from a packed DIB (header, colours, bits) of `size` bytes.
BitmapObject* FromPackedDib(const BYTE* data, size_t size, bool dibSection)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    size_t offset;
    if (!DibFits(h, size, h.biHeight < 0 ? -h.biHeight : h.biHeight, &offset))
        return nullptr;
    std::vector<BYTE> info(data, data + offset); // aligned copy of header and colours
    BitmapObject* view = BitmapFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()),
                                       DIB_RGB_COLORS, nullptr, data + offset, false);
    if (!view)
        return nullptr;
    BitmapObject* out;
    // A DIB section is built straight from the DIB's own header, while the other branch converts
    // pixel by pixel to a 32-bit top-down bitmap.
    if (dibSection)
    {
        out = BitmapFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                            nullptr, data + offset, true);
        if (out)
        {
            out->dibSection = true;
            AddObject(out);
        }
    }
    else
    {
        out = NewBitmap(view->width, view->height, 32, true);
        if (out)
            for (int y = 0; y < view->height; ++y)
                for (int x = 0; x < view->width; ++x)
                    out->Put(x, y, view->Get(x, y));
    }
    // Detached first, so that deleting the view leaves the caller's pixel data alone.
    view->bits = nullptr;
    delete view;
    return out;
}

/// An icon or cursor from one image: a DIB of double height (colour rows,
/// then the AND mask).
IconObject* FromIconImage(const BYTE* data, size_t size, bool isIcon, DWORD hotX, DWORD hotY)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    // biHeight counts colour and mask rows together, so a 32-pixel icon says 64 here.
    int height = h.biHeight / 2;
    size_t offset;
    if (h.biHeight <= 0 || !DibFits(h, size, height, &offset))
        return nullptr;
    // DibFits covered the colour rows only; the mask follows them and needs its own check. For 32
    // x 32 at 4 bits the colour part takes 16 * 32 = 512 bytes and the mask 4 * 32 = 128.
    size_t xorBytes = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4 * size_t(height);
    size_t andStride = ((size_t(h.biWidth) + 31) / 32) * 4;
    if (offset + xorBytes + andStride * size_t(height) > size)
        return nullptr;
    std::vector<BYTE> info(data, data + offset);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    // The header copy is cut to the colour half, otherwise the mask rows would be read as colour.
    hdr->biHeight = height;
    hdr->biSizeImage = 0;
    BitmapObject* view = BitmapFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()),
                                       DIB_RGB_COLORS, nullptr, data + offset, false);
    if (!view)
        return nullptr;
    auto* icon = new IconObject;
    icon->isIcon = isIcon;
    icon->hotX = hotX;
    icon->hotY = hotY;
    icon->color = NewBitmap(view->width, height, 32, true);
    icon->mask = NewBitmap(view->width, height, 1, true);
    if (!icon->color || !icon->mask)
    {
        view->bits = nullptr;
        delete view;
        delete icon;
        return nullptr;
    }
    icon->mask->monoDdb = true;
    const BYTE* andBits = data + offset + xorBytes;
    for (int y = 0; y < height; ++y)
    {
        // Mask rows are stored bottom-up, so image row 0 is the last one in the data.
        const BYTE* andRow = andBits + size_t(height - 1 - y) * andStride;
        for (int x = 0; x < view->width; ++x)
        {
            icon->color->Put(x, y, view->Get(x, y));
            // The leftmost pixel is the top bit: x = 10 reads byte 1, bit 5. A set bit means
            // transparent and becomes white in the mask.
            bool transparent = (andRow[x / 8] >> (7 - x % 8)) & 1;
            icon->mask->Put(x, y, transparent ? 0xFFFFFF : 0);
        }
    }
    view->bits = nullptr;
    delete view;
    AddObject(icon);
    return icon;
}

// One image listed in an icon or cursor directory. Resource groups fill id, while files fill
// bytes, fileOffset and the hotspot; width, height and bits come from both and feed Choose.
struct GroupEntry
{
    int width, height, bits;
    DWORD bytes;
    WORD id;
    DWORD hotX, hotY; // files of cursors
    DWORD fileOffset; // files
};

/// Picks the entry nearest the wanted size (any size when 0), deeper on a tie.
const GroupEntry* Choose(const std::vector<GroupEntry>& entries, int cx, int cy)
{
    const GroupEntry* best = nullptr;
    int bestScore = 0;
    for (const GroupEntry& e : entries)
    {
        // The score is the sum of the width and height differences. Wanting 32 x 32, a 16 x 16
        // entry scores 32 and an exact one 0; of two exact ones the deeper wins. With both sizes
        // 0, all entries score 0 and depth alone decides.
        int score = (cx ? std::abs(e.width - cx) : 0) + (cy ? std::abs(e.height - cy) : 0);
        if (!best || score < bestScore || (score == bestScore && e.bits > best->bits))
            best = &e, bestScore = score;
    }
    return best;
}

// The bytes returned belong to the module, so callers do not free them. size is set only when the
// resource exists.
const BYTE* Resource(HINSTANCE module, LPCSTR name, LPCSTR type, size_t* size)
{
    HRSRC r = FindResourceA(module, name, type);
    if (!r)
        return nullptr;
    *size = SizeofResource(module, r);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
}

// Goes from the name to the group directory, picks an entry with Choose, then loads the image
// resource whose id the entry holds. A null module asks for a standard image instead.
HICON LoadIconOrCursor(HINSTANCE module, LPCSTR name, bool cursor, int cx, int cy)
{
    if (!module)
        return MrvSystemImage(name, cursor); // the standard images drawn by the window layer
    size_t size = 0;
    const BYTE* group = Resource(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &size);
    if (!group || size < 6)
        return nullptr;
    // The directory is a 6-byte header with a little-endian count at byte 4, followed by entries
    // of 14 bytes. Two entries need 6 + 28 = 34 bytes.
    WORD count = WORD(group[4] | group[5] << 8);
    if (size < 6 + size_t(count) * 14)
        return nullptr;
    std::vector<GroupEntry> entries;
    for (WORD i = 0; i < count; ++i)
    {
        const BYTE* e = group + 6 + 14 * i;
        GroupEntry g{};
        if (cursor)
        {
            // Cursor groups store sizes as 16-bit values, the height covering both colour and mask
            // rows: 64 stands for 32.
            g.width = e[0] | e[1] << 8;
            g.height = (e[2] | e[3] << 8) / 2;
        }
        else
        {
            g.width = e[0] ? e[0] : 256;
            g.height = e[1] ? e[1] : 256;
        }
        g.bits = e[6] | e[7] << 8;
        g.id = WORD(e[12] | e[13] << 8);
        entries.push_back(g);
    }
    const GroupEntry* pick = Choose(entries, cx, cy);
    if (!pick)
        return nullptr;
    size_t imageSize = 0;
    const BYTE* image =
        Resource(module, MAKEINTRESOURCE(pick->id), cursor ? RT_CURSOR : RT_ICON, &imageSize);
    if (!image)
        return nullptr;
    IconLock g(GdiLock());
    if (cursor)
    {
        if (imageSize < 4)
            return nullptr;
        return reinterpret_cast<HICON>(FromIconImage(image + 4, imageSize - 4, false,
                                                     DWORD(image[0] | image[1] << 8),
                                                     DWORD(image[2] | image[3] << 8)));
    }
    return reinterpret_cast<HICON>(FromIconImage(image, imageSize, true, 0, 0));
}

// Appends the file to out in 64 KiB chunks. Past 64 MiB it stops and still returns true, with the
// first 64 MiB in out.
bool ReadFile(const char* path, std::vector<BYTE>* out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    BYTE buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out->size() < (size_t(64) << 20))
        out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

HANDLE LoadFromFile(LPCSTR path, UINT type, int cx, int cy, UINT flags)
{
    std::vector<BYTE> data;
    if (!path || !ReadFile(path, &data))
        return nullptr;
    IconLock g(GdiLock());
    if (type == IMAGE_BITMAP)
    {
        if (data.size() < 14 + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M')
            return nullptr;
        return FromPackedDib(data.data() + 14, data.size() - 14,
                             (flags & LR_CREATEDIBSECTION) != 0);
    }
    // The word at byte 2 tells icon files (1) from cursor files (2), and it must match the
    // requested type.
    if (data.size() < 6 || data[0] || data[1] || data[2] != (type == IMAGE_CURSOR ? 2 : 1) ||
        data[3])
        return nullptr;
    WORD count = WORD(data[4] | data[5] << 8);
    if (data.size() < 6 + size_t(count) * 16)
        return nullptr;
    std::vector<GroupEntry> entries;
    for (WORD i = 0; i < count; ++i)
    {
        const BYTE* e = data.data() + 6 + 16 * i;
        GroupEntry ge{};
        ge.width = e[0] ? e[0] : 256;
        ge.height = e[1] ? e[1] : 256;
        ge.hotX = DWORD(e[4] | e[5] << 8);
        ge.hotY = DWORD(e[6] | e[7] << 8);
        // In a cursor file these bytes hold the hotspot, not the depth, so bits stays 0 and Choose
        // goes by size alone.
        ge.bits = type == IMAGE_CURSOR ? 0 : e[6] | e[7] << 8;
        std::memcpy(&ge.bytes, e + 8, 4);
        std::memcpy(&ge.fileOffset, e + 12, 4);
        // One entry that points outside the file rejects the whole file, even if another would
        // have been picked.
        if (size_t(ge.fileOffset) + ge.bytes > data.size())
            return nullptr;
        entries.push_back(ge);
    }
    const GroupEntry* pick = Choose(entries, cx, cy);
    if (!pick)
        return nullptr;
    bool cursor = type == IMAGE_CURSOR;
    return FromIconImage(data.data() + pick->fileOffset, pick->bytes, !cursor,
                         cursor ? pick->hotX : 0, cursor ? pick->hotY : 0);
}

IconObject* IconOf(HICON h)
{
    return static_cast<IconObject*>(Find(h, GdiObject::Icon));
}
} // namespace

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info)
        return nullptr;
    IconLock g(GdiLock());
    auto* mask = static_cast<BitmapObject*>(Find(info->hbmMask, GdiObject::Bitmap));
    auto* color = static_cast<BitmapObject*>(Find(info->hbmColor, GdiObject::Bitmap));
    if (!mask)
        return nullptr;
    auto* icon = new IconObject;
    icon->isIcon = info->fIcon != 0;
    // An icon's hotspot is its centre. Without a colour bitmap the mask holds two stacked halves:
    // height 64 means a 32-pixel icon and hotY 16.
    icon->hotX = info->fIcon ? DWORD(mask->width / 2) : info->xHotspot;
    icon->hotY =
        info->fIcon ? DWORD((color ? mask->height : mask->height / 2) / 2) : info->yHotspot;
    icon->mask = Copy(mask);
    icon->color = color ? Copy(color) : nullptr;
    AddObject(icon);
    return reinterpret_cast<HICON>(icon);
}

BOOL GetIconInfo(HICON icon, PICONINFO info)
{
    IconLock g(GdiLock());
    IconObject* i = IconOf(icon);
    if (!i || !info)
        return FALSE;
    info->fIcon = i->isIcon;
    info->xHotspot = i->hotX;
    info->yHotspot = i->hotY;
    // Both bitmaps are fresh copies that the caller must delete, as CopyIcon does.
    info->hbmMask = reinterpret_cast<HBITMAP>(Copy(i->mask));
    info->hbmColor = i->color ? reinterpret_cast<HBITMAP>(Copy(i->color)) : nullptr;
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    IconLock g(GdiLock());
    IconObject* i = IconOf(icon);
    if (!i)
        return FALSE;
    DropObject(i);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

HICON CopyIcon(HICON icon)
{
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return nullptr;
    HICON copy = CreateIconIndirect(&info);
    IconLock g(GdiLock());
    if (IconObject* c = IconOf(copy))
    {
        IconObject* i = IconOf(icon);
        // CreateIconIndirect centres the hotspot of icons, so a 32 x 32 icon loaded with hotspot
        // 0, 0 would come out with 16, 16. The original values are put back here.
        c->hotX = i->hotX;
        c->hotY = i->hotY;
    }
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return copy;
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name)
{
    return reinterpret_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    return LoadIconOrCursor(module, name, false, 32, 32);
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name)
{
    return LoadIconOrCursor(module, name, true, 32, 32);
}

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (flags & LR_DEFAULTSIZE)
    {
        if (cx == 0)
            cx = 32;
        if (cy == 0)
            cy = 32;
    }
    if (flags & LR_LOADFROMFILE)
        return LoadFromFile(name, type, cx, cy, flags);
    if (type == IMAGE_ICON || type == IMAGE_CURSOR)
        return LoadIconOrCursor(module, name, type == IMAGE_CURSOR, cx, cy);
    if (type != IMAGE_BITMAP || !module)
        return nullptr;
    size_t size = 0;
    const BYTE* dib = Resource(module, name, RT_BITMAP, &size);
    if (!dib)
        return nullptr;
    IconLock g(GdiLock());
    return FromPackedDib(dib, size, (flags & LR_CREATEDIBSECTION) != 0);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags)
{
    IconLock g(GdiLock());
    IconObject* i = IconOf(icon);
    auto* d = static_cast<DcObject*>(Find(dc, GdiObject::Dc));
    if (!i || !d || !d->state.bitmap)
        return FALSE;
    int w = i->mask->width;
    // A monochrome icon keeps its AND rows above its XOR rows in one mask.
    int h = i->color ? i->mask->height : i->mask->height / 2;
    if (cx == 0)
        cx = w;
    if (cy == 0)
        cy = h;
    if (flags == 0)
        flags = DI_NORMAL;
    // Masks draw in black and white whatever the DC's colours.
    COLORREF text = d->state.text, bk = d->state.bk;
    d->state.text = RGB(0, 0, 0);
    d->state.bk = RGB(255, 255, 255);
    HDC mem = CreateCompatibleDC(dc);
    bool ok = true;
    if (flags & DI_MASK)
    {
        SelectObject(mem, reinterpret_cast<HBITMAP>(i->mask));
        // With both flags, AND keeps the target where the mask is white and clears it where black;
        // the XOR blit then puts the colours into the cleared area. StretchBlt comes before ok so
        // that it runs whatever happened earlier.
        ok = StretchBlt(dc, x, y, cx, cy, mem, 0, 0, w, h, (flags & DI_IMAGE) ? SRCAND : SRCCOPY) &&
             ok;
    }
    if (flags & DI_IMAGE)
    {
        if (i->color)
        {
            SelectObject(mem, reinterpret_cast<HBITMAP>(i->color));
            ok = StretchBlt(dc, x, y, cx, cy, mem, 0, 0, w, h,
                            (flags & DI_MASK) ? SRCINVERT : SRCCOPY) &&
                 ok;
        }
        else
        {
            SelectObject(mem, reinterpret_cast<HBITMAP>(i->mask));
            // Source row h is where the XOR half starts.
            ok = StretchBlt(dc, x, y, cx, cy, mem, 0, h, w, h,
                            (flags & DI_MASK) ? SRCINVERT : SRCCOPY) &&
                 ok;
        }
    }
    DeleteDC(mem);
    d->state.text = text;
    d->state.bk = bk;
    return ok ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

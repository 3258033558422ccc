// The GDI side of the image library: bitmap handles and output of pixel
// maps, Windows palettes, Windows regions and the Windows colour structs.
#include "image/Colors.h"
#include "image/GPalette.h"
#include "image/GRegion.h"
#include "image/GdiBridge.h"
#include "image/PixelMap.h"

#include "base/GException.h"
#include "platform/gdi.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The `void*` parameter lets callers of `g_grphDeleteObject` work without Windows types. The
// result of `DeleteObject` is dropped, so a failed delete goes unreported.
void DeleteGdiObject(void* handle)
{
    DeleteObject(static_cast<HGDIOBJ>(handle));
}

// Returns false with the outputs untouched when there is no screen DC. Otherwise all 256 elements
// of `entries` are written, so the caller must supply that many.
bool SystemPalette(int* use, int* numColors, GPaletteEntry* entries)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    *use = int(GetSystemPaletteUse(dc));
    *numColors = GetDeviceCaps(dc, NUMCOLORS);
    // Zeroed because GDI may fill fewer than 256 entries, or none on a device without a palette,
    // while the whole array is copied out below.
    PALETTEENTRY system[256] = {};
    GetSystemPaletteEntries(dc, 0, 256, system);
    ReleaseDC(nullptr, dc);
    // A raw copy: it relies on `GPaletteEntry` having the same size and field order as
    // `PALETTEENTRY`.
    std::memcpy(entries, system, sizeof system);
    return true;
}

// A BITMAPINFO with room for a 256-entry colour table.
struct BitmapInfo256
{
    // The colours must follow the header directly, because the struct is passed to GDI as a
    // `BITMAPINFO`, whose own table is declared with a single entry.
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// `table` is read only at 8 bits per pixel and must then hold 256 entries; null gives a grey ramp.
void FillInfo(BitmapInfo256& info, int width, int height, int bitsPerPixel,
              const GPaletteEntry* table)
{
    std::memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A positive height tells GDI that the rows run bottom-up: the first row in memory is the
    // lowest line of the picture.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitsPerPixel);
    // GDI takes `BI_RGB` rows as padded to 4 bytes: 5 pixels at 24 bits are 15 bytes and occupy
    // 16.
    info.header.biCompression = BI_RGB;
    if (bitsPerPixel == 8)
    {
        info.header.biClrUsed = 256;
        for (int i = 0; i < 256; ++i)
        {
            const GPaletteEntry e = table ? table[i] : GPaletteEntry{BYTE(i), BYTE(i), BYTE(i), 0};
            // `RGBQUAD` stores blue first and the palette entry red first, so the fields are
            // matched by name instead of copied as a block.
            info.colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
    }
}

// GDI allocates the pixel memory and stores its address in `*bits`; it lives until the returned
// bitmap is deleted. The result is null on failure.
HBITMAP CreateSection(int width, int height, int bitsPerPixel, const GPaletteEntry* table,
                      void** bits)
{
    BitmapInfo256 info;
    FillInfo(info, width, height, bitsPerPixel, table);
    // Colours given as RGB need no device: the screen is not asked for.
    return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                            bits, nullptr, 0);
}
} // namespace

void (*g_grphDeleteObject)(void* handle) = &DeleteGdiObject;
bool (*g_grphSystemPalette)(int* use, int* numColors, GPaletteEntry* entries) = &SystemPalette;
HBITMAP(*g_grphCreateDIBSection)
(int width, int height, int bitsPerPixel, const GPaletteEntry* colorTable,
 void** bits) = &CreateSection;

// ---------------------------------------------------------------- colours

RGB_Color::operator tagRGBQUAD() const
{
    // Blue comes first: red 255, green 128, blue 0 becomes {0, 128, 255, 0}. The last byte is
    // reserved and stays zero.
    return RGBQUAD{blue, green, red, 0};
}

tagRGBQUAD RGBA_Color::rgbquad() const
{
    // Alpha is dropped, since the fourth byte of `RGBQUAD` is reserved and not an opacity.
    return RGBQUAD{blue, green, red, 0};
}

RGB_Color::operator tagRGBTRIPLE() const
{
    return RGBTRIPLE{blue, green, red};
}

tagRGBTRIPLE RGBA_Color::rgbtriple() const
{
    return RGBTRIPLE{blue, green, red};
}

// ---------------------------------------------------------------- palettes

HPALETTE GPalette::create_HPALETTE() const
{
    // `LOGPALETTE` already contains one entry, so this leaves room for 257 and covers a full
    // palette.
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = m_count;
    // Only the range in use is copied, and it moves to the front: with `m_first` 10, colour 10
    // becomes entry 0 of the Windows palette. The range must lie within `m_entries`.
    std::memcpy(log->palPalEntry, &m_entries[m_first], m_count * sizeof(PALETTEENTRY));
    return CreatePalette(log);
}

// The handle is made on first use and handed out again afterwards, so callers must not delete it.
// After a failed creation `m_handle` is still null and the next call tries again.
HPALETTE GPalette::get_HPALETTE() const
{
    if (!m_handle)
        m_handle = create_HPALETTE();
    return m_handle;
}

HPALETTE GPalette::GetProgramHPALETTE()
{
    return GetProgramPalette().get_HPALETTE();
}

// ---------------------------------------------------------------- pixel maps

HBITMAP PixelMap::get_handle()
{
    if (!m_handle)
        create_handle();
    return m_handle;
}

// Leaves `m_handle` null whenever the bitmap can't be made, which callers must expect from
// `get_handle`. An existing handle is kept, so pixels written later do not reach it through this
// function.
void PixelMap::create_handle()
{
    if (!m_ownBuffer || !m_buffer || m_handle)
        return;
    const int layout = Layout(m_format);
    // Indexed pixels have no colours without a palette, so no bitmap is made until one is set.
    if (layout == Index && !m_palette)
        return;
    GPaletteEntry table[256];
    if (layout == Index)
        for (int i = 0; i < 256; ++i)
            table[i] = m_palette->get_palette_entry(static_cast<unsigned char>(i));
    BitmapInfo256 info;
    FillInfo(info, m_width, m_height, BytesPerPixel(m_format) * 8, table);

    HDC screen = GetDC(nullptr);
    // Made from the screen DC, not the memory DC: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, m_width, m_height);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !memory)
    {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        return;
    }
    // The DC's first bitmap is kept so that it can be selected back. A bitmap can be selected into
    // only one DC at a time, and `stretch` selects this one again later.
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchDIBits(memory, 0, 0, m_width, m_height, 0, 0, m_width, m_height, m_buffer,
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    m_handle = bitmap;
}

// The other `stretch` and `draw` overloads all end here. The cast lets a const map build its
// bitmap on the first draw; without a bitmap nothing is drawn.
void PixelMap::stretch(HDC dc, int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd) const
{
    HBITMAP handle = const_cast<PixelMap*>(this)->get_handle();
    if (!handle)
        return;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, handle);
    StretchBlt(dc, xd, yd, wd, hd, memory, xs, ys, ws, hs, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PixelMap::stretch(HDC dc, int xd, int yd, int wd, int hd) const
{
    stretch(dc, 0, 0, m_width, m_height, xd, yd, wd, hd);
}

void PixelMap::stretch(HDC dc, const GRect& d) const
{
    stretch(dc, 0, 0, m_width, m_height, d.x, d.y, d.w, d.h);
}

void PixelMap::stretch(HDC dc, const GRect& s, const GRect& d) const
{
    stretch(dc, s.x, s.y, s.w, s.h, d.x, d.y, d.w, d.h);
}

// The two trailing arguments are ignored.
void PixelMap::stretch(HDC dc, int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd, int,
                       int) const
{
    stretch(dc, xs, ys, ws, hs, xd, yd, wd, hd);
}

// Source and destination get the same size, so the pixels are copied unscaled.
void PixelMap::draw(HDC dc, int xs, int ys, int xd, int yd, int w, int h) const
{
    stretch(dc, xs, ys, w, h, xd, yd, w, h);
}

void PixelMap::draw(HDC dc, int x, int y) const
{
    draw(dc, 0, 0, x, y, m_width, m_height);
}

void PixelMap::draw(HDC dc, int xd, int yd, int w, int h) const
{
    draw(dc, 0, 0, xd, yd, w, h);
}

// `d` also sets the size of the source area: with `xs` 10 and a width of 40, source columns 10 to
// 49 are copied.
void PixelMap::draw(HDC dc, int xs, int ys, const GRect& d) const
{
    draw(dc, xs, ys, d.x, d.y, d.w, d.h);
}

void PixelMap::draw(HDC dc, const GRect& d) const
{
    draw(dc, 0, 0, d.x, d.y, d.w, d.h);
}

// ---------------------------------------------------------------- regions

GRegion::GRegion(HRGN handle)
{
    *this = handle;
}

// Takes over the handle: it ends up either cached in this region or deleted, so the caller must
// not use it as its own afterwards.
GRegion& GRegion::operator=(HRGN handle)
{
    Empty();
    if (!handle)
        return *this;
    // Called without a buffer, `GetRegionData` returns the number of bytes it needs.
    const DWORD size = GetRegionData(handle, 0, nullptr);
    std::vector<unsigned char> data(size > sizeof(RGNDATAHEADER) ? size : sizeof(RGNDATAHEADER));
    RGNDATA* rgn = reinterpret_cast<RGNDATA*>(data.data());
    // The order matters: `nCount` is read only after the data has arrived. The last test keeps the
    // rectangles inside the buffer before they are read.
    if (!size || GetRegionData(handle, size, rgn) != size || rgn->rdh.nCount == 0 ||
        sizeof(RGNDATAHEADER) + size_t(rgn->rdh.nCount) * sizeof(RECT) > data.size())
    {
        DeleteObject(handle);
        return *this;
    }
    const RECT* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
    std::vector<int> ltrb;
    ltrb.reserve(size_t(rgn->rdh.nCount) * 4);
    for (DWORD i = 0; i < rgn->rdh.nCount; ++i)
        ltrb.insert(ltrb.end(), {int(rects[i].left), int(rects[i].top), int(rects[i].right),
                                 int(rects[i].bottom)});
    try
    {
        *this = FromRectangles(ltrb.data(), int(rgn->rdh.nCount));
    }
    catch (...)
    {
        // The handle isn't cached yet, so it would leak if the exception left without this.
        DeleteObject(handle);
        throw;
    }
    if (isEmpty())
        DeleteObject(handle);
    else
    {
        changing(); // a record of its own for the handle
        cacheHandle(handle);
    }
    return *this;
}

// The region keeps the returned handle, so callers must not delete it. An empty region gives null.
HRGN GRegion::getHandle() const
{
    if (isEmpty())
        return nullptr;
    if (HRGN cached = cachedHandle())
        return cached;
    const std::vector<int> rects = getRectangles();
    // Each rectangle takes four ints (left, top, right, bottom): 8 ints make 2 rectangles, and the
    // data block is then 32 + 2 * 16 = 64 bytes.
    const DWORD count = DWORD(rects.size() / 4);
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    RGNDATA* rgn = reinterpret_cast<RGNDATA*>(data.data());
    rgn->rdh.dwSize = 32;
    rgn->rdh.iType = RDH_RECTANGLES;
    rgn->rdh.nCount = count;
    rgn->rdh.nRgnSize = 16 * count;
    const GRect box = bounding_rect();
    rgn->rdh.rcBound = RECT{box.x, box.y, box.right(), box.bottom()};
    RECT* out = reinterpret_cast<RECT*>(rgn->Buffer);
    for (DWORD i = 0; i < count; ++i)
        out[i] = RECT{rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]};
    HRGN handle = ExtCreateRegion(nullptr, DWORD(data.size()), rgn);
    cacheHandle(handle);
    return handle;
}

// Bitmaps, device contexts, pixels, blits and palettes.
#include "platform/src/gdi_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace mrv
{
// One lock covers the live set, the objects and the device contexts. It is recursive, so a thread
// that holds it may call another function that takes it again.
std::recursive_mutex& GdiLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex; // lives until the process ends
    return *lock;
}

namespace
{
// The addresses of the objects that exist as handles. A handle is looked up here before it is
// dereferenced, so a stale or foreign value is rejected without reading its memory.
std::unordered_set<GdiObject*>& Live()
{
    static auto* live = new std::unordered_set<GdiObject*>;
    return *live;
}

// The 20 static colours of the default palette.
const PALETTEENTRY kStaticPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Stock objects are made on first use and are never marked deleteLater by DeleteObject. Their
// selected count need not match the DCs that hold them: CreateCompatibleDC installs them
// uncounted, while DeleteDC counts them down.
PaletteObject* StockPalette()
{
    static PaletteObject* p = []
    {
        auto* pal = new PaletteObject;
        pal->stock = true;
        pal->entries.assign(kStaticPalette, kStaticPalette + 20);
        AddObject(pal);
        return pal;
    }();
    return p;
}

// The 1 x 1 monochrome bitmap that a new memory DC starts with. Its monoDdb mark is why a
// compatible bitmap made from such a DC is monochrome as well.
BitmapObject* StockBitmap()
{
    static BitmapObject* b = []
    {
        BitmapObject* bm = NewBitmap(1, 1, 1, true);
        bm->monoDdb = true;
        bm->stock = true;
        return bm;
    }();
    return b;
}

// The screen DC has no bitmap, so drawing on it fails: SetPixel gives CLR_INVALID and the blits
// report failure. The stock mark makes DeleteDC refuse it.
DcObject* ScreenDc()
{
    static DcObject* dc = []
    {
        auto* d = new DcObject;
        d->memory = false;
        d->screen = true;
        d->stock = true;
        d->state.palette = StockPalette();
        AddObject(d);
        return d;
    }();
    return dc;
}

// While these are null, GetDC can serve only the screen DC, and a request for a window gets null.
MrvGetWindowDC gGetWindowDC = nullptr;
MrvReleaseWindowDC gReleaseWindowDC = nullptr;

// Squared distance in RGB space. The largest value is 3 * 255 * 255 = 195075, well below the 1 <<
// 30 that the searches start from.
int Dist2(int r1, int g1, int b1, int r2, int g2, int b2)
{
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}
} // namespace

void AddObject(GdiObject* o)
{
    Live().insert(o);
}

// Membership is tested before any field is read, as the address may belong to an object already
// freed. A live object of another kind also gives null, which is what makes the casts in DcOf,
// BitmapOf and PaletteOf valid.
GdiObject* Find(HGDIOBJ h, GdiObject::Kind kind)
{
    auto* o = static_cast<GdiObject*>(h);
    if (!o || !Live().count(o) || o->deleteLater)
        return nullptr;
    return o->kind == kind ? o : nullptr;
}

// Unlike ReleaseIfDeleted this frees the object at once, whatever its selected count, so no DC may
// still hold it.
void DropObject(GdiObject* o)
{
    if (o)
    {
        Live().erase(o);
        delete o;
    }
}

// Called after a selected count drops. The object goes only when its deletion was asked for and no
// DC state, current or saved, holds it any more.
void ReleaseIfDeleted(GdiObject* o)
{
    if (o && o->deleteLater && o->selected == 0)
    {
        Live().erase(o);
        delete o;
    }
}

// The raster comes from calloc. A bitmap that borrows the caller's bits must have bits set to null
// before it is deleted, as GetDIBits, SetDIBits and StretchDIBits do, or foreign memory would be
// freed here.
BitmapObject::~BitmapObject()
{
    std::free(bits);
}

// Gives a pixel as blue in the low byte, then green, then red; a 32-bit raster also keeps its top
// byte. There is no range check, so callers clip x and y first.
Pixel BitmapObject::Get(int x, int y) const
{
    const BYTE* row = Row(y);
    switch (bpp)
    {
    case 32:
    {
        Pixel p;
        std::memcpy(&p, row + 4 * x, 4);
        return p;
    }
    case 24:
        return Pixel(row[3 * x]) | Pixel(row[3 * x + 1]) << 8 | Pixel(row[3 * x + 2]) << 16;
    case 16:
    {
        unsigned v = row[2 * x] | row[2 * x + 1] << 8;
        unsigned r, g, b;
        // A green mask of 0x07E0 means 5-6-5 bits; anything else, including the zero masks of
        // BI_RGB, is read as 5-5-5. The high bits are repeated in the low ones so that the full
        // range is reached: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        if (masks[1] == 0x07E0)
        {
            r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            return Pixel((b << 3) | (b >> 2)) | Pixel((g << 2) | (g >> 4)) << 8 |
                   Pixel((r << 3) | (r >> 2)) << 16;
        }
        r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return Pixel((b << 3) | (b >> 2)) | Pixel((g << 3) | (g >> 2)) << 8 |
               Pixel((r << 3) | (r >> 2)) << 16;
    }
    default:
    {
        int index;
        // Packed pixels start at the high end of a byte: with 4 bits an even x is the upper half,
        // and with 1 bit x = 0 is bit 7.
        if (bpp == 8)
            index = row[x];
        else if (bpp == 4)
            index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        else
            index = (row[x / 8] >> (7 - x % 8)) & 1;
        // A DIB may declare fewer colours than its depth can index; indexes past the table read as
        // black.
        if (size_t(index) >= table.size())
            return 0;
        const RGBQUAD& q = table[size_t(index)];
        return Pixel(q.rgbBlue) | Pixel(q.rgbGreen) << 8 | Pixel(q.rgbRed) << 16;
    }
    }
}

// The strict comparison keeps the lowest index among equal distances. An empty table gives 0.
int BitmapObject::NearestIndex(Pixel p) const
{
    int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < table.size(); ++i)
    {
        int d = Dist2(r, g, b, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        if (d < bestD)
            bestD = d, best = int(i);
    }
    return best;
}

// The counterpart of Get, with the same byte order and the same lack of a range check. Shallower
// rasters lose precision, so Get may return a slightly different colour than was put.
void BitmapObject::Put(int x, int y, Pixel p)
{
    BYTE* row = Row(y);
    switch (bpp)
    {
    case 32:
        std::memcpy(row + 4 * x, &p, 4);
        return;
    case 24:
        row[3 * x] = BYTE(p), row[3 * x + 1] = BYTE(p >> 8), row[3 * x + 2] = BYTE(p >> 16);
        return;
    case 16:
    {
        unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255, v;
        if (masks[1] == 0x07E0)
            v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        else
            v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        row[2 * x] = BYTE(v), row[2 * x + 1] = BYTE(v >> 8);
        return;
    }
    default:
    {
        // Indexed rasters store the nearest table entry, so each write costs a search through the
        // whole table.
        int index = NearestIndex(p);
        if (bpp == 8)
            row[x] = BYTE(index);
        else if (bpp == 4)
        {
            // Two pixels share the byte, so the other half is masked and kept. For x = 3 the shift
            // is 0 and byte 1 is changed.
            int shift = x % 2 ? 0 : 4;
            row[x / 2] = BYTE((row[x / 2] & ~(15 << shift)) | (index << shift));
        }
        else
        {
            // Eight pixels share the byte and the other seven bits are kept. x = 10 is bit 7 - 2 =
            // 5 of byte 1.
            int bit = 7 - x % 8;
            row[x / 8] = BYTE((row[x / 8] & ~(1 << bit)) | (index << bit));
        }
    }
    }
}

// Makes a zeroed raster and enters it in the live set, so the result is already a valid handle.
// Bad sizes, bad depths, rasters above 2 GiB and failed allocation give null.
BitmapObject* NewBitmap(int width, int height, int bpp, bool topDown)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    // Rows are padded to 4 bytes. A width of 5 at 24 bits is 120 bits, which rounds up to 4 words,
    // or 16 bytes.
    size_t stride = ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
    if (stride * size_t(height) > (size_t(1) << 31))
        return nullptr;
    BYTE* bits = static_cast<BYTE*>(std::calloc(stride * size_t(height), 1));
    if (!bits)
        return nullptr;
    auto* b = new BitmapObject;
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->stride = int(stride);
    b->topDown = topDown;
    b->bits = bits;
    // Only the 1-bit form gets a colour table here: 0 is black and 1 is white.
    if (bpp == 1)
        b->table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    AddObject(b);
    return b;
}

size_t DibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    // biClrUsed counts only when it is non-zero and smaller than the depth allows: at 8 bits, 16
    // gives 16 entries, while 0 and 300 both give 256.
    size_t full = size_t(1) << h.biBitCount;
    return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
}

namespace
{
/// Checks a DIB header; fills the layout facts.
bool DibLayout(const BITMAPINFO* info, int* width, int* height, bool* topDown, DWORD masks[3])
{
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // Zero masks stand for BI_RGB from here on: Get and Put then take 16-bit pixels as 5-5-5, and
    // GetObjectA reports no bit fields.
    masks[0] = masks[1] = masks[2] = 0;
    if (h.biCompression == BI_BITFIELDS)
    {
        if (bpp != 16 && bpp != 32)
            return false;
        std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + h.biSize, 12);
        // Only the mask layouts that Get and Put can decode are accepted; others are refused
        // rather than shown in wrong colours.
        bool ok = bpp == 16 ? ((masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) ||
                               (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
                            : (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
        if (!ok)
            return false;
    }
    else if (h.biCompression != BI_RGB)
        return false;
    // A negative height means the first row in memory is the top one. The limits are checked
    // before the sign is turned below, so the negation cannot overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65536 || h.biHeight > 65536 ||
        h.biHeight < -65536)
        return false;
    *width = h.biWidth;
    *height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    *topDown = h.biHeight < 0;
    return true;
}

// Reads the colours that follow the header. With DIB_PAL_COLORS they are 16-bit indexes into the
// DC's palette, and an index beyond it, or no palette at all, gives black. The entries are copied
// with memcpy because the header need not leave them aligned.
std::vector<RGBQUAD> DibTable(const BITMAPINFO* info, UINT usage, const PaletteObject* dcPalette)
{
    std::vector<RGBQUAD> table;
    size_t n = DibColorCount(info->bmiHeader);
    const BYTE* colors = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    for (size_t i = 0; i < n; ++i)
    {
        if (usage == DIB_PAL_COLORS)
        {
            WORD index;
            std::memcpy(&index, colors + 2 * i, 2);
            PALETTEENTRY e{0, 0, 0, 0};
            if (dcPalette && index < dcPalette->entries.size())
                e = dcPalette->entries[index];
            // PALETTEENTRY begins with red and RGBQUAD with blue, so the channels are moved one by
            // one.
            table.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
        }
        else
        {
            RGBQUAD q;
            std::memcpy(&q, colors + 4 * i, 4);
            table.push_back(q);
        }
    }
    return table;
}
} // namespace

// Wraps a DIB as a bitmap object. With owns set it gets its own zeroed raster, filled from bits
// when they are given; otherwise it points straight at the caller's bits, which must outlive it
// and be detached before it is deleted. The result is not in the live set: a caller that hands it
// out must call AddObject.
BitmapObject* BitmapFromDib(const BITMAPINFO* info, UINT usage, const PaletteObject* dcPalette,
                            const void* bits, bool owns)
{
    int w, h;
    bool topDown;
    DWORD masks[3];
    if (!DibLayout(info, &w, &h, &topDown, masks))
        return nullptr;
    auto* b = new BitmapObject;
    b->width = w;
    b->height = h;
    b->bpp = info->bmiHeader.biBitCount;
    b->stride = int(((size_t(w) * size_t(b->bpp) + 31) / 32) * 4);
    b->topDown = topDown;
    std::memcpy(b->masks, masks, sizeof masks);
    b->table = DibTable(info, usage, dcPalette);
    size_t bytes = size_t(b->stride) * size_t(h);
    if (owns && bytes > (size_t(1) << 31))
    {
        delete b; // no raster of more than 2 GiB
        return nullptr;
    }
    if (owns)
    {
        b->bits = static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1));
        if (!b->bits)
        {
            delete b;
            return nullptr;
        }
        // A null bits leaves the raster black, which is how CreateDIBSection starts.
        if (bits)
            std::memcpy(b->bits, bits, bytes);
    }
    else
        b->bits = static_cast<BYTE*>(const_cast<void*>(bits));
    return b;
}
} // namespace mrv

using namespace mrv;

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

namespace mrv
{

DcObject* DcOf(HDC h)
{
    return static_cast<DcObject*>(Find(h, GdiObject::Dc));
}

BitmapObject* BitmapOf(HGDIOBJ h)
{
    return static_cast<BitmapObject*>(Find(h, GdiObject::Bitmap));
}

PaletteObject* PaletteOf(HGDIOBJ h)
{
    return static_cast<PaletteObject*>(Find(h, GdiObject::Palette));
}

/// The raster a DC draws into, with its device origin.
BitmapObject* DrawTarget(DcObject* dc)
{
    // Null for a null DC and for the screen DC, so callers test the result once instead of testing
    // both.
    return dc ? dc->state.bitmap : nullptr;
}

// The mapping is a pure shift with no scaling. With x = 10, a window origin of 4, a viewport
// origin of 20 and a surface origin of 100, the target column is 10 - 4 + 20 + 100 = 126.
POINT ToDevice(const DcObject* dc, int x, int y)
{
    const DcState& s = dc->state;
    return POINT{x - s.windowOrg.x + s.viewportOrg.x + dc->surfaceOrigin.x,
                 y - s.windowOrg.y + s.viewportOrg.y + dc->surfaceOrigin.y};
}

/// The pixels of the target a DC may touch, in target coordinates.
std::vector<Band> Drawable(const DcObject* dc)
{
    // The DC must have a bitmap. The visible bands are already in target coordinates and are used
    // as they are, while the clip has to be shifted first.
    const BitmapObject* b = dc->state.bitmap;
    std::vector<Band> area = RectBands(0, 0, b->width, b->height);
    if (dc->hasVisible)
        area = CombineBands(area, dc->visible, RGN_AND);
    if (dc->state.clipped)
    {
        // A copy is shifted, so the clip kept in the state stays relative to the DC and remains
        // right when RetargetSurfaceDC moves the origin.
        std::vector<Band> clip = dc->state.clip;
        for (Band& band : clip) // the clip is relative to the DC's own origin
        {
            band.top += dc->surfaceOrigin.y, band.bottom += dc->surfaceOrigin.y;
            for (auto& s : band.spans)
                s.first += dc->surfaceOrigin.x, s.second += dc->surfaceOrigin.x;
        }
        area = CombineBands(area, clip, RGN_AND);
    }
    return area;
}

// The test of Drawable for a single pixel, without building band lists. Here the point is moved
// back to the clip's coordinates instead of the clip being moved forward. The two must be changed
// together, or SetPixel and the blits would clip differently.
bool Touchable(const DcObject* dc, int x, int y)
{
    const BitmapObject* b = dc->state.bitmap;
    if (x < 0 || y < 0 || x >= b->width || y >= b->height)
        return false;
    if (dc->hasVisible && !BandsContain(dc->visible, x, y))
        return false;
    if (dc->state.clipped &&
        !BandsContain(dc->state.clip, x - dc->surfaceOrigin.x, y - dc->surfaceOrigin.y))
        return false;
    return true;
}

/// A COLORREF as the pixel it stands for in a DC.
Pixel Resolve(const DcObject* dc, COLORREF c)
{
    // A top byte of 1 marks a palette index in the low 16 bits. With the stock palette, 0x01000005
    // picks entry 5 (128, 0, 128) and gives the pixel 0x800080; an index past the palette gives
    // black.
    if ((c & 0xFF000000) == 0x01000000)
    {
        const PaletteObject* p = dc->state.palette ? dc->state.palette : StockPalette();
        size_t i = c & 0xFFFF;
        if (i < p->entries.size())
        {
            const PALETTEENTRY& e = p->entries[i];
            return Pixel(e.peBlue) | Pixel(e.peGreen) << 8 | Pixel(e.peRed) << 16;
        }
        return 0;
    }
    // Other top bytes are dropped and the low 24 bits are taken as a plain colour.
    return PixelOf(c & 0xFFFFFF);
}

namespace
{
// Atomic because RasterSerial reads it without taking GdiLock.
std::atomic<unsigned long> gRasterSerial{0};
}

// Grows with each drawing noted on a bitmap that tracks its dirty area; a caller can compare two
// values to learn whether something was drawn in between.
unsigned long RasterSerial()
{
    return gRasterSerial.load();
}

// Widens the bitmap's dirty rectangle to cover a drawn one; right and bottom are exclusive. The
// area may be larger than what changed, since Blit passes its whole rectangle before clipping.
// Bitmaps without trackDirty are skipped and do not move the serial.
void NoteDrawn(const DcObject* dc, int left, int top, int right, int bottom)
{
    BitmapObject* b = dc ? dc->state.bitmap : nullptr;
    if (!b || !b->trackDirty || right <= left || bottom <= top)
        return;
    ++gRasterSerial;
    // An empty width means nothing is pending, so the new rectangle replaces the old. Otherwise
    // the two are joined: (0, 0, 10, 10) and (20, 5, 30, 8) become (0, 0, 30, 10).
    if (b->dirty.right <= b->dirty.left)
        b->dirty = RECT{left, top, right, bottom};
    else
    {
        b->dirty.left = std::min<LONG>(b->dirty.left, left);
        b->dirty.top = std::min<LONG>(b->dirty.top, top);
        b->dirty.right = std::max<LONG>(b->dirty.right, right);
        b->dirty.bottom = std::max<LONG>(b->dirty.bottom, bottom);
    }
}
} // namespace mrv

namespace
{
/// The ternary raster operation on whole pixels.
Pixel Rop3(DWORD rop, Pixel p, Pixel s, Pixel d)
{
    switch (rop)
    {
    case SRCCOPY:
        return s;
    case SRCPAINT:
        return s | d;
    case SRCAND:
        return s & d;
    case SRCINVERT:
        return s ^ d;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFFFF;
    default:
        break;
    }
    // The third byte of the code is a truth table: bit i gives the result for the inputs pattern =
    // bit 2 of i, source = bit 1 and destination = bit 0. Each set bit adds the pixel bits where
    // that combination holds. For 0xF0, bits 4 to 7 are set, the four with the pattern on, so the
    // result is the pattern itself.
    unsigned code = (rop >> 16) & 0xFF;
    Pixel out = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

bool UsesSource(DWORD rop)
{
    // Compares the half of the truth table where the source is 1 with the half where it is 0;
    // equal halves mean that the source has no effect. 0xCC gives 0x33 against 0 and needs a
    // source, 0xF0 gives 0x30 against 0x30 and does not.
    unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

/// Reads a source pixel as a colour for the destination.
Pixel SourcePixel(const BitmapObject* src, const DcObject* srcDc, const BitmapObject* dst,
                  const DcObject* dstDc, int x, int y)
{
    Pixel v = src->Get(x, y);
    if (src->monoDdb && !dst->monoDdb)
    {
        // 0 bits take the text colour, 1 bits the background colour.
        bool one = (v & 0xFFFFFF) != 0;
        // The colours come from the destination DC, not from the one that holds the monochrome
        // bitmap.
        return Resolve(dstDc, one ? dstDc->state.bk : dstDc->state.text);
    }
    if (dst->monoDdb && !src->monoDdb)
    {
        // Going to monochrome, pixels of the source DC's background colour become 1 and the rest
        // 0. A DIB has no source DC, so white serves as its background. The top byte is left out
        // of the comparison.
        Pixel bk = srcDc ? Resolve(srcDc, srcDc->state.bk) : 0xFFFFFF;
        return ((v ^ bk) & 0xFFFFFF) == 0 ? 0xFFFFFF : 0;
    }
    return v;
}

/// One destination pixel's source value over the cell [x0, x1) x [y0, y1).
Pixel Sample(const BitmapObject* src, const DcObject* srcDc, const BitmapObject* dst,
             const DcObject* dstDc, int x0, int x1, int y0, int y1, int mode)
{
    // An unscaled pixel needs no mixing, and COLORONCOLOR simply drops the rest of the cell, so
    // the top left pixel stands for it.
    if ((x1 - x0 == 1 && y1 - y0 == 1) || mode == COLORONCOLOR)
        return SourcePixel(src, srcDc, dst, dstDc, x0, y0);
    if (mode == HALFTONE)
    {
        // HALFTONE averages each byte over the cell, rounding to nearest: 255 and 0 give (255 + 1)
        // / 2 = 128. The cell must not be empty, as n is the divisor; Blit skips empty cells
        // before it calls.
        unsigned long sum[4] = {0, 0, 0, 0};
        unsigned long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
            {
                Pixel v = SourcePixel(src, srcDc, dst, dstDc, x, y);
                for (int c = 0; c < 4; ++c)
                    sum[c] += (v >> (8 * c)) & 255;
            }
        Pixel out = 0;
        for (int c = 0; c < 4; ++c)
            out |= Pixel((sum[c] + n / 2) / n) << (8 * c);
        return out;
    }
    // BLACKONWHITE joins the cell with AND, so dark pixels survive, and WHITEONBLACK with OR, so
    // light ones do. The start value is the one that leaves the first pixel unchanged.
    Pixel out = mode == WHITEONBLACK ? 0 : 0xFFFFFFFF;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            Pixel v = SourcePixel(src, srcDc, dst, dstDc, x, y);
            out = mode == WHITEONBLACK ? (out | v) : (out & v);
        }
    return out;
}

/// Cell of destination index i of n over a source of m pixels starting at s.
void Cell(int i, int n, int s, int m, int* a, int* b)
{
    // The products are formed in 64 bits so that large extents do not overflow. Shrinking 10
    // pixels to 3, index 1 covers [3, 6). Stretching 2 pixels to 4, index 0 gives [0, 0), which is
    // widened to one pixel so that a cell always has something to read.
    long long lo = (long long)i * m / n;
    long long hi = (long long)(i + 1) * m / n;
    if (hi <= lo)
        hi = lo + 1;
    *a = s + int(lo);
    *b = s + int(hi);
}

/// The blit behind BitBlt, StretchBlt and StretchDIBits; coordinates are
/// device coordinates of the destination and the source bitmap.
bool Blit(DcObject* dstDc, int xd, int yd, int wd, int hd, const BitmapObject* src,
          const DcObject* srcDc, int xs, int ys, int ws, int hs, DWORD rop)
{
    BitmapObject* dst = DrawTarget(dstDc);
    if (!dst)
        return false;
    // Operations such as BLACKNESS or a pure pattern fill need no source, so src may be null for
    // them.
    bool needSource = UsesSource(rop);
    if (needSource && !src)
        return false;
    if (wd == 0 || hd == 0 || (needSource && (ws == 0 || hs == 0)))
        return true;
    // A negative extent runs to the left or upwards from its origin: xd = 100 with wd = -20 covers
    // columns 80 to 99, mirrored. When both the source and the destination are negative on one
    // axis, the two flips cancel out.
    bool mirrorX = false, mirrorY = false;
    if (wd < 0)
        xd += wd, wd = -wd, mirrorX = !mirrorX;
    if (hd < 0)
        yd += hd, hd = -hd, mirrorY = !mirrorY;
    if (ws < 0)
        xs += ws, ws = -ws, mirrorX = !mirrorX;
    if (hs < 0)
        ys += hs, hs = -hs, mirrorY = !mirrorY;
    const Pixel pattern = Resolve(dstDc, dstDc->state.brush);
    const int mode = dstDc->state.stretchMode;
    // From here on only the part that the bitmap, the visible region and the clip allow is
    // visited, so the writes below need no further test against the destination.
    std::vector<Band> area =
        CombineBands(Drawable(dstDc), RectBands(xd, yd, xd + wd, yd + hd), RGN_AND);
    NoteDrawn(dstDc, xd, yd, xd + wd, yd + hd);
    // Unscaled copies between 24- and 32-bit rasters take a direct path.
    const bool direct = needSource && !mirrorX && !mirrorY && wd == ws && hd == hs &&
                        (src->bpp == 32 || src->bpp == 24) && (dst->bpp == 32 || dst->bpp == 24) &&
                        (rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT);
    // This path must give the same pixels as the general one for the four operations it accepts.
    // It works on whole rows and cuts each span to the source beforehand instead of testing every
    // pixel.
    if (direct)
    {
        const int sb = src->bpp / 8, db = dst->bpp / 8;
        for (const Band& band : area)
            for (int y = band.top; y < band.bottom; ++y)
            {
                // Rows with no source row behind them are left as they are, as in the general
                // path.
                int sy = y - yd + ys;
                if (sy < 0 || sy >= src->height)
                    continue;
                const BYTE* in = src->Row(sy);
                BYTE* out = dst->Row(y);
                for (const auto& span : band.spans)
                {
                    // xd - xs is the destination column where source column 0 falls. With xd = 50
                    // and xs = -10 that is 60, so columns 50 to 59 have no source and stay
                    // untouched.
                    int x0 = std::max(span.first, xd - xs);
                    int x1 = std::min(span.second, xd - xs + src->width);
                    if (x1 <= x0)
                        continue;
                    if (rop == SRCCOPY && sb == db)
                    {
                        // memmove, because a DC may be both source and destination, and the two
                        // stretches can then overlap within a row.
                        std::memmove(out + size_t(x0) * size_t(db),
                                     in + size_t(x0 - xd + xs) * size_t(sb),
                                     size_t(x1 - x0) * size_t(db));
                        continue;
                    }
                    for (int x = x0; x < x1; ++x)
                    {
                        const BYTE* sp = in + size_t(x - xd + xs) * size_t(sb);
                        BYTE* dp = out + size_t(x) * size_t(db);
                        // A 24-bit source has no fourth byte and counts as 0 there, so SRCCOPY
                        // into a 32-bit raster clears the top byte.
                        Pixel sv = Pixel(sp[0]) | Pixel(sp[1]) << 8 | Pixel(sp[2]) << 16 |
                                   (sb == 4 ? Pixel(sp[3]) << 24 : 0);
                        Pixel dv = Pixel(dp[0]) | Pixel(dp[1]) << 8 | Pixel(dp[2]) << 16 |
                                   (db == 4 ? Pixel(dp[3]) << 24 : 0);
                        // The pattern is passed as 0 because none of the four accepted operations
                        // uses it.
                        Pixel r = Rop3(rop, 0, sv, dv);
                        dp[0] = BYTE(r), dp[1] = BYTE(r >> 8), dp[2] = BYTE(r >> 16);
                        if (db == 4)
                            dp[3] = BYTE(r >> 24);
                    }
                }
            }
        return true;
    }
    for (const Band& band : area)
        for (int y = band.top; y < band.bottom; ++y)
        {
            int sy0 = 0, sy1 = 0;
            if (needSource)
            {
                // The source rows are the same for the whole destination row and are worked out
                // once. Mirroring counts from the far end: with hd = 10, row 0 takes cell 9.
                int iy = y - yd;
                Cell(mirrorY ? hd - 1 - iy : iy, hd, ys, hs, &sy0, &sy1);
                // A cell partly outside the source is cut to the part inside, so that Get never
                // reads beyond the raster.
                sy0 = std::max(sy0, 0);
                sy1 = std::min(sy1, src->height);
                if (sy0 >= sy1)
                    continue; // outside the source: left as it is
            }
            for (const auto& span : band.spans)
                for (int x = span.first; x < span.second; ++x)
                {
                    Pixel s = 0;
                    if (needSource)
                    {
                        int ix = x - xd, sx0, sx1;
                        Cell(mirrorX ? wd - 1 - ix : ix, wd, xs, ws, &sx0, &sx1);
                        sx0 = std::max(sx0, 0);
                        sx1 = std::min(sx1, src->width);
                        if (sx0 >= sx1)
                            continue;
                        s = Sample(src, srcDc, dst, dstDc, sx0, sx1, sy0, sy1, mode);
                    }
                    // The operation works on colours even when the raster is indexed: Get looks
                    // the index up in the table, and Put searches for the nearest entry to the
                    // result.
                    Pixel d = dst->Get(x, y);
                    dst->Put(x, y, Rop3(rop, pattern, s, d));
                }
        }
    return true;
}
} // namespace

// ---- objects ----------------------------------------------------------------------

HGDIOBJ GetStockObject(int object)
{
    Lock g(GdiLock());
    if (object == DEFAULT_PALETTE)
        return StockPalette();
    return StockDrawObject(object);
}

BOOL DeleteObject(HGDIOBJ object)
{
    Lock g(GdiLock());
    auto* o = static_cast<GdiObject*>(object);
    // DCs and icons are not deleted through this function; a DC goes through DeleteDC, which also
    // gives back the objects it holds.
    if (!o || !Live().count(o) || o->deleteLater || o->kind == GdiObject::Dc ||
        o->kind == GdiObject::Icon)
        return FALSE;
    // Stock objects stay alive, but the call reports success so that callers may delete whatever
    // they were given.
    if (o->stock)
        return TRUE;
    if (o->selected > 0)
        return FALSE; // still selected into a DC, as on Windows
    // ReleaseIfDeleted asks for this mark as well as a zero count.
    o->deleteLater = true;
    ReleaseIfDeleted(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    Lock g(GdiLock());
    auto* o = static_cast<GdiObject*>(object);
    if (!o || !Live().count(o) || o->deleteLater)
        return 0;
    switch (o->kind)
    {
    case GdiObject::Bitmap:
        return OBJ_BITMAP;
    case GdiObject::Palette:
        return OBJ_PAL;
    case GdiObject::Region:
        return OBJ_REGION;
    case GdiObject::Dc:
        // Surface DCs and the screen DC count as plain device contexts; only memory DCs report
        // OBJ_MEMDC.
        return static_cast<DcObject*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case GdiObject::Pen:
        return OBJ_PEN;
    case GdiObject::Brush:
        return OBJ_BRUSH;
    case GdiObject::Font:
        return OBJ_FONT;
    default:
        return 0;
    }
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
    Lock g(GdiLock());
    // Drawing objects are tried first, and a non-zero size ends the call. Bitmaps and palettes are
    // handled below, and other handles give 0.
    if (int n = GetDrawObject(object, size, buffer))
        return n;
    if (BitmapObject* b = BitmapOf(object))
    {
        // A null buffer asks for the size needed, which is the larger structure for a DIB section.
        if (!buffer)
            return b->dibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = b->stride;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->bpp);
        // Only a DIB section shows its raster address; for other bitmaps the field is null
        // although the raster exists.
        bm.bmBits = b->dibSection ? b->bits : nullptr;
        // The buffer's size picks the answer: room for a DIBSECTION gets the full description,
        // while a smaller buffer gets the BITMAP alone, even for a DIB section.
        if (b->dibSection && size >= int(sizeof(DIBSECTION)))
        {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->width;
            // The sign carries the row order, negative for top-down, in the same way DibLayout
            // reads it.
            ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = WORD(b->bpp);
            ds.dsBmih.biCompression = b->masks[0] ? BI_BITFIELDS : BI_RGB;
            ds.dsBmih.biSizeImage = DWORD(b->stride) * DWORD(b->height);
            ds.dsBmih.biClrUsed = DWORD(b->table.size());
            std::memcpy(ds.dsBitfields, b->masks, sizeof ds.dsBitfields);
            std::memcpy(buffer, &ds, sizeof ds);
            return int(sizeof ds);
        }
        std::memcpy(buffer, &bm, sizeof bm);
        return int(sizeof bm);
    }
    if (PaletteObject* p = PaletteOf(object))
    {
        if (!buffer)
            return int(sizeof(WORD));
        if (size < int(sizeof(WORD)))
            return 0;
        // A palette is described by its entry count alone. CreatePalette allows at most 1024
        // entries, which fits a WORD.
        WORD n = WORD(p->entries.size());
        std::memcpy(buffer, &n, sizeof n);
        return int(sizeof n);
    }
    return 0;
}

// ---- bitmaps ------------------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || width <= 0 || height <= 0)
        return nullptr;
    Lock g(GdiLock());
    // Device bitmaps are kept in two forms only: 1 bit stays monochrome, and every other depth is
    // held as 32 bits.
    int bpp = bitsPerPixel == 1 ? 1 : 32;
    BitmapObject* b = NewBitmap(width, height, bpp, true);
    if (!b)
        return nullptr;
    b->monoDdb = bpp == 1;
    if (bits)
    {
        // Device bitmaps take rows padded to 2 bytes.
        size_t srcStride = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
        const BYTE* in = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y)
        {
            // The caller's rows and the raster's rows are padded differently, so they are copied
            // row by row. Three pixels at 24 bits are 72 bits, or 10 bytes here; a 1-bit row of 8
            // pixels takes 2 bytes here and 4 in the raster, hence the minimum below.
            const BYTE* row = in + size_t(y) * srcStride;
            if (bitsPerPixel == 1 || bitsPerPixel == 32)
                std::memcpy(b->Row(y), row, std::min<size_t>(srcStride, size_t(b->stride)));
            else if (bitsPerPixel == 24)
                for (int x = 0; x < width; ++x)
                    b->Put(x, y,
                           Pixel(row[3 * x]) | Pixel(row[3 * x + 1]) << 8 |
                               Pixel(row[3 * x + 2]) << 16);
        }
    }
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || width <= 0 || height <= 0)
        return nullptr;
    // A memory DC passes on the kind of bitmap it holds. One fresh from CreateCompatibleDC still
    // holds the monochrome stock bitmap, so a colour bitmap has to be made from another DC or
    // after one is selected.
    bool mono = d->memory && d->state.bitmap && d->state.bitmap->monoDdb;
    BitmapObject* b = NewBitmap(width, height, mono ? 1 : 32, true);
    if (b)
        b->monoDdb = mono;
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD)
{
    // Cleared before the first check, so that a failed call does not leave an old pointer with the
    // caller.
    if (bits)
        *bits = nullptr;
    if (section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    // The DC may be null or invalid here; its palette matters only for DIB_PAL_COLORS, where a
    // missing one makes the table black.
    BitmapObject* b = BitmapFromDib(info, usage, d ? d->state.palette : nullptr, nullptr, true);
    if (!b)
        return nullptr;
    b->dibSection = true;
    AddObject(b);
    // The caller gets the raster's own address and may write to it directly; it is valid until the
    // bitmap is freed.
    if (bits)
        *bits = b->bits;
    return reinterpret_cast<HBITMAP>(b);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage)
{
    Lock g(GdiLock());
    BitmapObject* b = BitmapOf(bitmap);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A null buffer with a bit count of 0 is a query: only the header is filled in with the
    // bitmap's own format, and the result is 1 rather than a line count.
    if (!bits && h.biBitCount == 0)
    {
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(b->stride) * DWORD(b->height);
        h.biClrUsed = 0;
        return 1;
    }
    // The output: the bitmap's width, the requested layout and direction.
    BITMAPINFO probe = *info;
    // The size always comes from the bitmap; the caller chooses only the depth and, by the sign of
    // the height, the row order. The check runs on a copy so that a refused format leaves the
    // caller's header unchanged.
    probe.bmiHeader.biWidth = b->width;
    probe.bmiHeader.biHeight = h.biHeight < 0 ? -b->height : b->height;
    int w, hh;
    bool topDown;
    DWORD masks[3];
    if (!DibLayout(&probe, &w, &hh, &topDown, masks))
        return 0;
    h.biWidth = b->width;
    h.biHeight = probe.bmiHeader.biHeight;
    size_t stride = ((size_t(w) * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = DWORD(stride * size_t(hh));
    // The colour table: the bitmap's own when the depth matches, else one
    // made from the DC's palette, else a standard one.
    size_t colors = DibColorCount(probe.bmiHeader);
    DcObject* d = DcOf(dc);
    if (colors && usage == DIB_RGB_COLORS)
    {
        std::vector<RGBQUAD> made(colors, RGBQUAD{0, 0, 0, 0});
        const PaletteObject* pal = d ? d->state.palette : nullptr;
        if (b->bpp == h.biBitCount && b->table.size() >= colors)
            std::copy_n(b->table.begin(), colors, made.begin());
        else if (pal && !pal->stock)
            for (size_t i = 0; i < colors && i < pal->entries.size(); ++i)
                made[i] = RGBQUAD{pal->entries[i].peBlue, pal->entries[i].peGreen,
                                  pal->entries[i].peRed, 0};
        else if (colors == 2)
            made[1] = RGBQUAD{255, 255, 255, 0};
        else if (colors == 16)
            for (size_t i = 0; i < 16; ++i)
            {
                // The 16 standard colours are the first eight and the last eight of the static
                // twenty, so the four between are passed over: index 8 takes entry 12 and index 15
                // takes entry 19, white.
                const PALETTEENTRY& e = kStaticPalette[i < 8 ? i : i + 4];
                made[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        else
        {
            // The static colours at both ends, a 6 x 6 x 6 cube between.
            for (size_t i = 0; i < 10; ++i)
            {
                made[i] = RGBQUAD{kStaticPalette[i].peBlue, kStaticPalette[i].peGreen,
                                  kStaticPalette[i].peRed, 0};
                made[246 + i] =
                    RGBQUAD{kStaticPalette[10 + i].peBlue, kStaticPalette[10 + i].peGreen,
                            kStaticPalette[10 + i].peRed, 0};
            }
            // Blue runs fastest, then green, then red, in steps of 51. i = 6 gives green 51 and
            // lands at index 16, and i = 215 gives white at index 225; the entries from 226 to 245
            // stay black.
            for (size_t i = 0; i < 216; ++i)
                made[10 + i] =
                    RGBQUAD{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
        }
        // The table is written into the caller's structure behind the header, so info must have
        // room for that many entries.
        std::copy(made.begin(), made.end(), info->bmiColors);
    }
    if (!bits)
        return int(std::min<UINT>(lines, UINT(b->height)));
    // The caller's buffer is wrapped as a bitmap, so that Put does the conversion to the requested
    // depth and colour table just written.
    BitmapObject* out = BitmapFromDib(info, DIB_RGB_COLORS, nullptr, bits, false);
    if (!out)
        return 0;
    int done = 0;
    for (UINT i = start; i < start + lines && int(i) < b->height; ++i, ++done)
    {
        // Row i counts as the output DIB counts: from the bottom when bottom-up.
        int y = out->topDown ? int(i) : b->height - 1 - int(i);
        for (int x = 0; x < b->width; ++x)
            out->Put(x, y, b->Get(x, y));
    }
    out->bits = nullptr; // borrowed
    delete out;
    return done;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage)
{
    Lock g(GdiLock());
    BitmapObject* b = BitmapOf(bitmap);
    DcObject* d = DcOf(dc);
    if (!b || !bits)
        return 0;
    // The input is wrapped without a copy and only read; Get and Put then convert between the two
    // formats pixel by pixel.
    BitmapObject* in = BitmapFromDib(info, usage, d ? d->state.palette : nullptr, bits, false);
    if (!in)
        return 0;
    int done = 0;
    for (UINT i = start; i < start + lines && int(i) < in->height; ++i, ++done)
    {
        int y = in->topDown ? int(i) : in->height - 1 - int(i);
        // Lines below the target's last row are dropped but still counted in the result.
        if (y >= b->height)
            continue;
        for (int x = 0; x < std::min(in->width, b->width); ++x)
            b->Put(x, y, in->Get(x, y));
    }
    in->bits = nullptr;
    delete in;
    return done;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BitmapObject* b = d ? d->state.bitmap : nullptr;
    // The start is checked here, so the subtraction below cannot wrap. With 16 entries, a start of
    // 10 and a count of 20, six are copied.
    if (!b || !b->dibSection || !colors || start >= b->table.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(b->table.size()) - start);
    std::copy_n(b->table.begin() + start, n, colors);
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BitmapObject* b = d ? d->state.bitmap : nullptr;
    if (!b || !b->dibSection || !colors || start >= b->table.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(b->table.size()) - start);
    // The pixels keep their indexes, so a changed entry recolours every pixel that uses it without
    // touching the raster.
    std::copy_n(colors, n, b->table.begin() + start);
    return n;
}

// ---- device contexts ---------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc)
{
    Lock g(GdiLock());
    // A null DC is accepted; one that is given must be alive, though nothing is taken over from
    // it.
    if (dc && !DcOf(dc))
        return nullptr;
    auto* d = new DcObject;
    d->state.bitmap = StockBitmap();
    d->state.palette = StockPalette();
    AddObject(d);
    return reinterpret_cast<HDC>(d);
}

// Makes a DC that draws into a surface bitmap with its own origin at (x, y) of that bitmap. It
// does not go through SelectObject, so several such DCs may share one surface.
HDC MrvCreateSurfaceDC(HBITMAP surface, int x, int y, HRGN visible)
{
    Lock g(GdiLock());
    BitmapObject* b = BitmapOf(surface);
    if (!b)
        return nullptr;
    auto* d = new DcObject;
    d->memory = false;
    d->surfaceOrigin = POINT{x, y};
    d->state.bitmap = b;
    d->state.palette = StockPalette();
    // The count keeps DeleteObject from freeing the surface while the DC draws on it; DeleteDC
    // gives it back.
    ++b->selected;
    // The bands are copied, so the region may be deleted afterwards. Without a valid region
    // hasVisible is not set, and the whole bitmap may be drawn on.
    if (auto* r = static_cast<RegionObject*>(Find(visible, GdiObject::Region)))
    {
        d->visible = r->bands;
        d->hasVisible = true;
    }
    AddObject(d);
    return reinterpret_cast<HDC>(d);
}

BOOL mrv::RetargetSurfaceDC(HDC dc, HBITMAP surface, int x, int y, HRGN visible)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BitmapObject* b = BitmapOf(surface);
    // Only surface DCs can be moved; memory DCs and the screen DC are refused.
    if (!d || !b || d->memory || d->screen)
        return FALSE;
    auto swap = [&](DcState& s)
    {
        BitmapObject* old = s.bitmap;
        if (old == b)
            return;
        // The new surface is counted before the old one is let go. The current state and each
        // saved one hold a count of their own, so the swap runs on all of them; a later RestoreDC
        // would otherwise bring the old surface back.
        ++b->selected;
        s.bitmap = b;
        if (old)
        {
            --old->selected;
            ReleaseIfDeleted(old);
        }
    };
    swap(d->state);
    for (DcState& s : d->saved)
        swap(s);
    d->surfaceOrigin = POINT{x, y};
    // The old visible area belongs to the old place and is dropped even when no new region is
    // given. The clip is kept, as it is relative to the DC's origin and moves with it.
    d->visible.clear();
    d->hasVisible = false;
    if (auto* r = static_cast<RegionObject*>(Find(visible, GdiObject::Region)))
    {
        d->visible = r->bands;
        d->hasVisible = true;
    }
    return TRUE;
}

BOOL DeleteDC(HDC dc)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || d->stock)
        return FALSE;
    // The objects are noted before the DC is freed. Each saved state took its own counts in
    // SaveDC, so an object held three times appears three times here and is counted down three
    // times.
    std::vector<GdiObject*> held{d->state.bitmap, d->state.palette, d->state.pen, d->state.brushObj,
                                 d->state.font};
    for (const DcState& s : d->saved)
        held.insert(held.end(), {s.bitmap, s.palette, s.pen, s.brushObj, s.font});
    Live().erase(d);
    delete d;
    for (GdiObject* o : held)
        if (o)
        {
            --o->selected;
            ReleaseIfDeleted(o);
        }
    return TRUE;
}

HDC GetDC(HWND window)
{
    // Once a hook is set it answers for the screen as well. It is called before GdiLock is taken.
    if (window || gGetWindowDC)
        return gGetWindowDC ? gGetWindowDC(window) : nullptr;
    Lock g(GdiLock());
    return reinterpret_cast<HDC>(ScreenDc());
}

int ReleaseDC(HWND window, HDC dc)
{
    if (window || gReleaseWindowDC)
        return gReleaseWindowDC ? gReleaseWindowDC(window, dc) : 0;
    Lock g(GdiLock());
    // Only the shared screen DC is known here, and releasing it frees nothing.
    return DcOf(dc) == ScreenDc() ? 1 : 0;
}

// Passing null for both brings back the plain screen DC.
void MrvSetWindowDCHooks(MrvGetWindowDC get, MrvReleaseWindowDC release)
{
    gGetWindowDC = get;
    gReleaseWindowDC = release;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return nullptr;
    if (BitmapObject* b = BitmapOf(object))
    {
        // Only memory DCs take bitmaps. The one already selected here and the stock bitmap are
        // exempt, since many DCs may hold the latter at once.
        if (!d->memory || (b->selected > 0 && b != d->state.bitmap && !b->stock))
            return nullptr; // a bitmap sits in one memory DC at a time
        BitmapObject* old = d->state.bitmap;
        // Counting up first matters when the same bitmap is selected again: its count goes 1, 2, 1
        // and never touches 0.
        ++b->selected;
        d->state.bitmap = b;
        if (old)
        {
            --old->selected;
            // If this was the last hold on a bitmap marked for deletion, it is freed now, and null
            // is returned instead of a dead handle.
            if (old->deleteLater && old->selected == 0)
            {
                ReleaseIfDeleted(old);
                return nullptr;
            }
        }
        return old;
    }
    // A region is copied into the clip and not held, so it has no count and may be deleted at
    // once. The result is the kind of region, not the previous object.
    if (auto* r = static_cast<RegionObject*>(Find(object, GdiObject::Region)))
    {
        d->state.clip = r->bands;
        d->state.clipped = true;
        return reinterpret_cast<HGDIOBJ>(
            ULONG_PTR(r->bands.empty()                                        ? NULLREGION
                      : r->bands.size() == 1 && r->bands[0].spans.size() == 1 ? SIMPLEREGION
                                                                              : COMPLEXREGION));
    }
    return SelectDrawObject(d, object);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return nullptr;
    if (type == OBJ_BITMAP)
        return d->state.bitmap;
    if (type == OBJ_PAL)
        return d->state.palette;
    return CurrentDrawObject(d, type);
}

// Every live DC gives the same fixed answers: a 32-bit display of 1280 x 1024 at 96 dots per inch.
int GetDeviceCaps(HDC dc, int index)
{
    Lock g(GdiLock());
    if (!DcOf(dc))
        return 0;
    switch (index)
    {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return 1280;
    case VERTRES:
        return 1024;
    case HORZSIZE:
        // Millimetres at 96 dots per inch: 1280 / 96 * 25.4, in whole numbers 338. The height
        // comes to 270.
        return 1280 * 254 / 960;
    case VERTSIZE:
        return 1024 * 254 / 960;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

int SaveDC(HDC dc)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    // The saved copy holds the same objects as the current state, so each gets one more count. The
    // result is the new depth, and the first save gives 1.
    for (GdiObject* o : std::initializer_list<GdiObject*>{
             d->state.bitmap, d->state.palette, d->state.pen, d->state.brushObj, d->state.font})
        if (o)
            ++o->selected;
    return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || d->saved.empty())
        return FALSE;
    // A negative number counts back from the newest save: with three saved, -1 is level 3 and -3
    // is level 1. -4 comes to 0, and anything lower wraps to a huge value; the next test refuses
    // both.
    size_t level = saved < 0 ? d->saved.size() + size_t(saved) + 1 : size_t(saved);
    if (level < 1 || level > d->saved.size())
        return FALSE;
    // The current state and the levels above the restored one lose their holds. The restored
    // level's own counts pass to the current state, so that level is left out of the list.
    std::vector<GdiObject*> released{d->state.bitmap, d->state.palette, d->state.pen,
                                     d->state.brushObj, d->state.font};
    d->state = d->saved[level - 1];
    for (size_t i = level; i < d->saved.size(); ++i)
    {
        const DcState& st = d->saved[i];
        released.insert(released.end(), {st.bitmap, st.palette, st.pen, st.brushObj, st.font});
    }
    // The restored level is removed too: after going back to level 2 of 3, one save remains.
    d->saved.resize(level - 1);
    for (GdiObject* o : released)
        if (o)
        {
            // Counted down only after the restored state is in place, so an object held by both is
            // not freed in between.
            --o->selected;
            ReleaseIfDeleted(o);
        }
    return TRUE;
}

// Makes a setter that returns the old value and a matching getter. A bad DC gives CLR_INVALID, so
// the macro suits fields for which that value is a meaningful failure, such as colours.
#define MRV_DC_FIELD(getter, setter, type, field)                                                  \
    type setter(HDC dc, type value)                                                                \
    {                                                                                              \
        Lock g(GdiLock());                                                                         \
        DcObject* d = DcOf(dc);                                                                    \
        if (!d)                                                                                    \
            return type(CLR_INVALID);                                                              \
        type old = d->state.field;                                                                 \
        d->state.field = value;                                                                    \
        return old;                                                                                \
    }                                                                                              \
    type getter(HDC dc)                                                                            \
    {                                                                                              \
        Lock g(GdiLock());                                                                         \
        DcObject* d = DcOf(dc);                                                                    \
        return d ? d->state.field : type(CLR_INVALID);                                             \
    }

MRV_DC_FIELD(GetBkColor, SetBkColor, COLORREF, bk)
MRV_DC_FIELD(GetTextColor, SetTextColor, COLORREF, text)

int SetStretchBltMode(HDC dc, int mode)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    // 0 reports failure and lies outside the accepted modes, so it cannot be mistaken for a
    // previous mode.
    if (!d || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = d->state.stretchMode;
    d->state.stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    return d ? d->state.stretchMode : 0;
}

namespace
{
// The pointer to member picks which origin to set, so the window and the viewport share one body.
BOOL SetOrigin(HDC dc, POINT DcState::*field, int x, int y, LPPOINT previous)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    // Stored before the field is overwritten.
    if (previous)
        *previous = d->state.*field;
    d->state.*field = POINT{x, y};
    return TRUE;
}

BOOL GetOrigin(HDC dc, POINT DcState::*field, LPPOINT origin)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || !origin)
        return FALSE;
    *origin = d->state.*field;
    return TRUE;
}
} // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DcState::viewportOrg, x, y, previous);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return GetOrigin(dc, &DcState::viewportOrg, origin);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DcState::windowOrg, x, y, previous);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin)
{
    return GetOrigin(dc, &DcState::windowOrg, origin);
}

// ---- pixels and blits ---------------------------------------------------------------

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BitmapObject* b = DrawTarget(d);
    if (!b)
        return CLR_INVALID;
    POINT p = ToDevice(d, x, y);
    if (!Touchable(d, p.x, p.y))
        return CLR_INVALID;
    Pixel v = Resolve(d, color);
    // A monochrome bitmap stores only whether the colour equals the DC's background: equal gives
    // 1, anything else 0, as SourcePixel does for blits.
    if (b->monoDdb)
        v = ((v ^ Resolve(d, d->state.bk)) & 0xFFFFFF) == 0 ? 0xFFFFFF : 0;
    b->Put(p.x, p.y, v);
    NoteDrawn(d, p.x, p.y, p.x + 1, p.y + 1);
    // The pixel is read back, so the result is the colour the raster could hold, which may differ
    // from the one asked for on 16-bit or indexed rasters.
    return ColorOf(b->Get(p.x, p.y) & 0xFFFFFF);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color)
{
    return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    BitmapObject* b = DrawTarget(d);
    if (!b)
        return CLR_INVALID;
    POINT p = ToDevice(d, x, y);
    // A pixel outside the clip cannot be read either, even though the raster holds a value there.
    if (!Touchable(d, p.x, p.y))
        return CLR_INVALID;
    return ColorOf(b->Get(p.x, p.y) & 0xFFFFFF);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, int ws,
                int hs, DWORD rop)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dest);
    if (!d)
        return FALSE;
    // A null source is allowed for operations that need none, and Blit decides that. A handle that
    // is given but not alive is an error whatever the operation.
    DcObject* s = source ? DcOf(source) : nullptr;
    if (source && !s)
        return FALSE;
    POINT pd = ToDevice(d, x, y);
    // Origins only shift, so just the corners are converted; widths and heights pass through with
    // their signs, which Blit reads as mirroring.
    POINT ps = s ? ToDevice(s, xs, ys) : POINT{0, 0};
    return Blit(d, pd.x, pd.y, width, height, s ? DrawTarget(s) : nullptr, s, ps.x, ps.y, ws, hs,
                rop)
               ? TRUE
               : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop)
{
    // Equal source and destination sizes mean that no pixel is scaled, which is also what the
    // direct path in Blit asks for.
    return StretchBlt(dest, x, y, width, height, source, xs, ys, width, height, rop);
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dest);
    if (!d || !bits)
        return 0;
    BitmapObject* src = BitmapFromDib(info, usage, d->state.palette, bits, false);
    if (!src)
        return 0;
    // Blit counts rows from the top. In a bottom-up DIB of 100 rows, ys = 10 with hs = 20 becomes
    // 100 - 10 - 20 = 70, so rows 70 to 89 are read.
    if (!src->topDown)
        ys = src->height - ys - hs; // measured from the bottom row
    POINT pd = ToDevice(d, x, y);
    bool ok = Blit(d, pd.x, pd.y, width, height, src, nullptr, xs, ys, ws, hs, rop);
    // Read before the wrapper is deleted. Success reports the full height of the DIB, not the
    // number of rows drawn.
    int lines = src->height;
    // The bits are the caller's; without this the destructor would free them.
    src->bits = nullptr;
    delete src;
    return ok ? lines : 0;
}

// ---- palettes ---------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > 1024)
        return nullptr;
    Lock g(GdiLock());
    auto* p = new PaletteObject;
    // The entries lie directly behind the structure's header, so palNumEntries must match the
    // memory the caller provides.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    AddObject(p);
    return reinterpret_cast<HPALETTE>(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries)
{
    Lock g(GdiLock());
    PaletteObject* p = PaletteOf(palette);
    if (!p)
        return 0;
    // A null buffer asks for the number of entries, whatever start and count are.
    if (!entries)
        return UINT(p->entries.size());
    if (start >= p->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    Lock g(GdiLock());
    PaletteObject* p = PaletteOf(palette);
    // The stock palette is shared by every DC that has no other, so it cannot be changed.
    if (!p || !entries || p->stock || start >= p->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy_n(entries, n, p->entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    Lock g(GdiLock());
    PaletteObject* p = PaletteOf(palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    // Only the three colour bytes are used. Among equally near entries the lowest index wins, and
    // an exact match has distance 0.
    int r = GetRValue(color), gr = GetGValue(color), b = GetBValue(color);
    UINT best = 0;
    int bestD = 1 << 30;
    for (size_t i = 0; i < p->entries.size(); ++i)
    {
        const PALETTEENTRY& e = p->entries[i];
        int d = Dist2(r, gr, b, e.peRed, e.peGreen, e.peBlue);
        if (d < bestD)
            bestD = d, best = UINT(i);
    }
    return best;
}

COLORREF GetNearestColor(HDC dc, COLORREF color)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return CLR_INVALID;
    return ColorOf(Resolve(d, color)); // a true-colour device shows every colour
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    PaletteObject* p = PaletteOf(palette);
    if (!d || !p)
        return nullptr;
    PaletteObject* old = d->state.palette;
    // Counted up before the old one goes down, so that selecting the same palette again does not
    // drop it to 0 on the way.
    ++p->selected;
    d->state.palette = p;
    if (old)
    {
        --old->selected;
        // As with bitmaps, a palette waiting for its deletion is freed here, and null takes the
        // place of its handle.
        if (old->deleteLater && old->selected == 0)
        {
            ReleaseIfDeleted(old);
            return nullptr;
        }
    }
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC dc)
{
    Lock g(GdiLock());
    // There is no hardware palette to load: Resolve reads the selected palette for each colour, so
    // no entry is ever remapped and the count is 0.
    return DcOf(dc) ? 0 : GDI_ERROR;
}

UINT GetSystemPaletteUse(HDC dc)
{
    Lock g(GdiLock());
    return DcOf(dc) ? SYSPAL_STATIC : SYSPAL_ERROR;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries)
{
    Lock g(GdiLock());
    if (!DcOf(dc))
        return 0;
    // A null buffer asks for the size of the table.
    if (!entries)
        return 256;
    UINT n = 0;
    // The static colours sit at both ends of the 256 entries: 0 to 9 directly, and 246 to 255 from
    // entries 10 to 19, as 246 - 236 = 10. Those between are black.
    for (UINT i = start; i < 256 && n < count; ++i, ++n)
    {
        PALETTEENTRY e{0, 0, 0, 0};
        if (i < 10)
            e = kStaticPalette[i];
        else if (i >= 246)
            e = kStaticPalette[i - 236];
        entries[n] = e;
    }
    return n;
}

// ---- clipping ---------------------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN region)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return ERROR;
    // A null region lifts the clip. This differs from an empty region, which sets clipped with no
    // bands and so blocks all drawing.
    if (!region)
    {
        d->state.clip.clear();
        d->state.clipped = false;
        return SIMPLEREGION;
    }
    auto* r = static_cast<RegionObject*>(Find(region, GdiObject::Region));
    if (!r)
        return ERROR;
    d->state.clip = r->bands;
    d->state.clipped = true;
    if (r->bands.empty())
        return NULLREGION;
    // One band with one span is a plain rectangle; anything more is a complex region.
    return r->bands.size() == 1 && r->bands[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC dc, LPRECT box)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || !box)
        return ERROR;
    // Stays empty for a DC without a bitmap, such as the screen DC, which then gives a zero box
    // and NULLREGION.
    std::vector<Band> area;
    if (d->state.bitmap)
    {
        area = Drawable(d);
        for (Band& b : area) // back to the DC's own device coordinates
        {
            b.top -= d->surfaceOrigin.y, b.bottom -= d->surfaceOrigin.y;
            for (auto& s : b.spans)
                s.first -= d->surfaceOrigin.x, s.second -= d->surfaceOrigin.x;
        }
    }
    *box = RECT{0, 0, 0, 0};
    if (area.empty())
        return NULLREGION;
    // This relies on the bands running from top to bottom and the spans from left to right, with
    // no band left empty: the first and last of each then give the outer edges.
    box->left = area[0].spans.front().first;
    box->right = area[0].spans.back().second;
    for (const Band& b : area)
    {
        box->left = std::min<LONG>(box->left, b.spans.front().first);
        box->right = std::max<LONG>(box->right, b.spans.back().second);
    }
    box->top = area.front().top;
    box->bottom = area.back().bottom;
    // Logical coordinates.
    const DcState& s = d->state;
    // Undoes the origin part of ToDevice; the surface origin was already taken off above. With a
    // window origin of 4 and a viewport origin of 20, device column 26 becomes 26 + 4 - 20 = 10.
    LONG dx = s.windowOrg.x - s.viewportOrg.x, dy = s.windowOrg.y - s.viewportOrg.y;
    box->left += dx, box->right += dx, box->top += dy, box->bottom += dy;
    return area.size() == 1 && area[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

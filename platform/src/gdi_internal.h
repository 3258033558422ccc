// GDI objects behind the handles.
#pragma once

#include "platform/gdi.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mrv
{
std::recursive_mutex& GdiLock();

struct GdiObject
{
    enum Kind
    {
        Bitmap,
        Palette,
        Region,
        Dc,
        Icon,
        Pen,
        Brush,
        Font
    };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false;
    int selected = 0; // DCs that hold it
    bool deleteLater = false;
};

/// A pixel as it lies in a 32-bit raster: blue, green, red, alpha bytes.
using Pixel = uint32_t;

inline Pixel PixelOf(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorOf(Pixel p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

struct BitmapObject : GdiObject
{
    BitmapObject() : GdiObject(Bitmap) {}
    ~BitmapObject() override;

    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;
    bool topDown = true;
    bool dibSection = false;
    bool monoDdb = false; // a monochrome device bitmap: no colour table of its own
    BYTE* bits = nullptr;
    std::vector<RGBQUAD> table; // 1, 4 and 8 bits
    DWORD masks[3] = {0, 0, 0}; // BI_BITFIELDS of a DIB section, else 0
    bool trackDirty = false;    // a window raster: drawing extends `dirty`
    RECT dirty{0, 0, 0, 0};

    BYTE* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    Pixel Get(int x, int y) const;
    void Put(int x, int y, Pixel p);
    int NearestIndex(Pixel p) const;
};

struct PaletteObject : GdiObject
{
    PaletteObject() : GdiObject(Palette) {}
    std::vector<PALETTEENTRY> entries;
};

/// A set of pixels: bands of rows with sorted, disjoint x intervals.
struct Band
{
    int top, bottom;
    std::vector<std::pair<int, int>> spans; // [left, right)
};

struct RegionObject : GdiObject
{
    RegionObject() : GdiObject(Region) {}
    std::vector<Band> bands; // sorted by top, disjoint, no empty bands
};

struct DcState
{
    BitmapObject* bitmap = nullptr;
    PaletteObject* palette = nullptr;
    std::vector<Band> clip; // device coordinates
    bool clipped = false;
    COLORREF bk = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    COLORREF brush = RGB(255, 255, 255);
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    // Drawing objects; null stands for the stock default (black pen, white
    // brush, system font).
    GdiObject* pen = nullptr;
    GdiObject* brushObj = nullptr;
    GdiObject* font = nullptr;
    int rop2 = 13;  // R2_COPYPEN
    int bkMode = 2; // OPAQUE
    UINT textAlign = 0;
    int polyFillMode = 1; // ALTERNATE
    POINT position{0, 0};
};

struct DcObject : GdiObject
{
    DcObject() : GdiObject(Dc) {}
    bool memory = true;
    bool screen = false;
    POINT surfaceOrigin{0, 0}; // of a surface DC
    std::vector<Band> visible; // of a surface DC, in surface coordinates
    bool hasVisible = false;
    DcState state;
    std::vector<DcState> saved;
    int pixelFormat = 0;      // OpenGL pixel format (SetPixelFormat), 0: none
    HWND window = nullptr;    // of a window DC
    bool wholeWindow = false; // a window DC of the whole window, not the client area
};

struct IconObject : GdiObject
{
    IconObject() : GdiObject(Icon) {}
    ~IconObject() override;
    bool isIcon = true;
    DWORD hotX = 0, hotY = 0;
    BitmapObject* mask = nullptr;
    BitmapObject* color = nullptr;
};

/// Registers a new object; the handle is its address.
void AddObject(GdiObject* o);
/// The object of a handle when it is alive and of the kind; needs the lock.
GdiObject* Find(HGDIOBJ h, GdiObject::Kind kind);
/// Unregisters and frees an object at once.
void DropObject(GdiObject* o);
/// Frees an object once no DC holds it.
void ReleaseIfDeleted(GdiObject* o);

BitmapObject* NewBitmap(int width, int height, int bpp, bool topDown);
/// A bitmap with the layout of a DIB (borrows `bits` when given, else owns
/// new zeroed memory). Null for an unsupported layout.
BitmapObject* BitmapFromDib(const BITMAPINFO* info, UINT usage, const PaletteObject* dcPalette,
                            const void* bits, bool owns);
size_t DibColorCount(const BITMAPINFOHEADER& h);

// Shared by the drawing code of the window layer (gdi.cpp, draw.cpp, text.cpp).
DcObject* DcOf(HDC h);
BitmapObject* BitmapOf(HGDIOBJ h);
PaletteObject* PaletteOf(HGDIOBJ h);
BitmapObject* DrawTarget(DcObject* dc);
POINT ToDevice(const DcObject* dc, int x, int y);
/// The pixels of the target a DC may touch, in target coordinates.
std::vector<Band> Drawable(const DcObject* dc);
bool Touchable(const DcObject* dc, int x, int y);
Pixel Resolve(const DcObject* dc, COLORREF c);
/// Extends the dirty rectangle of a window raster (device coordinates).
void NoteDrawn(const DcObject* dc, int left, int top, int right, int bottom);
/// Points a surface DC at `surface` with a new origin and visible region
/// (a window DC following its window); FALSE for other DCs.
BOOL RetargetSurfaceDC(HDC dc, HBITMAP surface, int x, int y, HRGN visible);
/// Counts drawing into window rasters (so the screen knows when to compose).
unsigned long RasterSerial();
// Pens, brushes and fonts (draw.cpp).
GdiObject* StockDrawObject(int id);
HGDIOBJ SelectDrawObject(DcObject* dc, HGDIOBJ object);
HGDIOBJ CurrentDrawObject(DcObject* dc, UINT type);
int GetDrawObject(HGDIOBJ object, int size, void* buffer);

/// The standard icons and cursors (IDI_*, IDC_*), null for other names.
HICON MrvSystemImage(LPCSTR name, bool cursor);

// Region algebra on band lists.
std::vector<Band> CombineBands(const std::vector<Band>& a, const std::vector<Band>& b, int mode);
std::vector<Band> RectBands(int left, int top, int right, int bottom);
bool BandsContain(const std::vector<Band>& bands, int x, int y);
} // namespace mrv

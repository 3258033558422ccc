// Pixel formats: the table, choosing, setting and describing.
#include "platform/kernel.h"
#include "platform/src/wgl_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <tuple>

namespace mrv::wgl
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

/// Depth and stencil bits of the formats of each kind, best first.
struct Ancillary
{
    BYTE depth, stencil;
};
// Make copies each pair into a format of its kind. The order shows through in the format numbers
// and settles ties in ChoosePixelFormat, so reordering the rows renumbers the formats.
constexpr Ancillary kAncillary[] = {{24, 8}, {24, 0}, {16, 0}, {0, 0}};

Format Make(TargetKind kind, bool doubleBuffer, Ancillary a)
{
    Format f{};
    PIXELFORMATDESCRIPTOR& p = f.pfd;
    p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    p.nVersion = 1;
    p.dwFlags = PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT;
    // Double buffering and GDI support exclude each other on windows: a double-buffered format
    // lacks PFD_SUPPORT_GDI, while the single-buffered and bitmap formats carry it.
    if (kind == TargetKind::Window)
        p.dwFlags |= PFD_DRAW_TO_WINDOW |
                     (doubleBuffer ? PFD_DOUBLEBUFFER | PFD_SWAP_COPY : PFD_SUPPORT_GDI);
    else
        p.dwFlags |= PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = kind == TargetKind::Bitmap24 ? 24 : 32;
    p.cRedBits = p.cGreenBits = p.cBlueBits = p.cAlphaBits = 8;
    // The shifts describe a pixel of the form 0xAARRGGBB, which agrees with the colour masks
    // KindOf accepts.
    p.cRedShift = 16;
    p.cGreenShift = 8;
    p.cBlueShift = 0;
    p.cAlphaShift = 24;
    p.cAccumBits = 64;
    p.cAccumRedBits = p.cAccumGreenBits = p.cAccumBlueBits = p.cAccumAlphaBits = 16;
    p.cDepthBits = a.depth;
    p.cStencilBits = a.stencil;
    p.iLayerType = PFD_MAIN_PLANE;
    f.kind = kind;
    f.doubleBuffer = doubleBuffer;
    return f;
}

bool Suits(const Format& f, TargetKind kind)
{
    return kind != TargetKind::None && f.kind == kind;
}

/// How far `have` bits miss `want`: 0 for a match, the surplus when above,
/// and worse than any surplus when below.
int Miss(int have, int want)
{
    // The surplus is at most 24 here, so the 1000 keeps any shortfall behind it: 24 bits for a
    // wanted 16 score 8, but 16 for a wanted 24 score 1008.
    return have >= want ? have - want : 1000 + want - have;
}
} // namespace

const std::vector<Format>& Formats()
{
    // Built on the first call and constant afterwards, so pointers into it stay valid and reading
    // it needs no lock.
    static const std::vector<Format> formats = []
    {
        std::vector<Format> v;
        const std::pair<TargetKind, bool> kinds[] = {{TargetKind::Window, true},
                                                     {TargetKind::Window, false},
                                                     {TargetKind::Bitmap24, false},
                                                     {TargetKind::Bitmap32, false}};
        // Kinds run outermost, giving 1-4 to double-buffered windows, 5-8 to single-buffered ones,
        // 9-12 to 24-bit bitmaps and 13-16 to 32-bit ones.
        for (auto [kind, doubleBuffer] : kinds)
            for (Ancillary a : kAncillary)
                v.push_back(Make(kind, doubleBuffer, a));
        return v;
    }();
    return formats;
}

// Format numbers start at 1, leaving 0 free to mean "no format"; a number outside the table gives
// null.
const Format* FormatAt(int n)
{
    const auto& all = Formats();
    return n >= 1 && size_t(n) <= all.size() ? &all[size_t(n - 1)] : nullptr;
}

// Decides what can be drawn on from the bitmap now selected, so the answer can change while the DC
// keeps its pixel format.
TargetKind KindOf(const DcObject* dc)
{
    if (!dc || dc->screen)
        return TargetKind::None;
    const BitmapObject* b = dc->state.bitmap;
    if (!b || b->stock || !b->bits)
        return TargetKind::None;
    // A zero first mask counts as the default layout; otherwise the masks must be exactly red,
    // green, blue from the high byte down.
    bool plain = b->masks[0] == 0 ||
                 (b->masks[0] == 0xFF0000 && b->masks[1] == 0xFF00 && b->masks[2] == 0xFF);
    if ((b->bpp != 24 && b->bpp != 32) || !plain)
        return TargetKind::None;
    // Tested after the bitmap checks, so a window DC also needs a 24 or 32 bit raster with memory
    // behind it.
    if (!dc->memory)
        return TargetKind::Window;
    return b->bpp == 24 ? TargetKind::Bitmap24 : TargetKind::Bitmap32;
}

// Fills `t` only on success. The kind is checked again because another bitmap may have been
// selected since the format was set. It takes no lock itself, while the entry points below hold
// GdiLock() around their use of a DC.
bool TargetOf(HDC h, int format, const SIZE* extent, Target* t)
{
    DcObject* dc = DcOf(h);
    const Format* f = FormatAt(format);
    if (!dc || !f || dc->pixelFormat != format)
        return false;
    TargetKind kind = KindOf(dc);
    if (!Suits(*f, kind))
        return false;
    t->dc = dc;
    t->raster = dc->state.bitmap;
    t->kind = kind;
    if (kind == TargetKind::Window)
    {
        t->x = dc->surfaceOrigin.x;
        t->y = dc->surfaceOrigin.y;
        // Without an extent the target reaches to the raster's edge: a raster 800 wide with its
        // origin at 100 gives 700.
        long w = extent ? extent->cx : long(t->raster->width) - t->x;
        long hgt = extent ? extent->cy : long(t->raster->height) - t->y;
        // A window shrunk to nothing still gets a buffer to draw into.
        t->width = int(std::clamp(w, 1L, 16384L));
        t->height = int(std::clamp(hgt, 1L, 16384L));
    }
    else
    {
        // A bitmap is used whole, and `extent` is ignored.
        t->x = t->y = 0;
        t->width = t->raster->width;
        t->height = t->raster->height;
    }
    return true;
}
} // namespace mrv::wgl

using namespace mrv;
using namespace mrv::wgl;

int ChoosePixelFormat(HDC h, const PIXELFORMATDESCRIPTOR* want)
{
    if (!want)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock g(GdiLock());
    DcObject* dc = DcOf(h);
    if (!dc)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    TargetKind kind = KindOf(dc);
    // These flags must all be present in a candidate; buffering, depth and stencil only affect its
    // rank.
    const DWORD required = want->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP |
                                            PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
    const bool wantDouble = (want->dwFlags & PFD_DOUBLEBUFFER) != 0;
    const bool anyBuffering = (want->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) != 0;
    // "Don't care" becomes a wish for 0 bits, so Miss then favours the smallest depth.
    const int wantDepth = (want->dwFlags & PFD_DEPTH_DONTCARE) ? 0 : want->cDepthBits;

    int best = 0;
    std::tuple<int, int, int> bestScore{INT_MAX, INT_MAX, INT_MAX};
    const auto& all = Formats();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const Format& f = all[i];
        if (!Suits(f, kind) || f.pfd.iPixelType != want->iPixelType ||
            (f.pfd.dwFlags & required) != required)
            continue;
        // Tuples compare left to right, so buffering outweighs depth and depth outweighs stencil.
        // A double-buffered window request for depth 32, stencil 0 scores (0, 1008, 8) for format
        // 1 and (0, 1008, 0) for format 2, which wins.
        std::tuple<int, int, int> score{anyBuffering ? 0 : int(f.doubleBuffer != wantDouble),
                                        Miss(f.pfd.cDepthBits, wantDepth),
                                        Miss(f.pfd.cStencilBits, want->cStencilBits)};
        // The strict comparison leaves a tie with the lower number, so a window caller indifferent
        // to buffering gets a double-buffered format when both qualify.
        if (score < bestScore)
            bestScore = score, best = int(i + 1);
    }
    if (!best)
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return best;
}

BOOL SetPixelFormat(HDC h, int format, const PIXELFORMATDESCRIPTOR*)
{
    Lock g(GdiLock());
    DcObject* dc = DcOf(h);
    if (!dc)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Format* f = FormatAt(format);
    // A DC's format can be set once: repeating the same number succeeds, a different one fails.
    if (!f || !Suits(*f, KindOf(dc)) || (dc->pixelFormat && dc->pixelFormat != format))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    dc->pixelFormat = format;
    return TRUE;
}

int DescribePixelFormat(HDC h, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR out)
{
    {
        // The lock covers just the handle check, since the table read below never changes.
        Lock g(GdiLock());
        if (!DcOf(h))
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    const int count = int(Formats().size());
    // With a null `out` the format number is not checked and the call just reports how many
    // formats there are.
    if (out)
    {
        const Format* f = FormatAt(format);
        if (!f)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A smaller `bytes` gets a truncated descriptor, and a larger one never reads past the
        // table's entry.
        std::memcpy(out, &f->pfd, std::min<size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
    }
    return count;
}

int GetPixelFormat(HDC h)
{
    Lock g(GdiLock());
    DcObject* dc = DcOf(h);
    if (!dc)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Zero means no format has been set yet, so it is returned together with an error code.
    if (!dc->pixelFormat)
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return dc->pixelFormat;
}

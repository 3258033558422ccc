// A_Buffer: the pixel operations of a depth buffer turned into element
// operations, the depth queries and the redrawing of changed pixels.
#include "render/A_Buffer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Opacity is a float widened to double, so in effect 1.0f is needed to pass: the next float below
// it is about 0.99999994.
constexpr double OpaqueLimit = 1.0 - 1e-12;
} // namespace

// --- the put rule ------------------------------------------------------------------------

void A_Buffer::insertFirst(long x, long y, pixelInfo* p, ABV_C* e)
{
    freeABV_C(p);
    p->elements = firstArray(p);
    p->allocated = int16_t(MDeltaUp);
    p->elements[0] = e;
    p->count = 1;
    invalidatePixel(x, y);
}

// Takes ownership of e and releases the old elements, but leaves redrawing to the callers. The
// pixel must already have an array: one larger than MDeltaUp is exchanged for a first array, a
// smaller one is reused.
void A_Buffer::replaceBySingle(pixelInfo* p, ABV_C* e)
{
    if (p->allocated > MDeltaUp)
    {
        freeABV_C(p);
        p->elements = firstArray(p);
        p->allocated = int16_t(MDeltaUp);
    }
    else
    {
        for (short j = 0; j < p->count; ++j)
        {
            release(p->elements[j]);
            p->elements[j] = nullptr;
        }
    }
    p->elements[0] = e;
    p->count = 1;
}

void A_Buffer::replaceFirst(pixelInfo* p, ABV_C* e)
{
    release(p->elements[0]);
    p->elements[0] = e;
}

// Decides how e enters the pixel, and takes it over. An opaque element strictly in front of the
// first replaces the whole list: against a zmin of 5, a front of 3 does so, while 5 goes through
// insertElement, as transparent ones do.
void A_Buffer::putElement(long x, long y, ABV_C* e, bool transparent, float front)
{
    pixelInfo* p = getPixelInfo(x, y);
    if (p->allocated == 0 || p->count == 0)
    {
        insertFirst(x, y, p, e);
        return;
    }
    if (transparent || front >= p->elements[0]->zmin)
    {
        insertElement(x, y, e);
        return;
    }
    replaceBySingle(p, e);
    invalidatePixel(x, y);
}

// --- direct writes -----------------------------------------------------------------------

void A_Buffer::PutPixel(long x, long y, float z, const RGB_Color& c)
{
    if (!inImage(x, y))
        return;
    ABV_C* e = ABV_C::create(m_pmr, z, RGBA_Color(c.red, c.green, c.blue, 0));
    putElement(x, y, e, e->isTransparent(), e->zmax);
}

// Alpha counts transparency here: 0 is opaque, and any other value takes the transparent way.
void A_Buffer::PutRGBAPixel(long x, long y, float z, const RGBA_Color& c)
{
    if (!inImage(x, y))
        return;
    putElement(x, y, ABV_C::create(m_pmr, z, c), c.alpha != 0, z);
}

void A_Buffer::PutGFPixel(long x, long y, float z, const GFColor& c, float opacity)
{
    if (!inImage(x, y))
        return;
    ABV_C* e = ABV_C::create(m_pmr, z, opacity, c);
    putElement(x, y, e, e->isTransparent(), z);
}

void A_Buffer::PutAAPixel(long x, long y, float z, const GFColor& c, float opacity, float zmin,
                          float zmax, float area, unsigned long mask, long surf_id)
{
    if (!inImage(x, y))
        return;
    // An inverted range means that no extent is given: the sample then lies flat at z, with
    // surface 0 and the full mask.
    if (zmin > zmax)
    {
        zmin = zmax = z;
        surf_id = 0;
        mask = m_fullMask;
    }
    ABV_C* e = ABV_C::create(m_pmr, zmin, zmax, opacity, c, surf_id, mask, area, z);
    putElement(x, y, e, e->isTransparent(), z);
}

// --- direct sets -------------------------------------------------------------------------

ABV_C* A_Buffer::singlePlain(long x, long y)
{
    // The exact class is required, because the callers overwrite the element's fields in place;
    // for other kinds they put a new element instead.
    pixelInfo* p = getPixelInfo(x, y);
    if (p->allocated == 0 || p->count != 1)
        return nullptr;
    ABV_C* e = p->elements[0];
    return e->classID() == ABV_C::classIDRef() ? e : nullptr;
}

// Does not redraw: its callers write the image or the depth buffer themselves.
void A_Buffer::setSingle(long x, long y, ABV_C* e)
{
    pixelInfo* p = getPixelInfo(x, y);
    if (p->allocated == 0 || p->count == 0)
    {
        freeABV_C(p);
        p->elements = firstArray(p);
        p->allocated = int16_t(MDeltaUp);
        p->elements[0] = e;
        p->count = 1;
    }
    else
        replaceBySingle(p, e);
}

void A_Buffer::SetPixel(long x, long y, const RGB_Color& c)
{
    SetRGBAPixel(x, y, RGBA_Color(c.red, c.green, c.blue, 0));
}

void A_Buffer::SetRGBAPixel(long x, long y, const RGBA_Color& c)
{
    if (!inImage(x, y))
        return;
    // Alpha 0 gives opacity 1, 51 gives 0.8 and 255 gives 0.
    const float opacity = 1.0f - float(c.alpha) / 255.0f;
    GFColor color(RGB_Color(c.red, c.green, c.blue));
    if (ABV_C* e = singlePlain(x, y))
    {
        e->SetColor(color);
        e->SetOpacity(opacity);
        e->area = 1.0f;
        e->surf_id = 0;
        e->mask = m_fullMask;
    }
    else
    {
        // The new element takes the pixel's present depth, or the fill depth where the depth
        // buffer does not reach.
        const float z = Z_Buffer::inside(x, y) ? (*this)[x][y] : m_fillDepth;
        ABV_C* n = ABV_C::create(m_pmr, z, opacity, color);
        n->mask = m_fullMask;
        setSingle(x, y, n);
    }
    PixelMap::set_pixel(int(x), int(y), c);
    if (get_draw_surface())
        get_draw_surface()->put_pixel(x, y, RGB_Color(c.red, c.green, c.blue));
}

void A_Buffer::SetDepth(long x, long y, float z)
{
    if (!inImage(x, y))
        return;
    if (ABV_C* e = singlePlain(x, y))
    {
        e->SetOpacity(1.0f);
        e->area = 1.0f;
        e->zmin = e->zmax = e->depth = z;
        e->surf_id = 0;
        e->mask = m_fullMask;
    }
    else
    {
        // The list gives no single plain colour to keep, so the colour is read back from the
        // image.
        const RGBA_Color old = get_rgba(int(x), int(y));
        ABV_C* n = ABV_C::create(m_pmr, z, 1.0f, GFColor(RGB_Color(old.red, old.green, old.blue)));
        n->mask = m_fullMask;
        setSingle(x, y, n);
    }
    Z_Buffer::SetDepth(x, y, z);
}

// --- depth queries -----------------------------------------------------------------------

float A_Buffer::GetDepth(long x, long y, short index) const
{
    // Apart from -1 nothing is checked: the pixel must lie in the image and index below its count.
    // Backgrounds are not merged in.
    if (index == -1)
        return 0.0f;
    return getPixelInfo(x, y)->elements[index]->depth;
}

float A_Buffer::GetDepth(long x, long y) const
{
    return GetDepth(x, y, getTellDepthMode());
}

float A_Buffer::GetDepth(long x, long y, DepthMode mode) const
{
    if (!inImage(x, y))
        return -A_Buffer::FarDepth;
    if (mode == DepthNone)
        return A_Buffer::FarDepth;
    const pixelInfo* p = getPixelInfo(x, y);
    ABG_Applier applied(this, x, y, p);
    if (mode == DepthOpaque || mode == DepthVolume)
    {
        // Elements that count as transparent but have opacity 1 can still close the pixel
        // together. Their masks are struck from open, and the element that clears the last bit
        // gives the depth; two masks that together make up m_fullMask close it at the second.
        uint32_t open = m_fullMask;
        for (short i = 0; i < p->count; ++i)
        {
            const ABV_C* e = p->elements[i];
            if (mode == DepthVolume && e->globID() != -1)
                return e->zmin;
            if (!e->isTransparent())
                return e->depth;
            if (double(e->opacity) > OpaqueLimit)
            {
                open &= ~e->mask;
                if (open == 0)
                    return e->depth;
            }
        }
        return A_Buffer::FarDepth;
    }
    return p->count > 0 ? p->elements[0]->zmin : A_Buffer::FarDepth;
}

float A_Buffer::GetDepthAA(float x, float y, int& index) const
{
    const long px = long(x), py = long(y);
    // The sign is tested on the floats, because -0.5 would truncate to pixel 0.
    if (!(x >= 0.0f && y >= 0.0f) || !inImage(px, py))
        return -A_Buffer::FarDepth;
    const pixelInfo* p = getPixelInfo(px, py);
    ABG_Applier applied(this, px, py, p);
    index = p->count;
    const int row = int(std::floor(4.0 * (double(y) - double(py))));
    const int col = int(std::floor(8.0 * (double(x) - double(px))));
    // Four rows of eight samples, the leftmost of a row in the top bit of its byte: offsets 0.3
    // across and 0.6 down give col 2, row 2 and bit 16 + 7 - 2 = 21.
    const uint32_t bit = 1u << (8 * (row & 3) + 7 - (col & 7));
    for (short i = 0; i < p->count; ++i)
    {
        const ABV_C* e = p->elements[i];
        if (e->opacity == 1.0f && (e->mask & bit))
        {
            index = i;
            return e->depth;
        }
    }
    return A_Buffer::FarDepth;
}

void A_Buffer::HLine(long x1, long y, float z1, long x2, float z2, const RGB_Color& c,
                     bool xor_mode)
{
    if (xor_mode)
    {
        Z_Buffer::HLine(x1, y, z1, x2, z2, c, true);
        return;
    }
    if (y < 0 || y >= get_height())
        return;
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    // Taken before clipping, and depths count from the unclipped x1: a line from -2 to 2 with
    // depths 0 to 4 has depth 2 at pixel 0. A single point gets slope 0 instead of a division by
    // zero.
    const double slope = x1 == x2 ? 0.0 : (double(z2) - double(z1)) / (double(x2) - double(x1));
    const long first = std::max(0L, x1), last = std::min(long(get_width()) - 1, x2);
    for (long x = first; x <= last; ++x)
        PutPixel(x, y, float(double(z1) + slope * double(x - x1)), c);
}

/*
 * Loads, saves, resizes and samples pixel maps, and builds frame sequences from a file name. The
 * loaders try one reader after another and turn a GException into a null result, so callers test
 * the pointer instead of catching. The samplers share one scheme: BilinearCoeff picks a cell of
 * four texels and their weights, the texels are read straight from the rows where the layout
 * allows, and a weighted sum gives the colour. MakeSequence does the work behind both GetSequence
 * overloads. Nothing here keeps state between calls.
 */
#include "image/PixelMapTools.h"

#include "base/FileFind.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "base/zpstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "math/Vector2D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Lets a codec handed out as a raw pointer be released by GStreamable::destroy on every way out of
// a function, instead of by a plain delete.
struct CodecDeleter
{
    void operator()(AbstractImageReaderWriter* c) const { GStreamable::destroy(c); }
};
typedef std::unique_ptr<AbstractImageReaderWriter, CodecDeleter> CodecPtr;

/// A map from a stream: through a codec, else as a stored object.
PixelMap* ReadMap(ipstream& s)
{
    // Remembered because the stream need not stand at 0 and the second attempt must start at the
    // same byte as the first.
    const long start = s.tellg();
    PixelMap* map = nullptr;
    try
    {
        if (PixelMap::IsReadableFile(s))
        {
            // A 1x1 starting map for load to fill. The pointer is declared outside the try block
            // so that the handler can destroy a map whose load threw.
            map = new PixelMap(1, 1, AbstractImage::RGBAlpha, nullptr);
            map->load(s);
        }
    }
    catch (const GException&)
    {
        if (map)
            GStreamable::destroy(map);
        map = nullptr;
    }
    if (map)
        return map;
    try
    {
        // The failed attempt may have left error flags and a moved position; the flags go first,
        // since a stream in a failed state may refuse to seek.
        s.clear();
        s.seekg(start);
        return s.readPointer<PixelMap>();
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

GFColor Colour(const PixelMap& m, int x, int y)
{
    return GFColor(m.get_pixel(x, y));
}

// Alpha is scaled from a byte to 0..1, so 255 gives 1.0; the colour does not depend on it.
void ColourAndAlpha(const PixelMap& m, int x, int y, GFColor& c, float& a)
{
    const RGBA_Color p = m.get_rgba(x, y);
    c = GFColor(RGB_Color(p.red, p.green, p.blue));
    a = p.alpha / 255.0f;
}

/// The source pixels of each destination cell along one axis, with their
/// exact overlaps (a source pixel is D units long, a destination one S).
struct Tap
{
    long index;
    int64_t weight;
};

// Works in whole units along an axis S*D long: cell k covers k*S to (k+1)*S, and source pixel j
// covers j*D to (j+1)*D. The weights of a cell add up to S, with no rounding. For S=3, D=2 the
// cells are {0:2, 1:1} and {1:1, 2:2}; for S=2, D=3 they are {0:2}, {0:1, 1:1} and {1:2}.
std::vector<std::vector<Tap>> AxisTaps(long S, long D)
{
    std::vector<std::vector<Tap>> cells(static_cast<size_t>(D));
    int64_t prevEnd = 0;
    int64_t prevRest = 0;
    for (long k = 0; k < D; ++k)
    {
        // The cell's end as a source pixel (end) plus the units reached into it (rest). It is also
        // the next cell's start, which is why both are carried over in prevEnd and prevRest.
        const int64_t end = (int64_t(k + 1) * S) / D;
        const int64_t rest = (int64_t(k + 1) * S) % D;
        const int64_t start = k == 0 ? 0 : prevEnd;
        std::vector<Tap>& taps = cells[size_t(k)];
        if (start == end)
        {
            // The cell lies inside a single source pixel, as happens when enlarging, so that pixel
            // gets the full weight S.
            const int64_t w = std::min<int64_t>(S, rest);
            if (w > 0)
                taps.push_back({long(start), w});
        }
        else
        {
            // What is left of the pixel the cell starts in, after the prevRest units the previous
            // cell already took.
            const int64_t first = std::min<int64_t>(S, D - (k == 0 ? 0 : prevRest));
            if (first > 0)
                taps.push_back({long(start), first});
            // Pixels strictly between the two ends are covered whole and weigh D.
            for (int64_t j = start + 1; j < end; ++j)
                taps.push_back({long(j), std::min<int64_t>(S, D)});
            // The final cell ends at end = S with rest = 0, so the test below keeps an index one
            // past the last source pixel out of the list.
            const int64_t last = std::min<int64_t>(S, rest);
            if (last > 0)
                taps.push_back({long(end), last});
        }
        prevEnd = end;
        prevRest = rest;
    }
    return cells;
}

// Averages all source pixels under each destination cell, weighted by overlap. Alpha is averaged
// on its own and does not weigh the colours. An empty source leaves dst as it was.
void AreaResize(const PixelMap& src, PixelMap& dst)
{
    const long sw = src.get_width(), sh = src.get_height();
    const long dw = dst.get_width(), dh = dst.get_height();
    if (sw <= 0 || sh <= 0)
        return;
    // Each source pixel is converted to RGBA once here, because when enlarging or at cell borders
    // several destination cells read the same one.
    std::vector<RGBA_Color> pixels(size_t(sw) * size_t(sh));
    for (long y = 0; y < sh; ++y)
        for (long x = 0; x < sw; ++x)
            pixels[size_t(y) * size_t(sw) + size_t(x)] = src.get_rgba(int(x), int(y));
    const auto columns = AxisTaps(sw, dw);
    const auto rows = AxisTaps(sh, dh);
    // Column weights add up to sw and row weights to sh, so their products add up to this divisor
    // and each quotient stays within 0..255. The division truncates: averaging 255 and 0 from a
    // 2x1 map gives 127. The sums need 64 bits, as 4096 * 4096 * 255 already exceeds a signed
    // 32-bit integer.
    const int64_t area = int64_t(sw) * sh;
    for (long y = 0; y < dh; ++y)
        for (long x = 0; x < dw; ++x)
        {
            int64_t r = 0, g = 0, b = 0, a = 0;
            for (const Tap& ty : rows[size_t(y)])
            {
                const RGBA_Color* line = &pixels[size_t(ty.index) * size_t(sw)];
                for (const Tap& tx : columns[size_t(x)])
                {
                    const int64_t w = tx.weight * ty.weight;
                    const RGBA_Color& p = line[tx.index];
                    r += w * p.red;
                    g += w * p.green;
                    b += w * p.blue;
                    a += w * p.alpha;
                }
            }
            dst.set_pixel(int(x), int(y),
                          RGBA_Color(static_cast<unsigned char>(r / area),
                                     static_cast<unsigned char>(g / area),
                                     static_cast<unsigned char>(b / area),
                                     static_cast<unsigned char>(a / area)));
        }
}

// Copies raw pixel bytes without converting them, so both maps must have the same format; Resize
// checks that before calling. Both destination sides must be above 0, since they are divisors.
void NearestResize(const PixelMap& src, PixelMap& dst)
{
    const int64_t sw = src.get_width(), sh = src.get_height();
    const int64_t dw = dst.get_width(), dh = dst.get_height();
    if (sw <= 0 || sh <= 0 || !src.has_pixels() || !dst.has_pixels())
        return;
    const int bpp = AbstractImage::BytesPerPixel(src.get_format());
    // Source steps in 16.16 fixed point. They are rounded down, so the last index stays inside the
    // source: from 4 to 8 pixels the step is 32768, and k = 7 gives 229376 >> 16 = 3.
    const int64_t stepX = (sw << 16) / dw;
    const int64_t stepY = (sh << 16) / dh;
    int64_t previous = -1;
    unsigned char* previousRow = nullptr;
    for (int64_t r = dh - 1; r >= 0; --r)
    {
        const int64_t sourceRow = (r * stepY) >> 16;
        unsigned char* out = dst.get_pixels_address(int(r));
        // When enlarging, neighbouring rows often map to the same source row; the finished output
        // row is then copied instead of being picked out pixel by pixel. From 2 rows to 4, rows 3
        // and 2 both use source row 1.
        if (sourceRow == previous && previousRow)
            std::memcpy(out, previousRow, size_t(dw * bpp));
        else
        {
            const unsigned char* in = src.row_address(int(sourceRow));
            for (int64_t k = 0; k < dw; ++k)
                std::memcpy(out + k * bpp, in + ((k * stepX) >> 16) * bpp, size_t(bpp));
        }
        previous = sourceRow;
        previousRow = out;
    }
}

// Orders by lower-cased characters, then length, then raw bytes. The last step makes this a total
// order in which only identical names tie, so the std::unique after the sort finds every duplicate
// side by side. The digits are compared as text, so \"10\" comes before \"2\"; numbers follow
// their value when they are padded to one width.
bool SeriesOrder(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// Accepts ASCII digits whatever the locale; an empty string passes too.
bool AllDigits(const std::string& s)
{
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

/// The part of a found name from c to its extension.
std::string NumberPart(const std::string& name, size_t c)
{
    // The offset c was measured in the searched path, and it fits a found name because the search
    // mask keeps everything before c. With c = 5, \"D/img007.png\" gives \"007\": the extension
    // counts its dot, so the end is 12 - 4 = 8.
    if (c > name.size())
        return std::string();
    const GFile file(name.c_str());
    const size_t extension = file.get_extension().length();
    const size_t end = name.size() >= extension ? name.size() - extension : name.size();
    return end > c ? name.substr(c, end - c) : std::string();
}
} // namespace

// ---------------------------------------------------------------- files

PixelMap* PixelMapTools::LoadFromFile(const char* file)
{
    // Tries the plain stream, then the compressed stream, then the object file format, and returns
    // the first map found. Each stream lives in its own block, so it is closed before the file is
    // opened again.
    if (!file || !*file)
        return nullptr;
    {
        ifpstream s(file, IO_Read | IO_MustExist);
        if (s.good())
            if (PixelMap* map = ReadMap(s))
                return map;
    }
    {
        izpstream s(file, IO_Read, 3);
        if (s.good())
            if (PixelMap* map = ReadMap(s))
                return map;
    }
    // The library's own object files.
    GStreamable* object = nullptr;
    try
    {
        object = GObjectFileFormat::DefaultFormat().read_object(file);
    }
    catch (const GException&)
    {
        object = nullptr;
    }
    // The object file may hold something other than a map; such an object is destroyed below and
    // the result is null.
    if (PixelMap* map = g_cast<PixelMap>(object))
        return map;
    if (object)
        GStreamable::destroy(object);
    return nullptr;
}

// Unlike LoadFromFile, this makes one attempt: the codec that recognises the header must also read
// the image. The header may name a class to build, which allows the result to be a class derived
// from PixelMap.
PixelMap* PixelMapTools::LoadFromFilePixelMapOrZBF(const char* file)
{
    if (!file || !*file)
        return nullptr;
    GFile path(file);
    path.redirect();
    ifpstream s(path.c_str(), IO_Read | IO_MustExist);
    if (!s.good())
        return nullptr;
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info;
    try
    {
        info.reset(AbstractImageReaderWriter::ReadInfo(s, &found));
    }
    catch (const GException&)
    {
        info.reset();
    }
    // Takes ownership before any test, so the codec is released on every return below, including
    // when no info came back.
    CodecPtr codec(found);
    if (!info || !codec)
        return nullptr;
    PixelMap* map = nullptr;
    if (info->meta)
    {
        GRTTIObject* built = info->meta->buildObject();
        map = g_cast<PixelMap>(built);
        if (!map)
        {
            // An object that is not a PixelMap goes back to the same meta object that built it.
            if (built)
                info->meta->destroyObject(built);
            return nullptr;
        }
    }
    else
        map = new PixelMap(0, 0, AbstractImage::RGBAlpha, nullptr);
    bool ok = false;
    try
    {
        // ReadInfo has already consumed part of the stream, and read_image has to start from the
        // first byte again.
        s.clear();
        s.seekg(0);
        ok = codec->read_image(s, *map);
    }
    catch (const GException&)
    {
        ok = false;
    }
    // A map that was partly filled is discarded, so the caller gets a complete read or null.
    if (!ok)
    {
        GStreamable::destroy(map);
        return nullptr;
    }
    return map;
}

// A null map gives false without touching the file.
bool PixelMapTools::SaveToFile(const PixelMap* map, const char* file, bool ask)
{
    return map && SaveToFile(*map, file, ask);
}

// A GException while writing is reported as false, the same as a refused write.
bool PixelMapTools::SaveToFile(const PixelMap& map, const char* file, bool ask)
{
    try
    {
        return AbstractImageReaderWriter::WriteFile(file, map, ask);
    }
    catch (const GException&)
    {
        return false;
    }
}

// ---------------------------------------------------------------- resizing

PixelMap* PixelMapTools::Resize(const PixelMap& src, long width, long height, bool fast)
{
    // Negative sides become 0. The new map takes the source's format and palette and belongs to
    // the caller.
    auto* dst = new PixelMap(int(std::max(0L, width)), int(std::max(0L, height)), src.get_format(),
                             src.get_palette());
    Resize(src, *dst, fast);
    return dst;
}

// Equal sizes are a plain copy whatever fast says. A destination with an empty side is left alone,
// which also keeps the divisions by its width and height in the helpers valid. The fast path needs
// equal formats; otherwise the request falls back to averaging, which goes through RGBA.
void PixelMapTools::Resize(const PixelMap& src, PixelMap& dst, bool fast)
{
    if (src.get_width() == dst.get_width() && src.get_height() == dst.get_height())
    {
        dst.copy(src);
        return;
    }
    if (dst.get_width() <= 0 || dst.get_height() <= 0)
        return;
    if (fast && src.get_format() == dst.get_format())
        NearestResize(src, dst);
    else
        AreaResize(src, dst);
}

// ---------------------------------------------------------------- sampling

namespace
{
// The four texels of a cell read straight from the rows of a map of three
// or four channels; false for other layouts or a cell reaching outside.
template <class Texel>
void ReadCell(const PixelMap& m, int x0, int y0, int x1, int y1, RGBA_Color texel[4])
{
    // The rows are read as arrays of Texel, so the type must match the map's layout in memory;
    // DirectCell chooses it. The order is (x0,y0), (x1,y0), (x0,y1), (x1,y1), the one in which
    // Weighted expects its weights w00, w10, w01, w11.
    const Texel* r0 = reinterpret_cast<const Texel*>(m.row_address(y0));
    const Texel* r1 = reinterpret_cast<const Texel*>(m.row_address(y1));
    texel[0] = RGBA_Color(r0[x0]);
    texel[1] = RGBA_Color(r0[x1]);
    texel[2] = RGBA_Color(r1[x0]);
    texel[3] = RGBA_Color(r1[x1]);
}

inline bool DirectCell(const PixelMap& m, int x0, int y0, int x1, int y1, RGBA_Color texel[4])
{
    // Testing two opposite corners is enough, as the other two use the same columns and rows. On
    // false the callers fall back to reading the pixels one at a time through the map.
    if (!m.contains(x0, y0) || !m.contains(x1, y1))
        return false;
    switch (AbstractImage::Layout(m.get_format()))
    {
    case AbstractImage::RGB:
        ReadCell<RGB_Color>(m, x0, y0, x1, y1, texel);
        return true;
    case AbstractImage::RGBAlpha:
        ReadCell<RGBA_Color>(m, x0, y0, x1, y1, texel);
        return true;
    default:
        return false;
    }
}

GFColor Colour(const RGBA_Color& c)
{
    return GFColor(RGB_Color(c.red, c.green, c.blue));
}

// The weighted sum of four texels' channels, then into 0..1.
GFColor Weighted(const RGBA_Color t[4], float w00, float w10, float w01, float w11)
{
    // The channels are summed as byte values and scaled once at the end, instead of converting
    // four colours first.
    constexpr float k = 1.0f / 255.0f;
    return GFColor((w00 * t[0].red + w10 * t[1].red + w01 * t[2].red + w11 * t[3].red) * k,
                   (w00 * t[0].green + w10 * t[1].green + w01 * t[2].green + w11 * t[3].green) * k,
                   (w00 * t[0].blue + w10 * t[1].blue + w01 * t[2].blue + w11 * t[3].blue) * k);
}
} // namespace

// Both paths apply the same weights to the same four texels; the first merely avoids a pixel call
// for each of them.
GFColor PixelMapTools::BilinearApproximation(const PixelMap& m, float u, float v, bool wrap)
{
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    BilinearCoeff(m.get_width(), m.get_height(), u, v, x0, y0, x1, y1, w00, w10, w01, w11, wrap);
    RGBA_Color t[4];
    if (DirectCell(m, x0, y0, x1, y1, t))
        return Weighted(t, w00, w10, w01, w11);
    return Colour(m, x0, y0) * w00 + Colour(m, x1, y0) * w10 + Colour(m, x0, y1) * w01 +
           Colour(m, x1, y1) * w11;
}

// The returned alpha is the plain weighted mean in both modes. With transparent set, each colour
// also counts by 1 - alpha, so a texel of alpha 1 adds no colour. With four weights of 0.25 and
// alphas 1, 0, 0, 0, the first texel drops out, the other three are averaged over the sum 0.75,
// and alpha is 0.25.
GFColor PixelMapTools::BilinearApproximation(const GFColor& c00, float a00, const GFColor& c10,
                                             float a10, const GFColor& c01, float a01,
                                             const GFColor& c11, float a11, float w00, float w10,
                                             float w01, float w11, float& alpha, bool transparent)
{
    alpha = w00 * a00 + w10 * a10 + w01 * a01 + w11 * a11;
    if (!transparent)
        return c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11;
    const float v00 = w00 * (1.0f - a00);
    const float v10 = w10 * (1.0f - a10);
    const float v01 = w01 * (1.0f - a01);
    const float v11 = w11 * (1.0f - a11);
    const float sum = v00 + v10 + v01 + v11;
    // No texel contributes, for example when all four have alpha 1; the default colour is returned
    // instead of dividing by zero.
    if (sum == 0.0f)
        return GFColor();
    return (c00 * v00 + c10 * v10 + c01 * v01 + c11 * v11) / sum;
}

// Gathers the four colours and alphas, then leaves the mixing to the overload above.
GFColor PixelMapTools::BilinearApproximation(const PixelMap& m, float u, float v, float& alpha,
                                             bool wrap, bool transparent)
{
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    BilinearCoeff(m.get_width(), m.get_height(), u, v, x0, y0, x1, y1, w00, w10, w01, w11, wrap);
    GFColor c00, c10, c01, c11;
    float a00, a10, a01, a11;
    RGBA_Color t[4];
    if (DirectCell(m, x0, y0, x1, y1, t))
    {
        c00 = Colour(t[0]), c10 = Colour(t[1]), c01 = Colour(t[2]), c11 = Colour(t[3]);
        a00 = t[0].alpha / 255.0f, a10 = t[1].alpha / 255.0f;
        a01 = t[2].alpha / 255.0f, a11 = t[3].alpha / 255.0f;
    }
    else
    {
        ColourAndAlpha(m, x0, y0, c00, a00);
        ColourAndAlpha(m, x1, y0, c10, a10);
        ColourAndAlpha(m, x0, y1, c01, a01);
        ColourAndAlpha(m, x1, y1, c11, a11);
    }
    return BilinearApproximation(c00, a00, c10, a10, c01, a01, c11, a11, w00, w10, w01, w11, alpha,
                                 transparent);
}

namespace
{
/// The four neighbour positions of BilinearApproximation4: for each of
/// left, right, up and down the two columns and two rows to weigh.
struct Neighbours
{
    int x0, y0, x1, y1;
    int xm, xp, ym, yp;
    float w00, w10, w01, w11;
};

// Adds the column and row just outside the cell on each side. These go round the map's edge
// whatever wrap says, as wrap is passed to BilinearCoeff alone: in a map 4 wide, x0 = 0 gives xm =
// 3 and x1 = 3 gives xp = 0.
Neighbours NeighboursOf(const PixelMap& m, float u, float v, bool wrap)
{
    Neighbours n;
    const int w = m.get_width();
    const int h = m.get_height();
    PixelMapTools::BilinearCoeff(w, h, u, v, n.x0, n.y0, n.x1, n.y1, n.w00, n.w10, n.w01, n.w11,
                                 wrap);
    n.xm = n.x0 == 0 ? w - 1 : n.x0 - 1;
    n.xp = n.x1 == w - 1 ? 0 : n.x1 + 1;
    n.ym = n.y0 == 0 ? h - 1 : n.y0 - 1;
    n.yp = n.y1 == h - 1 ? 0 : n.y1 + 1;
    return n;
}
} // namespace

void PixelMapTools::BilinearApproximation4(const PixelMap& m, float u, float v, GFColor& left,
                                           GFColor& right, GFColor& up, GFColor& down, bool wrap)
{
    const Neighbours n = NeighboursOf(m, u, v, wrap);
    // The weights stay those of the central cell while the cell itself moves by one texel. With x0
    // = 3 and x1 = 4, left reads columns 2 and 3, and right reads 4 and 5.
    auto at = [&](int xa, int xb, int ya, int yb)
    {
        return Colour(m, xa, ya) * n.w00 + Colour(m, xb, ya) * n.w10 + Colour(m, xa, yb) * n.w01 +
               Colour(m, xb, yb) * n.w11;
    };
    left = at(n.xm, n.x0, n.y0, n.y1);
    right = at(n.x1, n.xp, n.y0, n.y1);
    up = at(n.x0, n.x1, n.ym, n.y0);
    down = at(n.x0, n.x1, n.y1, n.yp);
}

void PixelMapTools::BilinearApproximation4(const PixelMap& m, float u, float v, GFColor& left,
                                           float& a_left, GFColor& right, float& a_right,
                                           GFColor& up, float& a_up, GFColor& down, float& a_down,
                                           bool wrap, bool transparent)
{
    const Neighbours n = NeighboursOf(m, u, v, wrap);
    // Same shifted cells as in the overload without alpha, but each one is mixed by the
    // alpha-aware overload, so transparent works separately for each direction.
    auto at = [&](int xa, int xb, int ya, int yb, float& alpha)
    {
        GFColor c00, c10, c01, c11;
        float a00, a10, a01, a11;
        ColourAndAlpha(m, xa, ya, c00, a00);
        ColourAndAlpha(m, xb, ya, c10, a10);
        ColourAndAlpha(m, xa, yb, c01, a01);
        ColourAndAlpha(m, xb, yb, c11, a11);
        return BilinearApproximation(c00, a00, c10, a10, c01, a01, c11, a11, n.w00, n.w10, n.w01,
                                     n.w11, alpha, transparent);
    };
    left = at(n.xm, n.x0, n.y0, n.y1, a_left);
    right = at(n.x1, n.xp, n.y0, n.y1, a_right);
    up = at(n.x0, n.x1, n.ym, n.y0, a_up);
    down = at(n.x0, n.x1, n.y1, n.yp, a_down);
}

// Takes n + 1 evenly spaced samples, both ends included, running from b (t = 0) to a (t = 1). An n
// below 1 becomes 1, which samples just the two ends. A null or empty map gives the default
// colour.
GFColor PixelMapTools::AverageAlongLine(PixelMap* m, const Vector2D& a, const Vector2D& b, int n)
{
    if (!m || m->get_width() <= 0 || m->get_height() <= 0)
        return GFColor();
    if (n < 1)
        n = 1;
    const double maxX = m->get_width() - 1;
    const double maxY = m->get_height() - 1;
    GFColor sum;
    for (int i = 0; i <= n; ++i)
    {
        const double t = double(i) / n;
        double x = t * a.x + (1.0 - t) * b.x;
        double y = t * a.y + (1.0 - t) * b.y;
        // NaN has to be replaced first: std::clamp would let it through, and converting it to int
        // is undefined. Points off the map take the nearest edge.
        x = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, maxX);
        y = std::clamp(std::isnan(y) ? 0.0 : y, 0.0, maxY);
        const int col = int(x);
        const int row = int(y);
        // On the last column or row the second texel is the first one again, so the read stays
        // inside the map.
        const int col2 = std::min(col + 1, m->get_width() - 1);
        const int row2 = std::min(row + 1, m->get_height() - 1);
        const float fx = float(x - col);
        const float fy = float(y - row);
        // The four weights add up to 1 and need one product fewer this way, since fx - fx*fy
        // equals fx*(1 - fy). For fx = 0.5 and fy = 0.25 they are w11 = 0.125, w00 = 0.375, w10 =
        // 0.375 and w01 = 0.125.
        const float w11 = fx * fy;
        const float w00 = (1.0f - fy) * (1.0f - fx);
        const float w10 = fx - w11;
        const float w01 = fy - w11;
        const GFColor sample = Colour(*m, col, row) * w00 + Colour(*m, col2, row) * w10 +
                               Colour(*m, col, row2) * w01 + Colour(*m, col2, row2) * w11;
        sum += sample / float(n + 1);
    }
    return sum;
}

// Works on a copy that the caller owns. Pixels whose operator! is true keep the value they were
// copied with; the others become white.
PixelMap* PixelMapTools::ConvertToMask(const PixelMap& src)
{
    auto* mask = new PixelMap(src);
    const RGB_Color white(255, 255, 255);
    for (int y = 0; y < mask->get_height(); ++y)
        for (int x = 0; x < mask->get_width(); ++x)
            if (!!mask->get_pixel(x, y))
                mask->set_pixel(x, y, white);
    return mask;
}

// ---------------------------------------------------------------- sequences

PixelMapSequence* PixelMapTools::MakeSequence(const char* file, bool fill_gaps, long* position)
{
    *position = -1;
    // position is written before this test, so it must not be null, and it reads -1 after every
    // failure. It also stays -1 for the movie files below, where one file is the whole sequence.
    if (!file || !*file)
        return nullptr;
    GFile path(file);
    GString extension = path.get_extension();
    extension.toLower();
    if (extension == ".avi")
        return new AVIPMSequence(file);
    if (extension == ".fli" || extension == ".flc")
        return new FLICPMSequence(file, false);

    // The search needs the expanded path, because its text is cut at c and compared with the found
    // names.
    path.expand();
    const std::string full = path.str();
    const size_t stemLength = full.size() - extension.length();
    size_t c = stemLength;
    while (c > 0 && full[c - 1] >= '0' && full[c - 1] <= '9')
        --c;
    const size_t digits = stemLength - c;
    const std::string mask = full.substr(0, c) + std::string(digits, '?') + extension.str();

    // Names are found without regard to case; sorting them the same way
    // keeps a series in the order of its numbers whatever case each name
    // has (ties go by bytes).
    std::vector<std::string> names;
    for (FileFind find(mask.c_str(), FileFind::Files, true); find.found(); find.advance())
        names.push_back(find.name().str());
    std::sort(names.begin(), names.end(), SeriesOrder);
    names.erase(std::unique(names.begin(), names.end()), names.end());

    if (digits == 0 && names.size() > 1)
    {
        // Names that differ only in case: the file itself, else the first.
        auto exact = std::find(names.begin(), names.end(), full);
        // The chosen name is copied into the braces before the vector is overwritten, so the
        // reference into names does no harm.
        names = {exact != names.end() ? *exact : names.front()};
    }
    // A question mark matches any character, so \"img00a.png\" is found along with \"img007.png\"
    // and dropped here. A single found name is kept without this test.
    if (names.size() > 1)
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const std::string& name)
                                   { return !AllDigits(NumberPart(name, c)); }),
                    names.end());
    // Eighteen digits stay well within 64 bits, so neither the conversion nor the count of missing
    // frames can overflow.
    if (fill_gaps && names.size() > 1 && digits > 0 && digits <= 18)
    {
        std::vector<uint64_t> numbers;
        for (const std::string& name : names)
            numbers.push_back(std::stoull(NumberPart(name, c)));
        std::sort(numbers.begin(), numbers.end());
        // Names that differ in case can carry the same number. Repeats must go, or the count of
        // gaps below would be too small: for 1, 2, 5 it is 5 - 1 + 1 - 3 = 2.
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        const uint64_t first = numbers.front();
        const uint64_t last = numbers.back();
        // Gaps of more frames than this are left as they are.
        if (last - first + 1 - numbers.size() <= uint64_t(MaxFilledFrames))
        {
            // A copy, not a reference: push_back in the loop may move the strings.
            const std::string model = names.front();
            for (uint64_t number = first; number <= last; ++number)
            {
                if (std::binary_search(numbers.begin(), numbers.end(), number))
                    continue;
                std::string digitsText = std::to_string(number);
                // Padding to the original width keeps the name length, and with it the sort order:
                // 4 becomes \"004\" when digits is 3.
                if (digitsText.size() < digits)
                    digitsText.insert(0, digits - digitsText.size(), '0');
                std::string name = model;
                name.replace(c, digits, digitsText);
                names.push_back(name);
            }
            // The filled-in names were added at the end and have to move to their places. They
            // name files the search did not find, but they keep the frame index in step with the
            // number.
            std::sort(names.begin(), names.end(), SeriesOrder);
        }
    }
    if (names.empty())
        return nullptr;

    TGVector<GObjectPlace> places(long(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        places.append(GObjectPlace(names[i].c_str(), 1, nullptr));
        // The first match wins. For 001, 002, 005 the file 005 gets position 2, or 4 once the gaps
        // are filled.
        if (*position < 0 && path.compare(names[i].c_str()) == 0)
            *position = long(i);
    }
    return new DiskPMSequence(places);
}

// MakeSequence writes the position unconditionally, so it needs a variable here even though the
// value is dropped.
PixelMapSequence* PixelMapTools::GetSequence(const char* file, bool fill_gaps)
{
    long position = -1;
    return MakeSequence(file, fill_gaps, &position);
}

bool PixelMapTools::GetSequence(const char* file, PixelMapLocation& location, bool fill_gaps)
{
    long position = -1;
    PixelMapSequence* sequence = MakeSequence(file, fill_gaps, &position);
    // Noted before the pointer is handed over: a location shares equal sequences, so the object
    // may be gone after set_sequence. A null sequence is passed on as well.
    const bool made = sequence != nullptr;
    location.set_sequence(sequence);
    // The index refers to the new sequence, so it is set after it. A position of -1, as for movie
    // files, sets no index here.
    if (position >= 0)
        location.set_index(position);
    return made;
}

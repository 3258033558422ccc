/*
 * Blurs a rendered picture by depth, sending a set of rays through each pixel against the surface
 * that the picture's own depth buffer describes. filter() copies colours and remapped depths into
 * a Rays object, prepares the ray offsets and the depth pyramid, and then lets bands of rows call
 * pixel(). That method averages the pixel's own colour with the colours its rays hit, which
 * trace() finds by descending the pyramid and cutting segments with split(). Copies, tables and
 * pyramid must be complete before the bands start, because all bands read them without a lock.
 */
#include "plugins/Focusblur/DOF2Filter.h"

#include "plugins/Focusblur/FocusblurModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/filters/RowBands.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

G_IMPLEMENT_META(DOF2Filter, GRenderingFilter, &g_hFocusblurModule)

namespace
{
constexpr int32_t One = 1 << 16;      // 1.0 of a position
constexpr int32_t DepthOne = 1 << 24; // 1.0 of a depth
constexpr int ProgressText = 100;     // string of the progress line

// Builds the initialiser of one track from the field's name, so each field used here needs a
// member m_<field>_track and a matching get_ and set_ method.
#define FIELD_TRACK(field)                                                                         \
    m_##field##_track(*this, "DOF2Filter_m_" #field "_track",                                      \
                      TrackAccessors<&DOF2Filter::get_##field, &DOF2Filter::set_##field>())

/// trunc(v), kept within 32 bits.
int32_t Trunc(double v)
{
    // Written as a negated comparison so that a NaN enters this branch as well and gives 0.
    // Converting a NaN or a value out of range directly to int32_t is undefined.
    if (!(v > double(INT32_MIN)))
        return v != v ? 0 : INT32_MIN;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(v);
}

// x and y are 16.16 positions, or offsets from a pixel, and z is a mapped depth in 8.24.
struct Point
{
    int32_t x, y, z;
};

struct Segment
{
    Point a, b;
    int64_t cx, cy, size; // the pyramid cell it lies in, 16.16
};

/// The offset brought into [lo.x, hi.x] x [lo.y, hi.y] along its own line.
Point IntoBox(Point o, int32_t lox, int32_t hix, int32_t loy, int32_t hiy)
{
    // The box must contain offset 0. A coordinate outside it is then nonzero, so the divisions
    // below have a divisor.
    const bool outx = o.x < lox || o.x > hix, outy = o.y < loy || o.y > hiy;
    const auto by_x = [&](const Point& p)
    {
        const int32_t limit = p.x > hix ? hix : lox;
        return Point{limit, MulDiv(p.y, limit, p.x), MulDiv(p.z, limit, p.x)};
    };
    const auto by_y = [&](const Point& p)
    {
        const int32_t limit = p.y > hiy ? hiy : loy;
        return Point{MulDiv(p.x, limit, p.y), limit, MulDiv(p.z, limit, p.y)};
    };
    if (outx && !outy)
        return by_x(o);
    if (outy && !outx)
        return by_y(o);
    if (outx && outy)
    {
        // Both results are scaled from the original offset, so rounding happens once. With limits
        // of 150, (300, 400) first becomes (150, 200), whose y is still outside, so scaling by y
        // gives (113, 150).
        const Point scaled = by_x(o);
        return scaled.y < loy || scaled.y > hiy ? by_y(o) : scaled;
    }
    return o;
}
/// One run's working data.
class Rays
{
public:
    Rays(int W, int H) : W(W), H(H), depth(size_t(W) * H), colour(size_t(W) * H * 4) {}

    const int W, H;
    std::vector<int32_t> depth;               // mapped, 8.24
    std::vector<int32_t> colour;              // channel * 256, four a pixel
    std::vector<std::vector<int32_t>> levels; // level L finest
    std::vector<int> columns;                 // cells a row, by level
    // L counts the doublings that take S from 1 to at least the longer side in cells. For 640 x
    // 480 pixels that side is 639, so S is 1024 and L is 10.
    int L = 0;
    int64_t S = 1;
    /// The levels by level index (0 the finest), for the lookups.
    struct Level
    {
        // Points into the vectors of levels, which must not be resized once flat has been filled.
        const int32_t* cells;
        int64_t columns, rows;
    };
    std::vector<Level> flat;

    int32_t at(int x, int y) const { return depth[size_t(y) * W + x]; }

    // Call it once on a new object: S and L grow from their starting values and flat is appended
    // to.
    void build_pyramid()
    {
        const int64_t n = std::max(W - 1, H - 1);
        while (S < n)
            S <<= 1, ++L;
        levels.assign(size_t(L) + 1, {});
        columns.assign(size_t(L) + 1, 0);
        int cw = W - 1, ch = H - 1;
        std::vector<int32_t>& finest = levels[size_t(L)];
        // A cell lies between four neighbouring pixels, so there is one fewer than pixels each
        // way. Its value is the least of the four depths, and interpolation between them cannot go
        // below that.
        finest.resize(size_t(cw) * ch);
        for (int j = 0; j < ch; ++j)
            for (int k = 0; k < cw; ++k)
                finest[size_t(j) * cw + k] = std::min(std::min(at(k, j), at(k + 1, j)),
                                                      std::min(at(k, j + 1), at(k + 1, j + 1)));
        columns[size_t(L)] = cw;
        for (int l = L; l > 0; --l)
        {
            const std::vector<int32_t>& fine = levels[size_t(l)];
            // Rounding up gives an odd last column or row a parent of its own, as in 5, 3, 2, 1.
            // Such a parent has fewer than four children, and INT32_MAX lets the minimum work with
            // those it has.
            const int nw = (cw + 1) / 2, nh = (ch + 1) / 2;
            std::vector<int32_t>& coarse = levels[size_t(l) - 1];
            coarse.assign(size_t(nw) * nh, INT32_MAX);
            for (int j = 0; j < ch; ++j)
                for (int k = 0; k < cw; ++k)
                {
                    int32_t& c = coarse[size_t(j / 2) * nw + k / 2];
                    c = std::min(c, fine[size_t(j) * cw + k]);
                }
            cw = nw;
            ch = nh;
            columns[size_t(l) - 1] = cw;
        }
        for (int k = 0; k <= L; ++k)
        {
            // Turns the order round, so that level index 0 is the finest and index k has cells 2^k
            // pixels wide.
            const std::vector<int32_t>& level = levels[size_t(L - k)];
            const int64_t c = columns[size_t(L - k)];
            flat.push_back(Level{level.data(), c, int64_t(level.size()) / c});
        }
    }

    /// The mapped depth at a 16.16 position.
    int32_t depth_at(int32_t px, int32_t py) const
    {
        // Adding 1 makes both x * 65536 and the position just before it read pixel x. The last
        // position allowed, one unit before the last pixel, thus reads that pixel.
        const int32_t u = px + 1, v = py + 1;
        const int c = u >> 16, r = v >> 16;
        const int32_t fx = u & 0xFFFF, fy = v & 0xFFFF;
        auto row = [&](int y)
        {
            const int32_t d0 = at(c, y);
            // More than a shortcut: at the last column there is no pixel c + 1 to read.
            if (fx <= 1)
                return d0;
            const int32_t d1 = at(c + 1, y);
            // The depth difference has up to 24 bits and the fraction 16, so the product needs 64
            // bits.
            return int32_t(d0 + ((int64_t(d1 - d0) * fx) >> 16));
        };
        const int32_t d0 = row(r);
        if (fy <= 1)
            return d0;
        const int32_t d1 = row(r + 1);
        return int32_t(d0 + ((int64_t(d1 - d0) * fy) >> 16));
    }

    /// Adds the colour at a 16.16 position to the four sums.
    void add_colour(int32_t px, int32_t py, int64_t* sum) const
    {
        const int32_t u = px + 1, v = py + 1;
        const int c = u >> 16, r = v >> 16;
        const int32_t fx = u & 0xFFFF, fy = v & 0xFFFF;
        // Weights are cut to 15 bits so the product fits 32: 65280 * 32767 is just under 2^31,
        // while a 16-bit weight would overflow.
        const int32_t wx = fx >> 1, wy = fy >> 1;
        for (int ch = 0; ch < 4; ++ch)
        {
            auto row = [&](int y)
            {
                const int32_t c0 = colour[(size_t(y) * W + c) * 4 + ch];
                if (fx <= 1)
                    return c0;
                const int32_t c1 = colour[(size_t(y) * W + c + 1) * 4 + ch];
                return c0 + (((c1 - c0) * wx) >> 15);
            };
            int32_t value = row(r);
            if (fy > 1)
            {
                const int32_t below = row(r + 1);
                value += ((below - value) * wy) >> 15;
            }
            sum[ch] += value;
        }
    }

    int32_t cell(int level_index, int64_t x, int64_t y) const
    {
        const Level& level = flat[size_t(level_index)];
        // The root square is usually larger than the picture, so the index is held to the cells
        // that exist.
        const int64_t k = std::min<int64_t>(x >> (16 + level_index), level.columns - 1);
        const int64_t j = std::min<int64_t>(y >> (16 + level_index), level.rows - 1);
        return level.cells[j * level.columns + k];
    }

    /// The pixel's own sample and its rays, averaged.
    RGBA_Color pixel(int x, int y, int32_t Zf, const std::vector<Point>& nearT,
                     const std::vector<Point>& farT) const
    {
        const int32_t X = (W - 1) * One - 1, Y = (H - 1) * One - 1;
        int32_t px = x * One, py = y * One;
        int64_t sum[4] = {0, 0, 0, 0};
        // The pixel's own colour goes in before px and py are shifted, and count starts at 1, so
        // the division at the end has a divisor even when no ray hits.
        add_colour(px, py, sum);
        int64_t count = 1;
        // A pixel exactly at the focus depth skips its rays and keeps its own colour.
        if (at(x, y) != Zf)
        {
            // Steps back one unit to the last position allowed. Otherwise the box of offsets would
            // end at -1 and no longer contain 0.
            if (x == W - 1)
                --px;
            if (y == H - 1)
                --py;
            for (size_t k = 0; k < nearT.size(); ++k)
            {
                Point a = IntoBox(nearT[k], -px, X - px, -py, Y - py);
                Point e = IntoBox(farT[k], -px, X - px, -py, Y - py);
                // The box was relative to the pixel, so after this addition both ends lie within 0
                // to X and 0 to Y.
                a.x += px, a.y += py, e.x += px, e.y += py;
                const int32_t Ds = depth_at(a.x, a.y);
                Point hit;
                // The surface already lies before the start of the ray, so the ray counts neither
                // in the sum nor in the divisor.
                if (Ds < a.z)
                    continue;
                if (Ds == a.z)
                    hit = a;
                else if (!trace(Segment{a, e, 0, 0, S * One}, L, hit))
                    continue;
                add_colour(hit.x, hit.y, sum);
                ++count;
            }
        }
        // Dividing by the rays that counted and shifting by 8 undoes the factor 256 of the colour
        // copy.
        const auto channel = [&](int c) { return (unsigned char)((sum[c] / count) >> 8); };
        return RGBA_Color(channel(0), channel(1), channel(2), channel(3));
    }

    /// The first point where the segment meets the surface.
    bool trace(Segment s, int k, Point& hit) const
    {
        // A segment wholly inside one child, off its mid lines, is that
        // child's whole part: it goes down without a split.
        for (;; --k)
        {
            // The cell's least depth lies beyond the far end, so nothing in the cell can be met.
            // Only the start is looked up, which relies on the whole segment lying in one cell of
            // level k.
            if (cell(k, s.a.x, s.a.y) > s.b.z)
                return false;
            if (k == 0)
                break;
            const int64_t h = s.size >> 1, mx = s.cx + h, my = s.cy + h;
            // An end exactly on a mid line is left to split(), which decides which side it belongs
            // to.
            if (s.a.x == mx || s.b.x == mx || s.a.y == my || s.b.y == my ||
                (s.a.x >= mx) != (s.b.x >= mx) || (s.a.y >= my) != (s.b.y >= my))
                break;
            s.cx = s.a.x >= mx ? mx : s.cx;
            s.cy = s.a.y >= my ? my : s.cy;
            s.size = h;
        }
        if (k == 0)
        {
            // In a finest cell the surface is taken as straight between the two ends. A surface
            // still behind the end has not been met.
            const int32_t De = depth_at(s.b.x, s.b.y);
            if (De > s.b.z)
                return false;
            const int32_t Ds = depth_at(s.a.x, s.a.y);
            const int32_t num = s.a.z - Ds;
            // With surface depths 10 and 30 and ray depths 0 and 40, num is -10 and den is 20 - 40
            // = -20. The meeting lies halfway, at depth 20 on both. When den is 0 the gap is
            // constant, and the start is taken.
            const int32_t den = De - Ds - (s.b.z - s.a.z);
            if (den == 0)
                hit = s.a;
            else
                hit = Point{s.a.x + MulDiv(s.b.x - s.a.x, num, den),
                            s.a.y + MulDiv(s.b.y - s.a.y, num, den),
                            s.a.z + MulDiv(s.b.z - s.a.z, num, den)};
            return true;
        }
        Segment parts[3];
        const int n = split(s, parts);
        // The parts run from a to b, so the first hit found is the nearest along the ray.
        for (int i = 0; i < n; ++i)
            if (trace(parts[i], k - 1, hit))
                return true;
        return false;
    }

    /// The parts of a segment in the child cells of its cell, in order.
    static int split(const Segment& s, Segment* parts)
    {
        const int64_t h = s.size >> 1;
        const int32_t mx = int32_t(s.cx + h), my = int32_t(s.cy + h);
        Point a = s.a, b = s.b;
        // A point on the mid line counts as the upper side. If the rest of the segment lies on the
        // lower side, or runs along the line, it moves one unit down so that it does not open a
        // cell the segment never enters.
        if (a.x == mx && a.x >= b.x)
            --a.x;
        if (a.y == my && a.y >= b.y)
            --a.y;
        if (b.x == mx && b.x >= a.x)
            --b.x;
        if (b.y == my && b.y >= a.y)
            --b.y;
        // Bit 0 is the half with larger x and bit 1 the half with larger y, so the exclusive or of
        // two quadrants tells which mid lines lie between them.
        const auto quadrant = [&](const Point& p) { return 2 * (p.y >= my) + (p.x >= mx); };
        const int qa = quadrant(a), qb = quadrant(b);
        const auto child = [&](int q, const Point& from, const Point& to) {
            return Segment{from, to, (q & 1) ? mx : s.cx, (q & 2) ? my : s.cy, h};
        };
        // [c]: 1 when c holds.
        const int32_t ax = a.x < b.x, bx = b.x < a.x, ay = a.y < b.y, by = b.y < a.y;
        if (qa == qb)
        {
            parts[0] = child(qa, a, b);
            return 1;
        }
        // Called only when the ends lie on different sides of mx, so b.x - a.x is not zero. The
        // same holds for at_row and my.
        const auto at_column = [&](int32_t& y, int32_t& z)
        {
            y = a.y + MulDiv(mx - a.x, b.y - a.y, b.x - a.x);
            z = a.z + MulDiv(mx - a.x, b.z - a.z, b.x - a.x);
        };
        const auto at_row = [&](int32_t& x, int32_t& z)
        {
            x = a.x + MulDiv(my - a.y, b.x - a.x, b.y - a.y);
            z = a.z + MulDiv(my - a.y, b.z - a.z, b.y - a.y);
        };
        if ((qa ^ qb) == 1)
        {
            int32_t yc, zc;
            at_column(yc, zc);
            parts[0] = child(qa, a, Point{mx - ax, yc, zc});
            parts[1] = child(qb, Point{mx - bx, yc, zc}, b);
            return 2;
        }
        if ((qa ^ qb) == 2)
        {
            int32_t xc, zc;
            at_row(xc, zc);
            parts[0] = child(qa, a, Point{xc, my - ay, zc});
            parts[1] = child(qb, Point{xc, my - by, zc}, b);
            return 2;
        }
        int32_t yx, zx, xy, zy;
        at_column(yx, zx);
        at_row(xy, zy);
        // The segment passes through the centre and touches neither of the other two children, so
        // two parts are enough.
        if (xy == mx || yx == my)
        {
            parts[0] = child(qa, a, Point{mx - ax, my - ay, zx});
            parts[1] = child(qb, Point{mx - bx, my - by, zx}, b);
            return 2;
        }
        // The row is crossed before the column. With mid lines at 100, a segment from (80, 90) to
        // (130, 140) meets the row at x = 90 and the column at y = 110, giving quadrants 0, 2 and
        // 3.
        if ((xy < mx && a.x < b.x) || (xy > mx && a.x > b.x))
        {
            parts[0] = child(qa, a, Point{xy, my - ay, zy});
            parts[1] = child(qa ^ 2, Point{xy, my - by, zy}, Point{mx - ax, yx, zx});
            parts[2] = child(qb, Point{mx - bx, yx, zx}, b);
            return 3;
        }
        // The column is crossed first, so the middle part lies in the neighbour along x.
        if ((yx < my && a.y < b.y) || (yx > my && a.y > b.y))
        {
            parts[0] = child(qa, a, Point{mx - ax, yx, zx});
            parts[1] = child(qa ^ 1, Point{mx - bx, yx, zx}, Point{xy, my - ay, zy});
            parts[2] = child(qb, Point{xy, my - by, zy}, b);
            return 3;
        }
        return 0;
    }
};

} // namespace

DOF2Filter::DOF2Filter()
    : GRenderingFilter(NormalClass), FIELD_TRACK(ApertureSize), FIELD_TRACK(FocusDistance),
      FIELD_TRACK(FocusRange)
{
}

DOF2Filter::~DOF2Filter() = default;

void DOF2Filter::set_ApertureSize(double a)
{
    // Keeps the aperture above zero, whether the value comes from a caller or from a stream.
    m_ApertureSize = std::max(a, 1e-6);
}

void DOF2Filter::set_FocusDistance(double d)
{
    m_FocusDistance = std::max(d, 0.0);
}

void DOF2Filter::postprocess(Z_Buffer& z, const RFilterInfo& info)
{
    filter(z, info.projector_info, nullptr);
}

void DOF2Filter::filter(Z_Buffer& z, const ProjectorInfo& view, GRenderer* renderer) const
{
    const int W = z.get_width(), H = z.get_height();
    // The rays fill a disc of radius N, so their number grows with its square: N = 2 gives 12 rays
    // a pixel.
    const int N = std::min<int32_t>(m_Accuracy, MaxAccuracy);
    const double F = view.focus_distance();
    // A parallel view has no focus; pictures under two pixels no cells.
    if (W < 2 || H < 2 || N <= 0 || !(F > 0.0) || !std::isfinite(F))
        return;

    Rays rays(W, H);
    // 1. Depths mapped toward the focus depth, and the colour copy.
    const double b = m_FocusDistance / F + 1.0;
    // The mapping 1 - 1 / (d / F + 1) takes depth 0 to 0 and nears 1 far away. A focus distance
    // equal to F gives b = 2 and zf = 0.5.
    const double zf = 1.0 - 1.0 / b;
    const int32_t Zf = Trunc(zf * DepthOne);
    const double range = m_FocusRange;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGBA_Color c = z.get_rgba(x, y);
            int32_t* out = &rays.colour[(size_t(y) * W + x) * 4];
            out[0] = c.red * 256;
            out[1] = c.green * 256;
            out[2] = c.blue * 256;
            out[3] = c.alpha * 256;
            const double d = std::max(0.0, double(z.GetDepth(x, y)));
            const double a = d / F + 1.0;
            const double delta = a - b, u = std::fabs(delta);
            double w;
            // Tested before the range, so a range of 0 never reaches the division: exact focus
            // gets weight 1 and everything else 0.
            if (u <= 0.0)
                w = 1.0;
            else if (u >= range)
                w = 0.0;
            else
            {
                const double e = u / range;
                // Falls smoothly from 1 at the focus to 0 at the edge of the range. Halfway, e =
                // 0.5 gives 0.25 - 0.75 + 1 = 0.5, and the depth moves half the way to the focus.
                w = 2.0 * e * e * e - 3.0 * e * e + 1.0;
            }
            const double mapped = a - w * delta;
            // The same formula as for Zf, so a depth exactly in focus maps to the equal integer
            // that pixel() compares with.
            rays.depth[size_t(y) * W + x] = Trunc((1.0 - 1.0 / mapped) * DepthOne);
        }

    // 2. The aperture tables.
    const double R = m_ApertureSize * 0.5 * std::sqrt(double(W) * W + double(H) * H) * 0.01;
    // Entry k of both tables belongs to one ray, which crosses the pixel at depth zf. With R = 25,
    // zf = 0.5 and j = N, it starts 12.5 pixels to one side and ends 12.5 to the other.
    std::vector<Point> nearT, farT;
    for (int i = -N; i <= N; ++i)
        for (int j = -N; j <= N; ++j)
        {
            // The centre is left out because pixel() already counts the pixel's own colour.
            if ((i == 0 && j == 0) || i * i + j * j > N * N)
                continue;
            nearT.push_back(
                Point{Trunc(-j * R * zf * 65536 / N), Trunc(-i * R * zf * 65536 / N), 0});
            farT.push_back(Point{Trunc(j * R * (1 - zf) * 65536 / N),
                                 Trunc(i * R * (1 - zf) * 65536 / N), DepthOne});
        }

    // 3. The minimum-depth pyramid.
    rays.build_pyramid();

    // 5. Every pixel from its own sample and its rays.
    GString text;
    text.loadString(g_hFocusblurModule, ProgressText);
    RenderingProgress progress(text, renderer);
    // Rows are independent (every read goes to the copies): bands of them
    // run at once, and the rows done are written back here.
    std::vector<RGBA_Color> result(size_t(W) * H);
    // One char a row, since the bits of a vector<bool> share bytes and bands marking neighbouring
    // rows would race.
    std::vector<char> done(size_t(H), 0);
    std::atomic<bool> stop{false};
    InRowBands(H,
               [&](long first, long end, bool leading)
               {
                   for (long y = first; y < end; ++y)
                   {
                       // The leading band asks (the key answers on its
                       // thread only) and tells the others.
                       if (leading &&
                           (GTools::InterruptedByKey() || (renderer && renderer->interrupted())))
                           stop = true;
                       // Checked between rows only, so a row is either finished or not marked.
                       // Unmarked rows keep the picture's original pixels.
                       if (stop)
                           return;
                       for (int x = 0; x < W; ++x)
                           result[size_t(y) * W + x] = rays.pixel(x, int(y), Zf, nearT, farT);
                       done[size_t(y)] = 1;
                       if (leading)
                           progress.info(double(y + 1 - first) / double(end - first));
                   }
               });
    for (int y = 0; y < H; ++y)
        if (done[size_t(y)])
            for (int x = 0; x < W; ++x)
                z.SetRGBAPixel(x, y, result[size_t(y) * W + x]);
}

void DOF2Filter::write(opstream& os)
{
    // read() takes the fields in this same order, starting with this byte, so a change here needs
    // the same change there.
    os.writeByte(1);
    GRenderingFilter::write(os);
    os << m_ApertureSize << m_FocusDistance << m_FocusRange;
    os.writeDWord(uint32_t(m_Accuracy));
    os << m_ApertureSize_track << m_FocusDistance_track << m_FocusRange_track;
}

void DOF2Filter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    // Read into locals, so these fields keep their values when the stream fails or holds a number
    // that is not finite.
    double aperture = 0, distance = 0, range = 0;
    is >> aperture >> distance >> range;
    const int32_t accuracy = int32_t(is.readDWord());
    if (is.fail() || !std::isfinite(aperture) || !std::isfinite(distance) || !std::isfinite(range))
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    set_ApertureSize(aperture);
    // Distance and range are lengths and follow the unit scale. The aperture is a share of the
    // picture's diagonal and does not.
    set_FocusDistance(distance * GSUSInfo::InputScale());
    m_FocusRange = range * GSUSInfo::InputScale();
    // Stored as read. filter() does nothing for values of 0 or less and caps large ones at
    // MaxAccuracy.
    m_Accuracy = accuracy;
    is >> m_ApertureSize_track >> m_FocusDistance_track >> m_FocusRange_track;
}

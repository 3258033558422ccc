/*
 * Answers how much light reaches a point by comparing its depth with a map drawn from the light's
 * side, and draws, stores and restores that map. A new map is built aside by `init_map`, which
 * places the view, lists the casters and lets `ShadowDepthRendering` draw them strip by strip;
 * `setDepthMap` then publishes it. A lookup opens a read section, takes the published map and
 * averages the taps around the point. Each map carries its own copy of the view it was drawn with,
 * so moving the mask's view leaves lookups on that map unaffected. Cube faces of an omni light
 * pass border taps to their sibling faces.
 */
#include "scene3d/lights/ShadowMaskCommon.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowPassShaders.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/ShadowsEvaluator.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

G_IMPLEMENT_META(ShadowMaskCommon, GStreamable, &g_h3DModule)
G_IMPLEMENT_META(OmniShadowMap, ShadowMaskCommon, &g_h3DModule)

std::atomic<bool> ShadowMaskCommon::ShadowMaskRecording{false};

namespace
{
/// 0: the flag holds; 1: shadows; 2: no shadows.
thread_local int tShadowsOnThisThread = 0;
} // namespace

// The thread's own setting wins over the global flag; only when it is 0 is the flag read. True
// makes the lookups answer 1.0. Relaxed order is enough because no other data is handed over
// through the flag.
bool ShadowMaskCommon::RecordingOnThisThread()
{
    if (tShadowsOnThisThread != 0)
        return tShadowsOnThisThread == 2;
    return ShadowMaskRecording.load(std::memory_order_relaxed);
}

// Keeps the setting found, so scopes can be nested: the inner one restores the outer one's choice,
// not 0. Scopes must end in the reverse order of their making and on the thread that made them,
// since the setting is thread local.
ShadowMaskCommon::ShadowsOnThisThread::ShadowsOnThisThread(bool shadows)
    : m_before(tShadowsOnThisThread)
{
    tShadowsOnThisThread = shadows ? 1 : 2;
}

ShadowMaskCommon::ShadowsOnThisThread::~ShadowsOnThisThread()
{
    tShadowsOnThisThread = m_before;
}

namespace
{
constexpr float kEmptyDepth = 3.4028235e38f;

struct ExcludedTypes
{
    std::mutex lock;
    std::set<const GMetaClass*> types;
};

// Made at the first call, so a type can be excluded from another unit's static initialiser,
// whatever the order in which units are initialised.
ExcludedTypes& Excluded()
{
    static ExcludedTypes excluded;
    return excluded;
}

bool KindOfInShadowMaskCommon(const G3D_Object& object, const char* className)
{
    const GMetaClass* meta = GMetaClass::FindByName(className);
    return meta && object.getMetaClass()->isKindOf(*meta);
}

// A null object is never in the set. Without that test it would match an entry whose object has
// been deleted, since such an entry reads as null.
bool InSet(const std::vector<TGPointer<G3D_Object>>& set, const G3D_Object* object)
{
    return object &&
           std::any_of(set.begin(), set.end(),
                       [object](const TGPointer<G3D_Object>& p) { return p.get() == object; });
}

void AddOnce(std::vector<TGPointer<G3D_Object>>& set, G3D_Object* object)
{
    if (object && !InSet(set, object))
        set.emplace_back(object);
}

bool InList(const G3D_Object_List& list, const G3D_Object* object)
{
    for (long i = 0; i < list.getCount(); ++i)
        if (list.at(i) == object)
            return true;
    return false;
}

/// u = d / r clamped to 0..1 (not above 0 gives 0); 1 - smoothstep(u).
inline float Weight(double d, double r)
{
    // The weight falls smoothly from 1 at the point to 0 at the radius: d = 0.65 with r = 1.3
    // gives u = 0.5 and 1 - 0.25 * 2 = 0.5. The negated test also sends a value that is not a
    // number to 0, hence to weight 1.
    double u = d / r;
    if (!(u > 0.0))
        u = 0.0;
    else if (u > 1.0)
        u = 1.0;
    return float(1.0 - u * u * (3.0 - 2.0 * u));
}

/// Weight(sqrt(d2[k]), r) into w[k] for k < n, two at a time where the
/// processor can: each square root, division, clamp and product is rounded
/// as Weight rounds it.
void Weights(const double* d2, int n, double r, float* w)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d R = _mm_set1_pd(r), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d two = _mm_set1_pd(2.0), three = _mm_set1_pd(3.0);
    for (; k + 2 <= n; k += 2)
    {
        // The operand order below matters: `_mm_max_pd` gives its second operand when either is
        // not a number, so zero has to stay second to agree with Weight.
        __m128d u = _mm_div_pd(_mm_sqrt_pd(_mm_loadu_pd(d2 + k)), R);
        // Not above 0 (or not a number) gives 0, above 1 gives 1.
        u = _mm_min_pd(_mm_max_pd(u, zero), one);
        const __m128d t = _mm_sub_pd(three, _mm_mul_pd(two, u));
        const __m128d q = _mm_sub_pd(one, _mm_mul_pd(_mm_mul_pd(u, u), t));
        const __m128 f = _mm_cvtpd_ps(q);
        w[k] = _mm_cvtss_f32(f);
        w[k + 1] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
    }
#endif
    // Takes the odd last element, or all of them where SSE2 is not compiled in.
    for (; k < n; ++k)
        w[k] = Weight(std::sqrt(d2[k]), r);
}

/// The square radius from which the tap under the point (at most 0.5 pixels
/// squared from it, and never clipped) lies within half the radius.
constexpr double kMiddleInHalf = 2.4;

struct TapOffsets;

/// The taps of a filtered look-up on a depth map: those of the map's
/// columns ix + i0 ... ix + i1 and rows iy + j0 ... iy + j1 that lie within
/// the square radius r2 of the point (fx, fy) at depth z, with the depth's
/// slopes gx and gy; their offsets made once in `offsets` (TapOffsets::make).
struct DepthTaps
{
    const FMatrix& depths;
    int ix, iy;
    double fx, fy, z, gx, gy;
    int i0, i1, j0, j1;
    double r2;
    // Held by reference so that offsets made after this object was built are still seen by `each`.
    // The matrix and the offsets must both outlive the taps.
    const TapOffsets& offsets;

    /// Calls visit(lit, square distance) for each tap in order, column by
    /// column; a false answer ends the walk.
    template <class Visit> void each(Visit visit) const;

    /// each, every tap's offsets made at the tap.
    template <class Visit> void each_apart(Visit visit) const
    {
        for (int i = i0; i <= i1; ++i)
        {
            const int px = ix + i;
            const double dx = px - fx, dx2 = dx * dx;
            if (dx2 >= r2)
                continue;
            const float* row = depths[px];
            const double base = z + dx * gx;
            for (int j = j0; j <= j1; ++j)
            {
                const int py = iy + j;
                const double dy = py - fy, d2 = dx2 + dy * dy;
                if (d2 >= r2)
                    continue;
                // A tap is lit only when the stored depth is strictly behind the receiver's plane;
                // an equal depth counts as shadowed. `each`, `sample` and TileTaps keep the same
                // rule, and changing one alone would make the shortcuts disagree with the full
                // sum.
                if (!visit(row[py] > base + dy * gy, d2))
                    return;
            }
        }
    }
};

/// What the walks over a look-up's taps share, made once (for at most
/// kMost columns and rows; else each tap makes its own): each row's offset
/// squared and depth step, each column's offset squared and plane depth, as
/// each tap would make them, and the rows of each column within the radius,
/// from[c] to to[c] - 1. Along a column the square distances fall, then rise
/// (each rounded as the tap rounds it, which keeps their order), so the taps
/// within the radius follow one another and are found from the two ends.
struct TapOffsets
{
    // Bounds the arrays below, which live on the stack of each lookup. A range of 16 gives taps
    // from -16 to 16, which is just 33.
    static constexpr int kMost = 33;

    bool made = false;
    double dy2[kMost], dyg[kMost], dx2[kMost], base[kMost];
    int from[kMost], to[kMost];

    void make(const DepthTaps& t)
    {
        const int rows = t.j1 - t.j0 + 1, columns = t.i1 - t.i0 + 1;
        // A box too large for the arrays leaves `made` false, and `each` then falls back to
        // `each_apart`.
        made = rows <= kMost && columns <= kMost;
        if (!made)
            return;
        for (int k = 0; k < rows; ++k)
        {
            // The integers are added before the point is subtracted, so the offset is rounded
            // exactly as `each_apart` rounds it and both walks give the same answers.
            const double dy = (t.iy + t.j0 + k) - t.fy;
            dy2[k] = dy * dy;
            dyg[k] = dy * t.gy;
        }
        for (int c = 0; c < columns; ++c)
        {
            const double dx = (t.ix + t.i0 + c) - t.fx, d = dx * dx;
            dx2[c] = d;
            base[c] = t.z + dx * t.gx;
            // A column beyond the radius gets the empty range 0 to 0. Otherwise both ends move
            // inwards: with row offsets -1.2, -0.2 and 0.8 the squares are 1.44, 0.04 and 0.64;
            // for r2 = 1.69 and a column square of 0.49 the first sums to 1.93 and is dropped, the
            // last to 1.13 and stays, so the range is 1 to 3.
            int a = 0, b = rows;
            if (d >= t.r2)
                b = 0;
            while (a < b && d + dy2[a] >= t.r2)
                ++a;
            while (b > a && d + dy2[b - 1] >= t.r2)
                --b;
            from[c] = a;
            to[c] = b;
        }
    }
};

template <class Visit> void DepthTaps::each(Visit visit) const
{
    if (!offsets.made)
    {
        each_apart(visit);
        return;
    }
    const TapOffsets& o = offsets;
    for (int c = 0, columns = i1 - i0 + 1; c < columns; ++c)
    {
        // The pointer is moved to the first row of the box, so k counts from 0 here as it does in
        // the offsets' arrays.
        const float* row = depths[ix + i0 + c] + (iy + j0);
        const double dx2 = o.dx2[c], base = o.base[c];
        for (int k = o.from[c]; k < o.to[c]; ++k)
            if (!visit(row[k] > base + o.dyg[k], dx2 + o.dy2[k]))
                return;
    }
}

/// A batch of taps weighed at once.
constexpr int kBatch = 16;

/// The lit taps' weights into S and every tap's into T, added in the taps'
/// order, weighed in batches (Weights).
void SumWeights(const DepthTaps& taps, double r, float& S, float& T)
{
    double d2s[kBatch];
    bool lits[kBatch];
    float wts[kBatch];
    int n = 0;
    const auto sum = [&]
    {
        Weights(d2s, n, r, wts);
        for (int k = 0; k < n; ++k)
        {
            if (lits[k])
                S += wts[k];
            T += wts[k];
        }
        n = 0;
    };
    taps.each(
        [&](bool lit, double d2)
        {
            d2s[n] = d2;
            lits[n] = lit;
            if (++n == kBatch)
                sum();
            return true;
        });
    // Weighs what is left of the last batch; with nothing left, n is 0 and the call adds nothing.
    sum();
}

/// 1 when every tap within the radius is lit, -1 when none is, 0 when they
/// differ or the radius is below kMiddleInHalf. Then the lit taps' weighted
/// sum is the whole one or 0 whatever the weights (the same additions in the
/// same order), and the tap within half the radius keeps the whole one above
/// 0.
int WholeTaps(const DepthTaps& taps)
{
    // At r2 = 2.4 the radius is about 1.55 and half of it squared is 0.6, more than the 0.5 that
    // the nearest tap can be away. That tap then weighs at least 0.5. As r is the range plus 0.3,
    // the shortcut starts at a range of about 1.25. The negated test also turns away a radius that
    // is not a number.
    if (!(taps.r2 >= kMiddleInHalf))
        return 0;
    bool lit = false, shadowed = false;
    taps.each(
        [&](bool tapLit, double)
        {
            (tapLit ? lit : shadowed) = true;
            return !(lit && shadowed);
        });
    // The two flags are equal when both kinds were met, and also when no tap was visited; neither
    // case gives a whole answer.
    return lit == shadowed ? 0 : lit ? 1 : -1;
}

/// The bounds of the squares under the last taps' box a thread asked, of
/// the map whose squares' serial it names: most look-ups fall in the pixel
/// of the one before, whose box is the same.
struct SquaresMemo
{
    // Names the map by serial and not by address, because a new map may be allocated where a freed
    // one lay.
    uint64_t serial;
    int x0, y0, x1, y1;
    float low, high;
};
// Starts zeroed for each thread. Serial 0 matches no map that has squares, as the serials handed
// out begin at 1, so the first lookup always fills the memo.
__attribute__((tls_model("initial-exec"))) thread_local SquaresMemo tSquares;

/// WholeTaps from the map's squares, without visiting a tap: 1 when every
/// square under the taps' box lies behind the point's plane at every tap, -1
/// when every one lies in front of it or at it, 0 when neither is sure. Each
/// tap's plane depth is rounded from its offsets as DepthTaps rounds it,
/// which never decreases as an offset moves its way: its extremes over the
/// box are those of the box's corners.
int TileTaps(const ShadowDepthMap& map, const DepthTaps& taps)
{
    // Maps without squares, such as those with an A-buffer, are left undecided here and go on to
    // the slower tests.
    if (!(taps.r2 >= kMiddleInHalf) || map.tile_low.empty())
        return 0;
    const int x0 = taps.ix + taps.i0, x1 = taps.ix + taps.i1;
    const int y0 = taps.iy + taps.j0, y1 = taps.iy + taps.j1;
    const auto plane = [&](int px, int py)
    {
        const double base = taps.z + (px - taps.fx) * taps.gx;
        return base + (py - taps.fy) * taps.gy;
    };
    const double c[4] = {plane(x0, y0), plane(x0, y1), plane(x1, y0), plane(x1, y1)};
    const double nearest = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
    const double farthest = std::max(std::max(c[0], c[1]), std::max(c[2], c[3]));
    SquaresMemo& memo = tSquares;
    if (!(memo.serial == map.serial && memo.x0 == x0 && memo.x1 == x1 && memo.y0 == y0 &&
          memo.y1 == y1))
    {
        float low = std::numeric_limits<float>::infinity(), high = -low;
        const int t = ShadowDepthMap::kTile;
        // The box was clipped to the map, so the indices are not negative and stay within the
        // squares. Whole squares are taken, which may reach past the box; the bounds can then be
        // wider than the taps need. That may turn a sure answer into 0, but never into a wrong
        // one.
        for (int tx = x0 / t; tx <= x1 / t; ++tx)
        {
            const size_t column = size_t(tx) * size_t(map.tile_rows);
            for (int ty = y0 / t; ty <= y1 / t; ++ty)
            {
                low = std::min(low, map.tile_low[column + size_t(ty)]);
                high = std::max(high, map.tile_high[column + size_t(ty)]);
            }
        }
        memo = SquaresMemo{map.serial, x0, y0, x1, y1, low, high};
    }
    const float low = memo.low, high = memo.high;
    // Strictly behind for lit, at or in front for shadowed, as in the test of a single tap. A
    // square with a depth that is not a number has infinite bounds, so neither test can hold for
    // it.
    if (double(low) > farthest)
        return 1;
    if (double(high) <= nearest)
        return -1;
    return 0;
}

/// The squares' serials handed out (ShadowDepthMap::serial).
std::atomic<uint64_t> gNextSquares{0};

/// ShadowDepthMap::depths, in line for the look-ups.
inline const FMatrix& DepthsOf(const ShadowDepthMap& map)
{
    // Exactly one of the two stores must be set. With neither, the matrix pointer read here would
    // be null.
    return map.abuffer ? static_cast<const FMatrix&>(*map.abuffer) : *map.matrix;
}

/// The lookup constants of a view: right, up and back axes and the pixel
/// size on the view window.
struct Frame
{
    Vector3D right, up, back;
    double pw, ph;
};

// `*` between vectors is the cross product and `&` the dot product, so right is up crossed with
// back, and the three axes form a right-handed frame.
Frame FrameOf(const Projector& p)
{
    Frame f;
    f.back = -p.getWorldDir();
    f.up = p.getWorldUp();
    f.right = f.up * f.back;
    f.pw = p.getProjectorInfo().getPixelWidth();
    f.ph = p.getProjectorInfo().getPixelHeight();
    return f;
}

/// The perspective slopes of the receiver plane through P with normal N,
/// referred to pixel W of a view with eye E; false for a plane seen
/// edge-on.
bool PerspectiveSlopes(const Vector3D& P, const Vector3D& N, const Vector3D& W, const Vector3D& E,
                       const Vector3D& right, const Vector3D& up, const Vector3D& back, double pw,
                       double ph, double& gx, double& gy)
{
    // D is the ray from the eye through the pixel and g its component along the normal. A ray
    // lying in the plane gives g = 0 and e = 0, and the test refuses it before the division by g
    // and e; the callers then count the point as lit. The factor k is 1 when W itself lies in the
    // plane.
    const Vector3D D = W - E;
    const double g = D & N;
    const double e = g / (D & back);
    if (!(std::fabs(e) >= 1e-12))
        return false;
    const double k = 1.0 - ((P - W) & N) / g;
    gx = -(k * (N & right) * pw) / e;
    gy = k * (N & up) * ph / e;
    return true;
}
} // namespace

// ---------------------------------------------------------------- depth maps

ShadowDepthMap::ShadowDepthMap() = default;
ShadowDepthMap::~ShadowDepthMap() = default;

// Sets one store only and fills it with the largest finite float. A pixel that no caster covers
// therefore stays behind the receiver's plane and counts as lit.
std::unique_ptr<ShadowDepthMap> ShadowDepthMap::Make(int n, bool abuffer)
{
    auto map = std::make_unique<ShadowDepthMap>();
    if (abuffer)
    {
        map->abuffer = std::make_unique<A_Buffer>(n, n, AbstractImage::RGBAlpha);
        map->abuffer->FillDepth(kEmptyDepth);
    }
    else
    {
        map->matrix = std::make_unique<FMatrix>(n, n);
        *map->matrix = kEmptyDepth;
    }
    return map;
}

FMatrix& ShadowDepthMap::depths()
{
    return abuffer ? static_cast<FMatrix&>(*abuffer) : *matrix;
}

const FMatrix& ShadowDepthMap::depths() const
{
    return DepthsOf(*this);
}

// Matrices are indexed [x][y], so the width of the map is the number of rows and its height the
// number of columns.
int ShadowDepthMap::width() const
{
    return int(depths().getRows());
}

int ShadowDepthMap::height() const
{
    return int(depths().getCols());
}

// Must run after the last depth is written and before the map is published: lookups read the
// squares without a lock and would trust bounds that no longer fit. The old squares are dropped
// first, so every early return leaves a map that TileTaps declines to decide.
void ShadowDepthMap::bound_tiles()
{
    tile_low.clear();
    tile_high.clear();
    tile_rows = 0;
    serial = 0;
    if (!matrix || abuffer)
        return;
    const int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    // Rounds up so that a partial square at the edge is counted too: were kTile 8, a height of 20
    // would give 27 / 8 = 3 rows of squares.
    tile_rows = (h + kTile - 1) / kTile;
    const size_t tiles = size_t((w + kTile - 1) / kTile) * size_t(tile_rows);
    tile_low.assign(tiles, std::numeric_limits<float>::infinity());
    tile_high.assign(tiles, -std::numeric_limits<float>::infinity());
    for (int x = 0; x < w; ++x)
    {
        const float* column = (*matrix)[x];
        float* low = &tile_low[size_t(x / kTile) * size_t(tile_rows)];
        float* high = &tile_high[size_t(x / kTile) * size_t(tile_rows)];
        for (int y = 0; y < h; ++y)
        {
            const float d = column[y];
            float& l = low[y / kTile];
            float& u = high[y / kTile];
            // A depth that is not a number leaves its square undecided.
            l = std::isnan(d) ? -std::numeric_limits<float>::infinity() : std::min(l, d);
            u = std::isnan(d) ? std::numeric_limits<float>::infinity() : std::max(u, d);
        }
    }
    // Each bounding takes a fresh serial, which makes any memo of earlier bounds stale. Relaxed
    // order suffices because only the number's uniqueness matters.
    serial = gNextSquares.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Copies the view together with the constants derived from it, so a lookup never mixes a map's
// depths with a later position of the mask's projector. Call it again whenever the map's projector
// is changed.
void ShadowDepthMap::take_frame(const Projector& p)
{
    projector = p;
    const Frame f = FrameOf(p);
    right = f.right;
    up = f.up;
    back = f.back;
    pixel_width = f.pw;
    pixel_height = f.ph;
}

// ---------------------------------------------------------------- the mask

namespace
{
std::atomic<uint64_t> gNextMaskIdentity{1};
}

ShadowMaskCommon::ShadowMaskCommon() : m_identity(gNextMaskIdentity.fetch_add(1))
{
    size(512);
}

ShadowMaskCommon::~ShadowMaskCommon() = default;

int ShadowMaskCommon::size() const
{
    return m_projector.get_resolution().x;
}

// A negative or unchanged size is ignored and keeps the map. Any other size drops it, because its
// depths no longer fit the projector's resolution.
void ShadowMaskCommon::size(int n)
{
    if (n < 0 || n == size())
        return;
    m_projector.set_resolution(GPoint(n, n), true);
    reset();
}

void ShadowMaskCommon::reset()
{
    setDepthMap(nullptr);
}

// Takes ownership; null removes the present map. Once handed over, the map may be read by lookups
// on other threads at any moment, so its depths must not be written any more.
void ShadowMaskCommon::setDepthMap(std::unique_ptr<ShadowDepthMap> map)
{
    // Drawn and handed over whole: its squares are bounded once.
    if (map)
        map->bound_tiles();
    // The old map is freed once no lookup holds it.
    m_map.replace(std::move(map));
}

// Takes ownership of the matrix, which must come from `new`. The map is given the mask's present
// view, so the view the depths were drawn with has to be set beforehand.
void ShadowMaskCommon::setDepthBuffer(FMatrix* matrix)
{
    if (!matrix)
    {
        reset();
        return;
    }
    auto map = std::make_unique<ShadowDepthMap>();
    map->matrix.reset(matrix);
    map->take_frame(m_projector);
    setDepthMap(std::move(map));
}

// The pointer is returned without a read section to hold the map, so it may be used only until the
// map is next replaced.
const FMatrix* ShadowMaskCommon::getDepthBuffer() const
{
    const ShadowDepthMap* map = m_map.get();
    return map ? &map->depths() : nullptr;
}

A_Buffer* ShadowMaskCommon::getABuffer() const
{
    const ShadowDepthMap* map = m_map.get();
    return map ? map->abuffer.get() : nullptr;
}

bool ShadowMaskCommon::has_map() const
{
    return m_map.get() != nullptr;
}

namespace
{
/// The view of the held map, or without one, the mask's own view read
/// against set_view.
bool SeenByShadowMask(const ShadowDepthMap* held, const Projector& own,
                      std::shared_mutex& viewGuard, const Vector3D& P)
{
    // The map's own copy of the view needs no lock, as it does not change after publication.
    if (held)
        return held->projector.clipping_volume().contains(P);
    std::shared_lock<std::shared_mutex> lock(viewGuard);
    return own.clipping_volume().contains(P);
}
} // namespace

bool ShadowMaskCommon::sees(const Vector3D& P) const
{
    const GReadSection reading;
    return SeenByShadowMask(m_map.read(), m_projector, m_view_guard, P);
}

void ShadowMaskCommon::set_view(const CameraParameters_Info& c)
{
    std::unique_lock<std::shared_mutex> lock(m_view_guard);
    m_projector.setCameraInfo(c);
}

void ShadowMaskCommon::take_lookup_constants()
{
    const Frame f = FrameOf(m_projector);
    m_right = f.right;
    m_up = f.up;
    m_back = f.back;
    m_pixel_width = f.pw;
    m_pixel_height = f.ph;
}

// ---------------------------------------------------------------- lookups

double ShadowMaskCommon::get_intensity(const Vector3D& P, const Vector3D& N) const
{
    if (!m_use_shadow || RecordingOnThisThread())
        return 1.0;
    // The section must be opened before the map is read and last until the answer is made; it is
    // what keeps a replaced map from being freed under the lookup.
    const GReadSection reading;
    const ShadowDepthMap* held = m_map.read();
    if (!held)
        return 1.0;
    return shadow_intensity(*held, P, N);
}

bool ShadowMaskCommon::get_intensity_if_seen(const Vector3D& P, const Vector3D& N,
                                             double& intensity) const
{
    // The view test and the shadow use the same held map, so a map replaced in between cannot make
    // them contradict each other. When the point is not seen, false is returned and `intensity` is
    // left as it was.
    const GReadSection reading;
    const ShadowDepthMap* held = m_map.read();
    if (!SeenByShadowMask(held, m_projector, m_view_guard, P))
        return false;
    intensity =
        !m_use_shadow || RecordingOnThisThread() || !held ? 1.0 : shadow_intensity(*held, P, N);
    return true;
}

void ShadowMaskCommon::lower_to_intensities_seen(const Vector3D* P, const Vector3D* N, long count,
                                                 double* lowest) const
{
    const GReadSection reading;
    const ShadowDepthMap* held = m_map.read();
    // One section, one map and one reading of the flags serve the whole batch. `lowest` must be
    // filled by the caller, as values only go down: 0.7 with an intensity of 0.4 becomes 0.4, and
    // a later mask answering 0.9 leaves it there. Points outside the view are not touched.
    const bool lit = !m_use_shadow || RecordingOnThisThread() || !held;
    for (long i = 0; i < count; ++i)
        if (SeenByShadowMask(held, m_projector, m_view_guard, P[i]))
            lowest[i] = std::min(lowest[i], lit ? 1.0 : shadow_intensity(*held, P[i], N[i]));
}

float ShadowMaskCommon::sample(const ShadowDepthMap& map, int px, int py, double fx, double fy,
                               double z, double gx, double gy) const
{
    // The depth of the receiver's plane at this pixel, not at the point, so a slanted surface does
    // not shadow its own neighbouring pixels. For an A-buffer it is also scaled by 0.999997: a
    // depth of 1000 is asked at 999.997.
    const double b = z + (px - fx) * gx + (py - fy) * gy;
    if (!map.abuffer)
        return (*map.matrix)[px][py] > b ? 1.0f : 0.0f;
    double depth;
    return map.abuffer->transparencyAA(px, py, 1.0f, b * 0.999997, depth);
}

// Projects the point, finds how the receiver's depth changes from pixel to pixel, and takes the
// weighted share of lit taps. The shortcuts for a plain depth map are tried from the cheapest on:
// the squares' bounds, then a walk that stops at the first disagreement, then the weights. Each
// must give just what the full sum would.
double ShadowMaskCommon::shadow_intensity(const ShadowDepthMap& map, const Vector3D& P,
                                          const Vector3D& N) const
{
    const Projector& prj = map.projector;
    const FMatrix& depths = DepthsOf(map);
    const int w = int(depths.getRows()) - 1, h = int(depths.getCols()) - 1;
    const Vector2D pt = prj.getPoint(P);
    const double x = pt.x, y = pt.y;
    // A point beyond the map counts as lit. Written as a negation, the test also catches
    // coordinates that are not numbers before they are turned into integers.
    if (!(x >= 0 && x <= w && y >= 0 && y <= h))
        return 1.0;
    const int ix = int(x), iy = int(y);
    // Distances are taken to pixel centres: for x = 10.7, fx is 10.2, so pixel 10 lies 0.2 before
    // the point and pixel 11 lies 0.8 after it.
    const double fx = x - 0.5, fy = y - 0.5;
    // The bias brings the point nearer to the light, so that a surface is not shadowed by its own
    // stored depth.
    const double z = prj.getWorldDepth(P) - m_bias;
    // A negative range would sample nothing: the centre tap always counts.
    const double range = m_range > 0.0 ? m_range : 0.0;
    const double r = range + 0.3;

    double gx, gy;
    if (prj.isPerspective())
    {
        if (!PerspectiveSlopes(P, N, prj.pixelToWorld(ix, iy), prj.focusWorldPoint(), map.right,
                               map.up, map.back, map.pixel_width, map.pixel_height, gx, gy))
            return 1.0;
    }
    else
    {
        const double e = N & map.back;
        if (!(std::fabs(e) >= 1e-12))
            return 1.0;
        gx = (N & map.right) * map.pixel_width / e;
        gy = -((N & map.up) * map.pixel_height / e);
    }

    float S = 0.0f, T = 0.0f;
    // Taps are clipped to the map and to the filter radius (beyond it the
    // weight is 0 and the tap adds nothing).
    const int first = int(-range);
    // The casts cut towards 0, so a range of 1.5 still takes taps -1 to 1. Clipping to the map
    // keeps each index valid, and offset 0 is always among them because the point lies on the map.
    const int i0 = std::max(first, -ix), i1 = std::min(int(range), w - ix);
    const int j0 = std::max(first, -iy), j1 = std::min(int(range), h - iy);
    const double r2 = r * r;
    if (!map.abuffer)
    {
        TapOffsets offsets;
        const DepthTaps taps{*map.matrix, ix, iy, fx, fy, z, gx, gy, i0, i1, j0, j1, r2, offsets};
        if (const int whole = TileTaps(map, taps))
            return whole > 0 ? 1.0 : 0.0;
        // Made for the walks that use them: the taps compared, or many
        // weighed.
        const bool many = (i1 - i0 + 1) * (j1 - j0 + 1) > kBatch;
        // A range of 1 has 9 taps and r2 = 1.69, so nothing is prepared and the taps are weighed
        // one by one. A range of 2 has up to 25 taps and r2 = 5.29, so the shared offsets are made
        // first. WholeTaps and SumWeights both walk through them.
        if (many || r2 >= kMiddleInHalf)
            offsets.make(taps);
        if (const int whole = WholeTaps(taps))
            return whole > 0 ? 1.0 : 0.0;
        if (many)
            SumWeights(taps, r, S, T);
        else // a few taps, one by one
            taps.each_apart(
                [&](bool lit, double d2)
                {
                    const float wt = Weight(std::sqrt(d2), r);
                    if (lit)
                        S += wt;
                    T += wt;
                    return true;
                });
    }
    else
        for (int i = i0; i <= i1; ++i)
        {
            // An A-buffer's taps go through `sample` one at a time, with no whole-answer shortcut.
            // Taps beyond the radius weigh 0 and so need no test of their own.
            const int px = ix + i;
            const double dx = px - fx;
            for (int j = j0; j <= j1; ++j)
            {
                const int py = iy + j;
                const double dy = py - fy;
                const float wt = Weight(std::sqrt(dx * dx + dy * dy), r);
                S += sample(map, px, py, fx, fy, z, gx, gy) * wt;
                T += wt;
            }
        }
    // Below a range of about 0.41 no tap need lie within the radius: the
    // pixel under the point answers alone.
    if (!(T > 0.0f))
        return sample(map, ix, iy, fx, fy, z, gx, gy);
    return S / T;
}

// ---------------------------------------------------------------- generation

bool ShadowMaskCommon::init_map(Projector& view, LightSource& light)
{
    take_lookup_constants();
    // In KeepMap mode the present map stays and false is returned. True below means that a map was
    // published, even one whose rendering was interrupted.
    if (!m_use_shadow || m_generate_map == KeepMap)
        return false;
    // The view must follow the light before the camera is read below, or the map would be drawn
    // from the light's former place.
    light_source_changed(light);

    const int n = size();
    if (n <= 0 || n > kMaxMapSize)
        return false;
    // This call may itself move the view, fitting it over the included objects when that lock is
    // on, so the projector of the map is made from its result.
    const CameraParameters_Info camera = getCameraParametersInfo(nullptr);
    const ProjectorInfo info(camera.convert_to_viewport_info(GPoint(n, n)), GPoint(n, n));
    // The new map is built aside; lookups keep the present one meanwhile.
    std::unique_ptr<ShadowDepthMap> map = ShadowDepthMap::Make(n, m_a_buff != 0);
    map->projector.setProjectorInfo(info);
    map->take_frame(map->projector);
    if (map->abuffer)
        map->abuffer->set_projector_info(info, nullptr);

    G3D_Object_List objects;
    get_draw_object_list(objects);

    // The first two call-backs are handed the map still being built, which lookups cannot see yet.
    // The last one comes after publication and carries null, as the map has then been given away.
    MapRendering starts{this, map.get()};
    EvokeCallback(MapRenderingStarts, &starts);
    // The rendering is ended and destroyed in its own block, before the map is published, so
    // nothing draws into a map that lookups may read. The flag is copied out because it goes with
    // the object.
    bool interrupted;
    {
        ShadowDepthRendering rendering(*map, view, objects);
        rendering.set_projector_info(info);
        rendering.separate_main_thread(false);
        rendering.run();
        interrupted = rendering.was_interrupted();
    }
    EvokeCallback(MapRenderingEnds, &starts);
    // An interrupted rendering keeps GenerateOnce, so the next call draws the map again; a
    // complete one switches to KeepMap.
    if (!interrupted && m_generate_map == GenerateOnce)
        m_generate_map = KeepMap;
    // An interrupted rendering leaves its partial map, as it stands.
    setDepthMap(std::move(map));
    MapRendering rendered{this, nullptr};
    EvokeCallback(MapRendered, &rendered);
    return true;
}

ShadowDepthRendering::ShadowDepthRendering(ShadowDepthMap& map, Projector& view,
                                           const G3D_Object_List& objects)
    : m_map(map), m_view(view), m_objects(objects),
      m_shaders(std::make_unique<ShadowPassShaders>(objects, !map.abuffer))
{
}

ShadowDepthRendering::~ShadowDepthRendering() = default;

namespace
{
bool InterruptedByKeyInShadowMaskCommon(GRenderer&, void*)
{
    return GTools::InterruptedByKeyAtPace();
}
} // namespace

// The evaluator, the input and output and the antialiasing are chosen together by which store the
// map has. `render_strip` chooses its renderer type by the same test, so the two have to be
// changed together.
GRenderer* ShadowDepthRendering::create_renderer()
{
    auto* r = new GFilledPolygonRenderer;
    r->set_renderer_type(GFilledPolygonRenderer::PerVertex);
    if (m_map.abuffer)
        r->setEvaluator(new OpacityShadowEvaluator, true);
    else
        r->setEvaluator(new ShadowsEvaluator, true);
    if (m_map.abuffer)
    {
        r->setIO(new GRendererABufferInputOutput(*m_map.abuffer), true);
        r->set_antialiasing_scheme(1);
    }
    else
    {
        r->setIO(new GRendererFMatrixInputOutput(*m_map.matrix), true);
        r->set_antialiasing_scheme(0);
    }
    return r;
}

void ShadowDepthRendering::set_interrupt_function(GRenderer& renderer)
{
    renderer.setInterruptFunc(&InterruptedByKeyInShadowMaskCommon, nullptr);
}

// Paired with `finalize_main_thread`, which sets the rendering type back to 0 and deletes the
// A-buffer's caches. The caches must exist before a strip is drawn, since `render_strip` flushes
// them.
void ShadowDepthRendering::prepare_main_thread()
{
    RenderingProgress::RI_TypeOf_Rendering = 2;
    if (m_map.abuffer)
        m_map.abuffer->initCaches();
}

void ShadowDepthRendering::finalize_main_thread()
{
    // A strip may have been stopped after its last own check, so every renderer is asked once
    // more. This is done before the base class finalizes.
    const TGCollection<GRenderer>& renderers = get_renderers();
    for (long i = 0; i < renderers.getCount(); ++i)
        if (GRenderer* r = renderers.at(i); r && r->interrupted())
            m_interrupted = true;
    GForkRendering::finalize_main_thread();
    RenderingProgress::RI_TypeOf_Rendering = 0;
    if (m_map.abuffer)
        m_map.abuffer->deleteCaches();
}

// Draws all the casters into one strip. An interruption is looked for before each object and once
// at the end; it leaves the strip partly drawn and its A-buffer caches unflushed.
void ShadowDepthRendering::render_strip(GRenderer& renderer)
{
    const RendererType type =
        m_map.abuffer ? RendererType::SoftwarePixel : RendererType::SoftwareVertex;
    for (long i = 0; i < m_objects.getCount(); ++i)
    {
        if (renderer.interrupted())
        {
            m_interrupted = true;
            return;
        }
        if (G3D_Object* o = m_objects.at(i))
            o->do_draw(renderer, type, G3D_Object::dfHidden);
    }
    if (renderer.interrupted())
    {
        m_interrupted = true;
        return;
    }
    if (m_map.abuffer)
    {
        const ProjectorInfo& strip = renderer.getProjectorInfo();
        // Flushes only this strip's own columns, both ends included: an origin of 128 with a width
        // of 64 gives 128 to 191.
        const long x0 = strip.getResolutionOrigin().x;
        m_map.abuffer->flushCaches(x0, x0 + strip.getXResolution() - 1);
    }
}

// ---------------------------------------------------------------- exclusions

void ShadowMaskCommon::ExcludeTypeOfObject(const GMetaClass& meta)
{
    // Only the address is kept, so the meta class must live as long as the program uses the set. A
    // mask that has already worked out its default exclusions does not take up a type added later.
    ExcludedTypes& e = Excluded();
    std::lock_guard<std::mutex> guard(e.lock);
    e.types.insert(&meta);
}

bool ShadowMaskCommon::IsTypeExcluded(const GMetaClass& meta)
{
    ExcludedTypes& e = Excluded();
    std::lock_guard<std::mutex> guard(e.lock);
    for (const GMetaClass* m : e.types)
        if (meta.isKindOf(*m))
            return true;
    return false;
}

// The plain G3D_Object class counts only by exact match, while the named classes count with all
// that derive from them. Any other class derived from G3D_Object casts no shadow here.
bool ShadowMaskCommon::IsShadowCaster(const G3D_Object& object)
{
    const GMetaClass* meta = object.getMetaClass();
    if (!meta)
        return false;
    if (*meta == G3D_Object::gMetaClass_)
        return true;
    for (const char* name :
         {"RenderableObject", "Forester", "AbstractLineOnMesh", "Cumulonimbus", "PyPlantObject"})
        if (KindOfInShadowMaskCommon(object, name))
            return true;
    return false;
}

void ShadowMaskCommon::RemoveDeleted(std::vector<TGPointer<G3D_Object>>& set)
{
    // Walks from the end, so erasing an entry does not shift those still to be tested. The
    // decrement sits in the condition because the index is unsigned and could never be below 0.
    for (size_t i = set.size(); i-- > 0;)
        if (!set[i].get())
            set.erase(set.begin() + long(i));
}

void ShadowMaskCommon::remove_deleted_object()
{
    RemoveDeleted(m_excluded_objects);
}

bool ShadowMaskCommon::isExcludedObject(const G3D_Object* object) const
{
    return InSet(m_excluded_objects, object);
}

void ShadowMaskCommon::set_default_excluded_objects()
{
    m_excluded_objects.clear();
    // Only the emptiness is read under the lock, which is released before the scene is walked:
    // IsTypeExcluded takes the same mutex, and taking a `std::mutex` twice on one thread is not
    // allowed.
    bool any;
    {
        ExcludedTypes& e = Excluded();
        std::lock_guard<std::mutex> guard(e.lock);
        any = !e.types.empty();
    }
    if (any)
        for (Scene_Iterator it(true); it(); ++it)
            if (G3D_Object* o = it.object(); o && IsTypeExcluded(*o->getMetaClass()))
                AddOnce(m_excluded_objects, o);
    m_default_excluded_pending = 0;
}

// The default exclusions are worked out at the first use, from the scene as it then is; an object
// added afterwards is not excluded by its type. Hidden objects come in only when
// `m_draw_hidden_object` is set.
void ShadowMaskCommon::get_draw_object_list(G3D_Object_List& list)
{
    if (m_default_excluded_pending)
        set_default_excluded_objects();
    remove_deleted_object();
    list.remove_all();
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        if (!o || (!o->is_visible() && !m_draw_hidden_object))
            continue;
        if (!isExcludedObject(o) && IsShadowCaster(*o))
            list.insert(o);
    }
}

void ShadowMaskCommon::getExcludedObjects(G3D_Object_List& list)
{
    if (m_default_excluded_pending)
        set_default_excluded_objects();
    remove_deleted_object();
    list.remove_all();
    for (const TGPointer<G3D_Object>& p : m_excluded_objects)
        list.insert(p.get());
}

// Replaces the whole set; nulls and duplicates in the list are dropped. Clearing the pending flag
// keeps the defaults from overwriting this choice at the next use.
void ShadowMaskCommon::setExcludedObjects(const G3D_Object_List& list)
{
    m_excluded_objects.clear();
    for (long i = 0; i < list.getCount(); ++i)
        AddOnce(m_excluded_objects, list.at(i));
    m_default_excluded_pending = 0;
    reverse_excluded(list);
}

// Rebuilds the included set as the scene's complement of the excluded list. It accepts one kind of
// object more than IsShadowCaster does, so the two sets together need not match what is drawn.
void ShadowMaskCommon::reverse_excluded(const G3D_Object_List& excluded)
{
    m_included_objects.clear();
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        if (!o || o->auxiliary() || InList(excluded, o))
            continue;
        if (!IsShadowCaster(*o) && !KindOfInShadowMaskCommon(*o, "ProjectableBrokenLine3D"))
            continue;
        if (KindOfInShadowMaskCommon(*o, "RenderableMesh"))
        {
            // A mesh is left out as soon as one of its direct children is a line on it that is not
            // excluded. If all its lines are excluded, the mesh itself is included.
            bool lineOnIt = false;
            for (long i = 0; i < o->getCount() && !lineOnIt; ++i)
                if (G3D_Object* child = o->at(i))
                    lineOnIt = KindOfInShadowMaskCommon(*child, "BrokenLineOnMesh") &&
                               !InList(excluded, child);
            if (lineOnIt)
                continue;
        }
        AddOnce(m_included_objects, o);
    }
}

void ShadowMaskCommon::getIncludedObjects(G3D_Object_List& list)
{
    G3D_Object_List excluded;
    getExcludedObjects(excluded);
    reverse_excluded(excluded);
    list.remove_all();
    for (const TGPointer<G3D_Object>& p : m_included_objects)
        if (p.get())
            list.insert(p.get());
}

// Returns false and leaves `box` untouched when nothing is included or the box is flat in some
// direction. A single ground plane of 100 by 100 by 0 therefore does not move the view.
bool ShadowMaskCommon::getBoxOverIncluded(GBasicBox& box)
{
    G3D_Object_List included;
    getIncludedObjects(included);
    GBasicBox B;
    for (long i = 0; i < included.getCount(); ++i)
        if (G3D_Object* o = included.at(i))
            B |= o->get_bounds(o->make_global());
    const Vector3D s = B.size();
    if (!(s.x > 0 && s.y > 0 && s.z > 0))
        return false;
    box = B;
    return true;
}

// ---------------------------------------------------------------- view

void ShadowMaskCommon::setCameraParametersInfo(const CameraParameters_Info& c)
{
    m_projector.setCameraInfo(c);
}

// Not a plain getter: with the lock on, each call fits the view over the included objects again
// before reading it.
CameraParameters_Info ShadowMaskCommon::getCameraParametersInfo(LightSource*)
{
    if (m_lock_on_included)
    {
        GBasicBox box;
        if (getBoxOverIncluded(box))
            look_overall(box);
    }
    return m_projector.getCameraInfo();
}

// Gives the upright direction square to `dir`: for (1, 0, 0) the result is (0, 0, 1). A vertical
// `dir` has no cross product with the z axis, so the x axis stands in, and (0, 0, -1) gives (0, 1,
// 0).
Vector3D ShadowMaskCommon::get_up_vector(const Vector3D& dir)
{
    Vector3D t = dir * Vector3D(0, 0, 1);
    if (t.length() < 1e-12)
        t = Vector3D(1, 0, 0);
    return (t * dir).normalized();
}

void ShadowMaskCommon::look_overall(G3D_Object& object)
{
    look_overall(object.get_deep_bounds(object.make_global()));
}

// Fits the view over the box. A parallel view keeps its direction and is moved and sized; a
// perspective one keeps its eye, turns to the box's centre and changes its angle. The view stays
// as it was if the box is flat in some direction or the eye is too close to frame it.
void ShadowMaskCommon::look_overall(const GBasicBox& B)
{
    const Vector3D bs = B.size();
    if (!(bs.x > 0 && bs.y > 0 && bs.z > 0))
        return;
    Vector3D dir = m_projector.getWorldDir();
    Vector3D up = m_projector.getWorldUp();
    double angle = m_projector.getProjectorInfo().getRasterAngle();
    const bool perspective = m_projector.isPerspective();
    const Vector3D eye = m_projector.focusWorldPoint();
    if (perspective)
    {
        if (B.contains(eye))
            return;
        dir = (B.center() - eye).normalized();
        up = get_up_vector(dir);
    }
    // Takes world points into axes along the view, with the origin at the box's centre and z
    // pointing back to the viewer. The bounds of the eight transformed corners then give the size
    // to be covered.
    const Matrix3D M = Matrix3D::hmtr(dir * up, -dir, B.center()).inversed();
    GBasicBox L;
    for (int k = 0; k < 8; ++k)
        L.add_point(M * Vector3D((k & 1) ? B.opposite().x : B.origin().x,
                                 (k & 2) ? B.opposite().y : B.origin().y,
                                 (k & 4) ? B.opposite().z : B.origin().z));
    // The window is set on the side of the box nearest to the viewer, so the whole box lies beyond
    // it.
    const Vector3D C = B.center() - L.opposite().z * dir;
    const GPoint res = m_projector.get_resolution();
    const Vector3D ls = L.size();
    // Starts from the height and enlarges it when the width would not fit: on a square map, a box
    // 20 wide and 10 high needs s = 20.
    float s = float(ls.y);
    if (res.x * s / res.y < ls.x)
        s = float(ls.x * res.y / res.x);
    // Adds one pixel to the height, half a pixel on either side, so that the box's edges do not
    // fall on the map's border. Very small maps go without it.
    if (res.y > 4)
        s = float(s * (1.0 + 1.0 / res.y));
    if (perspective)
    {
        if (L.contains(M * eye))
            return;
        const double d = (C - eye).length();
        if (d < 1e-12)
            return;
        // The angle under which a window of height s is seen from distance d, which leaves the eye
        // where it was: s = 2 at d = 1 gives 2 * atan(1), a right angle.
        angle = 2.0 * std::atan(s / 2.0 / d);
    }
    set_view(CameraParameters_Info(C, dir, up, s, float(angle)));
}

// A parallel map's name carries its index, a perspective one's does not. `read` gets the index
// back from what follows the last space of the full name, so the format must keep it there.
void ShadowMaskCommon::build_map_name(const char* light_name, int index)
{
    if (m_projector.isPerspective())
        m_map_name = GString(g_h3DModule, 12255u);
    else
        m_map_name = GString::Format(GString(g_h3DModule, 12256u).c_str(), index);
    m_full_name = GString(light_name) + " " + m_map_name;
}

// ---------------------------------------------------------------- call-backs

G_IMPLEMENT_CLASS_CALLBACKS(ShadowMaskCommon)

// ---------------------------------------------------------------- persistence

void ShadowMaskCommon::write_map(opstream& os) const
{
    // Needs a map to be present; `write` calls it only after checking that there is one.
    const ShadowDepthMap* map = m_map.get();
    if (map->abuffer)
        os.writeStreamable(map->abuffer.get());
    else
        map->matrix->write_matrix(os);
}

std::unique_ptr<ShadowDepthMap> ShadowMaskCommon::read_map(ipstream& is, bool abuffer,
                                                           const Projector& projector)
{
    const int n = projector.get_resolution().x;
    auto map = std::make_unique<ShadowDepthMap>();
    if (abuffer)
    {
        // The A-buffer checks its own counts against the stream.
        map->abuffer = std::make_unique<A_Buffer>(0, 0, AbstractImage::RGBAlpha);
        is.readStreamable(map->abuffer.get());
        is.check();
        if (map->abuffer->get_width() != n || map->abuffer->get_height() != n)
            throw InvalidPStream_Exception(
                GString("shadow map: the stored map is not of the mask's size"));
    }
    else
    {
        const uint32_t rows = is.compat_readDWord();
        const uint32_t cols = is.compat_readDWord();
        is.check();
        // The sizes are compared as unsigned values first, because a huge count cast to int could
        // turn negative. They must then equal the projector's resolution, on which the lookups
        // rely.
        if (rows > uint32_t(kMaxMapSize) || cols > uint32_t(kMaxMapSize) || int(rows) != n ||
            int(cols) != n)
            throw InvalidPStream_Exception(
                GString("shadow map: the stored map is not of the mask's size"));
        is.checkCount(uint64_t(rows) * cols, sizeof(float));
        map->matrix = std::make_unique<FMatrix>(int(rows), int(cols));
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c)
                is >> (*map->matrix)[r][c];
        is.check();
    }
    map->take_frame(projector);
    return map;
}

// The order and width of the fields must match `read` exactly; a new field needs a higher version
// there and here.
void ShadowMaskCommon::write(opstream& os)
{
    os.writeByte(3);
    os.writeByte(m_use_shadow);
    os.writeDWord(uint32_t(m_generate_map));
    // Deleted objects are dropped before the count is written, so the count and the pointers that
    // follow agree.
    remove_deleted_object();
    os.writeDWord(uint32_t(m_excluded_objects.size()));
    for (const TGPointer<G3D_Object>& p : m_excluded_objects)
        os.writeStreamablePointer(p.get(), false);
    os.writeByte(m_default_excluded_pending);
    os << m_projector;
    // The map is stored only in KeepMap mode; in the other modes `init_map` draws it anew.
    const bool h = m_generate_map == KeepMap && has_map();
    os.writeByte(h ? 1 : 0);
    os.writeByte(m_a_buff);
    if (h)
        write_map(os);
    os.writeByte(m_draw_hidden_object);
    os.writeDWord(m_lock_on_included);
    os << m_range << m_shadow_length << m_bias;
    os << m_full_name;
}

// Everything is read into locals and checked, and the members are assigned only at the end. A
// stream that fails half way throws and leaves the mask with its former settings and map.
void ShadowMaskCommon::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    if (v > 3)
        throw OldVersionOfClass_Exception(v, "ShadowMaskCommon");
    if (v < 2)
        is.readDWord();
    const uint8_t use = is.readByte();
    int32_t mode = m_generate_map;
    if (v >= 1)
        mode = int32_t(is.readDWord());
    else
    {
        // Version 0 has two bytes in place of the mode: a non-zero first one means GenerateAlways,
        // otherwise the present mode stays. A map stored in that version overrides both with
        // KeepMap further down.
        const uint8_t a = is.readByte();
        is.readByte();
        if (a)
            mode = GenerateAlways;
    }
    const uint32_t n = is.readDWord();
    is.check();
    // Each pointer takes at least one byte, so a count beyond what the stream can hold is refused
    // before the loop.
    is.checkCount(n, 1);
    std::vector<TGPointer<G3D_Object>> excluded;
    for (uint32_t i = 0; i < n; ++i)
        AddOnce(excluded, is.readPointer<G3D_Object>());
    const uint8_t pending = is.readByte();
    if (v == 0)
        is.readByte();
    Projector projector;
    is >> projector;
    const uint8_t h = is.readByte();
    const uint8_t abuff = is.readByte();
    is.check();
    const GPoint res = projector.get_resolution();
    if (res.x < 0 || res.y < 0 || res.x > kMaxMapSize || res.y > kMaxMapSize)
        throw InvalidPStream_Exception(GString("shadow mask: absurd map size"));
    std::unique_ptr<ShadowDepthMap> map;
    if (h)
    {
        if (v == 0)
            mode = KeepMap;
        map = read_map(is, abuff != 0, projector);
    }
    const uint8_t hidden = is.readByte();
    const uint32_t lock = is.readDWord();
    // Versions below 2 do not store these three, so the mask's present values are kept for them.
    double range = m_range, length = m_shadow_length, bias = m_bias;
    if (v >= 2)
        is >> range >> length >> bias;
    GString full;
    if (v >= 3)
        is >> full;
    is.check();

    m_projector = projector;
    m_use_shadow = use ? 1 : 0;
    m_generate_map = mode;
    m_excluded_objects = std::move(excluded);
    m_default_excluded_pending = pending;
    m_a_buff = abuff ? 1 : 0;
    m_draw_hidden_object = hidden ? 1 : 0;
    m_lock_on_included = lock ? 1 : 0;
    m_range = range;
    m_shadow_length = length;
    m_bias = bias;
    // Without a stored map this passes null, which removes the map drawn for the former view.
    setDepthMap(std::move(map));
    m_map_name = GString(g_h3DModule, 12255u);
    m_full_name = m_map_name;
    if (v >= 3)
    {
        m_full_name = full;
        // Takes the index from the end of the full name, its space included: in "Lamp Shadows 2"
        // the last space is at 12 of 14 characters, so " 2" is added to the map's name.
        const int g = full.reverseFind(' ');
        if (!m_projector.isPerspective() && g > 0)
            m_map_name = m_map_name + full.right(full.length() - size_t(g));
    }
}

// ---------------------------------------------------------------- omni faces

OmniShadowMap::OmniShadowMap()
{
    // A right angle of view, which is what one face of a cube needs seen from its centre. Light
    // changes alter only the position, so each face keeps the direction it is given.
    m_projector.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 0), Vector3D(0, 0, 1),
                                                    Vector3D(0, 1, 0), 0.1f, float(M_PI / 2)));
}

OmniShadowMap::~OmniShadowMap() = default;

void OmniShadowMap::write(opstream& os)
{
    os.writeByte(0);
    ShadowMaskCommon::write(os);
}

void OmniShadowMap::read(ipstream& is)
{
    is.readByte();
    ShadowMaskCommon::read(is);
}

void OmniShadowMap::light_source_changed(LightSource& light)
{
    CameraParameters_Info c = m_projector.getCameraInfo();
    const CameraParameters_Info L = light.get_camera_info();
    // The position is that of the window, not of the eye. Setting it one focus distance ahead of
    // the light's focus puts the eye exactly there, so all faces share one centre.
    c.position = L.focus() + c.focus_distance() * c.normal;
    set_view(c);
    // Until this is set, a tap that falls outside the face finds no neighbour and is left out of
    // the average.
    m_siblings = &light.get_shadows();
}

bool OmniShadowMap::init_map(Projector& view, LightSource& light)
{
    if (!m_mutex.lock(300))
        return false;
    GMutexSingleLock held(m_mutex);
    light_source_changed(light);
    return ShadowMaskCommon::init_map(view, light);
}

int OmniShadowMap::get_prj_idx(const Vector3D& Q) const
{
    if (!m_siblings)
        return -1;
    for (long i = 0; i < m_siblings->getCount(); ++i)
    {
        const ShadowMaskCommon* m = m_siblings->at(i);
        if (m && m != this && m->sees(Q))
            return int(i);
    }
    return -1;
}

float OmniShadowMap::sample_in_foreign_prj(const ShadowDepthMap& own, const Vector3D& P,
                                           const Vector3D& N, const Vector3D& Q) const
{
    // A hint of -1 means that no face has been found yet, so the faces are asked in their stored
    // order.
    long hint = -1;
    return sample_in_foreign_prj(own, P, N, Q, hint);
}

float OmniShadowMap::sample_in_foreign_prj(const ShadowDepthMap& own, const Vector3D& P,
                                           const Vector3D& N, const Vector3D& Q, long& hint) const
{
    if (!m_siblings)
        return -1.0f;
    // The other face whose view holds Q, found and sampled in one read of
    // its map. Neighbours of one
    // lookup mostly fall into one face: the face found last is asked first.
    // Faces of a cube share only their borders, so the order changes no
    // answer that matters.
    const long count = m_siblings->getCount();
    // Starts one step early when there is a hint: with hint 3 and six faces the order is 3, 0, 1,
    // 2, 4, 5. The hinted face is skipped when its own turn comes, and a face that answers becomes
    // the new hint. The result -1 means that no other face sees Q.
    for (long n = hint >= 0 ? -1 : 0; n < count; ++n)
    {
        const long k = n < 0 ? hint : n;
        if (n >= 0 && n == hint)
            continue;
        const ShadowMaskCommon* sibling = m_siblings->at(k);
        // A face destroyed elsewhere is passed over.
        if (!sibling || sibling == this)
            continue;
        // Opened afresh for each face, so its map is held only while that face is tested and
        // sampled.
        const GReadSection reading;
        const ShadowDepthMap* held = sibling->m_map.read();
        if (!SeenByShadowMask(held, sibling->m_projector, sibling->m_view_guard, Q))
            continue;
        hint = k;
        // A face without a map counts as lit.
        if (!held)
            return 1.0f;
        const ShadowDepthMap& map = *held;
        const Projector& F = map.projector;
        const Vector2D pt = F.getPoint(P);
        const double fx = pt.x - 0.5, fy = pt.y - 0.5;
        const double z = F.getWorldDepth(P) - m_bias;
        // This face sees Q, but P may project outside it and have negative coordinates. A bare
        // cast would put -0.4 into pixel 0; taking one off gives pixel -1.
        const int xp = pt.x > 0 ? int(pt.x) : int(pt.x) - 1;
        const int yp = pt.y > 0 ? int(pt.y) : int(pt.y) - 1;
        double gx, gy;
        if (!PerspectiveSlopes(P, N, F.pixelToWorld(xp, yp), F.focusWorldPoint(), map.right, map.up,
                               map.back, own.pixel_width, own.pixel_height, gx, gy))
            return 1.0f;
        // A Q on the very border may land one pixel outside, so the pixel is brought back into the
        // map before it is sampled.
        GPoint q = F.getPixel(Q);
        q.x = std::clamp(q.x, 0, map.width() - 1);
        q.y = std::clamp(q.y, 0, map.height() - 1);
        return sample(map, q.x, q.y, fx, fy, z, gx, gy);
    }
    return -1.0f;
}

// Unlike the general lookup, this one also takes taps beyond the map's edge, from the neighbouring
// faces, so that shadows continue across the cube's edges. It has no shortcuts, and the centre tap
// always counts in full.
double OmniShadowMap::shadow_intensity(const ShadowDepthMap& map, const Vector3D& P,
                                       const Vector3D& N) const
{
    const Projector& prj = map.projector;
    const int w = map.width() - 1, h = map.height() - 1;
    const Vector2D pt = prj.getPoint(P);
    // A point slightly outside the face is moved to its edge instead of being counted as lit, so
    // rounding at a border between faces leaves no bright line.
    const double x = std::clamp(pt.x, 0.0, double(w)), y = std::clamp(pt.y, 0.0, double(h));
    const int ix = int(x), iy = int(y);
    const double fx = x - 0.5, fy = y - 0.5;
    const double z = prj.getWorldDepth(P) - m_bias;
    const double range = m_range > 0.0 ? m_range : 0.0;
    const double r = range + 0.3;
    double gx, gy;
    if (!PerspectiveSlopes(P, N, prj.pixelToWorld(ix, iy), prj.focusWorldPoint(), map.right, map.up,
                           map.back, map.pixel_width, map.pixel_height, gx, gy))
        return 1.0;

    // The centre tap has weight 1 whatever its distance, so T starts at 1 and the final division
    // can never be by 0.
    const float c = sample(map, ix, iy, fx, fy, z, gx, gy);
    float S = c, T = 1.0f;
    long hint = -1;
    const int first = int(-range);
    for (int i = first; i <= range; ++i)
    {
        const int px = ix + i;
        const double dx = px - fx;
        for (int j = first; j <= range; ++j)
        {
            if (i == 0 && j == 0)
                continue;
            const int py = iy + j;
            const double dy = py - fy;
            const float wt = Weight(std::sqrt(dx * dx + dy * dy), r);
            if (px >= 0 && px <= w && py >= 0 && py <= h)
            {
                S += sample(map, px, py, fx, fy, z, gx, gy) * wt;
                T += wt;
            }
            else if (c <= 1.0 - 1e-12)
            {
                // Reached only when the centre tap is not fully lit; otherwise the taps beyond the
                // edge are left out and no neighbour is asked. The bias is added back to place Q
                // at the point's true depth, since `sample_in_foreign_prj` takes the bias off in
                // the other face's own depth.
                const Vector3D Q = prj.fromZPixelToWorld(GPoint(px, py), z + m_bias);
                const float v = sample_in_foreign_prj(map, P, N, Q, hint);
                // With no face to answer, the tap is left out of both sums, so it neither lightens
                // nor darkens the result.
                if (v < 0.0f)
                    continue;
                S += v * wt;
                T += wt;
            }
        }
    }
    return S / T;
}

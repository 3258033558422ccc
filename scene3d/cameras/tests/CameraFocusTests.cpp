// The depth-of-field filter: its zones and radius, a pass compared with a
// direct computation over whole-picture tables, pictures that must come out
// unchanged, interruption and the filter's record.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/GSUSInfo.h"
#include "image/GTools.h"
#include "render/Z_Buffer.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace scenetest;

namespace
{
RFilterInfo NoInfo()
{
    return RFilterInfo{};
}

// The same seed and size give the same picture again within one build. Depths are whole numbers
// from dmin to dmax, both included.
void FillRandom(Z_Buffer& z, unsigned seed, int dmin, int dmax)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255), depth(dmin, dmax);
    for (long y = 0; y < z.get_height(); ++y)
        for (long x = 0; x < z.get_width(); ++x)
        {
            // Blue drawn first, one a statement: arguments have no order.
            const auto blue = (unsigned char)byte(rng), green = (unsigned char)byte(rng),
                       red = (unsigned char)byte(rng);
            z.SetPixel(x, y, RGB_Color(red, green, blue));
            z.SetDepth(x, y, float(depth(rng)));
        }
}

// Compares colours only, not depths. The size is taken from the first picture, so both must have
// the same one.
bool SamePicture(const Z_Buffer& a, const Z_Buffer& b)
{
    for (long y = 0; y < a.get_height(); ++y)
        for (long x = 0; x < a.get_width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

// The filter's pass computed directly: every pixel spreads onto tables of
// the whole picture in scan order, with kernels built from their formulas.
Z_Buffer Reference(const Z_Buffer& in, const CameraFocusEffectFilter& f)
{
    const long w = in.get_width(), h = in.get_height();
    // The radius rounds half up, so 4.5 gives 5. The upper limit of the filter's own radius is not
    // repeated here, so the reference holds only for powers below it.
    const double P = f.get_EffectPowerCoeff();
    const int R = int(P + 0.5);
    const double D = f.get_destination(), I = f.get_InFocusInterval();
    // Far blur lands only on pixels at this depth or beyond: 200 + 100 + 64 = 364 with the test's
    // settings.
    const double farStart = D + I + f.get_FarInterZone();
    // Three colour sums and one weight sum per pixel; the division waits until every pixel has
    // spread.
    std::vector<double> col(size_t(w * h) * 3, 0.0), wt(size_t(w * h), 0.0);
    // The factor in front does not cancel in the final division, because one pixel gathers from
    // kernels of different sigma and the factor sets their shares.
    const auto gauss = [](int i, int j, double s)
    { return std::exp(-(i * i + j * j) / (2 * s * s)) / (s * std::sqrt(2 * M_PI)); };
    // Adds colour c to each pixel of a square of half-width t, skipping those off the picture or
    // nearer than the threshold.
    const auto spread = [&](long x, long y, int t, double sigma, bool mirrored, double threshold,
                            const RGB_Color& c)
    {
        for (long dy = -t; dy <= t; ++dy)
            for (long dx = -t; dx <= t; ++dx)
            {
                const long tx = x + dx, ty = y + dy;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h || in.GetDepth(tx, ty) < threshold)
                    continue;
                // A mirrored kernel folds offsets beyond the diagonal i + j = t back over it. With
                // t = 3 the offset (3, 2) takes the weight of (1, 0), and the corner (3, 3) that
                // of the centre. The pair is built before the assignment, so both new values come
                // from the old ones.
                int i = int(std::labs(dy)), j = int(std::labs(dx));
                if (mirrored && i + j > t)
                    std::tie(i, j) = std::make_pair(t - j, t - i);
                // A kernel of no width would divide zero by zero, so its single cell weighs 1.
                const double k = t == 0 && sigma == 0 ? 1.0 : gauss(i, j, sigma);
                const size_t p = size_t(ty * w + tx);
                col[3 * p] += k * c.red;
                col[3 * p + 1] += k * c.green;
                col[3 * p + 2] += k * c.blue;
                wt[p] += k;
            }
    };
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
        {
            const double d = in.GetDepth(x, y);
            const RGB_Color c = in.GetPixel(x, y);
            const int zone = f.GetPointLocation(d);
            if (zone == 0)
            {
                // Assigned, not added: a sharp pixel discards whatever earlier pixels spread onto
                // it. Pixels later in the scan can still add to it, so the scan order is part of
                // the result.
                const size_t p = size_t(y * w + x);
                col[3 * p] = c.red, col[3 * p + 1] = c.green, col[3 * p + 2] = c.blue;
                wt[p] = 1;
                continue;
            }
            if (zone == 1 || zone == -1)
            {
                // The radius grows with the distance from the in-focus zone. With power 4, depth
                // 137 gives 4 * 63 / 64 = 3.9375, so t = 4 and sigma = 2.625. The width must not
                // be 0 here.
                const double width = zone == 1 ? f.get_FarInterZone() : f.get_NearInterZone();
                const double r = P * f.GetDistance(d) / width;
                // The pixel's own depth is the threshold, so a transition pixel does not spread
                // onto anything nearer.
                spread(x, y, int(r + 0.5), 2 * r / 3, true, d, c);
            }
            // A threshold of 0 lets near blur spread over every zone, including the sharp one.
            if (zone == -2)
                spread(x, y, R, 2 * P / 3, false, 0.0, c);
            // A far transition pixel spreads a second time, at full radius, but only onto the
            // pixels of the far blur and its border depth.
            if (zone == 2 || zone == 1)
                spread(x, y, R, 2 * P / 3, false, farStart, c);
        }
    // The copy brings the depths along, and the old colour wherever no weight was gathered.
    Z_Buffer out(in);
    const auto byte = [](double v) { return (unsigned char)std::clamp(std::lround(v), 0L, 255L); };
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
        {
            const size_t p = size_t(y * w + x);
            if (wt[p] > 0)
                out.SetPixel(x, y,
                             RGB_Color(byte(col[3 * p] / wt[p]), byte(col[3 * p + 1] / wt[p]),
                                       byte(col[3 * p + 2] / wt[p])));
        }
    return out;
}

// The largest difference in any one channel over the picture; both pictures must have the same
// size.
int MaxChannelDifference(const Z_Buffer& a, const Z_Buffer& b)
{
    int m = 0;
    for (long y = 0; y < a.get_height(); ++y)
        for (long x = 0; x < a.get_width(); ++x)
        {
            const RGB_Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            m = std::max({m, std::abs(p.red - q.red), std::abs(p.green - q.green),
                          std::abs(p.blue - q.blue)});
        }
    return m;
}

// Zones at D = 200, I = 100, N = F = 64, M = 1000; with power 4 every
// transition radius of a whole depth is a multiple of 1/16 pixel.
void Configure(CameraFocusEffectFilter& f, double power)
{
    f.set_destination(200);
    f.set_InFocusInterval(100);
    f.set_NearInterZone(64);
    f.set_FarInterZone(64);
    f.set_MaxDistance(1000);
    f.set_EffectPowerCoeff(power);
}
} // namespace

TEST(CameraFocusFilter, ZonesRadiusAndStoredValues)
{
    CameraFocusEffectFilter f;
    // The defaults have to be read before Configure replaces them.
    EXPECT_EQ(f.get_InFocusInterval(), 1000);
    EXPECT_EQ(f.get_MaxDistance(), 10000000);
    EXPECT_EQ(f.get_priority_class(), GRenderingFilter::NormalClass);
    Configure(f, 4);
    // Both borders of the sharp zone count as transition: 200 is zone -1 and 300 is zone 1. On the
    // near side 200 - 64 = 136 is already full blur, while on the far side 300 + 64 = 364 is still
    // transition. Past the maximum of 1000 a point counts as in focus. The distance is nonzero
    // only within a transition, as 200 - 137 = 63.
    const struct
    {
        double depth;
        int zone;
        double distance;
    } zones[] = {{136, -2, 0}, {137, -1, 63}, {200, -1, 0}, {250, 0, 0},  {300, 1, 0},
                 {364, 1, 64}, {365, 2, 0},   {1000, 2, 0}, {1001, 0, 0}, {-5, -2, 0}};
    for (const auto& c : zones)
    {
        EXPECT_EQ(f.GetPointLocation(c.depth), c.zone) << c.depth;
        EXPECT_EQ(f.GetDistance(c.depth), c.distance) << c.depth;
    }
    f.m_ignoreMaxDistance = 1;
    EXPECT_EQ(f.GetPointLocation(1001), 2);

    // Halves round up and the result stays within 0 to 127. A power of 1e300 does not fit an int,
    // so it must be limited before the conversion.
    const struct
    {
        double power;
        int radius;
    } radii[] = {{4, 4}, {4.5, 5}, {4.49, 4}, {0.4, 0}, {-3, 0}, {200, 127}, {1e300, 127}};
    for (const auto& c : radii)
    {
        f.set_EffectPowerCoeff(c.power);
        EXPECT_EQ(f.GetRadius(), c.radius) << c.power;
    }
    f.set_InFocusInterval(-5);
    EXPECT_EQ(f.get_InFocusInterval(), 0);
    // A power of 0 is stored as a tiny positive number, so a sigma derived from it is not zero.
    f.set_EffectPowerCoeff(0);
    EXPECT_EQ(f.get_EffectPowerCoeff(), 1e-6);
}

// Every zone at once, against the direct computation: a picture taller than
// the window, and one of 5 rows under a window of 21.
TEST(CameraFocusFilter, PassMatchesDirectComputation)
{
    // The window is 2R + 1 rows: 9 for power 4, 21 for power 10 and 7 for power 3, the last over a
    // single row.
    const struct
    {
        long w, h;
        double power;
        int ignore;
    } cases[] = {{40, 30, 4, 0}, {40, 30, 4, 1}, {37, 5, 10, 0}, {6, 1, 3, 0}};
    for (const auto& c : cases)
    {
        CameraFocusEffectFilter f;
        Configure(f, c.power);
        f.m_ignoreMaxDistance = c.ignore;
        Z_Buffer z(c.w, c.h);
        // The seed comes from the size, so the two 40 x 30 cases use the same picture and differ
        // only in the ignore flag. Depths from 100 to 1100 reach from full near blur to beyond the
        // maximum.
        FillRandom(z, unsigned(c.w * 7 + c.h), 100, 1100);
        const Z_Buffer before(z);
        // Computed ahead of the pass, which overwrites z in place.
        const Z_Buffer expected = Reference(z, f);
        f.postprocess(z, NoInfo());
        EXPECT_EQ(f.m_width, c.w);
        EXPECT_EQ(f.m_height, c.h);
        // One step per channel is allowed, enough for a sum near a half that rounds the other way.
        EXPECT_LE(MaxChannelDifference(z, expected), 1) << c.w << " x " << c.h;
        // Without this, a filter and a reference that both did nothing would pass.
        EXPECT_FALSE(SamePicture(z, before));
    }
}

// Pictures the pass must leave as they are: all in focus, all beyond the
// maximum distance, or switched off; beyond the maximum with the ignore
// flag it blurs.
TEST(CameraFocusFilter, UnchangedPictures)
{
    // The sharp case stops short of 200 and 300, which already belong to the transitions. The
    // switched-off case has depths in the blur zones, so only the switch can keep it unchanged.
    const struct
    {
        int dmin, dmax, ignore, off;
        bool unchanged;
    } cases[] = {{201, 299, 0, 0, true},
                 {1001, 5000, 0, 0, true},
                 {1001, 5000, 1, 0, false},
                 {100, 1100, 0, 1, true}};
    for (const auto& c : cases)
    {
        CameraFocusEffectFilter f;
        Configure(f, 4);
        f.m_ignoreMaxDistance = c.ignore;
        f.turn_off(c.off);
        Z_Buffer z(30, 20);
        FillRandom(z, 5, c.dmin, c.dmax);
        const Z_Buffer before(z);
        f.postprocess(z, NoInfo());
        EXPECT_EQ(SamePicture(z, before), c.unchanged) << c.dmin << " " << c.ignore;
    }
}

// Pixels on the borders of the in-focus zone, with zones of width 0, get
// kernels of no width: one colour all over must stay that colour.
TEST(CameraFocusFilter, ZoneBordersAndZeroWidthsStayFinite)
{
    for (double zoneWidth : {0.0, 64.0})
    {
        CameraFocusEffectFilter f;
        Configure(f, 10);
        f.set_NearInterZone(zoneWidth);
        f.set_FarInterZone(zoneWidth);
        Z_Buffer z(25, 12);
        const RGB_Color colour(100, 150, 200);
        for (long y = 0; y < 12; ++y)
            for (long x = 0; x < 25; ++x)
            {
                z.SetPixel(x, y, colour);
                // At width 64 both depths lie at distance 0, so radius and sigma are 0 and an
                // unguarded Gaussian would yield no number. A width of 0 would also be a zero
                // divisor in the radius.
                z.SetDepth(x, y, (x + y) % 2 ? 200.0f : 300.0f);
            }
        f.postprocess(z, NoInfo());
        for (long y = 0; y < 12; ++y)
            for (long x = 0; x < 25; ++x)
                ASSERT_EQ(z.GetPixel(x, y), colour) << x << "," << y << " width " << zoneWidth;
    }
}

// A far-blur pixel does not reach a nearer in-focus one; a near-blur pixel
// later in the scan does.
TEST(CameraFocusFilter, FarBlurDoesNotBleedForward)
{
    // Depth 800 puts the neighbours in the far blur, 120 in the near blur; the centre at 250 is in
    // focus in both rounds.
    for (float neighbourDepth : {800.0f, 120.0f})
    {
        CameraFocusEffectFilter f;
        Configure(f, 4);
        Z_Buffer z(9, 9);
        z.FillBuffer(RGB_Color(0, 0, 0), neighbourDepth);
        z.SetDepth(4, 4, 250);
        z.SetPixel(4, 4, RGB_Color(200, 200, 200));
        for (long x = 0; x < 9; ++x)
        {
            // The green row lies just below the centre, so it is scanned after the centre's own
            // colour has been set.
            z.SetPixel(x, 5, RGB_Color(0, 255, 0));
        }
        f.postprocess(z, NoInfo());
        const RGB_Color centre = z.GetPixel(4, 4);
        // The centre lies nearer than 364, so far blur cannot land on it and it stays exact. Near
        // blur has no such bound: black neighbours dim all channels alike, and only the green row
        // adds to one of them, which lifts green above red.
        if (neighbourDepth > 300)
            EXPECT_EQ(centre, RGB_Color(200, 200, 200));
        else
            EXPECT_GT(centre.green, centre.red);
    }
}

TEST(CameraFocusFilter, InterruptedPassLeavesUnwrittenRows)
{
    CameraFocusEffectFilter f;
    Configure(f, 4);
    Z_Buffer z(20, 15);
    FillRandom(z, 9, 400, 900); // all in the far blur zone
    const Z_Buffer before(z);
    // The request is made before the pass starts, so not even the first row may be written.
    GTools::Interrupt();
    f.postprocess(z, NoInfo());
    // The flag is shared by the whole program; left set, it would also stop the second pass below
    // and later tests.
    GTools::ResetInterrupt();
    EXPECT_TRUE(SamePicture(z, before));
    // The same picture does change once the flag is cleared, which shows that the interruption had
    // kept it.
    f.postprocess(z, NoInfo());
    EXPECT_FALSE(SamePicture(z, before));
}

TEST(CameraFocusFilter, RecordAndTracks)
{
    CameraFocusEffectFilter f;
    Configure(f, 6.5);
    f.m_ignoreMaxDistance = 1;
    f.turn_off(1);
    auto& tracks = f.track_list();
    ASSERT_EQ(tracks.getCount(), 6);
    // Keys on the power and far-zone tracks move the values they animate.
    GAnimationTrack* power = nullptr;
    // The tracks are looked up by name, so the test does not depend on their order in the list.
    GAnimationTrack* farZone = nullptr;
    for (long i = 0; i < tracks.getCount(); ++i)
    {
        const std::string name = tracks.at(i)->getTrackNameForTypeInfo_();
        if (name == "CameraFocusEffectFilter_m_EffectPowerCoeff_track")
            power = tracks.at(i);
        if (name == "CameraFocusEffectFilter_m_FarIntermediateZone_track")
            farZone = tracks.at(i);
    }
    ASSERT_TRUE(power && farZone);
    // Between the keys 2 at frame 0 and 12 at frame 10, frame 5 gives 7. The far zone has a single
    // key, whose 30 holds at later frames too.
    power->insert_key(new GDoubleAnimatableParameter(0, 2));
    power->insert_key(new GDoubleAnimatableParameter(10, 12));
    farZone->insert_key(new GSUSDoubleAnimatableParameter(0, 30));
    f.go_to_frame(5, GAnimationTrack::first_field);
    EXPECT_DOUBLE_EQ(f.get_EffectPowerCoeff(), 7);
    EXPECT_DOUBLE_EQ(f.get_FarInterZone(), 30);

    // Written after the move to frame 5, so the record holds the animated 7 and 30, not the
    // configured 6.5 and 64.
    const std::string bytes = WriteRecord(f);
    CameraFocusEffectFilter* copy = ReadRecord<CameraFocusEffectFilter>(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_destination(), 200);
    EXPECT_EQ(copy->get_InFocusInterval(), 100);
    EXPECT_EQ(copy->get_EffectPowerCoeff(), 7);
    EXPECT_EQ(copy->get_MaxDistance(), 1000);
    EXPECT_EQ(copy->get_NearInterZone(), 64);
    EXPECT_EQ(copy->get_FarInterZone(), 30);
    EXPECT_EQ(copy->m_ignoreMaxDistance, 1);
    EXPECT_EQ(copy->is_turnoff(), 1);
    // Reaching 12 at frame 10 shows that the keys were recorded along with the current values.
    copy->go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_DOUBLE_EQ(copy->get_EffectPowerCoeff(), 12);
    // Only the sizes are compared, because the copy now stands at another frame and its power
    // differs.
    EXPECT_EQ(WriteRecord(*copy).size(), bytes.size());
    GStreamable::destroy(copy);

    // A record cut anywhere is refused without a crash.
    for (size_t n = 0; n + 1 < bytes.size(); n += 7)
    {
        // A null result and a GException both count as refusal; any other exception fails the
        // test. An object that is returned after all is destroyed, so the loop leaks nothing.
        try
        {
            if (auto* cut = ReadRecord<CameraFocusEffectFilter>(bytes.substr(0, n)))
                GStreamable::destroy(cut);
        }
        catch (const GException&)
        {
        }
    }
}

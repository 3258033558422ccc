// Shadow masks rendered from lights: agreement with a ray cast over boxes on
// a plane, the filtered lookup against its formula computed apart, the
// records of every stored version, and maps swapped whole under lookups.
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/ShadowsCollection.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/tests/ShadowScene.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"

#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace scenetest;
using namespace shadowscene;

// Each light is rendered over the same boxes and judged at the same ground points. The floors on
// `checked` matter as much as the ratios: if no point were checked, 0 >= 0.995 * 0 would hold and
// the comparison would pass without having compared anything.
TEST(ShadowMask, ParallelSpotAndPointLightsAgreeWithARayCast)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(3);
    const std::vector<Vector3D> points = GroundPoints(10000, 15, 7);

    PositionalLight parallel(Vector3D(10, 6, 30), GFColor(1, 1, 1), 1.0, true);
    auto* map = static_cast<ShadowMap*>(parallel.shadowMap(0));
    // The parallel light's map gets its view by hand from the light's camera before it is
    // rendered; the spot and the point light below go to Render without this step.
    map->initial_view(parallel.get_camera_info());
    Render(parallel, 0.5);
    ASSERT_TRUE(map->has_map());
    const Agreement ap = CompareWithRayCast(s, parallel, points);
    EXPECT_GT(ap.checked, 8000);
    // The tolerance is a share of the points checked: of 8001 points at least 7961 must agree, so
    // 40 may differ.
    EXPECT_GE(double(ap.agreed), 0.995 * ap.checked) << ap.agreed << " of " << ap.checked;

    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    Render(spot, 0.5);
    const Agreement as = CompareWithRayCast(s, spot, points);
    EXPECT_GT(as.checked, 5000);
    EXPECT_GE(double(as.agreed), 0.995 * as.checked) << as.agreed << " of " << as.checked;

    PositionalLight point(Vector3D(1, 2, 12), GFColor(1, 1, 1), 1.0, false);
    ASSERT_EQ(point.get_shadows().getCount(), 6);
    Render(point, 0.5);
    const Agreement ao = CompareWithRayCast(s, point, points);
    EXPECT_GT(ao.checked, 8000);
    EXPECT_GE(double(ao.agreed), 0.995 * ao.checked) << ao.agreed << " of " << ao.checked;
}

// The scene draws the cubes while the ray cast has SolidBox twins of the same corners. The twins
// go into `s.boxes` and are not inserted into the scene, so the shadows in the maps come from the
// cubes themselves.
TEST(ShadowMask, CubesWithoutShadersCastTheShadowsOfTheirBoxes)
{
    // The cubes cross the faces of the point light's maps, where clipping
    // leaves a triangle of theirs with no corner.
    BoxesScene s({});
    std::vector<SolidBox> solids;
    for (const auto& [lo, hi] : kBoxes)
    {
        auto* cube = new Cube(GBox(GBasicBox(lo, hi)));
        // The case rests on cubes that have no shaders; should a new Cube come with some, the test
        // stops here instead of passing on another drawing path.
        ASSERT_EQ(cube->get_shaders(), nullptr);
        s.scene.insert(cube);
        solids.emplace_back(lo, hi);
    }
    // The pointers are taken in a second loop, once `solids` has its final size. Taken while it
    // was being filled, they would dangle as soon as an `emplace_back` moved the elements to a
    // larger block.
    for (SolidBox& solid : solids)
        s.boxes.push_back(&solid);
    ThreadCount threads(2);
    const std::vector<Vector3D> points = GroundPoints(10000, 15, 7);
    PositionalLight point(Vector3D(1, 2, 12), GFColor(1, 1, 1), 1.0, false);
    Render(point, 0.5);
    const Agreement a = CompareWithRayCast(s, point, points);
    EXPECT_GT(a.checked, 8000);
    EXPECT_GE(double(a.agreed), 0.995 * a.checked) << a.agreed << " of " << a.checked;
}

// Points are strewn within 0.03 of the seams and compared for three filter ranges. Unlike the
// tests above there is no tolerance here: one seam point that disagrees with the ray cast fails
// the test.
TEST(ShadowMask, CubeFaceSeamsOfAPointLightDoNotLeak)
{
    // Light at height 6 over the origin: the seams on the ground are the
    // lines |x| = 6, |y| = 6 and the diagonals beyond them; boxes throw
    // their shadows across a straight and a diagonal seam.
    BoxesScene s({{{4, -1, 0}, {5, 1, 2}}, {{7, 7, 0}, {8, 8, 2}}, {{-1, -5, 0}, {1, -4, 2}}});
    ThreadCount threads(2);
    // From height 6 an edge at height 2 is thrown outwards by 6 / (6 - 2) = 1.5. The edge x = 5
    // lands at 7.5, across the seam x = 6; y = -5 lands at -7.5, across y = -6; and the corner (8,
    // 8) lands at (12, 12), on the diagonal.
    PositionalLight point(Vector3D(0, 0, 6), GFColor(1, 1, 1), 1.0, false);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> along(-14, 14), across(-0.03, 0.03);
    std::vector<Vector3D> points;
    for (int i = 0; i < 6000; ++i)
    {
        const double a = along(rng), d = across(rng);
        // The points are dealt out in turn, 1500 to each of two straight and two diagonal lines.
        // With a = -9 and d = 0.02 the four cases give (6.02, -9), (-9, -5.98), (9.02, 9) and
        // (-8.98, 9). The diagonal is a seam from 6 outwards; nearer points fall inside the face
        // that looks down.
        switch (i % 4)
        {
        case 0:
            points.emplace_back(6 + d, a, 0);
            break;
        case 1:
            points.emplace_back(a, -6 + d, 0);
            break;
        case 2:
            points.emplace_back(std::fabs(a) + d, std::fabs(a), 0);
            break;
        default:
            points.emplace_back(-std::fabs(a) + d, std::fabs(a), 0);
            break;
        }
    }
    for (double range : {0.5, 1.0, 3.0})
    {
        Render(point, range);
        const Agreement a = CompareWithRayCast(s, point, points);
        EXPECT_GT(a.seamChecked, 500) << range;
        // Without some shadowed points on the seams, a map that called everything lit would pass
        // the exact comparison below.
        EXPECT_GT(a.seamShadowed, 30) << range;
        EXPECT_EQ(a.seamAgreed, a.seamChecked) << "range " << range;
    }
}

namespace
{
/// The lookup from the dumped map and projector, written from the formula
/// (each tap's distance the square root of its offsets' squares, a tap
/// beyond the radius weighing 0).
double FormulaLookup(const FMatrix& map, const Projector& prj, double range, double bias,
                     const Vector3D& P, const Vector3D& N)
{
    // `w` and `h` are the last indices, not the counts: a map of 64 rows gives 63. The first index
    // of the map runs along x and the second along y.
    const int w = int(map.getRows()) - 1, h = int(map.getCols()) - 1;
    const Vector2D pt = prj.getPoint(P);
    // A point that projects outside the map is lit, since the map says nothing about it.
    if (pt.x < 0 || pt.x > w || pt.y < 0 || pt.y > h)
        return 1.0;
    // The taps are centred on the pixel that holds the point, while distances are measured between
    // the point and pixel centres; hence the 0.5. For pt.x = 10.7, ix is 10 and fx is 10.2, so
    // taps 9, 10 and 11 lie at -1.2, -0.2 and 0.8.
    const int ix = int(pt.x), iy = int(pt.y);
    const double fx = pt.x - 0.5, fy = pt.y - 0.5;
    // The bias brings the receiver nearer to the light before the comparison, so that a surface
    // stored in the map does not shadow itself through small depth errors.
    const double z = prj.getWorldDepth(P) - bias;
    // The radius reaches a little beyond the range, which keeps the weights from summing to 0. At
    // range 0.5 the single tap is at most 0.707 pixels from the point, inside r = 0.8.
    const double r = range + 0.3;
    const Vector3D back = -prj.getWorldDir(), up = prj.getWorldUp();
    // The cross product of `up` and `back`: up (0, 1, 0) and back (0, 0, 1) give right (1, 0, 0).
    const Vector3D right(up.y * back.z - up.z * back.y, up.z * back.x - up.x * back.z,
                         up.x * back.y - up.y * back.x);
    const double pw = prj.getProjectorInfo().getPixelWidth(),
                 ph = prj.getProjectorInfo().getPixelHeight();
    auto dot = [](const Vector3D& a, const Vector3D& b)
    { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // How much the depth of the receiver's plane changes from one pixel to the next in x and in y.
    // With these each tap is compared with the plane's depth at that tap, so a tilted receiver is
    // not striped by its own slope.
    double gx, gy;
    if (prj.isPerspective())
    {
        const Vector3D W = prj.pixelToWorld(ix, iy);
        const Vector3D D = W - prj.focusWorldPoint();
        const double g = dot(D, N), e = g / dot(D, back);
        // Here the ray through the pixel runs along the receiver's plane. The return has to come
        // before the next lines, which divide by `g` and by `e`.
        if (std::fabs(e) < 1e-12)
            return 1.0;
        const double k = 1 - dot(P - W, N) / g;
        gx = -(k * dot(N, right) * pw) / e;
        gy = k * dot(N, up) * ph / e;
    }
    else
    {
        const double e = dot(N, back);
        if (std::fabs(e) < 1e-12)
            return 1.0;
        // One pixel to the right, the plane's depth changes by the normal's share along `right`
        // over its share along `back`: a normal halfway between the two gives gx = pw. The sign of
        // `gy` is turned because pixel rows grow against `up`.
        gx = dot(N, right) * pw / e;
        gy = -(dot(N, up) * ph / e);
    }
    // The sums are float while positions and distances are double, and the taps are walked column
    // by column. Both belong to the formula: other types or another order would round differently,
    // and the tests compare with ASSERT_EQ.
    float S = 0, T = 0;
    // The cast cuts towards zero, so a range of 0.5 gives one tap, 1.0 gives 3 x 3 and 3.0 gives 7
    // x 7.
    for (int i = int(-range); i <= range; ++i)
        for (int j = int(-range); j <= range; ++j)
        {
            const int px = ix + i, py = iy + j;
            // Taps off the map are left out of both sums, so near the border the answer is the
            // mean of the remaining taps and is not pulled towards light or dark.
            if (px < 0 || px > w || py < 0 || py > h)
                continue;
            const double d = std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
            // The weight falls smoothly from 1 at the point to 0 at the radius. For range 1, r is
            // 1.3: a tap at 0.65 has u = 0.5 and weighs 1 - 0.25 * 2 = 0.5. The clamp holds u at 1
            // beyond the radius, where the cubic would otherwise rise again.
            const double u = std::min(1.0, std::max(0.0, d / r));
            const float wt = float(1 - u * u * (3 - 2 * u));
            const double b = z + (px - fx) * gx + (py - fy) * gy;
            // The comparison is strict: a stored depth equal to the receiver's counts as shadow.
            S += (map[px][py] > b ? 1.0f : 0.0f) * wt;
            T += wt;
        }
    return S / T;
}
} // namespace

// The parallel light takes the formula through its parallel branch and the spot through the
// perspective one. Each light is rendered once; the ranges then change just the filter, over one
// and the same depth map.
TEST(ShadowMask, FilteredLookupEqualsItsFormulaOnTheDumpedMap)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    PositionalLight parallel(Vector3D(10, 6, 30), GFColor(1, 1, 1), 1.0, true);
    static_cast<ShadowMap*>(parallel.shadowMap(0))->initial_view(parallel.get_camera_info());
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-12, 12), n(-1, 1);
    for (LightSource* light :
         {static_cast<LightSource*>(&parallel), static_cast<LightSource*>(&spot)})
    {
        Render(*light, 1.0);
        const ShadowMaskCommon* mask = light->shadowMap(0);
        ASSERT_NE(mask->getDepthBuffer(), nullptr);
        EXPECT_EQ(mask->getProjector().isPerspective(), light == &spot);
        long partial = 0;
        // The wider ranges walk more rows than a lookup keeps at once, the
        // widest more than it weighs at once in a column.
        for (double range : {0.5, 1.0, 3.0, 17.0, 130.0})
        {
            light->shadowMap(0)->set_range(range);
            // At range 130 a lookup can walk up to 261 x 261 = 68121 taps, so that range is tried
            // at 60 points instead of 3000.
            for (int k = 0; k < (range > 100 ? 60 : 3000); ++k)
            {
                // Ground points and points on tilted receivers, drawn from
                // the last coordinate to the first.
                const double z = k % 3 == 0 ? 0.0 : 2 + u(rng) / 6;
                // Each declaration draws its numbers in a fixed order. Drawn inside the
                // constructor call they would come in whatever order the compiler evaluates
                // arguments, and the points would differ between platforms.
                const double y = u(rng), x = u(rng);
                const Vector3D P(x, y, z);
                Vector3D N(0, 0, 1);
                if (k % 3 != 0)
                {
                    const double ny = n(rng), nx = n(rng);
                    // With z fixed at 1 before normalizing, the normal always leans upwards: at nx
                    // = ny = 1 it is about 55 degrees off the vertical.
                    N = Vector3D(nx, ny, 1).normalized();
                }
                const double expected = FormulaLookup(*mask->getDepthBuffer(), mask->getProjector(),
                                                      range, mask->get_bias(), P, N);
                const double got = mask->get_intensity(P, N);
                // The same bits: the same products and sums in the same order.
                ASSERT_EQ(got, expected) << range << " at " << k;
                partial += got > 0 && got < 1;
            }
        }
        EXPECT_GT(partial, 50); // the filter is exercised, not only 0 and 1
    }
}

namespace
{
/// A 64 x 64 map: shadowing depths (5, before the ground at 10) in the
/// columns below `edge`, the largest float beyond, or the other way round.
FMatrix* SteppedDepths(int edge, bool nearFirst)
{
    // Comparing `x < edge` with `nearFirst` swaps the halves: edge 24 shadows columns 0 to 23 when
    // `nearFirst` is true and 24 to 63 when it is false. The step of 0.01 per row makes the depths
    // differ, up to 5.63, yet keeps them well before the ground.
    auto* depths = new FMatrix(64, 64);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            (*depths)[x][y] = (x < edge) == nearFirst ? 5.0f + 0.01f * float(y) : 3.4e38f;
    return depths;
}
} // namespace

TEST(ShadowMask, LookupsInOnePixelOfTwoMapsKeepTheirFormula)
{
    // Two masks of one view whose maps shadow opposite halves, asked by
    // turns at points a few hundredths of a pixel apart (the same pixel and
    // taps' box), then with each map replaced by the other's pattern: every
    // answer is the formula's on the map asked, bit for bit.
    ShadowMaskCommon a, b;
    for (ShadowMaskCommon* mask : {&a, &b})
    {
        // The view is 8 units wide over 64 pixels, so a unit is 8 pixels and a jitter of 0.004 is
        // 0.032 of a pixel.
        mask->size(64);
        mask->setCameraParametersInfo(CameraParameters_Info(Vector3D(0, 0, 10), Vector3D(0, 0, -1),
                                                            Vector3D(0, 1, 0), 8.0f, 0.0f));
        mask->use_shadow(1);
        mask->set_range(3.0);
    }
    std::mt19937 rng(5);
    // The bound of 3.6 keeps the whole window on the map: x = 3.6 falls at pixel (3.6 + 4) * 8 =
    // 60.8, and the outermost tap of range 3 is 60 + 3 = 63, the last column.
    std::uniform_real_distribution<double> u(-3.6, 3.6), jitter(-0.004, 0.004), n(-0.4, 0.4);
    long whole[2] = {0, 0}, partial = 0;
    for (int round = 0; round < 2; ++round)
    {
        // In the first round `a` is shadowed in columns 0 to 23 and `b` in 24 to 63; in the second
        // `a` is shadowed in 40 to 63 and `b` in 0 to 39. So both the edge and the dark side of
        // each mask change when its map is replaced.
        a.setDepthBuffer(SteppedDepths(round ? 40 : 24, round == 0));
        b.setDepthBuffer(SteppedDepths(round ? 40 : 24, round != 0));
        for (int cluster = 0; cluster < 400; ++cluster)
        {
            const double y = u(rng), x = u(rng);
            for (int k = 0; k < 6; ++k)
            {
                const double ny = n(rng), nx = n(rng), dy = jitter(rng), dx = jitter(rng);
                const Vector3D P(x + dx, y + dy, 0), N = Vector3D(nx, ny, 1).normalized();
                // Away from the edge the two masks give opposite answers for the same P, so
                // anything remembered from one mask and used for the other shows up at once.
                for (const ShadowMaskCommon* mask : {&a, &b})
                {
                    const double expected =
                        FormulaLookup(*mask->getDepthBuffer(), mask->getProjector(),
                                      mask->get_range(), mask->get_bias(), P, N);
                    const double got = mask->get_intensity(P, N);
                    ASSERT_EQ(got, expected) << round << " " << cluster << " " << k;
                    if (got == 0 || got == 1)
                        ++whole[int(got)];
                    else
                        ++partial;
                }
            }
        }
    }
    // Both whole answers and mixed windows are asked.
    EXPECT_GT(whole[0], 1000);
    // The floors are taken from 2 * 400 * 6 * 2 = 9600 answers in all; they fail if the points
    // drift to one side of the edge or never come near it.
    EXPECT_GT(whole[1], 1000);
    EXPECT_GT(partial, 200);
}

// One small mask is put through the cases where a lookup has little or nothing to go by, then two
// faces of a point light are joined at their border.
TEST(ShadowMask, LookupFaultsAnswerDefinedValues)
{
    // A tiny range samples the centre tap alone (never 0 / 0).
    ShadowMaskCommon mask;
    mask.size(8);
    mask.setCameraParametersInfo(CameraParameters_Info(Vector3D(0, 0, 10), Vector3D(0, 0, -1),
                                                       Vector3D(0, 1, 0), 8.0f, 0.0f));
    mask.use_shadow(1);
    auto* depths = new FMatrix(8, 8);
    *depths = 5.0f; // the receiver at depth 10 is behind: shadowed
    mask.setDepthBuffer(depths);
    for (double range : {0.3, 0.1, 0.0, -2.0})
    {
        mask.set_range(range);
        for (double x : {-3.9, -0.5, 0.01, 1.49, 2.9})
            EXPECT_EQ(mask.get_intensity(Vector3D(x, x / 2, 0), Vector3D(0, 0, 1)), 0.0) << range;
    }
    // Outside the map, seen edge-on, unused or while recording: lit.
    mask.set_range(1.0);
    EXPECT_EQ(mask.get_intensity(Vector3D(5, 0, 0), Vector3D(0, 0, 1)), 1.0);
    EXPECT_EQ(mask.get_intensity(Vector3D(1, 1, 0), Vector3D(1, 0, 0)), 1.0);
    // The flag is static and so shared by all masks. It must be cleared right after the check, or
    // later lookups, those of the following tests included, would answer lit.
    ShadowMaskCommon::ShadowMaskRecording = true;
    EXPECT_EQ(mask.get_intensity(Vector3D(1, 1, 0), Vector3D(0, 0, 1)), 1.0);
    ShadowMaskCommon::ShadowMaskRecording = false;
    mask.use_shadow(0);
    EXPECT_EQ(mask.get_intensity(Vector3D(1, 1, 0), Vector3D(0, 0, 1)), 1.0);

    // An omni face whose neighbouring face has no map counts it as lit.
    PositionalLight point(Vector3D(0, 0, 0), GFColor(1, 1, 1), 1.0, false);
    point.powerOn(false);
    ShadowMaskCommon* down = point.shadowMap(1); // looks along -z
    ShadowMaskCommon* side = point.shadowMap(3); // along +x
    for (ShadowMaskCommon* f : {down, side})
    {
        f->size(16);
        f->use_shadow(1);
        f->set_range(1.5);
        // The faces take their view from the light before they are given depths, since a change of
        // view can drop the map a mask holds.
        f->light_source_changed(point);
    }
    auto* zero = new FMatrix(16, 16);
    *zero = 0.0f;
    // Depth 0 lies before any receiver, so the taps that fall on this face are all shadowed, and
    // any light in the answer must come from beyond its border.
    down->setDepthBuffer(zero);
    // A point under the light at the border towards +x.
    const Vector3D P(0.99, 0.1, -1), N(0, 0, 1);
    const double withoutNeighbour = down->get_intensity(P, N);
    EXPECT_GT(withoutNeighbour, 0.0);
    EXPECT_LT(withoutNeighbour, 1.0);
    auto* zero2 = new FMatrix(16, 16);
    *zero2 = 0.0f;
    // Now both sides of the border are dark. The answer must be exactly 0, which shows that the
    // light seen before came from the neighbour's absent map.
    side->setDepthBuffer(zero2);
    EXPECT_EQ(down->get_intensity(P, N), 0.0);
}

namespace
{
/// Counts the map renderings.
struct RenderingLog
{
    // The callback is registered with `this` as its data, so the destructor must take back the
    // same reason, function and pointer; otherwise a later rendering would count into a dead
    // object.
    RenderingLog()
    {
        ShadowMaskCommon::RegisterCallback(ShadowMaskCommon::MapRenderingStarts, &Noted, this);
    }
    ~RenderingLog()
    {
        ShadowMaskCommon::UnRegisterCallback(ShadowMaskCommon::MapRenderingStarts, &Noted, this);
    }
    static void Noted(GCallBackReason, void*, void* data)
    {
        ++static_cast<RenderingLog*>(data)->renderings;
    }
    int renderings = 0;
};

std::string ShadowMaskBytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    // The length is passed along because the record holds zero bytes, at which a string built from
    // the pointer alone would end.
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// A rendered map is written, read into a new ShadowMap and asked again. Equal answers with no
// rendering counted show that the depths came out of the record.
TEST(ShadowMask, AStoredMapReadsBackWithoutRendering)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    spot.shadowMap(0)->size(64);
    Render(spot, 1.0);
    auto* map = static_cast<ShadowMap*>(spot.shadowMap(0));
    ASSERT_TRUE(map->has_map());
    // Rendering has left the map in KeepMap mode, and it is in this mode that the record carries
    // the depths; the end of the test shows the other case.
    EXPECT_EQ(map->getGenerateMap(), ShadowMaskCommon::KeepMap);
    map->build_map_name("Sun", 2);
    const std::string bytes = ShadowMaskBytes(*map);

    // Created after the first Render, so the count covers just what reading and init_map do.
    RenderingLog log;
    ShadowMap back(&spot, true);
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    ASSERT_TRUE(back.has_map());
    Projector view;
    EXPECT_FALSE(back.init_map(view, spot)); // mode 0 keeps the stored map
    EXPECT_EQ(log.renderings, 0);
    EXPECT_EQ(back.get_full_name(), map->get_full_name());
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int k = 0; k < 500; ++k)
    {
        const double y = u(rng), x = u(rng);
        const Vector3D P(x, y, 0), N(0, 0, 1);
        ASSERT_EQ(back.get_intensity(P, N), map->get_intensity(P, N));
    }
    // Written again, the map goes with it (the last camera is the one the
    // projector gives back, equal to a rounding).
    EXPECT_EQ(ShadowMaskBytes(back).size(), bytes.size());

    // A mode that renders again stores no map.
    map->setGenerateMap(ShadowMaskCommon::GenerateAlways);
    // The depths alone take 64 * 64 * 4 = 16384 bytes; the record without them must be shorter by
    // at least that much.
    EXPECT_LT(ShadowMaskBytes(*map).size() + 64 * 64 * 4, bytes.size() + 1);
}

// A good record is made, its count pair is replaced, and the reader must refuse it before it
// changes anything in the target mask.
TEST(ShadowMask, StoredMapsOfTheWrongSizeOrAbsurdCountsAreRefused)
{
    ShadowMaskCommon mask;
    mask.size(8);
    mask.use_shadow(1);
    mask.setGenerateMap(ShadowMaskCommon::KeepMap);
    auto* stored = new FMatrix(8, 8);
    *stored = 1.0f;
    mask.setDepthBuffer(stored);
    const std::string good = ShadowMaskBytes(mask);
    // The dword count pair of the map follows the two flag bytes after the
    // projector: find the 8, 8 pair and damage it.
    const std::string pair("\x08\x00\x00\x00\x08\x00\x00\x00", 8);
    // The search runs from the end, as the same eight bytes could also stand earlier in the
    // record.
    const size_t at = good.rfind(pair);
    ASSERT_NE(at, std::string::npos);
    for (const std::string& counts : {std::string("\x10\x00\x00\x00\x10\x00\x00\x00", 8),
                                      std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8),
                                      std::string("\x08\x00\x00\x00\x00\x00\x00\x00", 8)})
    {
        std::string bad = good;
        // The replacement is as long as the pair it replaces, so the rest of the record stays in
        // place and the counts are the sole difference.
        bad.replace(at, 8, counts);
        ShadowMaskCommon target;
        target.size(8);
        // A range set beforehand serves as a mark: had the reader stored fields before it checked
        // the counts, the mark would be overwritten.
        target.set_range(1.25);
        impstream is(bad.data(), long(bad.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception);
        EXPECT_FALSE(target.has_map());
        EXPECT_EQ(target.get_range(), 1.25); // nothing taken from the refused record
    }
    // The untouched record is read as a control, so the refusals above can be put down to the
    // counts and not to the way the record was made.
    ShadowMaskCommon target;
    impstream is(good.data(), long(good.size()));
    target.read(is);
    EXPECT_TRUE(target.has_map());
    EXPECT_EQ(is.bytesLeft(), 0);
}

// An object is excluded and then destroyed while the mask still lists it. The mask must forget it:
// the record must match, byte for byte, that of a mask that never had it, and the list must hold
// the living box alone.
TEST(ShadowMask, ADeletedExcludedObjectIsNotWritten)
{
    BoxesScene s(kBoxes);
    ShadowMaskCommon mask;
    G3D_Object_List list;
    auto* doomed = new SolidBox(Vector3D(0, 0, 0), Vector3D(1, 1, 1));
    s.scene.insert(doomed);
    list.insert(doomed);
    list.insert(s.boxes[0]);
    mask.setExcludedObjects(list);
    G3D_Object_List drawn;
    mask.get_draw_object_list(drawn);
    EXPECT_FALSE(drawn.contains(doomed));
    EXPECT_TRUE(drawn.contains(s.boxes[1]));
    GStreamable::destroy(doomed);

    ShadowMaskCommon reference;
    G3D_Object_List one;
    one.insert(s.boxes[0]);
    reference.setExcludedObjects(one);
    EXPECT_EQ(ShadowMaskBytes(mask), ShadowMaskBytes(reference));
    G3D_Object_List excluded;
    mask.getExcludedObjects(excluded);
    ASSERT_EQ(excluded.getCount(), 1);
    EXPECT_EQ(excluded.at(0), s.boxes[0]);
}

namespace
{
/// The fields of a ShadowMaskCommon record of version 3 with no objects and
/// no map.
void WriteMaskRecord(opstream& os, const Projector& p)
{
    os.writeByte(3);
    os.writeByte(1);
    os.writeDWord(2);
    os.writeDWord(0);
    os.writeByte(0);
    os << p;
    os.writeByte(0);
    os.writeByte(0);
    os.writeByte(1);
    os.writeDWord(0);
    // The first number comes back as the range and the string as the full name; the test of the
    // stored versions expects these very values, so they change together.
    os << 0.75 << 5.0 << 0.25;
    os << GString("Spot Shadow");
}
} // namespace

namespace
{
/// A map of version 1, whose unused collection slot holds a pointer to the
/// map itself, or a new object.
class MapOfVersionOne : public ShadowMap
{
public:
    explicit MapOfVersionOne(bool itself) : m_itself(itself) {}
    // The stream is told that this is a plain ShadowMap, so the reader makes one and the test
    // class needs no registration of its own.
    const GMetaClass* getMetaClass() const override { return &ShadowMap::gMetaClass_; }
    void write(opstream& os) override
    {
        os.writeByte(1);
        os.writeStreamablePointer(nullptr, true);
        os.writeStreamablePointer(nullptr, true);
        GRect(0, 0, 16, 16).write_old(os);
        GRect(0, 0, 16, 16).write_old(os);
        os.writeByte(1); // use
        os.writeByte(0);
        os.writeByte(0);
        G3D_Object stray;
        // In the first case the object is already being written, so the stream can refer back to
        // it; in the second a new object is written in full and the reader has to make it.
        os.writeStreamablePointer(m_itself ? static_cast<GStreamable*>(this) : &stray, true);
    }

private:
    bool m_itself;
};
} // namespace

TEST(ShadowMap, AnOldUnusedCollectionIsFreedOnlyWhenItsRecordMadeIt)
{
    // The slot is read and dropped: a reference there (to the map being
    // read, here) leaves its object alone.
    for (bool itself : {false, true})
    {
        SCOPED_TRACE(itself ? "the map itself" : "a new object");
        MapOfVersionOne old(itself);
        ompstream os;
        os.writeStreamablePointer(&old, true);
        impstream is(os.buffer(), os.length());
        std::unique_ptr<ShadowMap> map(is.readPointer<ShadowMap>());
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->use_shadow());
        EXPECT_EQ(map->size(), 16);
        // The reader must also step over the unused slot in full; stopping short would leave
        // whatever follows the map in a file out of place.
        EXPECT_EQ(is.tellg(), os.length());
    }
}

// Records are written by hand field by field, each field under the version that has it, and read
// back. Reading to the exact end shows that no field was missed or taken twice; the values show
// that each landed where it belongs.
TEST(ShadowMap, RecordsOfEveryStoredVersionReadToTheirEnd)
{
    Projector p;
    p.set_resolution(GPoint(32, 32), true);
    const CameraParameters_Info camera(Vector3D(1, 2, 3), Vector3D(0, 0, -1), Vector3D(0, 1, 0),
                                       4.0f, 0.0f);
    p.setCameraInfo(camera);
    struct Case
    {
        int version;
        bool clouds;
    };
    // The versions sit on both sides of the changes in layout: 13 has no clouds mask field and 14
    // does, 19 has the A-buffer flag and 20 does not, 21 is the last of the flat layout, 22 has
    // one byte more than 23.
    for (const Case c : {Case{13, false}, Case{20, false}, Case{21, true}, Case{22, true},
                         Case{23, true}, Case{14, true}, Case{19, false}})
    {
        // One writer serves both KeepRecord and the stream read below, so the two get the same
        // bytes.
        const auto body = [&](opstream& os)
        {
            os.writeByte(uint8_t(c.version));
            if (c.version >= 22)
            {
                // From version 22 on, the fields common to all masks form a record of their own
                // with its own version byte; the older branch below writes them inline.
                WriteMaskRecord(os, p);
                os << camera;
                os.writeByte(c.clouds ? 1 : 0);
                if (c.clouds)
                {
                    os.compat_writeDWord(2);
                    os.compat_writeDWord(3);
                    for (int i = 0; i < 6; ++i)
                        os.writeByte(uint8_t(40 * i));
                }
                os.writeDWord(0);
                if (c.version == 22)
                    os.writeByte(0);
                os.writeStreamablePointer(nullptr, false);
            }
            else
            {
                const int v = c.version;
                if (v >= 15)
                    os.writeDWord(0);
                os.writeByte(1); // use
                os.writeByte(1); // old "always" flag
                os.writeByte(0);
                os.writeDWord(0); // excluded objects
                os.writeByte(1);  // pending
                os.writeByte(0);
                os << p;
                os << camera;    // last camera
                os.writeByte(0); // no map
                if (v >= 20)
                    os.writeByte(0);
                if (v >= 14)
                {
                    os.writeByte(c.clouds ? 1 : 0);
                    if (c.clouds)
                    {
                        os.compat_writeDWord(2);
                        os.compat_writeDWord(3);
                        for (int i = 0; i < 6; ++i)
                            os.writeByte(uint8_t(40 * i));
                    }
                    os.writeDWord(0); // skies
                }
                if (v >= 16)
                    os.writeByte(1); // hidden objects cast shadows
                if (v >= 17)
                    os.writeByte(0);
                if (v >= 18 && v < 20)
                    os.writeByte(1); // A-buffer flag
                if (v >= 19)
                    os.writeStreamablePointer(nullptr, false);
                if (v >= 21)
                    os.writeDWord(1);
            }
        };
        storedfiles::KeepRecord("ShadowMap-v" + std::to_string(c.version) +
                                    (c.clouds ? "-clouds" : ""),
                                "ShadowMap", body);
        ompstream os;
        body(os);
        ShadowMap map;
        impstream is(os.buffer(), os.length());
        ASSERT_NO_THROW(map.read(is)) << c.version;
        EXPECT_EQ(is.bytesLeft(), 0) << c.version;
        EXPECT_TRUE(map.use_shadow()) << c.version;
        EXPECT_EQ(map.size(), 32) << c.version;
        EXPECT_EQ(map.getGenerateMap(), ShadowMaskCommon::GenerateAlways) << c.version;
        EXPECT_EQ(map.clouds_mask() != nullptr, c.clouds) << c.version;
        if (c.clouds)
        {
            // The last of the six bytes, 40 * 5 = 200.
            EXPECT_EQ((*map.clouds_mask())[1][2], 200) << c.version;
        }
        EXPECT_NEAR(map.getProjector().getCameraInfo().position.y, 2.0, 1e-9) << c.version;
        if (c.version >= 22)
        {
            EXPECT_EQ(map.get_range(), 0.75);
            EXPECT_EQ(map.get_full_name(), GString("Spot Shadow"));
        }
        else
        {
            // These three fields are younger than some of the versions tried. Where a record lacks
            // one, the map must answer false: hidden objects begin at 16, the A-buffer flag exists
            // in 18 and 19, and the lock begins at 21.
            EXPECT_EQ(map.draw_hidden_object(), c.version >= 16) << c.version;
            EXPECT_EQ(map.a_buff_flag(), c.version == 19) << c.version;
            EXPECT_EQ(map.get_lock_on_included_objects(), c.version >= 21) << c.version;
        }
        EXPECT_FALSE(map.sky_shadow());
    }
}

TEST(ShadowMap, TheViewFollowsTheLightByItsKind)
{
    // A point light's kind moves the eye without turning; a spot's copies
    // the light's camera; a change below 0.001 keeps the map.
    PositionalLight point(Vector3D(3, 4, 10), GFColor(1, 1, 1), 1.0, false);
    point.powerOn(false);
    ShadowMap map(&point, true);
    map.setCameraParametersInfo(CameraParameters_Info(Vector3D(0, 0, 1), Vector3D(1, 0, 0),
                                                      Vector3D(0, 0, 1), 0.2f, float(M_PI / 3)));
    map.light_source_changed(point);
    const CameraParameters_Info c = map.getProjector().getCameraInfo();
    EXPECT_NEAR((c.focus() - Vector3D(3, 4, 10)).length(), 0, 1e-6);
    EXPECT_NEAR((c.normal - Vector3D(1, 0, 0)).length(), 0, 1e-9);

    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), 1.0f);
    spot.powerOn(false);
    auto* sm = static_cast<ShadowMap*>(spot.shadowMap(0));
    sm->light_source_changed(spot);
    EXPECT_FALSE(
        ShadowMap::CamerasDiffer(sm->getProjector().getCameraInfo(), spot.get_camera_info()));
    // An empty buffer put in by hand stands for a rendered map; whether it is still there
    // afterwards tells if the light's move was taken as a change.
    sm->setDepthBuffer(new FMatrix(sm->size(), sm->size()));
    spot.position = spot.position + Vector3D(0.0004, 0, 0);
    sm->light_source_changed(spot);
    EXPECT_TRUE(sm->has_map());
    spot.position = spot.position + Vector3D(0.1, 0, 0); // relatively 0.004
    sm->light_source_changed(spot);
    EXPECT_FALSE(sm->has_map());
}

// The same view is rendered with one thread and with eight, and all 128 x 128 depths must be equal
// to the bit, so the split into bands may not show in the map.
TEST(ShadowThreads, EightBandsRenderTheSameMapAsOne)
{
    BoxesScene s(kBoxes);
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    spot.shadowMap(0)->size(128);
    FMatrix one;
    {
        ThreadCount threads(1);
        Render(spot, 1.0);
        // The map is copied by value, since the second Render puts another in its place.
        one = *spot.shadowMap(0)->getDepthBuffer();
    }
    ThreadCount threads(8);
    Render(spot, 1.0);
    const FMatrix& eight = *spot.shadowMap(0)->getDepthBuffer();
    long differ = 0;
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y)
            differ += one[x][y] != eight[x][y];
    EXPECT_EQ(differ, 0);
}

TEST(ShadowThreads, LookupsSeeWholeMapsWhileMapsAreSwapped)
{
    // Lookups on four threads while the map is rendered again and again
    // on eight: every answer is one of a complete map (here 0 or 1 with
    // range 0.5), never a torn or freed one.
    BoxesScene s(kBoxes);
    ThreadCount threads(8);
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    ShadowMaskCommon* mask = spot.shadowMap(0);
    mask->size(64);
    Render(spot, 0.5);
    // In KeepMap mode init_map would leave the map as it is, and there would be no swap for the
    // readers to meet.
    mask->setGenerateMap(ShadowMaskCommon::GenerateAlways);
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0}, done{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&, t]
            {
                // Each reader has its own generator, seeded by its number, because std::mt19937
                // must not be shared between threads without a lock.
                std::mt19937 rng{static_cast<unsigned>(t)};
                std::uniform_real_distribution<double> u(-10, 10);
                while (!stop.load())
                {
                    const double y = u(rng), x = u(rng);
                    const double v = mask->get_intensity(Vector3D(x, y, 0), Vector3D(0, 0, 1));
                    // At range 0.5 a lookup weighs a single tap, so S / T is 0 or 1 exactly;
                    // anything in between betrays a mixture of maps.
                    bad += !(v == 0.0 || v == 1.0);
                    ++done;
                }
            });
    Projector view;
    // EXPECT and not ASSERT: a return from here would destroy threads that are still joinable,
    // which ends the program.
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(mask->init_map(view, spot));
    // The readers use locals by reference, so they have to be stopped and joined before the
    // function ends and before the counters are judged.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(done.load(), 0);
}

namespace
{
/// A map whose generation mutex a test can hold.
class HeldMap : public ShadowMap
{
public:
    using ShadowMap::ShadowMap;
    GMutex& mutex() { return m_mutex; }
};
} // namespace

// While this thread holds the map's mutex, another asks for a new map. It must be told false and
// leave the old depths where they are.
TEST(ShadowThreads, AGenerationThatCannotTakeTheMutexKeepsTheMap)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    // The light's own map is taken out and a HeldMap put in, so that Render and init_map work on a
    // map whose mutex the test can reach.
    spot.clear_default_shadows();
    auto* map = new HeldMap(&spot, true);
    spot.get_shadows().insert(map);
    map->size(32);
    Render(spot, 0.5);
    ASSERT_TRUE(map->has_map());
    const FMatrix* before = map->getDepthBuffer();
    map->setGenerateMap(ShadowMaskCommon::GenerateAlways);
    ASSERT_TRUE(map->mutex().lock());
    // Starts as true, so that a false at the end can only have come from init_map.
    bool answer = true;
    std::thread other(
        [&]
        {
            Projector view;
            answer = map->init_map(view, spot);
        });
    // The mutex is released after the join, so init_map has to give up by itself; if it waited for
    // the lock without end, the test would hang here.
    other.join();
    map->mutex().unlock();
    EXPECT_FALSE(answer);
    EXPECT_EQ(map->getDepthBuffer(), before);
    EXPECT_EQ(map->get_intensity(Vector3D(0, 0, 0), Vector3D(0, 0, 1)),
              map->get_intensity(Vector3D(0, 0, 0), Vector3D(0, 0, 1)));
}

// A light is written with its map, its state and two exclusions, one of them destroyed by then,
// and read into another light. Then records of the older versions are read into that same light,
// each replacing what the one before left.
TEST(LightSource, RecordsKeepTheMapsTheStateAndTheLivingExclusions)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(8, -10, 25), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    spot.shadowMap(0)->size(32);
    Render(spot, 1.0);
    auto* doomed = new SolidBox(Vector3D(0, 0, 0), Vector3D(1, 1, 1));
    auto* kept = new G3D_Object;
    s.scene.insert(kept);
    spot.exclude(kept);
    spot.exclude(doomed);
    GStreamable::destroy(doomed);

    // The excluded object goes first, so that the light's record refers to
    // it.
    ompstream os;
    os.writeStreamablePointer(kept, false);
    spot.write(os);
    impstream is(os.buffer(), os.length());
    GStreamable* box = is.readPointer();
    TestSpot back(Vector3D(0, 0, 10), Vector3D(0, 0, 0), 1.0f);
    // Switched off first, so that the light being on afterwards must come from the record.
    back.powerOn(false);
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_TRUE(back.isOn());
    ASSERT_EQ(back.get_shadows().getCount(), 1);
    auto* map = dynamic_cast<ShadowMap*>(back.shadowMap(0));
    ASSERT_NE(map, nullptr);
    // The map has to point to the light that read it, not to the one that wrote it.
    EXPECT_EQ(map->get_light(), &back);
    EXPECT_TRUE(map->has_map());
    const std::vector<G3D_Object*> excluded = back.get_excluded_objects();
    ASSERT_EQ(excluded.size(), 1u);
    // The reference in the light's record must lead to the very object read just before, not to a
    // second copy.
    EXPECT_EQ(static_cast<GStreamable*>(excluded[0]), box);
    GStreamable::destroy(box);

    // Old records: one state byte (versions 0 and 1); a single map pointer
    // and an unused collection (versions 2 to 4).
    for (uint8_t state : {0, 1})
    {
        // In these records the single byte is the whole content: 0 is off, 1 is on, and there are
        // no maps.
        const char bytes[1] = {char(state)};
        impstream old(bytes, 1);
        back.read(old);
        EXPECT_EQ(back.isOn(), state == 1);
        EXPECT_EQ(back.get_shadows().getCount(), 0);
    }
    for (uint8_t v : {2, 3, 4})
    {
        ompstream o;
        o.writeByte(v);
        o.writeByte(1);
        // Stored without a light, so the link checked below must have been made by the reading
        // light.
        ShadowMap stored(nullptr, true);
        o.writeStreamablePointer(&stored, false);
        // The unused collection pointer is written for versions 2 and 3; version 4 has a count in
        // its place.
        if (v <= 3)
            o.writeStreamablePointer(nullptr, false);
        if (v >= 4)
            o.writeDWord(0);
        impstream old(o.buffer(), o.length());
        back.read(old);
        EXPECT_EQ(old.bytesLeft(), 0) << int(v);
        EXPECT_TRUE(back.isOn());
        // Still one map after each of the three records: reading replaces the maps and does not
        // add to them.
        ASSERT_EQ(back.get_shadows().getCount(), 1);
        EXPECT_EQ(static_cast<ShadowMap*>(back.shadowMap(0))->get_light(), &back);
    }
    back.powerOn(false);
}

TEST(ShadowMap, ASkyLetIntoTheMapGivesItsCloudsMask)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    auto* sky = new NewSkyWithClouds(1000.0f, 90.0f);
    s.scene.insert(sky);
    PositionalLight sun(Vector3D(10, 6, 30), GFColor(1, 1, 1), 1.0, true);
    sun.powerOn(false);
    auto* map = static_cast<ShadowMap*>(sun.shadowMap(0));
    map->size(32);
    map->initial_view(sun.get_camera_info());
    map->use_shadow(1);
    Projector view;
    ASSERT_TRUE(map->init_map(view, sun));
    // Skies are excluded by default: no sky shadow, none stored.
    EXPECT_FALSE(map->sky_shadow());
    EXPECT_EQ(map->clouds_mask(), nullptr);
    G3D_Object_List excluded;
    map->getExcludedObjects(excluded);
    EXPECT_TRUE(excluded.contains(sky));

    // An empty list lifts the default exclusion of skies. GenerateOnce then asks for a new
    // rendering, as the map already made was drawn without the sky.
    map->setExcludedObjects(G3D_Object_List());
    map->setGenerateMap(ShadowMaskCommon::GenerateOnce);
    ASSERT_TRUE(map->init_map(view, sun));
    EXPECT_TRUE(map->sky_shadow());
    ASSERT_NE(map->clouds_mask(), nullptr);
    EXPECT_EQ(map->clouds_mask()->getRows(), 32);

    const std::string bytes = ShadowMaskBytes(*map);
    ShadowMap back(&sun, false);
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    ASSERT_NE(back.clouds_mask(), nullptr);
    EXPECT_EQ(back.clouds_mask()->getCols(), 32);
    // The reloaded map has no sky shadow of its own: written again, no mask.
    EXPECT_FALSE(back.sky_shadow());
    // What is missing is the clouds mask: two counts of 4 bytes and 32 * 32 bytes, 1032 in all.
    EXPECT_EQ(ShadowMaskBytes(back).size() + 8 + 32 * 32, bytes.size());
}

TEST(ShadowMask, AnABufferMapShadowsAndTravelsInItsRecord)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(0, 0, 30), Vector3D(0, 0, 0), float(80 * M_PI / 180));
    spot.powerOn(false);
    ShadowMaskCommon* mask = spot.shadowMap(0);
    mask->size(64);
    // Set before init_map, since the flag decides what the rendering produces.
    mask->a_buff_flag(true);
    mask->set_range(0.5);
    mask->use_shadow(1);
    Projector view;
    ASSERT_TRUE(mask->init_map(view, spot));
    ASSERT_NE(mask->getABuffer(), nullptr);
    // Under the middle of the first box's top (straight below the light)
    // the ground is dark; far from every box it is lit.
    const Vector3D N(0, 0, 1);
    EXPECT_LT(mask->get_intensity(Vector3D(-4.5, 0, 0), N), 0.5);
    EXPECT_GT(mask->get_intensity(Vector3D(10, -10, 0), N), 0.5);

    const std::string bytes = ShadowMaskBytes(*mask);
    // The new map is never told to use an A-buffer, so the one found after reading must come from
    // the record.
    ShadowMap back(&spot, true);
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    ASSERT_NE(back.getABuffer(), nullptr);
    EXPECT_LT(back.get_intensity(Vector3D(-4.5, 0, 0), N), 0.5);
    EXPECT_GT(back.get_intensity(Vector3D(10, -10, 0), N), 0.5);
}

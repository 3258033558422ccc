/*
 * Exercises an A-buffer, which keeps a depth-sorted list of samples per pixel beside a plain
 * colour and depth value, first directly and then through the renderer sink that writes into it.
 * The pixel tests put samples by hand and check list length, order, stored depth and resolved
 * colour. The sink tests send single points, whole maps and rendered polygons down the same path.
 * Depth queries depend on a mode that is class-wide by default but can be overridden per thread,
 * so tests that change it must restore it, and the last test checks that threads don't disturb
 * each other.
 */
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "image/PixelMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace rendertest;

namespace
{
// The largest finite float. Queries return it when nothing is found inside the buffer, and its
// negative for coordinates outside.
constexpr float kFar = 3.4028235e38f;

// Builds a white sample with no depth extent, since the same z is passed for every depth argument.
// The defaults cover the whole pixel with surface 0.
ABV_C* Sample(float z, float opacity, float area = 1.0f, uint32_t mask = ABV_C::FullMask,
              long surf = 0)
{
    return ABV_C::create(nullptr, z, z, opacity, GFColor(1, 1, 1), surf, mask, area, z);
}

/// Restores the class-wide depth mode.
struct ModeGuard
{
    // Read when the guard is constructed, so the guard must be declared before the first mode
    // change. The destructor also runs when a failed ASSERT returns early.
    A_Buffer::DepthMode saved = A_Buffer::getTellDepthMode();
    ~ModeGuard() { A_Buffer::setTellDepthMode(saved); }
};
} // namespace

TEST(ABufferPixels, DepthQueriesInEveryModeAndOutside)
{
    ModeGuard guard;
    A_Buffer a(8, 8);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    // (1,1): half-transparent at 2, opaque at 6. (2,2): two opaque
    // samples covering half the pixel each (complementary masks) at 3 and
    // 4, then an opaque one at 9: the mask closes at the second.
    a.PutABV(1, 1, Sample(2, 0.5f));
    a.PutABV(1, 1, Sample(6, 1.0f));
    // The farthest sample goes in first, so the list has to sort on insertion. The two nearer ones
    // are opaque but cover only half the pixel each, so neither may discard it and the count is 3.
    a.PutABV(2, 2, Sample(9, 1.0f));
    a.PutABV(2, 2, Sample(3, 1.0f, 0.5f, 0x0F0F0F0Fu, 1));
    a.PutABV(2, 2, Sample(4, 1.0f, 0.5f, 0xF0F0F0F0u, 2));
    ASSERT_EQ(A_Buffer::getCount(a.getPixelInfo(2, 2)), 3);

    // At (2,2) the opaque query walks 3, then 4: 0x0F0F0F0F | 0xF0F0F0F0 is 0xFFFFFFFF, so the
    // mask is full at 4 and 9 is not reached. DepthMode(0) gives the nearest sample whatever its
    // opacity. DepthNone ignores the list, yet coordinates outside still give -kFar.
    struct Case
    {
        long x, y;
        A_Buffer::DepthMode mode;
        float expected;
    } const cases[] = {
        {1, 1, A_Buffer::DepthNone, kFar},     {1, 1, A_Buffer::DepthOpaque, 6.0f},
        {1, 1, A_Buffer::DepthVolume, 6.0f},   {1, 1, A_Buffer::DepthMode(0), 2.0f},
        {2, 2, A_Buffer::DepthOpaque, 4.0f},   {5, 5, A_Buffer::DepthOpaque, kFar},
        {5, 5, A_Buffer::DepthMode(0), kFar},  {5, 5, A_Buffer::DepthNone, kFar},
        {-1, 0, A_Buffer::DepthNone, -kFar},   {8, 0, A_Buffer::DepthOpaque, -kFar},
        {0, 8, A_Buffer::DepthMode(0), -kFar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.GetDepth(c.x, c.y, c.mode), c.expected)
            << c.x << "," << c.y << " mode " << int(c.mode);

    // The two-argument query follows the class-wide mode.
    A_Buffer::setTellDepthMode(A_Buffer::DepthNone);
    EXPECT_EQ(a.GetDepth(1, 1), kFar);
    A_Buffer::setTellDepthMode(A_Buffer::DepthOpaque);
    EXPECT_EQ(a.GetDepth(1, 1), 6.0f);
    EXPECT_EQ(a.GetDepth(1, 1, short(1)), 6.0f);
    // A negative short gives 0 even though the pixel is inside and filled, so this result differs
    // from both far values.
    EXPECT_EQ(a.GetDepth(1, 1, short(-1)), 0.0f);
    // A thread's own mode holds for that thread while its scope lives;
    // another thread keeps the class-wide one.
    {
        A_Buffer::ThreadDepthMode first(A_Buffer::DepthFirst);
        EXPECT_EQ(a.GetDepth(1, 1), 2.0f);
        float elsewhere = 0.0f;
        // The join comes before the read of elsewhere, so the two threads never touch it at the
        // same time.
        std::thread([&] { elsewhere = a.GetDepth(1, 1); }).join();
        EXPECT_EQ(elsewhere, 6.0f);
    }
    EXPECT_EQ(a.GetDepth(1, 1), 6.0f);

    // Subsample queries: the first fully opaque sample with that bit.
    int index = -1;
    // The point (1.5, 1.5) falls in pixel (1,1). The half-transparent sample at list position 0 is
    // skipped, so index becomes 1. An empty pixel sets index back to 0.
    EXPECT_EQ(a.GetDepthAA(1.5f, 1.5f, index), 6.0f);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(a.GetDepthAA(-0.5f, 1.0f, index), -kFar);
    EXPECT_EQ(a.GetDepthAA(5.5f, 5.5f, index), kFar);
    EXPECT_EQ(index, 0);
}

TEST(ABufferPixels, OpaquePutsInFrontReplaceTransparentOnesInsert)
{
    A_Buffer a(4, 4);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    // Seven transparent samples at depths 10 to 16 make the list grow past its allocation of 3.
    // The opaque put at 5 then hides them all, and both count and allocation must shrink back.
    for (int i = 0; i < 7; ++i)
        a.PutGFPixel(1, 1, 10.0f + float(i), GFColor(0.1f * float(i), 0, 0), 0.3f);
    ASSERT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 7);
    ASSERT_GT(A_Buffer::getAllocated(a.getPixelInfo(1, 1)), 3);

    a.PutGFPixel(1, 1, 5.0f, GFColor(0, 1, 0), 1.0f);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 1);
    EXPECT_EQ(A_Buffer::getAllocated(a.getPixelInfo(1, 1)), 3);
    EXPECT_EQ(a.GetPixel(1, 1), RGB_Color(0, 255, 0)) << "the pixel is redrawn";
    // Naming the base class reads the single stored depth rather than running the mode-dependent
    // query over the list.
    EXPECT_EQ(a.Z_Buffer::GetDepth(1, 1), 5.0f);

    a.PutGFPixel(1, 1, 2.0f, GFColor(0, 0, 1), 0.5f);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 2) << "transparent: inserted";
    EXPECT_EQ(a.getPixelInfo(1, 1)->elements[0]->depth, 2.0f);

    // An opaque put behind the first element is inserted too.
    a.PutPixel(1, 1, 7.0f, RGB_Color(9, 9, 9));
    // The sample at 7 also lies behind the opaque one at 5, so the check accepts a list that keeps
    // it or drops it. What must hold is that the one at 2 stays first.
    EXPECT_GE(A_Buffer::getCount(a.getPixelInfo(1, 1)), 2);
    EXPECT_EQ(a.getPixelInfo(1, 1)->elements[0]->depth, 2.0f);

    // A transparent RGBA put (alpha byte = transparency) is inserted.
    a.PutRGBAPixel(2, 2, 3.0f, RGBA_Color(255, 0, 0, 0));
    a.PutRGBAPixel(2, 2, 1.0f, RGBA_Color(0, 0, 255, 128));
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(2, 2)), 2);

    // Outside: nothing happens.
    a.PutPixel(4, 0, 1.0f, RGB_Color(1, 1, 1));
    a.PutGFPixel(-1, 0, 1.0f, GFColor(1, 1, 1), 1.0f);
    a.SetPixel(0, 4, RGB_Color(1, 1, 1));
    a.SetDepth(0, -1, 1.0f);
}

TEST(ABufferPixels, SetsAndPointSamples)
{
    A_Buffer a(4, 4);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    a.PutPixel(1, 1, 4.0f, RGB_Color(10, 20, 30));
    a.SetPixel(1, 1, RGB_Color(200, 100, 50));
    const pixelInfo* p = a.getPixelInfo(1, 1);
    ASSERT_EQ(A_Buffer::getCount(p), 1);
    EXPECT_EQ(p->elements[0]->depth, 4.0f) << "recoloured in place";
    EXPECT_EQ(p->elements[0]->opacity, 1.0f);
    EXPECT_EQ(a.GetPixel(1, 1), RGB_Color(200, 100, 50));

    // A list of two is replaced by an opaque sample at the stored depth.
    a.PutGFPixel(2, 2, 6.0f, GFColor(1, 0, 0), 1.0f);
    a.PutGFPixel(2, 2, 3.0f, GFColor(0, 1, 0), 0.5f);
    // Alpha counts as transparency, so 51 gives an opacity of 1 - 51/255 = 0.8. The samples at 3
    // and 6 collapse into one, and reading the pixel back returns the same alpha.
    a.SetRGBAPixel(2, 2, RGBA_Color(0, 0, 255, 51));
    p = a.getPixelInfo(2, 2);
    ASSERT_EQ(A_Buffer::getCount(p), 1);
    EXPECT_NEAR(p->elements[0]->opacity, 0.8f, 1e-6f);
    EXPECT_EQ(a.get_rgba(2, 2), RGBA_Color(0, 0, 255, 51));

    // Moves the sample's depth range and the stored depth together, so list and depth value stay
    // in step.
    a.SetDepth(1, 1, 9.0f);
    p = a.getPixelInfo(1, 1);
    ASSERT_EQ(A_Buffer::getCount(p), 1);
    EXPECT_EQ(p->elements[0]->zmin, 9.0f);
    EXPECT_EQ(p->elements[0]->zmax, 9.0f);
    EXPECT_EQ(a.Z_Buffer::GetDepth(1, 1), 9.0f);

    // The depth range 8 to 6, the partial area and mask and the surface 42 leave no trace: the
    // stored sample has a flat depth of 7, a full mask and surface 0.
    a.PutAAPixel(3, 3, 7.0f, GFColor(1, 1, 1), 0.6f, 8.0f, 6.0f, 0.25f, 0x3u, 42);
    p = a.getPixelInfo(3, 3);
    ASSERT_EQ(A_Buffer::getCount(p), 1);
    EXPECT_EQ(p->elements[0]->zmin, 7.0f);
    EXPECT_EQ(p->elements[0]->zmax, 7.0f);
    EXPECT_EQ(p->elements[0]->surf_id, 0);
    EXPECT_EQ(p->elements[0]->mask, a.getFullMask());
}

TEST(ABufferSink, SamplesMapsAndOrigins)
{
    A_Buffer a(256, 8);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    GRendererABufferInputOutput sink(a);
    EXPECT_TRUE(sink.HasABuffer());
    EXPECT_EQ(sink.getABuffer(), &a);
    EXPECT_EQ(sink.cast_to_(GRendererABufferInputOutput::gTypeInfo_), &sink);

    SurfaceOutputParameters s;
    s.x = 3;
    s.y = 4;
    s.depth = 5.0f;
    s.color = GFColor(1, 0, 0);
    s.opacity = 0.0f;
    sink.set_point(s);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(3, 4)), 0) << "no opacity: dropped";
    // A ready-made element with no opacity is taken over all the same.
    s.element = Sample(5, 1.0f);
    sink.set_point(s);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(3, 4)), 0);
    // Cleared so that later puts build their samples from the fields of s and the same pointer is
    // not handed over twice.
    s.element = nullptr;

    s.opacity = 1.0f;
    // The origin is added to the point's coordinates, so x = 3 lands in column 203. The sink's
    // get_depth applies the same shift, which is why it is asked for (3, 4).
    sink.set_origin(GPoint(200, 0));
    sink.set_point(s);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(3, 4)), 0);
    const pixelInfo* p = a.getPixelInfo(203, 4);
    ASSERT_EQ(A_Buffer::getCount(p), 1);
    EXPECT_EQ(p->elements[0]->mask, a.getFullMask()) << "a default sample covers the pixel";
    EXPECT_EQ(p->elements[0]->zmin, 5.0f);
    EXPECT_EQ(sink.get_depth(3, 4), 5.0f);

    // Element kinds make cover and grass-root elements.
    s.element_kind = 1;
    s.min_depth = 1.0f;
    s.max_depth = 2.0f;
    s.depth = 1.5f;
    s.y = 5;
    sink.set_point(s);
    ASSERT_EQ(A_Buffer::getCount(a.getPixelInfo(203, 5)), 1);
    EXPECT_EQ(a.getPixelInfo(203, 5)->elements[0]->classID(), ABV_Cover::classIDRef());
    s.element_kind = -1;
    s.y = 6;
    sink.set_point(s);
    EXPECT_EQ(a.getPixelInfo(203, 6)->elements[0]->classID(), ABV_GrassRoots::classIDRef());

    // put_map: an A-buffer brings its lists, a picture resets the depths.
    A_Buffer other(256, 8);
    other.ClearBuffer(RGB_Color(0, 0, 0));
    other.PutGFPixel(7, 7, 3.0f, GFColor(0, 0, 1), 0.5f);
    // The lists are replaced, not merged: (7,7) gains its sample and (203,4), empty in the other
    // buffer, loses its own.
    GRendererABufferInputOutput(a).put_map(other);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(7, 7)), 1);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(203, 4)), 0);
    a.PutPixel(1, 1, 2.0f, RGB_Color(1, 2, 3));
    PixelMap picture(256, 8, 2, nullptr);
    picture.full_fill(RGB_Color(9, 8, 7));
    // The sink still has its origin at column 200, yet pixel (1,1) is painted, so the map is not
    // shifted by it. Colour and stored depth change while the list keeps its old sample at 2.
    sink.put_map(picture);
    EXPECT_EQ(a.GetPixel(1, 1), RGB_Color(9, 8, 7));
    EXPECT_EQ(a.Z_Buffer::GetDepth(1, 1), kFar);
    EXPECT_EQ(A_Buffer::getCount(a.getPixelInfo(1, 1)), 1) << "lists are kept";
    PixelMap small(4, 4, 2, nullptr);
    small.full_fill(RGB_Color(1, 1, 1));
    // A map whose size differs from the buffer's leaves the pixels as they were.
    sink.put_map(small);
    EXPECT_EQ(a.GetPixel(1, 1), RGB_Color(9, 8, 7));
}

namespace
{
/// A polygon renderer on a pixel-aligned view writing into an A-buffer.
struct SinkScene
{
    explicit SinkScene(int w, int h) : a(w, h)
    {
        a.ClearBuffer(RGB_Color(0, 0, 0));
        a.set_fill(GFColor(0, 0, 0), 1.0f, kFar);
        r.setProjectorInfo(PixelAlignedView(w, h));
        r.setIO(new GRendererABufferInputOutput(a), true);
        r.set_antialiasing_scheme(1);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    }
    // The evaluators are locals of the test declared after the scene, so they are destroyed before
    // it. Detaching here keeps the renderer from holding a dead pointer during its own
    // destruction.
    ~SinkScene() { r.setEvaluator(nullptr, false); }

    void quad(double x0, double y0, double x1, double y1, double z, ConstantEvaluator& e)
    {
        r.setEvaluator(&e, false);
        GRenderablePolygon p(4);
        const Vector3D c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        for (int i = 0; i < 4; ++i)
        {
            p.at(i)->position = c[i];
            p.at(i)->normal = Vector3D(0, 0, -1);
        }
        r.putPolygon(p, GRenderer::kClipToView, GRenderer::kBothSides);
    }

    GFColor resolve(long x, long y)
    {
        float opacity = 0.0f;
        return a.Look(a.getPixelInfo(x, y), x, y, opacity);
    }

    // Declared before the renderer so that it is destroyed after it; the renderer's sink refers to
    // this buffer.
    A_Buffer a;
    GFilledPolygonRenderer r;
};

// Allows a difference of one 8-bit colour step per channel.
void ExpectSinkColor(const GFColor& got, const GFColor& want, const char* where)
{
    EXPECT_NEAR(got.red, want.red, 1.0 / 255) << where;
    EXPECT_NEAR(got.green, want.green, 1.0 / 255) << where;
    EXPECT_NEAR(got.blue, want.blue, 1.0 / 255) << where;
}
} // namespace

TEST(ABufferSink, PolygonsRenderAndResolve)
{
    SinkScene s(16, 16);
    ConstantEvaluator red(GFColor(1, 0, 0)), blue(GFColor(0, 0, 1), 0.5f);
    // Red goes in first at 10, then half-opaque blue at 5, giving 0.5 blue + 0.5 red = (0.5, 0,
    // 0.5) at (8,8). Pixel (1,1) lies outside the blue square and stays pure red.
    s.quad(0, 0, 16, 16, 10.0, red);
    s.quad(4, 4, 12, 12, 5.0, blue);
    ExpectSinkColor(s.resolve(8, 8), GFColor(0.5f, 0, 0.5f), "transparent over opaque");
    ExpectSinkColor(s.resolve(1, 1), GFColor(1, 0, 0), "opaque alone");
    EXPECT_EQ(s.a.GetDepth(8, 8, A_Buffer::DepthOpaque), 10.0f);
    EXPECT_EQ(s.a.GetDepth(8, 8, A_Buffer::DepthMode(0)), 5.0f);
    // Drawn as it was put: the picture holds the resolved colour.
    EXPECT_EQ(s.a.GetPixel(8, 8), RGB_Color(s.resolve(8, 8)));

    // Anti-aliased edges against black: the colour is the covered part.
    SinkScene e(16, 16);
    ConstantEvaluator white(GFColor(1, 1, 1));
    // Columns 2 and 10 are covered for 0.75 of their width and row 3 for half its height, so the
    // corner (2,3) gets 0.75 * 0.5 = 0.375. The lower edge at 12.0 falls on a pixel border and
    // leaves no partial row.
    e.quad(2.25, 3.5, 10.75, 12.0, 4.0, white);
    struct Edge
    {
        long x, y;
        float coverage;
    } const edges[] = {
        {2, 6, 0.75f}, {10, 6, 0.75f}, {5, 3, 0.5f}, {2, 3, 0.375f}, {6, 8, 1.0f}, {12, 8, 0.0f},
    };
    for (const Edge& c : edges)
        ExpectSinkColor(e.resolve(c.x, c.y), GFColor(c.coverage, c.coverage, c.coverage),
                        (std::to_string(c.x) + "," + std::to_string(c.y)).c_str());
}

TEST(ABufferThreads, SinksOverOneBufferKeepTheirOwnDepthModes)
{
    // Pixel (1, 1) holds a half-transparent sample at 2 before an opaque
    // one at 6, so each mode answers differently. Eight renderers' sinks
    // over the buffer switch modes back and forth at once; each must
    // always read its own mode's depth, and the class-wide default stays.
    A_Buffer a(8, 8);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    a.PutABV(1, 1, Sample(2, 0.5f));
    a.PutABV(1, 1, Sample(6, 1.0f));
    const A_Buffer::DepthMode before = A_Buffer::getTellDepthMode();
    struct Mode
    {
        GRendererInputOutput::DepthMode mode;
        float depth;
    } const modes[] = {{A_Buffer::DepthNone, kFar}, {A_Buffer::DepthOpaque, 6.0f}, {70, 2.0f}};
    // One slot per thread, so no lock is needed. The totals are read only after every join.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]()
            {
                GRendererABufferInputOutput sink(a);
                for (int i = 0; i < 3000; ++i)
                {
                    // The offset by t starts neighbouring threads in different modes: at i = 0,
                    // threads 0, 1 and 2 use entries 0, 1 and 2.
                    const Mode& m = modes[(i + t) % 3];
                    const GRendererInputOutput::DepthMode old = sink.getTellDepthMode();
                    sink.setTellDepthMode(m.mode);
                    wrong[size_t(t)] += sink.get_depth(1, 1) != m.depth;
                    sink.setTellDepthMode(old);
                    // Back in the mode found at the start, the answer must be 6. This relies on
                    // the class-wide mode being one that looks for opaque samples, so a test that
                    // left another mode set would make it fail.
                    wrong[size_t(t)] += sink.get_depth(1, 1) != 6.0f;
                }
            });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(A_Buffer::getTellDepthMode(), before);
}

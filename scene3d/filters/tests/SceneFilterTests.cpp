// The scene's fog and background filters, the depth-buffer picture tools,
// the progress reporter, the sphere test, the axis frame and the queue
// elements of scene objects.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/pstream.h"
#include "image/PixelMapSequence.h"
#include "render/RenderingQueue.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/filters/Z_Buffer_Tools.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/viewports/GForkRendering.h"
#include "scene3d/viewports/RenderingProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace scenetest;

namespace
{
// Leaving out the field passes a default-constructed GFieldRenderingInfo; the tests that restrict
// a pass to some rows hand in a FirstField one instead.
RFilterInfo WholePicture(int width, int height, GFieldRenderingInfo field = GFieldRenderingInfo())
{
    return RFilterInfo{rendertest::PixelAlignedView(width, height), field};
}

std::string Bytes(GStreamable& object)
{
    // The explicit length keeps zero bytes inside the string, which FogStreams later shortens and
    // patches as a raw stream.
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(SceneFilters, UniformFogReachesItsMaximumDistanceAndNoFurther)
{
    FogRFilter fog; // distance 100, colour (232, 242, 249), maximum 10000
    Z_Buffer z(4, 1);
    z.FillColor(RGB_Color(0, 0, 0));
    // A float near 10000 has steps of about 0.001, so 10000.5 is held exactly and lies truly
    // beyond the limit. 3e38 is close to the largest float and stands for a pixel with almost
    // nothing in front of the eye's far end.
    const float depths[4] = {50.0f, 10000.0f, 10000.5f, 3e38f};
    for (int x = 0; x < 4; ++x)
        z.SetDepth(x, 0, depths[x]);
    fog.postprocess(z, WholePicture(4, 1));
    const RGB_Color fogColour(232, 242, 249);
    // Depth 50 is half the fog distance, so the pixel must be a mixture: neither the untouched
    // black nor the full fog colour.
    EXPECT_NE(z.GetPixel(0, 0), RGB_Color(0, 0, 0));
    EXPECT_NE(z.GetPixel(0, 0), fogColour);
    EXPECT_EQ(z.GetPixel(1, 0), fogColour) << "exactly at the maximum distance";
    EXPECT_EQ(z.GetPixel(2, 0), RGB_Color(0, 0, 0)) << "beyond it";
    EXPECT_EQ(z.GetPixel(3, 0), RGB_Color(0, 0, 0));
    // The element follows every setter and the switch.
    fog.set_distance(7);
    fog.set_maxdistance(70);
    fog.set_color(GFColor(0.25f, 0.5f, 0.75f));
    // The setters have to write through to the element, not just to the filter's own parameters,
    // so the values are read back from the element.
    EXPECT_EQ(fog.element()->distance, 7);
    EXPECT_EQ(fog.element()->maxdistance, 70);
    EXPECT_FLOAT_EQ(fog.element()->color.green, 0.5f);
    fog.Disable(true);
    EXPECT_EQ(fog.is_turnoff(), 1);
    EXPECT_TRUE(fog.element()->isDisabled());
    fog.Disable(false);
    EXPECT_FALSE(fog.element()->isDisabled());
    EXPECT_TRUE(fog.UseAtStage(GRenderingFilter::InABufferStage));
    EXPECT_FALSE(fog.UseAtStage(GRenderingFilter::PostProcessStage));
    EXPECT_EQ(fog.CanUse(), 48u);
}

// The uniform fog's pass runs in bands of rows on several threads: the
// picture equals that of one pass, and rows outside the field stay.
TEST(SceneThreads, UniformFogInBandsEqualsOnePass)
{
    // The thread count is static and shared with other tests. It is put back before the first
    // ASSERT, because a failing ASSERT leaves the test at once and would skip a later restore.
    const int cpu = GForkRendering::m_CPUNumber;
    // The depths below run from 0 to 299 * 0.6 + 4 = 183.4, so the picture holds pixels on both
    // sides of the maximum distance of 150.
    FogRFilter fog(100.0, GFColor(0.9f, 0.8f, 0.7f), 150.0);
    const RFilterInfo info =
        WholePicture(5, 300, GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1));
    std::vector<Z_Buffer> pictures;
    for (int threads : {1, 4})
    {
        Z_Buffer z(5, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // The colour encodes the position, so a row processed in the wrong place shows up.
                // Green wraps after row 255 (row 256 has green 0), and the comparison below builds
                // its expected colour with the same cast.
                z.SetPixel(x, y, RGB_Color((unsigned char)(x * 50), (unsigned char)y, 30));
                z.SetDepth(x, y, float(y) * 0.6f + float(x));
            }
        GForkRendering::m_CPUNumber = threads;
        fog.postprocess(z, info);
        pictures.push_back(z);
    }
    GForkRendering::m_CPUNumber = cpu;
    long fogged = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const RGB_Color before((unsigned char)(x * 50), (unsigned char)y, 30);
            ASSERT_EQ(pictures[0].GetPixel(x, y), pictures[1].GetPixel(x, y)) << x << ", " << y;
            if (!info.field_info.row_in_field(y))
            {
                EXPECT_EQ(pictures[1].GetPixel(x, y), before) << x << ", " << y;
            }
            // The comparison yields 0 or 1, so the sum counts the changed pixels.
            fogged += !(pictures[1].GetPixel(x, y) == before);
        }
    // Two untouched pictures would also be equal. Asking for more than 300 changed pixels out of
    // 1500 proves that the pass really did something.
    EXPECT_GT(fogged, 300);
}

TEST(SceneFilters, PostPassesKeepToTheRenderedField)
{
    FogRFilter fog;
    // Both fog colours are white, so however the two are mixed, a fogged pixel differs from the
    // black it started with.
    TwoColorFogRFilter layered(100.0, 0.0, 1.0, 1.0, 1000.0, -1000.0, GFColor(1, 1, 1),
                               GFColor(1, 1, 1), 5000.0);
    layered.set_volumetric(false);
    for (int which = 0; which < 2; ++which)
    {
        Z_Buffer z(3, 6);
        // Depth 60 is below the maximum distance of both filters, 10000 and 5000, so the field
        // alone decides which rows change.
        z.FillBuffer(RGB_Color(0, 0, 0), 60.0f);
        const RFilterInfo info =
            WholePicture(3, 6, GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1));
        if (which == 0)
            fog.postprocess(z, info);
        else
            layered.postprocess(z, info);
        for (int y = 0; y < 6; ++y)
        {
            // Comparing the two booleans checks both directions at once: rows in the field must
            // change and rows outside it must not.
            const bool inField = info.field_info.row_in_field(y);
            EXPECT_EQ(z.GetPixel(1, y) != RGB_Color(0, 0, 0), inField)
                << (which ? "two-colour" : "uniform") << " row " << y;
        }
    }
}

TEST(SceneFilters, VolumetricFogAlsoCoversTheBackground)
{
    for (bool volumetric : {true, false})
    {
        TwoColorFogRFilter fog(100.0, 0.0, 1.0, 1.0, 1000.0, -1000.0, GFColor(1, 1, 1),
                               GFColor(1, 1, 1), 50.0);
        fog.set_volumetric(volumetric);
        Z_Buffer z(2, 2);
        // The whole buffer is background, far beyond the maximum distance of 50, so a change of
        // colour can come from the volumetric mode alone.
        z.FillBuffer(RGB_Color(0, 0, 0), Z_Buffer::EmptyDepth);
        fog.process_fog(z, WholePicture(2, 2));
        EXPECT_EQ(z.GetPixel(0, 0) != RGB_Color(0, 0, 0), volumetric);
    }
}

TEST(SceneFilters, FogStreams)
{
    FogRFilter fog(12.0, GFColor(0.5f, 0.25f, 1.0f), 345.0);
    const std::string v1 = Bytes(fog);
    FogRFilter back;
    impstream is(v1.data(), long(v1.size()));
    back.read(is);
    EXPECT_EQ(double(back.get_distance()), 12.0);
    EXPECT_EQ(double(back.get_maxdistance()), 345.0);
    // Reading must also bring the element up to date, not just the parameters that the getters
    // above return.
    EXPECT_EQ(back.element()->maxdistance, 345.0);

    // Version 0 has no maximum-distance track.
    FogRFilter empty;
    // An older stream is made from the new one by cutting the maximum-distance track off its end.
    // This relies on that track being written last and on a default filter's track taking as many
    // bytes as the one in v1.
    ompstream track;
    track << empty.maxdistance_track();
    std::string v0 = v1.substr(0, v1.size() - size_t(track.length()));
    // The version is held at the start of the stream, so clearing the first byte turns version 1
    // into version 0.
    v0[0] = 0;
    FogRFilter old;
    impstream is0(v0.data(), long(v0.size()));
    old.read(is0);
    EXPECT_EQ(double(old.get_distance()), 12.0);
    EXPECT_EQ(old.maxdistance_track().getCount(), 0);

    // The numbers all differ, so two values read in the wrong order would not go unnoticed in the
    // fields compared below.
    TwoColorFogRFilter layered(80, 5, 0.3, 0.9, 40, 2, GFColor(1, 0, 0), GFColor(0, 0, 1), 900);
    layered.set_volumetric(false);
    const std::string bytes = Bytes(layered);
    TwoColorFogRFilter read;
    impstream is2(bytes.data(), long(bytes.size()));
    read.read(is2);
    EXPECT_EQ(double(read.get_farest()), 80);
    EXPECT_EQ(double(read.get_topHeight()), 40);
    EXPECT_FALSE(read.get_volumetric());
    EXPECT_FALSE(read.element()->get_volumetric());
    EXPECT_EQ(double(read.element()->get_maxdistance()), 900);
}

namespace
{
/// A picture of 4 x 3 whose pixel (x, y) is (10x + 1, 10y + 1, 7), with a
/// black (key) pixel at (2, 1).
PixelMap* Picture()
{
    auto* p = new PixelMap(4, 3, AbstractImage::RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p->set_pixel(x, y,
                         RGB_Color((unsigned char)(10 * x + 1), (unsigned char)(10 * y + 1), 7));
    // This is the one black pixel: the others have blue 7, so even (0, 0), which is (1, 1, 7),
    // cannot be mistaken for the key colour.
    p->set_pixel(2, 1, RGB_Color(0, 0, 0));
    return p;
}
} // namespace

TEST(SceneFilters, BackgroundPictureBehindTheScene)
{
    struct Case
    {
        double trans;
        bool useKey;
    };
    // The cases cover an opaque picture with and without the key colour, a half transparent one
    // and a fully transparent one. 0, 0.5 and 1 are exact in a double, so the branches below may
    // compare with ==.
    for (const Case c : {Case{0.0, true}, Case{0.0, false}, Case{0.5, true}, Case{1.0, true}})
    {
        rendertest::TestRenderer r(4, 3, true);
        r.set_full_projector_info(r.getProjectorInfo(), GRenderer::PictureViewport);
        auto& sink = r.sink();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                sink.set_color(x, y, RGB_Color(200, 100, 50));
        // The two depths test the comparison with the picture's depth of 10000: 5 is nearer, and
        // at equal depth the scene also wins. The other pixels keep the sink's initial depth and
        // lie behind the picture.
        sink.set_depth(0, 0, 5.0f);     // in front of the picture
        sink.set_depth(1, 0, 10000.0f); // exactly at its depth
        BackgroundFilter filter;
        filter.set_PictureLocation(PixelMapLocation(new MemoryPMSequence(Picture())));
        filter.set_TransPower(c.trans);
        filter.set_use_key_color(c.useKey);
        filter.preprocess(r, true);
        EXPECT_EQ(sink.get_color(0, 0), RGB_Color(200, 100, 50));
        EXPECT_EQ(sink.get_color(1, 0), RGB_Color(200, 100, 50));
        // Picture pixel (3, 2) is (10 * 3 + 1, 10 * 2 + 1, 7) = (31, 21, 7). At half transparency
        // red becomes (200 + 31) / 2 = 115.5, hence the tolerance of 1 for rounding.
        const RGB_Color behind = sink.get_color(3, 2);
        if (c.trans == 1.0)
            EXPECT_EQ(behind, RGB_Color(200, 100, 50));
        else if (c.trans == 0.0)
        {
            EXPECT_EQ(behind, RGB_Color(31, 21, 7));
            // An opaque picture writes its depth along with its colour.
            EXPECT_EQ(sink.get_depth(3, 2), 10000.0f);
            EXPECT_EQ(sink.get_color(2, 1),
                      c.useKey ? RGB_Color(200, 100, 50) : RGB_Color(0, 0, 0));
        }
        else
            EXPECT_NEAR(behind.red, (200 + 31) / 2.0, 1.0);
    }
}

TEST(SceneFilters, BackgroundPictureOfAnotherSizeIsResizedForThePass)
{
    rendertest::TestRenderer r(8, 6, true);
    r.set_full_projector_info(r.getProjectorInfo(), GRenderer::PictureViewport);
    BackgroundFilter filter;
    filter.set_PictureLocation(PixelMapLocation(new MemoryPMSequence(Picture())));
    filter.set_use_key_color(false);
    filter.preprocess(r, true);
    // The view is twice the picture's size in both directions. The resizing must serve the pass
    // alone, so the stored picture still has to measure 4 x 3 afterwards.
    const PixelMap* stored = filter.get_PictureLocation().get_map();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->get_width(), 4);
    EXPECT_EQ(stored->get_height(), 3);
    EXPECT_EQ(r.sink().get_depth(7, 5), 10000.0f);
    // Blue is 7 in the whole picture except at the black pixel (2, 1), which is far from this
    // corner, so the check holds whichever way the resizing samples.
    EXPECT_EQ(r.sink().get_color(7, 5).blue, 7);
}

TEST(SceneFilters, SmoothBoundaries)
{
    // Constant depth: nothing changes; an edge: the near pixel moves towards
    // its far neighbours a little; the border stays.
    Z_Buffer flat(5, 5);
    flat.FillBuffer(RGB_Color(10, 20, 30), 40.0f);
    // A strong difference in colour without one in depth must not count as a boundary.
    flat.SetPixel(2, 2, RGB_Color(250, 250, 250));
    Z_Buffer before = flat;
    Z_Buffer_Tools::SmoothBoundaries(flat, 1.0f, 0.5f, 0.1f, 150.0f);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(flat.GetPixel(x, y), before.GetPixel(x, y));

    Z_Buffer edge(5, 5);
    edge.FillBuffer(RGB_Color(0, 0, 0), 1000.0f);
    edge.SetPixel(2, 2, RGB_Color(255, 255, 255));
    edge.SetDepth(2, 2, 0.0f);
    Z_Buffer_Tools::SmoothBoundaries(edge, 1.0f, 0.5f, 0.1f, 150.0f);
    // T = 1, w = 1 / 152.001, v = w / 2; the mean of 8 black and the white.
    const double w = 1.0 / (1.0 + 150.0 + 0.001), v = w * 0.5;
    // The result is about 254.25, less than one step below white. The tolerance of 1 would let an
    // unchanged 255 pass, so the strict comparison with 255 further down is what proves that the
    // pixel moved.
    const double expected = 255 * ((1 - v) + v / 9);
    EXPECT_NEAR(edge.GetPixel(2, 2).red, expected, 1.0);
    EXPECT_LT(edge.GetPixel(2, 2).red, 255);
    EXPECT_EQ(edge.GetPixel(0, 0), RGB_Color(0, 0, 0));
    EXPECT_FLOAT_EQ(edge.GetDepth(2, 2), 0.0f);
}

TEST(SceneFilters, MotionBlurOfAStillCameraKeepsEveryPixel)
{
    Z_Buffer z(6, 4);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
        {
            // Red reaches 200 and green 180, so nothing wraps and the 24 colours are all
            // different; a sample taken from a neighbour would be noticed.
            z.SetPixel(x, y, RGB_Color((unsigned char)(40 * x), (unsigned char)(60 * y), 9));
            z.SetDepth(x, y, float(5 + x + y));
        }
    const ProjectorInfo still = rendertest::PixelAlignedView(6, 4);
    // The lambda refers to the local projector, which therefore has to outlive it. Returning the
    // same view for whatever time is asked is what makes the camera still.
    const CameraParametersSource camera = [&] { return still; };
    EXPECT_EQ(ApplyCameraMotionBlurFilter(z, camera, 0, 0), nullptr);
    // The function returns a raw pointer that the caller has to delete.
    std::unique_ptr<PixelMap> blurred(ApplyCameraMotionBlurFilter(z, camera, 0.5, 0.5));
    ASSERT_NE(blurred, nullptr);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(blurred->get_pixel(x, y), z.GetPixel(x, y)) << x << ", " << y;
    // A view 7 pixels wide does not fit the buffer of 6, and the function refuses with a null
    // pointer.
    const ProjectorInfo other = rendertest::PixelAlignedView(7, 4);
    EXPECT_EQ(ApplyCameraMotionBlurFilter(
                  z, [&] { return other; }, 0.5, 0.5),
              nullptr);
}

TEST(SceneFilters, ProgressDisplaysOncePerPeriod)
{
    // The period is static, so it is saved here and restored at the end for the tests that follow.
    const unsigned saved = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(60000);
    struct Log
    {
        int calls = 0;
        // A static member converts to the plain function pointer that registration takes; the log
        // itself comes back through the data pointer.
        static void Record(GCallBackReason, void*, void* data) { ++static_cast<Log*>(data)->calls; }
    } log;
    RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                        &Log::Record, &log);
    {
        rendertest::TestRenderer r(2, 2);
        RenderingProgress progress(GString("Step %2.1lf%% of %s"), &r);
        // Counting from here leaves out whatever the constructor displayed.
        const int shown = log.calls; // the 0 % of the constructor
        progress.info(0.1);          // at most one of these two displays
        progress.info(0.2);
        EXPECT_LE(log.calls - shown, 1);
        r.interrupt_rendering(true);
        // The interruption is already requested, but the renderer is not asked again until the
        // period has passed, so the earlier answer is repeated.
        EXPECT_TRUE(progress.info(0.3)) << "within the period the answer stays";
    }
    // The registration holds a pointer to a local variable, so it must be withdrawn before the log
    // goes out of scope.
    RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                          &Log::Record, &log);
    // With a period of 0 the next call asks the renderer straight away and reports the
    // interruption.
    RenderingProgress::SetTimePeriodToTest(0);
    {
        rendertest::TestRenderer r(2, 2);
        RenderingProgress progress(GString("x"), &r);
        r.interrupt_rendering(true);
        EXPECT_FALSE(progress.info(0.5));
        EXPECT_TRUE(progress.interrupted());
    }
    RenderingProgress::SetTimePeriodToTest(saved);
}

TEST(SceneFilters, SphereTestAndAxisFrame)
{
    GRenderer bare;
    Vector3D points[2] = {Vector3D(0, 0, 1), Vector3D(1, 1, 1)};
    // A renderer that has not been set up answers "inside", so nothing is culled for lack of a
    // view. With a usable view, an empty or null point list answers "outside".
    EXPECT_EQ(RendererGlobals::checkVertices(2, points, bare), GClippedSphereInside);
    rendertest::TestRenderer r(4, 4);
    EXPECT_EQ(RendererGlobals::checkVertices(0, points, r), GClippedSphereOutside);
    EXPECT_EQ(RendererGlobals::checkVertices(2, nullptr, r), GClippedSphereOutside);

    Axis a;
    EXPECT_EQ(a.Vector(1, 2, 3), Vector3D(1, 2, 3));
    a.ZRot(M_PI / 2);
    // After a quarter turn the x axis lies along y. The absolute value leaves the sense of the
    // rotation open.
    EXPECT_NEAR(std::fabs(a.x.y), 1.0, 1e-12);
    EXPECT_NEAR(a.x.x, 0.0, 1e-12);
    EXPECT_NEAR(a.z.z, 1.0, 1e-12);
    ompstream os;
    a.save(os);
    Axis b;
    impstream is(os.buffer(), os.length());
    b.load(is);
    // The comparison is exact because the stream must keep the full precision of the doubles.
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
}

namespace
{
// Counts its draw calls, and also serves the cloud test as an object that is not a cloud layer.
class DrawCounter : public G3D_Object
{
public:
    void draw(GRenderer&, RendererType) override { ++drawn; }
    int drawn = 0;
};
} // namespace

TEST(SceneFilters, QueueElementOfADeletedObjectDrawsNothing)
{
    rendertest::TestRenderer r(8, 8);
    auto* object = new DrawCounter;
    G3D_RQElement live(object, RendererType::SoftwarePixel, 0, 2);
    live.calculate_params(r);
    live.perform_draw(r);
    EXPECT_EQ(object->drawn, 1);
    G3D_RQElement none(object, RendererType::SoftwarePixel, 0, 0);
    none.perform_draw(r);
    EXPECT_EQ(object->drawn, 1) << "queue type 0 draws nothing";
    // The element still refers to the object here and has to notice that it is gone. From now on
    // the test must not use the pointer itself.
    GStreamable::destroy(object);
    live.calculate_params(r);
    // The largest finite float puts an element without an object at the far end.
    EXPECT_EQ(live.get_distance(), 3.4028235e38f);
    live.perform_draw(r); // nothing to draw, nothing touched

    GSky_RQElement sky(nullptr, RendererType::SoftwarePixel, 0, 2);
    sky.calculate_params(r);
    EXPECT_EQ(sky.get_distance(), 100000.0f);
}

// Cloud layers queue after the sky and the objects, the highest layer
// first; an element of another object, or of a deleted layer, keeps the
// distance it had.
TEST(SceneFilters, CloudLayersAreQueuedHighestFirst)
{
    rendertest::TestRenderer r(8, 8);
    Clouds low, high;
    EXPECT_EQ(float(low.getCloudsHeight()), 1000.0f);
    low.setCloudsHeight(500.0f);
    high.setCloudsHeight(3000.0f);
    DrawCounter object;
    {
        // The inner block ends the queue while the clouds and the object its elements refer to
        // still exist.
        RenderingQueue queue(r);
        low.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
        // Inserted between the two cloud layers, so the order checked below comes from sorting and
        // not from the order of insertion.
        GSky_RQElement* sky = new GSky_RQElement(&object, RendererType::SoftwarePixel, 0, 1);
        queue.insert_element(sky);
        high.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
        ASSERT_EQ(queue.getCount(), 3);
        EXPECT_EQ(queue.at(0), sky);
        EXPECT_EQ(queue.at(1)->get_type(), 4);
        EXPECT_EQ(static_cast<G3D_RQElement*>(queue.at(1))->object(), &high);
        // The distance is the negated height. Smaller distances come first within a type, so -3000
        // precedes -500 and the higher layer leads.
        EXPECT_EQ(queue.at(1)->get_distance(), -3000.0f);
        EXPECT_EQ(static_cast<G3D_RQElement*>(queue.at(2))->object(), &low);
        EXPECT_EQ(queue.at(2)->get_distance(), -500.0f);
    }

    GCloudLayer_RQElement other(&object, RendererType::SoftwarePixel, 0, 4);
    // 7 is an arbitrary mark: if the calculation wrote any distance of its own, the mark would be
    // lost.
    other.set_distance(7.0f);
    other.calculate_params(r);
    EXPECT_EQ(other.get_distance(), 7.0f);
    EXPECT_FALSE(other.need_calculate());

    auto* gone = new Clouds;
    GCloudLayer_RQElement stale(gone, RendererType::SoftwarePixel, 0, 4);
    GStreamable::destroy(gone);
    stale.set_distance(7.0f);
    stale.calculate_params(r);
    EXPECT_EQ(stale.get_distance(), 7.0f);
    stale.perform_draw(r); // nothing to draw, nothing touched
}

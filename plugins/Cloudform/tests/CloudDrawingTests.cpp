// The drawing of a cloud: what the previews draw of its root puffs, the
// order of the software passes and their interruption, the same picture
// from two renderings (kept as build/screenshots/cloud-puffs.png), and the
// brightening for an eye inside a puff.
#include "plugins/Cloudform/CloudEllipsoid.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "math/Matrix3D.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The picture has the 4 to 3 shape of the camera's window, 160 / 1 = 120 / 0.75, so its pixels are
// square. Change both together.
constexpr int kCloudPictureW = 160, kCloudPictureH = 120;
const RGB_Color kCloudSky(40, 80, 160);

/// A perspective camera at `eye` looking along +y, a window of 1 x 0.75 at
/// distance 1.
ProjectorInfo CloudCamera(const Vector3D& eye)
{
    GViewportInfo v(GViewportPlaneInfo(eye, Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-0.5, -0.375), Vector2D(1, 0.75)), 1, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(kCloudPictureW, kCloudPictureH));
}

/// A software rendering of the cloud over a plain sky through the
/// objects' materials.
Z_Buffer CloudRendering(G3DCloud& cloud, const Vector3D& eye)
{
    Z_Buffer z(kCloudPictureW, kCloudPictureH);
    // Pixels that no puff reaches keep this colour, and the tests find the cloud by comparing
    // against it.
    z.ClearBuffer(kCloudSky);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(CloudCamera(eye));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    ShaderRendererEvaluator materials(nullptr, true);
    r.setEvaluator(&materials, false);
    // The renderer gets the cloud's matrix from the caller before draw() is called, here as in the
    // preview test.
    r.setLocalCSMatrix(cloud.get_loc_matr());
    cloud.draw(r, RendererType::SoftwarePixel);
    // The evaluator is declared after the renderer and so is destroyed before it. Taking it out
    // first leaves the renderer no pointer to a dead object.
    r.setEvaluator(nullptr, false);
    return z;
}

/// Keeps the ends of the lines drawn without a colour (boxes and wire
/// spheres of the line drawings).
struct CloudLineCatcher : rendertest::TestRenderer
{
    using TestRenderer::TestRenderer;
    // Two entries for each line, so a box of 12 lines leaves 24.
    std::vector<Vector3D> ends;
    // The line is kept here and not passed on to the base. Overriding one overload hides the
    // others of that name, which the using declaration below brings back.
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        ends.push_back(a);
        ends.push_back(b);
    }
    using TestRenderer::putLine;
};

/// Records the puffs the passes reach and presses Esc after a given count.
class PassRecordingCloud : public G3DCloud
{
public:
    struct Visit
    {
        int pass;
        int level;
    };
    std::vector<Visit> visits;
    // The largest size_t, a count no drawing reaches, so by default nothing is interrupted.
    size_t esc_after = size_t(-1);

    // Does not call the base version: no puff is drawn, only the order of the visits is noted.
    void draw_ellipsoid(GRenderer& r, RendererType type, size_t index, Matrix3D drawing,
                        const CloudPuffOrder& puffs, int pass, double bottom, double top) override
    {
        // A puff counts only in the pass that bears the number of its level, so each puff enters
        // the list for one pass even if others also come by it.
        if (puffs[index]->level == pass)
            visits.push_back({pass, puffs[index]->level});
        // Stands outside the level test, so once the count is reached a call that records nothing
        // asks for the interruption again.
        if (visits.size() == esc_after)
            r.interrupt_rendering(true);
    }
};
} // namespace

TEST(CloudPreview, TheRootPuffsAloneAsBoxesOrWireSpheres)
{
    G3DCloud cloud;
    cloud.set_loc_matr(Matrix3D::shift(Vector3D(100, 100, 100)) * cloud.get_loc_matr());
    CloudPuffs roots;
    cloud.build_ellipsoids(nullptr, roots);
    // The default cloud has 7 roots, which makes 7 x 12 = 84 lines as boxes and 7 x 240 = 1680 as
    // wire spheres.
    const size_t rootCount = cloud.m_clusters;
    // A box is 12 lines; the wire sphere's 80 triangles give 240.
    const struct
    {
        // Skeleton draws one box however many roots there are. The last two types must draw no
        // line at all.
        RendererType type;
        size_t lines;
    } cases[] = {{RendererType::Skeleton, 12},
                 {RendererType::BoundingBoxes, 12 * rootCount},
                 {RendererType::Wireframe, 240 * rootCount},
                 {RendererType::OpenGL, 0},
                 {RendererType::SoftwareVertex, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        CloudLineCatcher r(400, 400);
        // Clipping could shorten or drop lines, and the counts would then depend on the view.
        r.use_3D_clipping(false);
        r.setLocalCSMatrix(cloud.get_loc_matr());
        // Taken before the drawing, which may change the matrix for its puffs but has to restore
        // it.
        const Matrix3D local = r.fromLocalToWorld().forward();
        cloud.draw(r, c.type);
        EXPECT_EQ(r.ends.size(), 2 * c.lines);
        EXPECT_TRUE(r.sink().of(rendertest::SinkRecord::Point).empty());
        EXPECT_EQ(r.fromLocalToWorld().forward(), local) << "the caller's matrix comes back";
        EXPECT_EQ(cloud.m_details, 1) << "a preview leaves the stored details alone";
    }
}

TEST(CloudPreview, TheWireSphereHasFortyTwoVerticesOnTheUnitSphereToOneDecimal)
{
    CloudLineCatcher catcher(64, 64);
    draw_wire_sphere(catcher, Vector3D(0, 0, 0), 1.0f);
    // 80 triangles x 3 edges x 2 ends. An edge shared by two triangles is drawn twice.
    ASSERT_EQ(catcher.ends.size(), 480u);
    std::vector<Vector3D> vertices;
    for (const Vector3D& p : catcher.ends)
    {
        bool known = false;
        // Exact comparison: a corner shared by several triangles must come out with identical
        // coordinates each time, or the count would rise above 42.
        for (const Vector3D& q : vertices)
            known = known || q == p;
        if (!known)
            vertices.push_back(p);
    }
    // A closed surface of 80 triangles has 120 edges, and by Euler's formula 2 + 120 - 80 = 42
    // vertices.
    EXPECT_EQ(vertices.size(), 42u);
    for (const Vector3D& p : vertices)
    {
        // Rounded to a tenth, so a little off the sphere.
        EXPECT_NEAR(p.length(), 1.0, 0.1);
        // Ten times each coordinate must be a whole number, as 0.5 gives 5; the tolerance only
        // absorbs floating-point error.
        for (const double c : {p.x, p.y, p.z})
            EXPECT_NEAR(c * 10, std::round(c * 10), 1e-9);
    }
}

TEST(CloudPasses, LevelsInPasses0231AndEscEndsTheDrawing)
{
    const struct
    {
        const char* name;
        size_t esc_after;
        std::vector<int> passes; // the distinct passes in the order reached
    } cases[] = {{"drawn through", size_t(-1), {0, 2, 3, 1}}, {"Esc in pass 0", 1, {0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PassRecordingCloud cloud;
        // Three levels below the roots, so that all four passes have puffs to reach. The 2 roots
        // get 4 children each, and every puff of levels 1 and 2 gets 2: 2 + 8 + 16 + 32 = 58.
        cloud.m_details = 3;
        cloud.m_density = 4;
        cloud.m_clusters = 2;
        cloud.esc_after = c.esc_after;
        rendertest::TestRenderer r(64, 64);
        cloud.draw(r, RendererType::SoftwarePixel);
        std::vector<int> passes;
        for (const auto& v : cloud.visits)
        {
            EXPECT_EQ(v.pass, v.level);
            // Folds a run of visits in one pass into a single entry. A pass taken up again later
            // would be listed a second time and fail the comparison.
            if (passes.empty() || passes.back() != v.pass)
                passes.push_back(v.pass);
        }
        EXPECT_EQ(passes, c.passes);
        // The interruption comes at the first root, and the second must not be reached any more.
        if (c.esc_after == 1)
            EXPECT_EQ(cloud.visits.size(), 1u);
        else // 2 roots, 8 of level 1, 16 of level 2, 32 of level 3
            EXPECT_EQ(cloud.visits.size(), 58u);
    }
}

TEST(CloudRendering, TheSameCloudGivesTheSamePictureTwiceAndCoversTheSky)
{
    G3DCloud cloud;
    const Vector3D eye(50, -250, 50);
    const Z_Buffer first = CloudRendering(cloud, eye);
    // Draws the same object again, so anything the first drawing left behind in the cloud would
    // show as a difference.
    const Z_Buffer second = CloudRendering(cloud, eye);
    // Has to exceed 160 x 120 / 20 = 960 pixels, which a missing or nearly invisible cloud would
    // not reach.
    int changed = 0;
    for (int y = 0; y < kCloudPictureH; ++y)
        for (int x = 0; x < kCloudPictureW; ++x)
        {
            const RGB_Color a = first.get_pixel(x, y), b = second.get_pixel(x, y);
            ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue)
                << "pixel " << x << ", " << y;
            if (!(a.red == kCloudSky.red && a.green == kCloudSky.green && a.blue == kCloudSky.blue))
                ++changed;
            // The picture's depth stays empty even under a puff, so puffs do not hide what is
            // drawn after them by depth.
            EXPECT_EQ(first.GetDepth(x, y), Z_Buffer::EmptyDepth) << "puffs keep the depths";
        }
    // The cloud spans about a third of the view.
    EXPECT_GT(changed, kCloudPictureW * kCloudPictureH / 20);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(first, "cloud-puffs"));
}

// Every thread has its own renderer and picture, but the cloud is shared, so draw() must not keep
// its working state in the cloud.
TEST(CloudRenderingThreads, OneCloudDrawnOnSeveralThreadsAtOnceGivesEachTheSoloPicture)
{
    G3DCloud cloud;
    const Vector3D eye(50, -250, 50);
    const Z_Buffer solo = CloudRendering(cloud, eye);
    constexpr int kThreads = 4;
    // All slots exist before the first thread starts and each thread writes only its own, so no
    // lock is needed. The vector must not be resized while they run.
    std::vector<std::unique_ptr<Z_Buffer>> pictures(kThreads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads are running.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            { pictures[size_t(i)] = std::make_unique<Z_Buffer>(CloudRendering(cloud, eye)); });
    // Joining first makes the finished pictures visible to this thread before they are compared.
    for (std::thread& t : threads)
        t.join();
    for (const auto& p : pictures)
        for (int y = 0; y < kCloudPictureH; ++y)
            for (int x = 0; x < kCloudPictureW; ++x)
            {
                const RGB_Color a = solo.get_pixel(x, y), b = p->get_pixel(x, y);
                ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue)
                    << "pixel " << x << ", " << y;
            }
}

TEST(CloudRendering, AnEyeInsidePuffsBrightensThePictureOnceAndDrawsNoPuff)
{
    G3DCloud cloud;
    // With no spread both roots surround the eye, so a brightening done for each puff would happen
    // twice and be noticed.
    cloud.m_clusters = 2; // two roots about the eye
    cloud.m_details = 0;
    cloud.m_spread_x = cloud.m_spread_y = cloud.m_spread_z = 0;
    const Vector3D eye(50, 50, 50); // the cloud's centre
    const Z_Buffer z = CloudRendering(cloud, eye);
    const GFColor sky(kCloudSky);
    // One brightening halves the sky and adds a half: a channel of 0.3 becomes 0.65. A second
    // would make it 0.825.
    const RGB_Color once(GFColor(sky * 0.5f + 0.5f));
    // Every pixel must have this one colour; a puff drawn as well would change some of them.
    for (int y = 0; y < kCloudPictureH; ++y)
        for (int x = 0; x < kCloudPictureW; ++x)
        {
            const RGB_Color c = z.get_pixel(x, y);
            ASSERT_TRUE(c.red == once.red && c.green == once.green && c.blue == once.blue)
                << "pixel " << x << ", " << y << ": " << int(c.red) << " " << int(c.green) << " "
                << int(c.blue);
        }
}

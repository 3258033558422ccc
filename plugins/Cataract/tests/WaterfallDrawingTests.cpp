/*
 * Draws a waterfall in the wireframe and skeleton modes into a renderer that records shapes
 * instead of showing them, and compares these with positions worked out in world coordinates. A
 * stage supplies the global movie controller and scene that the waterfall is created under, and
 * puts the globals back afterwards. The first test covers the emitter symbol, the second the
 * particles and how the selector's mode, erasing and an interruption decide whether they are
 * computed and drawn.
 */
#include "plugins/Cataract/WaterFall2.h"

#include "animation/MovieController.h"
#include "image/GTools.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Keeps what a drawing puts, in world coordinates, over a parallel view of
// 0.1 units per pixel.
class WaterfallDrawnShapes : public GRenderer
{
public:
    WaterfallDrawnShapes()
    {
        // 64 units over 640 pixels give the 0.1 units per pixel on which the arrowhead sizes below
        // depend.
        ProjectorInfo info = getProjectorInfo();
        info.setWidth(64);
        info.setHeight(64);
        info.setResolution(GPoint(640, 640));
        setProjectorInfo(info);
    }
    // Converts with the transformation in force at the moment of the call, so a shape has to be
    // converted as it is put; the drawing restores the transformation before it returns.
    Vector3D world(const Vector3D& p) const { return fromLocalToWorld().pointToTransformedCS(p); }
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        lines.push_back({world(a), world(b)});
    }
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c) override
    {
        triangles.push_back({world(a), world(b), world(c)});
    }
    void putPixel(const Vector3D& p) override { points.push_back(world(p)); }

    std::vector<std::vector<Vector3D>> lines, triangles;
    std::vector<Vector3D> points;
};

void ExpectNearPoint(const Vector3D& got, const Vector3D& want)
{
    EXPECT_LT((got - want).length(), 1e-9)
        << "(" << got.x << ", " << got.y << ", " << got.z << ") instead of (" << want.x << ", "
        << want.y << ", " << want.z << ")";
}

struct DrawingStage
{
    // Initialized before the constructor's body installs movie, so it holds the controller to be
    // put back.
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    std::unique_ptr<WaterFall2> fall;

    DrawingStage()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        fall = std::make_unique<WaterFall2>();
        // Births begin before frame 0, so a computation has particles to show; the particle test
        // requires a count above zero.
        fall->m_psg.m_first_frame = -10;
        fall->m_psg.m_psg_num = 5;
    }
    ~DrawingStage()
    {
        // The waterfall goes first, while its scene and controller are still installed. The
        // globals are reset here because the members they point to are destroyed right after this
        // body.
        fall.reset();
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }
};
} // namespace

TEST(WaterfallWireDrawing, ShowsTheEmitterSymbolInTheUnscaledFrameOfTheWaterfall)
{
    DrawingStage stage;
    WaterFall2& w = *stage.fall;
    // Turned a quarter about Z and moved: local x runs along world y.
    w.set_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)) *
                   Matrix3D::rot(Vector3D(0, 0, 1), std::numbers::pi / 2) *
                   Matrix3D::scale(100, 100, 100));
    WaterfallDrawnShapes shapes;
    const Matrix3D before = shapes.fromLocalToWorld().forward();
    w.draw(shapes, RendererType::Wireframe);

    // Half the width 100, half the spread of 20 degrees; in world terms.
    const double h = 50, a = 10 * std::numbers::pi / 180;
    // The quarter turn takes local (x, y) to (-y, x), then the shift is added: at(50, 0) is (5,
    // 56, 7). The scale of 100 is left out, since the symbol's lengths are already in world units.
    auto at = [](double x, double y) { return Vector3D(5 - y, 6 + x, 7); };
    const Vector3D o = at(0, 0);
    // The stream, then for each side the half width and an edge of length h leaning out by a: the
    // first edge ends at local (49.24, 58.68).
    const std::vector<std::vector<Vector3D>> want_lines = {
        {o, at(h, 0)},
        {o, at(0, h)},
        {at(0, h), at(h * std::cos(a), h * (1 + std::sin(a)))},
        {o, at(0, -h)},
        {at(0, -h), at(h * std::cos(a), -h * (1 + std::sin(a)))},
    };
    ASSERT_EQ(shapes.lines.size(), want_lines.size());
    for (size_t i = 0; i < want_lines.size(); ++i)
        for (int e = 0; e < 2; ++e)
            ExpectNearPoint(shapes.lines[i][e], want_lines[i][e]);

    // Three heads of four triangles; the stream's head is 10 pixels of 0.1
    // long, half of that wide on each side, about world z.
    ASSERT_EQ(shapes.triangles.size(), 12u);
    const Vector3D tip = at(h, 0), base = at(h - 1, 0);
    const Vector3D want_corners[4] = {base + Vector3D(0, 0, 0.5), base + Vector3D(0.5, 0, 0),
                                      base - Vector3D(0, 0, 0.5), base - Vector3D(0.5, 0, 0)};
    for (int i = 0; i < 4; ++i)
    {
        ExpectNearPoint(shapes.triangles[i][0], want_corners[i]);
        ExpectNearPoint(shapes.triangles[i][1], want_corners[(i + 1) % 4]);
        ExpectNearPoint(shapes.triangles[i][2], tip);
    }
    EXPECT_TRUE(shapes.points.empty()) << "no particles without m_wireframe";
    // Still marked for rebuilding, so this drawing did not run the simulation.
    EXPECT_TRUE(w.getRebuild()) << "nor a computation";
    EXPECT_EQ(shapes.fromLocalToWorld().forward(), before);
}

TEST(WaterfallWireDrawing, ShowsTheComputedParticlesInTheNormalModesOnly)
{
    DrawingStage stage;
    WaterFall2& w = *stage.fall;
    w.set_shift_vector(Vector3D(1, 2, 3));
    w.m_wireframe = 1;
    ObjectSelector selector;
    ObjectSelector::Install(&selector);
    struct Case
    {
        int mode;
        bool erase;
        bool interrupted;
        bool drawn;
    } cases[] = {
        {ObjectSelector::DrawNormal, false, false, true},
        {ObjectSelector::ContextDrawNormal, false, false, true},
        {ObjectSelector::DrawColorCoded, false, false, false},
        {ObjectSelector::ContextDrawColorCoded, false, false, false},
        {ObjectSelector::DrawNormal, false, true, false},
        // Erasing draws what was computed last, computing nothing.
        {ObjectSelector::DrawNormal, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " erase " << c.erase
                                        << " interrupted " << c.interrupted);
        // Forces every case to start without a valid computation, so particles from the case
        // before cannot pass for this one's.
        w.setRebuild();
        // Computed before the interruption is raised below; false means that it ran to its end.
        if (c.erase)
            ASSERT_FALSE(w.recalc());
        selector.set_draw_mode(c.mode);
        selector.set_erase_mode(c.erase);
        if (c.interrupted)
            GTools::Interrupt();
        WaterfallDrawnShapes shapes;
        w.draw(shapes, RendererType::Skeleton);
        // The interruption flag is global and would otherwise reach the next case.
        GTools::ResetInterrupt();
        if (!c.drawn)
        {
            EXPECT_TRUE(shapes.points.empty());
            continue;
        }
        ASSERT_GT(w.m_state.count, 0);
        ASSERT_EQ(shapes.points.size(), size_t(w.m_state.count));
        for (int32_t i = 0; i < w.m_state.count; ++i)
        {
            const vec3f& p = w.m_state.records[i].pos;
            // Positions are stored as floats relative to the waterfall. Adding the shift in double
            // keeps the comparison within 1e-9, and the waterfall's scale does not enter.
            ExpectNearPoint(shapes.points[size_t(i)],
                            Vector3D(double(p.x) + 1, double(p.y) + 2, double(p.z) + 3));
        }
    }
    // The selector is a local variable, so the global pointer to it is cleared before it goes.
    ObjectSelector::Install(nullptr);
}

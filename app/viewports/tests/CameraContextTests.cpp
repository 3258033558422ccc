// The camera tools in the headless top view of the manipulation fixture
// (400 x 300 pixels, 0.1 scene units a pixel): a vertical drag over the
// whole height changes the field of view by 90 degrees within 1 and 179.9
// degrees, the cross at the target spans two thirds of the view's half
// size there (none for a parallel camera), the dolly moves the camera
// along its line of sight while the target stays, and the dolly zoom keeps
// the size of the plane through the target. Every drag is one undo step
// and a second button puts everything back.
#include "app/viewports/CameraContexts.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace manipulationtest;

namespace
{
constexpr double kDegree = M_PI / 180;

/// A camera in the scene looking along +X from `eye` at `at`, both in the
/// plane z = 0 of the top view.
/// Keeps the lines drawn into it, in local coordinates.
class Lines : public GRenderer
{
public:
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color&) override
    {
        lines.push_back({a, b});
    }
    void putPolygon(GRenderablePolygon&, bool, bool) override {}
    std::vector<std::pair<Vector3D, Vector3D>> lines;
};

struct CameraTool : Tool
{
    Camera* Shoot(const Vector3D& eye, const Vector3D& at, double angle)
    {
        auto* camera = new Camera(eye, at, 0.0f, float(angle), 1.0f, 320, 240);
        doc->insert(camera);
        return camera;
    }
    template <class Context> Context* Use(const char* name)
    {
        UseTool(name);
        return dynamic_cast<Context*>(ContextManager::GetCurrentContext());
    }
    static Vector3D TargetAt(Camera* camera) { return Shift(camera->target()); }
    void Cancel(GPoint p) { contexts.onRButtonDown(MK_RBUTTON, p, port); }
};

TEST_F(CameraTool, AFullHeightDragChangesTheFieldOfViewBy90DegreesWithinItsLimits)
{
    const struct
    {
        double start;  ///< degrees
        int pixels;    ///< downwards
        double result; ///< degrees
    } cases[] = {
        {30, kHeight, 120},    {30, kHeight / 3, 60}, {120, kHeight, 179.9},
        {30, -kHeight / 2, 1}, {179.9, 0, 179.9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.pixels);
        Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(0, 10, 0), c.start * kDegree);
        Select({camera});
        ASSERT_NE(Use<ProjectorManagerFOVContext>("ProjectorManagerFOVContext"), nullptr);
        const GPoint onTarget = Pixel(TargetAt(camera));
        Drag(onTarget, GPoint(onTarget.x, onTarget.y + c.pixels));
        EXPECT_NEAR(camera->get_raster_angle(), c.result * kDegree, 1e-5);
        if (c.pixels)
        {
            undo.Undo();
            EXPECT_NEAR(camera->get_raster_angle(), c.start * kDegree, 1e-6)
                << "the drag is one undo step";
        }
        UseTool("SelectionContext");
    }
}

TEST_F(CameraTool, TheToolsTakeTheCameraOfASelectedTargetAndNothingElse)
{
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(0, 10, 0), 40 * kDegree);
    G3D_Object* cube = Add(Vector3D(5, -5, 0));
    camera->target()->set_state(GResponder::sfVisible, true);
    for (const char* tool : {"ProjectorManagerFOVContext", "ProjectorManagerDollyContext",
                             "ProjectorManagerPerspContext"})
    {
        SCOPED_TRACE(tool);
        UseTool("SelectionContext");
        Select({cube});
        UseTool(tool);
        EXPECT_STREQ(Current(), "SelectionContext") << "a cube is no camera";
        Select({camera->target()});
        UseTool(tool);
        EXPECT_STREQ(Current(), tool);
        auto* context =
            dynamic_cast<CommonManipulatorContext*>(ContextManager::GetCurrentContext());
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->get_current_target(), CreateObjectSelectorItemFor(camera));
        EXPECT_EQ(context->getRestrictions(), CommonManipulatorContext::FreeX);
    }
    // A drag of the target with the field-of-view tool changes the camera.
    const GPoint onTarget = Pixel(TargetAt(camera));
    UseTool("ProjectorManagerFOVContext");
    const Vector3D targetBefore = TargetAt(camera);
    Drag(onTarget, GPoint(onTarget.x, onTarget.y + kHeight / 10));
    EXPECT_NEAR(camera->get_raster_angle(), 49 * kDegree, 1e-5);
    ExpectNear(TargetAt(camera), targetBefore);
}

TEST_F(CameraTool, TheCrossSpansTwoThirdsOfTheViewAtTheTargetAndNoneForAParallelCamera)
{
    for (const double angle : {20.0, 60.0, 0.0})
    {
        SCOPED_TRACE(angle);
        const Vector3D eye(-12, -3, 0), at(4, 9, 0);
        Camera* camera = Shoot(eye, at, angle * kDegree);
        Select({camera});
        auto* fov = Use<ProjectorManagerFOVContext>("ProjectorManagerFOVContext");
        ASSERT_NE(fov, nullptr);
        ExpectNear(fov->get_pivot_point(), at, 1e-6);
        Lines r;
        r.set_resolution(GPoint(kWidth, kHeight), true);
        r.setCameraInfo(port->getCameraInfo());
        fov->prepare_LocalCSMatrix(r);
        const Vector3D local = r.pointFromWorldToLocal(at);
        const Vector3D extent = fov->calc_axis(r, local);
        selector.set_draw_mode(2); // the tools' layer
        fov->draw_axis(r, local, 1);
        selector.set_draw_mode(0);
        const double d = (at - camera->get_eye()).length();
        const double half = d * std::tan(angle * kDegree / 2);
        EXPECT_NEAR(extent.x, 2.0 / 3.0 * half, 1e-4 * (1 + half));
        EXPECT_NEAR(extent.y, 2.0 / 3.0 * camera->get_aspect_ratio() * half, 1e-4 * (1 + half));
        EXPECT_EQ(extent.z, 0);
        EXPECT_TRUE(std::isfinite(extent.x) && std::isfinite(extent.y));
        // The two arms of the cross, centred on the target.
        if (angle == 0)
            EXPECT_TRUE(r.lines.empty()) << "a parallel camera has no cross";
        else
        {
            ASSERT_EQ(r.lines.size(), 2u);
            for (size_t i = 0; i < 2; ++i)
            {
                const auto& [a, b] = r.lines[i];
                EXPECT_NEAR((b - a).length(), 2 * (i ? extent.y : extent.x), 1e-6);
                ExpectNear(r.pointFromLocalToWorld((a + b) * 0.5), at, 1e-6);
            }
        }
        UseTool("SelectionContext");
    }
}

TEST_F(CameraTool, ACancelledFieldOfViewDragPutsTheAngleBackAndRecordsNothing)
{
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(0, 10, 0), 40 * kDegree);
    Select({camera});
    UseTool("ProjectorManagerFOVContext");
    const bool couldUndo = undo.canUndo();
    const GPoint onTarget = Pixel(TargetAt(camera));
    Draw();
    Press(onTarget);
    Move(GPoint(onTarget.x, onTarget.y + 100));
    EXPECT_GT(camera->get_raster_angle(), 40 * kDegree + 1e-3);
    Cancel(GPoint(onTarget.x, onTarget.y + 100));
    Release(GPoint(onTarget.x, onTarget.y + 100));
    EXPECT_NEAR(camera->get_raster_angle(), 40 * kDegree, 1e-7);
    EXPECT_EQ(undo.canUndo(), couldUndo);
}

TEST_F(CameraTool, ADollyMovesTheCameraAlongItsSightWhileTheTargetStays)
{
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(10, 0, 0), 40 * kDegree);
    Select({camera});
    ASSERT_NE(Use<ProjectorManagerDollyContext>("ProjectorManagerDollyContext"), nullptr);
    const Vector3D eye = Shift(camera), at = TargetAt(camera);
    const GPoint onCamera = Pixel(eye);
    // 50 pixels to the right and 20 up: only the part along the sight.
    Drag(onCamera, GPoint(onCamera.x + 50, onCamera.y - 20));
    ExpectNear(Shift(camera), eye + Vector3D(5, 0, 0), 1e-6);
    ExpectNear(TargetAt(camera), at);
    EXPECT_NEAR(camera->get_raster_angle(), 40 * kDegree, 1e-7);
    undo.Undo();
    ExpectNear(Shift(camera), eye, 1e-9);
}

TEST_F(CameraTool, ADollyZoomToHalfTheDistanceDoublesTheTangentAndOnTheTargetRecordsOneDegree)
{
    const double angle = 40 * kDegree;
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(10, 0, 0), angle);
    Select({camera});
    ASSERT_NE(Use<ProjectorManagerPerspContext>("ProjectorManagerPerspContext"), nullptr);
    const Vector3D eye = Shift(camera);
    const GPoint onCamera = Pixel(eye);
    Drag(onCamera, GPoint(onCamera.x + 100, onCamera.y));
    ExpectNear(Shift(camera), eye + Vector3D(10, 0, 0), 1e-6);
    EXPECT_NEAR(std::tan(camera->get_raster_angle() / 2), 2 * std::tan(angle / 2), 1e-5);

    // One undo step gives back both the place and the angle.
    undo.Undo();
    ExpectNear(Shift(camera), eye, 1e-9);
    EXPECT_NEAR(camera->get_raster_angle(), angle, 1e-7);

    // Onto the target: no angle while dragging, the least one recorded.
    Draw();
    Press(onCamera);
    Move(GPoint(onCamera.x + 100, onCamera.y));
    Move(GPoint(onCamera.x + 200, onCamera.y));
    EXPECT_EQ(camera->get_raster_angle(), 0.0f);
    Release(GPoint(onCamera.x + 200, onCamera.y));
    EXPECT_NEAR(camera->get_raster_angle(), ConeAngleLimits::kMin, 1e-7);
    undo.Undo();
    EXPECT_NEAR(camera->get_raster_angle(), angle, 1e-7);
}
TEST_F(CameraTool, ATargetedRollPassesHalfATurnAndGoesOnFromMinusHalfATurn)
{
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(10, 0, 0), 40 * kDegree);
    camera->set_careen(float(170 * kDegree));
    Select({camera});
    UseTool("RotateContext");
    ASSERT_STREQ(Current(), "ProjectorManagerRollContext");
    auto* roll = dynamic_cast<CommonManipulatorContext*>(ContextManager::GetCurrentContext());
    EXPECT_EQ(roll->getRestrictions(), CommonManipulatorContext::FreeX);
    const GPoint onCamera = Pixel(Shift(camera));
    // A full height turns by π: 60 pixels are 36 degrees.
    Drag(onCamera, GPoint(onCamera.x, onCamera.y + 60));
    EXPECT_NEAR(camera->get_careen(), -154 * kDegree, 1e-5);
    undo.Undo();
    EXPECT_NEAR(camera->get_careen(), 170 * kDegree, 1e-6);
}

TEST_F(CameraTool, AFreeRollKeepsTheTargetsDistanceAlsoUnderATurnedParent)
{
    for (const bool turnedParent : {false, true})
    {
        SCOPED_TRACE(turnedParent);
        Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(10, 0, 0), 40 * kDegree);
        camera->set_targeted(false);
        ViewTarget* target = camera->target();
        if (turnedParent)
        {
            // The target under a turned, shifted owner, at the same place.
            G3D_Object* parent = Add(Vector3D(3, 4, 0));
            parent->set_loc_matr(Matrix3D::shift(Vector3D(3, 4, 0)) *
                                 Matrix3D::rot(Vector3D(0, 0, 1), 0.7));
            const Vector3D world = TargetAt(camera);
            parent->insert(target);
            target->set_loc_matr(Matrix3D::shift(parent->make_global().inversed() * world));
            ExpectNear(TargetAt(camera), world, 1e-9);
        }
        Select({camera});
        UseTool("RotateContext");
        ASSERT_STREQ(Current(), "ProjectorManagerRollContext");
        const Vector3D eye = Shift(camera);
        const double distance = (TargetAt(camera) - eye).length();
        const Matrix3D cameraBefore = camera->get_loc_matr();
        const Matrix3D targetBefore = target->get_loc_matr();
        // In the pivot square, off the handles.
        auto* roll =
            dynamic_cast<ProjectorManagerRollContext*>(ContextManager::GetCurrentContext());
        ASSERT_NE(roll, nullptr);
        EXPECT_EQ(roll->getRestrictions(), CommonManipulatorContext::FreeAxes);
        // Steps of the drag: turns about the frame's axes (X the sight).
        ASSERT_TRUE(roll->start_manipulation(GPoint(0, 0), 0));
        roll->change_loc_matr(Vector3D(0.2, 0, 0.3));
        roll->change_loc_matr(Vector3D(0, 0, 0)); // nothing
        roll->change_loc_matr(Vector3D(0, 0.1, 0));
        ExpectNear(Shift(camera), eye, 1e-9);
        EXPECT_NEAR((TargetAt(camera) - eye).length(), distance, 1e-6);
        EXPECT_GT((TargetAt(camera) - Vector3D(10, 0, 0)).length(), 0.1) << "the target turned";
        roll->stop_dragging(GPoint(0, 0));
        const Matrix3D targetAfter = target->get_loc_matr();

        // A cancelled drag puts both matrices back and records nothing.
        ASSERT_TRUE(roll->start_manipulation(GPoint(0, 0), 0));
        roll->change_loc_matr(Vector3D(0, 0.4, 0.1));
        roll->cancel_dragging(GPoint(0, 0));
        EXPECT_TRUE(target->get_loc_matr() == targetAfter);
        undo.Undo();
        EXPECT_TRUE(camera->get_loc_matr() == cameraBefore);
        EXPECT_TRUE(target->get_loc_matr() == targetBefore);
        UseTool("SelectionContext");
    }
}

TEST_F(CameraTool, AFreeCameraMovesWithItsTargetAndATargetedOneAlone)
{
    for (const bool targeted : {false, true})
    {
        SCOPED_TRACE(targeted);
        Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(10, 5, 0), 40 * kDegree);
        camera->set_targeted(targeted);
        Select({camera});
        UseTool("MoveContext");
        ASSERT_STREQ(Current(), "ProjectorManagerMoveContext");
        const Vector3D eye = Shift(camera), at = TargetAt(camera);
        const GPoint onCamera = Pixel(eye);
        Drag(onCamera, GPoint(onCamera.x + 30, onCamera.y + 20));
        const Vector3D moved(3, -2, 0);
        ExpectNear(Shift(camera), eye + moved, 1e-6);
        ExpectNear(TargetAt(camera), targeted ? at : at + moved, 1e-6);
        undo.Undo();
        ExpectNear(Shift(camera), eye, 1e-9);
        ExpectNear(TargetAt(camera), at, 1e-9);
        UseTool("SelectionContext");
    }
}
} // namespace

TEST_F(CameraTool, TheFieldOfViewGizmosShowTheMoveCursorAndTheRollGizmoTheRotateOne)
{
    // The item each tool's gizmo takes its colours and cursor from, as the
    // object selector builds it for the tool itself.
    Camera* camera = Shoot(Vector3D(-10, 0, 0), Vector3D(0, 10, 0), 40 * kDegree);
    Select({camera});
    const GCursor* move = &MoveContextSelectorItem::MoveCursor();
    const GCursor* rotate = &RotateContextSelectorItem::RotateCursor();
    const struct
    {
        const char* tool;
        const GMetaClass* item;
        const GCursor* cursor;
    } tools[] = {
        {"ProjectorManagerFOVContext", &FOVContextSelectorItem::gMetaClass_, move},
        {"ProjectorManagerRollContext", &RotateContextSelectorItem::gMetaClass_, rotate},
    };
    for (const auto& t : tools)
    {
        SCOPED_TRACE(t.tool);
        auto* context = Use<CommonManipulatorContext>(t.tool);
        ASSERT_NE(context, nullptr);
        ObjectSelectorItem* item = CreateObjectSelectorItemFor(
            static_cast<GObject*>(static_cast<AbstractContext*>(context)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getMetaClass(), t.item);
        EXPECT_EQ(item->get_sel_cursor(), t.cursor);
        UseTool("SelectionContext");
    }
}

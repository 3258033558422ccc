// The animation recorder over cameras that note the frames they render, and
// the whole-scene renderer.
#include "scene3d/tests/SceneTestSupport.h"

#include "animation/MovieController.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/GRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{
// A camera that notes its frames instead of rendering them; a frame listed
// in `failing` is cancelled.
class NotingCamera : public Camera
{
public:
    explicit NotingCamera(bool output)
    {
        set_state(0x800, 1); // in the scene's list
        set_state(0x1000, output ? 1 : 0);
    }
    ~NotingCamera() override { set_state(0x800, 0); }
    bool render_frame(long frame, bool, bool) override
    {
        frames.push_back(frame);
        return std::find(failing.begin(), failing.end(), frame) == failing.end();
    }
    std::vector<long> frames;
    std::vector<long> failing;
};
} // namespace

TEST(GRecorder, RangesStepsAndFailures)
{
    const struct
    {
        long first, last, step;
        std::vector<long> failing;
        bool ok;
        std::vector<long> frames;
    } cases[] = {
        {1, 6, 2, {}, true, {1, 3, 5}},
        {6, 1, 1, {}, true, {}},          // first after last: nothing, and true
        {3, 5, 0, {}, true, {3, 4, 5}},   // a step below 1 counts as 1
        {1, 6, 1, {3}, false, {1, 2, 3}}, // a cancelled camera ends the range
        {LONG_MAX - 3, LONG_MAX, 2, {}, true, {LONG_MAX - 3, LONG_MAX - 1}},
    };
    MovieController controller;
    GRecorder recorder(controller);
    for (const auto& c : cases)
    {
        NotingCamera on(true), off(false);
        on.failing = c.failing;
        EXPECT_EQ(recorder.record(c.first, c.last, c.step, false), c.ok) << c.first;
        EXPECT_EQ(on.frames, c.frames) << c.first << " step " << c.step;
        EXPECT_TRUE(off.frames.empty());
        EXPECT_LE(GRecorder::LastRecordingTime(), 1u);
    }
    // Without a camera switched on every frame succeeds.
    NotingCamera off(false);
    EXPECT_TRUE(recorder.record(1, 3, 1, false));
}

TEST(GRecorder, EndOfRecordingGoesBackToTheFrame)
{
    MovieController controller;
    controller.setFrameRange(0, 30, false);
    controller.setCurrentFrame(7, GAnimationTrack::first_field, true);
    GRecorder recorder(controller);
    NotingCamera camera(true);
    ASSERT_TRUE(recorder.prepare_to_recording(false));
    EXPECT_TRUE(recorder.record(10, 20, 1, false));
    EXPECT_EQ(camera.frames.size(), 11u);
    recorder.end_of_recording();
    EXPECT_EQ(controller.getCurrentFrame(), 7);
    camera.frames.clear();
    EXPECT_TRUE(recorder.record(false));
    EXPECT_EQ(long(camera.frames.size()), controller.getFrameCount());
}

TEST(GRecorder, RenderTimes)
{
    EXPECT_EQ(diff_rend_time(100, 40), 60u);
    EXPECT_EQ(diff_rend_time(40, 100), 0u); // a clock set back
    EXPECT_GT(get_rend_time(), 1600000000);
}

// Without a scene the renderer looks at a unit box; every box is visible.
TEST(UnloadObjectsRenderer, SeesEverything)
{
    UnloadObjectsRenderer r;
    EXPECT_FALSE(r.isPerspective());
    EXPECT_TRUE(r.isBoxVisible(
        GBox(Vector3D(1e9, 1e9, 1e9), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1))));
    const Vector2D size = r.getProjectorInfo().getViewportWindowInfo().getSize();
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    EXPECT_TRUE(r.objects.isEmpty());
}

// The view takes the scene's extent; an empty scene counts as a unit box.
TEST(UnloadObjectsRenderer, TakesTheScenesExtent)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    {
        UnloadObjectsRenderer empty;
        const Vector2D size = empty.getProjectorInfo().getViewportWindowInfo().getSize();
        EXPECT_TRUE(size.x > 0 && size.y > 0 && std::isfinite(size.x + size.y));
    }
    ASSERT_TRUE(scene.insert(new Box3D(
        GBox(Vector3D(0, 0, 0), Vector3D(40, 0, 0), Vector3D(0, 30, 0), Vector3D(0, 0, 2)),
        RGB_Color(0, 0, 0))));
    UnloadObjectsRenderer r;
    const Vector2D size = r.getProjectorInfo().getViewportWindowInfo().getSize();
    EXPECT_NEAR(size.x, 40, 1e-9);
    EXPECT_NEAR(size.y, 30, 1e-9);
    G3D_Object::SetScene(nullptr);
}

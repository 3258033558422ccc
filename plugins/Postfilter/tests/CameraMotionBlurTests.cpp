// The camera motion blur filter: which scene camera it recognises, that a
// picture it cannot blur stays as it was, and the bound camera in files.
#include "plugins/Postfilter/CameraMotionBlurFilter.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
constexpr int W = 8, H = 6;

struct MotionBlurScene : ::testing::Test
{
    MotionBlurScene()
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        scene.insert(other);
        scene.insert(camera);
    }
    ~MotionBlurScene() override { G3D_Object::SetScene(nullptr); }

    /// A renderer with the view of the camera's first tile.
    static void LookThrough(GRenderer& r, Camera& c) { r.setProjectorInfo(c.GetParameters(0, 0)); }

    scenetest::Tree<G3D_Scene> scene;
    Camera* other = new Camera(Vector3D(0, -50, 5), Vector3D(0, 0, 0), 0, 0.9f, 0.1f, W, H);
    Camera* camera = new Camera(Vector3D(10, -40, 5), Vector3D(0, 0, 0), 0, 0.8f, 0.1f, W, H);
};

Z_Buffer Picture()
{
    Z_Buffer z(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            z.SetPixel(x, y, RGB_Color((unsigned char)(30 * x), (unsigned char)(40 * y), 7));
            z.SetDepth(x, y, float(10 + x + y));
        }
    return z;
}
} // namespace

TEST_F(MotionBlurScene, BindsTheCameraWithTheRenderersViewOnly)
{
    CameraMotionBlurFilter filter;
    GRenderer renderer;
    LookThrough(renderer, *camera);
    filter.postprocess(renderer, false);
    EXPECT_EQ(filter.get_camera(), camera);
    LookThrough(renderer, *other);
    filter.postprocess(renderer, false);
    EXPECT_EQ(filter.get_camera(), other);

    // A view a little off every camera unbinds the filter.
    ProjectorInfo off = camera->GetParameters(0, 0);
    off.setEyePosition(off.getEyePosition() * 1.0001);
    renderer.setProjectorInfo(off);
    filter.postprocess(renderer, false);
    EXPECT_EQ(filter.get_camera(), nullptr);
}

TEST_F(MotionBlurScene, PicturesItCannotBlurStayAsTheyWere)
{
    const Z_Buffer original = Picture();
    struct Case
    {
        const char* what;
        bool bound;
        double prev, next;
    } cases[] = {{"no camera recognised", false, 0.5, 0.5}, {"both lengths 0", true, 0.0, 0.0}};
    for (const Case& c : cases)
    {
        CameraMotionBlurFilter filter;
        filter.m_subframe_prev = c.prev;
        filter.m_subframe_next = c.next;
        filter.set_camera(c.bound ? camera : nullptr);
        Z_Buffer z = Picture();
        filter.postprocess(z, RFilterInfo());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(z.GetPixel(x, y), original.GetPixel(x, y)) << c.what;
    }
}

TEST_F(MotionBlurScene, RecognitionAndBlurOnManyThreadsAtOnce)
{
    // Sanitizer food: the binding changes while other threads blur.
    CameraMotionBlurFilter filter;
    filter.m_subframe_prev = filter.m_subframe_next = 0.0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                GRenderer renderer;
                LookThrough(renderer, t % 2 ? *camera : *other);
                for (int i = 0; i < 20; ++i)
                {
                    filter.postprocess(renderer, false);
                    Z_Buffer z = Picture();
                    filter.postprocess(z, RFilterInfo());
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(filter.get_camera() == camera || filter.get_camera() == other);
}

TEST_F(MotionBlurScene, FilesKeepTheBoundCameraAndADeletedCameraUnbinds)
{
    CameraMotionBlurFilter filter;
    filter.m_subframe_prev = 0.25;
    filter.m_subframe_next = 2.0;
    filter.set_camera(camera);
    ompstream out;
    out.writeStreamablePointer(camera, true);
    filter.write(out);

    impstream in(out.buffer(), out.length());
    Camera* camera_back = in.readOwnedPointer<Camera>();
    ASSERT_NE(camera_back, nullptr);
    CameraMotionBlurFilter back;
    back.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(back.m_subframe_prev, 0.25);
    EXPECT_EQ(back.m_subframe_next, 2.0);
    EXPECT_EQ(back.get_camera(), camera_back);
    GStreamable::destroy(camera_back);
    EXPECT_EQ(back.get_camera(), nullptr);

    // A cut form is refused with the stream error.
    impstream cut(out.buffer(), out.length() - 2);
    cut.readOwnedPointer<Camera>();
    EXPECT_ANY_THROW(back.read(cut));
}

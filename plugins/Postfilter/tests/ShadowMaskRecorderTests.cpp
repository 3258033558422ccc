// The shadow mask recorder: the mask of a box on a ground plane lit by one
// light with a shadow map, against a ray cast; the recording switch that
// follows the scene's filters and leaves other threads alone; one recorder
// a scene; the mask files where the camera's output paths say.
#include "plugins/Postfilter/ShadowMaskRecorder.h"

#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "platform/program/TestSupport.h"
#include "render/Z_Buffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/tests/ShadowScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <fstream>
#include <thread>
#include <vector>

using namespace shadowscene;

namespace
{
constexpr int kMaskW = 48, kMaskH = 40;

/// A view straight down on the ground from 60 above, and the picture it
/// sees: the ground (its depth along the view) on a frame of background.
struct TopView
{
    TopView()
    {
        GViewportPlaneInfo plane(Vector3D(0, 0, 30), Vector3D(0, 0, 1), Vector3D(0, 1, 0));
        info.projector_info = ProjectorInfo(
            GViewportInfo(plane, GViewportWindowInfo(Vector2D(-12, -10), Vector2D(24, 20)), 1, 30),
            GPoint(kMaskW, kMaskH));
        view.setProjectorInfo(info.projector_info);
        picture = Z_Buffer(kMaskW, kMaskH);
        for (int y = 0; y < kMaskH; ++y)
            for (int x = 0; x < kMaskW; ++x)
            {
                picture.set_pixel(x, y, RGB_Color(90, 140, 60));
                const bool frame = x < 2 || y < 2 || x >= kMaskW - 2 || y >= kMaskH - 2;
                picture.SetDepth(x, y, frame ? FLT_MAX : float(view.getDepth(Ground(x, y))));
            }
    }
    /// The ground point seen at the pixel's corner.
    Vector3D Ground(int x, int y) const
    {
        const Vector3D eye = view.focusWorldPoint(), p = view.pixelToWorld(x, y);
        return eye + (p - eye) * (eye.z / (eye.z - p.z));
    }
    RFilterInfo info;
    Projector view;
    Z_Buffer picture;
};

struct OneBox : ::testing::Test
{
    OneBox() : scene({{{-4, -3, 0}, {3, 4, 6}}})
    {
        Render(light, 0.5);
        ShadowMaskCommon::ShadowMaskRecording = true;
    }
    ~OneBox() override { ShadowMaskCommon::ShadowMaskRecording = false; }
    BoxesScene scene;
    TestSpot light{Vector3D(10, -6, 30), Vector3D(0, 0, 0), 1.2f};
    TopView top;
};
} // namespace

TEST_F(OneBox, MaskIsFullUnderTheBoxShadowNoneOnLitGroundBlackOnBackground)
{
    std::unique_ptr<Z_Buffer> mask(ShadowMaskRecorder::BuildMask(top.picture, top.info));
    ASSERT_NE(mask, nullptr);
    int shadowed = 0, lit = 0, background = 0, agreed = 0, checked = 0;
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x)
        {
            const int m = mask->get_pixel(x, y).red;
            if (!(top.picture.GetDepth(x, y) < FLT_MAX))
            {
                EXPECT_EQ(mask->get_pixel(x, y), RGB_Color(0, 0, 0));
                ++background;
                continue;
            }
            // The ray cast at the pixel and around it, so that edges and the
            // map's blur are left out.
            int rays = 0;
            for (double dx : {-0.6, 0.0, 0.6})
                for (double dy : {-0.6, 0.0, 0.6})
                {
                    const Vector3D g = top.Ground(x, y) + Vector3D(dx, dy, 0);
                    rays += scene.under_box(g.x, g.y) || scene.shadowed(g, light.position - g);
                }
            if (rays != 0 && rays != 9)
                continue;
            ++checked;
            if (rays == 9)
                ++shadowed, agreed += m >= 250;
            else
                ++lit, agreed += m <= 5;
        }
    EXPECT_GT(shadowed, 40);
    EXPECT_GT(lit, 400);
    EXPECT_GT(background, 100);
    EXPECT_GE(agreed, checked * 99 / 100) << agreed << " of " << checked;
}

TEST_F(OneBox, RecordingHoldsForOtherThreadsWhileMasksAreBuilt)
{
    // Four threads build masks, four ask the light meanwhile: they see it
    // unshadowed every time, as a rendering under a recorder must.
    std::atomic<int> building{4}, shadowSeen{0};
    Z_Buffer* first = ShadowMaskRecorder::BuildMask(top.picture, top.info);
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Z_Buffer>> masks(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                masks[size_t(t)].reset(ShadowMaskRecorder::BuildMask(top.picture, top.info));
                --building;
            });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                GRenderer r;
                do
                    for (int y = 2; y < kMaskH - 2; y += 3)
                        for (int x = 2; x < kMaskW - 2; x += 3)
                            if (light.get_intensity(r, top.Ground(x, y)).red < 1.0f)
                                ++shadowSeen;
                while (building > 0);
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shadowSeen, 0);
    EXPECT_TRUE(ShadowMaskCommon::ShadowMaskRecording);
    for (const auto& m : masks)
        for (int y = 0; y < kMaskH; ++y)
            for (int x = 0; x < kMaskW; ++x)
                ASSERT_EQ(m->get_pixel(x, y), first->get_pixel(x, y)) << "thread count changes it";
    delete first;
}

TEST(ShadowMaskRecorder, RecordingFollowsTheScenesFiltersAndOneRecorderIsAllowed)
{
    BoxesScene s({});
    auto* recorder = new ShadowMaskRecorder;
    {
        ShadowMaskRecorder copy(*recorder); // as undo or a browser keeps
        EXPECT_TRUE(recorder->can_insert(&s.scene.get_filters()));
        EXPECT_FALSE(ShadowMaskCommon::ShadowMaskRecording) << "copies change no rendering";
    }
    s.scene.get_filters().insert(recorder);
    ShadowMaskRecorder second;
    EXPECT_FALSE(second.can_insert(&s.scene.get_filters())) << "a second recorder is refused";
    GRenderer r;
    recorder->preprocess(r, true);
    EXPECT_TRUE(ShadowMaskCommon::ShadowMaskRecording);
    recorder->turn_off(1);
    EXPECT_FALSE(ShadowMaskCommon::ShadowMaskRecording);
    recorder->turn_off(0);
    EXPECT_TRUE(ShadowMaskCommon::ShadowMaskRecording);

    // A project file keeps the flags and the formats.
    recorder->set_output_overwrite(false);
    CameraOutputFormatList formats;
    formats.insert(new CameraOutputFormat(new BMPReaderWriter));
    recorder->set_output_formats(formats);
    ompstream out;
    recorder->write(out);
    // Destroyed with the scene's list, the recorder in use ends the
    // recording while another one still exists.
    ShadowMaskRecorder kept(*recorder);
    s.scene.get_filters().free_all();
    EXPECT_FALSE(ShadowMaskCommon::ShadowMaskRecording);
    ShadowMaskRecorder back;
    impstream in(out.buffer(), out.length());
    back.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_FALSE(back.get_output_overwrite());
    EXPECT_TRUE(back.use_framenumber_as_extension());
    CameraOutputFormatList read;
    back.get_output_formats(read);
    EXPECT_EQ(read.getCount(), 1);
    impstream cut(out.buffer(), out.length() - 3);
    EXPECT_ANY_THROW(back.read(cut));
}

TEST_F(OneBox, MasksGoWhereTheCamerasOutputPathsSay)
{
    mrvtest::ScratchFolder folder;
    auto* camera = new Camera(Vector3D(0, 0, 30), Vector3D(0, 0, 0), 0, 0.9f, 0.1f, kMaskW, kMaskH);
    scene.scene.insert(camera);
    ShadowMaskRecorder recorder;
    CameraOutputFormatList formats;
    for (const char* name : {"mask.bmp", "kept.bmp"})
    {
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        f->set_filename(GFile(folder.file(name).c_str()), false);
        formats.insert(f);
    }
    recorder.set_output_formats(formats);
    recorder.set_output_overwrite(false);
    recorder.set_use_framenumber_as_extension(false);

    // The file of the second format exists: with overwrite off it is kept.
    const GFile keptPath = Camera::MakeOutputPath(*camera, *formats.item(1), 0, false);
    {
        std::ofstream(keptPath.c_str()) << "keep";
    }
    // No camera recognised: nothing is written.
    recorder.postprocess(top.picture, top.info);
    const GFile maskPath = Camera::MakeOutputPath(*camera, *formats.item(0), 0, false);
    EXPECT_FALSE(maskPath.exists());

    GRenderer r;
    r.setProjectorInfo(camera->GetParameters(0, 0));
    recorder.postprocess(r, false);
    ASSERT_EQ(recorder.get_camera(), camera);
    recorder.postprocess(top.picture, top.info);
    ASSERT_TRUE(maskPath.exists()) << maskPath.c_str();
    EXPECT_EQ(mrvtest::ReadText(keptPath.c_str()), "keep");
    CameraOutputFormatList still;
    recorder.get_output_formats(still);
    EXPECT_EQ(still.getCount(), 2) << "the recorder's own list is unchanged";
    if (mrvtest::HaveTool("identify"))
    {
        std::string size;
        ASSERT_TRUE(mrvtest::RunCommand(
            "identify -format %wx%h " + mrvtest::QuoteArgument(maskPath.c_str()), &size));
        EXPECT_EQ(size, std::to_string(kMaskW) + "x" + std::to_string(kMaskH));
    }
}

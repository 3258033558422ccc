// The application's own side of the 3ds Max link, started as the module
// starts it, against the stand-in 3ds Max with maxlink60 as a second
// process: 3ds Max finds the application, the application lists its
// cameras and takes one's animation over its frames 0 to 9 as a mirrored
// camera, and each side's time change moves the other's slider once; the
// application renders a frame of its ground through 3ds Max, with a depth
// buffer and with an A-buffer, and takes 3ds Max's box where it is nearer
// (kept as build/screenshots/max-composed-frame.png and
// max-composed-coverage-frame.png), and a frame in which it
// exports its light with the map it computed, whose shadow 3ds Max renders
// on its floor (max-exported-light-shadow.png) before the light goes again;
// 3ds Max's Camera Import rollup lists the application's cameras and
// imports one as "MRV_" + its name with its ".target", keyed at each frame.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GSUSInfo.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"
#include "hostlink/server/tests/LinkTestSupport.h"
#include "math/FMatrix.h"
#include "math/Projector.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr std::chrono::milliseconds kBound{60000};
constexpr int kTicksPerFrame = 160;

// The application's frame: 64 x 48 from 100 above the origin, looking down
// through a view plane 50 below the eye and 20 high.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr double kEyeHeight = 100;
constexpr double kPlaneDistance = 50;
constexpr double kPlaneHeight = 20;
const RGB_Color kGroundColour(40, 160, 60);
/// 3ds Max's unit, the inch, in metres.
constexpr double kInch = 0.0254;

/// The application in 3ds Max's unit while it lives.
struct UnitsOf3dsMax
{
    UnitsOf3dsMax() { GSUSInfo::SetInfo(SUSUnit::Metres, kInch, false); }
    ~UnitsOf3dsMax() { GSUSInfo::SetInfo(before); }
    GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
};

/// The view of the application's frame.
ProjectorInfo FrameView()
{
    const Vector3D down(0, 0, -1);
    const CameraParameters_Info camera(Vector3D(0, 0, kEyeHeight - kPlaneDistance), down,
                                       Vector3D(0, 1, 0), float(kPlaneHeight),
                                       float(2.0 * std::atan(kPlaneHeight / 2 / kPlaneDistance)));
    const GPoint raster(kWidth, kHeight);
    return ProjectorInfo(camera.convert_to_viewport_info(raster), raster);
}

/// The application's frame of its scene, rendered in software with a depth
/// buffer (or an A-buffer) in a view port of its own, as a final rendering
/// runs the scene's filters.
Z_Buffer RenderFrame(bool coverage = false)
{
    GProjection* frame = GProjection::CreateFrameWindow(AfxGetMainWnd(), FrameView(), false,
                                                        RUNTIME_CLASS(WorldViewPort), false);
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return Z_Buffer();
    port->alpha_channel(true);
    port->UseABuffer(coverage);
    port->lock_resolution(true);
    port->set_renderer_type(RendererType::SoftwarePixel);
    port->draw_scene(true);
    port->wait_rendering();
    const auto* picture = dynamic_cast<const Z_Buffer*>(port->get_picture());
    Z_Buffer rendered = picture ? Z_Buffer(*picture) : Z_Buffer();
    DestroyWindow(frame->GetSafeHwnd());
    return rendered;
}

/// A picture as a frame of the link's buffers, for keeping.
comm::CZBufferFrame FrameOf(const Z_Buffer& picture)
{
    comm::CZBufferFrame frame(std::int32_t(picture.get_width()),
                              std::int32_t(picture.get_height()));
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGBA_Color c = picture.get_rgba(x, y);
            frame.Elements()[std::size_t(y * picture.get_width() + x)] = {
                comm::MakeColourWord(c.red, c.green, c.blue, c.alpha), picture.GetDepth(x, y)};
        }
    return frame;
}

struct MaxPluginEndToEnd : commandtest::SceneFixture
{
    MaxPluginEndToEnd()
    {
        MovieController::Get()->setFrameRange(0, 9, false);
        MovieController::Get()->setCurrentFrame(0, GAnimationTrack::first_field, false);
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        link = MrvMaxInterface::GetInterface();
    }
    ~MaxPluginEndToEnd() override
    {
        if (max.joinable())
            max.join();
        MaxLinkSettings::SetCurrentInterfaceObject(nullptr);
        MrvMaxModule::StopModule();
    }

    /// Runs the stand-in 3ds Max with its `scene`, maxlink60 and `lines`
    /// after Connect, on a thread of its own.
    void StartMax(const std::vector<std::string>& lines,
                  const std::vector<std::string>& scene = {
                      "camera Cam01 0 -100 20", "camera Cam02 0 100 20", "omni Omni01 0 0 50"})
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
        std::ofstream(folder / "maxlink60.ini") << "[maxlink]\nDeadline=30000\n";
        std::ofstream script(folder / "script.txt");
        for (const std::string& line : scene)
            script << line << "\n";
        script << "load " << (folder / "maxlink60.so").string() << "\nutility 0\n"
               << "answer no\npress 0 1031\n";
        for (const std::string& line : lines)
            script << line << "\n";
        script.close();
        const std::filesystem::path built = std::filesystem::path(MAXLINK60).parent_path();
        const std::string command = "env LD_LIBRARY_PATH=" + built.string() + ":" +
                                    (built / ".." / "bin").string() + " " + MAXSIM + " " +
                                    (folder / "script.txt").string();
        max = std::thread(
            [this, command]
            {
                ran = mrvtest::RunProgram(command, &output, &code);
                ended = true;
            });
    }

    /// Whether 3ds Max connected, serving this thread until it has or has
    /// ended.
    bool Connected()
    {
        return mrvtest::PumpMessagesUntil([&] { return link->Connected() || ended.load(); },
                                          kBound) &&
               link->Connected();
    }
    /// Moves the application's frame, which ends a script that waits for
    /// 3ds Max's time to come there, and waits for 3ds Max's end.
    bool EndMaxAtFrame(long frame)
    {
        MovieController::Get()->setCurrentFrame(frame, GAnimationTrack::first_field, true);
        return mrvtest::PumpMessagesUntil([&] { return ended.load(); }, kBound);
    }
    /// The interface object made as the user makes it, the link's.
    MRV_MAX::MaxInterfaceObject* CreateInterfaceObject()
    {
        (new CreateMaxInterfaceObjectCommand)->Do();
        MRV_MAX::MaxInterfaceObject* face = nullptr;
        for (Scene_Iterator it(true); it() && !face; ++it)
            face = g_cast<MRV_MAX::MaxInterfaceObject>(it.object());
        MaxLinkSettings::SetCurrentInterfaceObject(face);
        return face;
    }

    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) /
        ("maxlink-end-to-end-" + std::to_string(GetCurrentProcessId()));
    MrvMaxInterface* link = nullptr;
    std::thread max;
    std::atomic<bool> ended{false};
    bool ran = false;
    std::string output;
    DWORD code = 1;
};

TEST_F(MaxPluginEndToEnd, TheApplicationListsTakesACameraAndTheSlidersFollowEachOtherOnce)
{
    ASSERT_NE(link, nullptr);
    mrvtest::MessageBoxAnswer boxes;
    StartMax({"until-time 1120 60000", "time 1600", "moves", "dialogs"});
    ASSERT_TRUE(Connected()) << output;

    // Its cameras, in 3ds Max's order.
    ASSERT_TRUE(link->GetObjectList(mix::kTypeCamera));
    mix::MIX_ObjectList list;
    link->DataStream()->Seek(mix::kAnswerOffset, 0);
    ASSERT_TRUE(list.ExtractFrom(*link->DataStream()));
    std::vector<std::string> names;
    for (const auto& entry : list.m_ObjPtrArr)
        names.push_back(entry->m_Name.get());
    EXPECT_EQ(names, (std::vector<std::string>{"Cam01", "Cam02"}));

    // One of them mirrored: its animation over frames 0 to 9.
    ASSERT_NE(CreateInterfaceObject(), nullptr);
    auto* creation = new CreateMaxCameraCommand;
    creation->set_max_name("Cam01");
    creation->Do();
    MRV_MAX::CameraFromMAX* camera = nullptr;
    for (Scene_Iterator it(true); it() && !camera; ++it)
        camera = dynamic_cast<MRV_MAX::CameraFromMAX*>(it.object());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->max_name(), "Cam01");
    GAnimationTrack& centre = camera->center_track();
    ASSERT_EQ(centre.getCount(), 10);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(0))->frame, 0);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(9))->frame, 9);
    EXPECT_EQ(camera->get_position_track().getCount(), 10);
    // Where 3ds Max has it, 100 inches before the origin and 20 above, in
    // the application's metres.
    const Vector3D eye = camera->get_eye();
    EXPECT_NEAR(eye.x, 0.0, 1e-6);
    EXPECT_NEAR(eye.y, -100 * kInch, 1e-5);
    EXPECT_NEAR(eye.z, 20 * kInch, 1e-5);
    EXPECT_TRUE(boxes.texts().empty());

    // The application's frame 7 moves 3ds Max to 1120; 3ds Max's 1600
    // brings the application to frame 10, and neither is sent back.
    MovieController::Get()->setFrameRange(0, 20, false);
    ASSERT_TRUE(EndMaxAtFrame(7));
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_EQ(MovieController::Get()->getCurrentFrame(), 10);
    for (const char* line : {"time 1120\n", "moves 2 time 1600\n",
                             "dialog \"MV communication|Max is busy.\nPlease, do not disturb!\"\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(output.find("box "), std::string::npos) << output;
}

/// A frame of the application's ground composed with 3ds Max's boxes, its
/// picture of either kind.
struct ComposedFrame
{
    bool coverage;
    const char* kept;
    friend void PrintTo(const ComposedFrame& frame, std::ostream* out) { *out << frame.kept; }
};

struct MaxPluginEndToEndFrames : MaxPluginEndToEnd, ::testing::WithParamInterface<ComposedFrame>
{
};

INSTANTIATE_TEST_SUITE_P(MaxPluginEndToEnd, MaxPluginEndToEndFrames,
                         ::testing::Values(ComposedFrame{false, "max-composed-frame.png"},
                                           ComposedFrame{true, "max-composed-coverage-frame.png"}),
                         [](const ::testing::TestParamInfo<ComposedFrame>& info)
                         { return info.param.coverage ? "WithAnABuffer" : "WithADepthBuffer"; });

TEST_P(MaxPluginEndToEndFrames, TheApplicationsFrameTakes3dsMaxsBoxWhereItIsNearer)
{
    ASSERT_NE(link, nullptr);
    mrvtest::MessageBoxAnswer boxes;
    UnitsOf3dsMax inches;
    // The application's ground, its top at z = 0; in 3ds Max a box of 10
    // whose top stands 5 above it and one below it.
    auto* ground = new Cube(GBox(GBasicBox(Vector3D(-100, -100, -2), Vector3D(100, 100, 0))));
    auto* flat = new Shader(Shader::MaterialShader, nullptr);
    flat->insert(new ConstantColorShader(kGroundColour));
    ground->new_shaders(flat, true);
    doc->insert(ground);
    ASSERT_NE(CreateInterfaceObject(), nullptr);
    StartMax({"until-time " + std::to_string(kTicksPerFrame) + " 60000", "nodes"},
             {"box Above 0 0 0", "box Below 15 0 -10"});
    ASSERT_TRUE(Connected()) << output;

    const Z_Buffer picture = RenderFrame(GetParam().coverage);
    ASSERT_EQ(picture.get_width(), kWidth);
    ASSERT_EQ(picture.get_height(), kHeight);
    // Pixel by pixel: where the ray meets the box's top (depth 45 from the
    // view plane) inside its sides, 3ds Max's grey at that depth; where it
    // meets nothing of 3ds Max above the ground, the application's ground
    // at 50, also over the box below it. Rays within a pixel of a side are
    // passed by.
    Projector view;
    view.setProjectorInfo(FrameView());
    constexpr double kTop = 5, kHalf = 5, kPixel = 1;
    const float topDepth = float(kEyeHeight - kPlaneDistance - kTop);
    const float groundDepth = float(kEyeHeight - kPlaneDistance);
    const RGBA_Color grey = picture.get_rgba(kWidth / 2, kHeight / 2);
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    EXPECT_GT(grey.red, 0);
    int boxPixels = 0, groundPixels = 0, overBelow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Vector3D onTop = view.fromZPixelToWorld(GPoint(x, y), topDepth);
            const double out = std::max(std::fabs(onTop.x), std::fabs(onTop.y)) - kHalf;
            const RGBA_Color c = picture.get_rgba(x, y);
            const std::vector<int> colour{c.red, c.green, c.blue};
            if (out < -kPixel)
            {
                ++boxPixels;
                EXPECT_NEAR(picture.GetDepth(x, y), topDepth, 1e-3) << x << " " << y;
                EXPECT_EQ(colour, std::vector<int>({grey.red, grey.green, grey.blue}))
                    << x << " " << y;
            }
            else if (out > kPixel)
            {
                ++groundPixels;
                overBelow += onTop.x > 10 + kPixel && onTop.x < 20 - kPixel &&
                             std::fabs(onTop.y) < kHalf - kPixel;
                EXPECT_NEAR(picture.GetDepth(x, y), groundDepth, 1e-3) << x << " " << y;
                EXPECT_EQ(colour, std::vector<int>(
                                      {kGroundColour.red, kGroundColour.green, kGroundColour.blue}))
                    << x << " " << y;
            }
        }
    EXPECT_GT(boxPixels, 50);
    EXPECT_GT(groundPixels, 1000);
    EXPECT_GT(overBelow, 50);
    EXPECT_TRUE(linktest::KeepFrame(FrameOf(picture), folder, GetParam().kept));

    ASSERT_TRUE(EndMaxAtFrame(1));
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("nodes Above Below\n"), std::string::npos) << output;
    EXPECT_TRUE(boxes.texts().empty());
}

/// What a light's map says of a point: 1 shadowed, 0 lit, -1 when the
/// cells around it disagree (an edge) or lie outside the map.
int MapSays(const ShadowMaskCommon& mask, const Vector3D& point)
{
    constexpr int kAround = 2;
    constexpr double kTolerance = 1;
    const FMatrix* map = mask.getDepthBuffer();
    const Projector& view = mask.getProjector();
    const Vector2D cell = view.getPoint(point);
    const double depth = view.getWorldDepth(point);
    int shadowed = 0, lit = 0;
    for (int i = -kAround; i <= kAround; ++i)
        for (int j = -kAround; j <= kAround; ++j)
        {
            const long x = long(cell.x) + i, y = long(cell.y) + j;
            if (!map || x < 0 || y < 0 || x >= map->getRows() || y >= map->getCols())
                return -1;
            ++((*map)[x][y] < depth - kTolerance ? shadowed : lit);
        }
    return lit == 0 ? 1 : shadowed == 0 ? 0 : -1;
}

TEST_F(MaxPluginEndToEnd, AnExportedLightShadows3dsMaxsFloorWhereItsMapSaysAndGoesAgain)
{
    ASSERT_NE(link, nullptr);
    mrvtest::MessageBoxAnswer boxes;
    UnitsOf3dsMax inches;
    // The application's box, its top 10 above 3ds Max's floor, and its
    // spot light to one side, which computes its map as the frame renders.
    auto* caster = new Cube(GBox(GBasicBox(Vector3D(-5, -5, 5), Vector3D(5, 5, 10))));
    auto* flat = new Shader(Shader::MaterialShader, nullptr);
    flat->insert(new ConstantColorShader(kGroundColour));
    caster->new_shaders(flat, true);
    doc->insert(caster);
    const Vector3D position(-20, 0, 40);
    auto* sun = new UniformLightSource3D(UniformLightSource3D::Spot, position, Vector3D(0, 0, 0),
                                         RGB_Color(255, 255, 255), 1.0);
    sun->set_label("Sun");
    sun->shadowMap(0)->use_shadow(1);
    sun->shadowMap(0)->size(128);
    doc->insert(static_cast<Projector_Manager*>(sun));
    MRV_MAX::MaxInterfaceObject* face = CreateInterfaceObject();
    ASSERT_NE(face, nullptr);
    face->set_export_switch(true);
    face->add_export_light(static_cast<Projector_Manager*>(sun));
    StartMax({"until-time " + std::to_string(kTicksPerFrame) + " 60000", "nodes"},
             {"floor Floor 200"});
    ASSERT_TRUE(Connected()) << output;

    const Z_Buffer picture = RenderFrame();
    ASSERT_EQ(picture.get_width(), kWidth);
    ASSERT_EQ(picture.get_height(), kHeight);
    EXPECT_FALSE(face->lights_exported());
    // Pixel by pixel, on the floor inside the light's hotspot: dark where
    // the light's map says the box hides the point, lit where it says
    // nothing does; the application's box stays its own.
    Projector view;
    view.setProjectorInfo(FrameView());
    const float floorDepth = float(kEyeHeight - kPlaneDistance);
    const Vector3D axis = (Vector3D(0, 0, 0) - position).normalized();
    constexpr double kConeMargin = 0.02;
    // The light's filter weighs four cells: near a shadow's edge a little
    // light comes through.
    constexpr int kDark = 16, kLit = 100;
    int shadowed = 0, lit = 0, own = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const RGBA_Color c = picture.get_rgba(x, y);
            const std::vector<int> colour{c.red, c.green, c.blue};
            if (colour ==
                std::vector<int>({kGroundColour.red, kGroundColour.green, kGroundColour.blue}))
            {
                ++own;
                EXPECT_NEAR(picture.GetDepth(x, y), floorDepth - 10, 1e-3) << x << " " << y;
                continue;
            }
            const Vector3D onFloor = view.fromZPixelToWorld(GPoint(x, y), floorDepth);
            if (std::acos((onFloor - position).normalized() & axis) >
                sun->getHotspot() / 2 - kConeMargin)
                continue;
            EXPECT_NEAR(picture.GetDepth(x, y), floorDepth, 1e-3) << x << " " << y;
            switch (MapSays(*sun->shadowMap(0), onFloor))
            {
            case 1:
                ++shadowed;
                EXPECT_LT(c.red, kDark) << x << " " << y;
                break;
            case 0:
                ++lit;
                EXPECT_GT(c.red, kLit) << x << " " << y;
                EXPECT_EQ(c.red, c.green);
                EXPECT_EQ(c.green, c.blue);
                break;
            }
        }
    EXPECT_GT(own, 100);
    EXPECT_GT(shadowed, 50);
    EXPECT_GT(lit, 300);
    EXPECT_TRUE(linktest::KeepFrame(FrameOf(picture), folder, "max-exported-light-shadow.png"));

    // The support light went with the rendering.
    ASSERT_TRUE(EndMaxAtFrame(1));
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("nodes Floor\n"), std::string::npos) << output;
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaxPluginEndToEnd, TheCameraImportRollupListsTheApplicationsCamerasAndImportsOneKeyed)
{
    ASSERT_NE(link, nullptr);
    mrvtest::MessageBoxAnswer boxes;
    auto* camera = new Camera(Vector3D(0, -10, 2), Vector3D(0, 0, 0), 0.0f, 0.8f, 1.0f, 320, 240);
    camera->set_label("Aim");
    G3D_Object::Scene()->insert(camera);
    ASSERT_NE(CreateInterfaceObject(), nullptr);
    // 3ds Max's frames 0 to 9, the application's range.
    StartMax({"range 0 " + std::to_string(9 * kTicksPerFrame), "atmospheric 4", "environment 0",
              "env-page 2", "env-select 2 1060 Aim", "env-press 2 1058", "env-page 2", "keys"});
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return ended.load(); }, kBound)) << output;
    EXPECT_EQ(code, 0u) << output;
    // Listed before the import, gone from the list after it.
    const std::string listed = "page \"Camera Import|";
    const size_t before = output.find(listed);
    ASSERT_NE(before, std::string::npos) << output;
    EXPECT_NE(output.substr(before, output.find('\n', before) - before).find("|Aim|"),
              std::string::npos)
        << output;
    const size_t after = output.find(listed, before + 1);
    ASSERT_NE(after, std::string::npos) << output;
    EXPECT_EQ(output.substr(after, output.find('\n', after) - after).find("|Aim|"),
              std::string::npos)
        << output;
    // The camera and its target, keyed at each of the ten frames.
    EXPECT_NE(output.find(" MRV_Aim 10 MRV_Aim.target 10"), std::string::npos) << output;
    EXPECT_TRUE(boxes.texts().empty());
}
} // namespace

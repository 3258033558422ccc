// Rendering frames through cameras: parts, fields and supersampling give
// the picture of one whole rendering, files land where the names say, and
// a cancelled frame keeps the pictures that were there.
#include "scene3d/tests/RenderTestScene.h"

#include "animation/MovieController.h"
#include "base/ScopeExit.h"
#include "image/BMPReaderWriter.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/EnvironMapScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
// Renders small scenes through film-mode cameras into BMP files in a scratch folder and checks the
// pictures, the file names and the state left behind. A test first builds Settings, which pins
// process-wide values and supplies the folder, then a FilmCamera, whose start() opens the view
// window and hands it the scene. render_frame() or a view-port rendering then writes the files,
// and stop() empties the rendering list before film mode ends. Scenes are held by plain pointer in
// those lists, so they are declared before the cameras and outlive them. ReadBMP and Differing
// compare pictures, while ReadBmpPixel reads raw bytes where alpha matters.
constexpr int kCameraRenderingW = 96, kCameraRenderingH = 64;

// Holds the process-wide state of one test. The old values are taken in the initialiser list,
// before the body overwrites them, and go back in the destructor, so a test that leaves early
// through an ASSERT still restores them.
class Settings
{
public:
    Settings() : m_cpu(GForkRendering::m_CPUNumber), m_auto(G3D_Object::WhatAutomaticRedraw())
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        // A fixed count makes the rendering split its work alike on machines with different
        // numbers of processors.
        GForkRendering::m_CPUNumber = 3;
    }
    ~Settings()
    {
        GForkRendering::m_CPUNumber = m_cpu;
        G3D_Object::WhatAutomaticRedraw(m_auto);
        // Interrupt state is global too: without the reset, a stop requested in one test could
        // cancel the renderings of the next.
        GTools::ResetInterrupt();
    }

private:
    int m_cpu;
    RendererType m_auto;
    // Questions put up while a test runs are answered with Yes, so no rendering waits for a user.
    mrvtest::MessageBoxAnswer m_boxes{IDYES};
    mrvtest::ScratchFolder m_scratch{"mrv_camr"};

public:
    // Must stay below m_scratch: members are initialised in the order of their declaration, and
    // this one reads the path of the folder made there.
    const std::string folder = m_scratch.path();
};

/// An active camera in film mode looking at the test triangles.
struct FilmCamera
{
    // `parts` is used for both axes, so 2 means 2 x 2 = 4 parts. The camera stands on the axis
    // through the middle of the picture, at (48, 32, -60), and looks along +z towards (48, 32,
    // 50).
    FilmCamera(const std::string& file, unsigned long parts, bool fields, unsigned short ss,
               bool active = true)
        : camera(Vector3D(kCameraRenderingW / 2.0, kCameraRenderingH / 2.0, -60),
                 Vector3D(kCameraRenderingW / 2.0, kCameraRenderingH / 2.0, 50), 0, 1.2f, 0.1f,
                 kCameraRenderingW, kCameraRenderingH)
    {
        // The active flag decides whether the camera takes part at all: with it off, start() finds
        // no view port and render_frame() returns false.
        camera.set_state(0x1000, active);
        if (!active)
            camera.set_state(0x1000, false);
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        // With false the name is taken as given; true would exchange its extension for the
        // writer's.
        f->set_filename(GFile(file.c_str()), false);
        list.insert(f);
        camera.set_output_formats(list);
        // Needed by tests that render one frame number twice: without overwriting, an output whose
        // file already exists is left out of the frame.
        camera.set_output_overwrite(true);
        camera.set_viewport_parts_by_x(parts);
        camera.set_viewport_parts_by_y(parts);
        camera.set_field_rendering(fields);
        // A factor of 1 switches supersampling off. With 2, a 96 x 64 picture is rendered at 192 x
        // 128 in film mode and reduced again for the file.
        camera.set_anti_alias(ss > 1);
        camera.set_anti_alias_resize(ss);
        // A default for the tests here; those that need an A-buffer set 5 instead before they call
        // start().
        camera.set_viewport_rendering_type(3);
    }
    /// Film mode on, the view window open, the scene in its rendering list.
    bool start(G3D_Object& scene)
    {
        // Film mode comes first, because it opens the window whose port is asked for next. An
        // inactive camera gets no port, and the scene then stays out of any list.
        camera.movie_recording(true);
        WorldViewPort* port = camera.GetWVP(0);
        if (!port)
            return false;
        port->rendering_list().insert(&scene);
        return true;
    }
    void stop()
    {
        // The port is looked up anew, since a rendering may have closed the window in the
        // meantime. The list is emptied while the port still exists, so that it keeps no pointer
        // to a scene about to be destroyed.
        if (WorldViewPort* port = camera.GetWVP(0))
            port->rendering_list().remove_all();
        camera.movie_recording(false);
    }
    Camera camera;
};

PixelMap ReadBMP(const std::string& path)
{
    return PixelMap(path.c_str(), AbstractImage::RGB);
}

// Counts the pixels in which some channel differs by more than `tolerance`. The loops run over the
// size of `a`, so `b` must be at least as large; callers assert the sizes first. With tolerance 1,
// (100, 50, 20) against (101, 50, 22) has a largest difference of 2 and counts once.
long Differing(const PixelMap& a, const PixelMap& b, int tolerance)
{
    long n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
        {
            const RGB_Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            const int d = std::max(
                {std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
            n += d > tolerance;
        }
    return n;
}

// Tells whether the file can be opened for reading, so one that is present but cannot be opened
// counts as absent.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}
} // namespace

TEST(CameraRendering, TiledFieldedSupersampledFramesEqualTheWholeFrame)
{
    Settings s;
    // Both cameras draw the same object, so a difference between their files can come only from
    // parts and fields.
    TriangleObject scene(SeededTriangles(120, kCameraRenderingW, kCameraRenderingH, 5));
    FilmCamera whole(s.folder + "/whole.bmp", 1, false, 2);
    FilmCamera tiled(s.folder + "/tiled.bmp", 2, true, 2);
    // The last argument makes this camera inactive: it must refuse to start, refuse to render and
    // leave no file.
    FilmCamera idle(s.folder + "/idle.bmp", 1, false, 1, false);
    ASSERT_TRUE(whole.start(scene));
    ASSERT_TRUE(tiled.start(scene));
    EXPECT_FALSE(idle.start(scene));
    std::vector<std::string> titles;
    for (long frame = 1; frame <= 4; ++frame)
    {
        EXPECT_TRUE(whole.camera.render_frame(frame, true, false));
        EXPECT_TRUE(tiled.camera.render_frame(frame, true, false));
        // The title changes as parts are rendered; read after the frame, it shows the last part
        // done.
        titles.push_back(tiled.camera.get_window_title().c_str());
        EXPECT_FALSE(idle.camera.render_frame(frame, true, false));
    }
    whole.stop();
    tiled.stop();
    // Frame 4, second field, part (2,2) counted from one: the ten characters show that the fields
    // and the parts were really gone through, which equal pictures alone would not prove.
    EXPECT_EQ(titles.back().substr(titles.back().size() - 10), "4.F2 (2,2)");
    for (long frame = 1; frame <= 4; ++frame)
    {
        char name[64];
        // Four digits padded with zeros, as the camera numbers its files: frame 3 gives
        // whole0003.bmp and tiled0003.bmp.
        std::snprintf(name, sizeof name, "%04ld.bmp", frame);
        const std::string a = s.folder + "/whole" + name, b = s.folder + "/tiled" + name;
        ASSERT_TRUE(Exists(a)) << a;
        ASSERT_TRUE(Exists(b)) << b;
        EXPECT_FALSE(Exists(s.folder + "/idle" + name));
        const std::string size = mrvtest::IdentifyPicture(b);
        // An empty answer means the picture could not be identified here, and the size is then
        // checked through PixelMap alone.
        if (!size.empty())
        {
            EXPECT_EQ(size,
                      std::to_string(kCameraRenderingW) + " " + std::to_string(kCameraRenderingH));
        }
        const PixelMap pa = ReadBMP(a), pb = ReadBMP(b);
        ASSERT_EQ(pa.get_width(), kCameraRenderingW);
        ASSERT_EQ(pb.get_width(), kCameraRenderingW);
        ASSERT_EQ(pb.get_height(), kCameraRenderingH);
        // 96 * 64 / 1000 is 6 in integers, so up to six pixels may be off by more than one step,
        // which leaves room for rounding at the edges of parts.
        EXPECT_LE(Differing(pa, pb, 1), kCameraRenderingW * kCameraRenderingH / 1000) << frame;
        // Not an empty picture.
        EXPECT_GT(
            Differing(pa, PixelMap(kCameraRenderingW, kCameraRenderingH, AbstractImage::RGB), 10),
            kCameraRenderingW * kCameraRenderingH / 10);
    }
}

namespace
{
// `data` is the pointer given at registration, here the address of the test's counter.
void CountCameraMapStarts(GCallBackReason, void*, void* data)
{
    ++*static_cast<int*>(data);
}
} // namespace

// A camera rendering a frame in 2 x 2 parts makes the water's plane map for
// its first part only, and the parts reflect what the whole frame does.
TEST(CameraRendering, TiledFramesMakeTheMapsOfTheirFirstPartOnly)
{
    Settings s;
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    // Runs even when an ASSERT leaves the test early. It is declared after `scene` and so runs
    // before the scene is destroyed, and the global pointer does not outlast it.
    GScopeExit noScene([] { G3D_Object::SetScene(nullptr); });
    std::vector<envscene::Triangle> surface;
    // The quad spans x from -20 to 120 and y from -90 to 10 at z = 0. Half a turn about the x axis
    // makes that y from -10 to 90, which covers the 96 x 64 picture, and turns its normal from +z
    // to -z, where the camera is.
    envscene::AddQuad(surface, Vector3D(-20, -90, 0), Vector3D(140, 0, 0), Vector3D(0, 100, 0));
    auto* water = envscene::Painted(surface, GFColor(1, 1, 1));
    // Turned over, so that the water faces the camera.
    water->set_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), std::numbers::pi));
    auto* shader = new EnvironMapShader;
    shader->SetType(EnvironMapShader::PlaneMap);
    // With a map made for every frame, the number of starts tells directly how often a frame asked
    // for one.
    shader->SetGenerate(EnvironMapShader::EveryFrame);
    *water + shader;
    // At z = -20 the ball lies between the camera at -60 and the water at 0, so it is seen both
    // directly and mirrored.
    auto* ball = envscene::Painted(envscene::Ball(Vector3D(30, 20, -20), 6), GFColor(1, 0, 0));
    scene.insert(water);
    scene.insert(ball);

    FilmCamera whole(s.folder + "/whole.bmp", 1, false, 1);
    FilmCamera tiled(s.folder + "/tiled.bmp", 2, false, 1);
    ASSERT_TRUE(whole.start(*water));
    ASSERT_TRUE(tiled.start(*water));
    // start() inserted the water alone; the ball has to join both lists or there would be nothing
    // to reflect.
    whole.camera.GetWVP(0)->rendering_list().insert(ball);
    tiled.camera.GetWVP(0)->rendering_list().insert(ball);
    int starts = 0;
    // The counter runs through both renderings: the whole frame brings it to 1 and the tiled one
    // to 2, where a map for each part would give 5.
    EnvironMapShader::RegisterCallback(EnvironMapShader::MapStarts, &CountCameraMapStarts, &starts);
    EXPECT_TRUE(whole.camera.render_frame(1, true, false));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(tiled.camera.render_frame(1, true, false));
    EXPECT_EQ(starts, 2);
    // The same function and data pointer as at registration name the entry to remove. It has to go
    // before `starts` leaves its scope.
    EnvironMapShader::UnRegisterCallback(EnvironMapShader::MapStarts, &CountCameraMapStarts,
                                         &starts);
    // No lock may outlast the tiled frame, or later frames would be kept from making their maps.
    EXPECT_EQ(shader->maps_lock(), EnvironMapShader::LockOff);
    whole.stop();
    tiled.stop();

    const PixelMap a = ReadBMP(s.folder + "/whole0001.bmp"),
                   b = ReadBMP(s.folder + "/tiled0001.bmp");
    ASSERT_EQ(a.get_width(), kCameraRenderingW);
    ASSERT_EQ(b.get_width(), kCameraRenderingW);
    long red = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
        {
            const RGB_Color c = a.get_pixel(x, y);
            // Strongly red pixels with little green and blue come from the ball, since the water
            // is painted white.
            red += c.red > 128 && c.green < 60 && c.blue < 60;
        }
    // The ball and its reflection.
    EXPECT_GT(red, 100);
    // The limit is 6144 / 200 = 30 pixels, looser than for the plain triangles because the
    // reflection is sampled from a map.
    EXPECT_LE(Differing(a, b, 1), kCameraRenderingW * kCameraRenderingH / 200);
}

// A frame for the files is shown in no window: its rendering marks nothing
// as changed, and the view port shows its renderings again afterwards.
TEST(CameraRendering, AFrameForTheFilesMarksNothing)
{
    Settings s;
    TriangleObject scene(SeededTriangles(60, kCameraRenderingW, kCameraRenderingH, 10));
    FilmCamera cam(s.folder + "/quiet.bmp", 1, false, 1);
    cam.camera.set_viewport_rendering_type(5); // into an A-buffer
    ASSERT_TRUE(cam.start(scene));
    WorldViewPort* port = cam.camera.GetWVP(0);
    ASSERT_NE(port, nullptr);
    // Takes away what opening the window marked, so that the next call reports the marks of the
    // frame alone.
    port->take_dirty_rect();
    ASSERT_TRUE(cam.camera.render_frame(1, true, false));
    EXPECT_EQ(port->take_dirty_rect().w, 0);
    // The off-screen state belongs to the frame; left on, later renderings would not reach the
    // window.
    EXPECT_FALSE(port->off_screen());
    EXPECT_TRUE(Exists(s.folder + "/quiet0001.bmp"));
    cam.stop();
}

TEST(CameraRendering, CancelledFrameKeepsThePreviousPictures)
{
    Settings s;
    TriangleObject scene(SeededTriangles(60, kCameraRenderingW, kCameraRenderingH, 9));
    MovieController controller;
    // The controller is a local object behind a global pointer, so the pointer is cleared at the
    // end of the test.
    MovieController::Set(&controller);
    controller.setFrameRange(0, 10, false);
    controller.setCurrentFrame(3, GAnimationTrack::Field(0), false);
    FilmCamera cam(s.folder + "/shot.bmp", 2, false, 1);
    ASSERT_TRUE(cam.start(scene));
    // This frame runs to its end and provides the picture that the two cancelled renderings below
    // must leave alone.
    ASSERT_TRUE(cam.camera.render_frame(3, true, false));
    const std::string file = s.folder + "/shot0003.bmp";
    ASSERT_TRUE(Exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});

    // The rendering-information window asks to stop as part (0, 0) begins
    // (no lock of the view port is held then).
    struct Cancel
    {
        static void At(GCallBackReason, void* info, void*)
        {
            auto* part = static_cast<Camera::PartInfo*>(info);
            // Parts are counted from zero here. Stopping at the first of four cancels before the
            // frame has a complete picture to put in place of the old file.
            if (part->part_x == 0 && part->part_y == 0)
                GTools::InterruptedInRenderInfo.store(true);
        }
    };
    Projector_Manager::RegisterCallback(Projector_Manager::part_begins, &Cancel::At, nullptr);
    EXPECT_FALSE(cam.camera.render_frame(3, true, false));
    // Through the view-port rendering the controller comes back to its frame.
    controller.setCurrentFrame(3, GAnimationTrack::Field(0), false);
    // The second way into a cancelled rendering: the camera itself takes the frame from the
    // controller, which is why frame 3 was set again. The callback is still registered and asks to
    // stop once more.
    cam.camera.RenderViewport(true, false);
    Projector_Manager::UnRegisterCallback(Projector_Manager::part_begins, &Cancel::At, nullptr);
    GTools::InterruptedInRenderInfo.store(false);
    EXPECT_EQ(controller.getCurrentFrame(), 3);
    EXPECT_FALSE(cam.camera.is_rendering());
    EXPECT_FALSE(cam.camera.get_film_mode());
    cam.stop();
    std::ifstream again(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(again)), {});
    // Compared byte by byte, so a file that was cut, begun anew or rewritten in part is noticed as
    // well.
    EXPECT_EQ(before, after);
    MovieController::Set(nullptr);
}

// A view-port rendering on a worker: the caller gets back once the worker
// started, the frame is written, and the window asked to close goes.
TEST(CameraRendering, WorkerRendersAndClosesTheWindow)
{
    Settings s;
    TriangleObject scene(SeededTriangles(40, kCameraRenderingW, kCameraRenderingH, 3));
    FilmCamera cam(s.folder + "/work.bmp", 1, false, 1);
    ASSERT_TRUE(cam.start(scene));
    // start() switched film mode on; it is taken off here so that PrepareViewportToRender has to
    // set up the rendering itself.
    cam.camera.set_film_mode(false);
    ASSERT_TRUE(cam.camera.PrepareViewportToRender());
    // The port is asked for again after the preparation, since the one known to start() need not
    // be the current one.
    cam.camera.GetWVP(0)->rendering_list().insert(&scene);
    cam.camera.RenderPreparedViewport(false, true);
    // Rendering goes on after the call returns, so the checks below have to wait until film mode
    // and rendering have both ended. The scene and camera are locals that the worker uses until
    // then.
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&] { return !cam.camera.get_film_mode() && !cam.camera.is_rendering(); }));
    EXPECT_FALSE(cam.camera.get_film_mode());
    EXPECT_EQ(cam.camera.GetWVP(0), nullptr);
    // No controller is set in this test, and the file carries frame number 0.
    EXPECT_TRUE(Exists(s.folder + "/work0000.bmp"));
    EXPECT_FALSE(ViewPortSettings::RenderingRunning());
}

// An input picture half the output size is doubled into the background;
// one of two thirds is not used.
TEST(CameraRendering, InputBitmapIsAnIntegerFractionOfTheOutput)
{
    Settings s;
    PixelMap half(kCameraRenderingW / 2, kCameraRenderingH / 2, AbstractImage::RGB);
    for (int y = 0; y < kCameraRenderingH / 2; ++y)
        for (int x = 0; x < kCameraRenderingW / 2; ++x)
            half.set_pixel(x, y, RGB_Color(uint8_t(x * 5), uint8_t(y * 7), 99));
    // This is 64 x 42, and 96 / 64 = 1.5 is not a whole factor.
    PixelMap twoThirds(kCameraRenderingW * 2 / 3, kCameraRenderingH * 2 / 3, AbstractImage::RGB);
    const std::string a = s.folder + "/half.bmp", b = s.folder + "/third.bmp";
    ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(a.c_str(), half, false));
    ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(b.c_str(), twoThirds, false));

    TriangleObject scene(SeededTriangles(1, kCameraRenderingW, kCameraRenderingH, 3));
    FilmCamera cam(s.folder + "/in.bmp", 1, false, 1);
    ASSERT_TRUE(cam.start(scene));
    WorldViewPort* port = cam.camera.GetWVP(0);
    cam.camera.set_input_bitmap_type(Camera::StaticInputBitmap);
    cam.camera.set_input_bitmap_path(a.c_str());
    // Called directly for frame 1 and part (0, 0), so the background can be examined without
    // rendering.
    cam.camera.load_bitmap(port, 1, 0, 0);
    const PixelMap* map = port->get_background_map();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->get_width(), kCameraRenderingW);
    ASSERT_EQ(map->get_height(), kCameraRenderingH);
    // Steps of 7 and 5 reach odd and even positions alike. Each source pixel fills a 2 x 2 block:
    // (5, 7) must equal (2, 3) of the half picture.
    for (int y = 0; y < kCameraRenderingH; y += 7)
        for (int x = 0; x < kCameraRenderingW; x += 5)
            ASSERT_EQ(map->get_pixel(x, y), half.get_pixel(x / 2, y / 2)) << x << "," << y;
    cam.camera.set_input_bitmap_path(b.c_str());
    cam.camera.load_bitmap(port, 1, 0, 0);
    // The map of the first picture must be gone too, not merely left unreplaced.
    EXPECT_EQ(port->get_background_map(), nullptr);
    cam.stop();
}

// A frame whose picture cannot be written is not a rendered frame.
TEST(CameraRendering, FrameThatCannotBeSavedIsNoSuccess)
{
    Settings s;
    TriangleObject scene(SeededTriangles(10, kCameraRenderingW, kCameraRenderingH, 4));
    // The folder `gone` is not created, so writing the file fails although the rendering itself
    // can succeed.
    FilmCamera cam(s.folder + "/gone/shot.bmp", 1, false, 1);
    ASSERT_TRUE(cam.start(scene));
    EXPECT_FALSE(cam.camera.render_frame(1, true, false));
    // The camera says why, in the system's words.
    EXPECT_EQ(cam.camera.get_output_error(),
              GString("Can't write file '" + s.folder +
                      "/gone/shot0001.bmp': The system cannot find the path specified."));
    cam.stop();
    EXPECT_FALSE(Exists(s.folder + "/gone/shot0001.bmp"));
}

namespace
{
/// Bits per pixel of a BMP file and the alpha of its pixel (x, y) counted
/// from the bottom row; 255 for pictures without alpha.
struct BmpPixel
{
    // Zero bits mean the file was too short to hold the headers; an alpha of -1 means the pixel
    // lies outside the data.
    int bits = 0;
    int alpha = -1;
};
BmpPixel ReadBmpPixel(const std::string& path, int x, int y)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    BmpPixel p;
    // The file header takes 14 bytes and the information header 40; below that, the fixed offsets
    // read next would lie outside the buffer.
    if (b.size() < 54)
        return p;
    // BMP numbers are little-endian. The highest byte reaches the sign bit, which is how a
    // negative height comes out as negative.
    auto dword = [&](size_t at)
    { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
    const int width = dword(18), height = dword(22);
    p.bits = b[28] | b[29] << 8;
    // Rows are padded to four bytes: five pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const size_t stride = ((size_t(width) * p.bits + 31) / 32) * 4;
    // A positive height stores the bottom row first, so y is already the row in the file. A
    // negative one stores the top row first: with -64, y = 63 gives row 0.
    const size_t row = height > 0 ? size_t(y) : size_t(-height - 1 - y);
    const size_t at = size_t(dword(10)) + row * stride + size_t(x) * size_t(p.bits / 8);
    if (at + size_t(p.bits / 8) > b.size())
        return p;
    p.alpha = p.bits == 32 ? b[at + 3] : 255;
    return p;
}
} // namespace

// Where nothing is drawn a camera without its alpha channel writes opaque
// background; with the channel on the background stays see-through.
TEST(CameraRendering, BackgroundIsOpaqueWithoutTheAlphaChannel)
{
    Settings s;
    // The triangles are seeded within a quarter of the width and height, which leaves the far
    // corner sampled below to the background.
    TriangleObject scene(SeededTriangles(3, kCameraRenderingW / 4, kCameraRenderingH / 4, 8, 10));
    for (bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha ? "alpha on" : "alpha off");
        const std::string name = alpha ? "/with.bmp" : "/without.bmp";
        FilmCamera cam(s.folder + name, 1, false, 1);
        cam.camera.set_viewport_rendering_type(5);
        cam.camera.set_alpha_channel(alpha);
        ASSERT_TRUE(cam.start(scene));
        EXPECT_TRUE(cam.camera.render_frame(1, true, false));
        cam.stop();
        // Cuts the four characters of the extension and adds the frame number: /with.bmp becomes
        // /with0001.bmp.
        const std::string file = s.folder + name.substr(0, name.size() - 4) + "0001.bmp";
        const BmpPixel corner = ReadBmpPixel(file, kCameraRenderingW - 1, kCameraRenderingH - 1);
        ASSERT_NE(corner.bits, 0) << file;
        if (alpha)
        {
            EXPECT_EQ(corner.bits, 32);
            EXPECT_EQ(corner.alpha, 0);
        }
        else
        {
            // Both forms of opaque are accepted: a picture without alpha, for which the reader
            // reports 255, or 32 bits with alpha 255.
            EXPECT_EQ(corner.alpha, 255) << corner.bits << " bits";
        }
    }
}

// A skeleton line moved between two renderings moves the terrain's heights
// in the second.
TEST(CameraRendering, TheTerrainFollowsAHeightEditAtTheNextRendering)
{
    Settings s;
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    // Over the whole view of the camera: 32 cells of 3 x 2 units.
    auto* terrain = new ZMatrix(5, 0, 0, 3, 2);
    scene.insert(terrain);
    auto* line = new BrokenLine3D();
    line->insert_last(Vector3D(0, 32, 5));
    line->insert_last(Vector3D(96, 32, 5));
    // The modificator makes the line act on the terrain. The line is in the scene but in no
    // rendering list, so its effect has to come through the scene.
    line->attach(new BrokLineLandModificator());
    scene.insert(line);
    FilmCamera cam(s.folder + "/land.bmp", 1, false, 1);
    ASSERT_TRUE(cam.start(*terrain));
    EXPECT_TRUE(cam.camera.render_frame(1, true, false));
    EXPECT_NEAR((*terrain)[16][16], 5.0f, 1e-3f);
    EXPECT_NEAR((*terrain)[4][16], 5.0f, 1e-3f);

    // Moves both ends from height 5 to 25 and leaves x and y alone; i = 0 gives x = 0 and i = 1
    // gives x = 96.
    for (unsigned short i = 0; i < 2; ++i)
        line->set_vertex(Vector3D(96.0 * i, 32, 25), i);
    EXPECT_TRUE(cam.camera.render_frame(2, true, false));
    EXPECT_NEAR((*terrain)[16][16], 25.0f, 1e-3f);
    EXPECT_NEAR((*terrain)[4][16], 25.0f, 1e-3f);

    // The modificator's own switch is a height edit too.
    auto* modificator = LandscapeModificator::has_me(line);
    ASSERT_NE(modificator, nullptr);
    // Without influence the line no longer lifts the ground, and the third rendering must bring
    // the height from 25 back to 0.
    modificator->influenceOnLandscape(0);
    modificator->set_changed(true);
    EXPECT_TRUE(cam.camera.render_frame(3, true, false));
    EXPECT_NEAR((*terrain)[16][16], 0.0f, 1e-3f);
    cam.stop();
    G3D_Object::SetScene(nullptr);
}

namespace
{
// Keeps the camera messages it is sent.
class ListeningScene : public G3D_Scene
{
public:
    void handle_event(GEvent& e) override
    {
        // The kind of event is tested before its pointer is read as a Changed. The message is
        // stored as a copy, so the test can look at it after the sender's object is gone.
        if (e.what == GEvent::evBroadcast && e.command == Camera::kCameraChangedMessage)
            changes.push_back(*static_cast<Camera::Changed*>(e.pointer()));
        // Passed on in either case, so that listening does not alter how the scene behaves.
        G3D_Scene::handle_event(e);
    }
    std::vector<Camera::Changed> changes;
};
} // namespace

// While the camera or its target is dragged, the camera's own view port
// draws skeletons; when the drag ends it gets back a line type it had (a
// rendered one comes back as skeletons) unless the redraw mode is 0, and
// the scene is told of the change in every case.
TEST(CameraRendering, DragsSwitchTheViewWindowAndTellTheScene)
{
    Settings s;
    ListeningScene scene;
    G3D_Scene* before = G3D_Object::Scene();
    G3D_Object::SetScene(&scene);
    struct Case
    {
        const char* name;
        int redraw;
        bool target;
        // The port's line type before the drag, while it lasts, and after it ends.
        RendererType own, during, after;
    };
    const Case cases[] = {
        {"wireframe", 1, false, RendererType::Wireframe, RendererType::Skeleton,
         RendererType::Wireframe},
        {"rendered", 1, false, RendererType::SoftwarePixel, RendererType::Skeleton,
         RendererType::Skeleton},
        {"target", 2, true, RendererType::BoundingBoxes, RendererType::Skeleton,
         RendererType::BoundingBoxes},
        {"no redraw", 0, false, RendererType::Wireframe, RendererType::Wireframe,
         RendererType::Wireframe},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilmCamera cam(s.folder + "/drag.bmp", 1, false, 1);
        // The window is opened without film mode, as for a user who works in the view.
        ASSERT_TRUE(cam.camera.OpenViewportFrame());
        WorldViewPort* port = cam.camera.GetWVP(0);
        ASSERT_NE(port, nullptr);
        port->set_renderer_type(c.own);
        cam.camera.set_redraw_mode(c.redraw);
        // Drops what was sent during the setup, so the count of one below belongs to this drag.
        scene.changes.clear();
        G3D_Object* dragged = c.target ? static_cast<G3D_Object*>(cam.camera.target())
                                       : static_cast<G3D_Object*>(&cam.camera);
        ASSERT_NE(dragged, nullptr);
        dragged->set_state(G3D_Object::StateDragged, true);
        EXPECT_EQ(port->get_renderer_type(), c.during);
        // The start of a drag is silent; the scene hears of the change when the drag ends.
        EXPECT_TRUE(scene.changes.empty());
        dragged->set_state(G3D_Object::StateDragged, false);
        EXPECT_EQ(port->get_renderer_type(), c.after);
        ASSERT_EQ(scene.changes.size(), 1u);
        EXPECT_EQ(scene.changes[0].camera, &cam.camera);
        EXPECT_LT((scene.changes[0].target - cam.camera.get_target()).length(), 1e-9);
        EXPECT_EQ(scene.changes[0].path.view_angle, cam.camera.get_raster_angle());
        // Ending the drag may have started a redraw, which must finish before the window it draws
        // into is closed.
        port->wait_rendering();
        cam.camera.CloseViewportFrame();
    }
    G3D_Object::SetScene(before);
}

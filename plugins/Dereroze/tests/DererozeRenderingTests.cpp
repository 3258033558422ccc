// Rendering a panorama: six faces rendered on the panorama's worker thread
// see coloured balls on the six axes, and the assembled longitude-latitude
// picture shows each ball where its direction says; the face and
// longitude-latitude files are TIFF files that libtiff's tiffinfo reads.
// Destroying or saving a panorama while its faces render waits for them.
#include "plugins/Dereroze/Dereroze.h"

#include "base/GDynamicLinkLibrary.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewports/tests/EnvironMapScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

using scenetest::Tree;

namespace
{
/// The faces' side in pixels: the picture is 4a x 2a.
constexpr unsigned long kPanoramaTestSide = 64;
/// How far the balls stand from the panorama, and their radius.
constexpr double kBallDistance = 100, kBallRadius = 30;

GDynamicLinkLibrary& TiffPlugin()
{
    // Kept loaded for the whole program, as the application keeps it.
    static auto* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("Tiffcodec.mxi").c_str());
    return *library;
}

/// A scene of six balls, one on each axis, in the colours of the table.
struct BallsOnTheAxes
{
    struct Ball
    {
        Vector3D direction;
        GFColor colour;
        const char* name;
    };
    static constexpr int kBalls = 6;
    const Ball balls[kBalls] = {
        {{0, 0, 1}, GFColor(1, 1, 1), "up"},    {{0, 0, -1}, GFColor(1, 1, 0), "down"},
        {{0, 1, 0}, GFColor(0, 1, 0), "north"}, {{0, -1, 0}, GFColor(1, 0, 1), "south"},
        {{1, 0, 0}, GFColor(1, 0, 0), "east"},  {{-1, 0, 0}, GFColor(0, 0, 1), "west"},
    };

    BallsOnTheAxes() : m_cpu(GForkRendering::m_CPUNumber), m_auto(G3D_Object::WhatAutomaticRedraw())
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        GForkRendering::m_CPUNumber = 2;
        G3D_Object::SetScene(&scene);
        scene.set_background_color(GFColor(0, 0, 0));
        for (const Ball& b : balls)
            scene.insert(envscene::Painted(envscene::Ball(b.direction * kBallDistance, kBallRadius),
                                           b.colour));
    }
    ~BallsOnTheAxes()
    {
        G3D_Object::SetScene(nullptr);
        GForkRendering::m_CPUNumber = m_cpu;
        G3D_Object::WhatAutomaticRedraw(m_auto);
        GTools::ResetInterrupt();
    }
    /// A spherical panorama at the origin writing TIFF files named `name`.
    Dereroze* AddPanorama(const std::string& name)
    {
        auto* p = new Dereroze;
        p->set_type(Dereroze::Spherical);
        p->camera(0)->set_viewport_resolution(kPanoramaTestSide, kPanoramaTestSide);
        for (int face = 0; face < Dereroze::kFaces; ++face)
            p->camera(face)->set_viewport_rendering_type(3);
        CameraOutputFormatList list;
        EXPECT_TRUE(TiffPlugin().isLoaded()) << TiffPlugin().getError().c_str();
        auto* f = new CameraOutputFormat(AbstractImageReaderWriter::GetWriter(GFile("a.tif")));
        f->set_filename(GFile((folder + "/" + name).c_str()), false);
        list.insert(f);
        p->camera(0)->set_output_formats(list);
        p->camera(0)->set_output_overwrite(true);
        scene.insert(p);
        return p;
    }

    Tree<G3D_Scene> scene;
    mrvtest::MessageBoxAnswer boxes{IDYES};
    mrvtest::ScratchFolder scratch{"mrv_pano"};
    const std::string folder = scratch.path();

private:
    int m_cpu;
    RendererType m_auto;
};

/// Where a direction lands on a longitude-latitude picture 4a x 2a:
/// column 0 at longitude 2 pi falling to 0 at the last, row 0 straight up.
std::pair<int, int> PixelOfDirection(const Vector3D& d, int a)
{
    double phi = std::atan2(d.y, d.x);
    if (phi < 0)
        phi += 2 * std::numbers::pi;
    const double theta = std::asin(d.z / d.length());
    const int x =
        int(std::lround((2 * std::numbers::pi - phi) / (2 * std::numbers::pi) * (4 * a - 1)));
    const int y = int(std::lround((std::numbers::pi / 2 - theta) / std::numbers::pi * (2 * a - 1)));
    return {x, y};
}

bool Near(const RGBA_Color& c, const GFColor& f)
{
    return std::abs(c.red - f.red * 255) < 40 && std::abs(c.green - f.green * 255) < 40 &&
           std::abs(c.blue - f.blue * 255) < 40;
}

bool WaitForFaces(const Dereroze& p)
{
    return mrvtest::WaitUntil([&] { return !p.rendering(); }, std::chrono::seconds(120));
}
} // namespace

TEST(PanoramaRendering, EachBallLandsWhereItsDirectionPointsOnTheLatLongPicture)
{
    BallsOnTheAxes s;
    Dereroze* p = s.AddPanorama("pano.tif");
    ASSERT_NE(p->render_faces(), nullptr);
    ASSERT_TRUE(WaitForFaces(*p));
    const PixelMap sphere = p->spherical_picture();
    const int a = int(kPanoramaTestSide);
    ASSERT_EQ(sphere.get_width(), 4 * a);
    ASSERT_EQ(sphere.get_height(), 2 * a);
    for (const auto& ball : s.balls)
    {
        SCOPED_TRACE(ball.name);
        const auto [x, y] = PixelOfDirection(ball.direction + Vector3D(1e-9, 0, 0), a);
        EXPECT_TRUE(
            Near(sphere.get_rgba(std::min(x, 4 * a - 1), std::min(y, 2 * a - 1)), ball.colour));
    }
    // Between the balls, the black background.
    const auto [gx, gy] = PixelOfDirection(Vector3D(1, 1, 0.9), a);
    EXPECT_TRUE(Near(sphere.get_rgba(gx, gy), GFColor(0, 0, 0)));

    for (const char* name : {"pano_UP0000.tif", "pano_LF0000.tif", "pano0000.tif"})
        EXPECT_TRUE(std::ifstream(s.folder + "/" + name).good()) << name;
    if (mrvtest::HaveTool("tiffinfo"))
    {
        std::string info;
        EXPECT_TRUE(mrvtest::RunCommand("tiffinfo " + s.folder + "/pano0000.tif", &info));
        EXPECT_NE(info.find("Image Width: 256 Image Length: 128"), std::string::npos) << info;
        EXPECT_TRUE(mrvtest::RunCommand("tiffinfo " + s.folder + "/pano_FT0000.tif", &info));
        EXPECT_NE(info.find("Image Width: 64 Image Length: 64"), std::string::npos) << info;
    }
}

// The panorama keeps its worker: saving waits for the faces, and so does
// destroying the panorama while they render.
TEST(PanoramaThreads, SavingOrDestroyingWhileTheFacesRenderWaitsForThem)
{
    BallsOnTheAxes s;
    Dereroze* p = s.AddPanorama("saved.tif");
    ASSERT_NE(p->render_faces(), nullptr);
    EXPECT_EQ(p->render_faces(), nullptr);
    const std::string bytes = scenetest::WriteRecord(*p);
    EXPECT_FALSE(p->rendering());
    EXPECT_FALSE(bytes.empty());

    Dereroze* q = s.AddPanorama("gone.tif");
    ASSERT_NE(q->render_faces(), nullptr);
    s.scene.remove(q);
    GStreamable::destroy(q);
    // The other panorama renders again afterwards.
    ASSERT_NE(p->render_faces(), nullptr);
    EXPECT_TRUE(WaitForFaces(*p));
    EXPECT_EQ(p->spherical_picture().get_width(), int(4 * kPanoramaTestSide));
}

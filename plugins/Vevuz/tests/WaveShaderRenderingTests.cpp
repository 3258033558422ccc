// The wave shaders in a river's materials: they come in for a software
// rendering and leave when it ends, and the strips a picture is drawn in
// change nothing. A river with ripples, shore foam and a boat's wake with
// its foam trace is kept as a screenshot.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaveShaders.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"

#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "platform/program/ScreenComparison.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using rivertest::RiverScene;
using rivertest::WaterMaterialOf;

namespace
{
struct WaveShaderCount
{
    int ripples = 0, perturbations = 0, foreign = 0;
};

WaveShaderCount WaveShadersIn(const Shader& material)
{
    WaveShaderCount n;
    for (long i = 0; i < material.getCount(); ++i)
    {
        n.ripples += g_cast<FlowingRipplesShader>(material.at(i)) != nullptr;
        n.perturbations += g_cast<ExternalPerturbationsShader>(material.at(i)) != nullptr;
        n.foreign += g_cast<GeneralWaveShader>(material.at(i)) == nullptr;
    }
    return n;
}

// A perturbation set of the river, switched on or off.
RiverPerturbations* RiverSetSwitched(RiverSurface& river, int on)
{
    auto* set = new RiverPerturbations;
    river.attach_behaviour(set);
    river.add_perturbation_set(set);
    set->set_on_off(on);
    return set;
}

// What the view port's call-backs for the start of a rendering saw: they
// run after the rendering hooks, before the strips.
struct MaterialProbe
{
    Shader* material = nullptr;
    RiverSurface* hide = nullptr;
    WaveShaderCount seen;
    static void Call(GCallBackReason, void*, void* data)
    {
        auto* self = static_cast<MaterialProbe*>(data);
        self->seen = WaveShadersIn(*self->material);
        if (self->hide)
            self->hide->set_invisible_flag(1);
    }
};

// Software renderings on rendering threads, with the CPU count asked.
class WaveShaderRendering
{
public:
    WaveShaderRendering()
        : m_automatic(G3D_Object::WhatAutomaticRedraw()), m_cpus(GForkRendering::m_CPUNumber)
    {
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    }
    ~WaveShaderRendering()
    {
        GForkRendering::m_CPUNumber = m_cpus;
        G3D_Object::WhatAutomaticRedraw(m_automatic);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
    }

    static constexpr int kWidth = 320, kHeight = 160;

    // The river's picture drawn through `cpus` threads of strips, with
    // another object of its scene or none.
    std::vector<RGB_Color> render(RiverSurface& river, int cpus, G3D_Object* beside = nullptr)
    {
        GForkRendering::m_CPUNumber = cpus;
        WorldViewPort port;
        port.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.rendering_list().insert(&river);
        if (beside)
            port.rendering_list().insert(beside);
        port.background_rendering(true);
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
        std::vector<RGB_Color> pixels;
        const PixelMap& picture = *port.get_picture();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(picture.get_pixel(x, y));
        port.rendering_list().remove_all();
        return pixels;
    }

private:
    RendererType m_automatic;
    int m_cpus;
};
} // namespace

// During a software rendering the material holds one of each wave shader
// (the perturbations one only while a set is on), afterwards none, also
// when the river was hidden while it rendered; a river whose waves are in
// the mesh gets none.
TEST(WaveShaderThreads, RenderingHoldsTheWaveShadersWhileItRuns)
{
    struct Case
    {
        const char* name;
        int type, setOn;
        bool hidden;
        WaveShaderCount during;
    };
    const std::vector<Case> cases = {
        {"shader waves, a set on", RiverSurface::kShaderWaves, 1, false, {1, 1, 1}},
        {"shader waves, every set off", RiverSurface::kShaderWaves, 0, false, {1, 0, 1}},
        {"hidden while rendering", RiverSurface::kShaderWaves, 1, true, {1, 1, 1}},
        {"mesh waves", RiverSurface::kMeshWaves, 1, false, {0, 0, 1}},
    };
    WaveShaderRendering rendering;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RiverScene s;
        s.river->set_loc_matr(Matrix3D::shift(Vector3D(10, 130, 5)));
        s.river->set_perturbations_type(c.type);
        Shader* material = WaterMaterialOf(*s.river);
        RiverSetSwitched(*s.river, c.setOn);
        MaterialProbe probe{material, c.hidden ? s.river : nullptr};
        ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawObjects,
                                           &MaterialProbe::Call, &probe);
        rendering.render(*s.river, 4);
        ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_DrawObjects,
                                             &MaterialProbe::Call, &probe);
        EXPECT_EQ(probe.seen.ripples, c.during.ripples);
        EXPECT_EQ(probe.seen.perturbations, c.during.perturbations);
        EXPECT_EQ(probe.seen.foreign, c.during.foreign);
        const WaveShaderCount after = WaveShadersIn(*material);
        EXPECT_EQ(after.ripples + after.perturbations, 0);
        EXPECT_EQ(after.foreign, 1);
    }
}

// The ripples change the picture, and a frame drawn again, in one strip
// or in the strips of four threads, is the same pixel for pixel.
TEST(WaveShaderThreads, TheSameFrameGivesTheSamePictureInAnyStrips)
{
    WaveShaderRendering rendering;
    RiverScene s;
    s.river->set_loc_matr(Matrix3D::shift(Vector3D(10, 130, 5)));
    s.river->set_ripples_amp(2.0);
    s.scene.insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, 40, -70),
                                            Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0));
    WaterMaterialOf(*s.river);
    const std::vector<RGB_Color> one = rendering.render(*s.river, 1);
    EXPECT_EQ(rendering.render(*s.river, 1), one);
    EXPECT_EQ(rendering.render(*s.river, 4), rendering.render(*s.river, 4));
    // The strips' rasteriser may round a sample's u and v in their last
    // bits otherwise than one strip does; the fine noise turns that into
    // at most one level, never a different pattern.
    const std::vector<RGB_Color> four = rendering.render(*s.river, 4);
    int largest = 0;
    for (size_t i = 0; i < one.size(); ++i)
        largest = std::max({largest, std::abs(one[i].red - four[i].red),
                            std::abs(one[i].green - four[i].green),
                            std::abs(one[i].blue - four[i].blue)});
    EXPECT_LE(largest, 1);
    // Without ripples the water is flat: one shade over the river.
    s.river->set_ripples_amp(0);
    const std::vector<RGB_Color> flat = rendering.render(*s.river, 1);
    const auto shades = [](std::vector<RGB_Color> pixels)
    {
        std::sort(pixels.begin(), pixels.end(),
                  [](const RGB_Color& a, const RGB_Color& b) {
                      return (a.red << 16 | a.green << 8 | a.blue) <
                             (b.red << 16 | b.green << 8 | b.blue);
                  });
        return std::unique(pixels.begin(), pixels.end()) - pixels.begin();
    };
    EXPECT_LE(shades(flat), 2);
    EXPECT_GT(shades(one), 50);
}

// Adding twice adds no second shader; a bump shader of the material's own
// is neither replaced nor taken out.
TEST(WaveShaderLists, TheMaterialsOwnShadersStay)
{
    RiverScene s;
    Shader* material = WaterMaterialOf(*s.river);
    RiverSetSwitched(*s.river, 1);
    s.river->add_rem_perturbation_shaders(true);
    s.river->add_rem_perturbation_shaders(true);
    WaveShaderCount n = WaveShadersIn(*material);
    EXPECT_EQ(n.ripples, 1);
    EXPECT_EQ(n.perturbations, 1);
    s.river->add_rem_perturbation_shaders(false);

    auto* ownBump = new Shader(Shader::BumpingShader, "own bump");
    material->insert(ownBump);
    s.river->add_rem_perturbation_shaders(true);
    n = WaveShadersIn(*material);
    EXPECT_EQ(n.ripples, 0);
    EXPECT_EQ(n.perturbations, 1);
    EXPECT_EQ(material->search_by_type(Shader::BumpingShader), ownBump);
    s.river->add_rem_perturbation_shaders(false);
    n = WaveShadersIn(*material);
    EXPECT_EQ(n.perturbations, 0);
    EXPECT_EQ(n.foreign, 2);
    EXPECT_EQ(material->search_by_type(Shader::BumpingShader), ownBump);
}

namespace
{
// The view port puts the world's origin at the centre of its picture; the
// river of the screenshot, 300 x 100, lies in the middle of it.
const Vector3D kFoamRiverShift(-150, 50, 5);
constexpr double kFoamOriginColumn = 160, kFoamOriginRow = 80;
const RGB_Color kFoamWater(40, 90, 170);
// The boat goes downstream from x = 20 at 2 a frame along y = -50 of the
// river; its wake's rings spread at 4 a frame, so at frame 40 the boat is
// at x = 100 and no ring reaches beyond x = 20 + 4 x 40 = 180.
constexpr double kFoamBoatStart = 20, kFoamBoatStep = 2, kFoamBoatLine = -50;
constexpr long kFoamPictureFrame = 40;
constexpr double kFoamPictureReach = 180;

// A box keyed to go down the river, drawn where it is at the frame.
Cube* BoatGoingDownstream(long frame)
{
    // On the eye's side of the water, which the view looks at along +z.
    auto* boat = new Cube(
        GBox(Vector3D(-4, -2, -3), Vector3D(8, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 3)));
    boat->set_center(Vector3D(0, 0, 0));
    boat->attach(new ConstantColorShader(RGB_Color(200, 60, 40)));
    const auto at = [](double f)
    { return kFoamRiverShift + Vector3D(kFoamBoatStart + kFoamBoatStep * f, kFoamBoatLine, 0); };
    for (long f : {0L, 100L})
    {
        boat->get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
        boat->get_position_track().insert_key(new GVector3DAnimatableParameter(f, at(double(f))));
    }
    boat->set_loc_matr(Matrix3D::shift(at(double(frame))));
    return boat;
}

// The lit river at the wake's frame with ripples and shore foam, with or
// without the boat and its wake.
std::vector<RGB_Color> RiverWithFoam(WaveShaderRendering& rendering, bool withBoat,
                                     PixelMap* keep = nullptr)
{
    RiverScene s;
    s.river->set_loc_matr(Matrix3D::shift(kFoamRiverShift));
    s.river->set_ripples_amp(0.4);
    s.river->set_use_movie_ctrl(false);
    *s.river->get_time_ptr() = double(kFoamPictureFrame);
    s.scene.insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, 40, -70),
                                            Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0));
    Shader* material = WaterMaterialOf(*s.river);
    material->insert(new ConstantColorShader(kFoamWater));
    // Foam beside the shores only: the placing conditions refuse the
    // river's own altitudes.
    auto* shoreFoam = new RiverFoamShader;
    shoreFoam->set_ignore_all(false);
    RiverFoamShader::Conditions c = shoreFoam->getFoamShaderPar();
    c.altitude_min = 1000;
    c.altitude_max = 2000;
    shoreFoam->setFoamShaderPar(c);
    shoreFoam->enableFoamBesideShores(true);
    shoreFoam->setAddFoamPar(0.08, 0.08);
    material->insert(shoreFoam);
    Cube* boat = nullptr;
    if (withBoat)
    {
        boat = BoatGoingDownstream(kFoamPictureFrame);
        s.scene.insert(boat);
        auto* wake = new WakeTraceOnRiver;
        wake->set_boat(boat);
        wake->set_ignore_flow(1);
        wake->set_wave_speed(4);
        wake->set_wave_length(12);
        wake->set_amplitude(15);
        wake->set_every_nth(2);
        wake->set_foam_reg_parameters(60, 10, 1);
        s.river->attach_modifier(wake);
        // The foam area's contents are water too, under their foam.
        Shader* foamMaterial =
            g_cast<FloraContents>(wake->get_foam_area()->get_contents(0))->get_material();
        foamMaterial->insert(new ConstantColorShader(kFoamWater));
        foamMaterial->insert(new PhongPhotometricShader(0.2f, 0.8f, 0.6f, 20.0f));
    }
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    const std::vector<RGB_Color> pixels = rendering.render(*s.river, 4, boat);
    if (keep)
        for (int y = 0; y < WaveShaderRendering::kHeight; ++y)
            for (int x = 0; x < WaveShaderRendering::kWidth; ++x)
                keep->set_pixel(x, y, pixels[size_t(y) * WaveShaderRendering::kWidth + size_t(x)]);
    return pixels;
}

int FoamPictureBrightness(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}
} // namespace

// Ripples everywhere, foam along both shores, and behind the boat its
// rings and its foam band; water the rings cannot have reached yet is drawn
// as without the boat. The frame drawn again is the same picture.
TEST(WaveShaderThreads, RipplesShoreFoamAndTheBoatsWakeInOnePicture)
{
    WaveShaderRendering rendering;
    const int w = WaveShaderRendering::kWidth, h = WaveShaderRendering::kHeight;
    const std::vector<RGB_Color> calm = RiverWithFoam(rendering, false);
    PixelMap picture(w, h, AbstractImage::RGB);
    const std::vector<RGB_Color> waked = RiverWithFoam(rendering, true, &picture);
    EXPECT_EQ(RiverWithFoam(rendering, true), waked);

    const auto at = [&](const std::vector<RGB_Color>& p, double x, double y)
    {
        return p[size_t(y + kFoamRiverShift.y + kFoamOriginRow) * size_t(w) +
                 size_t(x + kFoamRiverShift.x + kFoamOriginColumn)];
    };
    // Shore foam is lighter than the open water between the bands.
    int shoreFoam = 0;
    for (double x = 200; x < 290; x += 1)
        shoreFoam +=
            FoamPictureBrightness(at(calm, x, -2)) > FoamPictureBrightness(at(calm, x, -30)) + 60 &&
            FoamPictureBrightness(at(calm, x, -98)) > FoamPictureBrightness(at(calm, x, -70)) + 60;
    EXPECT_GT(shoreFoam, 60);

    // The boat's foam trace lightens its path behind it, and nothing changes
    // ahead of the rings' reach.
    int trace = 0, ahead = 0;
    for (double x = 70; x < 95; x += 1)
        trace += FoamPictureBrightness(at(waked, x, kFoamBoatLine)) >
                 FoamPictureBrightness(at(calm, x, kFoamBoatLine)) + 40;
    EXPECT_GT(trace, 15);
    // Slack of two mesh steps: the triangles that straddle the reach and
    // the vertex normals that average over them.
    const int reachColumn =
        int(kFoamPictureReach + kFoamRiverShift.x + kFoamOriginColumn + 2 * 10) + 2;
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (calm[i] == waked[i])
                continue;
            ++changed;
            ahead += x >= reachColumn;
        }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(ahead, 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "vevuz-ripples-foam-wake"));
}

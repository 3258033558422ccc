// The wave shaders in a river's materials: they come in for a software
// rendering and leave when it ends, and the strips a picture is drawn in
// change nothing.
#include "RiverTestScene.h"

#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/WaveShaders.h"

#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/MeshAreaBehaviour.h"
#include "scene3d/meshes/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/GForkRendering.h"
#include "scene3d/viewports/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using rivertest::RiverScene;

namespace
{
// The water of a river as a new river has it: an area over the whole
// surface whose "Material" contents hold a Phong photometry.
Shader* WaterMaterialOf(RiverSurface& river)
{
    river.attach(new MeshShader("Area Editor"));
    auto* contents = new FloraContents;
    contents->add_shader(new PhongPhotometricShader(0.2f, 0.8f, 0.6f, 20.0f));
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* behaviour = new MeshAreaBehaviour;
    river.attach_behaviour(behaviour);
    behaviour->get_areas()->insert_area(new Area(contents, region));
    return contents->get_material();
}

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

    // The river's picture drawn through `cpus` threads of strips.
    std::vector<RGB_Color> render(RiverSurface& river, int cpus)
    {
        GForkRendering::m_CPUNumber = cpus;
        WorldViewPort port;
        port.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.rendering_list().insert(&river);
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

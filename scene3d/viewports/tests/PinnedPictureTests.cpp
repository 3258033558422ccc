// Pictures pinned: fixed scenes of seeded triangles through a view port in
// each way the software renderer draws them (every vertex shaded, every
// sample shaded by the Lambert fixture or through a material, into a depth
// buffer, a pyramidal one and an A-buffer, opaque and translucent), on one
// thread and on several, each compared with the fingerprint of its picture
// kept below. A change that moves a pixel changes a fingerprint: its new
// value goes into the table in the same commit, with the reason.
// MRV_PRINT_PINNED=1 prints the fingerprints found; a picture that differs
// is kept as build/screenshots/pinned-<name>.png.
#include "scene3d/tests/RenderTestScene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace scenetest;

namespace
{
constexpr int kPinnedW = 320, kPinnedH = 240;

enum class Shading
{
    Lambert,
    Material,
};

struct PinnedScene
{
    const char* name;
    RendererType type;
    int buffer;
    Shading shading;
    bool glass;
    uint64_t fingerprint;
};

/// Renders the seeded triangles (and translucent ones over them) in fog
/// through a pixel-aligned view port on `threads` threads; the picture.
PixelMap RenderPinned(const PinnedScene& c, int threads)
{
    const RendererType redraw = G3D_Object::WhatAutomaticRedraw();
    const bool pyramid = ViewPortSettings::UsePyramidalDepthBuffer();
    const bool keepLast = ViewPortSettings::NeedSaveLastRenderedPicture();
    const int cpus = GForkRendering::m_CPUNumber;
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    ViewPortSettings::UsePyramidalDepthBuffer(c.buffer == WorldViewPort::BT_PyramidalZBuffer);
    const GFColor ambient = ShadingLight::Ambient();
    ShadingLight::Ambient(GFColor(0.2f, 0.2f, 0.2f));
    PixelMap picture;
    {
        Tree<G3D_Scene> scene;
        G3D_Object::SetScene(&scene);
        scene.get_filters().insert(new FogRFilter(300.0, GFColor(0.7f, 0.8f, 0.9f), 1e6));
        // The material: a constant colour and a Phong shader of the
        // Lambert terms, under a white parallel light.
        PositionalLight sun(Vector3D(0.3, -0.4, -1).normalized(), GFColor(1, 1, 1), 1.0, true);
        Shader material;
        material.insert(new ConstantColorShader(RGB_Color(230, 179, 128)));
        material.insert(new PhongPhotometricShader(1.0f, 0.8f, 0.0f, 1.0f));
        ShaderRendererEvaluator evaluator(&material, true);
        TriangleObject opaque(SeededTriangles(600, kPinnedW, kPinnedH, 2024, 40));
        TriangleObject glass(SeededTriangles(150, kPinnedW, kPinnedH, 42, 60), 0.45f,
                             GFColor(0.2f, 0.5f, 0.9f));
        if (c.shading == Shading::Material)
            opaque.set_evaluator(&evaluator);
        WorldViewPort port;
        port.setProjectorInfo(rendertest::PixelAlignedView(kPinnedW, kPinnedH));
        port.UseABuffer(c.buffer == WorldViewPort::BT_ABuffer);
        port.set_renderer_type(c.type);
        const Matrix3D place = Matrix3D::shift(Vector3D(-kPinnedW / 2.0, -kPinnedH / 2.0, 0));
        opaque.set_loc_matr(place);
        glass.set_loc_matr(place);
        port.rendering_list().insert(&opaque);
        if (c.glass)
            port.rendering_list().insert(&glass);
        GForkRendering::m_CPUNumber = threads;
        port.background_rendering(true);
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
        if (const PixelMap* p = port.get_picture())
        {
            picture.resize_and_reformat(p->get_width(), p->get_height(), p->get_format());
            picture.copy(*p);
        }
        port.rendering_list().remove_all();
        G3D_Object::SetScene(nullptr);
    }
    ShadingLight::Ambient(ambient);
    GForkRendering::m_CPUNumber = cpus;
    ViewPortSettings::UsePyramidalDepthBuffer(pyramid);
    ViewPortSettings::NeedSaveLastRenderedPicture(keepLast);
    G3D_Object::WhatAutomaticRedraw(redraw);
    return picture;
}

bool PrintPinned()
{
    return std::getenv("MRV_PRINT_PINNED") != nullptr;
}
} // namespace

// Each scene on one thread has the picture its fingerprint pins, and on
// four threads the same.
TEST(PinnedPictures, FixedScenesInEachWayTheRendererDraws)
{
    using RT = RendererType;
    constexpr int Z = WorldViewPort::BT_ZBuffer, P = WorldViewPort::BT_PyramidalZBuffer,
                  A = WorldViewPort::BT_ABuffer;
    const PinnedScene scenes[] = {
        {"vertex-lambert", RT::SoftwareVertex, Z, Shading::Lambert, false, 0x7b4e79e8a66a8431ull},
        {"pixel-lambert", RT::SoftwarePixel, Z, Shading::Lambert, false, 0x33ef48953455e1b5ull},
        {"pixel-material", RT::SoftwarePixel, Z, Shading::Material, false, 0x8a0d07f709d3f773ull},
        {"pixel-pyramid-glass", RT::SoftwarePixel, P, Shading::Lambert, true,
         0x537b783fc2393ec9ull},
        {"pixel-abuffer-glass", RT::SoftwarePixel, A, Shading::Lambert, true,
         0xcd0a021c8e409f16ull},
        {"pixel-abuffer-material", RT::SoftwarePixel, A, Shading::Material, false,
         0x6d2b9bc429d24475ull},
    };
    for (const PinnedScene& c : scenes)
    {
        SCOPED_TRACE(c.name);
        const PixelMap one = RenderPinned(c, 1);
        ASSERT_EQ(one.get_width(), kPinnedW);
        ASSERT_EQ(one.get_height(), kPinnedH);
        const uint64_t found = mrvtest::PictureFingerprint(one);
        if (PrintPinned())
            std::printf("pinned %s 0x%016" PRIx64 "\n", c.name, found);
        EXPECT_EQ(found, c.fingerprint) << std::hex << "0x" << found;
        if (found != c.fingerprint)
            mrvtest::KeepPictureScreenshot(one, std::string("pinned-") + c.name);
        EXPECT_EQ(mrvtest::DifferingPixels(RenderPinned(c, 4), one, 0), 0);
    }
}

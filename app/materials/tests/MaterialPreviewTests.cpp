// The material editor's icons: a material rendered on its sample, lit by
// the editor's two lights or by the scene's, with the scene's lights and
// ambient colour as they were afterwards; the sample plants keep only their
// own material; nothing is rendered while a view port renders.
#include "app/material_editor/MaterialEditor.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/materials/PreviewSamples.h"
#include "app/materials/tests/MaterialEditorStage.h"

#include "image/PixelMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using metest::MaterialEditorStage;

namespace
{
// Fixture for the icon tests: a test sets up the item, the document and any scene lights, asks
// editor.UpdateCurrentMap for the icon and then inspects item()->map. The ambient colour and the
// list of lights are static members of ShadingLight, so whatever a test changes there outlives it
// unless the destructor puts it back.
struct MaterialPreview : MaterialEditorStage
{
    MaterialPreview()
    {
        ambientBefore = ShadingLight::Ambient();
        Fill(1);
        item()->checkerboard = false;
        // Pure blue serves as the marker that SamplePixels counts against, and with the
        // checkerboard off it is the one background colour. A sample pixel that came out exactly
        // this blue would not be counted.
        item()->background = RGB_Color(0, 0, 255);
        doc().setIconSize(GPoint(48, 48));
    }
    ~MaterialPreview() override
    {
        // The fixture owns the lights made by SceneLight, so a test must not destroy one itself.
        for (UniformLightSource3D* light : sceneLights)
            GStreamable::Destroy(static_cast<Projector_Manager*>(light));
        ShadingLight::Ambient(ambientBefore);
    }
    MaterialItem* item() { return set()->getMaterialItem(); }
    /// A switched-on scene light, visible or not.
    UniformLightSource3D* SceneLight(const Vector3D& place, bool visible)
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Parallel, place,
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        light->powerOn(true);
        light->set_visibility(visible ? 1 : 0);
        sceneLights.push_back(light);
        return light;
    }
    /// The icon's pixels other than the background.
    long SamplePixels()
    {
        // A missing map counts as 0 pixels, because the loop condition tests the pointer before
        // asking for the height.
        PixelMap* map = item()->map;
        long n = 0;
        for (int y = 0; map && y < map->get_height(); ++y)
            for (int x = 0; x < map->get_width(); ++x)
                n += map->get_pixel(x, y) != RGB_Color(0, 0, 255);
        return n;
    }
    // The centre of the 48 by 48 icon. It reads through the map without a null check, so a test
    // asserts the map first.
    RGB_Color Middle() { return item()->map->get_pixel(24, 24); }

    GFColor ambientBefore;
    std::vector<UniformLightSource3D*> sceneLights;
};

bool SwitchedOn(ShadingLight* light)
{
    // Being switched on means being in the static list, compared by address; this is independent
    // of visibility, so a hidden light can still be switched on.
    return std::find(ShadingLight::gList.begin(), ShadingLight::gList.end(), light) !=
           ShadingLight::gList.end();
}
} // namespace

TEST_F(MaterialPreview, TheEditorsLightsLeaveEverySceneLightAndTheAmbientAsTheyWere)
{
    ASSERT_TRUE(Window());
    UniformLightSource3D* shown = SceneLight(Vector3D(1, 1, 1), true);
    UniformLightSource3D* hidden = SceneLight(Vector3D(-1, 1, 1), false);
    // Ambient light in red alone lets the second render show its source: green or blue in the
    // middle pixel would have to come from some other light.
    const GFColor sceneAmbient(0.25f, 0.0f, 0.0f);
    ShadingLight::Ambient(sceneAmbient);
    // The editor's own ambient is black, so the green found in ownLit has to come from the
    // editor's lights.
    doc().setAmbientColor(GFColor(0.0f, 0.0f, 0.0f));
    doc().setMainLtColor(RGB_Color(255, 255, 255));

    editor.UpdateCurrentMap(true);
    ASSERT_NE(item()->map, nullptr);
    EXPECT_EQ(item()->map->get_width(), 48);
    // A quarter of the icon: 48 * 48 / 4 is 576 of 2304 pixels.
    EXPECT_GT(SamplePixels(), 48 * 48 / 4) << "the sphere fills the middle";
    const RGB_Color ownLit = Middle();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible()) << "a hidden light stays hidden";
    EXPECT_TRUE(SwitchedOn(shown) && SwitchedOn(hidden));
    EXPECT_EQ(ShadingLight::Ambient().red, sceneAmbient.red);
    EXPECT_FALSE(SwitchedOn(editor.main_light()));
    EXPECT_FALSE(SwitchedOn(editor.back_light()));

    // Lit by the scene: its lights off, only its red ambient remains.
    shown->set_visibility(0);
    // Both scene lights are invisible by now, though still in the list, which leaves the ambient
    // colour as the scene's only contribution.
    item()->scene_lighting = true;
    editor.UpdateCurrentMap(true);
    const RGB_Color sceneLit = Middle();
    EXPECT_GT(sceneLit.red, 0);
    EXPECT_EQ(sceneLit.green, 0);
    EXPECT_EQ(sceneLit.blue, 0);
    EXPECT_GT(ownLit.green, 0) << "the editor's white light lit it before";
}

TEST_F(MaterialPreview, ATreeTrunkShowsTheMaterialAndKeepsOnlyItsOwnPlaceholder)
{
    ASSERT_TRUE(Window());
    item()->sample = PreviewSamples::TreeTrunk;
    auto* plant = g_cast<Plant>(editor.getSampleObject(PreviewSamples::TreeTrunk));
    ASSERT_NE(plant, nullptr);
    ASSERT_EQ(plant->get_materials()->getCount(), 1);
    // Kept so that the check after rendering compares the very same object; a count of 1 alone
    // would also pass if the previewed material had replaced it.
    Shader* placeholder = plant->get_materials()->at(0);
    editor.UpdateCurrentMap(true);
    EXPECT_GT(SamplePixels(), 0) << "the trunk shows";
    ASSERT_EQ(plant->get_materials()->getCount(), 1);
    EXPECT_EQ(plant->get_materials()->at(0), placeholder);
    // The count of kinds is one past the last valid sample and yields null.
    EXPECT_EQ(editor.getSampleObject(PreviewSamples::KindCount), nullptr);
}

TEST_F(MaterialPreview, AnIconIsRenderedOnlyWhenAskedAndNeverWhileAViewPortRenders)
{
    ASSERT_TRUE(Window());
    doc().setAutoUpdate(false);
    editor.UpdateCurrentMap(false);
    EXPECT_EQ(item()->map, nullptr) << "auto-update off: nothing without force";

    ViewPortSettings::ViewPortRendering(true);
    const GFColor ambient = ShadingLight::Ambient();
    editor.UpdateCurrentMap(true);
    // The flag is static and must be cleared before the last request below, which expects a
    // picture, and before any later test renders.
    ViewPortSettings::ViewPortRendering(false);
    EXPECT_EQ(item()->map, nullptr) << "the icon waits for the next request";
    EXPECT_EQ(ShadingLight::Ambient().green, ambient.green);

    doc().setAutoUpdate(true);
    // With auto-update on, the same unforced call that did nothing above now renders.
    editor.UpdateCurrentMap(false);
    ASSERT_NE(item()->map, nullptr);
    EXPECT_GT(SamplePixels(), 0);
}

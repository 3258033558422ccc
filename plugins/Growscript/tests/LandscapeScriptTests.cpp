// The fixture landscape script (tests/data/landscape.l) beside a library
// holding its shaders and texture contents: it makes a terrain of hills
// with a path, a meadow and two fields, and a textured rock; the scene's
// software rendering is kept as build/screenshots/growscript-landscape.png.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptGrammar.h"

#include "gui/objectdb/ObjectDatabase.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kLandscapeW = 480, kLandscapeH = 320;
const RGB_Color kLandscapeSky(120, 160, 210);
const RGB_Color kClayColor(170, 80, 65), kMoorColor(90, 60, 110);

/// Hue bytes this near count as one hue.
constexpr int kHueTolerance = 4;

/// `color` in light of the colour `light`.
RGB_Color LitBy(const RGB_Color& color, const RGB_Color& light)
{
    const auto times = [](int a, int b) { return static_cast<unsigned char>(a * b / 255); };
    return RGB_Color(times(color.red, light.red), times(color.green, light.green),
                     times(color.blue, light.blue));
}

/// The pixels of the picture whose hue lies between that of `color` in
/// white light and in `light`: a surface of that colour lit by both.
long PixelsOfLitHue(const PixelMap& picture, const RGB_Color& color, const RGB_Color& light)
{
    int from = HSV_Color(color).hue;
    const int span = (HSV_Color(LitBy(color, light)).hue - from + 256) % 256;
    // The shorter way round from one hue to the other.
    const int width = std::min(span, 256 - span);
    if (span > 128)
        from = (from - width + 256) % 256;
    long count = 0;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const HSV_Color seen(picture.get_pixel(x, y));
            count += seen.saturation > 0 &&
                     (seen.hue - from + kHueTolerance + 256) % 256 <= width + 2 * kHueTolerance;
        }
    return count;
}

/// The difference between the terrain's highest and lowest heights.
float HeightSpan(const ZMatrix& terrain)
{
    float lo = 0, hi = 0;
    for (int i = 0; i < terrain.get_nu(); ++i)
        for (int j = 0; j < terrain.get_nv(); ++j)
        {
            lo = std::min(lo, terrain[i][j]);
            hi = std::max(hi, terrain[i][j]);
        }
    return hi - lo;
}

/// The text with every occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class LandscapeScript : public scripttest::ScriptScene
{
protected:
    LandscapeScript()
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    }
    ~LandscapeScript() override
    {
        G3D_Object::WhatAutomaticRedraw(m_automatic);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
        GTools::ResetInterrupt();
    }
    /// The fixture with its library and picture in the scratch folder.
    std::string Fixture()
    {
        const char* data = std::getenv("MRV_TEST_DATA");
        EXPECT_NE(data, nullptr) << "MRV_TEST_DATA names the fixtures' folder";
        std::ifstream in(std::string(data ? data : ".") + "/landscape.l");
        std::stringstream text;
        text << in.rdbuf();
        std::string source = Replaced(text.str(), "\"landscape.odb\"", "\"" + File("l.odb") + "\"");
        return Replaced(source, "\"grass.bmp\"", "\"" + File("grass.bmp") + "\"");
    }
    void WriteLibrary()
    {
        ObjectDatabase library(File("l.odb").c_str(), IO_ReadWrite);
        AdvancedTextureShader grass;
        grass.set_label("grass");
        PhongPhotometricShader phong(0.3f, 0.9f, 0.15f, 8, "phong");
        Shader stone(Shader::MaterialShader, "stone");
        for (Shader* shader : {static_cast<Shader*>(&grass), static_cast<Shader*>(&phong), &stone})
            library.append_object(shader, GResourcePath("materials"), shader->get_label(), nullptr);
        // Placed on any height, slope and azimuth; the meadow wears the
        // picture the script paints.
        const PlacingConditions anywhere(0, -1e9f, 1e9f, 0, 90, 0, 0, 360);
        FloraContents meadow(anywhere, "meadow"), clay(anywhere, "clay"), moor(anywhere, "moor");
        meadow.add_shader(new AdvancedTextureShader(File("grass.bmp").c_str(), 6, 6, 0.3f, 0, 0));
        clay.add_shader(new ConstantColorShader(kClayColor));
        moor.add_shader(new ConstantColorShader(kMoorColor));
        for (FloraContents* contents : {&meadow, &clay, &moor})
        {
            contents->set_name(contents->get_material()->get_label().c_str());
            library.append_object(contents, GResourcePath("contents"), contents->get_name().c_str(),
                                  nullptr);
        }
    }
    /// The scene from above its south-west corner, rendered in software.
    static std::unique_ptr<PixelMap> Render()
    {
        GTools::ResetInterrupt();
        WorldViewPort port;
        const Vector3D eye(-190, -190, 200), forward = (Vector3D(0, 0, 0) - eye).normalized();
        const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
        GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                        GViewportWindowInfo(Vector2D(-165, -110), Vector2D(330, 220)), 0, 0.0f);
        v.setEyePosition(Vector3D(0, 0, 1));
        port.setProjectorInfo(ProjectorInfo(v, GPoint(kLandscapeW, kLandscapeH)));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.set_background_color(kLandscapeSky);
        port.draw_background_color(true);
        G3D_Scene* scene = G3D_Object::Scene();
        for (long i = 0; i < scene->getCount(); ++i)
            port.rendering_list().insert(scene->at(i));
        port.background_rendering(true);
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
        port.rendering_list().remove_all();
        const PixelMap* picture = port.get_picture();
        if (!picture)
            return nullptr;
        auto copy = std::make_unique<PixelMap>(kLandscapeW, kLandscapeH, AbstractImage::RGB);
        for (int y = 0; y < kLandscapeH; ++y)
            for (int x = 0; x < kLandscapeW; ++x)
                copy->set_pixel(x, y, picture->get_pixel(x, y));
        return copy;
    }

private:
    RendererType m_automatic = G3D_Object::WhatAutomaticRedraw();
};

TEST_F(LandscapeScript, MakesHillsWithFieldsAndATexturedRockThatRenderInSoftware)
{
    WriteLibrary();
    const std::string text = Fixture();
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->build_from(text.c_str(), nullptr, nullptr))
        << target->error_line << ": " << target->error_message.str();
    SuspendedDestruction::DestroyAll();

    G3D_Scene* scene = G3D_Object::Scene();
    ZMatrix* terrain = nullptr;
    BilinearMesh* rock = nullptr;
    UniformLightSource3D* sun = nullptr;
    int longestLine = 0;
    for (long i = 0; i < scene->getCount(); ++i)
    {
        terrain = terrain ? terrain : g_cast<ZMatrix>(scene->at(i));
        rock = rock ? rock : g_cast<BilinearMesh>(scene->at(i));
        sun = sun ? sun : g_cast<UniformLightSource3D>(scene->at(i));
        if (auto* line = g_cast<ProjectableBrokenLine3D>(scene->at(i)))
            longestLine = std::max(longestLine, int(line->points_number()));
    }
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_GT(longestLine, 26) << "the path's outline of 26 nodes was subdivided";
    // The meadow, the path and two fields, each with a copy of its library
    // contents.
    AreaCollection* areas = area_collection_of(terrain);
    ASSERT_NE(areas, nullptr);
    int textured = 0;
    for (long k = 0; k < areas->getCount(); ++k)
        if (Area* area = areas->area_at(k); area->get_contents_count() > 0)
            textured += g_cast<TextureContents>(area->get_contents(0)) != nullptr;
    EXPECT_EQ(textured, 4);
    EXPECT_EQ(terrain->get_power_two(), 7);
    // The rock's stone: a copy of the material with the texture and Phong.
    Shader* stone = rock->get_shaders();
    ASSERT_NE(stone, nullptr);
    EXPECT_STREQ(stone->get_label(), "stone");
    AdvancedTextureShader* texture = nullptr;
    for (long k = 0; k < stone->getCount(); ++k)
        texture = texture ? texture : g_cast<AdvancedTextureShader>(stone->at(k));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->get_map(), nullptr);
    EXPECT_EQ(texture->get_map()->get_width(), 64);
    EXPECT_DOUBLE_EQ(texture->get_supersampling(), 0.5);

    std::unique_ptr<PixelMap> picture = Render();
    ASSERT_NE(picture, nullptr);
    // The rendering builds no skin over the hills: no line shapes the land.
    EXPECT_GT(HeightSpan(*terrain), 10) << "the hills stay";
    long land = 0;
    for (int y = 0; y < kLandscapeH; ++y)
        for (int x = 0; x < kLandscapeW; ++x)
            land += !(picture->get_pixel(x, y) == kLandscapeSky);
    EXPECT_GT(land, kLandscapeW * kLandscapeH / 4);
    // The clay field with the path and the moor show their contents'
    // colours in the sun's light and the white ambient.
    ASSERT_NE(sun, nullptr);
    for (const RGB_Color& field : {kClayColor, kMoorColor})
        EXPECT_GT(PixelsOfLitHue(*picture, field, sun->getLightColor()),
                  kLandscapeW * kLandscapeH / 50)
            << "a field without its colour";
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*picture, "growscript-landscape"));
}
} // namespace

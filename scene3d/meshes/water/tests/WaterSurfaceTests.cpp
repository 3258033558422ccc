// Water surfaces: their grid, name and record; the water detector's answer
// for points above, on and below surfaces placed in the scene.
#include "scene3d/meshes/water/WaterSurface.h"

#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/water/WaterDetector.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/StockShaders.h"

#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
void DestroyWaterMesh(ProjectableMesh* m)
{
    m->shut_down();
    delete m;
}

/// An area over the whole chart whose material holds a Phong shader,
/// switched off or not.
PhongPhotometricShader* AddPhongArea(MeshShader& mesh, bool off)
{
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(-0.1, -0.1), Vector2D(1.1, -0.1), Vector2D(1.1, 1.1), Vector2D(-0.1, 1.1)})
        region->add_point_data(v);
    auto* area = new Area(region);
    auto* flora = new FloraContents("contents");
    auto* phong = new PhongPhotometricShader;
    phong->Disable(off ? 1 : 0);
    flora->get_material()->insert(phong);
    area->add_contents(flora);
    mesh.get_area_collection()->insert_area(area);
    return phong;
}
} // namespace

// The global texture needs the water's environment-map shader and is
// 128 x 128; the Phong shaders of the areas are as they were afterwards,
// the one switched off too.
TEST(WaterSurface, GlobalTextureLeavesThePhongShadersAsTheyWere)
{
    auto* water = new WaterSurface("lake", 2, 8);
    auto* mesh = new MeshShader("Area Editor");
    water->attach(mesh);
    PhongPhotometricShader* on = AddPhongArea(*mesh, false);
    PhongPhotometricShader* off = AddPhongArea(*mesh, true);
    PixelMap texture(3, 3, AbstractImage::RGB);
    EXPECT_FALSE(water->create_global_texture(texture));
    EXPECT_EQ(texture.get_width(), 3);

    water->attach(new EnvironMapShader);
    ASSERT_TRUE(water->create_global_texture(texture));
    EXPECT_EQ(texture.get_width(), 128);
    EXPECT_EQ(texture.get_height(), 128);
    EXPECT_EQ(on->isDisabled(), 0);
    EXPECT_NE(off->isDisabled(), 0);
    DestroyWaterMesh(water);
}

// Drawn smooth, a mirroring lake whose picture only a rendering makes
// mirrors the sky of the scene, tinted by its own colour, not a black
// plane; with no sky to mirror it stays dark.
TEST(WaterSurface, TheTextureOfAMirrorMirrorsTheSkyOfTheScene)
{
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    GScopeExit noScene([] { G3D_Object::SetScene(nullptr); });
    const auto middle = [&](const GFColor& sky)
    {
        scene.set_background_color(sky);
        auto* water = new WaterSurface("lake", 2, 8);
        water->attach(new ConstantColorShader(RGB_Color(60, 90, 120)));
        auto* mirror = new EnvironMapShader;
        mirror->SetType(EnvironMapShader::PlaneMap);
        mirror->SetKa(0.15f);
        mirror->SetKd(0);
        mirror->SetKs(0.85f);
        water->attach(mirror);
        PixelMap texture(3, 3, AbstractImage::RGB);
        EXPECT_TRUE(water->create_global_texture(texture));
        const RGB_Color c = texture.get_pixel(64, 64);
        DestroyWaterMesh(water);
        return c;
    };
    const RGB_Color mirrored = middle(GFColor(0.45f, 0.62f, 0.86f));
    EXPECT_GT(mirrored.blue, 60) << int(mirrored.red) << " " << int(mirrored.green);
    EXPECT_GT(mirrored.blue, mirrored.red + 20);
    const RGB_Color night = middle(GFColor(0, 0, 0));
    EXPECT_LT(night.blue, 30);
}

TEST(WaterSurface, GridIsCentredOnTheOrigin)
{
    const struct
    {
        unsigned short power;
        float size;
        int points;
        float step;
    } cases[] = {{5, 1000, 33, 31.25f}, {2, 8, 5, 2}, {0, 10, 2, 10}};
    for (const auto& c : cases)
    {
        auto* water = new WaterSurface("lake", c.power, c.size);
        EXPECT_EQ(water->get_nu(), c.points) << c.power;
        EXPECT_EQ(water->get_nv(), c.points) << c.power;
        EXPECT_FLOAT_EQ(water->get_x(0), -c.size / 2) << c.power;
        EXPECT_FLOAT_EQ(water->get_y(0), -c.size / 2) << c.power;
        EXPECT_FLOAT_EQ(water->get_x(1) - water->get_x(0), c.step) << c.power;
        EXPECT_FLOAT_EQ(water->get_x(static_cast<unsigned short>(c.points - 1)), c.size / 2);
        EXPECT_EQ(std::string(water->get_label()), "lake");
        DestroyWaterMesh(water);
    }
}

TEST(WaterSurface, BuiltByNameItIsNumberedFromTheScenesWaters)
{
    const GMetaClass* meta = GMetaClass::FindByName("WaterSurface");
    ASSERT_NE(meta, nullptr);
    auto* built = static_cast<WaterSurface*>(meta->buildObject());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->get_nu(), 33);
    EXPECT_FLOAT_EQ(built->get_x(1) - built->get_x(0), 31.25f);
    // However many surfaces were made before, outside a scene the first.
    const std::string name = built->get_label();
    EXPECT_EQ(name.substr(name.size() - 2), " 1") << name;
    EXPECT_EQ(built->Priority(), 16385);

    ompstream os;
    built->write(os);
    EXPECT_EQ(uint8_t(os.buffer()[0]), 4);
    auto* back = static_cast<WaterSurface*>(meta->buildObject());
    impstream is(os.buffer(), os.length());
    back->read(is);
    EXPECT_EQ(is.tellg(), os.length());
    EXPECT_EQ(back->get_nu(), 33);
    EXPECT_FLOAT_EQ(back->get_x(0), -500.0f);
    DestroyWaterMesh(back);
    DestroyWaterMesh(built);
}

TEST(WaterDetector, PointsAtOrBelowALevelInsideItsBoxAreUnderWater)
{
    // A lake of 100 × 100 at level 10, and a pond of 20 × 20 at level 4
    // inside it.
    auto* lake = new WaterSurface("lake", 2, 100);
    lake->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 10)));
    auto* pond = new WaterSurface("pond", 2, 20);
    pond->set_loc_matr(Matrix3D::shift(Vector3D(30, 30, 4)));
    WaterDetector detector;
    detector.copy_from({lake, pond});
    const struct
    {
        Vector3D p;
        int under;
        double depth;
    } cases[] = {
        {Vector3D(0, 0, 10), 1, 0},    // on the level
        {Vector3D(0, 0, 2), 1, -8},    // below
        {Vector3D(0, 0, 12), 0, 2},    // above
        {Vector3D(30, 30, 6), 1, -4},  // above the pond, below the lake
        {Vector3D(30, 30, 2), 1, -8},  // below both: the smaller height
        {Vector3D(70, 0, 2), 0, 0},    // outside every box
        {Vector3D(-50, 50, 10), 1, 0}, // on the lake's corner
    };
    for (const auto& c : cases)
    {
        double depth = 99;
        EXPECT_EQ(detector.under_water(c.p, depth), c.under)
            << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_DOUBLE_EQ(depth, c.depth) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    // A surface destroyed meanwhile no longer counts.
    DestroyWaterMesh(lake);
    double depth = 99;
    EXPECT_EQ(detector.under_water(Vector3D(0, 0, 2), depth), 0);
    EXPECT_EQ(depth, 0);
    DestroyWaterMesh(pond);
}

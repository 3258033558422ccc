// A picture of a landscape of the size the landscape command creates
// (1000 x 1000 units, here on a finer grid) with a hill: circular terraces
// cut in its western area and footprints pressed under a garden of rock
// boxes in its eastern one, rendered by the software renderer with the
// terrain's own normals lit from the south-west, beside the picture of the
// untouched hill. Kept as build/screenshots/landshaper-terraces-footprints.png.
// Then each erosion model on a hill, the picture before beside the one
// after, kept as erosion-particles.png and erosion-rolling.png.
#include "plugins/Landshaper/AdvancedFootprints.h"
#include "plugins/Landshaper/RollingParticles.h"
#include "plugins/Landshaper/TerraceMaker.h"
#include "plugins/erosion/ErosionByParticle.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "image/PixelMap.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/meshes/forests/Forester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kPictureW = 480, kPictureH = 320;
const RGB_Color kPictureSky(30, 40, 70);

/// Grey-green ground lit by a sun in the south-west, from the surface
/// normal of each sample.
class LandshaperSunlight : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        const Vector3D sun = Vector3D(-0.5, -0.6, 0.62).normalized();
        const double lit = 0.25 + 0.75 * std::max(0.0, std::fabs(s.normal.normalized() & sun));
        s.output.color = GFColor(float(0.55 * lit), float(0.7 * lit), float(0.45 * lit));
        s.output.opacity = 1;
    }
};

/// Contents that draw rocks as boxes.
class LandshaperRockGarden : public GardenerContents
{
public:
    void draw_garden(GRenderer& renderer, RendererType, RenderableMesh*, Area*) override
    {
        renderer.setLocalCSMatrix(Matrix3D());
        for (const GBox& b : rocks)
            renderer.putBox(b);
    }
    std::vector<GBox> rocks;
};

landshapertest::AreaPtr LandshaperPictureArea(Contents* contents, double u0, double u1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& c :
         {Vector2D(u0, 0.1), Vector2D(u1, 0.1), Vector2D(u1, 0.9), Vector2D(u0, 0.9)})
        p->add_point_data(c);
    return landshapertest::AreaPtr(contents ? new Area(contents, p) : new Area(p));
}

/// Looking north at the middle of the landscape from the south and above.
ProjectorInfo LandshaperPictureView()
{
    const Vector3D target(0, 0, 60), eye(0, -1300, 1000);
    const Vector3D forward = (target - eye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                    GViewportWindowInfo(Vector2D(-600, -400), Vector2D(1200, 800)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1.2));
    return ProjectorInfo(v, GPoint(kPictureW, kPictureH));
}

PixelMap LandshaperRender(ZMatrix& z)
{
    PixelMap picture(kPictureW, kPictureH, AbstractImage::RGB);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
            picture.set_pixel(x, y, kPictureSky);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(LandshaperPictureView());
    r.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    LandshaperSunlight sun;
    r.setEvaluator(&sun, false);
    ParametricMeshRenderer(z, r).run();
    r.setEvaluator(nullptr, false);
    return picture;
}

/// The two pictures side by side.
PixelMap LandshaperSideBySide(const PixelMap& left, const PixelMap& right)
{
    PixelMap both(2 * kPictureW, kPictureH, AbstractImage::RGB);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
        {
            both.set_pixel(x, y, left.get_pixel(x, y));
            both.set_pixel(kPictureW + x, y, right.get_pixel(x, y));
        }
    return both;
}

/// Pixels that differ between the pictures, in the left and right halves.
void LandshaperPictureChanges(const PixelMap& a, const PixelMap& b, int& left, int& right)
{
    left = right = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
            if (!(a.get_pixel(x, y) == b.get_pixel(x, y)))
                (x < kPictureW / 2 ? left : right) += 1;
}
} // namespace

TEST(LandshaperPicture, TerracesAndFootprintsShowOnTheHill)
{
    // 257 nodes a side over (-500, -500) - (500, 500), a hill in the middle.
    ZMatrix* z = new ZMatrix(8, -500, -500, 1000.0f / 256, 1000.0f / 256);
    for (unsigned short i = 0; i < z->get_nu(); ++i)
        for (unsigned short j = 0; j < z->get_nv(); ++j)
        {
            const double x = z->get_x(i), y = z->get_y(j);
            z->set(i, j, float(180 * std::exp(-(x * x + y * y) / (2 * 260.0 * 260.0))));
        }
    z->set_double_sided(1);
    const PixelMap before = LandshaperRender(*z);

    auto* terraces = new TerraceMaker;
    z->attach_behaviour(terraces);
    auto west = LandshaperPictureArea(nullptr, 0.1, 0.48);
    terraces->set_area(west.get());
    terraces->set_terrace_type(TerraceMaker::Circular);
    terraces->conditions().m_Ignore = 1;
    terraces->set_width_average(60);
    terraces->set_width_variance(10);
    terraces->set_depth_average(24);
    terraces->set_depth_variance(4);
    terraces->set_random_height(0.5);
    terraces->set_terrace_number(40);
    terraces->set_averaging_radius(6);
    terraces->set_initial_values(z, 1, GRect(0, 0, z->get_nu(), z->get_nv()));
    terraces->apply();

    auto* rocks = new LandshaperRockGarden;
    for (int k = 0; k < 12; ++k)
    {
        const double x = 90 + 110 * (k % 3), y = -300 + 170 * (k / 3);
        rocks->rocks.push_back(GBox(Vector3D(x, y, z->make_z(x + 14, y + 14) - 4),
                                    Vector3D(28, 0, 0), Vector3D(0, 28, 0), Vector3D(0, 0, 30)));
    }
    auto* footprints = new AdvancedFootprints;
    z->attach_behaviour(footprints);
    auto east = LandshaperPictureArea(rocks, 0.55, 0.95);
    Forester boundary;
    east->set_area_boundary(&boundary);
    footprints->set_area(east.get());
    footprints->set_vertical_scale(14);
    footprints->set_width_coefficient(1.6);
    footprints->set_initial_values(z, 1, GRect(0, 0, z->get_nu(), z->get_nv()));
    footprints->apply();
    EXPECT_EQ(footprints->footprints().size(), 12u);

    const PixelMap after = LandshaperRender(*z);
    int left = 0, right = 0;
    LandshaperPictureChanges(before, after, left, right);
    EXPECT_GT(left, 2000) << "the terraces show";
    EXPECT_GT(right, 500) << "the footprints show";
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(after, "landshaper-terraces-footprints"));
    z->shut_down();
    delete z;
}

namespace
{
/// A hill of 257 nodes a side falling to every side, and how much the
/// model cut into its northern and southern flanks (the mean drop of the
/// heights at half and at three quarters of the way down).
struct ErodedHill
{
    ErodedHill() : z(Hill()), start(*static_cast<FMatrix*>(z)), before(LandshaperRender(*z)) {}
    static ZMatrix* Hill()
    {
        auto* hill = new ZMatrix(8, -500, -500, 1000.0f / 256, 1000.0f / 256);
        for (unsigned short i = 0; i < hill->get_nu(); ++i)
            for (unsigned short j = 0; j < hill->get_nv(); ++j)
            {
                const double x = hill->get_x(i), y = hill->get_y(j);
                hill->set(i, j, float(220 * std::exp(-(x * x + y * y) / (2 * 230.0 * 230.0))));
            }
        hill->set_double_sided(1);
        return hill;
    }
    ~ErodedHill()
    {
        z->shut_down();
        delete z;
    }
    /// Cells lowered by more than a unit.
    int lowered() const
    {
        int n = 0;
        for (int i = 0; i < 257; ++i)
            for (int j = 0; j < 257; ++j)
                n += (*static_cast<FMatrix*>(z))[i][j] < start[i][j] - 1;
        return n;
    }
    void keep(const char* name) const
    {
        const PixelMap after = LandshaperRender(*z);
        int left = 0, right = 0;
        LandshaperPictureChanges(before, after, left, right);
        EXPECT_GT(left + right, 2000) << name;
        EXPECT_TRUE(mrvtest::KeepPictureScreenshot(LandshaperSideBySide(before, after), name));
    }
    ZMatrix* z;
    FMatrix start;
    PixelMap before;
};
} // namespace

TEST(LandshaperPicture, BothErosionModelsCutChannelsDownTheHill)
{
    {
        ErodedHill hill;
        auto* erosion = new ErosionByParticle;
        hill.z->attach_behaviour(erosion);
        erosion->setErosionPar(500, 0.05, 3, 0, 7, 20, 0);
        erosion->set_initial_values(hill.z, 1, GRect(0, 0, 257, 257));
        erosion->apply();
        EXPECT_GT(hill.lowered(), 1500);
        hill.keep("erosion-particles");
    }
    {
        ErodedHill hill;
        auto* rolling = new RollingParticles;
        hill.z->attach_behaviour(rolling);
        rolling->set_particles_number(300);
        rolling->set_excavation_depth(8);
        rolling->set_initial_values(hill.z, 1, GRect(0, 0, 257, 257));
        rolling->apply();
        EXPECT_FALSE(rolling->get_changed());
        EXPECT_GT(hill.lowered(), 1500);
        hill.keep("erosion-rolling");
    }
}

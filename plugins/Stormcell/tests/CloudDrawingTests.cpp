// The cloud's own drawing on a plain renderer: its box in line views, the
// occluders of a shadow map and the composite over a finished picture.
#include "plugins/Stormcell/Cumulonimbus.h"

#include "math/FMatrix.h"
#include "math/ViewportRecords.h"
#include "render/GRendererInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int W = 170, H = 160;

// A default cloud lit from straight above, in a parallel view along +z:
// its box covers the pixels 10 to 157 and the rows 3 to 150.
class DrawnCloud : public ::testing::Test
{
protected:
    DrawnCloud() : r(W, H, true)
    {
        MultipleScatteringShader& s = cloud.get_cloud_shader();
        s.add_direction(Vector3D(0, 0, -1));
        cloud.set_loc_matr(Matrix3D::shift(Vector3D(10, 3, 20)));
        cloud.prepare_cloud(false);
        s.set_dir_to_light(0, Vector3D(0, 0, -1));
        s.begin_render();
        r.sink().clear_color(RGB_Color(0, 0, 255));
        r.sink().clear_depth(1000.0f);
        r.sink().forget();
    }

    Cumulonimbus cloud{Cumulonimbus::Detached{}};
    rendertest::TestRenderer r;
};

TEST_F(DrawnCloud, ShadowMapOccludersWhereRaysCrossTheBody)
{
    cloud.draw_shadow(r);
    const auto points = r.sink().of(rendertest::SinkRecord::Point);
    ASSERT_FALSE(points.empty());
    bool centre = false;
    for (const rendertest::SinkRecord& p : points)
    {
        EXPECT_TRUE(p.x >= 10 && p.x <= 157 && p.y >= 3 && p.y <= 150) << p.x << " " << p.y;
        EXPECT_GE(p.sample.opacity, 0.0f);
        EXPECT_LE(p.sample.opacity, 1.0f);
        if (p.x == 83 && p.y == 77)
            centre = p.sample.opacity > 0.9f;
    }
    EXPECT_TRUE(centre);
}

TEST_F(DrawnCloud, AnInterruptedRenderingStopsTheDrawing)
{
    r.setInterruptFunc([](GRenderer&, void*) { return true; }, nullptr);
    cloud.draw_shadow(r);
    cloud.draw_cloud(r);
    EXPECT_TRUE(r.sink().of(rendertest::SinkRecord::Point).empty());
    EXPECT_TRUE(r.sink().of(rendertest::SinkRecord::Color).empty());
}

TEST_F(DrawnCloud, CompositeOverAFinishedPicture)
{
    // A perspective view from below the cloud's middle, looking up.
    const CameraParameters_Info camera(Vector3D(83, 76, -150), Vector3D(0, 0, 1),
                                       Vector3D(0, -1, 0), float(H),
                                       float(2 * std::atan(H / (2 * 120.0))));
    r.setProjectorInfo(ProjectorInfo(camera.convert_to_viewport_info(GPoint(W, H)), GPoint(W, H)));
    cloud.draw_cloud(r);
    const auto colours = r.sink().of(rendertest::SinkRecord::Color);
    ASSERT_FALSE(colours.empty());
    // Dense in the middle: far more cloud than blue background there; the
    // corners look past the box.
    const RGB_Color middle = r.getOldColor(W / 2, H / 2);
    EXPECT_GT(middle.red, 100);
    EXPECT_EQ(r.getOldColor(0, 0), RGB_Color(0, 0, 255));
}

TEST_F(DrawnCloud, LineViewsShowTheBoxAndShadowMapsAreRecognised)
{
    struct BoxRecorder : rendertest::TestRenderer
    {
        BoxRecorder() : TestRenderer(W, H) {}
        void putBox(const GBox& b) override { boxes.push_back(b); }
        std::vector<GBox> boxes;
    } lines;
    cloud.draw(lines, RendererType::BoundingBoxes);
    ASSERT_EQ(lines.boxes.size(), 1u);
    EXPECT_DOUBLE_EQ(lines.boxes[0].getXlen(), 147.0);
    EXPECT_DOUBLE_EQ(lines.boxes[0].getZlen(), 102.0);
    cloud.draw(r, RendererType::SoftwarePixel); // not a shadow map: nothing
    EXPECT_TRUE(r.sink().records.empty());
    EXPECT_FALSE(Cumulonimbus::rendering_for_shadow_map(r));
    FMatrix depths;
    GRenderer shadow;
    shadow.setIO(new GRendererFMatrixInputOutput(depths), true);
    EXPECT_TRUE(Cumulonimbus::rendering_for_shadow_map(shadow));
}
} // namespace

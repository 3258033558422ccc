// The sun in the view ports' line drawings: sixteen rays out of an outline
// sized by the disk, centred where the sun shows (just beyond the view plane
// in perspective, far out in parallel views), in the disk's colour; the
// moon's outline alone, only round a linked light.
#include "plugins/sky/Moon.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using skytest::PinholeView;

namespace
{
struct Segment
{
    Vector3D a, b;
    RGB_Color color;
};

class LineRecorder : public GRenderer
{
public:
    using GRenderer::putLine;
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        lines.push_back({a, b, c});
    }
    std::vector<Segment> lines;
};

} // namespace

TEST(SunSymbol, RaysAndOutlineStandWhereTheSunShowsSizedByTheDisk)
{
    struct Row
    {
        bool perspective;
        Vector3D sun;
        double width, height; // the disk at this elevation
    };
    const Row rows[] = {
        {false, Vector3D(0.2, 1, 2), 0.005, 0.005}, // high: daylight disk
        {true, Vector3D(0.1, 1, 1), 0.005, 0.005},
        {false, Vector3D(0.3, 1, -0.1), 0.007, 0.006}, // below the horizon: dawn disk
    };
    for (const Row& row : rows)
    {
        SunDiskWithHalo sun;
        sun.m_disk_color = GFColor(1.0f, 0.5f, 0.25f);
        sun.m_light_dir = row.sun.normalized();
        LineRecorder r;
        if (row.perspective)
            r.setProjectorInfo(PinholeView(64, 48, Vector3D(0, 1, 0.2), 100.0));
        sun.draw(r, RendererType::Wireframe);
        ASSERT_EQ(r.lines.size(), 32u);

        const Vector3D S = row.sun.normalized();
        Vector3D centre;
        double scale;
        if (row.perspective)
        {
            // On the line from the eye towards the sun, 1.01 times as deep
            // as the view plane.
            const Vector3D eye = r.focusWorldPoint(), dir = r.getWorldDir().normalized();
            const double plane = (r.getWorldOrigin() - eye) & dir;
            centre = eye + S * (1.01 * plane / (S & dir));
            scale = 0.1;
        }
        else
        {
            centre = S * 1000.0;
            scale = 1000.0;
        }
        const Vector3D view = r.getWorldDir().normalized();
        int rays = 0, edges = 0;
        for (const Segment& s : r.lines)
        {
            EXPECT_EQ(s.color, RGB_Color(sun.m_disk_color));
            const Vector3D from = s.a - centre, to = s.b - centre;
            // Every point lies in the plane across the view through the centre.
            EXPECT_NEAR(from & view, 0.0, 1e-9 * scale);
            EXPECT_NEAR(to & view, 0.0, 1e-9 * scale);
            const Vector3D u = from.normalized();
            if ((u * to.normalized()).length() < 1e-9)
            {
                // A ray: out from the outline to twice its radius there.
                ++rays;
                const double z = std::fabs(u.z);
                const double radius = 3 * ((1 - z) * row.width + z * row.height) * scale;
                EXPECT_NEAR(from.length(), radius, 1e-9 * scale);
                EXPECT_NEAR(to.length(), 2 * radius, 1e-9 * scale);
            }
            else
                ++edges;
        }
        EXPECT_EQ(rays, 16);
        EXPECT_EQ(edges, 16);
    }
}

TEST(MoonOutline, SixteenEdgesRoundTheDiskOfTheLinkedLightAndNothingWithoutOne)
{
    const Vector3D towards(0.3, 1, 0.5);
    UniformLightSource3D light(UniformLightSource3D::Parallel, towards * 50, Vector3D(0, 0, 0),
                               RGB_Color(255, 255, 255), 1.0);
    Moon moon;
    moon.m_aspect_ratio = 2.0;
    moon.prepare_geometry();
    LineRecorder none;
    moon.draw(none, RendererType::Wireframe);
    EXPECT_TRUE(none.lines.empty()) << "no light linked";

    moon.set_light_source(&light);
    moon.prepare_geometry();
    RGB_Color color(moon.m_disk_color);
    ASSERT_NE(SelectorServices::Get(), nullptr);
    ASSERT_TRUE(SelectorServices::Get()->get_color(color, &light));
    for (bool perspective : {false, true})
    {
        LineRecorder r;
        if (perspective)
            r.setProjectorInfo(PinholeView(64, 48, Vector3D(0, 1, 0.2), 100.0));
        moon.draw(r, RendererType::Skeleton);
        ASSERT_EQ(r.lines.size(), 16u) << perspective;
        const Vector3D S = towards.normalized();
        Vector3D centre = S * 1000.0;
        double scale = 1000.0;
        if (perspective)
        {
            const Vector3D eye = r.focusWorldPoint(), dir = r.getWorldDir().normalized();
            centre = eye + S * (1.01 * ((r.getWorldOrigin() - eye) & dir) / (S & dir));
            scale = 0.1;
        }
        for (size_t i = 0; i < r.lines.size(); ++i)
        {
            const Segment& s = r.lines[i];
            EXPECT_EQ(s.color, color);
            // Joined end to end round the centre, each point sized by the
            // disk: twice as wide as high.
            EXPECT_LT((s.b - r.lines[(i + 1) % r.lines.size()].a).length(), 1e-9 * scale);
            const Vector3D u = (s.a - centre).normalized();
            const double z = std::fabs(u.z);
            EXPECT_NEAR((s.a - centre).length(), 3 * ((1 - z) * 0.01 + z * 0.005) * scale,
                        1e-9 * scale);
        }
    }
    moon.set_light_source(nullptr);
}

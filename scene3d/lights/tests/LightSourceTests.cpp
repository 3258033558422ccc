/*
 * Checks lights in three steps: their place in the shared light list and their flags per renderer,
 * their shading against formulas worked out again here, and positions where a direction has no
 * length. Shadow mixing is tested without rendering a map, because a derived light answers a
 * factor that the test sets. The light list is global to the process, so lights that need no place
 * in it are switched off right after they are built.
 */
#include "scene3d/lights/LightSource.h"

#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
class LightSourcePlainRenderer : public GRenderer
{
};

/// A light whose shadow masks answer a fixed factor.
class ShadowedLight : public PositionalLight
{
public:
    using PositionalLight::PositionalLight;
    double factor = 1.0;

protected:
    double shadow_factor(GRenderer&, const Vector3D&, const Vector3D&) const override
    {
        return factor;
    }
    // Must give the same factor as the single-point override, since rows and single points are
    // later compared byte for byte.
    void shadow_factors(GRenderer&, const Vector3D*, const Vector3D*, long count,
                        double* out) const override
    {
        std::fill(out, out + count, factor);
    }
};
} // namespace

TEST(LightSource, ListVisibilityAndPerRendererState)
{
    // Counts are taken relative to this size, as the list may already hold lights from elsewhere.
    const size_t before = LightSource::gList.size();
    PositionalLight a(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, false);
    PositionalLight b(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, false);
    EXPECT_EQ(LightSource::gList.size(), before + 2);
    a.powerOn(true);
    EXPECT_EQ(LightSource::gList.size(), before + 2);
    b.powerOn(false);
    // A second switch-off must not remove another entry: the list shrinks by one only.
    b.powerOn(false);
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(LightSource::gList.size(), before + 1);

    LightSourcePlainRenderer r1, r2;
    EXPECT_TRUE(a.isVisible(r1));
    EXPECT_TRUE(a.isShadow(r1));
    a.shadowOn(r1, false);
    EXPECT_FALSE(a.isShadow(r1));
    EXPECT_TRUE(a.isShadow(r2)); // state is per renderer
    // Preparing the light for a renderer sets that renderer's flags afresh, so the shadow switched
    // off above comes back.
    a.prepare_to_draw(r1);
    EXPECT_TRUE(a.isShadow(r1));

    LightSource::SetAllVisibility(false);
    EXPECT_FALSE(a.isVisible(r1));
    a.prepare_to_draw(r1);
    EXPECT_FALSE(a.isVisible(r1));
    LightSource::SetAllVisibility(true);
    a.prepare_to_draw(r1);
    EXPECT_TRUE(a.isVisible(r1));

    // Excluded objects are not lit; a deleted one leaves the set.
    auto* box = new G3D_Object;
    G3D_Object other;
    a.exclude(box);
    // Excluding the same object twice must keep one entry.
    a.exclude(box);
    EXPECT_EQ(a.get_excluded_objects().size(), 1u);
    a.prepare_to_draw_object(box, r1);
    EXPECT_FALSE(a.isVisible(r1));
    a.prepare_to_draw_object(&other, r1);
    EXPECT_TRUE(a.isVisible(r1));
    // The light is still alive here and must drop its pointer to the destroyed object, or the set
    // would keep a dangling one.
    GStreamable::destroy(box);
    EXPECT_TRUE(a.get_excluded_objects().empty());
}

TEST(LightSource, LightModelAgainstItsFormulas)
{
    struct Case
    {
        Vector3D light;
        bool parallel;
        // Both n and v have unit length; the expected cosines divide by the length of L alone.
        Vector3D point, n, v;
    };
    const Case cases[] = {
        {{0, 0, 10}, false, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}},
        {{3, 4, 5}, false, {1, -1, 0}, {0, 0, 1}, {0.6, 0, 0.8}},
        {{10, 0, 10}, true, {5, 5, 5}, {0, 1, 0}, {0, 0.8, 0.6}},
        {{-2, 1, 0.5}, false, {0, 0, 0}, {0.6, 0.8, 0}, {0, 1, 0}},
        {{0, 0, 0}, true, {1, 2, 3}, {0, 0, 1}, {0, 0, 1}}, // parallel at the origin: from above
    };
    LightSourcePlainRenderer r;
    for (const Case& c : cases)
    {
        ShadowedLight light(c.light, GFColor(1.0f, 0.5f, 0.25f), 0.8, c.parallel);
        light.powerOn(false);
        // A parallel light's direction is its position taken as a vector, the same for all points.
        // For the second case L is (3,4,5) - (1,-1,0) = (2,5,5), with length 7.348 and cosine 5 /
        // 7.348 = 0.680.
        Vector3D L = c.parallel ? c.light : c.light - c.point;
        if (L.sqlength() == 0.0)
            L = Vector3D(0, 0, 1);
        const double len = std::sqrt(L.x * L.x + L.y * L.y + L.z * L.z);
        const double cl = (L.x * c.n.x + L.y * c.n.y + L.z * c.n.z) / len;
        // L mirrored about the normal, with & as the dot product. Neither cosine is clamped: the
        // fourth case expects -0.175 for the light and about -0.716 for the highlight.
        const Vector3D mirror = 2 * (c.n & (L / len)) * c.n - L / len;
        EXPECT_NEAR(light.cos_light(c.point, c.n), cl, 1e-12);
        EXPECT_NEAR(light.cos_specular(c.point, c.n, c.v), mirror & c.v, 1e-12);
        // A row's directions are each point's.
        PositionalLight plain(c.light, GFColor(1, 1, 1), 1.0, c.parallel);
        plain.powerOn(false);
        // The third point is the light's own position, so a point light's row also covers a zero
        // distance.
        const Vector3D row[] = {c.point, c.point + Vector3D(0.1, -3, 7), c.light, c.point * -2.5};
        Vector3D towards[std::size(row)];
        plain.directions_to_light(row, long(std::size(row)), towards);
        for (size_t i = 0; i < std::size(row); ++i)
        {
            const Vector3D one = plain.direction_to_light(row[i]);
            // Comparing bytes demands identical results, down to the last bit and the sign of a
            // zero.
            EXPECT_EQ(std::memcmp(&one, &towards[i], sizeof one), 0) << i;
        }

        // Shadow factor s, opacity o: (1 - t) lit + t shadow, t = (1 - s) o.
        light.shadow_color = GFColor(0.0f, 0.2f, 0.4f);
        light.shadow_intensity = 0.5;
        for (double s : {1.0, 0.0, 0.25})
            for (double o : {1.0, 0.0, 0.5})
            {
                light.factor = s;
                light.shadow_opacity = o;
                // With s = 0.25 and o = 0.5, t is 0.375: red 0.625 * 0.8 = 0.5, green 0.25 +
                // 0.0375 = 0.2875, blue 0.125 + 0.075 = 0.2.
                const double t = (1 - s) * o;
                const GFColor got = light.get_intensity(r, c.point, c.n);
                EXPECT_NEAR(got.red, (1 - t) * 0.8 * 1.0 + t * 0.5 * 0.0, 1e-6);
                EXPECT_NEAR(got.green, (1 - t) * 0.8 * 0.5 + t * 0.5 * 0.2, 1e-6);
                EXPECT_NEAR(got.blue, (1 - t) * 0.8 * 0.25 + t * 0.5 * 0.4, 1e-6);
            }
        // A row mixes as each point alone, its renderer's shadows on or off,
        // no map in use: a light's own factors still shadow it.
        const Vector3D normals[] = {c.n, c.v, -c.n, c.n};
        plain.shadow_color = light.shadow_color;
        plain.shadow_intensity = 0.5;
        plain.shadow_opacity = 0.5;
        light.factor = 0.25;
        // These values must equal the light's own state. The opacity 0.5 is what the loop above
        // leaves behind, so reordering its list would break the comparison with get_intensity.
        const LightSource::ShadowMix own{light.color, light.shadow_color, 0.8f, 0.5f, 0.5f};
        for (bool on : {true, false})
        {
            light.shadowOn(r, on);
            plain.shadowOn(r, on);
            GFColor lit[std::size(row)], mixed[std::size(row)];
            plain.get_intensities(r, row, normals, long(std::size(row)), lit);
            light.mix_shadows(r, row, normals, long(std::size(row)), own, mixed, false);
            for (size_t i = 0; i < std::size(row); ++i)
            {
                const GFColor one = plain.get_intensity(r, row[i], normals[i]);
                EXPECT_EQ(std::memcmp(&one, &lit[i], sizeof one), 0) << i << on;
                const GFColor shadowed = light.get_intensity(r, row[i], normals[i]);
                EXPECT_EQ(std::memcmp(&shadowed, &mixed[i], sizeof one), 0) << i << on;
            }
        }
        light.shadowOn(r, true);
        // With the renderer's shadows off the maps are not asked.
        light.factor = 0.0;
        light.shadowOn(r, false);
        // Had the factor 0 been used, t would be 0.5 and red 0.4; the full 0.8 shows it was
        // ignored.
        EXPECT_NEAR(light.get_intensity(r, c.point).red, 0.8f, 1e-6);
    }
}

TEST(LightSource, AtTheLightOrTheOriginEverythingIsDefined)
{
    PositionalLight point(Vector3D(1, 2, 3), GFColor(1, 1, 1), 1.0, false);
    point.powerOn(false);
    // Normalising the zero vector would give NaN, which fails this exact comparison.
    EXPECT_EQ(point.cos_light(Vector3D(1, 2, 3), Vector3D(0, 0, 1)), 0.0);
    EXPECT_EQ(point.cos_specular(Vector3D(1, 2, 3), Vector3D(0, 0, 1), Vector3D(0, 0, 1)), 0.0);

    for (bool parallel : {true, false})
    {
        PositionalLight origin(Vector3D(0, 0, 0), GFColor(1, 1, 1), 1.0, parallel);
        origin.powerOn(false);
        const CameraParameters_Info info = origin.get_camera_info();
        EXPECT_TRUE(std::isfinite(info.normal.x) && std::isfinite(info.normal.z));
        // Also covers y, which the line above leaves out: a NaN there would make the length NaN
        // and fail.
        EXPECT_NEAR(info.normal.length(), 1.0, 1e-12);
        EXPECT_TRUE(std::isfinite(info.position.z));
        EXPECT_EQ(info.up, Vector3D(1, 0, 0));
    }
    PositionalLight high(Vector3D(0, 0, 7), GFColor(1, 1, 1), 1.0, true);
    high.powerOn(false);
    // The view runs straight down z, so an up vector along z would be parallel to it; x is
    // expected instead.
    EXPECT_EQ(high.get_camera_info().up, Vector3D(1, 0, 0));
    EXPECT_EQ(high.get_camera_info().normal, Vector3D(0, 0, -1));
}

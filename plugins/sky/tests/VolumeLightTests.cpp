// Volume light in depth-buffer renderings: a ground under a point light,
// seen from two metres up; the sampling modes against the full one, the
// ambient part alone, a slab above the scene, and the stored form with its
// weak light references.
#include "plugins/sky/VolumetricHazeFilter.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int W = 64, H = 48;

ProjectorInfo GroundView()
{
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, 2), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GViewportWindowInfo(Vector2D(-W * 0.02 / 2, -H * 0.02 / 2), Vector2D(W * 0.02, H * 0.02)),
        1, 1.0f);
    return ProjectorInfo(v, GPoint(W, H));
}

/// A ground of one grey at z = 0 and a dark sky at the clipping depth.
struct Ground
{
    Ground() : r(W, H, true)
    {
        r.setProjectorInfo(GroundView());
        const Vector3D eye = r.focusWorldPoint();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const Vector3D q = r.pixelToWorld(x, y), d = (q - eye).normalized();
                const double s = d.z < -1e-6 ? -q.z / d.z : 1e6;
                r.sink().set_color(x, y, RGB_Color(60, 70, 50));
                r.sink().set_depth(x, y,
                                   float(std::min(s, 1e6) * std::fabs(d & r.getWorldNormal())));
            }
    }
    std::vector<RGB_Color> pixels()
    {
        std::vector<RGB_Color> v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                v.push_back(r.sink().get_color(x, y));
        return v;
    }
    rendertest::TestRenderer r;
};

struct LitScene : ::testing::Test
{
    LitScene()
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        scene.insert(light);
        light->powerOn(true);
        LightSource::Ambient(GFColor(1, 1, 1));
    }
    ~LitScene() override { G3D_Object::SetScene(nullptr); }

    /// The filter's picture of the ground.
    std::vector<RGB_Color> Render(VolumetricHazeFilter& f)
    {
        Ground g;
        f.postprocess(g.r, true);
        return g.pixels();
    }
    static void Setup(VolumetricHazeFilter& f, int mode)
    {
        f.m_max_depth = 60.0f;
        f.m_min_steps = 20.0f;
        f.m_mask_size = mode;
    }
    scenetest::Tree<G3D_Scene> scene;
    UniformLightSource3D* light =
        new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(3, 25, 6), Vector3D(0, 0, 0),
                                 RGB_Color(255, 240, 220), 1.0);
};

double MeanDifference(const std::vector<RGB_Color>& a, const std::vector<RGB_Color>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i].red - b[i].red) + std::abs(a[i].green - b[i].green) +
               std::abs(a[i].blue - b[i].blue);
    return sum / (3.0 * double(a.size()));
}
} // namespace

TEST_F(LitScene, SamplingModesAgreeWithTheFullOne)
{
    const std::vector<RGB_Color> plain = Ground().pixels();
    VolumetricHazeFilter full;
    Setup(full, 0);
    const std::vector<RGB_Color> every = Render(full);
    EXPECT_GT(MeanDifference(every, plain), 3.0) << "the haze shows";
    EXPECT_EQ(Render(full), every) << "a frame rendered twice is the same";
    VolumetricHazeFilter unknown;
    Setup(unknown, 7);
    EXPECT_EQ(Render(unknown), every) << "mode 7 is mode 0";
    for (int mode : {1, 2, 3, 4})
    {
        VolumetricHazeFilter sparse;
        Setup(sparse, mode);
        EXPECT_LT(MeanDifference(Render(sparse), every), 2.0) << "mode " << mode;
    }
}

TEST_F(LitScene, ExcludedLightsLeaveTheAmbientPartAndASlabAboveLeavesThePicture)
{
    const std::vector<RGB_Color> plain = Ground().pixels();
    VolumetricHazeFilter lit;
    Setup(lit, 0);
    VolumetricHazeFilter ambient;
    Setup(ambient, 0);
    ambient.exclude_light(light);
    const std::vector<RGB_Color> withLight = Render(lit), withoutLight = Render(ambient);
    EXPECT_GT(MeanDifference(withLight, withoutLight), 1.0);
    EXPECT_GT(MeanDifference(withoutLight, plain), 0.5) << "the ambient haze stays";
    // With the light off as well the haze is the ambient part alone: the
    // same picture.
    light->powerOn(false);
    EXPECT_EQ(Render(lit), withoutLight);
    light->powerOn(true);

    VolumetricHazeFilter above;
    Setup(above, 0);
    above.m_min_h = 100.0f;
    above.m_max_h = 100.0f;
    VolumetricHazeFilter ambientAbove;
    Setup(ambientAbove, 0);
    ambientAbove.m_ambient = 0.0f;
    ambientAbove.m_min_h = 100.0f;
    ambientAbove.m_max_h = 200.0f;
    EXPECT_EQ(Render(ambientAbove), plain) << "no sample lies in the slab";
    const std::vector<RGB_Color> flat = Render(above); // a flat slab gives no NaN
    EXPECT_EQ(flat.size(), plain.size());
    VolumetricHazeFilter zeroDepth;
    Setup(zeroDepth, 3);
    zeroDepth.m_max_depth = 0.0f;
    EXPECT_EQ(Render(zeroDepth), plain) << "a clipping depth of 0 gives no haze";
}

TEST_F(LitScene, StoredFormKeepsParametersAndWeakLightReferences)
{
    VolumetricHazeFilter f;
    f.m_amplitude = 2.5f;
    f.m_max_depth = 300.0f;
    f.m_min_h = -20.0f;
    f.m_glow_color = GFColor(0.1f, 0.2f, 0.3f);
    f.m_mask_size = 2;
    f.exclude_light(light);
    ompstream out;
    out.writeStreamablePointer(light, true);
    f.write(out);

    impstream in(out.buffer(), out.length());
    auto* lightBack = in.readOwnedPointer<UniformLightSource3D>();
    ASSERT_NE(lightBack, nullptr);
    const double before = GSUSInfo::InputScale();
    GSUSInfo::InputScale(GSUSInfo::Scale() * 2.0);
    VolumetricHazeFilter back;
    back.read(in);
    GSUSInfo::InputScale(before * GSUSInfo::Scale());
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(back.m_amplitude, 2.5f);
    EXPECT_FLOAT_EQ(back.m_max_depth, 600.0f);
    EXPECT_FLOAT_EQ(back.m_min_h, -40.0f);
    EXPECT_EQ(back.m_glow_color.blue, 0.3f);
    EXPECT_EQ(back.m_mask_size, 2);
    ASSERT_EQ(back.excluded_lights().size(), 1u);
    EXPECT_EQ(back.excluded_lights()[0].get(), static_cast<LightSource*>(lightBack));
    GStreamable::destroy(lightBack);
    EXPECT_EQ(back.excluded_lights()[0].get(), nullptr) << "a deleted light excludes nothing";

    // It is then written as a null pointer and read back as an empty one.
    ompstream again;
    back.write(again);
    VolumetricHazeFilter third;
    impstream in2(again.buffer(), again.length());
    third.read(in2);
    EXPECT_FALSE(in2.fail());
    ASSERT_EQ(third.excluded_lights().size(), 1u);
    EXPECT_EQ(third.excluded_lights()[0].get(), nullptr);
    impstream cut(again.buffer(), 20);
    EXPECT_ANY_THROW(third.read(cut));
}

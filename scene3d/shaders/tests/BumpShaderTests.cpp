// The bump shaders: flat pictures leave normals alone, brightness ramps
// tilt them towards the brighter side in every path and along both picture
// axes, and records of the older shader keep its strength.
#include "scene3d/shaders/BumpShaders.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using sheets::Grey;
using sheets::Holding;

namespace
{
constexpr int kBumpShaderW = 64, kBumpShaderH = 64;

/// A sample in the middle of a pixel-aligned view: s along +x, t along −y
/// (32 pixels a unit), the normal towards the eye, so that s, t and the
/// normal are right-handed.
SurfaceLocalParameters Sample(float u = 0.5f, float v = 0.5f)
{
    SurfaceLocalParameters s;
    s.position = Vector3D(kBumpShaderW / 2.0, kBumpShaderH / 2.0, 10);
    s.normal = Vector3D(0, 0, -1);
    s.eye_direction = Vector3D(0, 0, -1);
    s.dPdu = Vector3D(32, 0, 0);
    s.dPdv = Vector3D(0, -32, 0);
    s.u = u;
    s.v = v;
    return s;
}

/// The bump paths: the older shader, the advanced one by colour slopes, by
/// gradients (one level and through the pyramid), and super-sampled.
struct Path
{
    const char* what;
    std::function<Shader*(PixelMap&)> make;
};

const Path kPaths[] = {
    {"old shader",
     [](PixelMap& m)
     {
         auto* s = new Bumping_Shader(Holding(&m), nullptr);
         s->set_filtering_method(TextureShader::Bilinear);
         return s;
     }},
    {"colour slopes",
     [](PixelMap& m)
     {
         auto* s = new AdvancedBumpingShader(Holding(&m), nullptr);
         s->set_filtering_method(TextureShader::BoxFiltered);
         s->set_bump_value(2);
         return s;
     }},
    {"gradient",
     [](PixelMap& m)
     {
         auto* s = new AdvancedBumpingShader(Holding(&m), nullptr);
         s->set_filtering_method(TextureShader::Bilinear);
         s->set_bump_value(2);
         return s;
     }},
    {"pyramid's gradient",
     [](PixelMap& m)
     {
         auto* s = new AdvancedBumpingShader(Holding(&m), nullptr);
         s->set_bump_value(2);
         s->update_internal_parameters();
         s->update_filter();
         EXPECT_TRUE(dynamic_cast<BumpingPyramidalFilter*>(s->get_pyramid()));
         return s;
     }},
    {"super-sampled",
     [](PixelMap& m)
     {
         auto* s = new AdvancedBumpingShader(Holding(&m), nullptr);
         s->set_filtering_method(TextureShader::BoxFiltered);
         s->set_supersampling(2);
         s->set_bump_value(2);
         s->update_internal_parameters();
         s->update_filter();
         return s;
     }},
};

Vector3D Bumped(Shader& shader, SurfaceLocalParameters s)
{
    rendertest::TestRenderer r(kBumpShaderW, kBumpShaderH);
    EXPECT_TRUE(shader.doit(s, r));
    return s.normal;
}
} // namespace

// A uniform picture has no slope: every path gives the unit normal back
// unchanged.
TEST(BumpShaders, UniformPictureLeavesNormals)
{
    PixelMap flat = Grey(16, 16, [](int, int) { return 140; });
    for (const Path& p : kPaths)
    {
        SCOPED_TRACE(p.what);
        std::unique_ptr<Shader> shader(p.make(flat));
        SurfaceLocalParameters s = Sample();
        s.normal = Vector3D(0, 0, -3); // renormalised
        const Vector3D n = Bumped(*shader, s);
        EXPECT_NEAR(n.x, 0, 1e-6);
        EXPECT_NEAR(n.y, 0, 1e-6);
        EXPECT_NEAR(n.z, -1, 1e-6);
    }

    // Bump value 0 leaves the normal as it is, even unnormalised.
    AdvancedBumpingShader none(Holding(&flat), nullptr);
    Bumping_Shader oldNone(Holding(&flat), nullptr);
    oldNone.set_bump_value(0);
    for (Shader* shader : {static_cast<Shader*>(&none), static_cast<Shader*>(&oldNone)})
    {
        SurfaceLocalParameters s = Sample();
        s.normal = Vector3D(0, 0, -3);
        EXPECT_EQ(Bumped(*shader, s), Vector3D(0, 0, -3));
    }
    // A picture of one texel cannot bump: the advanced shader declines.
    PixelMap single = Grey(1, 1, [](int, int) { return 90; });
    AdvancedBumpingShader tiny(Holding(&single), nullptr);
    tiny.set_bump_value(1);
    rendertest::TestRenderer r(kBumpShaderW, kBumpShaderH);
    SurfaceLocalParameters s = Sample();
    EXPECT_FALSE(tiny.doit(s, r));
}

// Brightness rising along u tilts the normal towards +u in every path;
// rising along v, towards +v.
TEST(BumpShaders, RampsTiltTowardsTheBrighterSide)
{
    PixelMap alongU = Grey(16, 16, [](int x, int) { return x * 16; });
    PixelMap alongV = Grey(16, 16, [](int, int y) { return y * 16; });
    // In the view, +u is +x and +v is −y.
    for (const Path& p : kPaths)
    {
        SCOPED_TRACE(p.what);
        std::unique_ptr<Shader> u(p.make(alongU)), v(p.make(alongV));
        const Vector3D nu = Bumped(*u, Sample()), nv = Bumped(*v, Sample());
        EXPECT_GT(nu.x, 0.01);
        EXPECT_NEAR(nu.y, 0, 1e-6);
        EXPECT_LT(nv.y, -0.01);
        EXPECT_NEAR(nv.x, 0, 1e-6);
        EXPECT_NEAR(nu.length(), 1, 1e-9);
        EXPECT_NEAR(nv.length(), 1, 1e-9);
    }
}

// The older shader's records read into advanced bump shaders with its
// strength kept (b·10/0.1); version 1 has no track; the current version
// goes round whole.
TEST(BumpShaders, RecordsOfTheOlderShaderAndEveryVersion)
{
    const char* file = "stored-bumps.tga"; // no such picture
    Bumping_Shader old(file, 2, 2, 0, 0, 0);
    EXPECT_EQ(old.get_bump_value(), 0.5f);
    EXPECT_EQ(old.getType(), Shader::BumpingShader);
    const auto oldBody = [&](opstream& os) { old.write(os); };
    AdvancedTextureShader texture(file, 2, 2, 0, 0, 0);
    texture.set_x_soft_border(0.25f);
    const auto v1Body = [&](opstream& os)
    {
        os.writeByte(1);
        texture.write(os);
        os << 7.5;
    };
    AdvancedBumpingShader current(file, 2, 2, 0, 0, 0, 12.5f);
    current.set_y_soft_border(0.125f);
    const auto currentBody = [&](opstream& os) { current.write(os); };
    struct Case
    {
        const char* stem;
        const char* name;
        std::function<void(opstream&)> body;
        double bump;
        float x_border, y_border;
    };
    for (const Case& c :
         {Case{"Bumping_Shader-v0", "Bumping_Shader", oldBody, 50, 0, 0},
          Case{"AdvancedBumpingShader-v1", "AdvancedBumpingShader", v1Body, 7.5, 0.25f, 0},
          Case{"AdvancedBumpingShader-v2", "AdvancedBumpingShader", currentBody, 12.5, 0, 0.125f}})
    {
        SCOPED_TRACE(c.stem);
        storedfiles::KeepRecord(c.stem, c.name, c.body);
        scenetest::FixtureRecord record(c.name, c.body);
        ompstream os;
        os.writeStreamablePointer(&record, true);
        impstream is(os.buffer(), os.length());
        std::unique_ptr<GStreamable, void (*)(GStreamable*)> read(is.readPointer(),
                                                                  &GStreamable::destroy);
        EXPECT_EQ(is.tellg(), os.length());
        auto* bump = dynamic_cast<AdvancedBumpingShader*>(read.get());
        ASSERT_TRUE(bump);
        EXPECT_DOUBLE_EQ(bump->get_bump_value(), c.bump);
        EXPECT_EQ(bump->get_x_soft_border(), c.x_border);
        EXPECT_EQ(bump->get_y_soft_border(), c.y_border);
        EXPECT_EQ(bump->getType(), Shader::BumpingShader);
        EXPECT_EQ(bump->get_mapping()->get_x_scale(), 2.0f);
    }

    // The older shader's copy stays one; its record reads back whole.
    std::unique_ptr<GStreamable, void (*)(GStreamable*)> copy(old.clone(true),
                                                              &GStreamable::destroy);
    ASSERT_TRUE(dynamic_cast<Bumping_Shader*>(copy.get()));
    EXPECT_EQ(static_cast<Bumping_Shader*>(copy.get())->get_bump_value(), 0.5f);

    // A later version and a record cut short are refused.
    ompstream later;
    later.writeByte(3);
    texture.write(later);
    later << 1.0;
    AdvancedBumpingShader refused;
    impstream laterStream(later.buffer(), later.length());
    EXPECT_THROW(refused.read(laterStream), GException);
    ompstream whole;
    current.write(whole);
    AdvancedBumpingShader cut;
    impstream cutShort(whole.buffer(), whole.length() - 3);
    EXPECT_THROW(cut.read(cutShort), GException);
}

namespace
{
/// Records the texel-to-pixel ratio each colour look-up is handed.
class RatioRecorder : public AdvancedBumpingShader
{
public:
    using AdvancedBumpingShader::AdvancedBumpingShader;
    GFColor get_texture_color_at_ratio(SurfaceLocalParameters& s, GRenderer& r, float u, float v,
                                       float& alpha, float ratio) override
    {
        ratios.push_back(ratio);
        return AdvancedBumpingShader::get_texture_color_at_ratio(s, r, u, v, alpha, ratio);
    }
    std::vector<float> ratios;
};
} // namespace

// Super-sampled, every colour look-up of a sample gets that sample's own
// texel-to-pixel ratio, handed down with the look-up; without
// super-sampling none.
TEST(BumpShaders, ColourLookUpsGetTheSamplesOwnRatio)
{
    PixelMap ramp = Grey(16, 16, [](int x, int) { return x * 16; });
    for (double rate : {0.0, 2.0})
    {
        RatioRecorder shader(Holding(&ramp), nullptr);
        shader.set_filtering_method(TextureShader::BoxFiltered);
        shader.set_supersampling(rate);
        shader.set_bump_value(2);
        shader.update_internal_parameters();
        const Vector3D n = Bumped(shader, Sample());
        EXPECT_GT(n.x, 0);
        ASSERT_FALSE(shader.ratios.empty());
        // One pixel step is 1/32 of the picture along each axis.
        const float expected = rate == 0 ? TextureShader::NoTexelRatio
                                         : float(1.0 / (1.0 / 32 / 32 * (16 + 16) * rate + 1e-12));
        for (float r : shader.ratios)
            EXPECT_NEAR(r, expected, 1e-3f * std::fabs(expected)) << rate;
    }
}

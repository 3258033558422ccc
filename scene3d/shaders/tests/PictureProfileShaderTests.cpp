// The picture-profile shader: heights from a grey picture, faded towards
// the borders chosen, the normal tilted by the slopes, s and t kept, the
// renderer's own choice of direction, and its records.
#include "scene3d/shaders/PictureProfileShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using sheets::Grey;
using sheets::Holding;

namespace
{
class PictureProfileShaderPlainRenderer : public GRenderer
{
};

/// A profile on a picture, placed by default, with the given fades.
struct Profile
{
    explicit Profile(PixelMap& picture) : shader() { shader.set_map_location(Holding(&picture)); }
    PictureProfileShader shader;
};

/// A sample on a flat surface at height 0 whose own normal leans away from
/// the normal of its tangents (+z).
SurfaceLocalParameters Sample(float s, float t)
{
    SurfaceLocalParameters p;
    p.position = Vector3D(0, 0, 0);
    p.normal = Vector3D(1, 0, 1).normalized();
    p.dPdu = Vector3D(1, 0, 0);
    p.dPdv = Vector3D(0, 1, 0);
    p.u = s;
    p.v = t;
    return p;
}
} // namespace

// Heights: mid-grey 0, white +amplitude/2, faded by smoothstep towards the
// chosen borders (a fade width of 0 is a step at the border).
TEST(PictureProfileShader, HeightsAndBorderFades)
{
    PixelMap white = Grey(8, 8, [](int, int) { return 255; });
    PixelMap grey = Grey(8, 8, [](int, int) { return 0; });
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            grey.set_pixel(x, y, RGB_Color(128, 127, 127)); // 382/255 ≈ 1.498
    struct Case
    {
        const char* what;
        PixelMap* picture;
        uint8_t fades;
        float delta;
        float s, t;
        double height;
    };
    const double midGrey = (382 / 255.0 - 1.5) * 0.1 / 3;
    const Case cases[] = {
        {"white", &white, 0, 0.1f, 0.4f, 0.6f, 0.05},
        {"mid-grey", &grey, 0, 0.1f, 0.4f, 0.6f, midGrey},
        {"fade at s = 0, half way", &white, PictureProfileShader::FadeS0, 0.1f, 0.05f, 0.6f, 0.025},
        {"fade at s = 0, beyond", &white, PictureProfileShader::FadeS0, 0.1f, 0.3f, 0.6f, 0.05},
        {"fade at t = 1", &white, PictureProfileShader::FadeT1, 0.2f, 0.5f, 0.95f,
         0.05 * 0.25 * 0.25 * 2.5},
        {"step at s = 1, on it", &white, PictureProfileShader::FadeS1, 0.0f, 1.0f, 0.5f, 0.0},
        {"step at s = 1, inside", &white, PictureProfileShader::FadeS1, 0.0f, 0.99f, 0.5f, 0.05},
    };
    PictureProfileShaderPlainRenderer r;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Profile p(*c.picture);
        p.shader.set_border_fades(c.fades);
        p.shader.set_delta_s0(c.delta);
        p.shader.set_delta_s1(c.delta);
        p.shader.set_delta_t1(c.delta);
        SurfaceLocalParameters s = Sample(c.s, c.t);
        EXPECT_NEAR(p.shader.get_shift_at(c.s, c.t, s, r), c.height, 1e-6);
        // Displaced along the tangents' normal (+z), s and t kept.
        s = Sample(c.s, c.t);
        EXPECT_TRUE(p.shader.doit(s, r));
        EXPECT_NEAR(s.position.z, c.height, 1e-6);
        EXPECT_NEAR(s.position.x, 0, 1e-12);
        EXPECT_EQ(s.u, c.s);
        EXPECT_EQ(s.v, c.t);
    }

    // A flat profile: the normal becomes the tangents' normal, turned to
    // the side of the sample's own.
    Profile flat(white);
    SurfaceLocalParameters s = Sample(0.5f, 0.5f);
    flat.shader.doit(s, r);
    EXPECT_NEAR((s.normal - Vector3D(0, 0, 1)).length(), 0, 1e-9);
    s = Sample(0.5f, 0.5f);
    s.normal = Vector3D(0.2, 0, -1).normalized();
    flat.shader.doit(s, r);
    EXPECT_NEAR((s.normal - Vector3D(0, 0, -1)).length(), 0, 1e-9);

    // The colour is deliberately that of the last look-up, at t + 0.01.
    PixelMap alongT = Grey(8, 101, [](int, int y) { return y * 2; });
    Profile colours(alongT);
    s = Sample(0.5f, 0.3f);
    colours.shader.doit(s, r);
    float alpha;
    SurfaceLocalParameters at = Sample(0.5f, 0.31f);
    EXPECT_EQ(s.output.color, colours.shader.get_texture_color(at, r, 0.5f, 0.31f, alpha));

    // A profile rising along s: the normal leans back towards −s.
    PixelMap ramp = Grey(64, 8, [](int x, int) { return x * 4; });
    Profile rising(ramp);
    rising.shader.set_normal_amplitude(1);
    s = Sample(0.5f, 0.5f);
    rising.shader.doit(s, r);
    EXPECT_LT(s.normal.x, -0.01);
    EXPECT_NEAR(s.normal.y, 0, 1e-9);
}

// Each renderer chooses the direction for itself: drawing at once, one
// moves samples along their own normal and the other along the tangents'.
TEST(PictureProfileThreads, RenderersChooseTheirDirection)
{
    PixelMap white = Grey(8, 8, [](int, int) { return 255; });
    Profile p(white);
    const Vector3D own = Sample(0.5f, 0.5f).normal * 0.05;
    std::vector<std::thread> threads;
    bool alongOwn[2] = {true, true}, alongTangents[2] = {true, true};
    for (int k = 0; k < 2; ++k)
        threads.emplace_back(
            [&, k]
            {
                PictureProfileShaderPlainRenderer r;
                PictureProfileShader::UseNormal(r, k == 0);
                for (int i = 0; i < 2000; ++i)
                {
                    SurfaceLocalParameters s = Sample(0.5f, 0.5f);
                    p.shader.doit(s, r);
                    alongOwn[k] = alongOwn[k] && (s.position - own).length() < 1e-6;
                    alongTangents[k] =
                        alongTangents[k] && (s.position - Vector3D(0, 0, 0.05)).length() < 1e-6;
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(alongOwn[0]);
    EXPECT_FALSE(alongTangents[0]);
    EXPECT_TRUE(alongTangents[1]);
    EXPECT_FALSE(alongOwn[1]);

    PictureProfileShaderPlainRenderer r;
    EXPECT_FALSE(PictureProfileShader::UseNormal(r));
    PictureProfileShader::UseNormal(r, true);
    EXPECT_TRUE(PictureProfileShader::UseNormal(r));
    PictureProfileShader::UseNormal(r, false);
    EXPECT_FALSE(PictureProfileShader::UseNormal(r));
}

TEST(PictureProfileShader, CopiesOfParametersAndRecords)
{
    PictureProfileShader shader("stored-profile.tga", 2, 2, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f,
                                PictureProfileShader::FadeS0 | PictureProfileShader::FadeT1, 0.05f,
                                0.06f, 0.07f, 0.08f);
    EXPECT_STREQ(shader.get_label().c_str(), "PictureProfile");
    EXPECT_EQ(shader.getType(), Shader::DisplacementShader);
    EXPECT_EQ(shader.get_filtering_method(), unsigned(TextureShader::BoxFiltered));

    // A copy kept, the parameters changed, the copy put back once.
    shader.store_parameters_copy();
    shader.set_amplitude(9);
    shader.set_border_fades(0);
    shader.set_delta_t1(1);
    shader.restore_parameters();
    EXPECT_EQ(shader.get_amplitude(), 0.3f);
    EXPECT_EQ(shader.get_border_fades(),
              PictureProfileShader::FadeS0 | PictureProfileShader::FadeT1);
    EXPECT_EQ(shader.get_delta_t1(), 0.08f);
    shader.set_amplitude(5);
    shader.restore_parameters();
    EXPECT_EQ(shader.get_amplitude(), 5.0f);
    shader.set_amplitude(0.3f);

    // Version 0 (no tracks) whose base part says pyramid and mapping type:
    // after reading, type 0x3000 and filtering method 0.
    AdvancedTextureShader base("stored-profile.tga", 2, 2, 0, 0, 0);
    base.set_filtering_method(TextureShader::Pyramidal);
    base.set_label("Stored");
    const auto v0 = [&](opstream& os)
    {
        os.writeByte(0);
        base.write(os);
        os << 0.5f << 0.25f;
        os.writeByte(PictureProfileShader::FadeS1);
        os << 0.1f << 0.2f << 0.3f << 0.4f;
    };
    storedfiles::KeepRecord("PictureProfileShader-v0", "PictureProfileShader", v0);
    storedfiles::KeepRecord("PictureProfileShader-v1", "PictureProfileShader",
                            [&](opstream& os) { shader.write(os); });
    ompstream os;
    v0(os);
    PictureProfileShader read;
    impstream is(os.buffer(), os.length());
    read.read(is);
    EXPECT_EQ(is.tellg(), os.length());
    EXPECT_EQ(read.getType(), Shader::DisplacementShader);
    EXPECT_EQ(read.get_filtering_method(), unsigned(TextureShader::BoxFiltered));
    EXPECT_STREQ(read.get_label().c_str(), "Stored");
    EXPECT_EQ(read.get_amplitude(), 0.5f);
    EXPECT_EQ(read.get_normal_amplitude(), 0.25f);
    EXPECT_EQ(read.get_border_fades(), PictureProfileShader::FadeS1);
    EXPECT_EQ(read.get_delta_t1(), 0.4f);

    // The current version goes round whole; a cut record is refused.
    ompstream one;
    shader.write(one);
    PictureProfileShader back;
    impstream oneStream(one.buffer(), one.length());
    back.read(oneStream);
    ompstream again;
    back.write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())),
              std::string(one.buffer(), size_t(one.length())));
    PictureProfileShader cut;
    impstream cutShort(one.buffer(), one.length() - 5);
    EXPECT_THROW(cut.read(cutShort), GException);
}

// The clouds shader: its texture against a transcription in closed form,
// its normalisation, its records of every version, and its shading: the
// lit texture against a transcription, the soft edge of a puff and the one
// colouring of a pixel per puff.
#include "plugins/Cloudform/CloudEllipsoid.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/ShadingLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
/// Term i (from 0) of both sums in closed form: frequencies f * 2^i and
/// amplitude A * 2^(-i/2).
double ShaderTestTexture(const CloudsShader& s, double x, double y, double z)
{
    const double pi = std::numbers::pi;
    double sx = 0, sy = 0;
    for (int i = 0; i < s.m_terms; ++i)
    {
        // Computed with powers for each term, not by doubling from term to term, so the check does
        // not share accumulated state with a running loop.
        const double fx = s.m_frequency_x * std::pow(2.0, i),
                     fy = s.m_frequency_y * std::pow(2.0, i);
        // Each term is weaker than the last by the square root of 2: an amplitude of 0.6 gives
        // 0.6, about 0.424 and 0.3.
        const double a = s.m_amplitude * std::pow(2.0, -0.5 * i);
        // The contrast is added once per term and not once per sum, so three terms raise each sum
        // by three times the contrast.
        sx += a * std::sin(fx * x + pi / 2 * std::sin(fy * y / 2) + pi * std::sin(fx * z / 2)) +
              s.m_contrast;
        // x and y change places against the first sum, but z goes with the x frequency in both.
        sy += a * std::sin(fy * y + pi / 2 * std::sin(fx * x / 2) + pi * std::sin(fx * z / 2)) +
              s.m_contrast;
    }
    return sx * sy;
}
} // namespace

TEST(CloudsShaderTexture, MatchesTheClosedFormOnSampledPoints)
{
    struct Case
    {
        int terms;
        double amplitude, contrast, fx, fy;
    };
    // The x and y frequencies differ in the last two rows, so mixing them up would show; the first
    // row uses one frequency for both.
    const Case cases[] = {{3, 0.6, 0.0, 0.01, 0.01}, {5, 1.3, 0.4, 0.07, 0.002}, {1, 0.2, 4, 1, 3}};
    for (const Case& k : cases)
    {
        CloudsShader s;
        s.m_terms = k.terms;
        s.m_amplitude = k.amplitude;
        s.m_contrast = k.contrast;
        s.m_frequency_x = k.fx;
        s.m_frequency_y = k.fy;
        // The points include negative coordinates and 0 as well as ones far enough out for the
        // sines to run through several periods.
        for (double x : {-317.5, 0.0, 41.25})
            for (double y : {-12.0, 88.8})
                for (double z : {0.5, 263.0})
                    EXPECT_NEAR(s.texture_value(x, y, z), ShaderTestTexture(s, x, y, z), 1e-12)
                        << k.terms << " at " << x << " " << y << " " << z;
    }
    CloudsShader none;
    none.m_terms = 0;
    // Both sums are empty, so the product is exactly 0 and needs no tolerance.
    EXPECT_EQ(none.texture_value(1, 2, 3), 0.0);
}

TEST(CloudsShaderTexture, NormalisationIsTheSquaredSumOfTheTermPeaks)
{
    CloudsShader s;
    const double r2 = std::numbers::sqrt2;
    // A new shader has three terms of amplitude 0.6 and no contrast. Each sum can reach 0.6 +
    // 0.424 + 0.3 = 1.324, and the product of two such sums about 1.754.
    EXPECT_NEAR(s.squared_norm(), std::pow(0.6 + 0.6 / r2 + 0.3, 2), 1e-12);
    s.m_contrast = 4;
    // The contrast counts once for each of the three terms: 3 * 4 + 0.6 + 0.3 = 12.9, plus the
    // middle term.
    EXPECT_NEAR(s.squared_norm(), std::pow(12.9 + 0.6 / r2, 2), 1e-12);
}

namespace
{
void WriteShaderRecord(opstream& os, int version, CloudsShader& from)
{
    os.writeByte(uint8_t(version));
    // Writes the base part only; the unqualified call would run the override and put a whole
    // record inside this one.
    from.Shader::write(os);
    os.writeDWord(uint32_t(from.m_terms));
    // Only the x frequency goes into a record. The y frequency is not stored in any version.
    os << from.m_amplitude << from.m_contrast << from.m_frequency_x;
    os.writeDWord(uint32_t(from.m_reserved));
    // As versions only add fields at the end, a record of version 2 also holds the border blur of
    // version 1.
    if (version >= 1)
        os << from.m_border_blur;
    if (version >= 2)
        os << from.m_ambient << from.m_texture << from.m_specular << from.m_diffuse << from.m_color;
}
} // namespace

TEST(CloudsShaderRecord, EveryVersionReadsWithTheDefaultsOfWhatItLacks)
{
    const CloudsShader defaults;
    CloudsShader odd;
    odd.m_terms = 5;
    odd.m_amplitude = 0.25;
    odd.m_contrast = 2;
    odd.m_frequency_x = 0.05;
    // Differs from the x frequency on purpose: reading back 0.05 for y then proves that it was
    // taken from the one stored value.
    odd.m_frequency_y = 0.5;
    odd.m_reserved = 9;
    odd.m_border_blur = 30;
    odd.m_ambient = 0.5;
    odd.m_texture = 0.125;
    odd.m_specular = 0.75;
    odd.m_diffuse = 0.375;
    // These parts are exact as floats, so the colour can be compared without a tolerance.
    odd.m_color = GFColor(0.25f, 0.5f, 1.0f);
    for (int version = 0; version <= CloudsShader::kRecordVersion; ++version)
    {
        ompstream os;
        WriteShaderRecord(os, version, odd);
        impstream is(os.buffer(), os.length());
        CloudsShader back;
        back.read(is);
        // All bytes used up means the reader knows the length of each version and does not take
        // later fields for granted.
        EXPECT_EQ(is.bytesLeft(), 0) << version;
        EXPECT_EQ(back.m_terms, 5);
        EXPECT_EQ(back.m_contrast, 2.0);
        // The one stored frequency serves both sums.
        EXPECT_EQ(back.m_frequency_x, 0.05);
        EXPECT_EQ(back.m_frequency_y, 0.05);
        // Blur is the one field that version 1 adds. A version 0 record leaves it at the value of
        // a new shader.
        EXPECT_EQ(back.m_border_blur, (version >= 1 ? odd : defaults).m_border_blur) << version;
        const CloudsShader& v2 = version >= 2 ? odd : defaults;
        EXPECT_EQ(back.m_ambient, v2.m_ambient) << version;
        EXPECT_EQ(back.m_texture, v2.m_texture) << version;
        EXPECT_EQ(back.m_specular, v2.m_specular) << version;
        EXPECT_EQ(back.m_diffuse, v2.m_diffuse) << version;
        EXPECT_EQ(back.m_color.blue, v2.m_color.blue) << version;
    }
    ompstream mine, hand;
    odd.write(mine);
    WriteShaderRecord(hand, CloudsShader::kRecordVersion, odd);
    // The lengths must agree before the bytes are compared, or memcmp could run past the end of
    // one buffer.
    ASSERT_EQ(mine.length(), hand.length());
    EXPECT_EQ(std::memcmp(mine.buffer(), hand.buffer(), size_t(mine.length())), 0);
}

TEST(CloudsShaderRecord, RefusesLaterVersionsRunawayTermsAndCutRecords)
{
    struct Case
    {
        const char* what;
        int version, terms;
        long cut;
    };
    // The term count is one above the greatest allowed, the nearest value that must fail. The
    // short record loses its last 4 bytes, which belong to the colour, so every earlier field
    // reads well before the failure.
    const Case cases[] = {{"later version", CloudsShader::kRecordVersion + 1, 3, 0},
                          {"runaway terms", 2, CloudsShader::kMostTerms + 1, 0},
                          {"cut short", 2, 3, 4}};
    for (const Case& k : cases)
    {
        CloudsShader from;
        from.m_terms = k.terms;
        ompstream os;
        WriteShaderRecord(os, k.version, from);
        impstream is(os.buffer(), os.length() - k.cut);
        CloudsShader back;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception) << k.what;
        EXPECT_EQ(back.m_terms, 3) << k.what;
    }
}

namespace
{
/// A switched-on parallel light of one colour for the shading tests.
class ShaderTestLight : public ShadingLight
{
public:
    ShaderTestLight(const Vector3D& toLight, const GFColor& color)
        : m_toLight(toLight), m_color(color)
    {
        // Joins the list of lights that the shading goes through. The destructor leaves it again,
        // so a light counts only within its scope and no row of the tests sees that of another.
        ShadingLight::insert(this);
    }
    ~ShaderTestLight() override { ShadingLight::remove(this); }
    bool isVisible() const override { return true; }
    bool isVisible(GRenderer&) const override { return true; }
    void set_visibility(unsigned char) override {}
    // Returned as given and not normalised, so the shading has to divide by the length itself; one
    // of the cases uses a direction of length 5 to check this.
    Vector3D direction_to_light(const Vector3D&) const override { return m_toLight; }
    GFColor get_intensity(GRenderer&, const Vector3D&, const Vector3D&) override { return m_color; }
    void prepare_to_draw_object(G3D_Object*, GRenderer&) override {}

private:
    Vector3D m_toLight;
    GFColor m_color;
};

/// The scene's ambient colour for one test.
struct ShaderTestAmbient
{
    // The member initialiser runs before the constructor's body, so it still reads the old colour,
    // which the destructor then restores.
    GFColor before = ShadingLight::Ambient();
    explicit ShaderTestAmbient(const GFColor& c) { ShadingLight::Ambient(c); }
    ~ShaderTestAmbient() { ShadingLight::Ambient(before); }
};

/// The colour of a sample of a shader on no puff, in world coordinates,
/// with one light, transcribed from the shading's description.
GFColor ShaderTestColour(const CloudsShader& s, const Vector3D& w, Vector3D n, Vector3D v,
                         const Vector3D& L, GFColor light, const GFColor& ambient)
{
    // The greatest value one sum can reach. Its square scales the texture, which is the product of
    // two sums.
    double norm = 0;
    for (int i = 0; i < s.m_terms; ++i)
        norm += s.m_amplitude * std::pow(2.0, -0.5 * i) + s.m_contrast;
    // A sum of 0, from no terms or from amplitude and contrast both 0, would divide by zero; the
    // texture then counts as 0.
    const double t = norm == 0 ? 0 : ShaderTestTexture(s, w.x, w.y, w.z) / (norm * norm);
    // Both vectors are copies, so the caller's sample keeps its own lengths.
    n.normalize();
    v.normalize();
    double dif = 0, spec = 0;
    // The & operator is the dot product here. L is not of unit length, which is why the results
    // below are divided by len.
    const double ln = L & n, len = L.length();
    // A light behind the surface gives neither a diffuse nor a specular part, so only texture and
    // ambient colour remain.
    if (ln > 0)
    {
        dif = ln * s.m_diffuse / len;
        // The view direction mirrored at the normal. The highlight is the cosine between it and
        // the light, with no exponent to sharpen it.
        const Vector3D mirror = n * (2 * (n & v)) - v;
        spec = (L & mirror) > 0 ? (L & mirror) / len * s.m_specular : 0;
    }
    // A black light is replaced by half the shader's own colour, so a red part of 0.9 lights with
    // 0.45.
    if (light.red == 0 && light.green == 0 && light.blue == 0)
        light = s.m_color * 0.5f;
    GFColor out;
    for (int k = 0; k < 3; ++k)
    {
        const double c = (&s.m_color.red)[k], l = (&light.red)[k];
        // The specular weight acts twice, once in spec above and once here, where it also shares
        // the light out between highlight and diffuse part.
        const double lit = s.m_specular * spec * l + (1 - s.m_specular) * dif * l;
        // The texture weight blends the coloured texture with the lit part; the ambient weight
        // then blends that result with the scene's ambient colour.
        const double res = s.m_texture * c * t + (1 - s.m_texture) * lit;
        (&out.red)[k] = float((1 - s.m_ambient) * res + s.m_ambient * (&ambient.red)[k]);
    }
    return out;
}
} // namespace

TEST(CloudsShaderShading, MatchesATranscriptionOfTheLitTexture)
{
    const GFColor ambient(0.2f, 0.3f, 0.4f);
    ShaderTestAmbient keep(ambient);
    struct Case
    {
        const char* name;
        int terms;
        double amplitude, contrast;
        Vector3D toLight;
        GFColor light;
    } cases[] = {
        {"a white light above", 3, 0.6, 0.0, {1, -1, 2}, {1, 1, 1}},
        {"a dark light lights with half the cloud's colour", 3, 0.6, 2.0, {0, 0, 5}, {0, 0, 0}},
        {"a light behind the surface", 4, 0.9, 0.5, {0, 0, -3}, {1, 0.5f, 0.2f}},
        {"no terms", 0, 0.6, 0.0, {1, 1, 1}, {1, 1, 1}},
        {"a normalisation of 0", 2, 0.0, 0.0, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Made anew in each pass, so exactly one test light is registered while a row is shaded.
        ShaderTestLight light(k.toLight, k.light);
        CloudsShader s;
        s.m_terms = k.terms;
        s.m_amplitude = k.amplitude;
        s.m_contrast = k.contrast;
        s.m_color = GFColor(0.9f, 0.8f, 0.7f);
        s.m_texture = 0.6;
        rendertest::TestRenderer r(16, 16, true);
        for (const Vector3D& at : {Vector3D(3, 4, 20), Vector3D(11.5, 2, 63)})
        {
            SurfaceLocalParameters p;
            p.position = at;
            p.normal = Vector3D(0.2, -0.1, 1);
            p.eye_direction = Vector3D(0.1, 0.3, -1).normalized();
            // The pixel is the position with its fraction cut off: 11.5 falls into column 11.
            p.output.x = long(at.x);
            p.output.y = long(at.y);
            EXPECT_TRUE(s.doit(p, r));
            const GFColor want =
                ShaderTestColour(s, at, p.normal, p.eye_direction, k.toLight, k.light, ambient);
            // Colours are floats while the transcription works in doubles, so the tolerance is
            // wider than for the texture.
            EXPECT_NEAR(p.output.color.red, want.red, 1e-5);
            EXPECT_NEAR(p.output.color.green, want.green, 1e-5);
            EXPECT_NEAR(p.output.color.blue, want.blue, 1e-5);
            // This shader is attached to no puff, so there is neither a soft edge nor a coverage
            // to lower the opacity.
            EXPECT_EQ(p.output.opacity, 1.0f) << "the opacity is left as it was";
        }
    }
}

TEST(CloudsShaderShading, TheSoftEdgeFadesOverTheBorderBlurOfThePuffsLevel)
{
    // A camera 1000 from the puff's centre; the lines of sight pass the
    // centre at h, lengths kept between local and world.
    GRenderer r;
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, -1000, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-0.5, -0.5), Vector2D(1, 1)), 1, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(64, 64)));
    // The eye in the coordinates of the puff, whose centre is the origin; its length is the
    // distance to the centre.
    const Vector3D eye = r.focusLocalPoint();
    const double dist = eye.length();
    const struct
    {
        double h, blur;
        int pass;
        // The edge factor is the distance of the sight line from the rim divided by the blur, at
        // most 1. With radius 200 and h 150 that is 50 / 120. Each level takes a quarter off the
        // blur, leaving 90 at level 1 and 60 at level 2. At h 0 the 200 / 120 is capped at 1, and
        // a blur of 0 gives a hard edge of 1.
        double beta;
    } cases[] = {{0, 120, 0, 1.0},         {150, 120, 0, 50.0 / 120}, {150, 120, 2, 50.0 / 60},
                 {150, 120, 1, 50.0 / 90}, {190, 120, 0, 10.0 / 120}, {150, 0, 0, 1.0}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "h " << k.h << " blur " << k.blur << " pass " << k.pass);
        CloudEllipsoid puff(r, nullptr, 200, uint8_t(k.pass));
        CloudsShader s;
        s.m_border_blur = k.blur;
        // Tells the shader which puff it colours. Radius and level for the soft edge come from
        // there, so this must precede soft_edge_factor.
        s.attaching_to_object(&puff, true);
        ASSERT_EQ(s.ellipsoid(), &puff);
        // From the eye toward the centre, turned until the line passes at h.
        const double turn = std::asin(k.h / dist);
        const Vector3D toCentre = (Vector3D(0, 0, 0) - eye).normalized();
        // Perpendicular to the line from the eye to the centre, so the combination below has unit
        // length.
        const Vector3D side(1, 0, 0);
        const Vector3D along = toCentre * std::cos(turn) + side * std::sin(turn);
        SurfaceLocalParameters p;
        p.position = eye + along * (dist * 0.8);
        const double beta = s.soft_edge_factor(p, r);
        // Watches above all the blur of 0, where a plain division would give an infinite factor or
        // no number at all.
        EXPECT_TRUE(std::isfinite(beta));
        EXPECT_NEAR(beta, k.beta, 1e-6);
    }
}

TEST(CloudsShaderShading, APuffColoursAPixelOnceAndKeepsTheDepthBuffer)
{
    rendertest::TestRenderer r(16, 16, true);
    // A depth unlike that of the samples, which lie at 10, so it is plain which of the two comes
    // back.
    r.sink().set_depth(5, 6, 42.0f);
    G3DCloud cloud;
    CloudEllipsoid puff(r, &cloud, 0.2, 0);
    // The puff gets a copy of the cloud's shader tree. Attaching marks the copy with the puff and
    // leaves the cloud's own shader unattached, as the checks below show.
    puff.new_shaders(static_cast<Shader*>(cloud.get_shaders()->clone(true)), true);
    auto* s =
        static_cast<CloudsShader*>(puff.get_shaders()->at(0)->cast_to_(CloudsShader::gTypeInfo_));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ellipsoid(), &puff);
    EXPECT_EQ(
        static_cast<CloudsShader*>(cloud.get_shaders()->at(0)->cast_to_(CloudsShader::gTypeInfo_))
            ->ellipsoid(),
        nullptr)
        << "the cloud's own shader is on no puff";
    auto shade = [&]
    {
        SurfaceLocalParameters p;
        p.position = Vector3D(5, 6, 10);
        p.normal = Vector3D(0, 0, -1);
        p.eye_direction = Vector3D(0, 0, -1);
        p.output.x = 5;
        p.output.y = 6;
        // Set afresh for every sample. The shader replaces it by the depth already in the buffer,
        // so writing the pixel leaves the buffer's depth unchanged.
        p.output.depth = 10;
        s->doit(p, r);
        return p.output;
    };
    // Begins the record of pixels this puff has coloured; it must enclose all samples of the puff.
    puff.start_coverage();
    // The two are evaluated in order, so the second is the repeated sample at the same pixel.
    const SurfaceOutputParameters first = shade(), second = shade();
    EXPECT_EQ(first.opacity, 1.0f);
    EXPECT_EQ(first.depth, 42.0f) << "the depth the buffer held";
    EXPECT_EQ(second.opacity, 0.0f) << "the second sample of the puff at the pixel";
    EXPECT_EQ(second.depth, 42.0f);
    puff.stop_coverage();
    // A new start forgets the pixels of the last round, so the same pixel may be coloured once
    // more.
    puff.start_coverage(); // the next puff
    EXPECT_EQ(shade().opacity, 1.0f);
    puff.stop_coverage();
}

namespace
{
/// Keeps each sample it is asked to shade with the soft edge it found.
class EdgeRecordingShader : public CloudsShader
{
public:
    bool doit(SurfaceLocalParameters& p, GRenderer& renderer) override
    {
        // Keeps a copy of the sample, since p belongs to the renderer and changes from pixel to
        // pixel. The factor is taken here, in the middle of the drawing, which is the situation
        // under test.
        seen.emplace_back(p, soft_edge_factor(p, renderer));
        return true;
    }
    std::vector<std::pair<SurfaceLocalParameters, double>> seen;
};
} // namespace

// While a puff's mesh is drawn the shader takes the puff's view of the eye
// once: every sample's soft edge is the one taken afresh from the renderer,
// for a puff drawn in two places through one renderer.
TEST(CloudsShaderShading, TheSoftEdgeOfADrawnPuffIsTheOneTakenAfresh)
{
    Z_Buffer picture(96, 64);
    GFilledPolygonRenderer renderer;
    // Shading per pixel makes the renderer call the probe for single samples and not just at the
    // corners of the mesh.
    renderer.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, -400, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-0.5, -0.33), Vector2D(1, 0.66)), 1, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    renderer.setProjectorInfo(ProjectorInfo(v, GPoint(96, 64)));
    renderer.setIO(new GRendererZBufferInputOutput(picture), true);
    ShaderRendererEvaluator materials(nullptr, true);
    // The evaluator stays the test's own. It is declared after the renderer and so destroyed
    // first, which is why it is taken out again at the end.
    renderer.setEvaluator(&materials, false);
    CloudEllipsoid puff(renderer, nullptr, 30, 1);
    auto* materialOf = new Shader(0);
    auto* probe = new EdgeRecordingShader;
    probe->m_border_blur = 25;
    // The raw pointer stays usable after the tree has gone to the puff, because it is this very
    // object that the puff attaches and draws with.
    materialOf->insert(probe);
    puff.new_shaders(materialOf, true);
    ASSERT_EQ(probe->ellipsoid(), &puff);
    // The same puff, never drawn: its shader takes the view afresh.
    CloudEllipsoid twin(renderer, nullptr, 30, 1);
    CloudsShader fresh;
    fresh.m_border_blur = 25;
    fresh.attaching_to_object(&twin, true);
    // Two places for one puff and one renderer: a view of the eye kept from the first drawing
    // would give wrong edges in the second.
    for (const Vector3D& at : {Vector3D(-40, 0, 10), Vector3D(60, 50, -20)})
    {
        SCOPED_TRACE(::testing::Message() << "puff at " << at.x << " " << at.y << " " << at.z);
        probe->seen.clear();
        // Scales first and shifts afterwards. The uneven scale makes the puff's coordinates differ
        // from the world's in more than position, so the eye has to be converted properly.
        renderer.setLocalCSMatrix(Matrix3D::shift(at) * Matrix3D::scale(1.5, 1.0, 0.8));
        puff.draw(renderer, RendererType::SoftwarePixel);
        // Guards against a puff that misses the picture, for which the loop below would check
        // nothing.
        ASSERT_GT(probe->seen.size(), 20u);
        bool softened = false;
        for (auto& [p, beta] : probe->seen)
        {
            // Exact equality is asked for, as both sides should do the same arithmetic. The
            // renderer still holds the matrix of this drawing, so the fresh shader sees the same
            // eye.
            ASSERT_EQ(beta, fresh.soft_edge_factor(p, renderer));
            softened = softened || beta < 1;
        }
        // If every factor were 1 the comparison would say little, so at least one sample must lie
        // where the edge fades.
        EXPECT_TRUE(softened) << "some samples lie on the soft rim";
    }
    renderer.setEvaluator(nullptr, false);
}

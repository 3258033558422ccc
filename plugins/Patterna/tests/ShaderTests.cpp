// The Patterna shaders on single samples: film response, indicators, the
// two photometries against a transcription, the compound material's mix,
// planar cracks, and every class's stream.
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/ExposureShader.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/Photometries.h"
#include "plugins/Patterna/PlanarCracks.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Counts the allocations of the whole process while a test asks it to.
namespace
{
// Both counters are constant-initialised, so they are valid even when operator new runs during
// static initialisation, before main.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

namespace
{
// Returns null on failure instead of throwing, so the throwing and the nothrow forms can share it
// and each decide what a null means.
void* Allocate(std::size_t n)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for lack of memory, so an
    // empty request asks for one byte.
    return std::malloc(n ? n : 1);
}
} // namespace

// Every plain form, so that what one form allocates another frees.
void* operator new(std::size_t n)
{
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The size is ignored because free finds it by itself. The sized forms are replaced too, so that
// no block from malloc reaches another deallocator.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{
class PlainRenderer : public GRenderer
{
};

// A sample seen head on: the eye direction equals the normal, so for a unit normal the reflected
// ray of a light straight above meets the eye exactly. The normal is taken as given, not
// normalised.
SurfaceLocalParameters Sample(const Vector3D& normal, const GFColor& color = {1, 1, 1})
{
    SurfaceLocalParameters s;
    s.normal = normal;
    s.eye_direction = normal;
    s.output.color = color;
    return s;
}

/// With eps 0 the expected channels are taken as floats, exactly.
void ExpectColor(const GFColor& c, double r, double g, double b, double eps = 1e-6)
{
    // A tolerance of 0 demands equality, and a literal such as 0.3 differs as a double from the
    // float stored in the colour. The cast removes that difference, while a positive eps compares
    // with the unrounded double.
    EXPECT_NEAR(c.red, eps > 0 ? r : float(r), eps);
    EXPECT_NEAR(c.green, eps > 0 ? g : float(g), eps);
    EXPECT_NEAR(c.blue, eps > 0 ? b : float(b), eps);
}

// Copies the record out of the stream's buffer, since the stream ends with this function.
std::vector<uint8_t> Bytes(GStreamable& s)
{
    ompstream os;
    s.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

// Reads into a default-constructed object, so a field that the record lacks keeps its
// constructor's value; the tests of older versions rely on this. The position check catches a
// reader that takes fewer or more bytes than were written.
template <class T> std::unique_ptr<T> Read(const std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<T>();
    impstream is(bytes.data(), long(bytes.size()));
    s->read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    return s;
}

// Sets the ambient light for one test and puts back both the ambient light and the photometry
// switch, which are global to the process. A test may thus turn the switch off and leave it so.
struct AmbientScope
{
    // Member initialisers run before the constructor's body, so this holds the old ambient light
    // and not the new one.
    GFColor saved = LightSource::Ambient();
    bool enabled = PhongPhotometricShader::Enabled();
    explicit AmbientScope(const GFColor& c) { LightSource::Ambient(c); }
    ~AmbientScope()
    {
        LightSource::Ambient(saved);
        PhongPhotometricShader::Enabled(enabled);
    }
};
} // namespace

// ---------------------------------------------------------------- film response

TEST(FilmResponse, SaturatesFiltersAndPassesWhileAnEnvironmentMapIsMade)
{
    PlainRenderer r;
    ExposureShader shader;
    SurfaceLocalParameters s = Sample({0, 0, 1}, {1.0f, 0.0f, 0.5f});
    EXPECT_TRUE(shader.doit(s, r));
    // The default film turns a channel c into 1 - exp(-1.5 c): 1 gives about 0.777, 0.5 about
    // 0.528, and 0 stays 0.
    ExpectColor(s.output.color, 1 - std::exp(-1.5), 0.0, 1 - std::exp(-0.75));

    // A filter channel of 0 must give exactly 0 however bright the input is, hence the exact
    // comparison below.
    shader.set_filter(GFColor(1.0f, 1.0f, 0.0f));
    s.output.color = GFColor(1.0f, 1.0f, 1.0f);
    shader.doit(s, r);
    EXPECT_EQ(s.output.color.blue, 0.0f);

    // While this global flag is set the colour must pass unchanged, even the 2.0 that the film
    // would bring below 1. The flag is cleared before the result is checked, so that later tests
    // meet the normal state.
    EnvironMapShader::Busy = true;
    s.output.color = GFColor(0.25f, 0.5f, 2.0f);
    EXPECT_TRUE(shader.doit(s, r));
    EnvironMapShader::Busy = false;
    ExpectColor(s.output.color, 0.25, 0.5, 2.0, 0.0);
}

// ---------------------------------------------------------------- indicators

TEST(ExposureIndicator, MapsTheFacingAndAppliesTheMethod)
{
    struct Case
    {
        Vector3D normal;
        GFColor color;
        int method;
        double min, max;
        GFColor expected;
    };
    // The facing is e = (normal . direction + 1) / 2, here along z: 1 towards it, 0 away from it,
    // 0.5 at a right angle. Method 0 replaces the colour by e, 1 multiplies (0.2 x 0.5 = 0.1), and
    // 2 averages ((1 + 0) / 2 = 0.5). The unknown method 7 acts as 0. For the normal (0, 0.6,
    // 0.8), e is 0.9, which lies above the threshold.
    const Case cases[] = {
        {{0, 0, 1}, {0.2f, 0.3f, 0.4f}, 0, 0, 1, {1, 1, 1}},
        {{0, 0, -1}, {0.2f, 0.3f, 0.4f}, 0, 0, 1, {0, 0, 0}},
        {{1, 0, 0}, {0.2f, 0.3f, 0.4f}, 0, 0, 1, {0.5f, 0.5f, 0.5f}},
        // A hard threshold at 0.5: e = 0.5 gives 0, anything above 1.
        {{1, 0, 0}, {1, 1, 1}, 0, 0.5, 0.5, {0, 0, 0}},
        {{0, 0.6, 0.8}, {1, 1, 1}, 0, 0.5, 0.5, {1, 1, 1}},
        {{0, 0, -1}, {1, 1, 1}, 2, 0, 1, {0.5f, 0.5f, 0.5f}},
        {{1, 0, 0}, {0.2f, 0.4f, 1.0f}, 1, 0, 1, {0.1f, 0.2f, 0.5f}},
        {{1, 0, 0}, {0.2f, 0.4f, 1.0f}, 7, 0, 1, {0.5f, 0.5f, 0.5f}},
    };
    PlainRenderer r;
    for (const Case& c : cases)
    {
        ExposureIndicator shader;
        shader.set_method(c.method);
        shader.set_min(c.min);
        shader.set_max(c.max);
        SurfaceLocalParameters s = Sample(c.normal, c.color);
        EXPECT_TRUE(shader.doit(s, r));
        ExpectColor(s.output.color, c.expected.red, c.expected.green, c.expected.blue);
    }
}

// The direction's length acts as a scale and must not be normalised away: z = -2 times 0.25 gives
// -0.5, which is inside the range -1 to 1. The normal is at right angles to the direction, so
// using it by mistake would give 0.5.
TEST(LocationIndicator, MeasuresThePositionAlongTheDirection)
{
    PlainRenderer r;
    LocationIndicator shader;
    EXPECT_EQ(shader.getType(), 0x7001);
    shader.set_dir(Vector3D(0, 0, 0.25));
    SurfaceLocalParameters s = Sample({1, 0, 0});
    s.position = Vector3D(5, 5, -2); // (−0.5 + 1) × 0.5
    shader.doit(s, r);
    ExpectColor(s.output.color, 0.25, 0.25, 0.25);
}

// ---------------------------------------------------------------- photometries

namespace
{
struct Light
{
    Vector3D position;
    GFColor color;
};

/// The lighting of both shaders, written from their definitions over the
/// light walk.
GFColor ExpectedRGB(const PhongRGBPhotometryShader& p, SurfaceLocalParameters s, GRenderer& r)
{
    // The lights are not passed in: the walk finds those that exist at the time of the call. The
    // expected value must therefore be computed while the same lights are alive as during the
    // shader's own call.
    const GFColor& amb = LightSource::Ambient();
    const GFColor ac = p.get_ambient_color(), dc = p.get_diffuse_color(),
                  sc = p.get_specular_color();
    double acc[3] = {amb.red * p.get_ka() * ac.red, amb.green * p.get_ka() * ac.green,
                     amb.blue * p.get_ka() * ac.blue};
    const Vector3D N = s.normal, V = s.eye_direction;
    for (Illuminance l(s, r, nullptr); l; ++l)
    {
        const Vector3D& L = l.direction;
        // A light at the sample's position has direction zero and would divide by zero below. A
        // light at or below the surface's horizon adds neither a diffuse nor a specular part.
        if ((L & L) == 0 || (L & N) <= 0)
            continue;
        const double d = L & N, len = std::sqrt(L & L);
        const double cs[3] = {l.color.red, l.color.green, l.color.blue};
        const double dd[3] = {dc.red, dc.green, dc.blue}, ss[3] = {sc.red, sc.green, sc.blue};
        // L is not of unit length. This is (2 (L . N) N - L) . V, the reflected ray against the
        // eye, still scaled by the length of L; dividing by len below makes it a cosine.
        const double rr = d * 2 * (V & N) - (L & V);
        for (int i = 0; i < 3; ++i)
        {
            acc[i] += cs[i] * p.get_kd() * d / len * dd[i];
            // A negative base with a fractional exponent would give NaN, so a reflection that
            // points away from the eye is skipped.
            if (rr > 0)
                acc[i] += cs[i] * p.get_ks() * std::pow(rr / len, p.get_n()) * ss[i];
        }
    }
    // The incoming colour multiplies the whole sum at the end, so it tints the highlight as well
    // as the ambient and diffuse parts.
    const GFColor c = s.output.color;
    return GFColor(float(c.red * acc[0]), float(c.green * acc[1]), float(c.blue * acc[2]));
}

GFColor ExpectedLambert(const SimplifiedLambertPhotometry& p, SurfaceLocalParameters s,
                        GRenderer& r)
{
    const GFColor& amb = LightSource::Ambient();
    double acc[3] = {p.get_ka() * amb.red, p.get_ka() * amb.green, p.get_ka() * amb.blue};
    // The weight has no effect while the normal is ignored. A w above 0 therefore implies that
    // lights behind the surface were skipped, and the cosine below is positive.
    const double w = p.get_ignore_normal() ? 0 : p.get_phong_weight();
    for (Illuminance l(s, r, nullptr); l; ++l)
    {
        const Vector3D& L = l.direction;
        const double d = L & s.normal;
        if ((!p.get_ignore_normal() && d <= 0) || (L & L) == 0)
            continue;
        const double cs[3] = {l.color.red, l.color.green, l.color.blue};
        // Blends a flat response of 1 with the cosine by w. With w = 0.5 and a cosine of 0.6 the
        // factor is 0.5 + 0.3 = 0.8; with w = 0 the angle does not matter.
        for (int i = 0; i < 3; ++i)
            acc[i] += p.get_kd() * cs[i] * ((1 - w) + (w > 0 ? w * d / std::sqrt(L & L) : 0));
    }
    const GFColor c = s.output.color;
    return GFColor(float(c.red * acc[0]), float(c.green * acc[1]), float(c.blue * acc[2]));
}
} // namespace

TEST(Photometries, FollowTheTranscriptionWithZeroToThreeLights)
{
    AmbientScope ambient(GFColor(0.2f, 0.3f, 0.4f));
    PlainRenderer r;
    // The second light is behind the surface used below: (10, 0, -3) . (0.1, 0.2, 1) = -2 before
    // normalising. From two lights on, the test thus also covers the skipping of back lights. The
    // colours differ by channel to expose mixed-up channels.
    const Light all[] = {
        {{0, 0, 10}, {1, 1, 1}}, {{10, 0, -3}, {0.5f, 1, 0.25f}}, {{-4, 8, 2}, {1, 0.5f, 0.5f}}};
    for (size_t n = 0; n <= 3; ++n)
    {
        // The lights live only as long as this vector, so each pass starts without those of the
        // pass before. With n = 0 only the ambient term is left.
        std::vector<std::unique_ptr<PositionalLight>> lights;
        for (size_t i = 0; i < n; ++i)
            lights.push_back(
                std::make_unique<PositionalLight>(all[i].position, all[i].color, 1.0, false));
        const Vector3D normal = Vector3D(0.1, 0.2, 1).normalized();
        SurfaceLocalParameters s = Sample(normal, {0.9f, 0.8f, 0.7f});
        // The eye is tilted away from the normal, so the highlight's cosine differs from the
        // diffuse one and an error in the reflection shows.
        s.eye_direction = Vector3D(0, 0.3, 1).normalized();

        PhongRGBPhotometryShader rgb;
        // Shading overwrites the colour, so each shader gets its own copy, and the expected value
        // is computed from the unshaded sample.
        SurfaceLocalParameters a = s;
        EXPECT_TRUE(rgb.doit(a, r));
        const GFColor e = ExpectedRGB(rgb, s, r);
        ExpectColor(a.output.color, e.red, e.green, e.blue, 1e-5);

        for (bool ignore : {true, false})
            for (float w : {0.0f, 0.5f})
            {
                SimplifiedLambertPhotometry lambert;
                lambert.set_ignore_normal(ignore);
                lambert.set_phong_weight(w);
                SurfaceLocalParameters b = s;
                EXPECT_TRUE(lambert.doit(b, r));
                const GFColor el = ExpectedLambert(lambert, s, r);
                ExpectColor(b.output.color, el.red, el.green, el.blue, 1e-5);
            }
    }
}

TEST(Photometries, RGBDefaultsSplitTheTermsIntoChannels)
{
    AmbientScope ambient(GFColor(1, 1, 1));
    PlainRenderer r;
    PositionalLight light(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, false);
    PhongRGBPhotometryShader rgb;
    SurfaceLocalParameters s = Sample({0, 0, 1});
    rgb.doit(s, r);
    // Red the ambient term only, green kd, blue the highlight (r = d).
    GFColor lit(0, 0, 0);
    // Takes the light's colour as it arrives at the sample, so the expectation makes no assumption
    // about fall-off. With the light, the normal and the eye in line, the highlight's cosine is 1
    // and its power is 1 for any exponent.
    for (Illuminance l(s, r, nullptr); l; ++l)
        lit = l.color;
    ExpectColor(s.output.color, 0.7, 0.7 * lit.green, 0.1 * lit.blue, 1e-5);
}

TEST(Photometries, DarkLightsBackLightsAndTheSwitch)
{
    AmbientScope ambient(GFColor(0, 0, 0));
    PlainRenderer r;
    // The inner blocks bound the life of the lights: the one lying on the sample must be gone
    // before the next block measures its own.
    SurfaceLocalParameters s = Sample({0, 0, 1});
    {
        // A light on the sample itself adds nothing.
        PositionalLight on(Vector3D(0, 0, 0), GFColor(1, 1, 1), 1.0, false);
        PhongRGBPhotometryShader rgb;
        SimplifiedLambertPhotometry lambert;
        for (Shader* sh : {static_cast<Shader*>(&rgb), static_cast<Shader*>(&lambert)})
        {
            SurfaceLocalParameters a = s;
            sh->doit(a, r);
            ExpectColor(a.output.color, 0, 0, 0);
        }
    }
    {
        PositionalLight front(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, false);
        SurfaceLocalParameters a = s;
        SimplifiedLambertPhotometry lambert;
        lambert.doit(a, r);
        // Measured with the front light alone, before the second light is created. Both are 10
        // units away, so the flat response must come to exactly twice this value.
        const GFColor lit = a.output.color;
        PositionalLight back(Vector3D(0, 0, -10), GFColor(1, 1, 1), 1.0, false);
        a = s;
        lambert.doit(a, r);
        EXPECT_NEAR(a.output.color.red, 2 * lit.red, 1e-5); // behind counts as in front
        // With the normal respected and the weight still 0, the front light keeps its flat, full
        // contribution while the one behind is dropped.
        lambert.set_ignore_normal(false);
        a = s;
        lambert.doit(a, r);
        EXPECT_NEAR(a.output.color.red, lit.red, 1e-5); // w = 0: behind adds nothing

        // One switch governs both photometries: doit answers false and leaves the sample's white
        // as it is, although two lights are present. AmbientScope turns the switch back when the
        // test ends.
        PhongPhotometricShader::Enabled(false);
        PhongRGBPhotometryShader rgb;
        for (Shader* sh : {static_cast<Shader*>(&rgb), static_cast<Shader*>(&lambert)})
        {
            a = s;
            EXPECT_FALSE(sh->doit(a, r));
            ExpectColor(a.output.color, 1, 1, 1, 0);
        }
    }
}

// ---------------------------------------------------------------- compound material

namespace
{
/// A sample with a field of its own, which a copy must keep.
class TaggedSample : public SurfaceLocalParameters
{
public:
    int tag = 0;
    void assign(const SurfaceLocalParameters& s) override
    {
        SurfaceLocalParameters::assign(s);
        // The argument may be a plain sample, for which the cast gives null and this object's tag
        // stays as it was.
        if (auto* t = g_cast<TaggedSample>(&s))
            tag = t->tag;
    }
    // The run-time type information is what lets g_cast tell this class from its base; both the
    // assignment above and PaintShader depend on it.
    G_DECLARE_META()
};
G_IMPLEMENT_META(TaggedSample, SurfaceLocalParameters, nullptr)

/// Sets colour, normal and opacity, and notes the tag of what it shaded.
class PaintShader : public Shader
{
public:
    PaintShader(const GFColor& c, const Vector3D& n, float opacity, bool answer = true)
        : Shader(MappingShader), m_color(c), m_normal(n), m_opacity(opacity), m_answer(answer)
    {
    }
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = m_color;
        s.normal = m_normal;
        s.output.opacity = m_opacity;
        // Counts the runs on one sample: a shader applied twice to it would move u by 2.
        s.u += 1.0f;
        if (auto* t = g_cast<TaggedSample>(&s))
            seen_tag = t->tag;
        return m_answer;
    }
    // Stays -1 until a tagged sample is shaded, so a copy sliced to the base class would show up
    // here.
    int seen_tag = -1;

private:
    GFColor m_color;
    Vector3D m_normal;
    float m_opacity;
    bool m_answer;
};
} // namespace

TEST(CompoundMaterial, MixesBySelectorBrightness)
{
    const GFColor red(1, 0, 0), blue(0, 0, 1);
    const Vector3D na(1, 0, 0), nb(0, 1, 0);
    struct Case
    {
        GFColor selector;
        bool with_a;
        double h; // weight of A; < 0 means A or B alone
        bool a_alone, b_alone;
    };
    // The weight h of A is the mean of the selector's channels, not clamped below: (1, 0, 0) gives
    // 1/3, and -0.5 stays -0.5. From 1 upwards A runs alone, as for (2, 3, 1) with mean 2, and at
    // exactly 0 B runs alone. In the last case, without A, the incoming sample takes A's place.
    const Case cases[] = {
        {{1, 1, 1}, true, 1, true, false},
        {{2, 3, 1}, true, 1, true, false},
        {{0, 0, 0}, true, 0, false, true},
        {{0.5f, 0.5f, 0.5f}, true, 0.5, false, false},
        {{1, 0, 0}, true, 1.0 / 3.0, false, false},
        {{-0.5f, -0.5f, -0.5f}, true, -0.5, false, false},
        {{0.5f, 0.5f, 0.5f}, false, 0.5, false, false},
    };
    PlainRenderer r;
    for (const Case& c : cases)
    {
        CompoundMaterial m;
        // The selector also sets a normal, an opacity of 0.1 and a moved u. None of these may
        // reach the result; only its colour counts.
        m.set_selector(new PaintShader(c.selector, Vector3D(0, 0, -1), 0.1f, true));
        if (c.with_a)
            m.set_component_a(new PaintShader(red, na, 0.5f, false));
        m.set_component_b(new PaintShader(blue, nb, 1.0f, true));
        SurfaceLocalParameters s = Sample({0, 0, 1}, {0.2f, 0.2f, 0.2f});
        s.output.opacity = 0.8f;
        const SurfaceLocalParameters before = s;
        const bool answer = m.doit(s, r);
        if (c.a_alone)
        {
            EXPECT_FALSE(answer); // A's own answer
            ExpectColor(s.output.color, 1, 0, 0, 0);
            EXPECT_EQ(s.normal, na);
            continue;
        }
        if (c.b_alone)
        {
            EXPECT_TRUE(answer);
            ExpectColor(s.output.color, 0, 0, 1, 0);
            EXPECT_EQ(s.u, before.u + 1.0f); // B ran once, on the sample itself
            continue;
        }
        EXPECT_TRUE(answer);
        const GFColor a = c.with_a ? red : before.output.color;
        const Vector3D an = c.with_a ? na : before.normal;
        // Without A the sample's own opacity of 0.8 is mixed in: 0.5 x 1 + 0.5 x 0.8 = 0.9. With A
        // at the same weight it is 0.75.
        const double ao = c.with_a ? 0.5 : before.output.opacity;
        const double h = c.h;
        // For h = -0.5 this gives a blue of 1.5 and a red of -0.5, so the mix must not clamp its
        // result.
        ExpectColor(s.output.color, (1 - h) * blue.red + h * a.red,
                    (1 - h) * blue.green + h * a.green, (1 - h) * blue.blue + h * a.blue, 1e-6);
        EXPECT_NEAR(s.output.opacity, (1 - h) * 1.0 + h * ao, 1e-6);
        EXPECT_NEAR(s.normal.x, (1 - h) * nb.x + h * an.x, 1e-12);
        EXPECT_NEAR(s.normal.y, (1 - h) * nb.y + h * an.y, 1e-12);
        // The selector's normal (0, 0, -1) reaches nothing.
        EXPECT_NEAR(s.normal.z, h * an.z, 1e-12);
        if (h < 0)
        {
            EXPECT_GT(s.output.color.blue, 1.0f); // outside the segment B..A
        }
    }
}

// A selector alone is not enough: the material then answers false and leaves the colour exactly as
// it came.
TEST(CompoundMaterial, NeedsASelectorAndAComponent)
{
    PlainRenderer r;
    CompoundMaterial m;
    SurfaceLocalParameters s = Sample({0, 0, 1}, {0.3f, 0.3f, 0.3f});
    EXPECT_FALSE(m.doit(s, r));
    m.set_selector(new PaintShader({1, 1, 1}, {0, 0, 1}, 1));
    EXPECT_FALSE(m.doit(s, r));
    ExpectColor(s.output.color, 0.3, 0.3, 0.3, 0);
}

TEST(CompoundMaterial, SampleSubclassesSurviveWithoutAllocationsPerSample)
{
    PlainRenderer r;
    CompoundMaterial m;
    // A mean of 0.5 makes both components run for each sample, which is the path that needs
    // scratch samples.
    m.set_selector(new PaintShader({0.5f, 0.5f, 0.5f}, {0, 0, 1}, 1));
    // The pointers are kept only to read seen_tag later; the material holds the shaders, and the
    // test does not delete them.
    auto* a = new PaintShader({1, 0, 0}, {1, 0, 0}, 1);
    auto* b = new PaintShader({0, 0, 1}, {0, 1, 0}, 1);
    m.set_component_a(a);
    m.set_component_b(b);
    TaggedSample s;
    s.tag = 42;
    s.normal = Vector3D(0, 0, 1);
    m.doit(s, r); // the first sample makes the renderer's scratch
    EXPECT_EQ(a->seen_tag, 42);
    EXPECT_EQ(b->seen_tag, 42);
    EXPECT_EQ(s.tag, 42);

    // Only the shading runs while counting is on. The check waits until it is off, because the
    // test library may allocate too and would spoil the count.
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 100; ++i)
        m.doit(s, r);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

TEST(CompoundMaterial, CopiesOwnTheirPartsAndStreamsRoundTrip)
{
    CompoundMaterial m;
    m.set_selector(new ExposureIndicator);
    m.set_component_a(new PhongRGBPhotometryShader);
    m.set_component_b(new LocationIndicator);
    // A deep clone: the parts must be different objects, yet both materials must write the same
    // bytes, so the parts' contents are equal.
    std::unique_ptr<CompoundMaterial> copy(static_cast<CompoundMaterial*>(m.clone(true)));
    ASSERT_TRUE(copy && copy->get_selector() && copy->get_component_a() && copy->get_component_b());
    EXPECT_NE(copy->get_selector(), m.get_selector());
    EXPECT_NE(copy->get_component_a(), m.get_component_a());
    EXPECT_TRUE(g_cast<LocationIndicator>(copy->get_component_b()));
    EXPECT_EQ(Bytes(*copy), Bytes(m));
}

// ---------------------------------------------------------------- planar cracks

namespace
{
/// The planes of the definition, drawn with the module's generator.
std::vector<CrackPlane> TranscribedPlanes(long n, long seed, double S, double W, const Vector3D& O)
{
    std::vector<CrackPlane> planes;
    const double K = 4 / W;
    // Seeds the module's shared generator. From here the order and number of draws decide the
    // values, so no draw may be moved, added or merged.
    Math::SetRand(seed);
    for (long i = 0; i < n; ++i)
    {
        // Declarators in one declaration are evaluated from left to right, which fixes the order
        // of the three draws.
        const double r1 = 2 * Math::Rand() - 1, r2 = 2 * Math::Rand() - 1,
                     r3 = 2 * Math::Rand() - 1;
        const double len = std::sqrt(r1 * r1 + r2 * r2 + r3 * r3);
        CrackPlane p;
        // x takes the second draw and y the first. Putting them in the natural order would give
        // different planes for the same seed.
        p.nx = r2 / len;
        p.ny = r1 / len;
        p.nz = r3 / len;
        // The offset lies within S of the origin's own distance along the normal, so the planes
        // gather around O. With S = 300 and draws from 0 to 1, d - n . O runs from -300 to 300.
        p.d = -S + Math::Rand() * 2 * S + (p.nx * O.x + p.ny * O.y + p.nz * O.z);
        // b is drawn before a and s last; this order is part of the definition.
        p.b = Math::Rand() * 0.5;
        p.a = Math::Rand() * W * 0.7;
        p.s = (Math::Rand() * 1.5 + 0.5) * K;
        planes.push_back(p);
    }
    return planes;
}
} // namespace

TEST(PlanarCracks, PlanesFollowTheDefinition)
{
    CrackPlaneSet set;
    const Vector3D origin(3, -4, 5);
    set.generate(45, 2341324, 300, 1.0, origin);
    const auto expected = TranscribedPlanes(45, 2341324, 300, 1.0, origin);
    ASSERT_EQ(set.planes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const CrackPlane &a = set.planes()[i], &e = expected[i];
        // The normal and the offset get a tolerance, as they come from sums and divisions that may
        // round differently. The values a, b and s are single draws times constants and must match
        // exactly.
        EXPECT_NEAR(a.nx, e.nx, 1e-15);
        EXPECT_NEAR(a.ny, e.ny, 1e-15);
        EXPECT_NEAR(a.nz, e.nz, 1e-15);
        EXPECT_NEAR(a.d, e.d, 1e-12);
        EXPECT_EQ(a.a, e.a);
        EXPECT_EQ(a.b, e.b);
        EXPECT_EQ(a.s, e.s);
    }
    // On a plane its factor is b / (b + a).
    CrackPlaneSet one;
    one.generate(1, 7, 10, 1.0, Vector3D());
    const CrackPlane& p = one.planes()[0];
    // The normal has unit length, so n times d is a point on the plane. With a single plane in the
    // set, the value is that plane's factor alone.
    const Vector3D on(p.nx * p.d, p.ny * p.d, p.nz * p.d);
    EXPECT_NEAR(one.value(on), p.b / (p.b + p.a), 1e-12);

    CrackPlaneSet damaged;
    // A count can come from a damaged record: a negative one gives no planes, and a huge one is
    // cut to the maximum instead of asking for that much memory.
    damaged.generate(-5, 1, 10, 1.0, Vector3D());
    EXPECT_TRUE(damaged.planes().empty());
    damaged.generate(1L << 40, 1, 10, 1.0, Vector3D());
    EXPECT_EQ(long(damaged.planes().size()), CrackPlaneSet::MaxPlanes);
}

TEST(PlanarCracks, ShadesAsDefinedAtTheEdges)
{
    PlainRenderer r;
    struct Case
    {
        long count;
        double fading, width;
    };
    // No planes, no fading, a width of 0 and a negative width. The definition divides by the width
    // (K = 4 / W), so the last two would yield infinities or reversed slopes if they were used as
    // they are.
    const Case cases[] = {{0, 0.2, 1.0}, {45, 0.0, 1.0}, {45, 1.0, 0.0}, {45, 0.2, -2.0}};
    for (const Case& c : cases)
    {
        PlanarCracksTexture t;
        t.set_count(c.count);
        t.set_fading(c.fading);
        t.set_crack_width(c.width);
        for (int i = 0; i < 50; ++i)
        {
            // The normal has length 2 on purpose: even without planes the shader must hand back a
            // unit normal, as checked below.
            SurfaceLocalParameters s = Sample(Vector3D(0, 0, 2), {0.5f, 0.6f, 0.7f});
            // The points run from (-90, 0, 0) to about (91, 64, -103), so they cross many
            // different regions between the planes.
            s.position = Vector3D(i * 3.7 - 90, i * 1.3, -i * 2.1);
            EXPECT_TRUE(t.doit(s, r));
            EXPECT_TRUE(std::isfinite(s.output.color.red) && std::isfinite(s.normal.x) &&
                        std::isfinite(s.normal.y) && std::isfinite(s.normal.z));
            if (c.count == 0 || c.fading == 0)
            {
                ExpectColor(s.output.color, 0.5f, 0.6f, 0.7f, 0);
            }
            if (c.count == 0)
            {
                EXPECT_EQ(s.normal, Vector3D(0, 0, 1));
            }
        }
        // The replacement for an unusable width is made only for shading and must not be written
        // back.
        EXPECT_EQ(t.get_crack_width(), c.width); // the stored width is kept
    }
}

TEST(PlanarCracks, KeptRenderersSeeEditsAndTexturesKeepTheirOwnPlanes)
{
    PlainRenderer r;
    PlanarCracksTexture a, b;
    b.set_seed(99);
    // A copy, not a reference, since later calls with the same renderer may rebuild or replace the
    // set it came from.
    const auto first = a.planes_for(r).planes();
    EXPECT_NE(b.planes_for(r).planes()[0].d, first[0].d);
    // Asked again after b used the same renderer: a must get its own planes and not the ones
    // generated last.
    EXPECT_EQ(a.planes_for(r).planes()[0].d, first[0].d);
    a.set_seed(5);
    // The renderer keeps planes between calls, so the edited seed has to cause new ones. Planes
    // are drawn one after another, so a single transcribed plane is enough to compare the first.
    EXPECT_EQ(a.planes_for(r).planes()[0].d, TranscribedPlanes(1, 5, 300, 1.0, Vector3D())[0].d);
    std::unique_ptr<PlanarCracksTexture> copy(static_cast<PlanarCracksTexture*>(a.clone(true)));
    copy->set_seed(6);
    // The clone starts with the same settings as a; once its seed changes, the two must no longer
    // share planes, and a's must stay as they were.
    EXPECT_NE(copy->planes_for(r).planes()[0].d, a.planes_for(r).planes()[0].d);
    EXPECT_EQ(a.planes_for(r).planes()[0].d, TranscribedPlanes(1, 5, 300, 1.0, Vector3D())[0].d);
}

// ---------------------------------------------------------------- streams

TEST(PatternaStreams, NewestVersionsRoundTripByteForByte)
{
    // Writes, reads and writes again. A field lost in reading would fall back to its default and
    // change the second record, which is why the objects below are first given values other than
    // the defaults.
    auto check = [](auto& object)
    {
        using T = std::remove_reference_t<decltype(object)>;
        const auto bytes = Bytes(object);
        auto back = Read<T>(bytes);
        EXPECT_EQ(Bytes(*back), bytes) << object.getClassName();
    };
    ExposureShader film;
    film.set_amplitude(2.5f);
    film.set_filter(GFColor(0.5f, 0.25f, 1));
    check(film);
    ExposureIndicator exposure;
    exposure.set_dir(Vector3D(0, 1, 0));
    exposure.set_min(0.25);
    exposure.set_global(false);
    check(exposure);
    LocationIndicator location;
    location.set_method(2);
    check(location);
    PhongRGBPhotometryShader rgb;
    rgb.set_specular_color(GFColor(0.5f, 0.5f, 0.5f));
    check(rgb);
    SimplifiedLambertPhotometry lambert;
    lambert.set_ignore_normal(false);
    lambert.set_phong_weight(0.75f);
    check(lambert);
    PlanarCracksTexture cracks;
    cracks.set_origin(Vector3D(1, 2, 3));
    cracks.set_fading(0.5);
    cracks.fractalizer().set_details(4);
    check(cracks);
    CompoundMaterial compound;
    // Both components are left empty, so the record must also carry missing parts.
    compound.set_selector(new ExposureIndicator);
    check(compound);
}

namespace
{
/// The length of an empty double track's stream.
size_t EmptyTrackLength()
{
    struct Owner : GAnimatableObject
    {
        double v = 0;
    } owner;
    OwnerBoundTrack<GDoubleAnimationTrack, Owner> track(owner, "Owner_m_v_track",
                                                        TrackAccessors<&Owner::v, &Owner::v>());
    ompstream os;
    os << track;
    return size_t(os.length());
}

/// The record as an older version wrote it: the newest record with its
/// version byte replaced and the items that version lacks cut off the end.
std::vector<uint8_t> Older(std::vector<uint8_t> bytes, uint8_t version, size_t cut)
{
    // Works only because newer versions append their items: the shortened record is then exactly a
    // prefix with another version byte. The cut must not exceed the record's length.
    bytes[0] = version;
    bytes.resize(bytes.size() - cut);
    return bytes;
}
} // namespace

TEST(PatternaStreams, OlderVersionsKeepTheirDefaults)
{
    const size_t track = EmptyTrackLength();

    ExposureIndicator indicator;
    indicator.set_min(0.3);
    indicator.set_max(0.6);
    indicator.set_shift(2);
    // Version 0 lacks min and max, two doubles of 8 bytes, and their two tracks. The shift
    // precedes them and survives, while the range returns to 0 and 1 despite the 0.3 and 0.6
    // written.
    auto i0 = Read<ExposureIndicator>(Older(Bytes(indicator), 0, 16 + 2 * track));
    EXPECT_EQ(i0->get_shift(), 2);
    EXPECT_EQ(i0->get_min(), 0);
    EXPECT_EQ(i0->get_max(), 1);

    SimplifiedLambertPhotometry lambert;
    lambert.set_ignore_normal(false);
    lambert.set_phong_weight(0.75f);
    lambert.set_kd(0.25f);
    // Cuts the flag (1 byte), the weight (4 bytes) and one track. kd is stored earlier and must
    // still be read.
    auto l0 = Read<SimplifiedLambertPhotometry>(Older(Bytes(lambert), 0, 1 + 4 + track));
    EXPECT_TRUE(l0->get_ignore_normal());
    EXPECT_EQ(l0->get_phong_weight(), 0.0f);
    EXPECT_EQ(l0->get_kd(), 0.25f);

    PlanarCracksTexture cracks;
    cracks.set_crack_width(2);
    cracks.set_seed(11);
    cracks.fractalizer().set_details(4);
    const auto full = Bytes(cracks);
    const size_t fractalizer = 1 + 8 + 8 + 4 + 2 * track;
    struct Case
    {
        uint8_t version;
        size_t cut;
        double width;
        int details;
    };
    // The cuts add up going back: version 2 lacks the fractalizer, version 1 also three tracks,
    // and version 0 also the 8 bytes of the crack width, which then returns to 1. The seed is in
    // all of them.
    const Case cases[] = {{2, fractalizer, 2, 1},
                          {1, fractalizer + 3 * track, 2, 1},
                          {0, fractalizer + 3 * track + 8, 1, 1}};
    for (const Case& c : cases)
    {
        auto back = Read<PlanarCracksTexture>(Older(full, c.version, c.cut));
        EXPECT_EQ(back->get_seed(), 11) << int(c.version);
        EXPECT_EQ(back->get_crack_width(), c.width) << int(c.version);
        EXPECT_EQ(back->fractalizer().get_details(), c.details) << int(c.version);
    }
    // The type word follows the stored shader type when read.
    cracks.set_shader_type(20);
    EXPECT_EQ(cracks.getType(), 0x6011);
    EXPECT_EQ(Read<PlanarCracksTexture>(Bytes(cracks))->getType(), 0x6014);
}

TEST(PatternaStreams, TheUnitFactorScalesOnlyTheCracksOrigin)
{
    PlanarCracksTexture cracks;
    cracks.set_origin(Vector3D(1, 2, 3));
    cracks.set_size(300);
    cracks.set_crack_width(2);
    ExposureIndicator indicator;
    indicator.set_dir(Vector3D(0, 0.5, 0.5));
    // Both records are written before the scale changes, so the factor acts on reading alone.
    const auto cb = Bytes(cracks), ib = Bytes(indicator);
    const double saved = GSUSInfo::InputScale();
    // The setter divides by the current scale, so the wanted factor is multiplied by it first; the
    // same holds where the saved value is put back.
    GSUSInfo::InputScale(2 * GSUSInfo::Scale());
    ASSERT_DOUBLE_EQ(GSUSInfo::InputScale(), 2.0);
    auto c = Read<PlanarCracksTexture>(cb);
    auto i = Read<ExposureIndicator>(ib);
    // Put back before the results are checked, as the factor is global and would scale what later
    // tests read.
    GSUSInfo::InputScale(saved * GSUSInfo::Scale());
    // The origin is a position in scene units and doubles. The size, the width and the indicator's
    // direction must come back as written.
    EXPECT_EQ(c->get_origin(), Vector3D(2, 4, 6));
    EXPECT_EQ(c->get_size(), 300);
    EXPECT_EQ(c->get_crack_width(), 2);
    EXPECT_EQ(i->get_dir(), Vector3D(0, 0.5, 0.5));
}

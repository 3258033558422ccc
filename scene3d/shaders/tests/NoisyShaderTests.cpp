// The noisy shaders: colours and opacities through the default deviation,
// bumps by the noise gradient, the location disturber's shakes in texture
// and box units (a flat box stays finite), labels, and records of every
// version, a missing noise object remade with defaults.
#include "scene3d/shaders/NoisyShaders.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Overrides nothing; it gives the tests a renderer object to hand to doit and prepare_to_draw, so
// a shader that asks it anything gets GRenderer's own answer.
class PlainRenderer : public GRenderer
{
};

// Builds one surface point on a plane spanned by the unit x and y tangents. Colour, opacity and
// the like are left as the constructor sets them, so a test that depends on one must set it
// itself.
SurfaceLocalParameters At(float u, float v, const Vector3D& position = Vector3D(0.3, 0.7, 1.1))
{
    SurfaceLocalParameters s;
    s.u = u;
    s.v = v;
    s.position = position;
    // Length 2 on purpose: a shader that normalises is told apart from one that leaves the normal
    // alone.
    s.normal = Vector3D(0, 0, 2);
    s.dPdu = Vector3D(1, 0, 0);
    s.dPdv = Vector3D(0, 1, 0);
    return s;
}

// The deleter is a function pointer, so it has to be passed in at construction; Own does that. A
// unique_ptr does not call its deleter on null, so a read that yields nothing can be held and
// tested as well.
template <class T> using Owned = std::unique_ptr<T, void (*)(GStreamable*)>;
template <class T> Owned<T> Own(T* p)
{
    return Owned<T>(p, &GStreamable::destroy);
}
} // namespace

// The default deviation runs from the incoming colour at noise 0 to white
// at 1: colours whiten by the noise, and the opacity is the noise itself.
TEST(NoisyShaders, DefaultDeviationWhitensAndGivesOpacity)
{
    NoisyTexture2D texture("");
    NoisyOpacity2D opacity("");
    EXPECT_EQ(opacity.getType(), 0x5000);
    EXPECT_TRUE(opacity.isTranslucent());
    PlainRenderer r;
    const GFColor base(0.2f, 0.4f, 0.6f);
    int whitened = 0;
    for (float u = 0.05f; u < 4; u += 0.37f)
        for (float v = 0.1f; v < 4; v += 0.41f)
        {
            // The expected weight comes from the texture's own deviation at (u, v, 0), cut to
            // 0..1: a raw 1.2 counts as 1, which is full white. The opacity below is held to the
            // same number, so both shaders must start with equal default parameters.
            const double d = std::clamp(
                texture.get_deviation()->deviation(VectorND(double(u), double(v), 0.0)), 0.0, 1.0);
            SurfaceLocalParameters s = At(u, v);
            s.output.color = base;
            texture.doit(s, r);
            // With d = 0.5 a red of 0.2 has to become 0.2 + 0.5 * 0.8 = 0.6. The tolerance is two
            // and a half steps of an 8-bit channel.
            for (const auto& [got, from] : {std::pair{s.output.color.red, base.red},
                                            std::pair{s.output.color.green, base.green},
                                            std::pair{s.output.color.blue, base.blue}})
                EXPECT_NEAR(got, from + d * (1 - from), 2.5 / 255) << u << "," << v;
            // Counts the samples that visibly whiten. Without this, noise near 0 everywhere would
            // satisfy the comparisons above while showing nothing.
            whitened += d > 0.1;
            SurfaceLocalParameters o = At(u, v);
            // The incoming 0.5 must be replaced, not multiplied: the result expected is d itself.
            o.output.opacity = 0.5f;
            opacity.doit(o, r);
            EXPECT_NEAR(o.output.opacity, d, 1.5 / 255);
        }
    EXPECT_GT(whitened, 10);

    // The 3-D shaders read the location, not the texture coordinates.
    NoisyTexture3D texture3("");
    // a and b share a location but not texture coordinates; a and c share texture coordinates but
    // not a location. Equal colours for the first pair and different ones for the second show
    // which input is read.
    SurfaceLocalParameters a = At(0.1f, 0.2f, Vector3D(1.3, 2.1, 0.4)),
                           b = At(0.8f, 0.9f, Vector3D(1.3, 2.1, 0.4)),
                           c = At(0.1f, 0.2f, Vector3D(3.9, 0.2, 1.7));
    for (SurfaceLocalParameters* s : {&a, &b, &c})
    {
        s->output.color = base;
        texture3.doit(*s, r);
    }
    EXPECT_EQ(a.output.color, b.output.color);
    EXPECT_NE(a.output.color, c.output.color);
}

TEST(NoisyShaders, BumpsFollowTheGradientAndItsStrength)
{
    PlainRenderer r;
    NoisyBumping2D bump("");
    // The default is a float widened to double, which differs from the double 0.0005, so the cast
    // is needed for an exact match.
    EXPECT_EQ(bump.get_bump_value(), double(0.0005f));
    bump.set_bump_value(0.2);
    int bent = 0;
    for (float u = 0.1f; u < 3; u += 0.3f)
    {
        SurfaceLocalParameters s = At(u, 0.4f);
        bump.doit(s, r);
        // The incoming normal has no x or y part, so their length measures the tilt. More than 5
        // of the 10 samples must bend, which leaves room for points where the gradient is almost
        // flat.
        bent += std::hypot(s.normal.x, s.normal.y) > 1e-3;
    }
    EXPECT_GT(bent, 5);
    // Strength 0, or amplitude 0: the normal only normalised.
    NoisyBumping2D flat("");
    flat.set_bump_value(0);
    NoisyBumping3D quiet("");
    quiet.set_bump_value(0.2);
    quiet.get_noise_data()->m_amplitude = 0;
    for (Shader* shader : {static_cast<Shader*>(&flat), static_cast<Shader*>(&quiet)})
    {
        SurfaceLocalParameters s = At(0.7f, 0.4f);
        shader->doit(s, r);
        EXPECT_EQ(s.normal, Vector3D(0, 0, 1));
    }
    // The 3-D bump reads the location.
    NoisyBumping3D bump3("");
    bump3.set_bump_value(0.2);
    SurfaceLocalParameters a = At(0.1f, 0.2f, Vector3D(1.3, 2.1, 0.4)),
                           b = At(0.8f, 0.9f, Vector3D(1.3, 2.1, 0.4));
    bump3.doit(a, r);
    bump3.doit(b, r);
    EXPECT_EQ(a.normal, b.normal);
}

// In box units the disturber samples its noise at (x/2, y/3, z/4) on a box
// of (2, 3, 4) and scales the shakes by the edges; a flat box leaves its
// flat axis unscaled, and before any drawing the box is a unit one.
TEST(NoisyShaders, LocationDisturberShakesInBoxUnits)
{
    LocationDisturber disturber;
    EXPECT_EQ(disturber.getType(), 0x2002);
    EXPECT_STREQ(disturber.get_label().c_str(), "LocationDisturber");
    disturber.set_shake_type(2);
    EXPECT_EQ(disturber.get_shake_type(), LocationDisturber::TextureShake);
    PlainRenderer r;
    // The expected shakes use the disturber's own noise object, so the test checks where the noise
    // is sampled and how it is applied, not the noise values.
    NoiseFunction3D& f = *disturber.get_noise();
    ASSERT_TRUE(disturber.get_my_noise());
    // Widened from floats, because the results are compared for equality and the double constants
    // would shift the sample points slightly.
    const Vector3D D(double(12.345f), double(67.89f), double(98.765f));

    // Texture coordinates: both moves from the coordinates before.
    SurfaceLocalParameters s = At(0.3f, 0.6f);
    disturber.doit(s, r);
    EXPECT_EQ(s.v, float(0.6f + f.value(Vector2D(0.3f, 0.6f))));
    EXPECT_EQ(s.u, float(0.3f + f.value(Vector2D(0.3f + D.x, 0.6f + D.y))));

    disturber.set_shake_type(LocationDisturber::LocationShake);
    const Vector3D P(1.5, -2.25, 3.75);
    const auto shaken = [&](const Vector3D& box)
    {
        // For the box (2, 3, 4), P maps to q = (0.75, -0.75, 0.9375). The x shake is sampled at q,
        // y at q + D and z at q - D, so the axes move differently; each shake is then multiplied
        // by its edge.
        const Vector3D q(P.x / box.x, P.y / box.y, P.z / box.z);
        return Vector3D(P.x + box.x * f.value(q), P.y + box.y * f.value(q + D),
                        P.z + box.z * f.value(q - D));
    };
    s = At(0, 0, P);
    disturber.doit(s, r);
    EXPECT_EQ(s.position, shaken(Vector3D(1, 1, 1)));

    Box3D box(Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 3, 0), Vector3D(0, 0, 4),
              RGB_Color(1, 2, 3));
    // The disturber takes its box size here, so this call has to come before doit; a later call
    // with another object replaces the size.
    disturber.prepare_to_draw(&box, r);
    EXPECT_EQ(disturber.get_box_size(), Vector3D(2, 3, 4));
    s = At(0, 0, P);
    disturber.doit(s, r);
    EXPECT_EQ(s.position, shaken(Vector3D(2, 3, 4)));

    // The third edge has length zero. Dividing by it would give an infinite or undefined sample
    // point, so the expected result uses 1 for that axis.
    Box3D ground(Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 3, 0), Vector3D(0, 0, 0),
                 RGB_Color(1, 2, 3));
    disturber.prepare_to_draw(&ground, r);
    s = At(0, 0, P);
    disturber.doit(s, r);
    EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y) &&
                std::isfinite(s.position.z));
    EXPECT_EQ(s.position, shaken(Vector3D(2, 3, 1)));
    box.shut_down();
    ground.shut_down();
}

TEST(NoisyShaders, LabelsAndRecordsOfEveryVersion)
{
    // An empty label names the class; a label is kept.
    const std::vector<std::pair<Shader*, const char*>> made = {
        {new NoisyTexture2D(""), "NoisyTexture2D"},  {new NoisyTexture3D(""), "NoisyTexture3D"},
        {new NoisyOpacity2D(""), "NoisyOpacity2D"},  {new NoisyOpacity3D(""), "NoisyOpacity3D"},
        {new NoisyBumping2D(""), "NoisyBumping2D"},  {new NoisyBumping3D(""), "NoisyBumping3D"},
        {new LocationDisturber, "LocationDisturber"}};
    for (const auto& entry : made)
    {
        Shader* const shader = entry.first;
        const char* const name = entry.second;
        EXPECT_STREQ(shader->get_label().c_str(), name);
        EXPECT_STREQ(shader->getClassName(), name);
        // The current record goes round whole.
        storedfiles::KeepRecord(std::string(name) + "-current", name,
                                [&](opstream& os) { shader->write(os); });
        ompstream os;
        os.writeStreamablePointer(shader, true);
        impstream is(os.buffer(), os.length());
        auto back = Own(is.readPointer());
        ASSERT_TRUE(back) << name;
        // Reading must stop exactly at the end: a byte left over means that reading and writing
        // disagree on the layout.
        EXPECT_EQ(is.tellg(), os.length());
        ompstream again;
        again.writeStreamablePointer(back.get(), true);
        // Comparing bytes covers whatever the record holds without an accessor for each value. The
        // lengths are passed because a record may contain zero bytes.
        EXPECT_EQ(std::string(again.buffer(), size_t(again.length())),
                  std::string(os.buffer(), size_t(os.length())))
            << name;
        GStreamable::destroy(shader);
    }
    EXPECT_STREQ(NoisyTexture2D("Marble").get_label().c_str(), "Marble");

    // Older versions: the 3-D texture's version 1 has no inner version byte;
    // the bump's version 1 keeps the default strength; a missing noise
    // object is remade with defaults.
    NoisyTexture2D head("old");
    NoisyBumping2D bumpHead("old");
    NewColorDeviation3D deviation;
    NewNoiseData2D block;
    block.m_amplitude = 3;
    // One hand-written record: body writes the bytes in the old layout, and check examines the
    // object read from them.
    struct Case
    {
        const char* stem;
        const char* name;
        std::function<void(opstream&)> body;
        std::function<void(GStreamable&)> check;
    };
    const Case cases[] = {
        {"NoisyTexture3D-v1", "NoisyTexture3D",
         [&](opstream& os)
         {
             os.writeByte(1);
             // The qualified call writes the Shader part alone, without what NoisyTexture2D's own
             // write would add.
             head.Shader::write(os);
             os.writeStreamablePointer(&deviation, true);
         },
         [](GStreamable& o)
         {
             auto& t = dynamic_cast<NoisyTexture3D&>(o);
             EXPECT_STREQ(t.get_label().c_str(), "old");
             EXPECT_TRUE(g_cast<NewColorDeviation3D>(t.get_deviation()));
         }},
        {"NoisyTexture2D-null", "NoisyTexture2D",
         [&](opstream& os)
         {
             os.writeByte(1);
             head.Shader::write(os);
             os.writeStreamablePointer(nullptr, true);
         },
         [](GStreamable& o) { EXPECT_TRUE(dynamic_cast<NoisyTexture2D&>(o).get_deviation()); }},
        {"NoisyBumping2D-v1", "NoisyBumping2D",
         [&](opstream& os)
         {
             os.writeByte(1);
             bumpHead.Shader::write(os);
             // The record ends with the block and holds no strength. The amplitude of 3 shows that
             // the block was read and not remade.
             os.writeStreamablePointer(&block, true);
         },
         [](GStreamable& o)
         {
             auto& b = dynamic_cast<NoisyBumping2D&>(o);
             EXPECT_EQ(b.get_bump_value(), NoisyBumping2D::DefaultBumpValue);
             EXPECT_EQ(b.get_noise_data()->m_amplitude, 3.0f);
             EXPECT_EQ(b.getType(), Shader::BumpingShader);
         }},
        {"LocationDisturber-null", "LocationDisturber",
         [&](opstream& os)
         {
             os.writeByte(1);
             // This Shader part comes from a texture, yet the check expects the disturber's own
             // type.
             head.Shader::write(os);
             os.writeWord(1);
             os.writeStreamablePointer(nullptr, true);
         },
         [](GStreamable& o)
         {
             auto& d = dynamic_cast<LocationDisturber&>(o);
             EXPECT_TRUE(d.get_noise());
             EXPECT_EQ(d.get_shake_type(), LocationDisturber::LocationShake);
             EXPECT_EQ(d.getType(), 0x2002);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        storedfiles::KeepRecord(c.stem, c.name, c.body);
        // Written under the class name in c.name with the body's bytes, so readPointer builds the
        // real class from them.
        scenetest::FixtureRecord record(c.name, c.body);
        ompstream os;
        os.writeStreamablePointer(&record, true);
        impstream is(os.buffer(), os.length());
        auto read = Own(is.readPointer());
        ASSERT_TRUE(read);
        EXPECT_EQ(is.tellg(), os.length());
        c.check(*read);
    }
}

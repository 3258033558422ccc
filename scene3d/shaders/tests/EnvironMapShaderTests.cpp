// The environment-map shader: the face and pixel a reflection reaches, the
// lit colour of a mirror, the clamping setters and the stored record.
#include "scene3d/shaders/EnvironMapShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/ShadingLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Adds nothing; it exists so that the look-ups can be given a renderer.
class PlainRenderer : public GRenderer
{
};

/// Opens the shader's look-up steps to the tests.
class OpenEnvironMap : public EnvironMapShader
{
public:
    using EnvironMapShader::CubeMapCoordinates;
    using EnvironMapShader::GetCubeColor;
    using EnvironMapShader::MajorAxis;
    using EnvironMapShader::ReflectionVector;
};

// Indexed by face. Every channel is 0 or 255, any two colours differ by a full channel, and black
// is left out, because a look-up without a face returns black.
const RGB_Color kFaceColors[EnvironMapShader::kFaces] = {
    RGB_Color(255, 0, 0),   RGB_Color(0, 255, 0),   RGB_Color(0, 0, 255),
    RGB_Color(255, 255, 0), RGB_Color(0, 255, 255), RGB_Color(255, 0, 255)};

/// A face of one colour.
PixelMap* Flat(const RGB_Color& c, int side = 8)
{
    auto* map = new PixelMap(side, side, AbstractImage::RGBAlpha);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            map->set_pixel(x, y, RGBA_Color(c.red, c.green, c.blue, 255));
    return map;
}

/// The face a direction reaches, written out from the rule: the largest
/// component wins; of two equal largest, z before y before x.
int ExpectedFace(const Vector3D& r)
{
    const double ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
    // The >= comparisons let z win its ties and y win over x. The zero vector passes the first
    // test as well and lands on UP.
    if (az >= ax && az >= ay)
        return r.z >= 0 ? EnvironMapShader::UP : EnvironMapShader::DOWN;
    if (ay >= ax)
        return r.y >= 0 ? EnvironMapShader::BACK : EnvironMapShader::FRONT;
    return r.x >= 0 ? EnvironMapShader::RIGHT : EnvironMapShader::LEFT;
}

std::vector<uint8_t> Bytes(EnvironMapShader& s)
{
    ompstream os;
    s.write(os);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(os.buffer()),
                                reinterpret_cast<const uint8_t*>(os.buffer()) + os.length());
}

/// The length of the base shader's part of a record.
size_t ShaderPartLength()
{
    // Measures the base part by writing a base shader alone. The byte offsets in the tests below
    // hold as long as this is as long as the base part inside an EnvironMapShader's record; the
    // byte that follows it is the version.
    Shader base(Shader::PhotometricShader, "EnvironMapShader");
    ompstream os;
    base.write(os);
    return size_t(os.length());
}

std::unique_ptr<EnvironMapShader> ReadBack(const std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<EnvironMapShader>();
    impstream is(bytes.data(), long(bytes.size()));
    s->read(is);
    // The whole record must be used up. EXPECT lets the helper go on and return the shader, so the
    // caller's checks still run.
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    return s;
}

// The ambient light is shared by all shaders. Saving it on entry and restoring it in the
// destructor keeps a changed value from reaching other tests, even when an ASSERT leaves early.
struct AmbientScope
{
    GFColor saved = ShadingLight::Ambient();
    ~AmbientScope() { ShadingLight::Ambient(saved); }
};
} // namespace

TEST(EnvironMapShader, EqualComponentsChooseTheFaceOfTheRule)
{
    // The rows cover ties and signs. For (0.5, 1, -1), y and z tie, z wins, and its negative sign
    // gives DOWN; for (1, 1, 0.5), x and y tie and y gives BACK.
    const struct
    {
        Vector3D r;
        int face;
    } cases[] = {
        {Vector3D(1, 1, 1), EnvironMapShader::UP},
        {Vector3D(-1, -1, -1), EnvironMapShader::DOWN},
        {Vector3D(0.5, 1, 1), EnvironMapShader::UP},
        {Vector3D(0.5, 1, -1), EnvironMapShader::DOWN},
        {Vector3D(1, 1, 0.5), EnvironMapShader::BACK},
        {Vector3D(-1, -1, 0.5), EnvironMapShader::FRONT},
        {Vector3D(2, 1, 1), EnvironMapShader::RIGHT},
        {Vector3D(-2, 1, -1), EnvironMapShader::LEFT},
        {Vector3D(0, 0, 0), EnvironMapShader::UP},
        {Vector3D(0, -3, 0), EnvironMapShader::FRONT},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(OpenEnvironMap::MajorAxis(c.r), c.face) << c.r.x << " " << c.r.y << " " << c.r.z;
        // The test's own rule is held to the same table, since the mirror sphere below relies on
        // it for the expected colours.
        EXPECT_EQ(ExpectedFace(c.r), c.face);
    }
}

TEST(EnvironMapShader, FaceCoordinatesReachCentreAndCorners)
{
    // On a 64-pixel face the centre is pixel 32 and the edges 0 and 63;
    // the picture's row 0 is the top of the face.
    const struct
    {
        // The face is given separately from the direction, so (1, 1, 1) can be tried on both UP
        // and BACK. A middle value of 0.5 gives 0.5 * 64 = 32, while the far edge would give 64
        // and is held at 63. The last row asks for UP with z = 0, which must give pixel (0, 0) and
        // not a division by zero.
        Vector3D r;
        int face, px, py;
    } cases[] = {
        {Vector3D(0, 0, 1), EnvironMapShader::UP, 32, 32},
        {Vector3D(-1, -1, 1), EnvironMapShader::UP, 63, 0},
        {Vector3D(1, 1, 1), EnvironMapShader::UP, 0, 63},
        {Vector3D(1, -1, -1), EnvironMapShader::DOWN, 63, 0},
        {Vector3D(1, 1, 1), EnvironMapShader::BACK, 63, 0},
        {Vector3D(1, -1, -1), EnvironMapShader::FRONT, 0, 63},
        {Vector3D(1, -1, 1), EnvironMapShader::RIGHT, 63, 0},
        {Vector3D(-1, -1, 1), EnvironMapShader::LEFT, 0, 0},
        {Vector3D(1, 0, 0), EnvironMapShader::UP, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starts outside the picture, so a coordinate that is never written would show.
        int px = -1, py = -1;
        OpenEnvironMap::CubeMapCoordinates(c.r, c.face, 64, 64, px, py);
        EXPECT_EQ(px, c.px) << c.face << ": " << c.r.x << " " << c.r.y << " " << c.r.z;
        EXPECT_EQ(py, c.py) << c.face << ": " << c.r.x << " " << c.r.y << " " << c.r.z;
    }
}

TEST(EnvironMapShader, MirrorSphereShowsTheFaceOfEachReflection)
{
    // A mirror (Ks 1, no other light) seen orthographically along -z: every
    // pixel of the unit sphere shows the face its reflection reaches.
    AmbientScope ambient;
    ShadingLight::Ambient(GFColor(0, 0, 0));
    OpenEnvironMap mirror;
    // With ambient and diffuse shares at 0 and the specular share at 1, the result is the colour
    // of the map alone.
    mirror.SetKa(0);
    mirror.SetKd(0);
    mirror.SetKs(1);
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
        mirror.SetFace(face, Flat(kFaceColors[face]));
    PlainRenderer renderer;
    constexpr int kSide = 101;
    int inside = 0, agreeing = 0;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
        {
            // Maps pixel centres to the range -1 to 1: column 50 gives 50.5 / 101 * 2 - 1 = 0, the
            // middle of the sphere, and column 0 gives about -0.99.
            const double x = (i + 0.5) / kSide * 2 - 1, y = (j + 0.5) / kSide * 2 - 1;
            // The squared height of the unit sphere over this pixel; at zero or below the ray
            // misses it or just grazes it.
            const double zz = 1 - x * x - y * y;
            if (zz <= 0)
                continue;
            ++inside;
            const Vector3D n(x, y, std::sqrt(zz));
            const Vector3D to_eye(0, 0, 1);
            // The mirror rule d - 2(n.d)n for the view direction d = (0, 0, -1), where & is the
            // dot product. In the middle n = (0, 0, 1) and n.d = -1, so r = (0, 0, 1) and the face
            // is UP.
            const Vector3D r = Vector3D(0, 0, -1) - n * (2 * (n & Vector3D(0, 0, -1)));
            SurfaceLocalParameters s;
            s.normal = n;
            s.eye_direction = to_eye;
            s.output.color = GFColor(1, 1, 1);
            ASSERT_TRUE(mirror.doit(s, renderer));
            const RGB_Color got = static_cast<RGB_Color>(s.output.color);
            const RGB_Color& want = kFaceColors[ExpectedFace(r)];
            if (got.red == want.red && got.green == want.green && got.blue == want.blue)
                ++agreeing;
        }
    // The disc covers about pi / 4 of 101 * 101 pixels, roughly 8000. The bound makes sure that
    // the share below rests on a real number of samples.
    ASSERT_GT(inside, 7000);
    // Of about 8000 pixels some 40 may differ, which leaves room for reflections close to the
    // border between two faces.
    EXPECT_GE(double(agreeing) / inside, 0.995);
}

TEST(EnvironMapShader, LooksUpBlackWithoutAFaceOrWhileMapsAreMade)
{
    OpenEnvironMap shader;
    PlainRenderer renderer;
    SurfaceLocalParameters s;
    s.normal = Vector3D(0, 0, 1);
    // Tilted slightly off the normal; z remains by far the largest component of the reflection, so
    // UP is the face reached.
    s.eye_direction = Vector3D(0, 0.2, 1).normalized();
    // Looks the colour up anew at each call, so it follows the changes made to the shader in
    // between.
    const auto red = [&] { return shader.GetCubeColor(s, renderer).red; };
    EXPECT_EQ(red(), 0.0f);
    shader.SetFace(EnvironMapShader::UP, Flat(RGB_Color(255, 0, 0)));
    EXPECT_EQ(red(), 1.0f);
    // Busy belongs to the class and not to one shader, so it affects every look-up until it is
    // cleared.
    EnvironMapShader::Busy = true;
    const float while_busy = red();
    // Maps that are never generated are not being made either, so they stay visible while Busy is
    // set.
    shader.SetGenerate(EnvironMapShader::Never);
    const float loaded_while_busy = red();
    // Cleared before the results are checked, which is why they are held in variables.
    EnvironMapShader::Busy = false;
    EXPECT_EQ(while_busy, 0.0f);
    EXPECT_EQ(loaded_while_busy, 1.0f);
}

TEST(EnvironMapShader, SettersClampToTheirRanges)
{
    // NaN compares false with everything and would slip through a plain pair of range checks; the
    // setters must turn it into the lower bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EnvironMapShader s;
    const struct
    {
        // Holds the input, the value expected for Ka, Kd and Ks, which stay within 0 to 1, and the
        // one for N, which has no upper limit at 1: 1.5 becomes 1 for the first three and stays
        // 1.5 for N.
        float in, k, n;
    } factors[] = {{0.3f, 0.3f, 0.3f}, {1.5f, 1.0f, 1.5f}, {-2.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f}};
    for (const auto& c : factors)
    {
        s.SetKa(c.in);
        s.SetKd(c.in);
        s.SetKs(c.in);
        s.SetN(c.in);
        EXPECT_EQ(s.GetKa(), c.k) << c.in;
        EXPECT_EQ(s.GetKd(), c.k) << c.in;
        EXPECT_EQ(s.GetKs(), c.k) << c.in;
        EXPECT_EQ(s.GetN(), c.n) << c.in;
    }
    // The field of view is kept within 90 to 92 degrees, and the resolution below within 16 to
    // 2048.
    const float angles[][2] = {{89.0f, 90.0f}, {91.25f, 91.25f}, {93.0f, 92.0f}, {nan, 90.0f}};
    for (const auto& a : angles)
    {
        s.SetFOV(a[0]);
        EXPECT_EQ(s.GetFOV(), a[1]) << a[0];
    }
    const int resolutions[][2] = {{3, 16}, {64, 64}, {5000, 2048}, {-1, 16}};
    for (const auto& r : resolutions)
    {
        s.SetResolution(r[0]);
        EXPECT_EQ(s.GetResolution(), r[1]);
    }
    s.set_map_scale(-0.5);
    EXPECT_EQ(s.get_map_scale(), 0.0);
}

TEST(EnvironMapShader, RecordKeepsSettingsAndLoadedMaps)
{
    EnvironMapShader s;
    s.SetKa(0.1f);
    s.SetKd(0.2f);
    s.SetKs(0.3f);
    s.SetN(7);
    s.SetResolution(128);
    s.SetFOV(91.5f);
    s.SetType(EnvironMapShader::PlaneMap);
    s.set_map_scale(0.5);
    s.draw_hidden_object(true);
    s.SetBufferKind(EnvironMapShader::ABufferAntialiased);
    s.SetGenerate(EnvironMapShader::Never);
    // Faces 0, 2 and 4 are set, so the record must also tell which slots are empty.
    for (int face = 0; face < EnvironMapShader::kFaces; face += 2)
        s.SetFace(face, Flat(kFaceColors[face], 4));

    const std::vector<uint8_t> bytes = Bytes(s);
    // The buffer kind chosen above needs version 7.
    EXPECT_EQ(bytes[ShaderPartLength()], 7);
    auto back = ReadBack(bytes);
    EXPECT_EQ(back->GetKa(), 0.1f);
    EXPECT_EQ(back->GetKd(), 0.2f);
    EXPECT_EQ(back->GetKs(), 0.3f);
    EXPECT_EQ(back->GetN(), 7.0f);
    EXPECT_EQ(back->GetResolution(), 128);
    EXPECT_EQ(back->GetFOV(), 91.5f);
    EXPECT_EQ(back->GetType(), EnvironMapShader::PlaneMap);
    EXPECT_EQ(back->get_map_scale(), 0.5);
    EXPECT_TRUE(back->draw_hidden_object());
    EXPECT_EQ(back->GetBufferKind(), EnvironMapShader::ABufferAntialiased);
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
    {
        const PixelMap* map = back->GetFace(face);
        ASSERT_EQ(map != nullptr, face % 2 == 0) << face;
        // The odd faces have no map; for the others (3, 3) is the last pixel of a 4 by 4 picture.
        if (map)
            EXPECT_EQ(map->get_pixel(3, 3), kFaceColors[face]) << face;
    }
    EXPECT_EQ(Bytes(*back), bytes);

    // With the depth buffer the record is of version 6, without the kind.
    s.SetBufferKind(EnvironMapShader::ZBuffer);
    const std::vector<uint8_t> six = Bytes(s);
    EXPECT_EQ(six[ShaderPartLength()], 6);
    // The difference is the single byte that holds the buffer kind.
    EXPECT_EQ(six.size(), bytes.size() - 1);
}

TEST(EnvironMapShader, OlderRecordsTakeTheirDefaults)
{
    // A record of version 5 ends after the map scale: hidden objects are
    // drawn and the maps use the depth buffer.
    EnvironMapShader s;
    // A kind other than the depth buffer makes this a version 7 record, whose last two bytes are
    // the hidden-object flag and the kind. Cutting both and setting the version to 5 gives the
    // older form.
    s.SetBufferKind(EnvironMapShader::ABuffer);
    s.set_map_scale(0.25);
    std::vector<uint8_t> bytes = Bytes(s);
    const size_t version = ShaderPartLength();
    bytes[version] = 5;
    bytes.resize(bytes.size() - 2);
    auto back = ReadBack(bytes);
    EXPECT_TRUE(back->draw_hidden_object());
    // The source was set to ABuffer, so this value can only come from the default and not from the
    // record.
    EXPECT_EQ(back->GetBufferKind(), EnvironMapShader::ZBuffer);
    EXPECT_EQ(back->get_map_scale(), 0.25);
}

TEST(EnvironMapShader, RecordOutOfRangeIsClampedAndNotANumberRefused)
{
    EnvironMapShader s;
    const std::vector<uint8_t> good = Bytes(s);
    const size_t at = ShaderPartLength() + 1; // resolution, then the field of view
    struct Patch
    {
        uint16_t resolution;
        float fov;
        int resolution_read;
        float fov_read;
    };
    for (const Patch& p : {Patch{5000, 120.0f, 2048, 92.0f}, Patch{2, 10.0f, 16, 90.0f}})
    {
        std::vector<uint8_t> bytes = good;
        // Copied byte by byte, since a field in the record need not be aligned. The resolution
        // takes two bytes and the field of view the four after it.
        std::memcpy(&bytes[at], &p.resolution, 2);
        std::memcpy(&bytes[at + 2], &p.fov, 4);
        auto back = ReadBack(bytes);
        EXPECT_EQ(back->GetResolution(), p.resolution_read);
        EXPECT_EQ(back->GetFOV(), p.fov_read);
    }
    for (size_t field = 0; field < 5; ++field)
    {
        std::vector<uint8_t> bytes = good;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Five floats stand in a row from the field of view on, at offsets 2, 6, 10, 14 and 18
        // from the resolution; each is spoiled in turn while the others stay good.
        std::memcpy(&bytes[at + 2 + 4 * field], &nan, 4);
        EnvironMapShader target;
        impstream is(bytes.data(), long(bytes.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception) << field;
        // Both are the values of a new shader: a refused record must leave the target as it was,
        // also when the bad number comes after good ones.
        EXPECT_EQ(target.GetFOV(), 91.0f);
        EXPECT_EQ(target.GetKs(), 0.9f);
    }
    // Cut short anywhere: refused, never read past the end.
    for (size_t cut = ShaderPartLength(); cut + 1 < good.size(); cut += 3)
    {
        EnvironMapShader target;
        impstream is(good.data(), long(cut));
        EXPECT_THROW(target.read(is), GException) << cut;
    }
}

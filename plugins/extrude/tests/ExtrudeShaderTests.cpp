// The displacement shader: the amplitude's bump value and back with the
// sign of the filtering method and the inversion, the move of a sample by
// a picture's grey, the picture's edge, a shader without a picture, and
// the record in both versions.
#include "plugins/extrude/ExtrudeShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/AbstractImage.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/MappingParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
class ExtrudeRenderer : public GRenderer
{
};

/// Two columns: black on the left, white on the right, four rows.
PixelMap HalfWhite()
{
    PixelMap m(2, 4, AbstractImage::RGB);
    for (int y = 0; y < 4; ++y)
    {
        m.set_pixel(0, y, RGB_Color(0, 0, 0));
        m.set_pixel(1, y, RGB_Color(255, 255, 255));
    }
    return m;
}

/// The sample's own (s, t), not wrapped into the unit square as the
/// stock mappings wrap them.
class UnwrappedMapping : public MappingParameters
{
public:
    void get_parametric_coordinates(const SurfaceLocalParameters& s, float& u,
                                    float& v) const override
    {
        u = s.u;
        v = s.v;
    }
};

PixelMapLocation Holding(PixelMap* map)
{
    return PixelMapLocation(new MemoryPMSequence(map, false));
}

std::vector<uint8_t> ExtrudeBytes(GStreamable& s)
{
    ompstream os;
    s.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

void ReadExtrude(ExtrudeShader& s, const std::vector<uint8_t>& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    s.read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
}

/// The sample's position after the shader at (u, v), normal +z.
double RaisedAt(ExtrudeShader& shader, float u, float v)
{
    ExtrudeRenderer r;
    SurfaceLocalParameters s;
    s.position = Vector3D(1, 2, 3);
    s.normal = Vector3D(0, 0, 1);
    s.u = u;
    s.v = v;
    shader.doit(s, r);
    EXPECT_EQ(s.position.x, 1);
    EXPECT_EQ(s.position.y, 2);
    return s.position.z - 3;
}
} // namespace

TEST(ExtrudeShader, AmplitudeAndBumpValueConvertWithTheirSign)
{
    struct Case
    {
        int filtering;
        bool inverted;
        double disp, bump;
    };
    const Case cases[] = {
        {1, false, 0.04, -1.0}, {1, false, -0.04, 1.0}, {0, false, 0.04, 1.0},
        {0, true, 0.04, -1.0},  {1, true, 0.04, 1.0},   {1, false, 0.25, -2.5},
        {1, false, 1e-13, 0.0}, {0, false, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        ExtrudeShader s;
        EXPECT_EQ(s.getType(), Shader::DisplacementShader);
        EXPECT_EQ(s.get_filtering_method(), 1u);
        s.set_filtering_method(c.filtering);
        s.white_as_zero(c.inverted);
        s.set_disp_value(c.disp);
        EXPECT_NEAR(s.get_bump_value(), c.bump, 1e-12) << c.filtering << c.inverted << c.disp;
        if (c.bump != 0)
            EXPECT_NEAR(s.bump2disp(c.bump), c.disp, 1e-12);
    }
    ExtrudeShader s;
    EXPECT_EQ(s.bump2disp(1e-13), 0.0);
    // The inversion alone refreshes the bump value with the new sign.
    s.set_disp_value(0.04);
    s.white_as_zero(true);
    EXPECT_NEAR(s.get_bump_value(), 1.0, 1e-12);
}

TEST(ExtrudeShader, MovesTheSampleByThePicturesGrey)
{
    PixelMap picture = HalfWhite();
    ExtrudeShader shader(Holding(&picture), new UnwrappedMapping());
    shader.modify_normal(false);
    shader.set_disp_value(0.3);
    EXPECT_NEAR(RaisedAt(shader, 1.0f, 0.5f), 0.3, 1e-6);
    EXPECT_NEAR(RaisedAt(shader, 0.0f, 0.5f), 0.0, 1e-6);
    EXPECT_NEAR(RaisedAt(shader, 0.5f, 0.5f), 0.15, 1e-6);
    // The zero level: a grey equal to it does not move the sample.
    shader.set_zero_shift(0.5);
    EXPECT_NEAR(RaisedAt(shader, 0.5f, 0.5f), 0.0, 1e-6);
    EXPECT_NEAR(RaisedAt(shader, 0.0f, 0.5f), -0.15, 1e-6);
    shader.set_zero_shift(0);
    shader.white_as_zero(true);
    EXPECT_NEAR(RaisedAt(shader, 1.0f, 0.5f), -0.3, 1e-6);
    shader.white_as_zero(false);
    // Outside the unit square the picture's edge is read.
    SurfaceLocalParameters s;
    ExtrudeRenderer r;
    for (float u : {1.5f, 7.0f})
    {
        s.u = u;
        s.v = 0.5f;
        EXPECT_NEAR(shader.get_shift_at(s, r), 0.3, 1e-6) << u;
    }
    s.u = -0.5f;
    EXPECT_NEAR(shader.get_shift_at(s, r), 0.0, 1e-6);
}

TEST(ExtrudeShader, WithoutAPictureNothingMovesButTheBumpShadingStillRuns)
{
    ExtrudeShader shader(PixelMapLocation(), new MappingParameters());
    shader.set_disp_value(0.3);
    ExtrudeRenderer r;
    SurfaceLocalParameters s;
    s.position = Vector3D(1, 2, 3);
    s.normal = Vector3D(0, 0, 1);
    // The bump shading answers false without a picture, and its answer is
    // the shader's.
    EXPECT_FALSE(shader.doit(s, r));
    EXPECT_EQ(s.position, Vector3D(1, 2, 3));
    shader.modify_normal(false);
    EXPECT_TRUE(shader.doit(s, r));
    EXPECT_EQ(s.position, Vector3D(1, 2, 3));
}

TEST(ExtrudeShader, BothVersionsOfTheRecordReadAsTheSameShader)
{
    ExtrudeShader shader;
    shader.set_zero_shift(0.25);
    shader.modify_normal(false);
    shader.white_as_zero(true);
    shader.set_disp_value(0.09);
    const auto v1 = ExtrudeBytes(shader);

    ompstream old;
    old.writeByte(0);
    shader.AdvancedTextureShader::write(old);
    old << shader.get_bump_value() << shader.get_zero_shift();
    old.writeDWord(0);
    old.writeDWord(1);
    old << shader.bump_value_track() << shader.zero_shift_track();
    const auto* b = reinterpret_cast<const uint8_t*>(old.buffer());
    const std::vector<uint8_t> v0(b, b + old.length());

    for (const auto* bytes : {&v1, &v0})
    {
        ExtrudeShader back;
        ReadExtrude(back, *bytes);
        EXPECT_EQ(back.getType(), Shader::DisplacementShader);
        EXPECT_EQ(back.get_zero_shift(), 0.25);
        EXPECT_FALSE(back.modify_normal());
        EXPECT_TRUE(back.white_as_zero());
        EXPECT_NEAR(back.get_disp_value(), 0.09, 1e-12);
        EXPECT_EQ(ExtrudeBytes(back), v1);
    }

    auto newer = v1;
    newer[0] = 2;
    ExtrudeShader refused;
    impstream is(newer.data(), long(newer.size()));
    EXPECT_THROW(refused.read(is), InvalidPStream_Exception);
    auto cut = v1;
    cut.resize(cut.size() - 5);
    impstream short_is(cut.data(), long(cut.size()));
    EXPECT_THROW(refused.read(short_is), InvalidPStream_Exception);
}

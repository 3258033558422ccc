// The clouds shader: its texture against a transcription in closed form,
// its normalisation, and its records of every version.
#include "plugins/Cloudform/CloudsShader.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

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
        const double fx = s.m_frequency_x * std::pow(2.0, i),
                     fy = s.m_frequency_y * std::pow(2.0, i);
        const double a = s.m_amplitude * std::pow(2.0, -0.5 * i);
        sx += a * std::sin(fx * x + pi / 2 * std::sin(fy * y / 2) + pi * std::sin(fx * z / 2)) +
              s.m_contrast;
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
    const Case cases[] = {{3, 0.6, 0.0, 0.01, 0.01}, {5, 1.3, 0.4, 0.07, 0.002}, {1, 0.2, 4, 1, 3}};
    for (const Case& k : cases)
    {
        CloudsShader s;
        s.m_terms = k.terms;
        s.m_amplitude = k.amplitude;
        s.m_contrast = k.contrast;
        s.m_frequency_x = k.fx;
        s.m_frequency_y = k.fy;
        for (double x : {-317.5, 0.0, 41.25})
            for (double y : {-12.0, 88.8})
                for (double z : {0.5, 263.0})
                    EXPECT_NEAR(s.texture_value(x, y, z), ShaderTestTexture(s, x, y, z), 1e-12)
                        << k.terms << " at " << x << " " << y << " " << z;
    }
    CloudsShader none;
    none.m_terms = 0;
    EXPECT_EQ(none.texture_value(1, 2, 3), 0.0);
}

TEST(CloudsShaderTexture, NormalisationIsTheSquaredSumOfTheTermPeaks)
{
    CloudsShader s;
    const double r2 = std::numbers::sqrt2;
    EXPECT_NEAR(s.squared_norm(), std::pow(0.6 + 0.6 / r2 + 0.3, 2), 1e-12);
    s.m_contrast = 4;
    EXPECT_NEAR(s.squared_norm(), std::pow(12.9 + 0.6 / r2, 2), 1e-12);
}

namespace
{
void WriteShaderRecord(opstream& os, int version, CloudsShader& from)
{
    os.writeByte(uint8_t(version));
    from.Shader::write(os);
    os.writeDWord(uint32_t(from.m_terms));
    os << from.m_amplitude << from.m_contrast << from.m_frequency_x;
    os.writeDWord(uint32_t(from.m_reserved));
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
    odd.m_frequency_y = 0.5;
    odd.m_reserved = 9;
    odd.m_border_blur = 30;
    odd.m_ambient = 0.5;
    odd.m_texture = 0.125;
    odd.m_specular = 0.75;
    odd.m_diffuse = 0.375;
    odd.m_color = GFColor(0.25f, 0.5f, 1.0f);
    for (int version = 0; version <= CloudsShader::kRecordVersion; ++version)
    {
        ompstream os;
        WriteShaderRecord(os, version, odd);
        impstream is(os.buffer(), os.length());
        CloudsShader back;
        back.read(is);
        EXPECT_EQ(is.bytesLeft(), 0) << version;
        EXPECT_EQ(back.m_terms, 5);
        EXPECT_EQ(back.m_contrast, 2.0);
        // The one stored frequency serves both sums.
        EXPECT_EQ(back.m_frequency_x, 0.05);
        EXPECT_EQ(back.m_frequency_y, 0.05);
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

#include "CloudsShader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
/// The amplitude of each term against the one before.
constexpr double kCloudTermFalloff = std::numbers::sqrt2 * 0.5;
} // namespace

CloudsShader::CloudsShader() = default;
CloudsShader::~CloudsShader() = default;

double CloudsShader::texture_value(double x, double y, double z) const
{
    const int32_t terms = std::min(m_terms, kMostTerms);
    if (terms < 1)
        return 0.0;
    constexpr double pi = std::numbers::pi;
    double a = m_amplitude, fx = m_frequency_x, fy = m_frequency_y;
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < terms; ++i)
    {
        // Both phases take their z term at the x frequency.
        const double px = pi / 2 * std::sin(fy * y / 2) + pi * std::sin(fx * z / 2);
        const double py = pi / 2 * std::sin(fx * x / 2) + pi * std::sin(fx * z / 2);
        sx += a * std::sin(fx * x + px) + m_contrast;
        sy += a * std::sin(fy * y + py) + m_contrast;
        fx *= 2;
        fy *= 2;
        a *= kCloudTermFalloff;
    }
    return sx * sy;
}

double CloudsShader::squared_norm() const
{
    double norm = 0, a = m_amplitude;
    for (int32_t i = 0; i < std::min(m_terms, kMostTerms); ++i)
    {
        norm += a + m_contrast;
        a *= kCloudTermFalloff;
    }
    return norm * norm;
}

void CloudsShader::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    Shader::write(os);
    os.writeDWord(uint32_t(m_terms));
    os << m_amplitude << m_contrast << m_frequency_x;
    os.writeDWord(uint32_t(m_reserved));
    os << m_border_blur;
    os << m_ambient << m_texture << m_specular << m_diffuse;
    os << m_color;
}

void CloudsShader::read(ipstream& is)
{
    const int version = is.readByte();
    if (version > kRecordVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    Shader::read(is);
    const int32_t terms = int32_t(is.readDWord());
    double amplitude = 0, contrast = 0, frequency = 0;
    is >> amplitude >> contrast >> frequency;
    const int32_t reserved = int32_t(is.readDWord());
    double blur = m_border_blur;
    if (version >= 1)
        is >> blur;
    double ambient = m_ambient, texture = m_texture, specular = m_specular, diffuse = m_diffuse;
    GFColor color = m_color;
    if (version >= 2)
    {
        is >> ambient >> texture >> specular >> diffuse;
        is >> color;
    }
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (terms > kMostTerms)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_terms = terms;
    m_amplitude = amplitude;
    m_contrast = contrast;
    m_frequency_x = m_frequency_y = frequency;
    m_reserved = reserved;
    m_border_blur = blur;
    m_ambient = ambient;
    m_texture = texture;
    m_specular = specular;
    m_diffuse = diffuse;
    m_color = color;
}

/*
 * Applies a film-like response to the colour a sample already has, channel by channel, with
 * amplitude, contrast and filter colour that can each be animated through a track bound to its
 * field. It derives from the fog shader but replaces its shading and keeps the base switch
 * permanently set, whatever value a caller passes.
 */
#include "plugins/Patterna/ExposureShader.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <cmath>

// Builds one track initialiser: the field serves as both getter and setter, and its name becomes
// part of the track's name, as in "ExposureShader_m_color_track".
#define EXPOSURE_TRACK(field)                                                                      \
    m_##field##_track(*this, "ExposureShader_m_" #field "_track",                                  \
                      TrackAccessors<&ExposureShader::m_##field, &ExposureShader::m_##field>())

ExposureShader::ExposureShader()
    : FogShader(0.0, 0.0, GFColor(0.0f, 0.0f, 0.0f), nullptr), EXPOSURE_TRACK(amplitude),
      EXPOSURE_TRACK(color), EXPOSURE_TRACK(contrast)
{
    FogShader::DisableShadik(true);
}

ExposureShader::~ExposureShader() = default;

void ExposureShader::DisableShadik(bool)
{
    FogShader::DisableShadik(true);
}

bool ExposureShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    if (EnvironMapShader::Busy)
        return true;
    const float filter[3] = {m_color.red, m_color.green, m_color.blue};
    float* channel[3] = {&s.output.color.red, &s.output.color.green, &s.output.color.blue};
    for (int i = 0; i < 3; ++i)
    {
        // With the default settings a channel of 0 stays 0, 0.5 becomes 1 - exp(-0.75), about
        // 0.53, and 1.0 becomes about 0.78.
        const double c = std::pow(double(*channel[i]), double(m_contrast));
        *channel[i] = float(1.0 - std::exp(-c * filter[i] * m_amplitude));
    }
    return true;
}

void ExposureShader::write(opstream& os)
{
    os.writeByte(0);
    FogShader::write(os);
    os << m_amplitude << m_color << m_contrast;
    os << m_amplitude_track << m_color_track << m_contrast_track;
}

void ExposureShader::read(ipstream& is)
{
    is.readByte();
    FogShader::read(is);
    is >> m_amplitude >> m_color >> m_contrast;
    is >> m_amplitude_track >> m_color_track >> m_contrast_track;
    is.check();
}

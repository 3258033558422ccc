/*
 * Multiplies a sample's colour by a brightness that is stored with its animation track.
 * Construction, editing and reading all pass through the clamping setter, so the factor applied to
 * a sample lies between 0 and kBrightest. The record is written and read in the same order, and a
 * change to one side needs the same change to the other.
 */
#include "plugins/tests/examples/shader/BrightnessShader.h"

#include "plugins/tests/examples/shader/ExampleShaderModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"

#include <algorithm>

G_IMPLEMENT_META(ExampleBrightnessShader, Shader, &g_hExampleShaderModule)

namespace
{
constexpr uint8_t kVersion = 1;
} // namespace

// The member starts neutral so that it has a value before the track is built; the argument then
// goes through the setter, and 3.0 ends up as 2.0.
ExampleBrightnessShader::ExampleBrightnessShader(float brightness)
    : Shader(MappingShader), m_brightness(kNeutral),
      m_brightness_track(*this, "ExampleBrightnessShader_m_brightness_track",
                         TrackAccessors<&ExampleBrightnessShader::get_brightness,
                                        &ExampleBrightnessShader::set_brightness>())
{
    set_brightness(brightness);
    set_label(nullptr);
}

ExampleBrightnessShader::~ExampleBrightnessShader() = default;

void ExampleBrightnessShader::set_brightness(float brightness)
{
    m_brightness = std::clamp(brightness, 0.0f, kBrightest);
}

bool ExampleBrightnessShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // A reference, so the sample's output colour is changed in place.
    GFColor& colour = s.output.color;
    // A factor above 1 can push a channel past full, so it is capped: 0.8 * 1.5 = 1.2 becomes 1.0,
    // while 0.4 * 1.5 = 0.6 stays.
    colour.red = std::min(1.0f, colour.red * m_brightness);
    colour.green = std::min(1.0f, colour.green * m_brightness);
    colour.blue = std::min(1.0f, colour.blue * m_brightness);
    return true;
}

void ExampleBrightnessShader::write(opstream& os)
{
    os.writeByte(kVersion);
    Shader::write(os);
    os << m_brightness << m_brightness_track;
}

void ExampleBrightnessShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    // An unknown version is refused before the base part or any field is read.
    if (version != kVersion)
        throw OldVersionOfClass_Exception(version, "ExampleBrightnessShader");
    Shader::read(is);
    // The value waits in a local until the stream has been checked, then takes the setter's
    // limits, so a stored 5.0 loads as 2.0.
    float brightness = kNeutral;
    is >> brightness >> m_brightness_track;
    is.check();
    set_brightness(brightness);
}

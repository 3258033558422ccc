/*
 * Turns a picture's grey into a shift along the normal, and keeps the amplitude and the inherited
 * bump value as two forms of one quantity. The setters derive the bump value from the amplitude;
 * reading goes the other way, because the record holds only the bump value. While drawing,
 * prepare_to_draw brings the bump value up to date, then doit shifts the sample by get_shift_at
 * and may pass it to the base class's bump shading. Both conversions depend on the inversion flag
 * and the filtering method at the time of the call.
 */
#include "plugins/extrude/ExtrudeShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/MappingParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kExtrudeTiny = 1e-12;
/// A bump value of 5·√d matches a displacement of d scene units.
constexpr double kExtrudeBumpPerRootUnit = 5.0;
constexpr uint8_t kExtrudeVersion = 1;
} // namespace

// Both constructors need this same initializer: it binds the track to this object and reaches
// m_zero_shift through the accessors.
#define EXTRUDE_TRACK                                                                              \
    m_zero_shift_track(                                                                            \
        *this, "ExtrudeShader_m_zero_shift_track",                                                 \
        TrackAccessors<&ExtrudeShader::m_zero_shift, &ExtrudeShader::m_zero_shift>())

ExtrudeShader::ExtrudeShader() : EXTRUDE_TRACK
{
    set_default();
}

ExtrudeShader::ExtrudeShader(const PixelMapLocation& location, MappingParameters* mapping)
    : AdvancedBumpingShader(location, mapping), EXTRUDE_TRACK
{
    set_default();
}

ExtrudeShader::~ExtrudeShader() = default;

void ExtrudeShader::set_default()
{
    m_zero_shift = 0.0;
    m_disp_value = bump2disp(get_bump_value());
    m_white_as_zero = false;
    m_modify_normal = true;
    set_filtering_method(1);
    setType(DisplacementShader);
}

double ExtrudeShader::sign_factor() const
{
    // The two conditions cancel out: filtering method 1 alone gives -1, and with the inversion as
    // well it gives 1.
    return (m_white_as_zero ? -1.0 : 1.0) * (get_filtering_method() != 0 ? -1.0 : 1.0);
}

double ExtrudeShader::disp2bump(double d) const
{
    if (std::fabs(d) < kExtrudeTiny)
        return 0.0;
    // For d = 0.04 with filtering method 1 and no inversion: the root is 0.2, times 5 is 1, and
    // the factor makes it -1. The root is taken of |d|, so a negative amplitude keeps its sign
    // separately.
    return (d < 0.0 ? -1.0 : 1.0) * sign_factor() * kExtrudeBumpPerRootUnit *
           std::sqrt(std::fabs(d));
}

double ExtrudeShader::bump2disp(double b) const
{
    if (std::fabs(b) < kExtrudeTiny)
        return 0.0;
    const double root = b / kExtrudeBumpPerRootUnit;
    // The factor is 1 or -1 and so its own inverse: b = -1 under filtering method 1 gives (-1) ·
    // (-1) · 0.2² = 0.04 again.
    return (b < 0.0 ? -1.0 : 1.0) * sign_factor() * root * root;
}

void ExtrudeShader::white_as_zero(bool on)
{
    // The flag is stored first because disp2bump reads it through sign_factor.
    m_white_as_zero = on;
    set_bump_value(disp2bump(m_disp_value));
}

void ExtrudeShader::set_disp_value(double d)
{
    m_disp_value = d;
    set_bump_value(disp2bump(d));
}

void ExtrudeShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    TextureShader::prepare_to_draw(object, renderer);
    // Every drawing thread prepares while others already shade: the bump
    // value is written only when it is not the amplitude's yet (after a
    // change of the filtering method), never over a reader's same value.
    const double bump = disp2bump(m_disp_value);
    if (get_bump_value() != bump)
        set_bump_value(bump);
}

float ExtrudeShader::get_shift_at(SurfaceLocalParameters& s, GRenderer&)
{
    const PixelMap* picture = get_map();
    const MappingParameters* mapping = get_mapping();
    if (!picture || !mapping)
        return 0.0f;
    float u, v;
    mapping->get_parametric_coordinates(s, u, v);
    // Coordinates outside the unit square hold the picture's edge instead of repeating it: u = 7
    // reads the same as u = 1.
    u = std::clamp(u, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const GFColor c = PixelMapTools::BilinearApproximation(*picture, u, v, false);
    const double grey = (double(c.red) + c.green + c.blue) * 0.3333333333333333;
    // A grey of 0.5 with zero level 0.25 and amplitude 0.3 gives 0.075, or -0.075 when inverted.
    // Greys below the zero level move the sample the other way.
    const double h = (grey - m_zero_shift) * m_disp_value;
    return float(m_white_as_zero ? -h : h);
}

bool ExtrudeShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // get_shift_at is virtual and takes its sample by non-const reference, so it works on a copy
    // and s changes only by the move below.
    SurfaceLocalParameters copy(s);
    const double h = get_shift_at(copy, renderer);
    s.position = s.position + s.normal * h;
    if (m_modify_normal)
        return AdvancedBumpingShader::doit(s, renderer);
    return true;
}

void ExtrudeShader::write(opstream& os)
{
    // The filtering method may have changed since the last conversion, and reading rebuilds the
    // amplitude from this value, so it is refreshed before the base class writes it.
    set_bump_value(disp2bump(m_disp_value));
    os.writeByte(kExtrudeVersion);
    AdvancedBumpingShader::write(os);
    os << m_zero_shift;
    os.writeDWord(m_modify_normal ? 1u : 0u);
    os.writeDWord(m_white_as_zero ? 1u : 0u);
    os << m_zero_shift_track;
}

void ExtrudeShader::old_read(ipstream& is)
{
    // Version 0 starts with the texture shader's part; the bump value and its track follow as
    // separate fields, with the track after the flags.
    AdvancedTextureShader::read(is);
    double bump = 0.0;
    is >> bump >> m_zero_shift;
    set_bump_value(bump);
    m_modify_normal = is.readDWord() != 0;
    m_white_as_zero = is.readDWord() != 0;
    is >> bump_value_track() >> m_zero_shift_track;
}

void ExtrudeShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kExtrudeVersion)
        throw OldVersionOfClass_Exception(version, "ExtrudeShader");
    if (version == 0)
        old_read(is);
    else
    {
        AdvancedBumpingShader::read(is);
        is >> m_zero_shift;
        m_modify_normal = is.readDWord() != 0;
        m_white_as_zero = is.readDWord() != 0;
        is >> m_zero_shift_track;
    }
    is.check();
    setType(DisplacementShader);
    // This comes last because the conversion needs the flag as read: 1.5 with inversion and
    // filtering method 1 gives 0.3² = 0.09.
    m_disp_value = bump2disp(get_bump_value());
}

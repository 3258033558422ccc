/*
 * Moves a surface sample by a height taken from a picture and turns its normal to match the slope.
 * doit calls get_shift_at three times, at the sample's own coordinates and one small step along
 * each axis. Each call runs the inherited texture look-up on the very sample being shaded, so its
 * coordinates and colour serve as working space. The profile fields are bound to animation tracks,
 * can be set aside and put back, and are streamed behind the base class's record.
 */
#include "scene3d/shaders/PictureProfileShader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>

G_IMPLEMENT_META(PictureProfileShader, AdvancedTextureShader, &g_h3DModule)

namespace
{
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFirstWithTracks = 1;
const char* const kLabel = "PictureProfile";
// The step of the slopes' forward differences, in texture coordinates,
// and its reciprocal.
constexpr float kStep = 0.01f;
constexpr double kPerStep = 100.0;
// Mid-grey: the sum of the three channels at height 0.
constexpr double kMidGrey = 1.5;
constexpr double kThird = 0.3333333333333333;

/// The marker of a renderer whose samples move along their own normal.
class UseNormalMarker : public GRendererLocalStorageItem
{
};

// One index serves all renderers; it is made on first use, and the marker itself is kept per
// renderer.
const GRenderer::LocalStorageIndex& UseNormalIndex()
{
    static const GRenderer::LocalStorageIndex index;
    return index;
}

/// How far in (0..1) from a border of fade width `width` a coordinate
/// distance `d` is; a width of 0 makes a step at the border.
float FadeWeight(float d, float width)
{
    // Handled apart because the division below would fail for a width of 0.
    if (width == 0.0f)
        return d > 0.0f ? 1.0f : 0.0f;
    const float x = std::clamp(d / width, 0.0f, 1.0f);
    // Smoothstep, flat at both ends so the fade leaves no crease. With width 0.1 and d = 0.025, x
    // is 0.25 and the weight 0.15625.
    return x * x * (3.0f - 2.0f * x);
}
} // namespace

#define PROFILE_TRACK(field)                                                                       \
    m_##field##_track(                                                                             \
        *this, "PictureProfileShader_m_" #field "_track",                                          \
        TrackAccessors<&PictureProfileShader::get_##field, &PictureProfileShader::set_##field>())

#define PROFILE_TRACKS                                                                             \
    PROFILE_TRACK(amplitude), PROFILE_TRACK(normal_amplitude), PROFILE_TRACK(delta_s0),            \
        PROFILE_TRACK(delta_s1), PROFILE_TRACK(delta_t0), PROFILE_TRACK(delta_t1)

PictureProfileShader::PictureProfileShader() : PROFILE_TRACKS
{
    init();
}

// Members are initialised in declaration order, so the tracks are built before the four fade
// widths receive their values; the list keeps that order.
PictureProfileShader::PictureProfileShader(const char* file, float x_scale, float y_scale,
                                           float angle, float x_shift, float y_shift,
                                           float x_soft_border, float y_soft_border,
                                           float amplitude, float normal_amplitude,
                                           uint8_t border_fades, float delta_s0, float delta_s1,
                                           float delta_t0, float delta_t1)
    : AdvancedTextureShader(file, x_scale, y_scale, angle, x_shift, y_shift),
      m_amplitude(amplitude), m_normal_amplitude(normal_amplitude),
      m_fades(border_fades), PROFILE_TRACKS, m_delta_s0(delta_s0), m_delta_s1(delta_s1),
      m_delta_t0(delta_t0), m_delta_t1(delta_t1)
{
    set_x_soft_border(x_soft_border);
    set_y_soft_border(y_soft_border);
    init();
    set_label(kLabel);
}

PictureProfileShader::~PictureProfileShader()
{
    // Called in the destructor's body, while the tracks and the parameter copy still exist.
    leave_renderings();
}

void PictureProfileShader::init()
{
    // Shared by both constructors and the end of read, so type and filtering method end up the
    // same whichever way the object was made.
    setType(DisplacementShader);
    set_filtering_method(BoxFiltered);
}

void PictureProfileShader::UseNormal(GRenderer& renderer, bool on)
{
    const GRenderer::LocalStorageIndex& index = UseNormalIndex();
    // Leaves a renderer already in the wanted state alone, so repeated calls make no second
    // marker.
    if (on == (index.get(renderer) != nullptr))
        return;
    index.set(renderer, on ? new UseNormalMarker : nullptr);
}

bool PictureProfileShader::UseNormal(GRenderer& renderer)
{
    return UseNormalIndex().get(renderer) != nullptr;
}

float PictureProfileShader::get_shift_at(float s, float t, SurfaceLocalParameters& sample,
                                         GRenderer& renderer)
{
    sample.u = s;
    sample.v = t;
    // A height, not a colouring: the picture's alpha leaves the opacity.
    const float opacity = sample.output.opacity;
    AdvancedTextureShader::doit(sample, renderer);
    sample.output.opacity = opacity;
    const GFColor& c = sample.output.color;
    // With amplitude 0.1, white gives (3 - 1.5) * 0.1 / 3 = 0.05 and black -0.05.
    double h = (double(c.red) + c.green + c.blue - kMidGrey) * m_amplitude * kThird;
    // The weights multiply, so two half-faded borders meeting in a corner leave a quarter. A slope
    // look-up past s = 1 gets a negative distance to that border, hence weight 0 if its fade is
    // set.
    if (m_fades & FadeS0)
        h *= FadeWeight(s, m_delta_s0);
    if (m_fades & FadeS1)
        h *= FadeWeight(1.0f - s, m_delta_s1);
    if (m_fades & FadeT0)
        h *= FadeWeight(t, m_delta_t0);
    if (m_fades & FadeT1)
        h *= FadeWeight(1.0f - t, m_delta_t1);
    return float(h);
}

bool PictureProfileShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const float s0 = s.u, t0 = s.v;
    const float h = get_shift_at(s0, t0, s, renderer);
    // Between two vectors * is the cross product and & the dot product.
    const Vector3D D = UseNormal(renderer) ? s.normal : s.dPdu * s.dPdv;
    s.position += D.normalized() * double(h);
    // The height's change over one step, scaled to a whole unit: 0.02 rising to 0.023 gives a
    // slope of 0.3.
    const double ds = (double(get_shift_at(s0 + kStep, t0, s, renderer)) - h) * kPerStep;
    const double dt = (double(get_shift_at(s0, t0 + kStep, s, renderer)) - h) * kPerStep;
    const Vector3D V = (s.dPdu * dt - s.dPdv * ds) * double(m_normal_amplitude);
    // With dPdu = x, dPdv = y and D = z, this gives z - (x * ds + y * dt) * m_normal_amplitude, a
    // normal leaning away from the rise.
    Vector3D N = D + V * D;
    // The tangents' cross product may point to the other side of the surface; the result is turned
    // to the side of the incoming normal, which must not be overwritten before this test.
    if ((N & s.normal) < 0.0)
        N = -N;
    s.normal = N.normalized();
    // The colour is deliberately that of the last look-up.
    s.u = s0;
    s.v = t0;
    return true;
}

PictureProfileShader::Parameters PictureProfileShader::parameters() const
{
    return Parameters{m_amplitude, m_normal_amplitude, m_fades,   m_delta_s0,
                      m_delta_s1,  m_delta_t0,         m_delta_t1};
}

void PictureProfileShader::store_parameters_copy()
{
    // Holds the field values, not the tracks.
    m_copy = std::make_unique<Parameters>(parameters());
}

void PictureProfileShader::restore_parameters()
{
    if (!m_copy)
        return;
    const Parameters& p = *m_copy;
    m_amplitude = p.amplitude;
    m_normal_amplitude = p.normal_amplitude;
    m_fades = p.fades;
    m_delta_s0 = p.delta_s0;
    m_delta_s1 = p.delta_s1;
    m_delta_t0 = p.delta_t0;
    m_delta_t1 = p.delta_t1;
    // p refers into the copy, so it can be released only after the last field is taken.
    m_copy.reset();
}

void PictureProfileShader::write(opstream& os)
{
    os.writeByte(kVersion);
    AdvancedTextureShader::write(os);
    os << m_amplitude << m_normal_amplitude;
    // The fade bits go out as one byte between the amplitudes and the widths; read depends on this
    // order.
    os.writeByte(m_fades);
    os << m_delta_s0 << m_delta_s1 << m_delta_t0 << m_delta_t1;
    os << m_amplitude_track << m_normal_amplitude_track << m_delta_s0_track << m_delta_s1_track
       << m_delta_t0_track << m_delta_t1_track;
}

void PictureProfileShader::read(ipstream& is)
{
    set_label(kLabel);
    const uint8_t v = is.readByte();
    is.check();
    // A later version's layout is unknown here, so it is refused before any more of the record is
    // read.
    if (v > kVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    AdvancedTextureShader::read(is);
    is >> m_amplitude >> m_normal_amplitude;
    m_fades = is.readByte();
    is >> m_delta_s0 >> m_delta_s1 >> m_delta_t0 >> m_delta_t1;
    // A version 0 record ends before the tracks, which then stay as they were.
    if (v >= kFirstWithTracks)
        is >> m_amplitude_track >> m_normal_amplitude_track >> m_delta_s0_track >>
            m_delta_s1_track >> m_delta_t0_track >> m_delta_t1_track;
    is.check();
    init();
}

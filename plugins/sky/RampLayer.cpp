/*
 * Draws a colour ramp across the sky and stores its parameters together with their animation
 * tracks. Every drawing builds a new geometry from the present members, so edits and track values
 * show without a preparing step. Both draw() and compute_sample() go through make_geometry(), the
 * one place where members are handed to the renderer's side.
 */
#include "plugins/sky/RampLayer.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/RampGeometry.h"

#include "base/pstream.h"
#include "gui/NamesMapper.h"

G_IMPLEMENT_META(RampLayer, SkyLayer, &g_hSkyModule)

namespace
{
#define RAMP_FLOAT_TRACK(track, field)                                                             \
    track(*this, "RampLayer_" #track, TrackAccessors<&RampLayer::field, &RampLayer::field>())
} // namespace

// The colour list needs accessors of its own, which copy the whole list between layer and key; the
// plain numbers use the shared macro.
RampLayer::RampLayer()
    : m_SkyColorTrack(
          *this, "RampLayer_m_SkyColorTrack",
          [](const RampLayer& o, GOrderColorAnimatableParameter& key)
          { key.value.copy(o.m_SkyColor); },
          [](RampLayer& o, const GOrderColorAnimatableParameter& key)
          { o.m_SkyColor.copy(key.value); }),
      RAMP_FLOAT_TRACK(m_mixture_param_track, m_mixture_param),
      RAMP_FLOAT_TRACK(m_horizont_cos_track, m_horizont_cos),
      RAMP_FLOAT_TRACK(m_bank_angle_track, m_bank_angle),
      RAMP_FLOAT_TRACK(m_bank_azimuth_track, m_bank_azimuth),
      RAMP_FLOAT_TRACK(m_alpha_track, m_alpha)
{
    // The starting ramp runs from a light blue at 0 to a dark blue at 1.
    m_SkyColor.insert(new OrderedColor(RGB_Color(100, 160, 220), 0.0));
    m_SkyColor.insert(new OrderedColor(RGB_Color(40, 60, 130), 1.0));
    m_cover_background = true;
    set_label(make_layer_name(gMetaClass_));
}

RampLayer::~RampLayer() = default;

std::unique_ptr<ABG_RampLayer> RampLayer::make_geometry() const
{
    return std::make_unique<ABG_RampLayer>(m_depth, m_blend_mode, m_mixture_param, m_horizont_cos,
                                           m_bank_angle, m_bank_azimuth, m_alpha, m_linear_ramp,
                                           m_SkyColor);
}

void RampLayer::write(opstream& os)
{
    os.writeByte(0);
    SkyLayer::write(os);
    os.writeStreamable(&m_SkyColor);
    os << m_SkyColorTrack;
    os << m_mixture_param << m_horizont_cos << m_bank_angle << m_bank_azimuth << m_alpha;
    os << m_mixture_param_track << m_horizont_cos_track << m_bank_angle_track
       << m_bank_azimuth_track << m_alpha_track;
    // The flag is the last item and a single byte. read() takes only 1 as true, so a 2 would load
    // as false.
    os.writeByte(m_linear_ramp ? 1 : 0);
}

void RampLayer::read(ipstream& is)
{
    is.readByte();
    SkyLayer::read(is);
    is.readStreamable(&m_SkyColor);
    is >> m_SkyColorTrack;
    is >> m_mixture_param >> m_horizont_cos >> m_bank_angle >> m_bank_azimuth >> m_alpha;
    is >> m_mixture_param_track >> m_horizont_cos_track >> m_bank_angle_track >>
        m_bank_azimuth_track >> m_alpha_track;
    m_linear_ramp = is.readByte() == 1;
    RefuseTruncated(is);
}

void RampLayer::draw(GRenderer& r, RendererType type)
{
    // The A-buffer is given the geometry by release(); on the other path it is a temporary that
    // lives until draw_through() returns.
    if (A_Buffer* a = abuffer_of(r, type))
        put_geometry(*a, make_geometry().release());
    else
        draw_through(r, type, *make_geometry());
}

void RampLayer::compute_sample(GRenderer& r, SurfaceLocalParameters& s)
{
    // Within a drawing the geometry already made is reused; outside one, each sample builds its
    // own.
    if (ABG_SkyLayer* snapshot = drawing_snapshot())
        snapshot->shade(r, s);
    else
        make_geometry()->shade(r, s);
}

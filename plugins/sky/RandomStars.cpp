/*
 * Builds an ABG_RandomStars geometry from the layer's settings whenever stars are drawn, and
 * stores those settings in the plug-in's records. Drawing and sampling both come down to
 * make_geometry, so a changed field shows in the next geometry built. write and read must step
 * through the stream in the same order, because the record carries no field names.
 */
#include "plugins/sky/RandomStars.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/StarsGeometry.h"

#include "base/pstream.h"

G_IMPLEMENT_META(RandomStars, SkyLayer, &g_hSkyModule)

namespace
{
#define STARS_TRACK(track, field)                                                                  \
    track(*this, "RandomStars_" #track, TrackAccessors<&RandomStars::field, &RandomStars::field>())
} // namespace

RandomStars::RandomStars()
    : STARS_TRACK(m_color_track, m_color), STARS_TRACK(m_color_delta_track, m_color_delta),
      STARS_TRACK(m_size_track, m_size), STARS_TRACK(m_min_size_track, m_min_size),
      STARS_TRACK(m_alpha_track, m_alpha), STARS_TRACK(m_stars_per_cell_track, m_stars_per_cell),
      STARS_TRACK(m_delta_stars_per_cell_track, m_delta_stars_per_cell)
{
    set_label(make_layer_name(gMetaClass_));
}

RandomStars::~RandomStars() = default;

std::unique_ptr<ABG_RandomStars> RandomStars::make_geometry() const
{
    return std::make_unique<ABG_RandomStars>(
        m_depth, m_blend_mode, m_seed, m_cells, m_stars_per_cell, m_delta_stars_per_cell, m_size,
        m_min_size, m_alpha, m_sky_motion.m_latitude, m_sky_motion.m_angle,
        m_sky_motion.m_axis_azimuth, m_no_stars_below_horizon, m_color, m_color_delta);
}

void RandomStars::write(opstream& os)
{
    os.writeByte(0);
    SkyLayer::write(os);
    os.writeDWord(uint32_t(m_cells));
    os << m_stars_per_cell << m_delta_stars_per_cell << m_size << m_alpha;
    os.writeDWord(uint32_t(m_seed));
    os << m_color << m_color_delta;
    os << m_color_track << m_color_delta_track << m_stars_per_cell_track
       << m_delta_stars_per_cell_track << m_size_track;
    // The smallest size has no value of its own in the record: without a
    // key the track would lose it, so a lone key at frame 0 carries it.
    if (m_min_size_track.isEmpty())
    {
        GDoubleAnimationTrack carrier;
        carrier.insert_key(new GDoubleAnimatableParameter(0, m_min_size));
        os << carrier;
    }
    else
        os << m_min_size_track;
    os << m_alpha_track;
    os.writeByte(m_no_stars_below_horizon ? 1 : 0);
    m_sky_motion.write(os);
}

void RandomStars::read(ipstream& is)
{
    is.readByte();
    SkyLayer::read(is);
    m_cells = int32_t(is.readDWord());
    is >> m_stars_per_cell >> m_delta_stars_per_cell >> m_size >> m_alpha;
    m_seed = int32_t(is.readDWord());
    is >> m_color >> m_color_delta;
    is >> m_color_track >> m_color_delta_track >> m_stars_per_cell_track >>
        m_delta_stars_per_cell_track >> m_size_track >> m_min_size_track >> m_alpha_track;
    m_no_stars_below_horizon = is.readByte() == 1;
    m_sky_motion.read(is);
    RefuseTruncated(is);
    // The record has no plain value for the smallest size, so the field is filled by playing its
    // track at frame 0. A layer saved with 0.3 and no key gets 0.3 back from the carrier key, and
    // its track is no longer empty after loading.
    m_min_size_track.go_to_frame(0, GAnimationTrack::first_field);
}

void RandomStars::draw(GRenderer& r, RendererType type)
{
    // The A-buffer is handed the geometry by release, so ownership leaves this layer. On the other
    // path the temporary lives until draw_through returns.
    if (A_Buffer* a = abuffer_of(r, type))
        put_geometry(*a, make_geometry().release());
    else
        draw_through(r, type, *make_geometry());
}

void RandomStars::compute_sample(GRenderer& r, SurfaceLocalParameters& s)
{
    // A snapshot spares building a geometry for each sample; without one, a geometry is made for
    // this call alone.
    if (ABG_SkyLayer* snapshot = drawing_snapshot())
        snapshot->shade(r, s);
    else
        make_geometry()->shade(r, s);
}

/*
 * Draws a sun disk with a halo and optional spikes, blending a day look into a dawn look by the
 * sun's height. prepare_geometry computes the blend from the fields and the light, builds a new
 * ABG_Sun and swaps it in under a lock. Drawing and shading take that shared sun and work on
 * copies, so a rebuild during a rendering does not disturb them. A changed field shows in
 * renderings only after prepare_geometry has run again, as read does at its end.
 */
#include "plugins/sky/SunDiskWithHalo.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SunGeometries.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

G_IMPLEMENT_META(SunDiskWithHalo, ScatteringLayer, &g_hSkyModule)

namespace
{
/// The record written.
constexpr uint8_t kVersion = 2;
/// A stored number of spikes beyond this is refused as damaged.
constexpr int32_t kMostSpikes = 1 << 16;

// The track's name is built from the member's name, as in SunDiskWithHalo_m_disk_r_track, so
// renaming a member renames its track. The same field serves for reading and writing the animated
// value.
#define SUN_TRACK(track, field)                                                                    \
    track(*this, "SunDiskWithHalo_" #track,                                                        \
          TrackAccessors<&SunDiskWithHalo::field, &SunDiskWithHalo::field>())
} // namespace

SunDiskWithHalo::SunDiskWithHalo()
    : SUN_TRACK(m_spike_radius_track, m_spike_radius),
      SUN_TRACK(m_spike_width_track, m_spike_width),
      SUN_TRACK(m_opacity_coeff_track, m_opacity_coeff),
      SUN_TRACK(m_disk_color_track, m_disk_color),
      SUN_TRACK(m_disk_color_dawn_track, m_disk_color_dawn),
      SUN_TRACK(m_halo_color_track, m_halo_color),
      SUN_TRACK(m_halo_color_dawn_track, m_halo_color_dawn), SUN_TRACK(m_disk_r_track, m_disk_r),
      SUN_TRACK(m_disk_rx_track, m_disk_rx), SUN_TRACK(m_disk_ry_track, m_disk_ry),
      SUN_TRACK(m_soft_edge_track, m_soft_edge), SUN_TRACK(m_halo_r_track, m_halo_r),
      SUN_TRACK(m_halo_rx_track, m_halo_rx), SUN_TRACK(m_halo_ry_track, m_halo_ry),
      SUN_TRACK(m_halo_alpha_track, m_halo_alpha),
      SUN_TRACK(m_halo_alpha_dawn_track, m_halo_alpha_dawn),
      SUN_TRACK(m_dawn_altitude_track, m_dawn_altitude)
{
    // The direction is set before prepare_geometry, which uses it when there is no light source.
    // Building the sun here means that m_prepared is already filled when the first drawing
    // dereferences it.
    m_light_dir = default_light_position().normalized();
    set_label(make_layer_name(gMetaClass_));
    prepare_geometry();
}

SunDiskWithHalo::~SunDiskWithHalo() = default;

// Gives the share t of the dawn values. The angle between the zenith and the light, divided by pi,
// is 0 overhead and 0.5 at the horizon, so h is the height above the horizon on that scale, held
// at 0 below it. At 18 degrees z is 0.4 and h is 0.1; with a dawn altitude of 0.2, x is 0.5. A
// dawn altitude of 0 would divide by zero and becomes a step: x is 1 above the horizon and 0
// otherwise.
double SunDiskWithHalo::dawn_weight() const
{
    const double z = (Vector3D(0, 0, 1) ^ m_light_dir.normalized()) / std::numbers::pi;
    const double h = std::max(0.0, 0.5 - z);
    const double x =
        m_dawn_altitude == 0.0 ? (h > 0 ? 1.0 : 0.0) : std::clamp(h / m_dawn_altitude, 0.0, 1.0);
    return 1.0 - skysample::smooth(x);
}

void SunDiskWithHalo::prepare_geometry()
{
    // The layer's own direction counts only without a light source; otherwise the light's location
    // replaces it. The frame and the dawn weight below depend on it, so it must be settled first.
    m_light_dir = m_light_dir.normalized();
    if (UniformLightSource3D* light = get_light_source())
        m_light_dir = light->location().normalized();
    set_frame_from_light_dir();
    const double t = dawn_weight(), u = 1 - t;
    const float f = m_additive_color ? 1.0f : 0.0f;
    // Adds the halo to what is left of each component up to 1, so inputs between 0 and 1 cannot
    // exceed 1: disk 0.8, halo 0.5 and alpha 0.4 give 0.8 + 0.2 * 0.2 = 0.84. Without additive
    // color f is 0 and the disk color stays.
    auto over = [f](const GFColor& disk, const GFColor& halo, double alpha)
    {
        const float a = float(alpha);
        return GFColor(disk.red + f * halo.red * a * (1 - disk.red),
                       disk.green + f * halo.green * a * (1 - disk.green),
                       disk.blue + f * halo.blue * a * (1 - disk.blue));
    };
    auto mix = [u, t](const GFColor& day, const GFColor& dawn)
    {
        return GFColor(float(u * day.red + t * dawn.red), float(u * day.green + t * dawn.green),
                       float(u * day.blue + t * dawn.blue));
    };
    const GFColor disk = mix(over(m_disk_color, m_halo_color, m_halo_alpha),
                             over(m_disk_color_dawn, m_halo_color_dawn, m_halo_alpha_dawn));
    // The day radius serves both axes, so the sun is round by day and may flatten towards dawn:
    // radius 2 with dawn radii 4 and 3 gives 3 by 2.5 at t = 0.5.
    auto sun = std::make_shared<ABG_Sun>(
        m_depth, m_blend_mode, m_light_dir, disk, mix(m_halo_color, m_halo_color_dawn),
        u * m_disk_r + t * m_disk_rx, u * m_disk_r + t * m_disk_ry, u * m_halo_r + t * m_halo_rx,
        u * m_halo_r + t * m_halo_ry, u * m_halo_alpha + t * m_halo_alpha_dawn, m_soft_edge,
        m_spike_radius, m_spike_width, m_opacity_coeff);
    if (m_spikes_enabled)
    {
        std::vector<std::pair<double, double>> spikes;
        // Seeding before the loop gives the same spikes at each rebuild. The length is drawn
        // before the angle, and swapping the two would change the look of existing suns. Squaring
        // favors short spikes: 0.5 becomes 0.25.
        Math::SetRand(m_spikes_seed);
        for (int32_t i = 0; i < m_spikes_number; ++i)
        {
            const double a = Math::Rand();
            spikes.emplace_back(Math::Rand() * 2 * std::numbers::pi, a * a);
        }
        // The spikes are handed over by rising angle; those with equal angles keep the order in
        // which they were drawn.
        std::stable_sort(spikes.begin(), spikes.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& [angle, length] : spikes)
            sun->set_spike(angle, length);
    }
    // Only the swap is locked, so drawers do not wait for the building. A sun still held by a
    // drawer lives on until its last pointer goes.
    const std::lock_guard lock(m_prepared_guard);
    m_prepared = std::move(sun);
}

std::shared_ptr<const ABG_Sun> SunDiskWithHalo::prepared() const
{
    const std::lock_guard lock(m_prepared_guard);
    return m_prepared;
}

void SunDiskWithHalo::draw(GRenderer& r, RendererType type)
{
    if (IsLineDrawing(type))
    {
        draw_symbol(r);
        return;
    }
    const std::shared_ptr<const ABG_Sun> sun = prepared();
    if (A_Buffer* a = abuffer_of(r, type))
    {
        // The buffer gets a clone, since the prepared sun is const, shared and replaced at the
        // next rebuild.
        put_geometry(*a, static_cast<ABG_Sun*>(sun->clone(nullptr, nullptr)));
        return;
    }
    ABG_Sun snapshot(*sun);
    draw_through(r, type, snapshot);
}

void SunDiskWithHalo::draw_symbol(GRenderer& r)
{
    UniformLightSource3D* light = get_light_source();
    RGB_Color color(m_disk_color);
    // The selector may change the color, or answer false, in which case no symbol is drawn.
    if (light && SelectorServices::Get() && !SelectorServices::Get()->get_color(color, light))
        return;
    const double t = dawn_weight();
    draw_outline(r, light ? light->location() : m_light_dir, color,
                 (1 - t) * m_disk_r + t * m_disk_rx, (1 - t) * m_disk_r + t * m_disk_ry, true);
}

void SunDiskWithHalo::compute_sample(GRenderer& r, SurfaceLocalParameters& s)
{
    // During a drawing the snapshot is shaded directly. Without one, each call copies the prepared
    // sun for its sample.
    if (ABG_SkyLayer* snapshot = drawing_snapshot())
    {
        snapshot->shade(r, s);
        return;
    }
    ABG_Sun sun(*prepared());
    sun.shade(r, s);
}

void SunDiskWithHalo::write(opstream& os)
{
    // The order of the fields is the format and must match read. The additive flag belongs to
    // version 1 and the spikes to version 2, so further fields go at the end under a higher
    // version.
    os.writeByte(kVersion);
    ScatteringLayer::write(os);
    os << m_dawn_altitude << m_disk_r << m_disk_rx << m_disk_ry;
    os << m_disk_color << m_disk_color_dawn;
    os << m_soft_edge << m_halo_alpha << m_halo_alpha_dawn << m_halo_r << m_halo_rx << m_halo_ry;
    os << m_halo_color << m_halo_color_dawn;
    os << m_dawn_altitude_track << m_disk_r_track << m_disk_rx_track << m_disk_ry_track
       << m_disk_color_track << m_disk_color_dawn_track << m_soft_edge_track << m_halo_alpha_track
       << m_halo_alpha_dawn_track << m_halo_r_track << m_halo_rx_track << m_halo_ry_track
       << m_halo_color_track << m_halo_color_dawn_track;
    os.writeByte(m_additive_color ? 1 : 0);
    os.writeDWord(m_spikes_enabled ? 1 : 0);
    os.writeDWord(uint32_t(m_spikes_seed));
    os.writeDWord(uint32_t(m_spikes_number));
    os << m_spike_radius << m_spike_width << m_opacity_coeff;
    os << m_spike_radius_track << m_spike_width_track << m_opacity_coeff_track;
}

void SunDiskWithHalo::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    ScatteringLayer::read(is);
    is >> m_dawn_altitude >> m_disk_r >> m_disk_rx >> m_disk_ry;
    is >> m_disk_color >> m_disk_color_dawn;
    is >> m_soft_edge >> m_halo_alpha >> m_halo_alpha_dawn >> m_halo_r >> m_halo_rx >> m_halo_ry;
    is >> m_halo_color >> m_halo_color_dawn;
    is >> m_dawn_altitude_track >> m_disk_r_track >> m_disk_rx_track >> m_disk_ry_track >>
        m_disk_color_track >> m_disk_color_dawn_track >> m_soft_edge_track >> m_halo_alpha_track >>
        m_halo_alpha_dawn_track >> m_halo_r_track >> m_halo_rx_track >> m_halo_ry_track >>
        m_halo_color_track >> m_halo_color_dawn_track;
    // Records of a lower version end earlier; the fields they lack keep the values the object
    // already has.
    if (version >= 1)
        m_additive_color = is.readByte() != 0;
    if (version >= 2)
    {
        m_spikes_enabled = is.readDWord() != 0;
        m_spikes_seed = int32_t(is.readDWord());
        m_spikes_number = int32_t(is.readDWord());
        is >> m_spike_radius >> m_spike_width >> m_opacity_coeff;
        is >> m_spike_radius_track >> m_spike_width_track >> m_opacity_coeff_track;
    }
    // Both checks come before the rebuild, so a damaged count cannot drive the spike loop: 65536
    // is accepted and 65537 throws. A negative count passes and yields no spikes.
    RefuseTruncated(is);
    if (m_spikes_number > kMostSpikes)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    prepare_geometry();
}

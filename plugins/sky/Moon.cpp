/*
 * Draws the moon as two geometries, a halo and a disk, both made from one immutable snapshot of
 * the layer's values. prepare_geometry() builds that snapshot from the members and swaps it in
 * under a mutex; prepared() hands out a shared pointer, so a drawing under way keeps its values
 * while an edit publishes new ones. An edited member therefore shows only after prepare_geometry()
 * has run again. draw() chooses between an outline, the A-buffer and per-pixel drawing.
 */
#include "plugins/sky/Moon.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/MoonGeometry.h"
#include "plugins/Skysample/SunGeometries.h"

#include "base/pstream.h"
#include "image/PixelMap.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <numbers>

G_IMPLEMENT_META(Halo, ScatteringLayer, &g_hSkyModule)
G_IMPLEMENT_META(Moon, ScatteringLayer, &g_hSkyModule)

namespace
{
/// The disk geometry lies this far in front of the halo geometry.
constexpr double kDiskBeforeHalo = 10.0;
/// Below this a raster angle gives no footprint.
constexpr double kTinyAngle = 1e-12;

// The track's name string is made from the member's identifier, so renaming the member changes
// that string as well.
#define MOON_TRACK(track, field)                                                                   \
    track(*this, "Moon_" #track, TrackAccessors<&Moon::field, &Moon::field>())
} // namespace

Halo::Halo()
{
    set_label(make_layer_name("Halo"));
}

Halo::~Halo() = default;

Moon::Moon()
    : m_moon_phase(0.4 * std::numbers::pi), m_fake_sun_elevation(-0.2 * std::numbers::pi),
      MOON_TRACK(m_disk_color_track, m_disk_color),
      MOON_TRACK(m_moon_ambient_track, m_moon_ambient),
      MOON_TRACK(m_halo_color_track, m_halo_color), MOON_TRACK(m_disk_r_track, m_disk_r),
      MOON_TRACK(m_halo_r_track, m_halo_r), MOON_TRACK(m_aspect_ratio_track, m_aspect_ratio),
      MOON_TRACK(m_soft_edge_track, m_soft_edge), MOON_TRACK(m_halo_alpha_track, m_halo_alpha),
      MOON_TRACK(m_moon_phase_track, m_moon_phase),
      MOON_TRACK(m_fake_sun_elevation_track, m_fake_sun_elevation),
      MOON_TRACK(m_moon_image_loc_track, m_moon_image_loc)
{
    // The direction must be set before prepare_geometry(), which normalizes it and keeps it when
    // no light is linked.
    m_light_dir = default_light_position().normalized();
    set_label(make_layer_name(gMetaClass_));
    prepare_geometry();
}

Moon::~Moon() = default;

void Moon::on_created(AbstractCommand& collector)
{
    ScatteringLayer::on_created(collector);
    // Set after the base's part so that this mode stands. The snapshot carries a copy of the mode
    // and has to be made anew.
    m_blend_mode = MixUsingOpacity;
    prepare_geometry();
}

void Moon::prepare_geometry()
{
    m_light_dir = m_light_dir.normalized();
    // A linked light overrides the stored direction. The frame is set only afterwards, since it is
    // derived from the final one.
    if (UniformLightSource3D* light = get_light_source())
        m_light_dir = light->location().normalized();
    set_frame_from_light_dir();
    auto p = std::make_shared<Prepared>();
    p->dir = m_light_dir;
    // The aspect ratio stretches the width only: with a radius of 0.005 and a ratio of 2 the disk
    // is 0.01 by 0.005.
    p->disk_w = m_aspect_ratio * m_disk_r;
    p->disk_h = m_disk_r;
    p->halo_w = m_aspect_ratio * m_halo_r;
    p->halo_h = m_halo_r;
    p->disk_color = m_disk_color;
    p->halo_color = m_halo_color;
    p->ambient = m_moon_ambient;
    p->transparent_unlit = m_transparent_unlit;
    p->filter = m_image_filter;
    p->halo_alpha = m_halo_alpha;
    p->soft_edge = m_soft_edge;
    p->phase = m_moon_phase;
    p->fake_sun_elevation = m_fake_sun_elevation;
    p->blend_mode = m_blend_mode;
    p->depth = m_depth;
    p->cover_background = m_cover_background;
    const PixelMap* map = m_image_enabled ? m_moon_image_loc.get_map() : nullptr;
    // An empty picture counts as none, so wherever use_image is set the width and height are at
    // least 1.
    p->use_image = map && map->get_width() > 0 && map->get_height() > 0;
    if (p->use_image)
        p->picture = std::make_shared<const PixelMap>(*map);
    // The snapshot, picture copy included, is complete before the lock is taken, so readers wait
    // only for the exchange of a pointer.
    const std::lock_guard lock(m_prepared_guard);
    m_prepared = std::move(p);
}

std::shared_ptr<const Moon::Prepared> Moon::prepared() const
{
    const std::lock_guard lock(m_prepared_guard);
    return m_prepared;
}

double Moon::filter_radius(double disk_r, long picture_width, long raster_width,
                           double raster_angle)
{
    // The negated comparison also sends a NaN angle to the one-texel radius.
    if (!(raster_angle > kTinyAngle))
        return 1.0;
    // The disk's width in pixels: radius 0.005 in a raster 1000 wide over an angle of 0.5 gives
    // 20.
    const double span = 2.0 * double(raster_width) * disk_r / raster_angle;
    // A disk narrower than a pixel averages along the whole picture.
    if (!(span >= 1.0))
        return double(picture_width + 1);
    // Capping at the picture's width keeps the radius at 1 for large disks. The division is in
    // whole numbers: 256 texels over 20 pixels give 256 / 40 + 1 = 7, over 600 pixels 256 / 512 +
    // 1 = 1. The picture must be at least one texel wide, or n would be 0.
    const long n = span < double(picture_width) ? long(span) : picture_width;
    return double(picture_width / (2 * n) + 1);
}

std::unique_ptr<ABG_Moon> Moon::make_disk(const Prepared& p, double depth, const GRenderer* r) const
{
    double radius = 1.0;
    // Without a picture there is nothing to filter and without a renderer no pixel size, so the
    // radius stays at one texel.
    if (p.use_image && r)
        radius = filter_radius(p.disk_h, p.picture->get_width(), r->raster_width(),
                               r->getProjectorInfo().getRasterAngle());
    return std::make_unique<ABG_Moon>(depth, p.blend_mode, p.dir, p.disk_color, p.halo_color,
                                      p.ambient, p.transparent_unlit, p.disk_w, p.disk_h, p.halo_w,
                                      p.halo_h, p.halo_alpha, p.soft_edge, p.phase,
                                      p.fake_sun_elevation, p.use_image, p.filter, radius,
                                      p.use_image ? p.picture.get() : nullptr);
}

std::unique_ptr<ABG_Halo> Moon::make_halo(const Prepared& p) const
{
    return std::make_unique<ABG_Halo>(p.depth, p.blend_mode, p.dir, p.halo_color, p.disk_w,
                                      p.disk_h, p.halo_w, p.halo_h, p.halo_alpha, p.soft_edge);
}

void Moon::draw(GRenderer& r, RendererType type)
{
    // Held for the whole drawing, so disk and halo come from the same state even when an edit
    // swaps the snapshot in between.
    const std::shared_ptr<const Prepared> p = prepared();
    if (IsLineDrawing(type))
    {
        // Only a linked light that the selector gives a colour shows it.
        UniformLightSource3D* light = get_light_source();
        RGB_Color color(m_disk_color);
        if (light && SelectorServices::Get() && SelectorServices::Get()->get_color(color, light))
            draw_outline(r, light->location(), color, p->disk_w, p->disk_h, false);
        return;
    }
    if (A_Buffer* a = abuffer_of(r, type))
    {
        // The halo goes in under m_halo_owner and not under the moon, which keeps the two
        // geometries apart by owner. At a depth of 500 the disk lies at 490.
        put_geometry(*a, make_disk(*p, p->depth - kDiskBeforeHalo, &r).release());
        ABG_Halo* halo = make_halo(*p).release();
        // The halo is used again only after the A-buffer has accepted it.
        if (a->putABG(&m_halo_owner, halo) && p->cover_background)
            halo->OnDraw(a, background_threshold());
        return;
    }
    // Here the order of drawing puts the disk over the halo, so both can use the same depth.
    std::unique_ptr<ABG_Halo> halo = make_halo(*p);
    draw_through(r, type, *halo);
    std::unique_ptr<ABG_Moon> disk = make_disk(*p, p->depth, &r);
    draw_through(r, type, *disk);
}

void Moon::compute_sample(GRenderer& r, SurfaceLocalParameters& s)
{
    // During a drawing the pass in progress supplies the shading, so halo and disk each shade
    // themselves.
    if (ABG_SkyLayer* snapshot = drawing_snapshot())
    {
        snapshot->shade(r, s);
        return;
    }
    // The temporary snapshot lives until the end of this statement, so the picture the disk points
    // to outlasts the shading.
    make_disk(*prepared(), m_depth, &r)->shade(r, s);
}

void Moon::write(opstream& os)
{
    os.writeByte(0);
    ScatteringLayer::write(os);
    os << m_disk_r << m_halo_r << m_aspect_ratio;
    os << m_disk_color << m_moon_ambient << m_halo_color;
    // Flags take a full DWord each; read() accepts any value but zero as true.
    os.writeDWord(m_transparent_unlit ? 1 : 0);
    os << m_halo_alpha << m_soft_edge << m_moon_phase << m_fake_sun_elevation;
    os.writeDWord(m_image_enabled ? 1 : 0);
    os.writeDWord(m_image_filter ? 1 : 0);
    os.writeStreamable(&m_moon_image_loc);
    os << m_disk_r_track << m_halo_r_track << m_aspect_ratio_track << m_disk_color_track
       << m_moon_ambient_track << m_halo_color_track << m_halo_alpha_track << m_soft_edge_track
       << m_moon_phase_track << m_fake_sun_elevation_track << m_moon_image_loc_track;
}

void Moon::read(ipstream& is)
{
    is.readByte();
    ScatteringLayer::read(is);
    is >> m_disk_r >> m_halo_r >> m_aspect_ratio;
    is >> m_disk_color >> m_moon_ambient >> m_halo_color;
    m_transparent_unlit = is.readDWord() != 0;
    is >> m_halo_alpha >> m_soft_edge >> m_moon_phase >> m_fake_sun_elevation;
    m_image_enabled = is.readDWord() != 0;
    m_image_filter = is.readDWord() != 0;
    is.readStreamable(&m_moon_image_loc);
    is >> m_disk_r_track >> m_halo_r_track >> m_aspect_ratio_track >> m_disk_color_track >>
        m_moon_ambient_track >> m_halo_color_track >> m_halo_alpha_track >> m_soft_edge_track >>
        m_moon_phase_track >> m_fake_sun_elevation_track >> m_moon_image_loc_track;
    RefuseTruncated(is);
    // Comes last because the snapshot made in the constructor still holds the default values.
    prepare_geometry();
}

/*
 * Connects the property pages and variation channels of the stars, cloud placement, photometry,
 * noise and wind to the fields of the edited object. Each handler's describe fills a table of rows
 * that point straight at those fields, or at a handler member where the page shows another form of
 * the value, and stored turns such members back or passes the field through its setter. Variation
 * channels work on the same fields, some through a transform. The wind page also plays a preview,
 * whose player shares one global noise pointer with the hook that stops it when the noise is
 * destroyed.
 */
#include "plugins/sky/SkyCloudPages.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/CloudsPhotometry.h"
#include "plugins/sky/CloudsVNoise.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyMapping.h"
#include "plugins/sky/SkyVariator.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/editor/PropertiesEditor.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META2(RandomStarsHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(CloudsLayerMappingHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(CloudsPhotometryHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(CloudsVNoiseHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META(CloudsVNoiseAnimationHandler, GEditorHandler, &g_hSkyModule)

namespace
{
// These numbers name dialog templates in the module's resources, so both sides have to change
// together.
enum SkyCloudDialog : unsigned
{
    IDD_SKY_STARS = 111,
    IDD_SKY_CLOUDS_PLACEMENT = 113,
    IDD_SKY_CLOUDS_PHOTOMETRY = 114,
    IDD_SKY_CLOUDS_NOISE = 115,
    IDD_SKY_CLOUDS_WIND = 116,
};

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// The largest int32_t, the type the seeds are kept in.
constexpr double kMostSeed = 2147483647.0;
/// The page shows the planet radius in thousands, the tiling in ten
/// thousandths.
constexpr double kRadiusShown = 0.001;
constexpr double kTilingShown = 10000.0;
constexpr float kColorAmplitude = 2.0f;

/// A whole-number row (the entry truncated), not animated.
SkyNumber WholeRow(int id, double minimum, double maximum, int32_t* value)
{
    SkyNumber n;
    n.id = id;
    n.minimum = minimum;
    n.maximum = maximum;
    n.i = value;
    return n;
}

// Forward goes from the stored value to the shown one, inverse goes back: a stored 0.0002 is shown
// as 2. WeightTransform follows the same convention.
void TilingTransform(double& value, bool inverse)
{
    value = inverse ? value / kTilingShown : value * kTilingShown;
}

/// The obertones weight as the page shows it: log10(1 / (1 - stored)).
double WeightShown(double stored)
{
    // Spreads out stored weights close to 1: 0 shows as 0, 0.9 as 1 and 0.99 as 2. The stored
    // value must stay below 1, because at 1 the division is by zero and above 1 the logarithm has
    // no real value.
    return std::log10(1.0 / (1.0 - stored));
}
double WeightStored(double shown)
{
    // Exact counterpart of WeightShown. A shown 0 to 10 gives a stored 0 to 1 - 1e-10, so a value
    // entered within that range never reaches 1.
    return 1.0 - std::pow(10.0, -shown);
}
void WeightTransform(double& value, bool inverse)
{
    value = inverse ? WeightStored(value) : WeightShown(value);
}
} // namespace

// ---- random stars ----------------------------------------------------------------------------

namespace
{
enum : int
{
    IDC_STAR_FIELD_ALPHA = 1011,
    IDC_STAR_FIELD_CELLS = 1032,
    IDC_STAR_FIELD_PER_CELL = 1034,
    IDC_STAR_FIELD_COLOR_1 = 1035,
    IDC_STAR_FIELD_COLOR_2 = 1036,
    IDC_STAR_FIELD_SIZE = 1038,
    IDC_STAR_FIELD_SEED = 1040,
    IDC_STAR_FIELD_NO_BELOW = 1042,
};
// Star radii are kept in radians and shown in thousandths. The row's limits are in shown units, so
// 1 to 10 on the page means 0.001 to 0.01 in the layer, the same span the variation channel uses.
constexpr double kStarSizeShown = 1000.0;
} // namespace

void RandomStarsHandler::set_object(GObject* object)
{
    // An object of another class is ignored and the handler keeps the one it had. The other
    // handlers here filter in the same way.
    if (g_cast<RandomStars>(object))
        CopyPasteHandler::set_object(object);
}

unsigned RandomStarsHandler::dialog() const
{
    return IDD_SKY_STARS;
}

bool RandomStarsHandler::describe(SkyPageTable& table)
{
    auto* s = g_cast<RandomStars>(get_object());
    if (!s)
        return false;
    // The rows hold addresses of the layer's fields and tracks, so the table must not be used
    // after the layer is gone.
    table.numbers = {
        WholeRow(IDC_STAR_FIELD_SEED, 0, kMostSeed, &s->m_seed),
        SkyRow(IDC_STAR_FIELD_ALPHA, 0, 100, 1, 0, &s->m_alpha, &s->m_alpha_track, 0,
               SkyText(IDS_SKY_OPACITY)),
        WholeRow(IDC_STAR_FIELD_CELLS, 10, 500, &s->m_cells),
        SkyRow(IDC_STAR_FIELD_PER_CELL, 0, 10, 1, 0, &s->m_delta_stars_per_cell,
               &s->m_delta_stars_per_cell_track, 1, SkyText(IDS_SKY_STARS_PER_CELL)),
        SkyRow(IDC_STAR_FIELD_SIZE, 1, 10, kStarSizeShown, 0, &s->m_size, &s->m_size_track, 2,
               SkyText(IDS_SKY_STAR_SIZE)),
    };
    table.checks = {{IDC_STAR_FIELD_NO_BELOW, &s->m_no_stars_below_horizon}};
    // The layer keeps a base colour and a spread, while the page edits two end colours. They are
    // members because the table keeps their addresses after this call returns. A base of (0.9,
    // 0.85, 0.8) with a spread of 0.1 gives a brightest colour of (1.0, 0.95, 0.9).
    m_brightest = s->m_color + s->m_color_delta;
    m_darkest = s->m_color;
    table.colors = {{IDC_STAR_FIELD_COLOR_1, &m_brightest, &s->m_color_track, -1, GString()},
                    {IDC_STAR_FIELD_COLOR_2, &m_darkest, &s->m_color_track, -1, GString()}};
    return true;
}

void RandomStarsHandler::stored()
{
    auto* s = g_cast<RandomStars>(get_object());
    if (!s)
        return;
    // Base and spread are taken channel by channel, so the spread is never negative, whichever
    // button holds the lighter colour. Ends of (0.2, 0.9, 0.5) and (0.6, 0.3, 0.5) give base (0.2,
    // 0.3, 0.5) and spread (0.4, 0.6, 0).
    const GFColor& a = m_brightest;
    const GFColor& b = m_darkest;
    const GFColor base(std::min(a.red, b.red), std::min(a.green, b.green),
                       std::min(a.blue, b.blue));
    s->m_color = base;
    s->m_color_delta =
        GFColor(std::max(a.red, b.red) - base.red, std::max(a.green, b.green) - base.green,
                std::max(a.blue, b.blue) - base.blue);
}

void RandomStarsHandler::map_controls_to_tracks(PEPage& page)
{
    // The base class goes first and ties both buttons to the base colour's track, as the table
    // says. The loop below adds the spread's track to each, since changing either end colour can
    // change both stored values.
    SkyTableHandler::map_controls_to_tracks(page);
    auto* values = dynamic_cast<SkyTablePage*>(&page);
    auto* s = g_cast<RandomStars>(get_object());
    if (!values || !s)
        return;
    // Indices 0 and 1 are the two entries of table.colors in describe. Adding or moving a colour
    // there means changing this loop too.
    for (size_t i = 0; i < 2; ++i)
        if (GColorButtonCtrl* button = values->color_button(i))
            values->wnd_track_pair(*button, s->m_color_delta_track);
}

void RandomStarsHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* s = g_cast<RandomStars>(get_object());
    if (!s)
        return;
    SeedVariatorChannelInfo::Add(list, this, SkyText(IDS_SKY_RANDOM_SEED), &s->m_seed);
    // The bounds are the same 10 and 500 as on the page's row, so a variation cannot leave the
    // range a user could type.
    AddSkyVariationChannel<IntVariatorChannel>(list, this, SkyText(IDS_SKY_N_CLUSTERS), &s->m_cells,
                                               int32_t(10), int32_t(500), 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_STARS_PER_CELL),
                              &s->m_delta_stars_per_cell, 0, 10, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_STAR_SIZE), &s->m_size, 0.001, 0.01, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_STARS_OPACITY), &s->m_alpha, 0, 3, 2);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_AVERAGE_COLOR), &s->m_color,
                               kColorAmplitude);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_COLOR_VARIATIONS), &s->m_color_delta,
                               kColorAmplitude);
}

// ---- cloud placement -------------------------------------------------------------------------

namespace
{
enum : int
{
    IDC_MAPPING_EARTH_R = 1049,
    IDC_MAPPING_ALTITUDE = 1050,
    IDC_MAPPING_TILING_X = 1051,
    IDC_MAPPING_TILING_Y = 1052,
    IDC_MAPPING_SHIFT_X = 1053,
    IDC_MAPPING_SHIFT_Y = 1054,
    IDC_MAPPING_ANGLE = 1055,
};
} // namespace

void CloudsLayerMappingHandler::set_object(GObject* object)
{
    if (g_cast<SkyMapping>(object))
        CopyPasteHandler::set_object(object);
}

unsigned CloudsLayerMappingHandler::dialog() const
{
    return IDD_SKY_CLOUDS_PLACEMENT;
}

bool CloudsLayerMappingHandler::describe(SkyPageTable& table)
{
    auto* m = g_cast<SkyMapping>(get_object());
    if (!m)
        return false;
    // Limits are in shown units and the factor turns a stored value into a shown one. A planet
    // radius of 6000000 appears as 6000, a tiling of 0.0001 as 1, and an angle of pi / 2 as 90.
    table.numbers = {
        SkyRow(IDC_MAPPING_EARTH_R, 0, kSkyNoLimit, kRadiusShown, 0, &m->m_earth_r,
               &m->m_earth_r_track, 0, SkyText(IDS_SKY_PLANET_RADIUS)),
        SkyRow(IDC_MAPPING_ALTITUDE, -kSkyNoLimit, kSkyNoLimit, 1, 0, &m->m_atmosphere_h,
               &m->m_atmosphere_h_track, 1, SkyText(IDS_SKY_ALTITUDE), SkyEditKind::Length),
        SkyRow(IDC_MAPPING_TILING_X, -kSkyNoLimit, kSkyNoLimit, kTilingShown, 0, &m->m_scale_x,
               &m->m_scale_x_track, 2, SkyText(IDS_SKY_TILING_X)),
        SkyRow(IDC_MAPPING_TILING_Y, -kSkyNoLimit, kSkyNoLimit, kTilingShown, 0, &m->m_scale_y,
               &m->m_scale_y_track, 3, SkyText(IDS_SKY_TILING_Y)),
        SkyRow(IDC_MAPPING_SHIFT_X, -kSkyNoLimit, kSkyNoLimit, 1, 0, &m->m_shift_x,
               &m->m_shift_x_track, 4, SkyText(IDS_SKY_SHIFT_X)),
        SkyRow(IDC_MAPPING_SHIFT_Y, -kSkyNoLimit, kSkyNoLimit, 1, 0, &m->m_shift_y,
               &m->m_shift_y_track, 5, SkyText(IDS_SKY_SHIFT_Y)),
        SkyRow(IDC_MAPPING_ANGLE, 0, 360, kDegreesPerRadian, 0, &m->m_angle, &m->m_angle_track, 6,
               SkyText(IDS_SKY_ROTATION)),
    };
    return true;
}

void CloudsLayerMappingHandler::stored()
{
    // The row writes m_angle directly, past the setter. Handing the same value to set_angle makes
    // the edit go through the mapping's own path for angle changes.
    if (auto* m = g_cast<SkyMapping>(get_object()))
        m->set_angle(m->m_angle);
}

void CloudsLayerMappingHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* m = g_cast<SkyMapping>(get_object());
    if (!m)
        return;
    // With a transform the bounds are on the transformed scale: 0.01 to 3 are shown tilings, that
    // is 0.000001 to 0.0003 in the field.
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SCALE_X), &m->m_scale_x, 0.01, 3, 2,
                              &TilingTransform);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SCALE_Y), &m->m_scale_y, 0.01, 3, 2,
                              &TilingTransform);
    // This channel has no transform, so its bounds are radians like the field, unlike the page's
    // row in degrees.
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_ANGLE_CHANNEL), &m->m_angle,
                              -std::numbers::pi, std::numbers::pi, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SHIFT_X), &m->m_shift_x, -1, 1, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SHIFT_Y), &m->m_shift_y, -1, 1, 2);
    // The bounds are powers of ten: 2.5 to 3.5 is a height of about 316 to 3162, and 6 to 7 below
    // is a radius of one to ten million.
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_HEIGHT), &m->m_atmosphere_h, 2.5, 3.5, 2,
                              &Log10Transform::f);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_PLANET_RADIUS), &m->m_earth_r, 6, 7, 2,
                              &Log10Transform::f);
}

// ---- cloud photometry ------------------------------------------------------------------------

namespace
{
// Several of these numbers also occur in other pages' lists: 1052 is the vertical tiling on the
// placement page. They need to be distinct only within one dialog.
enum : int
{
    IDC_PHOTO_KA = 1052,
    IDC_PHOTO_KD = 1053,
    IDC_PHOTO_SCATTERING = 1056,
    IDC_PHOTO_SOFTNESS = 1057,
    IDC_PHOTO_BUMPING = 1058,
    IDC_PHOTO_EDGE = 1059,
    IDC_PHOTO_ILLUMINANCE = 1060,
    IDC_PHOTO_GLOW_RADIUS = 1061,
    IDC_PHOTO_AMBIENT = 1068,
    IDC_PHOTO_REFLECTED = 1069,
    IDC_PHOTO_PASSING = 1070,
};
} // namespace

void CloudsPhotometryHandler::set_object(GObject* object)
{
    if (g_cast<CloudsPhotometry>(object))
        CopyPasteHandler::set_object(object);
}

unsigned CloudsPhotometryHandler::dialog() const
{
    return IDD_SKY_CLOUDS_PHOTOMETRY;
}

bool CloudsPhotometryHandler::describe(SkyPageTable& table)
{
    auto* p = g_cast<CloudsPhotometry>(get_object());
    if (!p)
        return false;
    // The glow radius is kept as the cosine of an angle and edited in degrees, so a stored 0.5
    // shows as 60. The clamp keeps acos within its domain, since a value slightly above 1 would
    // give NaN. The degrees live in a member because the row points at them.
    m_glowDegrees = std::acos(std::clamp(p->m_glow_radius, -1.0, 1.0)) * kDegreesPerRadian;
    SkyNumber glow = SkyRow(IDC_PHOTO_GLOW_RADIUS, 0, 90, 1, 0, &m_glowDegrees,
                            &p->m_glow_radius_track, -1, GString());
    table.numbers = {
        SkyRow(IDC_PHOTO_KA, 0, 100, 1, 0, &p->ka, &p->ka_track, 1, SkyAppText(IDS_CURVE_AMBIENT)),
        SkyRow(IDC_PHOTO_KD, 0, 100, 1, 0, &p->kd, &p->kd_track, 3,
               SkyText(IDS_SKY_DIFFUSE_BRIGHTNESS)),
        SkyRow(IDC_PHOTO_BUMPING, 0, 1000, 1, 0, &p->bumping_amplitude, &p->bumping_amplitude_track,
               4, SkyText(IDS_SKY_BUMPING)),
        SkyRow(IDC_PHOTO_SCATTERING, 0, 100, 1, 0, &p->k_scattering, &p->k_scattering_track, 6,
               SkyText(IDS_SKY_GLOW_BRIGHTNESS)),
        SkyRow(IDC_PHOTO_EDGE, 0, 10, 1, 0, &p->m_glowing_edge_width,
               &p->m_glowing_edge_width_track, 7, SkyText(IDS_SKY_GLOW_EDGE_WIDTH)),
        glow,
        SkyRow(IDC_PHOTO_ILLUMINANCE, 0, 100, 1, 0, &p->m_diffuse_illuminance,
               &p->m_diffuse_illuminance_track, 8, SkyText(IDS_SKY_TRANSLUCENCY_BRIGHTNESS)),
        SkyRow(IDC_PHOTO_SOFTNESS, 0, 1, 1, 0, &p->tangent_light_threshold,
               &p->tangent_light_threshold_track, 9, SkyText(IDS_SKY_SHADING_SOFTNESS)),
    };
    table.colors = {
        {IDC_PHOTO_AMBIENT, &p->m_ambient, &p->m_ambient_track, 0, SkyText(IDS_SKY_AMBIENT_COLOR)},
        {IDC_PHOTO_REFLECTED, &p->m_reflected, &p->m_reflected_track, 2,
         SkyText(IDS_SKY_DIFFUSE_COLOR)},
        {IDC_PHOTO_PASSING, &p->m_passing, &p->m_passing_track, 5,
         SkyText(IDS_SKY_TRANSLUCENCY_COLOR)},
    };
    return true;
}

void CloudsPhotometryHandler::stored()
{
    // Turns the degrees back into the kept cosine. The row's 0 to 90 degrees become 1 to 0, so a
    // larger angle means a smaller stored value.
    if (auto* p = g_cast<CloudsPhotometry>(get_object()))
        p->m_glow_radius = std::cos(m_glowDegrees / kDegreesPerRadian);
}

void CloudsPhotometryHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* p = g_cast<CloudsPhotometry>(get_object());
    if (!p)
        return;
    const SkyTransform root = &SquareRootTransform::f;
    const SkyTransform cube = &CubeRootTransform::f;
    // Each entry pairs a field with its bounds and transform; a null transform varies the field on
    // its own scale. The table lives only for this call, but the field addresses passed on belong
    // to the photometry object.
    const struct
    {
        unsigned caption;
        double* value;
        double minimum, maximum;
        SkyTransform transform;
    } doubles[] = {
        {IDS_SKY_AMBIENT_BRIGHTNESS, &p->ka, 0, 2.5, root},
        {IDS_SKY_DIFFUSE_BRIGHTNESS_CHANNEL, &p->kd, 0, 2.5, root},
        {IDS_SKY_PASSING_DIFFUSE, &p->k_scattering, 0, 2.5, root},
        {IDS_SKY_GLOWING_EDGE, &p->m_glowing_edge_width, 0, 1, cube},
        {IDS_SKY_BUMPING_AMPLITUDE, &p->bumping_amplitude, 0, 4, cube},
        {IDS_SKY_TANGENT_THRESHOLD, &p->tangent_light_threshold, 0, 1, nullptr},
        {IDS_SKY_DIFFUSE_ILLUMINANCE, &p->m_diffuse_illuminance, 0, 2.5, root},
        {IDS_SKY_GLOW_RADIUS_CHANNEL, &p->m_glow_radius, 0, 1, nullptr},
    };
    for (const auto& d : doubles)
        AddDoubleVariationChannel(list, this, SkyText(d.caption), d.value, d.minimum, d.maximum, 2,
                                  d.transform);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_AMBIENT), &p->m_ambient,
                               kColorAmplitude);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_PASSING), &p->m_passing,
                               kColorAmplitude);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_REFLECTED), &p->m_reflected,
                               kColorAmplitude);
}

// ---- cloud noise -----------------------------------------------------------------------------

namespace
{
enum : int
{
    IDC_NOISE_BLUR_DISTANCE = 1055,
    IDC_NOISE_DISTANT_OPACITY = 1056,
    IDC_NOISE_DETAILS_FADING = 1057,
    IDC_NOISE_BRIGHTNESS = 1060,
    IDC_NOISE_OBERTONES = 1061,
    IDC_NOISE_COVERAGE = 1062,
    IDC_NOISE_FEATHERING = 1063,
    IDC_NOISE_WEIGHT = 1064,
    IDC_NOISE_FRAGMENTATION = 1065,
    IDC_NOISE_SEED = 1066,
    IDC_NOISE_THICKNESS = 1067,
    IDC_NOISE_SHADOW = 1085,
};
constexpr double kThickest = 1e7;
constexpr double kFarthestFading = 1e21;
} // namespace

void CloudsVNoiseHandler::set_object(GObject* object)
{
    if (g_cast<CloudsVNoise>(object))
        CopyPasteHandler::set_object(object);
}

unsigned CloudsVNoiseHandler::dialog() const
{
    return IDD_SKY_CLOUDS_NOISE;
}

bool CloudsVNoiseHandler::describe(SkyPageTable& table)
{
    auto* n = g_cast<CloudsVNoise>(get_object());
    if (!n)
        return false;
    // The weight is edited on its logarithmic scale through a member, because the stored number
    // crowds towards 1. The row points at the member, so stored has to carry an edit back into the
    // noise.
    m_obertonesWeight = WeightShown(n->m_spectrum_decal);
    SkyNumber weight = SkyRow(IDC_NOISE_WEIGHT, 0, 10, 1, 0, &m_obertonesWeight,
                              &n->m_spectrum_decal_track, -1, GString());
    table.numbers = {
        WholeRow(IDC_NOISE_SEED, 0, kMostSeed, &n->m_seed),
        SkyRow(IDC_NOISE_OBERTONES, 1, 16, 1, 0, &n->m_spectrum_width, &n->m_spectrum_width_track,
               0, SkyText(IDS_SKY_OBERTONES)),
        weight,
        SkyRow(IDC_NOISE_FRAGMENTATION, 1, 5, 1, 0, &n->m_spacial_factor,
               &n->m_spacial_factor_track, 1, SkyText(IDS_SKY_FRAGMENTATION)),
        SkyRow(IDC_NOISE_BRIGHTNESS, -0.99, 10, 1, 0, &n->m_density_shift,
               &n->m_density_shift_track, 2, SkyText(IDS_SKY_BRIGHTNESS)),
        // The coverage is what the threshold leaves: 1 - the value kept.
        SkyRow(IDC_NOISE_COVERAGE, 0, 1, -1, 1, &n->m_alpha0, &n->m_alpha0_track, 4,
               SkyText(IDS_SKY_COVERAGE)),
        SkyRow(IDC_NOISE_FEATHERING, 0, 5, 1, 0, &n->m_feathering, &n->m_feathering_track, 3,
               SkyText(IDS_SKY_FEATHERING)),
        SkyRow(IDC_NOISE_THICKNESS, 0, kThickest, 1, 0, &n->m_opacity_depth,
               &n->m_opacity_depth_track, 5, SkyText(IDS_SKY_FAKE_THICKNESS), SkyEditKind::Length),
        SkyRow(IDC_NOISE_SHADOW, 0, 1, 1, 0, &n->m_shadow_density, &n->m_shadow_density_track, 6,
               SkyText(IDS_SKY_SHADOW_DENSITY)),
        SkyRow(IDC_NOISE_BLUR_DISTANCE, 0, kFarthestFading, 1, 0, &n->m_blur_distance,
               &n->m_blur_distance_track, 7, SkyText(IDS_SKY_DISTANCE)),
        SkyRow(IDC_NOISE_DISTANT_OPACITY, 0, 1, 1, 0, &n->m_alpha_in_distance,
               &n->m_alpha_in_distance_track, 8, SkyText(IDS_SKY_DISTANT_OPACITY)),
        SkyRow(IDC_NOISE_DETAILS_FADING, 0, 1, 1, 0, &n->m_details_fading,
               &n->m_details_fading_track, 9, SkyText(IDS_SKY_DETAILS_FADING)),
    };
    return true;
}

void CloudsVNoiseHandler::stored()
{
    // The row allows 0 to 10, which keeps the stored weight below 1 and WeightShown finite the
    // next time the page is described.
    if (auto* n = g_cast<CloudsVNoise>(get_object()))
        n->m_spectrum_decal = WeightStored(m_obertonesWeight);
}

void CloudsVNoiseHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* n = g_cast<CloudsVNoise>(get_object());
    if (!n)
        return;
    SeedVariatorChannelInfo::Add(list, this, SkyText(IDS_SKY_RANDOM_SEED), &n->m_seed);
    // The bounds belong to the transformed scale where there is a transform. For the two entries
    // with WeightTransform, 0 to 10 stands for 0 to 1 - 1e-10 in the field; taken as stored
    // values, they would fall outside what WeightShown can handle.
    const struct
    {
        unsigned caption;
        double* value;
        double minimum, maximum;
        SkyTransform transform;
    } doubles[] = {
        {IDS_SKY_COVERAGE, &n->m_alpha0, 0, 1, nullptr},
        {IDS_SKY_FEATHERING, &n->m_feathering, 0, 3, nullptr},
        {IDS_SKY_FRAGMENTATION, &n->m_spacial_factor, 0, 5, nullptr},
        {IDS_SKY_OBERTONES_WEIGHT, &n->m_spectrum_decal, 0, 10, &WeightTransform},
        {IDS_SKY_DISTANT_OPACITY, &n->m_alpha_in_distance, 0, 1, &CubeRootTransform::f},
        {IDS_SKY_BRIGHTNESS, &n->m_density_shift, -0.99, 10, nullptr},
        {IDS_SKY_OBERTONES, &n->m_spectrum_width, 0.5, 16, nullptr},
        {IDS_SKY_DISTANCE, &n->m_blur_distance, 2, 8, &Log10Transform::f},
        {IDS_SKY_DETAILS_FADING, &n->m_details_fading, 0, 10, &WeightTransform},
    };
    for (const auto& d : doubles)
        AddDoubleVariationChannel(list, this, SkyText(d.caption), d.value, d.minimum, d.maximum, 2,
                                  d.transform);
}

// ---- wind ------------------------------------------------------------------------------------

namespace
{
enum : int
{
    IDC_WIND_DIRECTION = 1067,
    IDC_WIND_SPEED = 1068,
    IDC_WIND_TURBULENCE = 1069,
};
/// The page shows the speed in tenths, the turbulence in hundredths.
constexpr double kSpeedShown = 0.1;
// The turbulence row runs from 0 to 10 in shown units, so the stored value is at most 0.1.
constexpr double kTurbulenceShown = 100.0;
} // namespace

void CloudsVNoiseAnimationHandler::set_object(GObject* object)
{
    if (g_cast<CloudsVNoise>(object))
        GEditorHandler::set_object(object);
}

unsigned CloudsVNoiseAnimationHandler::dialog() const
{
    return IDD_SKY_CLOUDS_WIND;
}

bool CloudsVNoiseAnimationHandler::describe(SkyPageTable& table)
{
    auto* n = g_cast<CloudsVNoise>(get_object());
    if (!n)
        return false;
    table.numbers = {
        SkyRow(IDC_WIND_DIRECTION, -kSkyNoLimit, kSkyNoLimit, kDegreesPerRadian, 0,
               &n->m_wind_azimuth, &n->m_wind_azimuth_track, 0, SkyText(IDS_SKY_WIND_DIRECTION),
               SkyEditKind::Arrow),
        SkyRow(IDC_WIND_SPEED, -kSkyNoLimit, kSkyNoLimit, kSpeedShown, 0, &n->m_wind_speed,
               &n->m_wind_speed_track, 1, SkyText(IDS_SKY_WIND_SPEED)),
        SkyRow(IDC_WIND_TURBULENCE, 0, 10, kTurbulenceShown, 0, &n->m_turbulence,
               &n->m_turbulence_track, 2, SkyText(IDS_SKY_TURBULENCE)),
    };
    return true;
}

void CloudsVNoiseAnimationHandler::stored()
{
    // As with the cloud angle, the row has already written the field, and the setter is called so
    // that the change takes the noise's own path.
    if (auto* n = g_cast<CloudsVNoise>(get_object()))
        n->set_wind_azimuth(n->m_wind_azimuth);
}

unsigned CloudsVNoiseAnimationHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

// Mode 0 flips the animation; other modes only ask for its state. The result is 0 when the noise
// is animated, 1 when it is still and 2 when there is no noise to ask about.
int CloudsVNoiseAnimationHandler::turn_off(int mode)
{
    auto* n = g_cast<CloudsVNoise>(get_object());
    if (!n)
        return 2;
    if (mode == 0)
        n->m_animated = !n->m_animated;
    return n->m_animated ? 0 : 1;
}

BEGIN_MESSAGE_MAP(CloudsVNoiseAnimationHandler, GEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

namespace
{
/// The renderer type of the sky previews.
constexpr RendererType kPreviewRenderer = RendererType::SoftwarePixel;
constexpr float kPreviewAngle = float(std::numbers::pi / 3);

/// The noise a wind preview plays.
std::atomic<CloudsVNoise*> gWindPreviewNoise{nullptr};

// Called through CloudsVNoise::Destroyed. The comparison keeps the destruction of some other noise
// from ending a preview that does not use it. The run is stopped before the player is taken away,
// so no further frame is asked of the dying noise.
void StopWindPreviewOf(CloudsVNoise* noise)
{
    if (!noise || gWindPreviewNoise.load() != noise)
        return;
    CAnimationPlayer::StopRun();
    CAnimationPlayer::SetAnimationPlayer(nullptr);
}

/// Installs the stop while the module is loaded.
struct WindPreviewGuard
{
    // The hook is set when this module's static objects are constructed and cleared when they are
    // destroyed, so it is not left pointing into an unloaded module.
    WindPreviewGuard() { CloudsVNoise::Destroyed = &StopWindPreviewOf; }
    ~WindPreviewGuard() { CloudsVNoise::Destroyed = nullptr; }
};
const WindPreviewGuard gWindPreviewGuard;
} // namespace

void CloudsVNoiseAnimationHandler::OnPePreview()
{
    PropertiesEditor* owner = PropertiesEditor::find_owner_for(this);
    auto* noise = g_cast<CloudsVNoise>(get_object());
    GProjection* window = GetPreviewWnd(1);
    // A window object may exist without its system window; the port is then null and the preview
    // is not started.
    WorldViewPort* port = window && window->GetSafeHwnd() ? window->get_viewport() : nullptr;
    if (!owner || !owner->get_current_page() || !noise || !port)
        return;
    GEditorHandler* parent = get_parent();
    // The noise is only a part and cannot be drawn alone. The parent handler holds the layer that
    // embeds it, and that layer goes into the preview's list.
    auto* layer = parent ? g_cast<G3D_Object>(parent->get_object()) : nullptr;
    if (!layer)
        return;
    G3D_ObjectListToRender drawn;
    drawn.insert(layer);
    port->set_rendering_list(drawn);
    // An angle of 0 marks a camera that has not been set up. Such a port gets a 60 degree view
    // from the origin along x with z up; a camera already in use is kept.
    if (port->getCameraInfo().angle == 0)
        port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 0), Vector3D(1, 0, 0),
                                                  Vector3D(0, 0, 1), 1.0f, kPreviewAngle));
    port->set_renderer_type(kPreviewRenderer);
    window->BringWindowToTop();
    // An animated noise gets a player that runs on after this call, so no reference to it is kept
    // here. A still noise needs just one drawing.
    if (noise->m_animated)
        (new CloudsWindPreviewPlayer(noise, window))->start();
    else
        draw_preview(false);
}

// The base class is given the address of the noise's preview time to drive. The null test matters
// because that address is taken before initialize has a chance to refuse a missing noise.
CloudsWindPreviewPlayer::CloudsWindPreviewPlayer(CloudsVNoise* noise, GProjection* window)
    : CAnimatedPreviewPlayer(noise ? &noise->m_preview_time : nullptr, window), m_noise(noise)
{
}

CloudsWindPreviewPlayer::~CloudsWindPreviewPlayer()
{
    CloudsVNoise* expected = m_noise.get();
    // Clears the global only while it still names this player's noise. If a preview of another
    // noise has registered since, the exchange fails and that registration stays.
    gWindPreviewNoise.compare_exchange_strong(expected, nullptr);
    // Returns the noise to the global clock, undoing what initialize did; the noise may be gone by
    // now, hence the test.
    if (CloudsVNoise* n = noise())
        n->m_use_global_clock = true;
}

CloudsVNoise* CloudsWindPreviewPlayer::noise() const
{
    return m_noise.get();
}

bool CloudsWindPreviewPlayer::initialize()
{
    CloudsVNoise* n = noise();
    if (!n)
        return false;
    // The noise is switched to its preview time and registered before the base class starts, so
    // that drawing begun by the start already uses the preview time and a noise destroyed
    // meanwhile is recognised by StopWindPreviewOf.
    n->m_use_global_clock = false;
    gWindPreviewNoise.store(n);
    return CAnimatedPreviewPlayer::initialize();
}

bool CloudsWindPreviewPlayer::conditions_valid()
{
    // Besides the base class's own conditions, the noise must still exist, so a preview does not
    // count as valid once its noise is gone.
    return CAnimatedPreviewPlayer::conditions_valid() && noise() != nullptr;
}

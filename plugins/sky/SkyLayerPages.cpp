/*
 * Connects the sky layers' fields to their editor pages, animation curves and variation channels.
 * A layer's handler inserts the handlers of its parts as subnodes, and most parts fill a
 * SkyPageTable in describe, whose rows point straight at the object's fields and tracks. The
 * picture and ramp parts move their values by hand in set_data and get_data, which must stay exact
 * inverses of each other. Pages show degrees, while the fields hold radians, fractions of a turn
 * or a sine, so each path carries its own conversion. The sun's parts also rebuild its geometry
 * after a page is stored.
 */
#include "plugins/sky/SkyLayerPages.h"

#include "plugins/sky/SkyCloudPages.h"
#include "plugins/sky/SkyMoonPages.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/GenericCloudsLayer.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyMotion.h"
#include "plugins/sky/SkyVariator.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/pages/ImageLocationPage.h"
#include "image/ColorCollections.h"
#include "platform/mfc/afxdlg.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(BitmapSkyHandler, SkyLayerEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(BitmapSkyPixelMapHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(BitmapSkyMappingHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(SkyMotionHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META2(DiskWithHaloLayerHandler, SkyLayerEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(DiskWithHaloHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(SpikesAroundSunHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(RampLayerHandler, SkyLayerEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(SkyRampHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(RandomStarsLayerHandler, SkyLayerEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(MoonEditorHandler, SkyLayerEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META2(GenericCloudsHandler, SkyLayerEditorHandler, VariatorNode, &g_hSkyModule)

namespace
{
// These numbers have to match the dialog templates in the module's resources.
enum SkyLayerDialog : unsigned
{
    IDD_SKY_PLACEMENT = 102,
    IDD_SKY_DISK_HALO = 105,
    IDD_SKY_RAMP = 110,
    IDD_SKY_ROTATION = 112,
    IDD_SKY_SPIKES = 120,
};

// A number is unique only within its dialog: 1011 is the fading list on the placement page and the
// opacity on the ramp page, and 1021 and 1022 are shared in the same way by the placement and disk
// pages. Use an identifier only with the page it is grouped under.
enum SkyLayerControl : int
{
    // placement
    IDC_SKY_FADE_OUT = 1003,
    IDC_SKY_MAX_ANGLE = 1004,
    IDC_SKY_MIN_ANGLE = 1005,
    IDC_SKY_LEFT_ANGLE = 1007,
    IDC_SKY_RIGHT_ANGLE = 1008,
    IDC_SKY_AZIMUTH_SHIFT = 1009,
    IDC_SKY_FADING = 1011,
    IDC_SKY_MIRROR_X = 1020,
    IDC_SKY_MIRROR_Y = 1021,
    IDC_SKY_ROTATE = 1022,
    // rotation
    IDC_SKY_LATITUDE = 1043,
    IDC_SKY_AXIS_AZIMUTH = 1044,
    IDC_SKY_ROTATION_ANGLE = 1045,
    IDC_SKY_HOURS = 1046,
    IDC_SKY_MINUTES = 1047,
    // disk and halo
    IDC_SKY_DISK_COLOR = 1013,
    IDC_SKY_DISK_R = 1014,
    IDC_SKY_HALO_COLOR = 1015,
    IDC_SKY_HALO_R = 1016,
    IDC_SKY_HALO_ALPHA = 1017,
    IDC_SKY_HALO_ALPHA_DAWN = 1018,
    IDC_SKY_DAWN_ALTITUDE = 1019,
    IDC_SKY_DISK_COLOR_DAWN = 1021,
    IDC_SKY_HALO_COLOR_DAWN = 1022,
    IDC_SKY_DISK_RX = 1023,
    IDC_SKY_HALO_RX = 1024,
    IDC_SKY_DISK_RY = 1025,
    IDC_SKY_HALO_RY = 1026,
    IDC_SKY_SOFT_EDGE = 1027,
    IDC_SKY_ADDITIVE = 1092,
    // spikes
    IDC_SKY_SPIKES_ENABLED = 1093,
    IDC_SKY_SPIKES_NUMBER = 1094,
    IDC_SKY_SPIKE_RADIUS = 1095,
    IDC_SKY_SPIKE_WIDTH = 1096,
    IDC_SKY_OPACITY_COEFF = 1097,
    IDC_SKY_SPIKES_SEED = 1098,
    // ramp
    IDC_SKY_RAMP_OPACITY = 1011,
    IDC_SKY_LINEAR_RAMP = 1029,
    IDC_SKY_BANK_ANGLE = 14165,
    IDC_SKY_BANK_AZIMUTH = 14166,
};

// Serves as the factor for fields kept in radians; dividing by it turns shown degrees back into
// radians.
constexpr double kSkyDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kSkyHalfTurn = 180.0;
constexpr double kSkyTurn = 360.0;
constexpr double kSkyQuarterTurn = 90.0;
/// The largest seed of the spikes.
constexpr double kSkyMostSeed = 2147483647.0;
/// The stops of the ramp's gradient.
constexpr int kSkyRampStops = 50;
/// The amplitude of colour and gradient channels.
constexpr float kSkyChannelAmplitude = 2.0f;
/// Lets a depth of whole degrees read back whole although the float it is
/// kept in lies a little below it.
constexpr double kSkyWholeSlack = 1e-4;

/// The ramp's horizon: its sine kept, its angle in degrees shown.
class HorizonSineDivider : public TrackDivider
{
public:
    // The limits are in shown degrees, not sines.
    HorizonSineDivider(double minimum, double maximum) : m_minimum(minimum), m_maximum(maximum) {}
    double get_value(GAnimationTrack* track, long frame) override
    {
        // A missing value is passed on untouched; sent through the arc sine it would turn into an
        // ordinary angle and no longer be recognised.
        const double sine = m_stored.get_value(track, frame);
        if (sine == kMissingValue)
            return sine;
        // A stored 0.5 shows as 30 degrees. The clamp keeps a sine slightly beyond 1 from giving
        // NaN.
        return std::asin(std::clamp(sine, -1.0, 1.0)) * kSkyDegreesPerRadian;
    }
    void set_value(GAnimationTrack* track, long frame, double value) override
    {
        // std::clamp lets NaN through, so without this test it would be written into the track.
        if (std::isnan(value))
            return;
        // The angle is limited before its sine is taken, so 30 degrees stores 0.5. The way back
        // through the arc sine is unambiguous only for limits within -90 to 90 degrees.
        m_stored.set_value(
            track, frame, std::sin(std::clamp(value, m_minimum, m_maximum) / kSkyDegreesPerRadian));
    }

private:
    // Passes the sine through unscaled, with range -1 to 1, factor 1 and offset 0; the conversion
    // to degrees happens only in this class.
    DoubleTrackDivider m_stored{-1.0, 1.0, 1.0, 0.0};
    double m_minimum, m_maximum;
};
} // namespace

// ---- the picture layer ------------------------------------------------------------------------

void BitmapSkyHandler::set_object(GObject* object)
{
    // An object of another class is ignored and the one set before stays. RampLayerHandler,
    // RandomStarsLayerHandler and GenericCloudsHandler differ: they pass null on in that case.
    if (g_cast<BitmapSkyLayer>(object))
        SkyLayerEditorHandler::set_object(object);
}

void BitmapSkyHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new LayerDepthHandler);
    children.insert(new BitmapSkyPixelMapHandler);
    children.insert(new BitmapSkyMappingHandler);
    // The rotation edits the SkyMotion embedded in the layer, not the layer, so its handler is
    // given that member here; SkyMotionHandler would turn the layer itself away. Without a layer
    // the rotation node is left out.
    if (auto* layer = g_cast<BitmapSkyLayer>(get_object()))
    {
        auto* rotation = new SkyMotionHandler;
        rotation->set_object(&layer->m_sky_rotation);
        children.insert(rotation);
    }
}

void BitmapSkyPixelMapHandler::set_object(GObject* object)
{
    if (g_cast<BitmapSkyLayer>(object))
        GEditorHandler::set_object(object);
}

PEPage* BitmapSkyPixelMapHandler::get_editor(CWnd* parent)
{
    return ImageLocationPEPage::Make(parent);
}

int StoreSkyPicture(GEditorHandler& handler, PEPage& base, PixelMapLocation& location,
                    PixelMapLocationAnimationTrack& track)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    // The qualified call runs the base step rather than the override that called this helper,
    // which would recurse. If the page is of another kind or the base step fails, 0 is returned
    // with location and track unchanged.
    if (!page || !handler.GEditorHandler::get_data(base))
        return 0;
    location = page->get_map_location();
    page->from_dialog_to_track(track);
    return 1;
}

void ShowSkyPicture(GEditorHandler& handler, PEPage& base, const PixelMapLocation& location,
                    PixelMapLocationAnimationTrack& track)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    if (!page)
        return;
    // The page receives its values before the base step runs, the reverse of StoreSkyPicture,
    // where the base step comes first.
    page->set_map_location(location);
    page->from_track_to_dialog(track);
    handler.GEditorHandler::set_data(base);
}

void PairSkyPicture(PEPage& base, PixelMapLocationAnimationTrack& track)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    // The track is paired only once the name edit has a window, as the pairing is made with that
    // control.
    if (page && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), track);
}

int BitmapSkyPixelMapHandler::get_data(PEPage& page)
{
    // Without a layer nothing is stored and 0 is returned, the same answer as for a failed page.
    auto* layer = g_cast<BitmapSkyLayer>(get_object());
    return layer ? StoreSkyPicture(*this, page, layer->m_map_location, layer->m_map_location_track)
                 : 0;
}

void BitmapSkyPixelMapHandler::set_data(PEPage& page)
{
    if (auto* layer = g_cast<BitmapSkyLayer>(get_object()))
        ShowSkyPicture(*this, page, layer->m_map_location, layer->m_map_location_track);
}

void BitmapSkyPixelMapHandler::map_controls_to_tracks(PEPage& page)
{
    if (auto* layer = g_cast<BitmapSkyLayer>(get_object()))
        PairSkyPicture(page, layer->m_map_location_track);
}

void BitmapSkyMappingHandler::set_object(GObject* object)
{
    if (g_cast<BitmapSkyLayer>(object))
        GEditorHandler::set_object(object);
}

unsigned BitmapSkyMappingHandler::dialog() const
{
    return IDD_SKY_PLACEMENT;
}

bool BitmapSkyMappingHandler::describe(SkyPageTable& table)
{
    // The rows below hold plain pointers into this layer, so a filled table must not be used after
    // the layer is gone.
    auto* l = g_cast<BitmapSkyLayer>(get_object());
    if (!l)
        return false;
    const GString altitude = SkyText(IDS_SKY_ALTITUDE), azimuth = SkyAppText(IDS_CURVE_AZIMUTH);
    // The factor and offset after each range lead from the stored value to the shown one.
    // Altitudes are kept as 0 to 1 for -90 to 90 degrees, so 0.75 shows as 0.75 * 180 - 90 = 45.
    // The left and right azimuths use 360 and -180 in the same way, so 0.75 shows as 90. The
    // turning angle is kept in radians.
    table.numbers = {
        SkyRow(IDC_SKY_FADE_OUT, 0, 1, 1, 0, &l->m_fade_out, &l->m_fade_out_track, 0,
               SkyAppText(IDS_CURVE_OPACITY)),
        SkyRow(IDC_SKY_MIN_ANGLE, -kSkyQuarterTurn, kSkyQuarterTurn, kSkyHalfTurn, -kSkyQuarterTurn,
               &l->m_min_angle, &l->m_min_angle_track, 1, SkyText(IDS_SKY_FROM) + altitude),
        SkyRow(IDC_SKY_MAX_ANGLE, -kSkyQuarterTurn, kSkyQuarterTurn, kSkyHalfTurn, -kSkyQuarterTurn,
               &l->m_max_angle, &l->m_max_angle_track, 2, SkyText(IDS_SKY_UP_TO) + altitude),
        SkyRow(IDC_SKY_LEFT_ANGLE, -kSkyHalfTurn, kSkyHalfTurn, kSkyTurn, -kSkyHalfTurn,
               &l->m_left_angle, &l->m_left_angle_track, 3, SkyAppText(IDS_CURVE_LEFT) + azimuth),
        SkyRow(IDC_SKY_RIGHT_ANGLE, -kSkyHalfTurn, kSkyHalfTurn, kSkyTurn, -kSkyHalfTurn,
               &l->m_right_angle, &l->m_right_angle_track, 4,
               SkyAppText(IDS_CURVE_RIGHT) + azimuth),
        SkyRow(IDC_SKY_AZIMUTH_SHIFT, 0, kSkyTurn, kSkyTurn, kSkyQuarterTurn, &l->m_azimuth_shift,
               &l->m_azimuth_shift_track, 6, azimuth + SkyAppText(IDS_CURVE_SHIFT),
               SkyEditKind::Arrow),
        SkyRow(IDC_SKY_ROTATE, 0, kSkyTurn, kSkyDegreesPerRadian, 0, &l->m_rotate,
               &l->m_rotate_track, 5, SkyAppText(IDS_CURVE_ROTATE)),
    };
    // The entries are four consecutive string numbers counted from the first, so these strings
    // must stay together and in order in the resources.
    table.combos.push_back({IDC_SKY_FADING,
                            &l->m_fading_mode,
                            {IDS_SKY_FADING_FIRST, IDS_SKY_FADING_FIRST + 1,
                             IDS_SKY_FADING_FIRST + 2, IDS_SKY_FADING_FIRST + 3}});
    table.checks = {{IDC_SKY_MIRROR_X, &l->m_mirror_x}, {IDC_SKY_MIRROR_Y, &l->m_mirror_y}};
    return true;
}

// ---- the sky's rotation -----------------------------------------------------------------------

void SkyMotionHandler::set_object(GObject* object)
{
    if (g_cast<SkyMotion>(object))
        GEditorHandler::set_object(object);
}

unsigned SkyMotionHandler::dialog() const
{
    return IDD_SKY_ROTATION;
}

bool SkyMotionHandler::describe(SkyPageTable& table)
{
    auto* m = g_cast<SkyMotion>(get_object());
    if (!m)
        return false;
    const GString rotation = SkyText(IDS_SKY_ROTATION);
    // All three angles are kept in radians: a latitude of pi / 6 shows as 30 degrees. The axis
    // azimuth runs from 0 to 360, while the rotation angle runs from -180 to 180.
    table.numbers = {
        SkyRow(IDC_SKY_LATITUDE, -kSkyQuarterTurn, kSkyQuarterTurn, kSkyDegreesPerRadian, 0,
               &m->m_latitude, &m->m_latitude_track, 0, SkyText(IDS_SKY_LATITUDE)),
        SkyRow(IDC_SKY_AXIS_AZIMUTH, 0, kSkyTurn, kSkyDegreesPerRadian, 0, &m->m_axis_azimuth,
               &m->m_axis_azimuth_track, 1, rotation + SkyText(IDS_SKY_AXIS), SkyEditKind::Arrow),
        SkyRow(IDC_SKY_ROTATION_ANGLE, -kSkyHalfTurn, kSkyHalfTurn, kSkyDegreesPerRadian, 0,
               &m->m_angle, &m->m_angle_track, 2, rotation + SkyText(IDS_SKY_ANGLE)),
    };
    return true;
}

void SkyMotionHandler::shown(SkyTablePage& page)
{
    // Nothing gives the time of the rotation yet.
    page.SetDlgItemInt(IDC_SKY_HOURS, 0);
    page.SetDlgItemInt(IDC_SKY_MINUTES, 0);
}

// ---- the sun ------------------------------------------------------------------------------------

void DiskWithHaloLayerHandler::set_object(GObject* object)
{
    if (g_cast<SunDiskWithHalo>(object))
        SkyLayerEditorHandler::set_object(object);
}

void DiskWithHaloLayerHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The spikes are not inserted here; DiskWithHaloHandler adds them one level further down.
    children.insert(new LayerDepthHandler);
    children.insert(new PickLightHandler);
    children.insert(new DiskWithHaloHandler);
}

void DiskWithHaloHandler::set_object(GObject* object)
{
    if (g_cast<SunDiskWithHalo>(object))
        GEditorHandler::set_object(object);
}

void DiskWithHaloHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The node appears only while a sun is set, as its page has nothing else to edit.
    if (g_cast<SunDiskWithHalo>(get_object()))
        children.insert(new SpikesAroundSunHandler);
}

unsigned DiskWithHaloHandler::dialog() const
{
    return IDD_SKY_DISK_HALO;
}

bool DiskWithHaloHandler::describe(SkyPageTable& table)
{
    auto* s = g_cast<SunDiskWithHalo>(get_object());
    if (!s)
        return false;
    // Sizes and the sunset altitude in degrees, kept in half-turns.
    const double h = kSkyHalfTurn;
    // For the sizes h is both the upper limit and the factor, so a stored 0.25 shows as 45
    // degrees. The sunset altitude has the same factor but stops at 90 degrees, a stored 0.5. The
    // soft edge and opacities are shown as they are stored, up to 10. The numbers behind the
    // tracks run from 0 to 13 without gaps, shared with the colour rows below, so a new row needs
    // one neither table uses.
    table.numbers = {
        SkyRow(IDC_SKY_DISK_R, 0, h, h, 0, &s->m_disk_r, &s->m_disk_r_track, 3,
               SkyText(IDS_SKY_DISK_RADIUS)),
        SkyRow(IDC_SKY_DISK_RX, 0, h, h, 0, &s->m_disk_rx, &s->m_disk_rx_track, 4,
               SkyText(IDS_SKY_DISK_WIDTH)),
        SkyRow(IDC_SKY_DISK_RY, 0, h, h, 0, &s->m_disk_ry, &s->m_disk_ry_track, 5,
               SkyText(IDS_SKY_DISK_HEIGHT)),
        SkyRow(IDC_SKY_SOFT_EDGE, 0, 10, 1, 0, &s->m_soft_edge, &s->m_soft_edge_track, 2,
               SkyText(IDS_SKY_DISK_SOFT_EDGE)),
        SkyRow(IDC_SKY_HALO_R, 0, h, h, 0, &s->m_halo_r, &s->m_halo_r_track, 10,
               SkyText(IDS_SKY_HALO_RADIUS)),
        SkyRow(IDC_SKY_HALO_RX, 0, h, h, 0, &s->m_halo_rx, &s->m_halo_rx_track, 11,
               SkyText(IDS_SKY_HALO_WIDTH)),
        SkyRow(IDC_SKY_HALO_RY, 0, h, h, 0, &s->m_halo_ry, &s->m_halo_ry_track, 12,
               SkyText(IDS_SKY_HALO_HEIGHT)),
        SkyRow(IDC_SKY_HALO_ALPHA, 0, 10, 1, 0, &s->m_halo_alpha, &s->m_halo_alpha_track, 8,
               SkyText(IDS_SKY_HALO_OPACITY)),
        SkyRow(IDC_SKY_HALO_ALPHA_DAWN, 0, 10, 1, 0, &s->m_halo_alpha_dawn,
               &s->m_halo_alpha_dawn_track, 9, SkyText(IDS_SKY_HALO_SUNSET_OPACITY)),
        SkyRow(IDC_SKY_DAWN_ALTITUDE, 0, kSkyQuarterTurn, h, 0, &s->m_dawn_altitude,
               &s->m_dawn_altitude_track, 13, SkyText(IDS_SKY_SUNSET_ALTITUDE)),
    };
    const GString blank(" ");
    table.colors = {
        {IDC_SKY_DISK_COLOR, &s->m_disk_color, &s->m_disk_color_track, 0,
         SkyText(IDS_SKY_DISK_COLOR) + blank},
        {IDC_SKY_DISK_COLOR_DAWN, &s->m_disk_color_dawn, &s->m_disk_color_dawn_track, 1,
         SkyText(IDS_SKY_DISK_SUNSET_COLOR) + blank},
        {IDC_SKY_HALO_COLOR, &s->m_halo_color, &s->m_halo_color_track, 6,
         SkyText(IDS_SKY_HALO_COLOR) + blank},
        {IDC_SKY_HALO_COLOR_DAWN, &s->m_halo_color_dawn, &s->m_halo_color_dawn_track, 7,
         SkyText(IDS_SKY_HALO_SUNSET_COLOR) + blank},
    };
    table.checks = {{IDC_SKY_ADDITIVE, &s->m_additive_color}};
    return true;
}

void DiskWithHaloHandler::stored()
{
    // Drawings use the geometry prepared from the sun's fields, not the fields themselves, so
    // without this call a changed page would not show in the picture.
    if (auto* sun = g_cast<SunDiskWithHalo>(get_object()))
        sun->prepare_geometry();
}

void DiskWithHaloHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    // The channels receive pointers to the sun's own fields, so they are of use only while this
    // sun exists.
    auto* s = g_cast<SunDiskWithHalo>(get_object());
    if (!s)
        return;
    const struct
    {
        unsigned caption;
        GFColor* color;
    } colors[] = {{IDS_SKY_DISK_COLOR, &s->m_disk_color},
                  {IDS_SKY_HALO_COLOR, &s->m_halo_color},
                  {IDS_SKY_DISK_SUNSET_COLOR, &s->m_disk_color_dawn},
                  {IDS_SKY_HALO_SUNSET_COLOR, &s->m_halo_color_dawn}};
    // The amplitude of 2 is the same for all four colours.
    for (const auto& c : colors)
        AddFColorVariationChannels(list, this, SkyText(c.caption), c.color, kSkyChannelAmplitude);
    // An altitude or radius of 90 degrees is stored as 0.5, and this is its square root, about
    // 0.707. It serves as the maximum for channels that carry the square root transform.
    const double rootHalf = std::sqrt(0.5);
    const SkyTransform root = &SquareRootTransform::f;
    // Holds only what differs between the channels; the minimum of 0 is passed in the loop. The
    // captions need not match the page: the field labelled disk width there is named by the sunset
    // disk's X here.
    const struct
    {
        unsigned caption;
        double* value;
        double maximum;
        double power;
        // Null for channels varied without a transform.
        SkyTransform transform;
    } doubles[] = {
        {IDS_SKY_SUNSET_ALTITUDE, &s->m_dawn_altitude, rootHalf, 3, root},
        {IDS_SKY_DISK_SOFT_EDGE, &s->m_soft_edge, 5, 3, nullptr},
        {IDS_SKY_HALO_OPACITY, &s->m_halo_alpha, 10, 2, nullptr},
        {IDS_SKY_HALO_SUNSET_OPACITY, &s->m_halo_alpha_dawn, 10, 2, nullptr},
        {IDS_SKY_DISK_RADIUS, &s->m_disk_r, 0.5, 3, root},
        {IDS_SKY_HALO_RADIUS, &s->m_halo_r, rootHalf, 2, root},
        {IDS_SKY_SUNSET_DISK_X, &s->m_disk_rx, 0.5, 3, root},
        {IDS_SKY_SUNSET_DISK_Y, &s->m_disk_ry, 0.5, 3, root},
        {IDS_SKY_SUNSET_HALO_X, &s->m_halo_rx, 1, 2, nullptr},
        {IDS_SKY_SUNSET_HALO_Y, &s->m_halo_ry, 1, 2, nullptr},
    };
    for (const auto& d : doubles)
        AddDoubleVariationChannel(list, this, SkyText(d.caption), d.value, 0.0, d.maximum, d.power,
                                  d.transform);
}

void SpikesAroundSunHandler::set_object(GObject* object)
{
    if (g_cast<SunDiskWithHalo>(object))
        GEditorHandler::set_object(object);
}

unsigned SpikesAroundSunHandler::dialog() const
{
    return IDD_SKY_SPIKES;
}

bool SpikesAroundSunHandler::describe(SkyPageTable& table)
{
    auto* s = g_cast<SunDiskWithHalo>(get_object());
    if (!s)
        return false;
    // The number and the seed are integers without a track, so their rows are made with null
    // pointers, no caption and -1 in place of a curve number.
    SkyNumber number = SkyRow(IDC_SKY_SPIKES_NUMBER, 1, 1000, 1, 0, nullptr, nullptr, -1, {});
    // The integer pointer has to be set before the row goes into the table, because the list below
    // takes a copy.
    number.i = &s->m_spikes_number;
    SkyNumber seed = SkyRow(IDC_SKY_SPIKES_SEED, 0, kSkyMostSeed, 1, 0, nullptr, nullptr, -1, {});
    seed.i = &s->m_spikes_seed;
    // The last three rows are kept as shown, with factor 1, and have tracks numbered from 0 on
    // this page. Their lower limit of 0.01 keeps a length, width or opacity typed here above zero.
    table.numbers = {
        number,
        seed,
        SkyRow(IDC_SKY_SPIKE_RADIUS, 0.01, 10, 1, 0, &s->m_spike_radius, &s->m_spike_radius_track,
               0, SkyText(IDS_SKY_SPIKES_LENGTH)),
        SkyRow(IDC_SKY_SPIKE_WIDTH, 0.01, 1, 1, 0, &s->m_spike_width, &s->m_spike_width_track, 1,
               SkyText(IDS_SKY_SPIKES_WIDTH)),
        SkyRow(IDC_SKY_OPACITY_COEFF, 0.01, 1, 1, 0, &s->m_opacity_coeff, &s->m_opacity_coeff_track,
               2, SkyText(IDS_SKY_SPIKES_OPACITY)),
    };
    table.checks = {{IDC_SKY_SPIKES_ENABLED, &s->m_spikes_enabled}};
    return true;
}

void SpikesAroundSunHandler::stored()
{
    // The spikes belong to the same prepared geometry as the disk, so storing this page has to
    // rebuild it as well.
    if (auto* sun = g_cast<SunDiskWithHalo>(get_object()))
        sun->prepare_geometry();
}

void SpikesAroundSunHandler::shown(SkyTablePage& page)
{
    // The first check is the one that switches the spikes on, the only one describe puts in this
    // page's table. If the page holds no checks, the edits are disabled.
    const bool enabled = !page.checks.empty() && page.checks.front() != 0;
    for (int id : {IDC_SKY_SPIKES_NUMBER, IDC_SKY_SPIKES_SEED, IDC_SKY_SPIKE_RADIUS,
                   IDC_SKY_SPIKE_WIDTH, IDC_SKY_OPACITY_COEFF})
        if (CWnd* edit = page.GetDlgItem(id))
            edit->EnableWindow(enabled);
}

void SpikesAroundSunHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* s = g_cast<SunDiskWithHalo>(get_object());
    if (!s)
        return;
    // The variation ranges differ from the page's limits: the number starts at 10 instead of 1,
    // the length stays within 0.5 to 2.5 instead of 0.01 to 10, and the opacity does not go below
    // 0.7.
    SeedVariatorChannelInfo::Add(list, this, SkyText(IDS_SKY_SPIKES_SEED), &s->m_spikes_seed);
    AddSkyVariationChannel<IntVariatorChannel>(list, this, SkyText(IDS_SKY_SPIKES_NUMBER),
                                               &s->m_spikes_number, 10, 1000, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SPIKES_LENGTH), &s->m_spike_radius, 0.5,
                              2.5, 2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SPIKES_WIDTH), &s->m_spike_width, 0, 0.5,
                              2);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_SPIKES_OPACITY), &s->m_opacity_coeff, 0.7,
                              1, 2);
}

// ---- the colour ramp ----------------------------------------------------------------------------

void RampLayerHandler::set_object(GObject* object)
{
    // Another kind of object clears the handler, so no earlier ramp stays behind.
    SkyLayerEditorHandler::set_object(g_cast<RampLayer>(object) ? object : nullptr);
}

void RampLayerHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new LayerDepthHandler);
    children.insert(new SkyRampHandler);
}

SkyRampPage::SkyRampPage(CWnd* parent) : CSkyGradientEditor(parent) {}

SkyRampPage::~SkyRampPage() = default;

void SkyRampPage::DoDataExchange(CDataExchange* dx)
{
    // The base exchanges the gradient editor's own controls before those added here.
    CSkyGradientEditor::DoDataExchange(dx);
    // This function runs on each exchange, but a control may be attached only once. The opacity
    // edit is attached first and stands for all four, so a control added to this block is attached
    // with them.
    if (!m_opacityEdit.GetSafeHwnd())
    {
        DDX_Control(dx, IDC_SKY_RAMP_OPACITY, m_opacityEdit);
        DDX_Control(dx, IDC_SKY_BANK_ANGLE, m_bankAngleEdit);
        DDX_ArrowEdit(dx, IDC_SKY_BANK_AZIMUTH, m_bankAzimuthEdit);
        DDX_Control(dx, IDC_SKY_LINEAR_RAMP, m_linearCheck);
    }
    // Each limit check follows the exchange of the same control, as MFC expects, so that a failed
    // check returns the focus to the right edit. The checks use the control objects, which the
    // block above must have attached.
    DDX_Double(dx, IDC_SKY_RAMP_OPACITY, m_opacity);
    DDV_MinMaxNumEdit(dx, m_opacityEdit, 0, 100);
    DDX_Double(dx, IDC_SKY_BANK_ANGLE, m_bank_angle);
    DDV_MinMaxNumEdit(dx, m_bankAngleEdit, -kSkyQuarterTurn, kSkyQuarterTurn);
    DDX_Double(dx, IDC_SKY_BANK_AZIMUTH, m_bank_azimuth);
    DDV_MinMaxNumEdit(dx, m_bankAzimuthEdit, 0, kSkyTurn);
    DDX_Check(dx, IDC_SKY_LINEAR_RAMP, m_linear);
}

void SkyRampHandler::set_object(GObject* object)
{
    // The old track is let go before the object changes, so the gradient helper does not keep the
    // track of a ramp no longer edited. It gets a new one only if the object is a ramp; otherwise
    // the handler is left with null for both.
    m_gradient.set_track(nullptr);
    auto* ramp = g_cast<RampLayer>(object);
    CopyPasteHandler::set_object(ramp);
    if (ramp)
        m_gradient.set_track(&ramp->m_SkyColorTrack);
}

PEPage* SkyRampHandler::get_editor(CWnd* parent)
{
    auto* page = new SkyRampPage(parent);
    // A page that could not be created is deleted here, and the caller has to expect null.
    if (!page->Create(g_hSkyModule, IDD_SKY_RAMP, parent))
    {
        delete page;
        return nullptr;
    }
    // Set once the page exists, and before any colours are shown in it.
    page->gradient_view().setMaxN(kSkyRampStops);
    return page;
}

void SkyRampHandler::set_data(PEPage& page)
{
    auto* editor = dynamic_cast<SkyRampPage*>(&page);
    auto* ramp = g_cast<RampLayer>(get_object());
    if (!editor || !ramp)
        return;
    OrderedColorCollection& colours = ramp->m_SkyColor;
    m_gradient.show(*editor, colours);
    // The end colours are the first and last stops of the ordered collection. An empty collection
    // has neither, so the bounds are then left as they are.
    if (colours.getCount() > 0)
        editor->gradient_view().setBoundsColors(colours.at(0)->color,
                                                colours.at(colours.getCount() - 1)->color);
    // The share of 90 degrees is cut to whole degrees: 0.5 gives 45. A float just under 29/90
    // gives about 28.999999, which would be cut to 28 without the slack.
    editor->m_gradientDepth =
        int(std::trunc(double(ramp->m_mixture_param) * kSkyQuarterTurn + kSkyWholeSlack));
    // Despite its name the field holds the sine of the horizon's angle: 0.5 shows as 30. The clamp
    // keeps the arc sine defined, and rounding brings whole degrees back whole.
    editor->m_horizonAngle = int(std::lround(
        std::asin(std::clamp(double(ramp->m_horizont_cos), -1.0, 1.0)) * kSkyDegreesPerRadian));
    editor->m_opacity = double(ramp->m_alpha);
    editor->m_bank_angle = double(ramp->m_bank_angle) * kSkyDegreesPerRadian;
    // The shown azimuth lies a quarter turn behind the stored one: a stored pi shows as 90, and a
    // stored 0 gives -90, which becomes 270. Adding one turn is enough for values stored by
    // get_data, since these start at 0.
    double azimuth = double(ramp->m_bank_azimuth) * kSkyDegreesPerRadian - kSkyQuarterTurn;
    if (azimuth < 0)
        azimuth += kSkyTurn;
    editor->m_bank_azimuth = azimuth;
    editor->m_linear = ramp->m_linear_ramp ? 1 : 0;
    // Runs after all the page's members above are filled; the gradient helper is given the editor
    // only after that.
    GEditorHandler::set_data(page);
    m_gradient.take(*editor);
}

int SkyRampHandler::get_data(PEPage& page)
{
    auto* editor = dynamic_cast<SkyRampPage*>(&page);
    auto* ramp = g_cast<RampLayer>(get_object());
    // The base step stands last, so it runs only for the right page and a ramp. If it fails, 0 is
    // returned before anything in the ramp has changed.
    if (!editor || !ramp || !GEditorHandler::get_data(page))
        return 0;
    // The gradient is written through the helper that showed it, not copied from the page
    // directly.
    m_gradient.write_back(*editor, ramp->m_SkyColor);
    // The inverse of set_data: 45 degrees store 0.5. The divisor is a double, so the whole number
    // of degrees is not cut by integer division.
    ramp->m_mixture_param = float(editor->m_gradientDepth / kSkyQuarterTurn);
    // The sine is stored, matching the arc sine in set_data: 30 degrees give 0.5.
    ramp->m_horizont_cos = float(std::sin(editor->m_horizonAngle / kSkyDegreesPerRadian));
    ramp->m_alpha = float(double(editor->m_opacity));
    // Kept in radians, so 90 degrees store about 1.5708.
    ramp->m_bank_angle = float(double(editor->m_bank_angle) / kSkyDegreesPerRadian);
    // A quarter turn ahead of the one shown, within one turn, so that what
    // the page shows stores back as it was.
    ramp->m_bank_azimuth =
        float(std::fmod(double(editor->m_bank_azimuth) + kSkyQuarterTurn, kSkyTurn) /
              kSkyDegreesPerRadian);
    ramp->m_linear_ramp = editor->m_linear != 0;
    return 1;
}

void SkyRampHandler::map_controls_to_tracks(PEPage& page)
{
    auto* editor = dynamic_cast<SkyRampPage*>(&page);
    auto* ramp = g_cast<RampLayer>(get_object());
    // Without a gradient track none of the controls is paired, not even those with tracks of their
    // own.
    if (!editor || !ramp || !m_gradient.track())
        return;
    m_gradient.pair(*editor);
    // The depth and horizon controls are looked up by number and may be absent, so each is tested.
    // The other three are reached through the page's own edit members.
    if (CWnd* depth = editor->GetDlgItem(IDC_SKY_GRADIENT_DEPTH))
        editor->wnd_track_pair(*depth, ramp->m_mixture_param_track);
    if (CWnd* horizon = editor->GetDlgItem(IDC_SKY_HORIZON_ANGLE))
        editor->wnd_track_pair(*horizon, ramp->m_horizont_cos_track);
    editor->wnd_track_pair(editor->opacity_edit(), ramp->m_alpha_track);
    editor->wnd_track_pair(editor->bank_angle_edit(), ramp->m_bank_angle_track);
    editor->wnd_track_pair(editor->bank_azimuth_edit(), ramp->m_bank_azimuth_track);
}

void SkyRampHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* ramp = g_cast<RampLayer>(get_object());
    if (!tracks || !ramp)
        return;
    // All five curves share this colour and are told apart by their captions.
    const RGB_Color curve = GCurveEditor::getDColor();
    // Each divider repeats the conversion of set_data, so that a curve reads in the same units as
    // the page; a change to one has to be made in both. Here the factor is 90, and a stored 0.5
    // reads as 45 degrees.
    tracks->append(
        new TrackServiceItem(&ramp->m_mixture_param_track,
                             new DoubleTrackDivider(0, kSkyQuarterTurn, kSkyQuarterTurn, 0),
                             SkyText(IDS_SKY_GRADIENT_DEPTH), curve));
    // A plain factor cannot turn a sine into degrees, hence the divider of its own. Its limits are
    // those of the gradient editor.
    tracks->append(
        new TrackServiceItem(&ramp->m_horizont_cos_track,
                             new HorizonSineDivider(CSkyGradientEditor::kMinHorizonAngle,
                                                    CSkyGradientEditor::kMaxHorizonAngle),
                             SkyText(IDS_SKY_HORIZON_ANGLE), curve));
    tracks->append(new TrackServiceItem(&ramp->m_alpha_track, new DoubleTrackDivider(0, 100, 1, 0),
                                        SkyText(IDS_SKY_OPACITY), curve));
    tracks->append(new TrackServiceItem(
        &ramp->m_bank_angle_track,
        new DoubleTrackDivider(-kSkyQuarterTurn, kSkyQuarterTurn, kSkyDegreesPerRadian, 0),
        SkyText(IDS_SKY_BANK_ANGLE), curve));
    // The same factor and quarter turn as on the page: a stored pi reads as 180 - 90 = 90 degrees.
    tracks->append(new TrackServiceItem(
        &ramp->m_bank_azimuth_track,
        new DoubleTrackDivider(0, kSkyTurn, kSkyDegreesPerRadian, -kSkyQuarterTurn),
        SkyText(IDS_SKY_BANK_AZIMUTH), curve));
}

void SkyRampHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* ramp = g_cast<RampLayer>(get_object());
    if (!ramp)
        return;
    // Varies the whole collection of stops through one channel, rather than one channel for each
    // colour.
    auto* gradient =
        new OrderedColorCollectionVariatorChannel(this, SkyText(IDS_SKY_COLOR_GRADIENT));
    gradient->set_ptr(&ramp->m_SkyColor);
    gradient->exponent = kSkyChannelAmplitude;
    list.insert(gradient);
    // The three fields are varied as stored, from 0 to 1. For the horizon this is the sine, so
    // variation covers 0 to 90 degrees and does not go below zero. The bank's angle and azimuth
    // get no channel.
    for (const auto& [caption, value] : {std::pair{IDS_SKY_GRADIENT_DEPTH, &ramp->m_mixture_param},
                                         std::pair{IDS_SKY_HORIZON_ANGLE, &ramp->m_horizont_cos},
                                         std::pair{IDS_SKY_OPACITY, &ramp->m_alpha}})
        AddSkyVariationChannel<FloatVariatorChannel>(list, this, SkyText(caption), value, 0.0f,
                                                     1.0f, 2);
}

// ---- stars, moon and clouds ---------------------------------------------------------------------

void RandomStarsLayerHandler::set_object(GObject* object)
{
    // Null replaces an object of another class, so collect_subnodes then leaves out the rotation.
    SkyLayerEditorHandler::set_object(g_cast<RandomStars>(object) ? object : nullptr);
}

void RandomStarsLayerHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new LayerDepthHandler);
    children.insert(new RandomStarsHandler);
    // As with the picture layer, the rotation handler must be given the embedded SkyMotion, since
    // it does not accept the stars themselves.
    if (auto* stars = g_cast<RandomStars>(get_object()))
    {
        auto* rotation = new SkyMotionHandler;
        rotation->set_object(&stars->m_sky_motion);
        children.insert(rotation);
    }
}

void MoonEditorHandler::set_object(GObject* object)
{
    if (g_cast<Moon>(object))
        SkyLayerEditorHandler::set_object(object);
}

void MoonEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // These handlers are inserted without an object of their own, unlike the parts of the clouds,
    // which are each given a member of the layer.
    children.insert(new LayerDepthHandler);
    children.insert(new PickLightHandler);
    children.insert(new MoonDiskHaloHandler);
    children.insert(new MoonParametersHandler);
    children.insert(new MoonImageHandler);
}

void GenericCloudsHandler::set_object(GObject* object)
{
    SkyLayerEditorHandler::set_object(g_cast<GenericCloudsLayer>(object) ? object : nullptr);
}

void GenericCloudsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Every part edits a member of the layer, so without a layer there are no subnodes at all.
    auto* layer = g_cast<GenericCloudsLayer>(get_object());
    if (!layer)
        return;
    // The two arrays are matched by position: the handler at one index gets the member at the same
    // index, so an entry added to one needs its partner in the other. The noise stands twice
    // because its shape and its animation are edited by separate handlers on the same object.
    GEditorHandler* parts[] = {new CloudsLayerMappingHandler, new CloudsVNoiseHandler,
                               new CloudsPhotometryHandler, new CloudsVNoiseAnimationHandler};
    GObject* members[] = {&layer->m_mapping, &layer->m_noise, &layer->m_photometry,
                          &layer->m_noise};
    for (size_t i = 0; i < std::size(parts); ++i)
    {
        // The member is set before the handler joins the collection, so no child arrives there
        // without having been offered its object.
        parts[i]->set_object(members[i]);
        children.insert(parts[i]);
    }
}

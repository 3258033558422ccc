/*
 * Edits a volumetric light filter on two pages, one of its parameters and one choosing the lights
 * that take part. The parameter page is a table: describe ties each control to the address of a
 * field and its animation track. collect_subnodes puts the light page below it, on the same
 * filter. That page works through its list box: set_data fills it from the scene's lights and the
 * filter's exclusions, and get_data turns the selection back into exclusions.
 */
#include "plugins/sky/SkyVolumeLightPages.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/VolumetricHazeFilter.h"

#include "app/AppResource.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/LightSource.h"

#include <algorithm>
#include <numbers>

G_IMPLEMENT_META(VolumeHazeHandler, GRenderingFilterEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(VolumeLightsListHandler, GEditorHandler, &g_hSkyModule)

namespace
{
// These numbers and the control numbers below identify the dialogs and their controls in the
// module's resources and must agree with them.
enum : unsigned
{
    IDD_SKY_VOLUME_LIGHT = 117,
    IDD_SKY_VOLUME_LIGHTS = 119,
};

enum : int
{
    IDC_VOLUME_MIN_STEPS = 1075,
    IDC_VOLUME_AMPLITUDE = 1076,
    IDC_VOLUME_AMBIENT = 1077,
    IDC_VOLUME_MAX_DEPTH = 1078,
    IDC_VOLUME_DIRECT_COLOR = 1079,
    IDC_VOLUME_SCATTERED_COLOR = 1080,
    IDC_VOLUME_AMBIENT_COLOR = 1081,
    IDC_VOLUME_GLOW_COLOR = 1082,
    IDC_VOLUME_MASK_SIZE = 1083,
    IDC_VOLUME_FILTER_SIZE = 1084,
    IDC_VOLUME_GLOW = 1085,
    IDC_VOLUME_GLOW_RADIUS = 1086,
    IDC_VOLUME_MIN_H = 1087,
    IDC_VOLUME_MAX_H = 1088,
    IDC_VOLUME_LIGHTS = 1089,
};

// About 57.2958, the scale of the glow radius row: its limits of 0 to 360 are in degrees, while
// the filter keeps radians, so a stored 1.5708 stands for 90.
constexpr double kVolumeDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kDeepestClipping = 1e9;

/// A row of a float of the filter.
SkyNumber FloatRow(int id, double minimum, double maximum, double scale, float* f,
                   GAnimationTrack* track, int curve, const GString& caption,
                   SkyEditKind kind = SkyEditKind::Plain)
{
    // The row is first made without a field and then gets the float's address in n.f. It points
    // into the filter, so the table must not outlive that object.
    SkyNumber n = SkyRow(id, minimum, maximum, scale, 0, nullptr, track, curve, caption, kind);
    n.f = f;
    return n;
}

/// The scene object of a light, for its label.
const char* LightLabel(LightSource* light)
{
    // Falls back step by step: the object's label, its class name when the label is null or empty,
    // and an empty string when the light is no scene object. The result is therefore no null
    // pointer for the list box.
    auto* object = dynamic_cast<G3D_Object*>(light);
    const char* label = object ? object->get_label() : nullptr;
    return label && *label ? label : (object ? object->getMetaClass()->getName() : "");
}
} // namespace

// ---- parameters ------------------------------------------------------------------------------

void VolumeHazeHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null, which makes describe return false rather
    // than tie controls to foreign fields.
    GEditorHandler::set_object(g_cast<VolumetricHazeFilter>(object) ? object : nullptr);
}

unsigned VolumeHazeHandler::dialog() const
{
    return IDD_SKY_VOLUME_LIGHT;
}

bool VolumeHazeHandler::describe(SkyPageTable& table)
{
    auto* v = g_cast<VolumetricHazeFilter>(get_object());
    if (!v)
        return false;
    const GString altitude = SkyText(IDS_SKY_ALTITUDE);
    // The curve numbers run on across both tables: 0 to 3 and 8 to 10 here, 4 to 7 among the
    // colors. A new curve needs a number of its own; the minimum steps row stands outside with -1
    // and an empty caption.
    table.numbers = {
        FloatRow(IDC_VOLUME_MIN_STEPS, 10, 1024, 1, &v->m_min_steps, &v->m_min_steps_track, -1,
                 GString()),
        FloatRow(IDC_VOLUME_AMBIENT, -1000, 1000, 1, &v->m_ambient, &v->m_ambient_track, 0,
                 SkyText(IDS_SKY_AMBIENT_BRIGHTNESS)),
        FloatRow(IDC_VOLUME_AMPLITUDE, 0, 10000, 1, &v->m_amplitude, &v->m_amplitude_track, 1,
                 SkyText(IDS_SKY_DIRECT_BRIGHTNESS)),
        FloatRow(IDC_VOLUME_GLOW, 0, 1000, 1, &v->m_glow, &v->m_glow_track, 2,
                 SkyText(IDS_SKY_GLOW_BRIGHTNESS)),
        FloatRow(IDC_VOLUME_GLOW_RADIUS, 0, 360, kVolumeDegreesPerRadian, &v->m_glow_radius,
                 &v->m_glow_radius_track, 3, SkyText(IDS_SKY_GLOW_RADIUS)),
        FloatRow(IDC_VOLUME_MAX_DEPTH, 0, kDeepestClipping, 1, &v->m_max_depth,
                 &v->m_max_depth_track, 8, SkyText(IDS_SKY_CLIPPING_DISTANCE), SkyEditKind::Length),
        FloatRow(IDC_VOLUME_MIN_H, -kSkyNoLimit, kSkyNoLimit, 1, &v->m_min_h, &v->m_min_h_track, 9,
                 SkyAppText(IDS_CURVE_MIN) + altitude, SkyEditKind::Length),
        FloatRow(IDC_VOLUME_MAX_H, -kSkyNoLimit, kSkyNoLimit, 1, &v->m_max_h, &v->m_max_h_track, 10,
                 SkyAppText(IDS_CURVE_MAX) + altitude, SkyEditKind::Length),
    };
    table.colors = {
        {IDC_VOLUME_AMBIENT_COLOR, &v->m_ambient_color, &v->m_ambient_color_track, 4,
         SkyText(IDS_SKY_AMBIENT_COLOR)},
        {IDC_VOLUME_DIRECT_COLOR, &v->m_direct_color, &v->m_direct_color_track, 5,
         SkyText(IDS_SKY_DIRECT_COLOR)},
        {IDC_VOLUME_SCATTERED_COLOR, &v->m_scattered_color, &v->m_scattered_color_track, 6,
         SkyText(IDS_SKY_SCATTERED_COLOR)},
        {IDC_VOLUME_GLOW_COLOR, &v->m_glow_color, &v->m_glow_color_track, 7,
         SkyText(IDS_SKY_GLOW_COLOR)},
    };
    // The order of the strings is the order of the entries. The 3x3 text serves both combos, as
    // the fourth entry of the mask size and the first of the filter size, so equal texts do not
    // mean equal positions.
    table.combos = {
        {IDC_VOLUME_MASK_SIZE,
         &v->m_mask_size,
         {IDS_SKY_MASK_1X1, IDS_SKY_MASK_1X2, IDS_SKY_MASK_2X2, IDS_SKY_MASK_3X3,
          IDS_SKY_MASK_4X4}},
        {IDC_VOLUME_FILTER_SIZE, &v->m_filter_size, {IDS_SKY_MASK_3X3, IDS_SKY_MASK_5X5}},
    };
    return true;
}

void VolumeHazeHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* lights = new VolumeLightsListHandler;
    // The child gets the same filter before it joins the collection, so both pages edit one
    // object.
    lights->set_object(get_object());
    children.insert(lights);
}

// ---- lights ----------------------------------------------------------------------------------

void VolumeLightsListHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<VolumetricHazeFilter>(object) ? object : nullptr);
}

PEPage* VolumeLightsListHandler::get_editor(CWnd* parent)
{
    // set_data and get_data cast the page back to SkyLightListPage and do nothing with a page of
    // another type.
    return SkyLightListPage::Make(IDD_SKY_VOLUME_LIGHTS, IDC_VOLUME_LIGHTS, parent);
}

void VolumeLightsListHandler::set_data(PEPage& page)
{
    auto* lights = dynamic_cast<SkyLightListPage*>(&page);
    auto* filter = g_cast<VolumetricHazeFilter>(get_object());
    if (!lights || !filter)
        return;
    GListBoxCtrl& list = lights->list();
    // Emptied first, so that filling the page again does not list the lights twice.
    list.ResetContent();
    const std::vector<LightReference>& excluded = filter->excluded_lights();
    for (int i = 0; i < LightSource::getCount(); ++i)
    {
        LightSource* light = LightSource::at(i);
        // AddString tells where the item landed. The light's pointer is kept on the item, so
        // get_data does not depend on positions, which may shift when lights come or go.
        const int item = list.AddString(LightLabel(light));
        list.SetItemDataPtr(item, light);
        const bool out = std::any_of(excluded.begin(), excluded.end(),
                                     [light](const LightReference& r) { return r.get() == light; });
        // The selection is the reverse of the filter's data: an excluded light is left unselected,
        // and with no exclusions the whole list is selected.
        list.SetSel(item, !out);
    }
    GEditorHandler::set_data(page);
}

int VolumeLightsListHandler::get_data(PEPage& page)
{
    auto* lights = dynamic_cast<SkyLightListPage*>(&page);
    auto* filter = g_cast<VolumetricHazeFilter>(get_object());
    // The base class reads the page first; if it fails, 0 is returned before the exclusions are
    // cleared, and the filter keeps them.
    if (!lights || !filter || !GEditorHandler::get_data(page))
        return 0;
    GListBoxCtrl& list = lights->list();
    // The exclusions are rebuilt from nothing. With three lights and only the second unselected,
    // the filter ends up with that one entry. A light added since the list was filled has no item
    // and so takes part.
    filter->clear_excluded_lights();
    for (int item = 0; item < list.GetCount(); ++item)
    {
        auto* light = static_cast<LightSource*>(list.GetItemDataPtr(item));
        // Only lights the scene still has: an item may outlive its light.
        bool present = false;
        // The stored pointer is only compared, not followed, until it is found among the present
        // lights.
        for (int i = 0; i < LightSource::getCount() && !present; ++i)
            present = LightSource::at(i) == light;
        // GetSel gives 0 for an unselected item and a negative value on an error; both count as
        // left out.
        if (present && list.GetSel(item) <= 0)
            filter->exclude_light(light);
    }
    return 1;
}

/*
 * Edits a moon through three pages: disk and halo, parameters, and picture. The first two describe
 * their controls as a SkyPageTable of pointers into the moon, which SkyTableHandler uses to fill
 * the page, store the entries, pair the tracks and list the curves. The hooks stored() and shown()
 * add what a table cannot express: the phase on the track bar and the enabling of dependent
 * controls. The picture page has no table and hands its work to the shared picture functions.
 * set_object keeps only a Moon, so the methods test the object again before they use it.
 */
#include "plugins/sky/SkyMoonPages.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/Moon.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyVariator.h"

#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/pages/ImageLocationPage.h"
#include "platform/mfc/afxdlg.h"

#include <cmath>
#include <numbers>

// This handler names a second base because it is also a VariatorNode; the other two only edit.
G_IMPLEMENT_META2(MoonDiskHaloHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META(MoonParametersHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(MoonImageHandler, GEditorHandler, &g_hSkyModule)

namespace
{
enum : unsigned
{
    IDD_SKY_MOON_PARAMETERS = 121,
    IDD_SKY_MOON_DISK_HALO = 123,
};

enum : int
{
    IDC_MOON_PHASE = 1102,
    IDC_MOON_ROTATION = 1104,
    IDC_MOON_UNLIT_COLOR = 1105,
    IDC_MOON_IMAGE_ENABLED = 1106,
    IDC_MOON_IMAGE_FILTER = 1107,
    // Shares 1107 with the image filter. The two controls sit on different dialogs, so a lookup on
    // either page finds its own.
    IDC_MOON_SOFT_EDGE = 1107,
    IDC_MOON_HALO_ALPHA = 1108,
    IDC_MOON_DISK_COLOR = 1109,
    IDC_MOON_HALO_COLOR = 1110,
    IDC_MOON_DISK_R = 1111,
    IDC_MOON_HALO_R = 1112,
    IDC_MOON_ASPECT = 1113,
    IDC_MOON_TRANSPARENT_UNLIT = 1114,
};

// The factor from stored half-turns to shown degrees: 0.25 shows as 45, and the page's limit of 90
// is stored as 0.5.
constexpr double kMoonHalfTurn = 180.0;
constexpr double kMoonQuarterTurn = 90.0;
// The rotation is stored in radians, so pi/4 shows as 45.
constexpr double kMoonDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kMoonTurn = 2.0 * std::numbers::pi;
constexpr float kMoonColorAmplitude = 2.0f;
} // namespace

// ---- disk and halo ---------------------------------------------------------------------------

void MoonDiskHaloHandler::set_object(GObject* object)
{
    // With a null object describe() returns false, so get_data returns 0 and get_editor falls back
    // to the base handler's page.
    CopyPasteHandler::set_object(g_cast<Moon>(object) ? object : nullptr);
}

unsigned MoonDiskHaloHandler::dialog() const
{
    return IDD_SKY_MOON_DISK_HALO;
}

// Runs anew for each operation on the page. Values are matched to controls by index alone, so the
// rows must come out in the same order every time.
bool MoonDiskHaloHandler::describe(SkyPageTable& table)
{
    auto* m = g_cast<Moon>(get_object());
    if (!m)
        return false;
    // The number before each caption is the curve's place. Numbers take 0, 1, 5, 6 and 7 and the
    // colours below take 2 to 4, so the curve editor's order differs from the order of the rows.
    table.numbers = {
        SkyRow(IDC_MOON_SOFT_EDGE, 0, 1, 1, 0, &m->m_soft_edge, &m->m_soft_edge_track, 0,
               SkyText(IDS_SKY_MOON_SOFT_EDGE)),
        SkyRow(IDC_MOON_DISK_R, 0, kMoonQuarterTurn, kMoonHalfTurn, 0, &m->m_disk_r,
               &m->m_disk_r_track, 5, SkyText(IDS_SKY_DISK_HEIGHT)),
        SkyRow(IDC_MOON_HALO_ALPHA, 0, 1, 1, 0, &m->m_halo_alpha, &m->m_halo_alpha_track, 1,
               SkyText(IDS_SKY_MOON_HALO_OPACITY)),
        SkyRow(IDC_MOON_HALO_R, 0, kMoonQuarterTurn, kMoonHalfTurn, 0, &m->m_halo_r,
               &m->m_halo_r_track, 6, SkyText(IDS_SKY_HALO_HEIGHT)),
        SkyRow(IDC_MOON_ASPECT, 0.1, 10, 1, 0, &m->m_aspect_ratio, &m->m_aspect_ratio_track, 7,
               SkyText(IDS_SKY_ASPECT_RATIO)),
    };
    table.colors = {
        {IDC_MOON_DISK_COLOR, &m->m_disk_color, &m->m_disk_color_track, 2,
         SkyText(IDS_SKY_MOON_DISK_COLOR)},
        {IDC_MOON_UNLIT_COLOR, &m->m_moon_ambient, &m->m_moon_ambient_track, 3,
         SkyText(IDS_SKY_UNLIT_COLOR)},
        {IDC_MOON_HALO_COLOR, &m->m_halo_color, &m->m_halo_color_track, 4,
         SkyText(IDS_SKY_MOON_HALO_COLOR)},
    };
    // shown() reads this box as checks.front(), so it has to stay first.
    table.checks = {{IDC_MOON_TRANSPARENT_UNLIT, &m->m_transparent_unlit}};
    return true;
}

int MoonDiskHaloHandler::get_data(PEPage& page)
{
    if (!SkyTableHandler::get_data(page))
        return 0;
    // The base handler calls shown() only from set_data. Without this call a click on the check
    // box would not change the colour button until the page was filled again.
    if (auto* values = dynamic_cast<SkyTablePage*>(&page))
        shown(*values);
    return 1;
}

void MoonDiskHaloHandler::stored()
{
    // Runs after StoreSkyTable has written the fields, so the geometry is prepared from the new
    // values.
    if (auto* m = g_cast<Moon>(get_object()))
        m->prepare_geometry();
}

void MoonDiskHaloHandler::shown(SkyTablePage& page)
{
    // A checked box means a transparent unlit part, whose colour then cannot be edited. A page
    // without check boxes leaves the button enabled.
    if (CWnd* unlit = page.GetDlgItem(IDC_MOON_UNLIT_COLOR))
        unlit->EnableWindow(page.checks.empty() || page.checks.front() == 0);
}

// Limits here are in stored units, not in the degrees of the pages, and some are narrower than
// what a page accepts: the aspect ratio varies from 0.5 to 2, while its edit takes 0.1 to 10.
void MoonDiskHaloHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    auto* m = g_cast<Moon>(get_object());
    if (!m)
        return;
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_MOON_DISK_COLOR), &m->m_disk_color,
                               kMoonColorAmplitude);
    AddFColorVariationChannels(list, this, SkyText(IDS_SKY_MOON_HALO_COLOR), &m->m_halo_color,
                               kMoonColorAmplitude);
    // Radii are in half-turns, so 0 to 0.5 covers the same 0 to 90 degrees as the edits.
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_DISK_HEIGHT), &m->m_disk_r, 0, 0.5, 3,
                              &SquareRootTransform::f);
    AddDoubleVariationChannel(list, this, SkyText(IDS_SKY_HALO_HEIGHT), &m->m_halo_r, 0, 0.5, 3,
                              &SquareRootTransform::f);
    // The phase and the rotation are edited on the parameters page, but their channels are offered
    // here because that page's handler is no VariatorNode.
    const struct
    {
        unsigned caption;
        double* value;
        double minimum, maximum;
    } doubles[] = {
        {IDS_SKY_ASPECT_RATIO, &m->m_aspect_ratio, 0.5, 2},
        {IDS_SKY_MOON_SOFT_EDGE, &m->m_soft_edge, 0.05, 0.2},
        {IDS_SKY_MOON_HALO_OPACITY, &m->m_halo_alpha, 0, 1},
        {IDS_SKY_MOON_PHASE, &m->m_moon_phase, 0, kMoonTurn},
        {IDS_SKY_ROTATION, &m->m_fake_sun_elevation, -std::numbers::pi / 2, std::numbers::pi / 2},
    };
    for (const auto& d : doubles)
        AddDoubleVariationChannel(list, this, SkyText(d.caption), d.value, d.minimum, d.maximum, 2);
}

// ---- parameters ------------------------------------------------------------------------------

void MoonParametersPage::DoDataExchange(CDataExchange* dx)
{
    SkyTablePage::DoDataExchange(dx);
    // The track bar is attached once only; attaching a control that already has a window fails in
    // MFC. Its position is not exchanged here but moved by stored() and shown().
    if (!m_phase.GetSafeHwnd())
        DDX_Control(dx, IDC_MOON_PHASE, m_phase);
}

void MoonParametersHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Moon>(object) ? object : nullptr);
}

unsigned MoonParametersHandler::dialog() const
{
    return IDD_SKY_MOON_PARAMETERS;
}

SkyTablePage* MoonParametersHandler::new_page(unsigned dialog, CWnd* parent,
                                              const SkyPageTable& table)
{
    // stored() gets no page argument, so the page is remembered here for it to reach the track
    // bar.
    m_page = new MoonParametersPage(dialog, parent, table);
    return m_page;
}

bool MoonParametersHandler::describe(SkyPageTable& table)
{
    auto* m = g_cast<Moon>(get_object());
    if (!m)
        return false;
    // The phase has no row because it is not a numeric edit. Its storing, showing, pairing and
    // curve are therefore written out in the methods below.
    table.numbers = {SkyRow(IDC_MOON_ROTATION, -kMoonQuarterTurn, kMoonQuarterTurn,
                            kMoonDegreesPerRadian, 0, &m->m_fake_sun_elevation,
                            &m->m_fake_sun_elevation_track, 1, SkyText(IDS_SKY_ROTATION))};
    // The enabling box must come first, since shown() takes checks.front() as the switch for the
    // filter.
    table.checks = {{IDC_MOON_IMAGE_ENABLED, &m->m_image_enabled},
                    {IDC_MOON_IMAGE_FILTER, &m->m_image_filter}};
    return true;
}

namespace
{
/// The track bar's position of a phase, truncated, and back.
int PhasePosition(const CSliderCtrl& slider, double phase)
{
    const int low = slider.GetRangeMin(), high = slider.GetRangeMax();
    // On a range of 0 to 100 a phase of 1.0 gives 15.9 and so position 15. PositionPhase turns 15
    // back into about 0.942, so a phase between two positions comes back as the lower one.
    return low + int(std::trunc(phase * (high - low) / kMoonTurn));
}
double PositionPhase(const CSliderCtrl& slider)
{
    const int low = slider.GetRangeMin(), high = slider.GetRangeMax();
    // An empty range would divide by zero and gives phase 0 instead.
    return high > low ? (slider.GetPos() - low) * kMoonTurn / (high - low) : 0.0;
}
} // namespace

void MoonParametersHandler::stored()
{
    auto* m = g_cast<Moon>(get_object());
    // The track bar can be read only once it has a window; before that the moon keeps its phase.
    if (m && m_page && m_page->phase().GetSafeHwnd())
    {
        m->m_moon_phase = PositionPhase(m_page->phase());
        // Has to follow the assignment above so that the new phase is taken into account.
        m->prepare_geometry();
    }
}

void MoonParametersHandler::shown(SkyTablePage& page)
{
    auto* m = g_cast<Moon>(get_object());
    auto* params = dynamic_cast<MoonParametersPage*>(&page);
    if (!m || !params)
        return;
    // Follows the page being shown, so that a later stored() reads this page's track bar.
    m_page = params;
    if (params->phase().GetSafeHwnd())
        params->phase().SetPos(PhasePosition(params->phase(), m->m_moon_phase));
    // The filter box is usable only while the image is enabled, the first check of the table.
    if (CWnd* filter = page.GetDlgItem(IDC_MOON_IMAGE_FILTER))
        filter->EnableWindow(page.checks.empty() || page.checks.front() != 0);
}

int MoonParametersHandler::get_data(PEPage& page)
{
    if (!SkyTableHandler::get_data(page))
        return 0;
    // Updates the filter box right after the enabling box has changed, which the base handler's
    // get_data does not do.
    if (auto* values = dynamic_cast<SkyTablePage*>(&page))
        shown(*values);
    return 1;
}

void MoonParametersHandler::map_controls_to_tracks(PEPage& page)
{
    SkyTableHandler::map_controls_to_tracks(page);
    auto* params = dynamic_cast<MoonParametersPage*>(&page);
    auto* m = g_cast<Moon>(get_object());
    // The table paired the rotation's edit above; the track bar is in no table and is paired by
    // hand.
    if (params && m && params->phase().GetSafeHwnd())
        params->wnd_track_pair(params->phase(), m->m_moon_phase_track);
}

void MoonParametersHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* m = g_cast<Moon>(get_object());
    if (!m || !tracks)
        return;
    // Appended before the table's curves, so the phase is listed first. The divider spans one turn
    // with scale 1 and offset 0, so the curve shows radians.
    tracks->append(new TrackServiceItem(&m->m_moon_phase_track,
                                        new DoubleTrackDivider(0.0, kMoonTurn, 1.0, 0.0),
                                        SkyText(IDS_SKY_MOON_PHASE), GCurveEditor::getDColor()));
    SkyTableHandler::map_tracks_to_dividers(tracks);
}

// ---- picture ---------------------------------------------------------------------------------

void MoonImageHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Moon>(object) ? object : nullptr);
}

PEPage* MoonImageHandler::get_editor(CWnd* parent)
{
    return ImageLocationPEPage::Make(parent);
}

int MoonImageHandler::get_data(PEPage& page)
{
    auto* moon = g_cast<Moon>(get_object());
    // A missing moon or a refused picture returns 0 before the geometry is prepared again.
    if (!moon ||
        !StoreSkyPicture(*this, page, moon->m_moon_image_loc, moon->m_moon_image_loc_track))
        return 0;
    moon->prepare_geometry();
    return 1;
}

void MoonImageHandler::set_data(PEPage& page)
{
    if (auto* moon = g_cast<Moon>(get_object()))
        ShowSkyPicture(*this, page, moon->m_moon_image_loc, moon->m_moon_image_loc_track);
}

void MoonImageHandler::map_controls_to_tracks(PEPage& page)
{
    // The picture's location has a track of its own, paired here because this handler has no table
    // to do it.
    if (auto* moon = g_cast<Moon>(get_object()))
        PairSkyPicture(page, moon->m_moon_image_loc_track);
}

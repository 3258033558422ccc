/*
 * Builds the editor nodes of a landscape picture profile and moves values between the profile and
 * the nodes' pages. The profile's node puts the picture's node under itself, which in turn adds
 * the grey preview and the placement, and a parent hands these children their object as it
 * collects them. Going into the profile, the base handler takes the page first and the setters
 * follow; going out, the page's fields are filled first and the base call follows. The 16-bit
 * switch ties two nodes together: the heights page writes it, and the picture's node reads it to
 * decide on the preview.
 */
#include "app/object_nodes/terrain/PictureProfileHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/pages/ImageLocationPage.h"
#include "base/GString.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/terrain/LandscapePictureProfile.h"

#include <cfloat>
#include <iterator>

G_IMPLEMENT_META(LandscapePictureProfileHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PixelMapLocationHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrayScaleHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(SimplifiedMappingHandler, MappingEditorHandler, &g_hAppModule)

namespace
{
// Only the profile's handler is tied to an object class here. The picture, grey and placement
// handlers are created directly in collect_subnodes, and the first two work on the same profile
// object, so the object's class alone could not tell them apart.
const GEditorRegistrator gProfileEditor(&LandscapePictureProfileHandler::gMetaClass_,
                                        &LandscapePictureProfile::gMetaClass_);

/// The controls of the picture page that the grey preview greys.
constexpr unsigned kGreyPreviewFixed[] = {IDC_IMAGE_RELOAD, IDC_IMAGE_REMOVE, IDC_IMAGE_SAVE,
                                          IDC_IMAGE_LOOP,   IDC_IMAGE_COUNT,  IDC_IMAGE_INDEX,
                                          IDC_IMAGE_NAME,   IDC_IMAGE_SCROLL};
/// The filtering controls of the placement page.
constexpr unsigned kPlacementFiltering[] = {IDC_MAP_MAX_SAMPLES,    IDC_MAP_SAMPLING_RATE,
                                            IDC_MAP_PYR_SCALE,      IDC_MAP_PYRAMIDAL,
                                            IDC_MAP_SUPER_SAMPLING, IDC_MAP_CUBE};
/// No filtering of the texture.
constexpr int kProfileNoFiltering = -1;

// The cast is repeated on each call and no pointer is kept, so a node whose object is replaced
// follows the new one. The result can be null, and a caller that reads or writes the profile has
// to test it first.
LandscapePictureProfile* LandProfileOf(const GEditorHandler& handler)
{
    return g_cast<LandscapePictureProfile>(handler.get_object());
}

// Ids without a control on the page are skipped, so a list may name more than a dialog holds.
// Controls are only ever disabled here; nothing in this function turns them on again.
void DisableControls(CWnd& page, const unsigned* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (CWnd* control = page.GetDlgItem(int(ids[i])))
            control->EnableWindow(FALSE);
}

// Shared by the picture's node and the grey preview, so both show the same dialog. Null comes back
// when the dialog cannot be created, and the half-made page is deleted first; callers that go on
// to use the page must test for this.
ImageLocationPEPage* MakeProfilePicturePage(CWnd* parent)
{
    auto* page = new ImageLocationPEPage(parent);
    if (!page->Create(IDD_IMAGE_LOCATION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}
} // namespace

// ---------------------------------------------------------------- heights

LandscapePictureProfile* LandscapePictureProfileHandler::profile() const
{
    return LandProfileOf(*this);
}

PEPage* LandscapePictureProfileHandler::get_editor(CWnd* parent)
{
    auto* page = new HeightsRangePage(this, parent);
    if (!page->Create(IDD_HEIGHTS_RANGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int LandscapePictureProfileHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<HeightsRangePage*>(&base);
    LandscapePictureProfile* p = profile();
    // The base call stands before the setters, so a page it refuses leaves the profile unchanged.
    if (!page || !GEditorHandler::get_data(base) || !p)
        return 0;
    p->set_minHeight(page->minimum.get());
    p->set_maxHeight(page->maximum.get());
    p->set_use_16_bits(page->use_16_bits != 0);
    return 1;
}

void LandscapePictureProfileHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<HeightsRangePage*>(&base);
    LandscapePictureProfile* p = profile();
    if (!page || !p)
        return;
    page->minimum = p->get_minHeight();
    page->maximum = p->get_maxHeight();
    page->use_16_bits = p->get_use_16_bits() ? 1 : 0;
    GEditorHandler::set_data(base);
}

void LandscapePictureProfileHandler::map_controls_to_tracks(PEPage& page)
{
    LandscapePictureProfile* p = profile();
    CWnd* minimum = page.GetDlgItem(IDC_HR_MIN_HEIGHT);
    CWnd* maximum = page.GetDlgItem(IDC_HR_MAX_HEIGHT);
    if (!p || !minimum || !maximum)
        return;
    // Each edit is paired with the track of its own height, so the two heights can be animated
    // separately.
    page.wnd_track_pair(*minimum, p->get_min_height_track());
    page.wnd_track_pair(*maximum, p->get_max_height_track());
}

void LandscapePictureProfileHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    LandscapePictureProfile* p = profile();
    if (!p || !tracks)
        return;
    const GString height(g_hAppModule, IDS_CURVE_HEIGHT);
    // The lower bound is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the
    // most negative one; with it, heights below zero would fall outside the curve's range.
    tracks->append(new TrackServiceItem(
        &p->get_min_height_track(), new SUSDoubleTrackDivider(-FLT_MAX, FLT_MAX, 1.0, 0.0),
        GString(g_hAppModule, IDS_CURVE_MIN) + height, GCurveEditor::getDColor()));
    tracks->append(new TrackServiceItem(
        &p->get_max_height_track(), new SUSDoubleTrackDivider(-FLT_MAX, FLT_MAX, 1.0, 0.0),
        GString(g_hAppModule, IDS_CURVE_MAX) + height, GCurveEditor::getDColor()));
}

// Both children work on the profile itself, not on a part of it. They are inserted before the base
// adds its own, which puts the area and the picture ahead of the placing conditions.
void LandscapePictureProfileHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    LandscapePictureProfile* p = profile();
    auto* area = new MeshModifierInAreaHandler;
    area->set_object(p);
    children.insert(area);
    auto* picture = new PixelMapLocationHandler;
    picture->set_object(p);
    children.insert(picture);
    MeshModifierHandler::collect_subnodes(children);
}

BEGIN_MESSAGE_MAP(HeightsRangePage, PEPage)
ON_BN_CLICKED(IDC_HR_16_BITS, On16Bits)
END_MESSAGE_MAP()

HeightsRangePage::HeightsRangePage(LandscapePictureProfileHandler* handler, CWnd* parent)
    : PEPage(IDD_HEIGHTS_RANGE, parent), m_handler(handler)
{
}

// The edits are attached before any value is exchanged. No range check follows, so this exchange
// sets no limits on the heights and does not compare them with each other.
void HeightsRangePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_HR_MIN_HEIGHT, m_minimum);
    DDX_Control(dx, IDC_HR_MAX_HEIGHT, m_maximum);
    DDX_Double(dx, IDC_HR_MAX_HEIGHT, maximum);
    DDX_Double(dx, IDC_HR_MIN_HEIGHT, minimum);
    DDX_Check(dx, IDC_HR_16_BITS, use_16_bits);
}

void HeightsRangePage::On16Bits()
{
    LandscapePictureProfile* p = m_handler ? m_handler->profile() : nullptr;
    if (!p || !GetDlgItem(IDC_HR_16_BITS))
        return;
    // The state is read from the button rather than through UpdateData, so a half-typed height is
    // not validated by a click. The profile must have the new value before the refresh is asked
    // for, since collect_subnodes of the picture's node reads it from there.
    p->set_use_16_bits(IsDlgButtonChecked(IDC_HR_16_BITS) == BST_CHECKED);
    m_handler->delayed_refresh_subtree();
}

// ---------------------------------------------------------------- picture

PEPage* PixelMapLocationHandler::get_editor(CWnd* parent)
{
    return MakeProfilePicturePage(parent);
}

int PixelMapLocationHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    LandscapePictureProfile* p = LandProfileOf(*this);
    if (!page || !p || !GEditorHandler::get_data(base))
        return 0;
    p->set_map_location(page->get_map_location());
    return 1;
}

void PixelMapLocationHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    LandscapePictureProfile* p = LandProfileOf(*this);
    if (!page || !p)
        return;
    page->set_map_location(p->get_map_location());
    GEditorHandler::set_data(base);
}

void PixelMapLocationHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    LandscapePictureProfile* p = LandProfileOf(*this);
    // The edit is paired only once its window exists, as GetSafeHwnd is null for a control not yet
    // attached.
    if (page && p && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), p->get_map_location_track());
}

void PixelMapLocationHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    LandscapePictureProfile* p = LandProfileOf(*this);
    if (!p)
        return;
    // The preview exists only while the switch is on, which is why a change of the switch has to
    // rebuild the subtree. The placement is added in either case and gets the auxiliary shader as
    // its object, not the profile.
    if (p->get_use_16_bits())
    {
        auto* grey = new GrayScaleHandler;
        grey->set_object(p);
        children.insert(grey);
    }
    auto* placement = new SimplifiedMappingHandler;
    placement->set_object(p->get_aux_shader());
    children.insert(placement);
}

// ---------------------------------------------------------------- grey

PEPage* GrayScaleHandler::get_editor(CWnd* parent)
{
    ImageLocationPEPage* page = MakeProfilePicturePage(parent);
    // The file control is disabled as soon as the page exists; the other controls wait until
    // set_data.
    if (CWnd* file = page ? page->GetDlgItem(IDC_IMAGE_FILE) : nullptr)
        file->EnableWindow(FALSE);
    return page;
}

// The preview is a new picture made on each call, so it costs one read and one write per pixel: a
// 1024 by 1024 source takes 1048576 of each. It goes to the page alone. This class has no get_data
// that copies the page's location back, and adding one would put the preview in place of the
// profile's picture.
void GrayScaleHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    LandscapePictureProfile* p = LandProfileOf(*this);
    if (!page || !p)
        return;
    // Without a loaded map the page's location is not touched, but the base call and the disabling
    // below still run.
    if (const PixelMap* source = p->get_map_location().get_map())
    {
        const int w = source->get_width(), h = source->get_height();
        auto* grey = new PixelMap(w, h, AbstractImage::RGBAlpha);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
            {
                // Red is copied to all three channels and the others are dropped: a pixel of red
                // 200, green 17 and blue 0 becomes 200, 200, 200.
                const unsigned char red = source->get_pixel(x, y).red;
                grey->set_pixel(x, y, RGB_Color(red, red, red));
            }
        page->set_map_location(PixelMapLocation(new MemoryPMSequence(grey)));
    }
    GEditorHandler::set_data(base);
    // This comes after the base's set_data, so the controls end up disabled whatever state that
    // call leaves them in.
    DisableControls(base, kGreyPreviewFixed, std::size(kGreyPreviewFixed));
}

// ---------------------------------------------------------------- placement

PEPage* SimplifiedMappingHandler::get_editor(CWnd* parent)
{
    PEPage* page = MappingEditorHandler::get_editor(parent);
    // The texture itself is changed, not just the page, and this happens even when no page could
    // be created. The disabled controls then keep the user from choosing a filtering on this page.
    if (AdvancedTextureShader* shader = texture())
        shader->set_filtering_method(kProfileNoFiltering);
    if (page)
        DisableControls(*page, kPlacementFiltering, std::size(kPlacementFiltering));
    return page;
}

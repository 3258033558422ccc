/*
 * Moves values between the property pages of the placing, shadow, size, height-band, rotation and
 * keep-off nodes and the contents behind them. In each handler set_data fills the page from the
 * model before the base class loads it, while get_data lets the base class read the page first and
 * returns 0, with the model untouched, when that fails. Size, height band and rotation edit one
 * shared Objcnt_data block whose setters report changes; the placing and keep-off handlers compare
 * values themselves and then mark an object found above them in the node tree. Further methods tie
 * the animation tracks of the same values to page controls and to labelled curves. The placing
 * preview alone keeps state between calls, in one weak pointer.
 */
#include "app/object_nodes/nature/ContentsPageHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/browsers/SceneTreeControl.h"
#include "app/editor/PEExtensions.h"
#include "app/object_nodes/nature/ConditionPages.h"
#include "app/shader_nodes/SizeDensityPages.h"
#include "base/GString.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/DistribConditions.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <memory>

using naturepages::FieldOf;
using naturepages::LoadTablePage;
using naturepages::NatureLabel;
using naturepages::PairField;
using naturepages::SetFieldOf;

// The base named here matches the base each class calls below: DistribCondEditorHandler goes
// straight to GEditorHandler, the five others go through ShaderPropertyEditorHandler.
G_IMPLEMENT_META(PlacingConditionsEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(CastShadowEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(SizeDensityEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(DistributionEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RotationEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(DistribCondEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
/// A flat terrain still shows a band of heights.
constexpr double kFlatTerrain = 1e-12;
/// The view port's configuration of a new preview window.
constexpr int kPreviewConfiguration = 4;
/// The largest size, distance and seed the size page takes.
constexpr double kLargestSeededSize = 100000.0;

/// Objcnt_data's tracks by their place in it.
enum ObjectSetTrack : int
{
    // These numbers index Objcnt_data::track(), so they must follow that block's own order and not
    // the order of the page fields. In each pair the minimum comes just before the maximum, and 6
    // is not used here.
    MinHeightTrack = 0,
    MaxHeightTrack = 1,
    MinLengthTrack = 2,
    MaxLengthTrack = 3,
    MinWidthTrack = 4,
    MaxWidthTrack = 5,
    MinZTrack = 7,
    MaxZTrack = 8,
    MinXAngleTrack = 9,
    MaxXAngleTrack = 10,
    MinYAngleTrack = 11,
    MaxYAngleTrack = 12,
    MinZAngleTrack = 13,
    MaxZAngleTrack = 14,
};

/// The owner of a mesh modifier as a mesh, or null.
RenderableMesh* ModifiedMesh(MeshModifierBehaviour& modifier)
{
    // dynamic_cast of a null pointer gives null, so a modifier without an owner and one whose
    // owner is no mesh both answer null.
    return dynamic_cast<RenderableMesh*>(modifier.get_owner());
}

/// The one previewer of the program, weakly: the preview view port owns
/// it, and frees it when a later preview replaces it.
TGPointer<PlacingConditionsPreviewer>& PlacingPreview()
{
    // The static is built on the first call, so it does not depend on the order in which other
    // globals are built. It is returned by reference because callers both read it and assign to
    // it.
    static TGPointer<PlacingConditionsPreviewer> preview;
    return preview;
}
} // namespace

namespace naturepages
{
GString NatureString(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

// Joins the strings in the order of the ids with nothing between them, so any space has to be in
// the string resources themselves. For example {IDS_CURVE_MAX, IDS_CURVE_HEIGHT} gives the text of
// the first followed directly by that of the second; an empty list gives an empty label.
GString NatureLabel(std::initializer_list<unsigned> ids)
{
    GString label;
    for (unsigned id : ids)
        label += NatureString(id);
    return label;
}

/// The number of a table page's field, 0 without it.
double FieldOf(TablePEPage& page, unsigned id)
{
    // A field the page does not have reads the same as a field holding 0. Since the get_data
    // methods write the result straight into the model, the ids passed must belong to the page.
    const PageValue* value = page.value_of(id);
    return value ? value->number : 0.0;
}

// Changes only the number stored in the page, not its control. The set_data methods therefore fill
// every field first and load the page afterwards. An id the page does not have is ignored.
void SetFieldOf(TablePEPage& page, unsigned id, double number)
{
    if (PageValue* value = page.value_of(id))
        value->number = number;
}

/// The page loaded, its switches then enabling what they govern.
void LoadTablePage(ShaderPropertyEditorHandler& handler, TablePEPage& page)
{
    // The qualified name switches virtual dispatch off. The handlers' own set_data methods call
    // this function, so a plain handler.set_data(page) would come back here without end.
    handler.ShaderPropertyEditorHandler::set_data(page);
    page.apply_enable_rules(PageEnableRule::OnFill);
}

// Ties the field's control to the track; a field without a control stays unpaired, and the other
// fields are not affected.
void PairField(TablePEPage& page, unsigned id, GAnimationTrack& track)
{
    if (CWnd* control = page.control_of(id))
        page.wnd_track_pair(*control, track);
}
} // namespace naturepages

// The size, height-band and rotation pages call this once after all their setters, and only when
// one of them reported a change. Calling it for unchanged values would make the contents seed
// again for nothing. The cast gives null for contents other than trees, which have just the flag
// to set.
void MarkToSeedAgain(ObjectSetContents& contents)
{
    contents.set_dirty();
    if (auto* trees = g_cast<TreeContents>(&contents))
        trees->clear_placed_boxes();
}

// ---- PlacingConditionsEditorHandler ------------------------------------------------------------

BEGIN_MESSAGE_MAP(PlacingConditionsEditorHandler, ShaderPropertyEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdatePeDelete)
END_MESSAGE_MAP()

void PlacingConditionsEditorHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null. The cast of get_object() in the methods
    // below then fails, and they leave both page and model alone.
    ShaderPropertyEditorHandler::set_object(g_cast<PlacingConditions>(object) ? object : nullptr);
}

PEPage* PlacingConditionsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new PlacingConditionsDialog(parent);
    // The caller receives null when the window cannot be created and so could not free the page;
    // it has to be deleted here. On success the page is handed to the caller.
    if (!page->Create(IDD_PLACING_CONDITIONS, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void PlacingConditionsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PlacingConditionsDialog*>(&base);
    auto* conditions = g_cast<PlacingConditions>(get_object());
    if (!page || !conditions)
        return;
    // Both heights stay 0 when no mesh is found above the node.
    float lowest = 0, highest = 0;
    if (RenderableMesh* mesh = get_preview_mesh())
        mesh->get_heights_range(lowest, highest);
    page->m_lowestTerrainHeight = lowest;
    // Keeps the band from having no extent. A terrain from 5 to 80 is shown as it is, a flat one
    // at 12 becomes 12 to 13, and without a mesh the band is 0 to 1. Only the page's copy is
    // widened.
    page->m_highestTerrainHeight =
        std::fabs(double(highest) - double(lowest)) < kFlatTerrain ? highest + 1.0 : highest;
    page->m_ignore = conditions->m_Ignore;
    page->m_azimuth = conditions->m_Azimuth;
    page->m_azimuthRange = conditions->m_AzimuthRange;
    page->m_maxSlopeAngle = conditions->m_MaxSlopeAngle;
    page->m_minSlopeAngle = conditions->m_MinSlopeAngle;
    page->m_threshold = conditions->m_ExposureThresholdAngle;
    page->m_maxHeight = conditions->m_MaxH;
    page->m_minHeight = conditions->m_MinH;
    // Comes last, so that the base class works on a page whose members are already filled.
    ShaderPropertyEditorHandler::set_data(base);
}

int PlacingConditionsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PlacingConditionsDialog*>(&base);
    auto* conditions = g_cast<PlacingConditions>(get_object());
    // The order of the tests matters: the base class reads the page only once both casts have
    // succeeded, and a refusal returns before any condition is written.
    if (!page || !conditions || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    PlacingConditions& c = *conditions;
    // Unchanged values are accepted with 1 but return before notify_object, so confirming the page
    // as it stands does not mark the modifier or contents above as changed. The comparison is
    // exact: the smallest difference in a number counts as a change.
    if (c.m_Ignore == page->m_ignore && c.m_Azimuth == page->m_azimuth.get() &&
        c.m_AzimuthRange == page->m_azimuthRange.get() &&
        c.m_MaxSlopeAngle == page->m_maxSlopeAngle.get() &&
        c.m_MinSlopeAngle == page->m_minSlopeAngle.get() &&
        c.m_ExposureThresholdAngle == page->m_threshold.get() &&
        c.m_MaxH == double(page->m_maxHeight) && c.m_MinH == double(page->m_minHeight))
        return 1;
    c.m_Ignore = page->m_ignore;
    c.m_Azimuth = page->m_azimuth.get();
    c.m_AzimuthRange = page->m_azimuthRange.get();
    c.m_MaxSlopeAngle = page->m_maxSlopeAngle.get();
    c.m_MinSlopeAngle = page->m_minSlopeAngle.get();
    c.m_ExposureThresholdAngle = page->m_threshold.get();
    c.m_MaxH = double(page->m_maxHeight);
    c.m_MinH = double(page->m_minHeight);
    // Runs once all eight values are in place, so it sees no mixture of old and new ones, and
    // before the object above is told about the change.
    c.set_auxiliary();
    notify_object();
    return 1;
}

void PlacingConditionsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<PlacingConditionsDialog*>(&base);
    auto* conditions = g_cast<PlacingConditions>(get_object());
    if (!page || !conditions)
        return;
    // Seven of the eight values have a track to pair; the ignore switch has none here.
    page->wnd_track_pair(page->m_minHeightEdit, conditions->min_h_track());
    page->wnd_track_pair(page->m_maxHeightEdit, conditions->max_h_track());
    page->wnd_track_pair(page->m_minSlopeEdit, conditions->min_slope_track());
    page->wnd_track_pair(page->m_maxSlopeEdit, conditions->max_slope_track());
    page->wnd_track_pair(page->m_thresholdEdit, conditions->exposure_track());
    page->wnd_track_pair(page->m_azimuthEdit, conditions->azimuth_track());
    page->wnd_track_pair(page->m_azimuthRangeEdit, conditions->azimuth_range_track());
}

void PlacingConditionsEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* c = g_cast<PlacingConditions>(get_object());
    if (!c || !tracks)
        return;
    // All seven curves share this colour, so their labels are what tells them apart.
    const RGB_Color curve = GCurveEditor::getDColor();
    const auto add = [&](GAnimationTrack& track, TrackDivider* divider, const GString& label)
    { tracks->append(new TrackServiceItem(&track, divider, label, curve)); };
    // The largest finite double, which leaves the two height curves practically without limits.
    // The angle curves below are bounded by the constants of PlacingConditionsDialog instead, so a
    // change to the dialog's limits reaches the curves too.
    const double unbounded = 1.7976931348623157e308;
    add(c->min_h_track(), new SUSDoubleTrackDivider(-unbounded, unbounded, 1.0, 0.0),
        NatureLabel({IDS_CURVE_MIN, IDS_CURVE_HEIGHT}));
    add(c->max_h_track(), new SUSDoubleTrackDivider(-unbounded, unbounded, 1.0, 0.0),
        NatureLabel({IDS_CURVE_MAX, IDS_CURVE_HEIGHT}));
    add(c->min_slope_track(),
        new DoubleTrackDivider(0.0, PlacingConditionsDialog::kMaxSlopeAngle, 1.0, 0.0),
        NatureLabel({IDS_CURVE_MIN, IDS_CURVE_ANGLE}));
    add(c->max_slope_track(),
        new DoubleTrackDivider(0.0, PlacingConditionsDialog::kMaxSlopeAngle, 1.0, 0.0),
        NatureLabel({IDS_CURVE_MAX, IDS_CURVE_ANGLE}));
    add(c->azimuth_range_track(),
        new DoubleTrackDivider(0.0, PlacingConditionsDialog::kMaxAzimuth, 1.0, 0.0),
        NatureLabel({IDS_CURVE_AZIMUTH, IDS_CURVE_RANGE}));
    add(c->azimuth_track(),
        new DoubleTrackDivider(0.0, PlacingConditionsDialog::kMaxAzimuth, 1.0, 0.0),
        NatureLabel({IDS_CURVE_AZIMUTH}));
    add(c->exposure_track(),
        new DoubleTrackDivider(0.0, PlacingConditionsDialog::kMaxThreshold, 1.0, 0.0),
        NatureLabel({IDS_CURVE_ANGLE, IDS_CURVE_THRESHOLD}));
}

// Answers 0 for a viewport extension and 1 for anything else. A null extension also gives 1,
// because the cast of null is null.
int PlacingConditionsEditorHandler::check_before_update(PE_Extension* extension)
{
    return dynamic_cast<Viewport_PE_Extension*>(extension) ? 0 : 1;
}

// Searches the ancestors twice. A line on a mesh has priority, even when a mesh modifier sits
// closer to this node; the modifier is looked for only when no line supplies a mesh. The result
// can be null, which set_data and OnPePreview both allow for.
RenderableMesh* PlacingConditionsEditorHandler::get_preview_mesh()
{
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* line = g_cast<AbstractLineOnMesh>(up->get_object()))
        {
            if (auto* mesh = g_cast<RenderableMesh>(line->get_mesh()))
                return mesh;
            // Only the nearest line counts. When its mesh is not a RenderableMesh, the search goes
            // on with the modifiers and not with lines higher up.
            break;
        }
    // The nearest modifier decides the answer, even if its owner is no mesh and the result is
    // null.
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* modifier = g_cast<MeshModifierBehaviour>(up->get_object()))
            return ModifiedMesh(*modifier);
    return nullptr;
}

// The area of the nearest mesh modifier comes first. If that modifier has none, or there is no
// modifier, the nearest node that edits an Area supplies it.
Area* PlacingConditionsEditorHandler::get_preview_area()
{
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* modifier = g_cast<MeshModifierBehaviour>(up->get_object()))
        {
            if (Area* area = modifier->get_area())
                return area;
            // Modifiers further up are not asked; the second loop starts again from the parent and
            // looks for area nodes.
            break;
        }
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* area = g_cast<Area>(up->get_object()))
            return area;
    return nullptr;
}

// Only flora contents are looked for. Under any other contents the answer is null, and OnPePreview
// builds the previewer with that null.
Contents* PlacingConditionsEditorHandler::get_preview_contents()
{
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* flora = g_cast<FloraContents>(up->get_object()))
            return flora;
    return nullptr;
}

// Walks up from the parent and marks the first mesh modifier or seeded contents it meets, then
// stops, so objects further up are not marked from here. If neither is found, the new values are
// stored and nothing is marked.
void PlacingConditionsEditorHandler::notify_object()
{
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
    {
        if (auto* modifier = g_cast<MeshModifierBehaviour>(up->get_object()))
        {
            modifier->set_changed(true);
            return;
        }
        if (auto* seeded = g_cast<GardenerContents>(up->get_object()))
        {
            seeded->set_dirty();
            return;
        }
    }
}

// Null before the first preview, after ReleasePreviewer, and once the view port has freed the
// object. Ask again after each new preview instead of keeping the pointer, since a later preview
// replaces the previewer.
PlacingConditionsPreviewer* PlacingConditionsEditorHandler::CurrentPreviewer()
{
    return PlacingPreview().get();
}

// Does nothing harmful when no previewer exists. The pointer is cleared by hand after condemn, so
// CurrentPreviewer answers null at once, whenever the object itself goes.
void PlacingConditionsEditorHandler::ReleasePreviewer()
{
    if (PlacingConditionsPreviewer* previewer = PlacingPreview().get())
        previewer->condemn();
    PlacingPreview() = nullptr;
}

void PlacingConditionsEditorHandler::OnPePreview()
{
    if (!dynamic_cast<PEPage*>(get_active_editor()))
        return;
    // The first call only looks for an open preview window; the second, with 1, makes one. The
    // result is remembered in made because a window found open must keep the configuration it
    // already has.
    GProjection* window = GetPreviewWnd(0);
    const bool made = !window;
    if (made)
        window = GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    // Only a new window gets the starting configuration; doing this on each preview would undo the
    // one chosen in an open window.
    if (made)
        port->set_type(kPreviewConfiguration);
    // Read before the new list goes in and set again after it, so the window keeps its
    // configuration whatever set_rendering_list does to it.
    const int configuration = port->get_type();
    auto* conditions = g_cast<PlacingConditions>(get_object());
    RenderableMesh* mesh = get_preview_mesh();
    if (!conditions || !mesh)
        return;
    // The mesh is required, while the area and the contents may be null.
    auto* previewer = new PlacingConditionsPreviewer(mesh, get_preview_area(), *conditions,
                                                     get_preview_contents());
    previewer->isForPreview(1);
    // The view port frees the previewer it replaces.
    // The previewer is in no scene: drawn whatever its state says.
    G3D_ObjectListToRender list;
    list.mask(G3D_ObjectListToRender::IgnoreState);
    list.insert(previewer);
    port->set_rendering_list(list);
    // From here on CurrentPreviewer and ReleasePreviewer reach the new previewer. The assignment
    // takes no ownership; that went to the view port with the list.
    PlacingPreview() = previewer;
    port->set_type(configuration);
    // Set on each preview and not just for a new window, since an open window may have been left
    // with another renderer.
    port->set_renderer_type(RendererType::Wireframe);
    draw_preview(false);
}

// The delete command stays greyed for this node, whatever the state of its conditions.
void PlacingConditionsEditorHandler::OnUpdatePeDelete(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

// ---- CastShadowEditorHandler -------------------------------------------------------------------

PEPage* CastShadowEditorHandler::get_editor(CWnd* parent)
{
    return CastShadowPage::Make(parent);
}

int CastShadowEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CastShadowPage*>(&base);
    auto* seeded = g_cast<GardenerContents>(get_object());
    if (!page || !seeded || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    // The four switches go to their setters without a comparison and without asking for new
    // seeding: they concern how the contents is drawn, not where its objects stand. Comparing with
    // 0 turns the page's number into a yes or no.
    seeded->allow_shadow(FieldOf(*page, IDC_CS_CAST_SHADOW) != 0);
    seeded->set_draw_in_reflections(FieldOf(*page, IDC_CS_REFLECTIONS) != 0);
    seeded->set_flipboards_for_shadows(FieldOf(*page, IDC_CS_SHADOW_FLIPBOARD) != 0);
    seeded->set_flipboards_in_reflections(FieldOf(*page, IDC_CS_REFLECTIONS_FLIPBOARD) != 0);
    return 1;
}

void CastShadowEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CastShadowPage*>(&base);
    auto* seeded = g_cast<GardenerContents>(get_object());
    if (!page || !seeded)
        return;
    SetFieldOf(*page, IDC_CS_CAST_SHADOW, seeded->cast_shadow());
    SetFieldOf(*page, IDC_CS_REFLECTIONS, seeded->get_draw_in_reflections());
    SetFieldOf(*page, IDC_CS_SHADOW_FLIPBOARD, seeded->get_flipboards_for_shadows());
    SetFieldOf(*page, IDC_CS_REFLECTIONS_FLIPBOARD, seeded->get_flipboards_in_reflections());
    // Loaded through LoadTablePage so that the page's enable rules run once the switches hold
    // their values.
    LoadTablePage(*this, *page);
}

void CastShadowEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<CastShadowPage*>(&base);
    auto* seeded = g_cast<GardenerContents>(get_object());
    // Of the four switches only the one for reflections is paired with a track.
    if (page && seeded)
        PairField(*page, IDC_CS_REFLECTIONS, seeded->reflections_track());
}

// ---- SizeDensityEditorHandler ------------------------------------------------------------------

PEPage* SizeDensityEditorHandler::get_editor(CWnd* parent)
{
    return SizeDensityPEPage::Make(parent);
}

int SizeDensityEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SizeDensityPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    // A reference to the contents' own block, so the setters below change the contents directly.
    Objcnt_data& size = set->parameters();
    // Distance and seed are read once into locals because both go to two places: the block here
    // and the contents at the end.
    const double distance = FieldOf(*page, IDC_SD_DISTANCE);
    // The conversion cuts off any fraction: 7.9 becomes seed 7.
    const long seed = long(FieldOf(*page, IDC_SD_MAGIC));
    // Every setter runs: no change may be skipped.
    bool changed = size.set_max_h(FieldOf(*page, IDC_SD_MAX_HEIGHT));
    // The call has to stand to the left of ||. If a new maximum height has already made changed
    // true, writing changed || size.set_min_h(...) would stop at the left side and the new minimum
    // would not be stored.
    changed = size.set_min_h(FieldOf(*page, IDC_SD_MIN_HEIGHT)) || changed;
    changed = size.set_max_l(FieldOf(*page, IDC_SD_MAX_LENGTH)) || changed;
    changed = size.set_min_l(FieldOf(*page, IDC_SD_MIN_LENGTH)) || changed;
    changed = size.set_max_w(FieldOf(*page, IDC_SD_MAX_WIDTH)) || changed;
    changed = size.set_min_w(FieldOf(*page, IDC_SD_MIN_WIDTH)) || changed;
    // Any number other than 0 is stored as 1, the one value set_data shows as ticked.
    changed =
        size.set_aspectCheckBox(uint16_t(FieldOf(*page, IDC_SD_PROPORTIONAL) != 0)) || changed;
    // Unlike the switch above, this is kept as a whole number and not reduced to 0 or 1.
    changed = size.set_absolute_scale(int(FieldOf(*page, IDC_SD_ABSOLUTE))) || changed;
    changed = size.set_distance(distance) || changed;
    changed = size.set_magic(seed) || changed;
    if (changed)
        MarkToSeedAgain(*set);
    // The contents holds its own distance and seed beside the copies in the block. Both are
    // written even when nothing changed, so that the two places agree; the contents takes the
    // distance as a float.
    set->set_distance(float(distance));
    set->set_seed(seed);
    return 1;
}

void SizeDensityEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SizeDensityPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    Objcnt_data& size = set->parameters();
    // The contents' own distance and seed win over the block's copies. They are refreshed before
    // the fields are filled, so a value altered outside this page is shown, and the next get_data
    // compares against what the page displayed. The setters' answers are ignored, because opening
    // a page is no reason to seed again.
    size.set_distance(set->get_distance());
    size.set_magic(set->get_seed());
    SetFieldOf(*page, IDC_SD_MAX_HEIGHT, size.m_max_h);
    SetFieldOf(*page, IDC_SD_MIN_HEIGHT, size.m_min_h);
    SetFieldOf(*page, IDC_SD_MAX_LENGTH, size.m_max_l);
    SetFieldOf(*page, IDC_SD_MIN_LENGTH, size.m_min_l);
    SetFieldOf(*page, IDC_SD_MAX_WIDTH, size.m_max_w);
    SetFieldOf(*page, IDC_SD_MIN_WIDTH, size.m_min_w);
    // Only a stored 1 shows as ticked; any other value appears as off.
    SetFieldOf(*page, IDC_SD_PROPORTIONAL, size.m_aspectCheckBox == 1 ? 1 : 0);
    SetFieldOf(*page, IDC_SD_ABSOLUTE, size.m_absolute_scale);
    SetFieldOf(*page, IDC_SD_DISTANCE, size.m_distance);
    SetFieldOf(*page, IDC_SD_MAGIC, size.m_magic);
    LoadTablePage(*this, *page);
}

void SizeDensityEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<SizeDensityPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    Objcnt_data& size = set->parameters();
    PairField(*page, IDC_SD_MAX_HEIGHT, size.track(MaxHeightTrack));
    PairField(*page, IDC_SD_MIN_HEIGHT, size.track(MinHeightTrack));
    PairField(*page, IDC_SD_MAX_LENGTH, size.track(MaxLengthTrack));
    PairField(*page, IDC_SD_MIN_LENGTH, size.track(MinLengthTrack));
    PairField(*page, IDC_SD_MAX_WIDTH, size.track(MaxWidthTrack));
    PairField(*page, IDC_SD_MIN_WIDTH, size.track(MinWidthTrack));
    // The distance track comes from the contents, while the six size tracks come from the block.
    // The proportional, absolute and seed fields are left without a track.
    PairField(*page, IDC_SD_DISTANCE, set->distance_track());
}

void SizeDensityEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!set || !tracks)
        return;
    Objcnt_data& size = set->parameters();
    // The track member is a reference, so &item.track below is the address of the contents' own
    // track and not of a copy in this table.
    const struct
    {
        GAnimationTrack& track;
        std::initializer_list<unsigned> label;
    } items[] = {
        {size.track(MaxHeightTrack), {IDS_CURVE_MAX, IDS_CURVE_HEIGHT}},
        {size.track(MinHeightTrack), {IDS_CURVE_MIN, IDS_CURVE_HEIGHT}},
        {size.track(MaxLengthTrack), {IDS_CURVE_MAX, IDS_CURVE_LENGTH}},
        {size.track(MinLengthTrack), {IDS_CURVE_MIN, IDS_CURVE_LENGTH}},
        {size.track(MaxWidthTrack), {IDS_CURVE_MAX, IDS_CURVE_WIDTH}},
        {size.track(MinWidthTrack), {IDS_CURVE_MIN, IDS_CURVE_WIDTH}},
        {set->distance_track(), {IDS_CURVE_DISTANCE}},
    };
    // Each curve gets a new divider running from 0 to 100000. Sizes and distances have no meaning
    // below 0, unlike the heights of the distribution page. All the curves share one colour, so a
    // label such as maximum plus height identifies each.
    for (const auto& item : items)
        tracks->append(new TrackServiceItem(
            &item.track, new SUSDoubleTrackDivider(0.0, kLargestSeededSize, 1.0, 0.0),
            NatureLabel(item.label), GCurveEditor::getDColor()));
}

// ---- DistributionEditorHandler -----------------------------------------------------------------

PEPage* DistributionEditorHandler::get_editor(CWnd* parent)
{
    return DistributionPEPage::Make(parent);
}

int DistributionEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<DistributionPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    Objcnt_data& size = set->parameters();
    // The same pattern as on the size page: each setter runs first and its answer is then joined
    // with the earlier ones, so a new maximum does not keep a new minimum from being stored.
    bool changed = size.set_max_z(FieldOf(*page, IDC_DISTRIB_MAX_Z));
    changed = size.set_min_z(FieldOf(*page, IDC_DISTRIB_MIN_Z)) || changed;
    if (changed)
        MarkToSeedAgain(*set);
    return 1;
}

void DistributionEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<DistributionPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    SetFieldOf(*page, IDC_DISTRIB_MAX_Z, set->parameters().m_max_z);
    SetFieldOf(*page, IDC_DISTRIB_MIN_Z, set->parameters().m_min_z);
    // The base class is called directly, without the enable rules that the shadow and size pages
    // apply after loading.
    ShaderPropertyEditorHandler::set_data(base);
}

void DistributionEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<DistributionPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    PairField(*page, IDC_DISTRIB_MAX_Z, set->parameters().track(MaxZTrack));
    PairField(*page, IDC_DISTRIB_MIN_Z, set->parameters().track(MinZTrack));
}

void DistributionEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!set || !tracks)
        return;
    // The band may lie at any height, below 0 as well, so the range is the largest finite double
    // in both directions.
    const double unbounded = 1.7976931348623157e308;
    tracks->append(new TrackServiceItem(&set->parameters().track(MaxZTrack),
                                        new SUSDoubleTrackDivider(-unbounded, unbounded, 1.0, 0.0),
                                        NatureLabel({IDS_CURVE_MAX, IDS_CURVE_HEIGHT}),
                                        GCurveEditor::getDColor()));
    tracks->append(new TrackServiceItem(&set->parameters().track(MinZTrack),
                                        new SUSDoubleTrackDivider(-unbounded, unbounded, 1.0, 0.0),
                                        NatureLabel({IDS_CURVE_MIN, IDS_CURVE_HEIGHT}),
                                        GCurveEditor::getDColor()));
}

// ---- RotationEditorHandler ---------------------------------------------------------------------

PEPage* RotationEditorHandler::get_editor(CWnd* parent)
{
    return RotationPEPage::Make(parent);
}

int RotationEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<RotationPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    Objcnt_data& turns = set->parameters();
    bool changed = turns.set_max_X_angle(FieldOf(*page, IDC_ROT_MAX_X));
    changed = turns.set_min_X_angle(FieldOf(*page, IDC_ROT_MIN_X)) || changed;
    changed = turns.set_max_Y_angle(FieldOf(*page, IDC_ROT_MAX_Y)) || changed;
    changed = turns.set_min_Y_angle(FieldOf(*page, IDC_ROT_MIN_Y)) || changed;
    changed = turns.set_max_Z_angle(FieldOf(*page, IDC_ROT_MAX_Z)) || changed;
    changed = turns.set_min_Z_angle(FieldOf(*page, IDC_ROT_MIN_Z)) || changed;
    // One mark covers all six angles, however many of them changed. With the same six values
    // entered again each setter reports no change, and the placed objects stay as they are.
    if (changed)
        MarkToSeedAgain(*set);
    return 1;
}

void RotationEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<RotationPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    // Const, as this method only reads the angles; there is no copy to bring up to date first, as
    // there is for distance and seed on the size page.
    const Objcnt_data& turns = set->parameters();
    SetFieldOf(*page, IDC_ROT_MIN_X, turns.m_min_X_angle);
    SetFieldOf(*page, IDC_ROT_MAX_X, turns.m_max_X_angle);
    SetFieldOf(*page, IDC_ROT_MIN_Y, turns.m_min_Y_angle);
    SetFieldOf(*page, IDC_ROT_MAX_Y, turns.m_max_Y_angle);
    SetFieldOf(*page, IDC_ROT_MIN_Z, turns.m_min_Z_angle);
    SetFieldOf(*page, IDC_ROT_MAX_Z, turns.m_max_Z_angle);
    ShaderPropertyEditorHandler::set_data(base);
}

void RotationEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<RotationPEPage*>(&base);
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!page || !set)
        return;
    Objcnt_data& turns = set->parameters();
    PairField(*page, IDC_ROT_MAX_X, turns.track(MaxXAngleTrack));
    PairField(*page, IDC_ROT_MIN_X, turns.track(MinXAngleTrack));
    PairField(*page, IDC_ROT_MAX_Y, turns.track(MaxYAngleTrack));
    PairField(*page, IDC_ROT_MIN_Y, turns.track(MinYAngleTrack));
    PairField(*page, IDC_ROT_MAX_Z, turns.track(MaxZAngleTrack));
    PairField(*page, IDC_ROT_MIN_Z, turns.track(MinZAngleTrack));
}

void RotationEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!set || !tracks)
        return;
    Objcnt_data& turns = set->parameters();
    // The colour stands for the axis: red for X, green for Z and blue for Y, so Y and Z do not
    // follow the alphabet. The minimum and maximum of an axis share a colour and differ only in
    // their label.
    const struct
    {
        int track;
        unsigned bound, axis;
        RGB_Color curve;
    } items[] = {
        {MinXAngleTrack, IDS_CURVE_MIN, IDS_CURVE_X, GCurveEditor::getRColor()},
        {MaxXAngleTrack, IDS_CURVE_MAX, IDS_CURVE_X, GCurveEditor::getRColor()},
        {MinZAngleTrack, IDS_CURVE_MIN, IDS_CURVE_Z, GCurveEditor::getGColor()},
        {MaxZAngleTrack, IDS_CURVE_MAX, IDS_CURVE_Z, GCurveEditor::getGColor()},
        {MinYAngleTrack, IDS_CURVE_MIN, IDS_CURVE_Y, GCurveEditor::getBColor()},
        {MaxYAngleTrack, IDS_CURVE_MAX, IDS_CURVE_Y, GCurveEditor::getBColor()},
    };
    // Curves may run one full turn either way, from -360 to 360. The first row of the table, for
    // instance, gives a label made of the strings for minimum, X and angle, in that order.
    const double turn = 360.0;
    for (const auto& item : items)
        tracks->append(new TrackServiceItem(
            &turns.track(item.track), new DoubleTrackDivider(-turn, turn, 1.0, 0.0),
            NatureLabel({item.bound, item.axis, IDS_CURVE_ANGLE}), item.curve));
}

// ---- DistribCondEditorHandler ------------------------------------------------------------------

void DistribCondEditorHandler::set_object(GObject* object)
{
    // Keeps null in place of an object of another class; set_data then leaves the page alone and
    // get_data returns 0.
    GEditorHandler::set_object(g_cast<DistribConditions>(object) ? object : nullptr);
}

unsigned DistribCondEditorHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

PEPage* DistribCondEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new DistribCondPEPage(parent);
    // As with the placing page, a page without a window is freed here because the caller only
    // learns of null.
    if (!page->Create(IDD_DISTRIB_CONDITIONS, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void DistribCondEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<DistribCondPEPage*>(&base);
    auto* conditions = g_cast<DistribConditions>(get_object());
    if (!page || !conditions)
        return;
    page->m_ignore = conditions->get_ignore_all() ? 1 : 0;
    page->m_radius = conditions->get_radius();
    G3D_Object_List kept;
    conditions->get_objects(kept);
    // GetSafeHwnd gives null for a tree without a window, and marking is then skipped.
    if (page->m_tree.GetSafeHwnd())
        page->m_tree.change_marked_objects(kept);
    GEditorHandler::set_data(base);
}

// Compares position by position, so order matters. For {A, B} against {B, A} the counts agree at
// 2, but position 0 already differs and the answer is true. Two empty lists are equal. The count
// test comes first, so the loop can index both lists with one bound.
bool DistribCondEditorHandler::lists_differ(const G3D_Object_List& a, const G3D_Object_List& b)
{
    if (a.getCount() != b.getCount())
        return true;
    for (long i = 0; i < a.getCount(); ++i)
        if (a.at(i) != b.at(i))
            return true;
    return false;
}

int DistribCondEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<DistribCondPEPage*>(&base);
    auto* conditions = g_cast<DistribConditions>(get_object());
    if (!page || !conditions || !GEditorHandler::get_data(base))
        return 0;
    // Each of the three values is compared and written on its own, and changed gathers whether any
    // of them differed; it decides at the end whether the contents must be seeded again.
    bool changed = false;
    if (conditions->get_ignore_all() != (page->m_ignore != 0))
    {
        conditions->set_ignore_all(page->m_ignore != 0);
        changed = true;
    }
    if (double(conditions->get_radius()) != double(page->m_radius))
    {
        conditions->set_radius(double(page->m_radius));
        changed = true;
    }
    G3D_Object_List marked, kept;
    if (page->m_tree.GetSafeHwnd())
        page->m_tree.get_marked_objects(marked);
    conditions->get_objects(kept);
    if (lists_differ(marked, kept))
    {
        conditions->set_objects(marked);
        changed = true;
    }
    // Only the direct parent is asked, unlike the walk up in the placing handler's notify_object.
    // Without seeded contents there the answer is still 1, since the conditions have already taken
    // the values.
    GEditorHandler* parent = get_parent();
    auto* seeded = parent ? g_cast<GardenerContents>(parent->get_object()) : nullptr;
    if (!seeded)
        return 1;
    // The area is taken from the node directly above the contents' node. If that node edits
    // something else, the contents keeps the area it had.
    GEditorHandler* grand = parent->get_parent();
    if (auto* area = grand ? g_cast<Area>(grand->get_object()) : nullptr)
        seeded->set_area(area);
    // Done even when nothing changed, so that the conditions know their contents after any
    // accepted page.
    conditions->set_own_contents(seeded);
    if (changed)
    {
        seeded->set_dirty();
        // Prepared only after the area and the contents have been set above, and after the new
        // objects and radius are stored, so that it works from the current values.
        conditions->prepare();
    }
    return 1;
}

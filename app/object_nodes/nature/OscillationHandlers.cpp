/*
 * Connects the property pages of two oscillation deformers, one for trunks and one for cells, to
 * the deformers' fields, animation tracks and curves. Static binding lists turn stored values into
 * page units and back, with one helper adding the fields both share. Accepting a page runs through
 * get_data: the controls are read, a zero time coherence is refused, the page is compared with the
 * deformer to decide whether the edited plant is invalidated, and then the values are written and
 * the deformer is reset. The cell side adds two combo choices, cell class and material, whose
 * indices must stay in step with the lists behind them.
 */
#include "app/object_nodes/nature/OscillationHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/editor/PEExtensions.h"
#include "app/nature/EditedPlant.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/NaturePages.h"
#include "app/pages/MaterialPages.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/Cell3ds.h"
#include "scene3d/vegetation/OscillationsDeformer.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/vegetation/ShadedCell.h"
#include "scene3d/vegetation/TreeContents.h"

#include <cmath>

G_IMPLEMENT_META(TrunkOscillationsHandler, ShaderEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(CellOscillationsHandler, ShaderEditorHandler, &g_hAppModule)

static const GEditorRegistrator
    g_registrator_TrunkOscillationsHandler(&TrunkOscillationsHandler::gMetaClass_,
                                           &TrunkOscillations::gMetaClass_);
// The registrators are static objects, so the pairing of handler class and deformer class is made
// during static initialisation, before a page is asked for.
static const GEditorRegistrator
    g_registrator_CellOscillationsHandler(&CellOscillationsHandler::gMetaClass_,
                                          &CellOscillations::gMetaClass_);

namespace
{
/// The wave speed is this over the time coherence.
constexpr double kOscCoherenceFrames = 15.0;
/// Stored amplitudes of a trunk and wave lengths are thousandths of what the
/// page shows.
constexpr double kOscPerMille = 1000.0;
/// Differences below this are no change.
constexpr double kOscSameValue = 0.0001;
// Degrees. The page's azimuth lies a quarter turn behind the stored one.
constexpr double kOscQuarterTurn = 90.0;
constexpr double kOscFullTurn = 360.0;
/// The curve editor's full range of a channel.
constexpr double kOscFullRange = 3.4028234663852886e38;

// A coherence of 30 gives a speed of 0.5. The argument must not be 0, which OscPageTaken checks
// before get_data compares or writes.
double OscSpeedOfCoherence(double coherence)
{
    return kOscCoherenceFrames / coherence;
}

/// A stored speed of 0 has no coherence; the page shows 0, which it refuses.
double OscCoherenceOfSpeed(double speed)
{
    return speed != 0.0 ? kOscCoherenceFrames / speed : 0.0;
}

/// The page's azimuth as the cell oscillation stores it, and back.
double OscStoredAzimuth(double shown)
{
    // Shown 300 becomes 390 and wraps to 30; shown 270 becomes 360 and stays 360, since the test
    // is strict. One turn at most is taken off, so the input is expected within a single turn.
    const double stored = shown + kOscQuarterTurn;
    return stored > kOscFullTurn ? stored - kOscFullTurn : stored;
}

// Stored 30 gives -60 and is shown as 300. Stored 0 and stored 360 both show as 270.
double OscShownAzimuth(double stored)
{
    const double shown = stored - kOscQuarterTurn;
    return shown < 0.0 ? shown + kOscFullTurn : shown;
}

// A control without a value on the page reads as 0, so a missing time coherence is refused just
// like a typed 0.
double OscField(TablePEPage& page, unsigned id)
{
    const PageValue* value = page.value_of(id);
    return value ? value->number : 0.0;
}

// Scaled and inverted values seldom come back bit for bit, hence the tolerance. It applies to
// stored units: for a length kept in thousandths, the shown number has to move by more than about
// 0.1 to count as a change.
bool OscDiffers(double a, double b)
{
    return std::fabs(a - b) > kOscSameValue;
}

/// The page's values taken; false (with a prompt) when a value is refused
/// or the time coherence is 0.
bool OscPageTaken(PEPage& page, unsigned coherenceId)
{
    // The controls have to be read into the page first, because OscField looks at the page's
    // values and not at the windows. The cast below relies on the caller passing a TablePEPage, as
    // both get_data methods do.
    if (!page.UpdateData(TRUE))
        return false;
    if (OscField(static_cast<TablePEPage&>(page), coherenceId) == 0.0)
    {
        AfxMessageBox(IDS_ZERO_TIME_COHERENCE);
        return false;
    }
    return true;
}

/// Switches unless asked with 1; 1 when the deformer is off, 2 without one.
int OscTurnOff(OscillationsDeformer* deformer, int query)
{
    // The state is read after the switch: a deformer that is on, called with query 0, is turned
    // off and gives 1; with query 1 it stays on and gives 0.
    if (!deformer)
        return 2;
    if (query != 1)
        deformer->switch_on(deformer->is_on() ? 0 : 1);
    return deformer->is_on() ? 0 : 1;
}

// Returns a maker, not a divider: each call allocates a new object, which nothing here keeps or
// frees. The scale is captured by value, so the maker can outlive this call.
std::function<TrackDivider*()> OscDivider(double scale)
{
    return [scale] { return new DoubleTrackDivider(-kOscFullRange, kOscFullRange, scale, 0.0); };
}

// The cast result is not tested, so the object must be an oscillation deformer; the bindings are
// meant to be run on the edited object of these handlers.
OscillationsDeformer& Osc(GObject& object)
{
    return *g_cast<OscillationsDeformer>(&object);
}

/// The bindings both deformers share, in page units.
void AddOscillationBindings(std::vector<PageBinding>& list, unsigned timeScale, unsigned spatial,
                            unsigned time, unsigned chaos, unsigned seed, unsigned roots)
{
    // An entry holds the control, the getter, the setter and, for values that can be animated, the
    // track. The time scale is shown as stored.
    list.push_back({timeScale, [](GObject& o) { return Osc(o).time_scale; },
                    [](GObject& o, double v) { Osc(o).time_scale = v; }, nullptr, nullptr,
                    [](GObject& o) -> GAnimationTrack* { return &Osc(o).time_scale_track(); }});
    // Shown 250 is stored as 0.25. The same factor is used in curves() and in OscCommonChanged;
    // changing it in one place alone would make page, curve and comparison disagree.
    list.push_back({spatial, [](GObject& o) { return Osc(o).length * kOscPerMille; },
                    [](GObject& o, double v) { Osc(o).length = v / kOscPerMille; }, nullptr,
                    nullptr,
                    [](GObject& o) -> GAnimationTrack* { return &Osc(o).length_track(); }});
    // The relation is inverse, not a scale: speed 0.5 is shown as 30, and a larger coherence means
    // a slower wave. Neither curves() list includes this track.
    list.push_back({time, [](GObject& o) { return OscCoherenceOfSpeed(Osc(o).velocity); },
                    [](GObject& o, double v) { Osc(o).velocity = OscSpeedOfCoherence(v); }, nullptr,
                    nullptr,
                    [](GObject& o) -> GAnimationTrack* { return &Osc(o).velocity_track(); }});
    // Whole numbers go through the same conversion here and in the change test, so a typed
    // fraction is not taken for a change once it has been converted. They carry no track.
    list.push_back({chaos, [](GObject& o) { return double(Osc(o).n_sources); },
                    [](GObject& o, double v)
                    { Osc(o).n_sources = PageConversions::TruncatedInt32(v); }});
    list.push_back({seed, [](GObject& o) { return double(Osc(o).seed); },
                    [](GObject& o, double v)
                    { Osc(o).seed = PageConversions::TruncatedInt32(v); }});
    // The flag is stored as 0 or 1 whatever non-zero number the page holds.
    list.push_back({roots, [](GObject& o) { return double(Osc(o).to_roots); },
                    [](GObject& o, double v) { Osc(o).to_roots = v != 0.0 ? 1 : 0; }});
}

/// What both pages' values would change besides their own fields.
bool OscCommonChanged(TablePEPage& page, OscillationsDeformer& d, unsigned timeScale,
                      unsigned spatial, unsigned time, unsigned chaos, unsigned seed,
                      unsigned roots)
{
    // Has to run before the page is written into the deformer, or the two sides would already
    // agree. Values stored as shown are compared exactly, those that pass through a division with
    // the tolerance, and the roots flag by being zero or not.
    return PageConversions::TruncatedInt32(OscField(page, chaos)) != d.n_sources ||
           PageConversions::TruncatedInt32(OscField(page, seed)) != d.seed ||
           OscField(page, timeScale) != d.time_scale ||
           OscDiffers(d.length, OscField(page, spatial) / kOscPerMille) ||
           OscDiffers(d.velocity, OscSpeedOfCoherence(OscField(page, time))) ||
           (OscField(page, roots) != 0.0) != (d.to_roots != 0);
}

// Created on first use and shared by the cell handlers, so it does not depend on the order of
// static initialisation.
GClassDictionary& CellKindList()
{
    static GClassDictionary kinds;
    return kinds;
}
} // namespace

void CollectCellKinds(GClassDictionary& kinds)
{
    // Starts from the descendants of Cell that are registered as classes, so a new cell class
    // turns up among the choices without an edit here.
    CollectAllDescendantsMetaClasses(Cell::gMetaClass_, kinds);
    // These four are taken out by name and are not offered as kinds; classes derived from them are
    // not touched by this loop.
    for (const GMetaClass* base : {&Cell::gMetaClass_, &ShadedCell::gMetaClass_,
                                   &RoadCell::gMetaClass_, &Cell3ds::gMetaClass_})
        kinds.remove(base);
}

// ---- TrunkOscillationsHandler ------------------------------------------------------------------

const PageTable& TrunkOscillationsHandler::page_table() const
{
    return TrunkOscillationsPage::Table();
}

const std::vector<PageBinding>& TrunkOscillationsHandler::bindings() const
{
    // Built once and shared by the handlers of this class, so the functions must not capture a
    // handler or a page; they get the object as an argument.
    static const std::vector<PageBinding> list = []
    {
        // Captured by copy below, since this local is gone when the list has been built while the
        // bindings live on.
        auto trunk = [](GObject& o) -> TrunkOscillations& { return Edited(o); };
        std::vector<PageBinding> l;
        // The trunk's amplitude is kept in thousandths: shown 50 is stored as 0.05. The cell's
        // amplitude is not scaled.
        l.push_back(
            {IDC_TRUNK_AMPLITUDE, [](GObject& o) { return Osc(o).amplitude * kOscPerMille; },
             [](GObject& o, double v) { Osc(o).amplitude = v / kOscPerMille; }, nullptr, nullptr,
             [](GObject& o) -> GAnimationTrack* { return &Osc(o).amplitude_track(); }});
        l.push_back({IDC_TRUNK_SPECTRUM_DECAL, [trunk](GObject& o) { return trunk(o).weight1; },
                     [trunk](GObject& o, double v) { trunk(o).weight1 = v; }, nullptr, nullptr,
                     [trunk](GObject& o) -> GAnimationTrack*
                     { return &trunk(o).weight1_track(); }});
        AddOscillationBindings(l, IDC_TRUNK_TIME_SCALE, IDC_TRUNK_SPATIAL_COHERENCE,
                               IDC_TRUNK_TIME_COHERENCE, IDC_TRUNK_CHAOS, IDC_TRUNK_SEED,
                               IDC_TRUNK_ROOTS);
        l.push_back({IDC_TRUNK_START_DEPTH,
                     [trunk](GObject& o) { return double(trunk(o).start_depth); },
                     [trunk](GObject& o, double v)
                     { trunk(o).start_depth = PageConversions::TruncatedInt32(v); }});
        l.push_back({IDC_TRUNK_END_DEPTH,
                     [trunk](GObject& o) { return double(trunk(o).end_depth); },
                     [trunk](GObject& o, double v)
                     { trunk(o).end_depth = PageConversions::TruncatedInt32(v); }});
        return l;
    }();
    return list;
}

std::vector<PageCurve> TrunkOscillationsHandler::curves() const
{
    const RGB_Color colour = GCurveEditor::getDColor();
    // The divider scales repeat the factors of the bindings, 1000 for amplitude and length and 1
    // for the others, so a curve reads in the same units as its field.
    return {{[](GObject& o) -> GAnimationTrack* { return &Osc(o).amplitude_track(); },
             OscDivider(kOscPerMille), IDS_CURVE_AMPLITUDE, 0, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Edited(o).weight1_track(); },
             OscDivider(1.0), IDS_CURVE_SPECTRUM_DECAL, 0, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).time_scale_track(); },
             OscDivider(1.0), IDS_CURVE_TIME, IDS_CURVE_SCALE, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).length_track(); },
             OscDivider(kOscPerMille), IDS_CURVE_SPATIAL, IDS_CURVE_COHERENCE, colour}};
}

int TrunkOscillationsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<TrunkOscillationsPage*>(&base);
    auto* deformer = g_cast<TrunkOscillations>(edited());
    if (!page || !deformer || !OscPageTaken(*page, IDC_TRUNK_TIME_COHERENCE))
        return 0;
    // The comparison needs the old values, so it comes before table_get_data overwrites them. An
    // unchanged page leaves the plant valid.
    if (parameters_changed(page, deformer))
        invalidate_edited_plant(this);
    if (!table_get_data(deformer, *page))
        return 0;
    // Reset comes last, so that the deformer starts again from the new values; a failed transfer
    // returns before it.
    deformer->reset();
    return 1;
}

bool TrunkOscillationsHandler::parameters_changed(TrunkOscillationsPage* page, TrunkOscillations* d)
{
    if (!page || !d)
        return false;
    // Mirrors the bindings field by field. A binding added there needs a test here as well, or
    // editing it would not invalidate the plant.
    return OscCommonChanged(*page, *d, IDC_TRUNK_TIME_SCALE, IDC_TRUNK_SPATIAL_COHERENCE,
                            IDC_TRUNK_TIME_COHERENCE, IDC_TRUNK_CHAOS, IDC_TRUNK_SEED,
                            IDC_TRUNK_ROOTS) ||
           OscDiffers(d->amplitude, OscField(*page, IDC_TRUNK_AMPLITUDE) / kOscPerMille) ||
           OscField(*page, IDC_TRUNK_SPECTRUM_DECAL) != d->weight1 ||
           PageConversions::TruncatedInt32(OscField(*page, IDC_TRUNK_START_DEPTH)) !=
               d->start_depth ||
           PageConversions::TruncatedInt32(OscField(*page, IDC_TRUNK_END_DEPTH)) != d->end_depth;
}

unsigned TrunkOscillationsHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

int TrunkOscillationsHandler::turn_off(int query)
{
    return OscTurnOff(g_cast<TrunkOscillations>(edited()), query);
}

// ---- CellOscillationsHandler -------------------------------------------------------------------

CellOscillationsHandler::CellOscillationsHandler()
{
    // The first handler made fills the shared list and later ones find it filled. An empty result
    // would be collected again by the next handler.
    if (CellKindList().isEmpty())
        CollectCellKinds(CellKindList());
}

// Gives the shared list as it stands; it is empty until a handler has been constructed.
const GClassDictionary& CellOscillationsHandler::CellKinds()
{
    return CellKindList();
}

const PageTable& CellOscillationsHandler::page_table() const
{
    return CellOscillationsPage::Table();
}

const std::vector<PageBinding>& CellOscillationsHandler::bindings() const
{
    // The material binding is shifted by one because combo entry 0 means any material: stored -1
    // is shown as 0, stored 2 as entry 3. A negative page value, meaning no selection, is raised
    // to 0 and so stored as -1.
    static const std::vector<PageBinding> list = []
    {
        auto cells = [](GObject& o) -> CellOscillations& { return Edited(o); };
        std::vector<PageBinding> l;
        // Shown as stored, unlike the trunk's amplitude, which is why the curve below uses a scale
        // of 1.
        l.push_back({IDC_CO_AMPLITUDE, [](GObject& o) { return Osc(o).amplitude; },
                     [](GObject& o, double v) { Osc(o).amplitude = v; }, nullptr, nullptr,
                     [](GObject& o) -> GAnimationTrack* { return &Osc(o).amplitude_track(); }});
        AddOscillationBindings(l, IDC_CO_TIME_SCALE, IDC_CO_SPATIAL_COHERENCE,
                               IDC_CO_TIME_COHERENCE, IDC_CO_CHAOS, IDC_CO_SEED, IDC_CO_ROOTS);
        // Shown 0 is stored as 90. The change test converts the page's value the same way before
        // comparing.
        l.push_back({IDC_CO_AZIMUTH, [](GObject& o) { return OscShownAzimuth(Osc(o).azimuth); },
                     [](GObject& o, double v) { Osc(o).azimuth = OscStoredAzimuth(v); }, nullptr,
                     nullptr,
                     [](GObject& o) -> GAnimationTrack* { return &Osc(o).azimuth_track(); }});
        l.push_back({IDC_CO_BIAS, [](GObject& o) { return Osc(o).bias; },
                     [](GObject& o, double v) { Osc(o).bias = v; }, nullptr, nullptr,
                     [](GObject& o) -> GAnimationTrack* { return &Osc(o).bias_track(); }});
        // No choice stores "any material".
        l.push_back({IDC_CO_MATERIAL,
                     [cells](GObject& o) { return double(cells(o).cell_material + 1); },
                     [cells](GObject& o, double v)
                     { cells(o).cell_material = int32_t(v < 0.0 ? 0.0 : v) - 1; }});
        return l;
    }();
    return list;
}

std::vector<PageCurve> CellOscillationsHandler::curves() const
{
    const RGB_Color colour = GCurveEditor::getDColor();
    // Azimuth takes a divider of its own, as its page value is a wrapped offset that the plain
    // scale of OscDivider cannot express.
    return {{[](GObject& o) -> GAnimationTrack* { return &Osc(o).amplitude_track(); },
             OscDivider(1.0), IDS_CURVE_AMPLITUDE, 0, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).time_scale_track(); },
             OscDivider(1.0), IDS_CURVE_TIME, IDS_CURVE_SCALE, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).length_track(); },
             OscDivider(kOscPerMille), IDS_CURVE_SPATIAL, IDS_CURVE_COHERENCE, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).bias_track(); }, OscDivider(1.0),
             IDS_CURVE_BIAS, 0, colour},
            {[](GObject& o) -> GAnimationTrack* { return &Osc(o).azimuth_track(); },
             [] { return new AzimuthTrackDivider; }, IDS_CURVE_AZIMUTH, 0, colour}};
}

PEPage* CellOscillationsHandler::get_editor(CWnd* parent)
{
    PEPage* page = make_table_page(parent);
    if (!page)
        return nullptr;
    // Loaded twice on purpose of order: filling the kind combo empties it first and so drops its
    // selection, and the second set_data selects the kind once the entries exist.
    set_data(*page);
    fill_cell_kinds(page->GetDlgItem(int(kind_control())));
    set_data(*page);
    return page;
}

const GClassDictionary& CellOscillationsHandler::cell_kinds() const
{
    return CellKinds();
}

unsigned CellOscillationsHandler::kind_control() const
{
    return IDC_CO_ELEMENT_TYPE;
}

unsigned CellOscillationsHandler::material_control() const
{
    return IDC_CO_MATERIAL;
}

// Gives the position in cell_kinds(), which is also the combo index. With no deformer or an
// unmatched class name the result is 0, the first kind.
int CellOscillationsHandler::cell_kind_index() const
{
    int kind = 0;
    const GClassDictionary& kinds = cell_kinds();
    if (auto* deformer = g_cast<CellOscillations>(edited()))
        for (int i = 0; i < kinds.getCount(); ++i)
            if (deformer->cell_class == kinds.at(i)->getName())
                kind = i;
    return kind;
}

// Entries are added in dictionary order, and get_name turns the combo index straight back into a
// dictionary index. A sorted combo box would break that link.
void CellOscillationsHandler::fill_cell_kinds(CWnd* list) const
{
    if (!list)
        return;
    list->SendMessage(CB_RESETCONTENT, 0, 0);
    const GClassDictionary& kinds = cell_kinds();
    for (int i = 0; i < kinds.getCount(); ++i)
    {
        // The user sees the readable name, while the deformer stores the class name.
        const CString name = NamesMapper::readable_name_for(kinds.at(i));
        list->SendMessage(CB_ADDSTRING, 0, LPARAM(static_cast<const char*>(name)));
    }
}

// Despite its name, this writes: the chosen kind's class name goes into the deformer.
void CellOscillationsHandler::get_name(PEPage* page)
{
    auto* deformer = g_cast<CellOscillations>(edited());
    CWnd* list = page ? page->GetDlgItem(int(kind_control())) : nullptr;
    if (!deformer || !list)
        return;
    // Without a selection the message returns -1, and the range test then leaves the stored class
    // as it was.
    const int chosen = int(list->SendMessage(CB_GETCURSEL, 0, 0));
    if (chosen >= 0 && chosen < cell_kinds().getCount())
        deformer->cell_class = cell_kinds().at(chosen)->getName();
}

CString CellOscillationsHandler::get_cell_user_name()
{
    if (auto* deformer = g_cast<CellOscillations>(edited()))
    {
        const GClassDictionary& kinds = cell_kinds();
        for (int i = 0; i < kinds.getCount(); ++i)
            if (deformer->cell_class == kinds.at(i)->getName())
                return NamesMapper::readable_name_for(kinds.at(i));
    }
    // Reached without a deformer or when its class is not among the kinds; the text ends up in the
    // caption.
    return "?";
}

void CellOscillationsHandler::fill_materials_list(CellOscillationsPage* page)
{
    // A missing page passes a null window on, which fill_materials_combo returns on at once.
    fill_materials_combo(page ? page->GetDlgItem(int(material_control())) : nullptr);
}

void CellOscillationsHandler::fill_materials_combo(CWnd* list)
{
    auto* deformer = g_cast<CellOscillations>(edited());
    if (!list)
        return;
    list->SendMessage(CB_RESETCONTENT, 0, 0);
    CString any;
    any.LoadString(IDS_ANY_MATERIAL);
    // Entry 0 is there even when no parent has materials, and is selected until a table is found,
    // so the combo is usable in both cases.
    list->SendMessage(CB_ADDSTRING, 0, LPARAM(static_cast<const char*>(any)));
    list->SendMessage(CB_SETCURSEL, 0, 0);
    // Walks from the direct parent upwards and stops at the first plant or tree contents that
    // yields a table; a parent without one is passed over.
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
    {
        MaterialsTable* table = nullptr;
        if (g_cast<PlantHandler>(up))
            if (auto* plant = g_cast<Plant>(up->get_object()))
                table = plant->get_materials();
        if (g_cast<TreeContentsEditorHandler>(up))
            if (auto* trees = g_cast<TreeContents>(up->get_object()))
                table = trees->getMaterialsTable();
        if (!table)
            continue;
        for (long i = 0; i < table->getCount(); ++i)
        {
            Shader* material = table->at(i);
            // An empty slot still adds an entry, with empty text. Skipping it would shift the
            // later entries against the table indices stored in cell_material. A material without
            // a label is listed under its class name.
            const char* name = !material ? ""
                               : *material->get_label().c_str()
                                   ? material->get_label().c_str()
                                   : material->getMetaClass()->getName();
            list->SendMessage(CB_ADDSTRING, 0, LPARAM(name));
        }
        // Table index plus one, past the entry for any material: -1 selects entry 0, material 0
        // selects entry 1.
        if (deformer)
            list->SendMessage(CB_SETCURSEL, WPARAM(deformer->cell_material + 1), 0);
        return;
    }
}

void CellOscillationsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    GObject* deformer = edited();
    if (!page || !deformer)
        return;
    // The kind has no binding, so its index is put into the page's value by hand before the table
    // is shown.
    if (PageValue* value = page->value_of(kind_control()))
        value->number = cell_kind_index();
    // The combo is filled before table_set_data, because a selection needs its entries to exist.
    fill_materials_combo(page->GetDlgItem(int(material_control())));
    table_set_data(deformer, *page);
}

int CellOscillationsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CellOscillationsPage*>(&base);
    auto* deformer = g_cast<CellOscillations>(edited());
    if (!page || !deformer || !OscPageTaken(*page, IDC_CO_TIME_COHERENCE))
        return 0;
    // A copy is needed because get_name writes the new class into the deformer at once, and
    // parameters_changed does not look at the class.
    const GString kindBefore = deformer->cell_class;
    get_name(page);
    if (parameters_changed(page, deformer) || !(deformer->cell_class == kindBefore))
        invalidate_edited_plant(this);
    if (!table_get_data(deformer, *page))
        return 0;
    deformer->reset();
    // The caption includes the kind's name, so it is renewed after a possible change of class.
    update_item_name();
    return 1;
}

bool CellOscillationsHandler::parameters_changed(CellOscillationsPage* page, CellOscillations* d)
{
    if (!page || !d)
        return false;
    // The material is compared in combo terms, hence the plus one. Amplitude and bias are stored
    // as shown and compared exactly; azimuth is converted to its stored form and compared with the
    // tolerance.
    return OscCommonChanged(*page, *d, IDC_CO_TIME_SCALE, IDC_CO_SPATIAL_COHERENCE,
                            IDC_CO_TIME_COHERENCE, IDC_CO_CHAOS, IDC_CO_SEED, IDC_CO_ROOTS) ||
           PageConversions::TruncatedInt32(OscField(*page, IDC_CO_MATERIAL)) !=
               d->cell_material + 1 ||
           OscField(*page, IDC_CO_AMPLITUDE) != d->amplitude ||
           OscDiffers(d->azimuth, OscStoredAzimuth(OscField(*page, IDC_CO_AZIMUTH))) ||
           OscField(*page, IDC_CO_BIAS) != d->bias;
}

void CellOscillationsHandler::modify_caption(CString& caption)
{
    // The kind's name is added before the base class does its part, so the base sees the text with
    // the kind already in it.
    caption += " ";
    caption += get_cell_user_name();
    ShaderEditorHandler::modify_caption(caption);
}

unsigned CellOscillationsHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

int CellOscillationsHandler::turn_off(int query)
{
    return OscTurnOff(g_cast<CellOscillations>(edited()), query);
}

int CellOscillationsHandler::check_before_update(PE_Extension* extension)
{
    // Gives 0 for a viewport extension and 1 otherwise, a null extension included, since the cast
    // of null is null.
    return dynamic_cast<Viewport_PE_Extension*>(extension) ? 0 : 1;
}

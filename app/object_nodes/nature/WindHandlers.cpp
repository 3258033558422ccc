/*
 * Edits the wind and the other deformers in a plant's deformer list, and shows a wind on a preview
 * plant. The nodes form a chain: a list node has a node for each deformer with a handler, and a
 * wind node adds a wizard node ahead of its own oscillations. The wizard climbs that chain through
 * its parents to find the list and a plant, so it depends on where it hangs. Page values pass
 * through get_data and set_data, while adding, deleting and building run as commands. One preview
 * plant is shared by all wind nodes, and its player must stop before that plant or the edited wind
 * goes.
 */
#include "app/object_nodes/nature/WindHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimatorBar.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/EditorNodes.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PropertiesEditor.h"
#include "app/nature/EditedPlant.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/OscillationsDeformer.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/vegetation/WindManager.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

using naturepages::FieldOf;
using naturepages::LoadTablePage;
using naturepages::NatureLabel;
using naturepages::PairField;
using naturepages::SetFieldOf;

G_IMPLEMENT_META(DeformersListHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(WindInTreesHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(WindWizardHandler, ShaderPropertyEditorHandler, &g_hAppModule)

static const GEditorRegistrator
    g_registrator_DeformersListHandler(&DeformersListHandler::gMetaClass_,
                                       &GCollection::gMetaClass_);
// The wizard node has no registration beside these two, because a wind node creates it directly in
// collect_subnodes.
static const GEditorRegistrator g_registrator_WindInTreesHandler(&WindInTreesHandler::gMetaClass_,
                                                                 &WindManager::gMetaClass_);

// A name's index is the style number: set_data selects the entry numbered wind_type, and get_data
// hands the chosen index on to WindManager::build_animation. Reordering the names, or letting the
// combo box sort them, would make the page build a different style from the one shown.
const char* const WindWizardHandler::kStyleNames[kStyles] = {
    "disable all wind", "wind in trees (flexible trunk)", "wind in trees (rigid trunk)",
    "underwater current (flexible plant)", "underwater current (rigid stem) "};

namespace
{
// At exactly this position the divisor 300 - 3p in WindSliderToValue is 0, so the position below
// stands in for it.
constexpr double kWindSliderTop = 100.0;
/// The slider's last position that the inverse still takes.
constexpr double kWindSliderLast = 99.9;
// The floor for strengths, slider positions and volatilities. It keeps reciprocals finite: the
// largest one WindInverse can return is 1 / 0.000001 = 1000000.
constexpr double kWindSmallest = 0.000001;
constexpr double kWindLargestValue = 10000.0;
constexpr double kWindFullTurn = 360.0;
constexpr double kWindQuarterTurn = 90.0;
/// Differences the wind page ignores.
constexpr double kWindTolerance = 0.0001;
// The largest finite float. With both signs it bounds the time scale's curve, which in effect
// leaves it free, negative values included.
constexpr double kWindLargestFloat = 3.4028234663852886e38;

// The ranges belong to the page: strength and volatility each have a slider of 0 to 100 and a
// number of 0 to 10000, tied together by the curve of WindSliderToValue. The time scale alone is
// given no range.
const PageTable kWindInTreesTable{
    "WindInTreesPage",
    IDD_WIND_IN_TREES_PAGE,
    {{PageField::Slider, IDC_WIND_STRENGTH_SLIDER, 0.0, kWindSliderTop},
     {PageField::Number, IDC_WIND_STRENGTH, 0.0, kWindLargestValue},
     {PageField::Slider, IDC_WIND_VOLATILITY_SLIDER, 0.0, kWindSliderTop},
     {PageField::Number, IDC_WIND_VOLATILITY, 0.0, kWindLargestValue},
     {PageField::Azimuth, IDC_WIND_AZIMUTH, 0.0, kWindFullTurn},
     {PageField::Number, IDC_WIND_TIME_SCALE}},
    {}};

const PageTable kWindWizardTable{"WindWizardPage",
                                 IDD_WIND_WIZARD_PAGE,
                                 {{PageField::Combo, IDC_WIZARD_STYLE},
                                  {PageField::Check, IDC_WIZARD_ANIMATE_ROOTS},
                                  {PageField::Check, IDC_WIZARD_KEEP_OLD_WIND}},
                                 {}};

/// The wind's direction on the page (compass degrees) and as stored.
double WindAzimuthStored(double shown)
{
    // The stored angle is a quarter turn ahead: 0 becomes 90, and 300 becomes 390 and wraps to 30.
    // The test is strict, so 270 is stored as 360 and not as 0.
    const double stored = shown + kWindQuarterTurn;
    return stored > kWindFullTurn ? stored - kWindFullTurn : stored;
}
double WindAzimuthShown(double stored)
{
    // Undoes WindAzimuthStored: a stored 30 gives -60 and wraps to 300, and a stored 360 gives
    // 270.
    const double shown = stored - kWindQuarterTurn;
    return shown < 0.0 ? shown + kWindFullTurn : shown;
}

/// The inverse of a volatility; a volatility of 0 counts as the smallest.
double WindInverse(double volatility)
{
    return 1.0 / std::max(volatility, kWindSmallest);
}

/// The deformers of a plain collection (a plant's list), or null.
TGCollection<CellDeformer>* DeformerList(GObject* object)
{
    auto* list = g_cast<GCollection>(object);
    // The class must be GCollection itself. A collection of a derived class is refused, which
    // matches the class the list node is registered for.
    if (!list || list->getMetaClass() != &GCollection::gMetaClass_)
        return nullptr;
    return static_cast<TGCollection<CellDeformer>*>(list);
}

/// The wind preview's plant, one for the program; freed by the next preview.
TGPointer<CellTree>& WindPreviewSlot()
{
    // The pointer turns null when the plant is destroyed elsewhere, for example by the preview
    // window, so callers test get() before using the plant.
    static TGPointer<CellTree> plant;
    return plant;
}

/// Stops the running wind preview, through the animator bar when there is
/// one, so that nothing the player reads goes while it runs.
void StopWindPreview()
{
    // The cast to WindPreviewPlayer leaves any other running animation alone, and makes the call
    // harmless when nothing runs.
    if (!dynamic_cast<WindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer()))
        return;
    CAnimatorBar::StopRunningPlayer();
}

/// A wind whose preview runs goes only once the preview has stopped.
struct WindPreviewGuard : WindManagerGuard
{
    WindPreviewGuard() { Install(this); }
    ~WindPreviewGuard()
    {
        // Uninstalls only itself; a guard installed later stays in place.
        if (Get() == this)
            Install(nullptr);
    }
    void wind_going(WindManager& wind) override
    {
        // The player runs on a copy of the wind, so the match is made on source(), the edited wind
        // it was copied from. Other winds may go without ending the preview.
        auto* player = dynamic_cast<WindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
        if (player && player->source() == &wind)
            StopWindPreview();
    }
};
// Constructing this object installs the guard, so it is in force from the program's start to its
// end without any further call.
const WindPreviewGuard gWindPreviewGuard;

/// The classes offered for a list: those derived from `base` but for the
/// ones named.
GClassDictionary OfferedDeformers(const GMetaClass& base,
                                  std::initializer_list<const GMetaClass*> hidden)
{
    GClassDictionary offered;
    CollectAllDescendantsMetaClasses(base, offered);
    // Only the exact classes named are taken out; classes derived from them stay on offer.
    for (const GMetaClass* meta : hidden)
        offered.remove(meta);
    return offered;
}

/// Picks classes of `offered` and adds a new object of each that is a
/// `T` to the list, all in one step; the first becomes the next place the
/// editor shows.
template <class T>
void AddPickedDeformers(GEditorHandler& handler, const GClassDictionary& offered,
                        GCollection* (*listOf)(GEditorHandler&))
{
    // The list is looked up before the dialog so that nothing is asked without one, and again
    // afterwards because the modal box runs its own message loop.
    if (!listOf(handler))
        return;
    PickClassNamesDialog picker(offered, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    // The box may have outlived the list.
    GCollection* list = listOf(handler);
    if (!list)
        return;
    const GClassDictionary picked = picker.m_classes;
    auto* steps = new GeneralCommand;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        GRTTIObject* built = picked.at(i) ? picked.at(i)->buildObject() : nullptr;
        // buildObject returns a general object, which may be null or of another kind. Only a T may
        // enter the list.
        auto* deformer = dynamic_cast<T*>(built);
        if (!deformer)
        {
            // A rejected object belongs to nobody yet and is freed here: a streamable one through
            // GStreamable::destroy, another by plain delete, which accepts null.
            if (auto* streamable = dynamic_cast<GStreamable*>(built))
                GStreamable::destroy(streamable);
            else
                delete built;
            continue;
        }
        // Each object gets its own add command inside the one general command, so a single undo
        // takes back the whole pick.
        auto* add = new AddRemovePropertyCommand(true);
        add->set_object(list);
        add->set_property(deformer);
        steps->insert(add);
        if (i == 0)
            GEditorHandler::SetLastVisitedPlace(*deformer);
    }
    // Running the commands can make the editor rebuild its nodes, so the handler is watched
    // through a pointer that turns null if it goes.
    TGPointer<GEditorHandler> self(&handler);
    // The first added object is read out before Do, while the steps are still surely there to ask.
    TGPointer<GObject> first(
        picked.getCount() > 0 && steps->getCount() > 0
            ? static_cast<AddRemovePropertyCommand*>(steps->at(0))->get_property()
            : nullptr);
    // When no picked class gave a usable object the empty command is deleted rather than run, so
    // it leaves no undo step that does nothing.
    if (steps->getCount() > 0)
        steps->Do();
    else
        delete steps;
    if (!self.get())
        return;
    invalidate_edited_plant(self.get());
    // The subtree is refreshed before the new child is shown, because its node has to exist by
    // then.
    self->refresh_subtree();
    if (GObject* shown = first.get())
        ShowAddedChild(*self.get(), *shown);
}

/// Takes the current node's deformer, a `T` of the list, out of it as one
/// step.
template <class T> void DeleteCurrentDeformer(GEditorHandler& handler, GCollection* list)
{
    GEditorHandler* current = handler.get_current_handler();
    auto* deformer = current ? g_cast<T>(current->get_object()) : nullptr;
    // The current node may lie deeper in the tree. With an oscillation inside a wind selected, the
    // plant's own list does not contain it, and nothing is removed from that list.
    if (!deformer || !list || !list->contains(static_cast<GObject*>(deformer)))
        return;
    auto* remove = new AddRemovePropertyCommand(false);
    remove->set_object(list);
    remove->set_property(deformer);
    // Removing the object can also rebuild the nodes, so the handler is used afterwards only if it
    // still exists.
    TGPointer<GEditorHandler> self(&handler);
    remove->Do();
    if (self.get())
        invalidate_edited_plant(self.get());
}

GCollection* ListOfDeformersNode(GEditorHandler& handler)
{
    return DeformerList(handler.get_object());
}

GCollection* ListOfWindNode(GEditorHandler& handler)
{
    // Gives the address of the wind's own member list, which is valid only as long as the wind.
    // AddPickedDeformers therefore calls this again after its dialog.
    auto* wind = g_cast<WindManager>(handler.get_object());
    return wind ? &wind->oscillations : nullptr;
}

/// A node for each element of the list that has a handler.
void CollectDeformerNodes(GEditorHandlerCollection& children, GCollection& list)
{
    // An element whose class has no handler gets no node, so node positions need not match list
    // positions.
    for (long i = 0; i < list.getCount(); ++i)
        if (GEditorHandler* node =
                GEditorHandler::CreateEditorHandlerFor(static_cast<GObject*>(list.at(i))))
            children.insert(node);
}

/// The wind's state as it is stored.
std::string WindBytes(WindManager& wind)
{
    ompstream out;
    wind.write(out);
    // The length is passed explicitly because the stored form may contain zero bytes, at which a
    // plain C string would end.
    return std::string(out.buffer(), size_t(out.length()));
}

/// The wizard's clearing: a disabled copy of a wind with deformers goes
/// into the list when asked; the wind is emptied, its strength, time scale
/// and volatility and their keys reset. The copy, or null.
GObject* ClearWindOf(WindManager& wind, GCollection& list, bool keepOld)
{
    GObject* kept = nullptr;
    // The copy has to be made before the emptying below, so that it still holds the old
    // oscillations and keys. A wind without oscillations leaves no copy, even when one is asked
    // for.
    if (keepOld && !wind.oscillations.isEmpty())
        if (auto* copy = g_cast<WindManager>(wind.clone(true)))
        {
            // Switched off, so that the kept wind does not sway the plant together with the new
            // one.
            copy->on = 0;
            list.insert(static_cast<GObject*>(copy));
            kept = copy;
        }
    wind.oscillations.empty();
    // Only these three tracks lose their keys. The azimuth, its keys and the time scale's
    // sign-free range are not part of the clearing; the direction of the old wind carries over to
    // the new one.
    for (GDoubleAnimationTrack* track :
         {&wind.amplitude_track(), &wind.time_scale_track(), &wind.volatility_track()})
        track->remove_all_keys();
    wind.amplitude = 1.0;
    wind.time_scale = 1.0;
    wind.volatility = 1.0;
    return kept;
}
} // namespace

double WindValueToSlider(double value)
{
    // A saturating curve that gives small values most of the slider: 1 maps to 300 / 10 = 30, 7 to
    // 2100 / 28 = 75, and 10000 to about 99.98. A value of 0 gives the smallest position rather
    // than 0.
    return std::max(300.0 * value / (3.0 * value + 7.0), kWindSmallest);
}

double WindSliderToValue(double position)
{
    // The inverse of WindValueToSlider: position 30 gives 210 / 210 = 1. The top position is read
    // as 99.9, which gives 699.3 / 0.3 = 2331, the largest value a slider can produce. Position 0
    // is raised to 0.000001, so callers may divide by the result.
    const double p = position >= kWindSliderTop ? kWindSliderLast : position;
    return std::max(7.0 * p / (300.0 - 3.0 * p), kWindSmallest);
}

// ---- DeformersListHandler ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DeformersListHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeDeleteChild)
END_MESSAGE_MAP()

PEPage* DeformersListHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_DEFORMERS_PAGE, parent);
}

unsigned DeformersListHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

void DeformersListHandler::set_object(GObject* object)
{
    // Another object is ignored and the node keeps the one it had, unlike the wind nodes, which
    // then drop theirs.
    if (DeformerList(object))
        GEditorHandler::set_object(object);
}

void DeformersListHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (GCollection* list = DeformerList(get_object()))
        CollectDeformerNodes(children, *list);
}

void DeformersListHandler::OnUpdatePeDeleteChild(CCmdUI* ui)
{
    GCollection* list = DeformerList(get_object());
    // Enabled by the list having elements, not by a deformer being selected; DeleteCurrentDeformer
    // checks the selection itself.
    ui->Enable(list && list->getCount() > 0);
}

void DeformersListHandler::OnPeInsert()
{
    // The two base classes are withheld, but classes derived from OscillationsDeformer can be
    // added straight to a plant's list as well as to a wind.
    AddPickedDeformers<CellDeformer>(
        *this,
        OfferedDeformers(CellDeformer::gMetaClass_,
                         {&CellDeformer::gMetaClass_, &OscillationsDeformer::gMetaClass_}),
        &ListOfDeformersNode);
}

void DeformersListHandler::OnPeDeleteChild()
{
    DeleteCurrentDeformer<CellDeformer>(*this, DeformerList(get_object()));
}

// ---- WindInTreesPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(WindInTreesPage, TablePEPage)

BEGIN_MESSAGE_MAP(WindInTreesPage, TablePEPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

WindInTreesPage::WindInTreesPage(CWnd* parent) : TablePEPage(Table(), parent) {}

PageTable& WindInTreesPage::Table()
{
    // One modifiable copy of the constant table, made at the first call and shared by all pages of
    // this class.
    static PageTable t = kWindInTreesTable;
    return t;
}

PEPage* WindInTreesPage::Make(CWnd* parent)
{
    auto* page = new WindInTreesPage(parent);
    // A page whose window cannot be created is deleted here, and the caller gets null.
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Not among the registered tables: loading, its two values follow the
// sliders rather than what they were given.

void WindInTreesPage::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate)
    {
        // Done before the base call, which exchanges the fields with the controls. With the slider
        // at 30 the strength field becomes 1, whatever it held before.
        SetFieldOf(*this, IDC_WIND_STRENGTH,
                   WindSliderToValue(FieldOf(*this, IDC_WIND_STRENGTH_SLIDER)));
        SetFieldOf(*this, IDC_WIND_VOLATILITY,
                   WindSliderToValue(FieldOf(*this, IDC_WIND_VOLATILITY_SLIDER)));
    }
    TablePEPage::DoDataExchange(dx);
}

void WindInTreesPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    // Reads the moved slider into its field, then writes back, which recomputes the number beside
    // it. If the reading fails nothing is written back, so the text the user typed stays.
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

// ---- WindInTreesHandler ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WindInTreesHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeDeleteChild)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

PEPage* WindInTreesHandler::get_editor(CWnd* parent)
{
    return WindInTreesPage::Make(parent);
}

unsigned WindInTreesHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

void WindInTreesHandler::set_object(GObject* object)
{
    // An object that is no wind clears the node, so the other methods need only test for null.
    GEditorHandler::set_object(g_cast<WindManager>(object) ? object : nullptr);
}

void WindInTreesHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The wizard node comes first and is there even without a wind, so the node of the first
    // oscillation is not child 0.
    children.insert(new WindWizardHandler);
    if (auto* wind = g_cast<WindManager>(get_object()))
        CollectDeformerNodes(children, wind->oscillations);
}

bool WindInTreesHandler::parameters_changed(WindInTreesPage* page, WindManager* wind)
{
    if (!page || !wind)
        return false;
    const double azimuth = WindAzimuthStored(FieldOf(*page, IDC_WIND_AZIMUTH));
    const double strength = WindSliderToValue(FieldOf(*page, IDC_WIND_STRENGTH_SLIDER));
    // The page shows the inverse of the stored volatility: slider 60 reads 420 / 120 = 3.5 and is
    // stored as about 0.286.
    const double volatility = 1.0 / WindSliderToValue(FieldOf(*page, IDC_WIND_VOLATILITY_SLIDER));
    // The time scale is copied unchanged and compared exactly. The other three pass through
    // conversions, whose rounding must not count as an edit.
    return wind->time_scale != FieldOf(*page, IDC_WIND_TIME_SCALE) ||
           std::fabs(wind->azimuth - azimuth) > kWindTolerance ||
           std::fabs(wind->amplitude - strength) > kWindTolerance ||
           std::fabs(wind->volatility - volatility) > kWindTolerance;
}

int WindInTreesHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<WindInTreesPage*>(&base);
    auto* wind = g_cast<WindManager>(get_object());
    if (!page || !wind || !GEditorHandler::get_data(base))
        return 0;
    // The comparison needs the old values, so it comes before the assignments below; after them
    // nothing would ever differ.
    if (parameters_changed(page, wind))
        invalidate_edited_plant(this);
    wind->time_scale = FieldOf(*page, IDC_WIND_TIME_SCALE);
    wind->azimuth = WindAzimuthStored(FieldOf(*page, IDC_WIND_AZIMUTH));
    // Strength and volatility are taken from the sliders, not from the number fields beside them.
    wind->amplitude = WindSliderToValue(FieldOf(*page, IDC_WIND_STRENGTH_SLIDER));
    wind->volatility = 1.0 / WindSliderToValue(FieldOf(*page, IDC_WIND_VOLATILITY_SLIDER));
    return 1;
}

void WindInTreesHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<WindInTreesPage*>(&base);
    auto* wind = g_cast<WindManager>(get_object());
    if (!page || !wind)
        return;
    SetFieldOf(*page, IDC_WIND_TIME_SCALE, wind->time_scale);
    SetFieldOf(*page, IDC_WIND_AZIMUTH, WindAzimuthShown(wind->azimuth));
    // Slider positions are whole numbers. The default strength of 1 falls exactly on 30 and so
    // survives the round trip.
    SetFieldOf(*page, IDC_WIND_STRENGTH_SLIDER, std::round(WindValueToSlider(wind->amplitude)));
    SetFieldOf(*page, IDC_WIND_STRENGTH, wind->amplitude);
    const double inverse = WindInverse(wind->volatility);
    SetFieldOf(*page, IDC_WIND_VOLATILITY_SLIDER, std::round(WindValueToSlider(inverse)));
    SetFieldOf(*page, IDC_WIND_VOLATILITY, inverse);
    GEditorHandler::set_data(base);
}

void WindInTreesHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<WindInTreesPage*>(&base);
    auto* wind = g_cast<WindManager>(get_object());
    if (!page || !wind)
        return;
    PairField(*page, IDC_WIND_STRENGTH, wind->amplitude_track());
    PairField(*page, IDC_WIND_TIME_SCALE, wind->time_scale_track());
    PairField(*page, IDC_WIND_AZIMUTH, wind->azimuth_track());
    PairField(*page, IDC_WIND_VOLATILITY, wind->volatility_track());
}

void WindInTreesHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* wind = g_cast<WindManager>(get_object());
    if (!wind || !tracks)
        return;
    const RGB_Color curve = GCurveEditor::getDColor();
    tracks->append(new TrackServiceItem(&wind->amplitude_track(),
                                        new DoubleTrackDivider(0.0, kWindLargestValue, 1.0, 0.0),
                                        NatureLabel({IDS_CURVE_STRENGTH}), curve));
    tracks->append(new TrackServiceItem(&wind->azimuth_track(), new AzimuthTrackDivider,
                                        NatureLabel({IDS_CURVE_AZIMUTH}), curve));
    // The amplitude's curve stops at 0 and 10000, whereas the time scale may run backwards.
    tracks->append(new TrackServiceItem(
        &wind->time_scale_track(),
        new DoubleTrackDivider(-kWindLargestFloat, kWindLargestFloat, 1.0, 0.0),
        NatureLabel({IDS_CURVE_TIME, IDS_CURVE_SCALE}), curve));
}

int WindInTreesHandler::turn_off(int query)
{
    auto* wind = g_cast<WindManager>(get_object());
    if (!wind)
        return GEditorHandler::turn_off(query);
    // A query of 1 only asks. Any other value flips the switch first, and the result describes the
    // new state: a wind that was on is now off and 1 is returned.
    if (query != 1)
        wind->on = wind->on ? 0 : 1;
    return wind->on ? 0 : 1;
}

int WindInTreesHandler::check_before_update(PE_Extension* extension)
{
    // A null extension fails the cast too and gives 1.
    return dynamic_cast<Viewport_PE_Extension*>(extension) ? 0 : 1;
}

void WindInTreesHandler::OnUpdatePeDeleteChild(CCmdUI* ui)
{
    auto* wind = g_cast<WindManager>(get_object());
    ui->Enable(wind && !wind->oscillations.isEmpty());
}

void WindInTreesHandler::OnPeInsert()
{
    // A wind's list takes only oscillations, so other kinds of deformers are not offered here.
    AddPickedDeformers<OscillationsDeformer>(
        *this,
        OfferedDeformers(OscillationsDeformer::gMetaClass_, {&OscillationsDeformer::gMetaClass_}),
        &ListOfWindNode);
}

void WindInTreesHandler::OnPeDeleteChild()
{
    DeleteCurrentDeformer<OscillationsDeformer>(*this, ListOfWindNode(*this));
}

CellTree* WindInTreesHandler::PreviewPlant()
{
    return WindPreviewSlot().get();
}

void WindInTreesHandler::ReleasePreview()
{
    // The player goes first, because it advances the local time of the wind copy held by the plant
    // about to be freed.
    StopWindPreview();
    // The preview window frees the plant it shows; one it no longer shows
    // is freed here.
    if (RemoveFromPreview(WindPreviewSlot().get()))
        return;
    if (CellTree* plant = WindPreviewSlot().get())
        plant->condemn();
    WindPreviewSlot() = nullptr;
}

void WindInTreesHandler::OnPePreview()
{
    GProjection* window = GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    auto* wind = g_cast<WindManager>(get_object());
    if (!port || !wind)
        return;
    // There is one slot for the preview plant, so the old plant leaves before a new one is sought.
    // If no plant is found below, the preview stays without one.
    ReleasePreview();
    WindWizardHandler* wizard = nullptr;
    // Finding the plant is the wizard's work, as it climbs from its own parents. The node is
    // sought by type, so its position among the children does not matter.
    if (GEditorHandlerCollection* children = get_subnodes())
        for (long i = children->getCount() - 1; i >= 0 && !wizard; --i)
            wizard = dynamic_cast<WindWizardHandler*>(children->at(i));
    TreeContents* contents = nullptr;
    CellTree* plant = wizard ? wizard->get_plant(contents) : nullptr;
    CellTree* preview = plant ? wind->get_preview_plant_for(plant) : nullptr;
    if (!preview)
        return;
    // The preview sways in a copy of the edited wind, never in the wind.
    CellDeformers* deformers = preview->get_deformers();
    // Runs backwards because at_remove shifts the later elements down. Each old wind leaves the
    // list before it is destroyed, so the list never holds a dead pointer.
    for (long i = deformers->getCount() - 1; i >= 0; --i)
        if (CellDeformer* old = deformers->at(i); g_cast<WindManager>(old))
        {
            deformers->at_remove(i);
            GStreamable::destroy(old);
        }
    auto* copy = g_cast<WindManager>(wind->clone(true));
    if (copy)
        deformers->insert(copy);
    preview->draw_with_trajectory(false);
    preview->isForPreview(1);
    WindPreviewSlot() = preview;
    G3D_ObjectListToRender list;
    list.insert(preview);
    port->set_rendering_list(list);
    port->set_renderer_type(RendererType::SoftwarePixel);
    window->BringWindowToTop();
    port->look_at_object(preview, false, true);
    // The player animates the copy and keeps the edited wind only as its source, by which the
    // guard recognises it. If cloning failed the plant is still shown, but without motion.
    if (copy)
        (new WindPreviewPlayer(copy, wind, window))->start();
}

// ---- WindPreviewPlayer -------------------------------------------------------------------------

WindPreviewPlayer::WindPreviewPlayer(WindManager* wind, const WindManager* source,
                                     GProjection* preview)
    : CAnimatedPreviewPlayer(wind ? &wind->local_time : nullptr, preview), m_wind(wind),
      m_source(source)
{
}

WindPreviewPlayer::~WindPreviewPlayer() = default;

bool WindPreviewPlayer::conditions_valid()
{
    // The wind is the preview plant's, which lives until the run has
    // stopped.
    return m_wind && CAnimatedPreviewPlayer::conditions_valid();
}

bool WindPreviewPlayer::initialize()
{
    // The player advances the wind's local_time, so the wind must be told to follow that clock
    // before the run begins; finalize switches it back.
    if (m_wind)
        m_wind->use_local_time(1);
    return CAnimatedPreviewPlayer::initialize();
}

void WindPreviewPlayer::finalize()
{
    if (m_wind)
        m_wind->use_local_time(0);
    CAnimatedPreviewPlayer::finalize();
}

// ---- WindWizardPage ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(WindWizardPage, TablePEPage)

BEGIN_MESSAGE_MAP(WindWizardPage, TablePEPage)
ON_BN_CLICKED(IDC_WIZARD_BUILD, OnBuild)
END_MESSAGE_MAP()

WindWizardPage::WindWizardPage(WindWizardHandler* handler, CWnd* parent)
    : TablePEPage(Table(), parent), m_handler(handler)
{
}

PageTable& WindWizardPage::Table()
{
    static PageTable t = kWindWizardTable;
    return t;
}

BOOL WindWizardPage::OnInitDialog()
{
    // The list is filled by its messages: the window object is a plain one.
    for (const char* name : WindWizardHandler::kStyleNames)
        SendDlgItemMessage(IDC_WIZARD_STYLE, CB_ADDSTRING, 0, LPARAM(name));
    return TablePEPage::OnInitDialog();
}

void WindWizardPage::OnBuild()
{
    // get_data comes first because it moves the chosen style and the keep option into the handler,
    // where build_animation reads them. Refused input builds nothing.
    if (m_handler && m_handler->get_data(*this))
        m_handler->build_animation();
}

// ---- WindWizardHandler -------------------------------------------------------------------------

PEPage* WindWizardHandler::get_editor(CWnd* parent)
{
    auto* page = new WindWizardPage(this, parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void WindWizardHandler::set_object(GObject* object)
{
    ShaderPropertyEditorHandler::set_object(g_cast<WindManager>(object) ? object : nullptr);
}

void WindWizardHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<WindWizardPage*>(&base);
    auto* wind = g_cast<WindManager>(get_object());
    if (!page || !wind)
        return;
    // The style is taken from the wind on each load, so a choice that was never built is
    // forgotten. The keep option lives only in this node.
    m_style = wind->wind_type;
    SetFieldOf(*page, IDC_WIZARD_STYLE, m_style);
    SetFieldOf(*page, IDC_WIZARD_KEEP_OLD_WIND, m_keepOld ? 1 : 0);
    SetFieldOf(*page, IDC_WIZARD_ANIMATE_ROOTS, wind->to_roots ? 1 : 0);
    LoadTablePage(*this, *page);
}

int WindWizardHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<WindWizardPage*>(&base);
    auto* wind = g_cast<WindManager>(get_object());
    if (!page || !wind || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    const int style = int(FieldOf(*page, IDC_WIZARD_STYLE));
    const bool roots = FieldOf(*page, IDC_WIZARD_ANIMATE_ROOTS) != 0;
    if (style != m_style || roots != (wind->to_roots != 0))
        invalidate_edited_plant(this);
    // The style is held here and not written to the wind; it takes effect when the animation is
    // built. The roots option goes into the wind at once.
    m_style = style;
    m_keepOld = FieldOf(*page, IDC_WIZARD_KEEP_OLD_WIND) != 0;
    wind->to_roots = roots ? 1 : 0;
    return 1;
}

GCollection* WindWizardHandler::deformer_list()
{
    // Works only where the wind node hangs directly under a deformer list node; anywhere else the
    // result is null and the wizard builds nothing.
    auto* windNode = dynamic_cast<WindInTreesHandler*>(get_parent());
    auto* listNode =
        windNode ? dynamic_cast<DeformersListHandler*>(windNode->get_parent()) : nullptr;
    return listNode ? DeformerList(listNode->get_object()) : nullptr;
}

CellTree* WindWizardHandler::get_plant(TreeContents*& contents)
{
    contents = nullptr;
    // The nearest usable node above wins. A plant node gives its own plant; a contents node gives
    // the plant of its first location, taken from the seedling cache. A node that yields none is
    // passed over and the climb goes on.
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
    {
        if (dynamic_cast<PlantHandler*>(up))
            if (auto* plant = g_cast<Plant>(up->get_object()))
                return plant;
        if (!dynamic_cast<TreeContentsEditorHandler*>(up))
            continue;
        auto* trees = g_cast<TreeContents>(up->get_object());
        if (!trees)
            continue;
        // Set before a plant is found, so it can be non-null while the result is null. Callers
        // must test the plant, not the contents.
        contents = trees;
        LocationsList* places = trees->get_locations();
        GObjectPlace* first = places && places->getCount() > 0 ? places->at(0) : nullptr;
        if (auto* plant =
                first ? g_cast<Plant>(ObjectSeedling::Cache.get(*first, trees, true, 0)) : nullptr)
            return plant;
    }
    return nullptr;
}

WindManager* WindWizardHandler::clear_wind()
{
    auto* wind = g_cast<WindManager>(get_object());
    GCollection* list = deformer_list();
    if (!wind || !list)
        return nullptr;
    ClearWindOf(*wind, *list, m_keepOld);
    return wind;
}

void WindWizardHandler::build_animation()
{
    // The plant first: without one nothing is cleared.
    TreeContents* contents = nullptr;
    CellTree* plant = get_plant(contents);
    auto* wind = g_cast<WindManager>(get_object());
    GCollection* list = deformer_list();
    if (!plant || !wind || !list)
        return;
    auto* step = new WindWizardCommand(*wind, *list, *plant, m_style, m_keepOld, contents);
    // The command may lead to this node being destroyed, so it is watched across Do.
    TGPointer<GEditorHandler> self(this);
    step->Do();
    if (!self.get())
        return;
    invalidate_edited_plant(this);
    // The build replaces the wind's oscillations and may add a copy to the list above, so the
    // whole editor is reset rather than this subtree. Nothing touches the node after that.
    if (PropertiesEditor* editor = PropertiesEditor::find_owner_for(this))
        editor->reset_object();
}

// ---- WindWizardCommand -------------------------------------------------------------------------

WindWizardCommand::WindWizardCommand(WindManager& wind, GCollection& list, CellTree& plant,
                                     int style, bool keepOld, TreeContents* contents)
    : m_wind(&wind), m_list(&list), m_plant(&plant), m_contents(contents), m_style(style),
      m_keepOld(keepOld)
{
    set_mask(AddRemovePropertyCommand::kUpdateMask);
}

WindWizardCommand::~WindWizardCommand() = default;

GCollection* WindWizardCommand::live_list() const
{
    CellTree* plant = m_plant.get();
    TreeContents* contents = m_contents.get();
    // The list is remembered by address only. It counts as alive when the plant or the contents,
    // both watched for destruction, still has it as its deformers; until then the address is
    // compared and not followed.
    const bool held = (plant && plant->get_deformers() == m_list) ||
                      (contents && contents->get_deformers() == m_list);
    return held ? m_list : nullptr;
}

bool WindWizardCommand::build()
{
    WindManager* wind = m_wind.get();
    CellTree* plant = m_plant.get();
    GCollection* list = live_list();
    if (!wind || !plant || !list)
        return false;
    m_copy = ClearWindOf(*wind, *list, m_keepOld);
    // Whether an animation came out is only recorded. The wind has already been cleared at this
    // point, so the step counts as done and can be undone either way.
    m_built = wind->build_animation(plant, m_style) != 0;
    return true;
}

bool WindWizardCommand::execute_command()
{
    if (WindManager* wind = m_wind.get())
        m_before = WindBytes(*wind);
    return build();
}

bool WindWizardCommand::Undo()
{
    WindManager* wind = m_wind.get();
    CellTree* plant = m_plant.get();
    if (!wind || !plant)
        return false;
    GCollection* list = live_list();
    // The copy may have left the list since the build; then it is not this command's to destroy
    // and is only forgotten.
    if (list && m_copy && list->contains(m_copy))
    {
        list->remove(m_copy);
        GStreamable::destroy(static_cast<GStreamable*>(m_copy));
    }
    m_copy = nullptr;
    // The saved bytes are kept after reading, so undo and redo can alternate any number of times.
    impstream in(m_before.data(), long(m_before.size()));
    wind->read(in);
    return GeneralCommand::Undo();
}

bool WindWizardCommand::Redo()
{
    // Clears and builds anew, which also makes a fresh disabled copy for the next Undo to remove.
    const bool redone = build();
    // The base call stands first so that it runs even when the build failed; the result is true
    // only if both succeeded.
    return GeneralCommand::Redo() && redone;
}

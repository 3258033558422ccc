/*
 * Connects plants, scattered plants and their wind to the editor's pages. A handler checks the
 * type of the object it is given, offers child pages, and moves values both ways: `set_data` fills
 * the page before calling the base, `get_data` lets the base run first and then writes the values
 * to the object. For a plant's parameters and seeds the values live in the shared engine, so these
 * calls take the lock, load the plant's block and check the holder before touching anything. Edits
 * there only mark the plant as waiting; the geometry changes when the build button runs
 * `PlantBuildPage::build_plant`. Wind values go straight to the modifier. The registrators at the
 * end tie each handler class to its object class.
 */
#include "plugins/Greenfetch/PlantPages.h"

#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantContents.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "animation/MovieController.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "app/object_nodes/nature/ObjectListHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "base/GString.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxdlg.h"
#include "plugins/Scatterer/ScattererPages.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

G_IMPLEMENT_META(PyPlantEditorHandler, ManipulatableColorObjectHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantParamHandler, GEditorHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantVariationHandler, GEditorHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantContentsHandler, ContentsEditorHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantArrayHandler, PyPlantContentsHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantClusterHandler, PyPlantContentsHandler, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantWindHandler, AbstractExtModifierHandler, &g_hGreenfetchModule)

namespace
{
// Made once at load time, as the page reads and writes its azimuth.
const double kPlantRadiansPerDegree = std::numbers::pi / 180.0;
// The inverse of the factor above: the wind stores radians and the page shows degrees, so a stored
// pi / 2 appears as 90 and goes back as about 1.5708.
const double kPlantDegreesPerRadian = 180.0 / std::numbers::pi;
// Frames a second of the cycle's display, and its hundredths.
constexpr double kPlantFramesPerSecond = 30.0;
constexpr double kPlantHundredths = 100.0;
// 2147483647, which a double holds exactly, so a value clamped to it as a double still fits when
// cast back to int32_t.
constexpr int32_t kPlantLargestSeed = std::numeric_limits<int32_t>::max();

/// Creates the page on its dialog of the module, or null.
template <class Page> Page* PlantPageOn(unsigned dialog, CWnd* parent)
{
    // The page comes back already created, so callers can use it at once. When the dialog cannot
    // be created the page is deleted here and callers must test for null.
    auto* page = new Page(parent);
    if (!page->Create(g_hGreenfetchModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// The engine's error record as a box's text.
GString PlantErrorText(const PlantError* error)
{
    GString text;
    if (!error)
        return text;
    text.format("%s: %s", error->type.c_str(), error->message.c_str());
    if (!error->file.empty())
    {
        GString where;
        where.format("\n%s, line %d", error->file.c_str(), int(error->line));
        text += where;
    }
    return text;
}

// Does nothing when there is no context manager.
void RedrawPlantViews()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(false);
}
} // namespace

// ---- the information dialog ----------------------------------------------------------------

PlantInfoDialog::PlantInfoDialog(CWnd* parent)
    : GDialog(g_hGreenfetchModule, IDD_PLANT_INFORMATION, parent)
{
}

// A plant whose last build failed keeps its old geometry but is not valid, so it shows three zeros
// rather than the counts of a shape that no longer matches its data.
void PlantInfoDialog::take_counts(const PyPlantObject* plant)
{
    const bool built = plant && plant->geometry() && plant->is_valid();
    bones = built ? plant->joint_count() : 0;
    faces = built ? plant->triangle_count() : 0;
    vertices = built ? plant->vertex_count() : 0;
}

// Modal, so the counts are taken once before the dialog opens. A null plant opens no dialog, which
// lets the pages pass theirs on untested.
void PlantInfoDialog::ShowFor(const PyPlantObject* plant, CWnd* parent)
{
    if (!plant)
        return;
    PlantInfoDialog dialog(parent);
    dialog.take_counts(plant);
    dialog.DoModal();
}

void PlantInfoDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_INFO_BONES, bones);
    DDX_Text(dx, IDC_INFO_FACES, faces);
    DDX_Text(dx, IDC_INFO_VERTICES, vertices);
}

// ---- the pages of a plant ------------------------------------------------------------------

PlantBuildPage::PlantBuildPage(unsigned dialog, unsigned buildId, CWnd* parent)
    : PEPage(dialog, parent), m_buildId(buildId)
{
}

// Called by the handlers right after the page is created. They pass the result of a cast, so null
// can arrive here, and the page's own uses of the plant allow for it.
void PlantBuildPage::set_plant(PyPlantObject* plant)
{
    m_plant = plant;
}

PyPlantObject* PlantBuildPage::plant() const
{
    return m_plant.get();
}

// The button is attached in both directions, but its state is set only when values go to the
// dialog. It follows the plant's own waiting flag and not the page's, so moving between the
// parameter and variation pages keeps a pending build visible.
void PlantBuildPage::exchange_button(CDataExchange* dx)
{
    DDX_Control(dx, int(m_buildId), m_build);
    if (!dx->m_bSaveAndValidate)
        m_build.EnableWindow(plant() && plant()->needs_build());
}

// Asks for consent, builds under the engine lock, stores the result and then reports. The steps
// before and after the lock are kept outside it because they may open a dialog, and no other
// thread should wait for the engine while a user reads one.
void PlantBuildPage::build_plant()
{
    PyPlantObject* p = plant();
    if (p && !p->script_allowed() && p->carries_script())
    {
        // A refusal returns before anything has changed: the flag, the button and the geometry
        // stay as they were, and the next click asks again.
        if (!ScriptConsent::Approve(p->carrier_label(), p->carrier_place(), p->carrier_text()))
            return;
        p->set_script_allowed(true);
    }
    // Remembered before the flag is cleared, so a failure can put back exactly what was there. A
    // plant that was not waiting does not start to wait because its build failed.
    const bool waiting = p && p->needs_build();
    if (p)
        p->set_needs_build(false);
    // The window may not exist yet, so the handle is tested before the button is touched.
    if (m_build.m_hWnd)
        m_build.EnableWindow(FALSE);
    if (!p)
        return;
    // Declared outside the block so that the text outlives the lock and can be shown after it is
    // released.
    GString failure;
    {
        // Held over build, save and error text together: otherwise another user of the engine
        // could load a different plant between them, and the saved block or the error would belong
        // to that one.
        greenfetch::EngineUse use;
        // The plant's own block, whatever the engine held before.
        p->build_plant();
        // Saving makes `m_valid` the engine's answer again, so a good build can still end invalid
        // here. That is why validity is tested a second time below, even when `failure` is empty.
        if (p->is_valid())
            p->save_plant_data();
        else
            failure = PlantErrorText(thePlantEngine()->getError());
    }
    // The cached box may describe the geometry from before the build; dropping it makes the next
    // request compute a new one.
    p->reset_box();
    if (failure.length() || !p->is_valid())
    {
        // The plant keeps its geometry and still waits for a build.
        p->set_needs_build(waiting);
        if (m_build.m_hWnd)
            m_build.EnableWindow(waiting);
        MsgBox::message_box(failure.length() ? failure.c_str() : "", MsgBox::ErrorFlags);
    }
    // Reached after a failure too, once the message is closed. Only a refused consent or a page
    // without a plant returns earlier.
    RedrawPlantViews();
}

void PlantBuildPage::show_information()
{
    PlantInfoDialog::ShowFor(plant(), this);
}

// Each page has its own button identifiers, so each needs its own map, though both lead to the
// same two actions.
BEGIN_MESSAGE_MAP(PlantParamPage, PlantBuildPage)
ON_BN_CLICKED(IDC_PLANT_BUILD, OnBuild)
ON_BN_CLICKED(IDC_PLANT_INFO, OnInformation)
END_MESSAGE_MAP()

PlantParamPage::PlantParamPage(CWnd* parent)
    : PlantBuildPage(IDD_PLANT_PARAMETERS, IDC_PLANT_BUILD, parent)
{
}

// Only the controls are attached here. The parameter values pass through the list's `fill` and
// `apply`, called by `PyPlantParamHandler` while it holds the engine.
void PlantParamPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    exchange_button(dx);
    DDX_Control(dx, IDC_PLANT_PARAM_LIST, m_list);
}

BEGIN_MESSAGE_MAP(PlantVariationPage, PlantBuildPage)
ON_BN_CLICKED(IDC_VARIATION_BUILD, OnBuild)
ON_BN_CLICKED(IDC_VARIATION_INFO, OnInformation)
END_MESSAGE_MAP()

PlantVariationPage::PlantVariationPage(CWnd* parent)
    : PlantBuildPage(IDD_PLANT_VARIATIONS, IDC_VARIATION_BUILD, parent)
{
}

// Each number edit is attached before its limits are set, since the limits are given to the
// control object. The values are exchanged last, when all three controls are ready.
void PlantVariationPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    exchange_button(dx);
    DDX_Control(dx, IDC_VARIATION_SEED, m_variation);
    DDV_MinMaxNumEdit(dx, m_variation, 0, kMaxSeed);
    DDX_Control(dx, IDC_VARIATION_RANGE, m_range);
    DDV_MinMaxNumEdit(dx, m_range, 0, kMaxRange);
    DDX_Control(dx, IDC_VARIATION_GENERATION_SEED, m_generation);
    DDV_MinMaxNumEdit(dx, m_generation, 0, kMaxSeed);
    DDX_Double(dx, IDC_VARIATION_GENERATION_SEED, generation_seed);
    DDX_Double(dx, IDC_VARIATION_RANGE, range);
    DDX_Double(dx, IDC_VARIATION_SEED, variation_seed);
}

// ---- the wind page -------------------------------------------------------------------------

PlantWindPage::PlantWindPage(CWnd* parent) : PEPage(IDD_PLANT_WIND, parent) {}

// Attaches the controls, sets their limits and exchanges the values. An edit must be attached
// before its limits are set, and `show_cycle` must stay last because it uses the attached controls
// as well as the exchanged `cycle` and `cycle_period`.
void PlantWindPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_WIND_CYCLE_SECONDS, m_seconds);
    DDX_Control(dx, IDC_WIND_CYCLE, m_cycle);
    DDX_Control(dx, IDC_WIND_LEVEL_ONLY, m_levelOnly);
    DDX_Double(dx, IDC_WIND_BRANCH_LEVEL, branch_level);
    DDX_Double(dx, IDC_WIND_AZIMUTH, azimuth);
    DDX_Double(dx, IDC_WIND_MAIN_PERIOD, main_period);
    DDX_Double(dx, IDC_WIND_STRENGTH, strength);
    DDX_Control(dx, IDC_WIND_BRANCH_LEVEL, m_branchLevel);
    DDV_MinMaxNumEdit(dx, m_branchLevel, 0, kMaxBranchLevel);
    DDX_Control(dx, IDC_WIND_AZIMUTH, m_azimuth);
    DDV_MinMaxNumEdit(dx, m_azimuth, 0, GArrowEditCompanion::kMaxAzimuth);
    DDX_Control(dx, IDC_WIND_MAIN_PERIOD, m_mainPeriod);
    DDV_MinMaxNumEdit(dx, m_mainPeriod, kMinMainPeriod, kMaxMainPeriod);
    DDX_Control(dx, IDC_WIND_STRENGTH, m_strength);
    DDV_MinMaxNumEdit(dx, m_strength, 0, kMaxStrength);
    DDX_Check(dx, IDC_WIND_LEVEL_ONLY, level_only);
    DDX_Double(dx, IDC_WIND_SEED, seed);
    DDX_Control(dx, IDC_WIND_SEED, m_seed);
    DDV_MinMaxNumEdit(dx, m_seed, 0, kMaxSeed);
    DDX_Double(dx, IDC_WIND_CYCLE_PERIOD, cycle_period);
    DDX_Control(dx, IDC_WIND_CYCLE_PERIOD, m_cyclePeriod);
    DDV_MinMaxNumEdit(dx, m_cyclePeriod, kMinCyclePeriod, kMaxCyclePeriod);
    DDX_Check(dx, IDC_WIND_CYCLE, cycle);
    if (!dx->m_bSaveAndValidate)
        show_cycle(dx);
}

// Swaps the main period edit for the cycle's length in seconds. It runs only when values go to the
// dialog, so the seconds are for display and are never read back.
void PlantWindPage::show_cycle(CDataExchange* dx)
{
    const bool cycling = cycle != 0;
    m_mainPeriod.ShowWindow(cycling ? SW_HIDE : SW_SHOW);
    m_seconds.ShowWindow(cycling ? SW_SHOW : SW_HIDE);
    m_cyclePeriod.EnableWindow(cycling);
    if (!cycling)
        return;
    // Without a movie controller the time scale counts as 1.
    const MovieController* movie = MovieController::Get();
    const double scale = movie ? movie->getProcTimeScale() : 1.0;
    // Rounds to the nearest hundredth of a second. With a scale of 1, a period of 100 frames gives
    // 333.33 + 0.5, floored to 333 and shown as 3.33; 90 frames give 3.
    const double hundredths = std::floor(
        cycle_period.get() * scale * (1.0 / kPlantFramesPerSecond) * kPlantHundredths + 0.5);
    double seconds = hundredths * (1.0 / kPlantHundredths);
    DDX_Text(dx, IDC_WIND_CYCLE_SECONDS, seconds);
}

// ---- the plant's handlers ------------------------------------------------------------------

void PyPlantEditorHandler::set_object(GObject* object)
{
    ManipulatableColorObjectHandler::set_object(g_cast<PyPlantObject>(object));
}

// The materials page is added whether or not the plant is built, so materials can be edited before
// a first build. The parameter and variation pages depend on geometry.
void PyPlantEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* plant = g_cast<PyPlantObject>(get_object());
    if (!plant)
        return;
    ManipulatableColorObjectHandler::collect_subnodes(children);
    if (plant->geometry())
    {
        auto* parameters = new PyPlantParamHandler;
        parameters->set_object(plant);
        children.insert(parameters);
        auto* variations = new PyPlantVariationHandler;
        variations->set_object(plant);
        children.insert(variations);
    }
    auto* materials = new MaterialsTableEditorHandler;
    materials->set_object(plant->materials());
    children.insert(materials);
}

// An object of another type is stored as null, and `get_data` and `set_data` then leave at once.
void PyPlantParamHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<PyPlantObject>(object));
}

PEPage* PyPlantParamHandler::get_editor(CWnd* parent)
{
    auto* page = PlantPageOn<PlantParamPage>(IDD_PLANT_PARAMETERS, parent);
    if (page)
        page->set_plant(g_cast<PyPlantObject>(get_object()));
    return page;
}

// Answers 1 once the page's values are in the plant's block, and 0 when the object or page does
// not fit, the base declines or the engine cannot be given this plant.
int PyPlantParamHandler::get_data(PEPage& page)
{
    auto* plant = g_cast<PyPlantObject>(get_object());
    auto* values = dynamic_cast<PlantParamPage*>(&page);
    if (!plant || !values || !GEditorHandler::get_data(page))
        return 0;
    greenfetch::EngineUse use;
    plant->use_engine();
    // Asks who the engine holds after trying to load. If the block did not load, applying the list
    // would write this page's values into another plant's parameters.
    if (greenfetch::EngineUse::Holder() != plant)
        return 0;
    const bool changed = values->list().apply(thePlantEngine()->getParams());
    // The edit is the plant's at once, whatever the engine loads next.
    plant->save_plant_data();
    // The block is saved either way, but only a real change asks for a rebuild. The flag is never
    // cleared here, so an earlier pending edit survives a visit that changes nothing.
    if (changed)
        plant->set_needs_build(true);
    return 1;
}

void PyPlantParamHandler::set_data(PEPage& page)
{
    auto* plant = g_cast<PyPlantObject>(get_object());
    auto* values = dynamic_cast<PlantParamPage*>(&page);
    if (!plant || !values)
        return;
    {
        // The scope ends before the base call, so the engine is locked only while the parameters
        // are read.
        greenfetch::EngineUse use;
        plant->use_engine();
        // Null tells the list that there are no parameters to show, instead of listing those of
        // whatever plant the engine holds.
        values->list().fill(greenfetch::EngineUse::Holder() == plant ? thePlantEngine()->getParams()
                                                                     : nullptr);
    }
    GEditorHandler::set_data(page);
}

void PyPlantVariationHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<PyPlantObject>(object));
}

PEPage* PyPlantVariationHandler::get_editor(CWnd* parent)
{
    auto* page = PlantPageOn<PlantVariationPage>(IDD_PLANT_VARIATIONS, parent);
    if (page)
        page->set_plant(g_cast<PyPlantObject>(get_object()));
    return page;
}

// Works as the parameter page does, but compares the three values itself because no list reports a
// change.
int PyPlantVariationHandler::get_data(PEPage& page)
{
    auto* plant = g_cast<PyPlantObject>(get_object());
    auto* values = dynamic_cast<PlantVariationPage*>(&page);
    if (!plant || !values || !GEditorHandler::get_data(page))
        return 0;
    greenfetch::EngineUse use;
    plant->use_engine();
    if (greenfetch::EngineUse::Holder() != plant)
        return 0;
    IPlantEngine* engine = thePlantEngine();
    const bool same = double(engine->getGenerationSeed()) == values->generation_seed.get() &&
                      double(engine->getVariationSeed()) == values->variation_seed.get() &&
                      double(engine->getVariationRange()) == values->range.get();
    // Still a success: nothing needed storing, so the block is not rewritten and no build is
    // requested.
    if (same)
        return 1;
    engine->setGenerationSeed(int(values->generation_seed.get()));
    engine->setVariationSeed(int(values->variation_seed.get()));
    engine->setVariationRange(float(values->range.get()));
    // Must follow the setters and come before the lock is released, since the block is written
    // from the engine's current state.
    plant->save_plant_data();
    plant->set_needs_build(true);
    return 1;
}

void PyPlantVariationHandler::set_data(PEPage& page)
{
    auto* plant = g_cast<PyPlantObject>(get_object());
    auto* values = dynamic_cast<PlantVariationPage*>(&page);
    if (!plant || !values)
        return;
    {
        greenfetch::EngineUse use;
        plant->use_engine();
        // When the engine could not take this plant's block, the page keeps the values it already
        // had rather than another plant's seeds.
        if (greenfetch::EngineUse::Holder() == plant)
        {
            IPlantEngine* engine = thePlantEngine();
            values->generation_seed = double(engine->getGenerationSeed());
            values->range = double(engine->getVariationRange());
            values->variation_seed = double(engine->getVariationSeed());
        }
    }
    GEditorHandler::set_data(page);
}

// ---- scattered plants ----------------------------------------------------------------------

void PyPlantContentsHandler::set_object(GObject* object)
{
    // Cleared first, so an object of another type leaves the handler empty instead of still
    // editing the previous one.
    ContentsEditorHandler::set_object(nullptr);
    if (g_cast<PyPlantContents>(object))
        ContentsEditorHandler::set_object(object);
}

void PyPlantContentsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* contents = g_cast<PyPlantContents>(get_object());
    if (!contents)
        return;
    // Gives the child its object, if one is named, before it enters the collection.
    auto add = [&children](GEditorHandler* child, GObject* object)
    {
        if (object)
            child->set_object(object);
        children.insert(child);
    };
    add(new SizeDensityEditorHandler, nullptr);
    add(new RotationEditorHandler, nullptr);
    add(new DistributionEditorHandler, nullptr);
    // These two pages edit parts of the contents' parameters, so they get the address of that part
    // and not the contents.
    add(new PlacingConditionsEditorHandler, &contents->parameters().m_placing);
    add(new DistribCondEditorHandler, &contents->parameters().m_distrib);
    add(new CastShadowEditorHandler, nullptr);
    add(new ObjectListEditorHandler, nullptr);
    if (contents->nSamples() > 0 && contents->common_materials())
        add(new MaterialsTableEditorHandler, contents->common_materials());
    // The wind is a member of the contents, passed by address, so this page edits the same wind
    // the contents use.
    add(new PyPlantWindHandler, &contents->wind());
}

void PyPlantArrayHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Tested here as well as in the base: otherwise the page inserted below would appear alone for
    // a handler without an object.
    if (!get_object())
        return;
    children.insert(new ScattererHandler);
    PyPlantContentsHandler::collect_subnodes(children);
}

// Same order and same test as for the array, with the clusters page in front.
void PyPlantClusterHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (!get_object())
        return;
    children.insert(new ObjectsClustersHandler);
    PyPlantContentsHandler::collect_subnodes(children);
}

// ---- the wind ------------------------------------------------------------------------------

void PyPlantWindHandler::set_object(GObject* object)
{
    // Unlike the contents handler, this one ignores an unsuitable object and keeps the wind it
    // had.
    if (auto* wind = g_cast<PyPlantWind>(object))
        AbstractExtModifierHandler::set_object(wind);
}

// The page is not told which wind it shows; values reach it only through `set_data` and leave
// through `get_data`.
PEPage* PyPlantWindHandler::get_editor(CWnd* parent)
{
    return PlantPageOn<PlantWindPage>(IDD_PLANT_WIND, parent);
}

int PyPlantWindHandler::get_data(PEPage& page)
{
    auto* wind = g_cast<PyPlantWind>(get_object());
    auto* values = dynamic_cast<PlantWindPage*>(&page);
    if (!wind || !values || !GEditorHandler::get_data(page))
        return 0;
    // Values typed as doubles are cut to whole numbers for the level, the cycle period and the
    // seed.
    wind->set_branch_level(int32_t(values->branch_level.get()));
    wind->set_cycle(values->cycle != 0, true);
    // While cycling, the main period's edit is hidden, so its value is not written and the wind's
    // own main period is left alone.
    if (values->cycle == 0)
        wind->set_main_period(values->main_period.get(), true);
    wind->set_cycle_period(int32_t(values->cycle_period.get()), true);
    wind->set_azimuth(values->azimuth.get() * kPlantRadiansPerDegree);
    wind->set_strength(values->strength.get());
    // The field takes up to 1e10, more than the seed holds: the largest seed.
    wind->set_seed(int32_t(std::min(values->seed.get(), double(kPlantLargestSeed))));
    wind->set_level_only(values->level_only != 0);
    return 1;
}

void PyPlantWindHandler::set_data(PEPage& page)
{
    auto* wind = g_cast<PyPlantWind>(get_object());
    if (auto* values = dynamic_cast<PlantWindPage*>(&page); wind && values)
    {
        values->branch_level = double(wind->branch_level());
        values->azimuth = wind->azimuth() * kPlantDegreesPerRadian;
        values->cycle = wind->cycle() ? 1 : 0;
        values->main_period = wind->main_period();
        values->cycle_period = double(wind->cycle_period());
        values->strength = wind->strength();
        values->seed = double(wind->seed());
        values->level_only = wind->level_only() ? 1 : 0;
    }
    GEditorHandler::set_data(page);
}

// Pairs the strength edit with its track, the one value of this page that is animated here.
void PyPlantWindHandler::map_controls_to_tracks(PEPage& page)
{
    auto* wind = g_cast<PyPlantWind>(get_object());
    if (auto* values = dynamic_cast<PlantWindPage*>(&page); wind && values)
        page.wnd_track_pair(values->strength_edit(), wind->wind_strength_track());
}

// Offers the strength curve to the track editor, limited to the range from `kStrengthCurveMin` to
// `kStrengthCurveMax`. It is the same track the strength edit is paired with.
void PyPlantWindHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* wind = g_cast<PyPlantWind>(get_object());
    if (!tracks || !wind)
        return;
    tracks->append(new TrackServiceItem(
        &wind->wind_strength_track(),
        new DoubleTrackDivider(kStrengthCurveMin, kStrengthCurveMax, 1.0, 0.0),
        GString(g_hGreenfetchModule, IDS_PLANT_WIND_STRENGTH), GCurveEditor::getDColor()));
}

// Restores the rest pose before the base call, while the wind still reports whether it was
// enabled. This applies only to mode 0 and to a wind owned by a single plant; the wind of
// scattered contents goes straight to the base.
int PyPlantWindHandler::turn_off(int mode)
{
    auto* wind = g_cast<PyPlantWind>(get_object());
    if (wind && mode == 0 && wind->isEnable() && g_cast<PyPlantObject>(wind->get_owner()))
        wind->restore_rest_pose();
    return AbstractExtModifierHandler::turn_off(mode);
}

namespace
{
// These objects work through their constructors when the module is loaded, so nothing refers to
// them by name. Array and cluster contents are registered with their own handlers, which is how
// each gets its extra first page.
const GEditorRegistrator gPlantEditor(&PyPlantEditorHandler::gMetaClass_,
                                      &PyPlantObject::gMetaClass_);
const GEditorRegistrator gPlantContentsEditor(&PyPlantContentsHandler::gMetaClass_,
                                              &PyPlantContents::gMetaClass_);
const GEditorRegistrator gPlantArrayEditor(&PyPlantArrayHandler::gMetaClass_,
                                           &PyPlantArrayContents::gMetaClass_);
const GEditorRegistrator gPlantClusterEditor(&PyPlantClusterHandler::gMetaClass_,
                                             &PyPlantClusterContents::gMetaClass_);
const GEditorRegistrator gPlantWindEditor(&PyPlantWindHandler::gMetaClass_,
                                          &PyPlantWind::gMetaClass_);
} // namespace

/*
 * Connects the wake trace, its foam and mesh area, and the floating object with its extra
 * animations to their property pages. A handler's get_editor creates the page, set_data copies the
 * object's values into the page's fields before calling the base class, and get_data calls the
 * base class first and then writes the fields back. DoDataExchange moves values between those
 * fields and the controls, while the pages' message handlers refresh dependent controls between
 * exchanges. Child handlers made in collect_subnodes edit the same object as their parent. Two
 * static registrators at the end tie the parent handlers to their object classes.
 */
#include "plugins/Vevuz/ModifierPages.h"

#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"

#include <cmath>
#include <numbers>

using namespace RiverPageText;

G_IMPLEMENT_META(WakeTraceOnRiverHandler, AbstractExtModifierHandler, &g_hVevuzModule)
G_IMPLEMENT_META(WakeFoamHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SelectAreaOnMeshHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SwimmingObjectHandler, AbstractExtModifierHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SwimmingExtraAnimationsHandler, GEditorHandler, &g_hVevuzModule)

namespace
{
// These numbers must match the dialog templates in the module's resources, as must the control and
// string ids below.
enum ModifierPageId : unsigned
{
    IDD_WAKE_TRACE = 14369,
    IDD_FOAM_REGION = 14377,
    IDD_SELECT_AREA = 14374,
    IDD_SWIMMING = 14368,
    IDD_EXTRA_ANIMATIONS = 14371,
};
enum ModifierPageControl : int
{
    IDC_WAKE_AMPLITUDE = 1099,
    IDC_WAKE_SPACING = 1100,
    IDC_WAKE_PERIOD = 1101,
    IDC_WAKE_SPEED = 1102,
    IDC_WAKE_FLOW = 1103,
    IDC_WAKE_GENERATION = 1104,
    IDC_WAKE_SELECT = 1106,
    IDC_WAKE_BOAT = 1107,
    IDC_WAKE_IGNORE_FLOW = 1109,
    IDC_WAKE_AUTO = 1154,
    IDC_WAKE_EVERY_NTH = 1251,
    IDC_FOAM_LENGTH = 1151,
    IDC_FOAM_WIDTH = 1152,
    IDC_FOAM_ENABLED = 1153,
    IDC_AREA_LIST = 1135,
    IDC_AREA_MULTIPLIER = 1136,
    IDC_AREA_STEP = 1137,
    IDC_SWIM_LEVEL = 1009,
    IDC_SWIM_SPEED = 1098,
    IDC_SWIM_FROM = 1126,
    IDC_SWIM_TO = 1127,
    IDC_SWIM_ASSIGN = 1096,
    IDC_ANIM_VERTICAL = 1088,
    IDC_ANIM_ALONG = 1089,
    IDC_ANIM_CONSTANT = 1090,
    IDC_ANIM_UNIFORM = 1110,
    IDC_ANIM_ROLLING = 1092,
    IDC_ANIM_PITCHING = 1094,
    IDC_ANIM_PERIOD = 1095,
    IDC_ANIM_ROTATION = 1111,
};
enum ModifierPageString : unsigned
{
    IDS_TRACK_WATER_LEVEL = 66,
    IDS_TRACK_FROM = 67,
    IDS_TRACK_TO = 68,
    IDS_TRACK_ROLLING = 69,
    IDS_TRACK_PITCHING = 70,
    IDS_TRACK_SWAYING = 71,
};

// Spacing and speed share a lower limit above zero, since the period shown on the page is spacing
// divided by speed.
constexpr double kLeastWake = 0.01, kMostWake = 10000;
constexpr double kMostGeneration = 10000, kLeastEveryNth = 1, kMostEveryNth = 10;
constexpr double kLeastFoam = 0.01, kMostFoam = 100000;
constexpr double kLeastMultiplier = 1, kMostMultiplier = 10;
// These are degrees, the unit of the page; the floating object keeps its angles in radians.
constexpr double kMostRolling = 180, kMostPitching = 90, kMostRotation = 90;

// Attaches the box to its control and exchanges its state as an int, so the page can use both the
// control object and the value.
void CheckExchange(CDataExchange* dx, int id, GCheckBoxCtrl& box, int& value)
{
    DDX_Control(dx, id, box);
    DDX_Check(dx, id, value);
}

CString LabelOf(G3D_Object* object)
{
    return CString(object ? object->get_label() : "");
}

// The item and its divider are heap objects handed on to the collection; nothing here frees them.
// The track is passed by address and must outlive the item.
void AddTrack(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
              unsigned name)
{
    tracks->append(new TrackServiceItem(&track, divider, GString(g_hVevuzModule, name),
                                        GCurveEditor::getDColor()));
}
} // namespace

// --- the wake's page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WakeTracePage, PEPage)
ON_EN_CHANGE(IDC_WAKE_SPACING, OnSpacingOrSpeedChanged)
ON_EN_CHANGE(IDC_WAKE_SPEED, OnSpacingOrSpeedChanged)
ON_BN_CLICKED(IDC_WAKE_SELECT, OnSelectObject)
ON_BN_CLICKED(IDC_WAKE_AUTO, OnAutoTuning)
END_MESSAGE_MAP()

WakeTracePage::WakeTracePage(CWnd* parent) : PEPage(IDD_WAKE_TRACE, parent) {}

void WakeTracePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_WAKE_AMPLITUDE, m_amplitude, amplitude, kLeastWake, kMostWake);
    NumberExchange(dx, IDC_WAKE_SPACING, m_spacing, spacing, kLeastWake, kMostWake);
    NumberExchange(dx, IDC_WAKE_SPEED, m_speed, speed, kLeastWake, kMostWake);
    // The period and the flow speed are for information: they have no limits here, and the
    // handler's get_data does not write them to the wake.
    DDX_Double(dx, IDC_WAKE_PERIOD, period);
    DDX_Double(dx, IDC_WAKE_FLOW, flow);
    NumberExchange(dx, IDC_WAKE_GENERATION, m_generation, generation, 0, kMostGeneration);
    NumberExchange(dx, IDC_WAKE_EVERY_NTH, m_everyNth, every_nth, kLeastEveryNth, kMostEveryNth);
    CheckExchange(dx, IDC_WAKE_IGNORE_FLOW, m_ignoreFlow, ignore_flow);
    // Only the label goes through the exchange. The boat itself travels in page->boat, which
    // set_data fills and get_data passes to the wake.
    DDX_Text(dx, IDC_WAKE_BOAT, boat_label);
}

// Works on the text being typed rather than on the fields, which change only at an exchange.
// Spacing 3 and speed 2 show a period of 1.5. While either text is not a number, or the speed is
// below kLeastSpeed, the last period stays on display.
void WakeTracePage::OnSpacingOrSpeedChanged()
{
    double s = 0, v = 0;
    if (TypedNumber(*this, IDC_WAKE_SPACING, s) && TypedNumber(*this, IDC_WAKE_SPEED, v) &&
        v >= kLeastSpeed)
        ShowTwoDecimals(*this, IDC_WAKE_PERIOD, s / v);
}

void WakeTracePage::OnSelectObject()
{
    ContextManager* manager = ContextManager::Get();
    if (!wake || !manager)
        return;
    // The context has to be activated first, because the wake is then handed to whichever context
    // is current. If that is not a BoatSelectionContext, the cast fails and nothing is handed
    // over.
    manager->activate_context(GString("BoatSelectionContext"), true);
    if (auto* c = dynamic_cast<BoatSelectionContext*>(ContextManager::GetCurrentContext()))
        c->wake = wake;
}

// Asks the wake for tuned values, shows them in the three edits and then applies them to the wake
// through a command. When wizard returns false, neither the edits nor the wake are touched.
void WakeTracePage::OnAutoTuning()
{
    double newSpacing = 0, newSpeed = 0;
    int n = 0;
    if (!wake || !wake->wizard(newSpacing, newSpeed, n))
        return;
    if (CWnd* edit = GetDlgItem(IDC_WAKE_SPACING))
        GNumEdit::set_double(*edit, newSpacing);
    if (CWnd* edit = GetDlgItem(IDC_WAKE_SPEED))
        GNumEdit::set_double(*edit, newSpeed);
    if (CWnd* edit = GetDlgItem(IDC_WAKE_GENERATION))
        GNumEdit::set_double(*edit, n);
    // The edits already show the new numbers, but these fields still hold those of the last
    // exchange, so they provide the command's old values.
    const double oldSpacing = spacing, oldSpeed = speed;
    // Truncated the same way as in get_data, so that whole numbers are compared: 4.9 counts as 4.
    const int oldPeriod = int(double(generation));
    // Tuning that changes nothing creates no command. Spacing and speed are compared with the same
    // small tolerance, the period exactly; a period going from 5 to 6 is enough to run the
    // command.
    if (std::fabs(newSpacing - oldSpacing) < kLeastSpeed &&
        std::fabs(newSpeed - oldSpeed) < kLeastSpeed && n == oldPeriod)
        return;
    // The command carries the old and the new set of values. What the page calls spacing is the
    // wave length here, and generation is the generation period. Nothing here touches the command
    // once it has been passed to Run.
    auto* command = new WakeWizardCommand;
    command->wake = wake;
    command->old_wave_speed = oldSpeed;
    command->old_wave_length = oldSpacing;
    command->old_generation_period = oldPeriod;
    command->new_wave_speed = newSpeed;
    command->new_wave_length = newSpacing;
    command->new_generation_period = n;
    AbstractCommand::Run(command);
}

FoamRegionPage::FoamRegionPage(CWnd* parent) : PEPage(IDD_FOAM_REGION, parent) {}

void FoamRegionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_FOAM_LENGTH, m_length, length, kLeastFoam, kMostFoam);
    NumberExchange(dx, IDC_FOAM_WIDTH, m_width, width, kLeastFoam, kMostFoam);
    CheckExchange(dx, IDC_FOAM_ENABLED, m_enabled, enabled);
}

// --- the area of a modifier --------------------------------------------------------------

BEGIN_MESSAGE_MAP(SelectAreaOnMeshPage, PEPage)
ON_EN_CHANGE(IDC_AREA_MULTIPLIER, OnMultiplierChanged)
END_MESSAGE_MAP()

SelectAreaOnMeshPage::SelectAreaOnMeshPage(CWnd* parent) : PEPage(IDD_SELECT_AREA, parent) {}

void SelectAreaOnMeshPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The list is only attached. Its entries and its selection bypass the exchange and are handled
    // directly by SelectAreaOnMeshHandler.
    DDX_Control(dx, IDC_AREA_LIST, areas);
    NumberExchange(dx, IDC_AREA_MULTIPLIER, m_multiplier, multiplier, kLeastMultiplier,
                   kMostMultiplier);
}

// Shows the mesh step that results from dividing the river's step by the factor: a river step of 6
// with factor 3 gives 2. A factor of 0 leaves the shown step as it was. river_step must be set
// before the call, and it is 0 when the modifier has no river.
void SelectAreaOnMeshPage::show_step(double factor)
{
    if (factor != 0)
        ShowTwoDecimals(*this, IDC_AREA_STEP, river_step / factor);
}

void SelectAreaOnMeshPage::OnMultiplierChanged()
{
    double factor = 0;
    if (TypedNumber(*this, IDC_AREA_MULTIPLIER, factor))
        show_step(factor);
}

// --- the floating object's pages ---------------------------------------------------------

BEGIN_MESSAGE_MAP(SwimmingInRiverPage, PEPage)
ON_BN_CLICKED(IDC_SWIM_ASSIGN, OnAssignInitialPosition)
END_MESSAGE_MAP()

SwimmingInRiverPage::SwimmingInRiverPage(CWnd* parent) : PEPage(IDD_SWIMMING, parent) {}

// Each range is symmetric about zero, so a negative speed coefficient and negative frame numbers
// are accepted.
void SwimmingInRiverPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_SWIM_LEVEL, m_level, level, -SwimmingObject::kMaxWaterLevel,
                   SwimmingObject::kMaxWaterLevel);
    NumberExchange(dx, IDC_SWIM_SPEED, m_speed, speed, -SwimmingObject::kMaxSpeedCoefficient,
                   SwimmingObject::kMaxSpeedCoefficient);
    NumberExchange(dx, IDC_SWIM_FROM, m_from, from, -SwimmingObject::kMaxFrame,
                   SwimmingObject::kMaxFrame);
    NumberExchange(dx, IDC_SWIM_TO, m_to, to, -SwimmingObject::kMaxFrame,
                   SwimmingObject::kMaxFrame);
}

// Places the object in the river again, but not while it is under way. With initial frame 10 and
// final frame 50, frames 11 to 50 are refused, while frame 10 itself and frames from 51 on are
// accepted. Without a movie controller the current frame counts as 0.
void SwimmingInRiverPage::OnAssignInitialPosition()
{
    SwimmingObject* swimming = object.get();
    if (!swimming)
        return;
    MovieController* movie = MovieController::Get();
    const long f = movie ? movie->getCurrentFrame() : 0;
    if (f > swimming->initial_frame && f <= swimming->final_frame)
        return;
    swimming->find_river();
}

BEGIN_MESSAGE_MAP(ExtraAnimationsPage, PEPage)
ON_BN_CLICKED(IDC_ANIM_VERTICAL, OnTypeChanged)
ON_BN_CLICKED(IDC_ANIM_ALONG, OnTypeChanged)
ON_BN_CLICKED(IDC_ANIM_CONSTANT, OnTypeChanged)
ON_BN_CLICKED(IDC_ANIM_UNIFORM, OnTypeChanged)
END_MESSAGE_MAP()

ExtraAnimationsPage::ExtraAnimationsPage(CWnd* parent) : PEPage(IDD_EXTRA_ANIMATIONS, parent) {}

void ExtraAnimationsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ANIM_VERTICAL, m_vertical);
    DDX_Control(dx, IDC_ANIM_ALONG, m_along);
    DDX_Control(dx, IDC_ANIM_CONSTANT, m_constant);
    DDX_Control(dx, IDC_ANIM_UNIFORM, m_uniform);
    // The type is the zero-based position of the checked button in the group that starts with the
    // vertical one. The buttons' order in the dialog must therefore follow the values of
    // animation_type, because get_data stores the position unchanged. Their ids need not be
    // consecutive.
    DDX_Radio(dx, IDC_ANIM_VERTICAL, type);
    NumberExchange(dx, IDC_ANIM_ROLLING, m_rolling, rolling, 0, kMostRolling);
    NumberExchange(dx, IDC_ANIM_PITCHING, m_pitching, pitching, 0, kMostPitching);
    NumberExchange(dx, IDC_ANIM_PERIOD, m_period, period, SwimmingObject::kMinSwayPeriod,
                   SwimmingObject::kMaxSwayPeriod);
    NumberExchange(dx, IDC_ANIM_ROTATION, m_rotation, rotation, -kMostRotation, kMostRotation);
    // Only needed when values go to the controls: DDX_Radio has just set the buttons, and
    // enable_by_type reads them. For this reason it has to come after the exchange of type.
    if (!dx->m_bSaveAndValidate)
        enable_by_type();
}

// Reads the buttons instead of type, which is out of date between a click and the next exchange.
// Rolling, pitching and period are available unless the vertical button is checked; rotation is
// available only with the uniform button.
void ExtraAnimationsPage::enable_by_type()
{
    const bool sways = IsDlgButtonChecked(IDC_ANIM_VERTICAL) == 0;
    for (int id : {IDC_ANIM_ROLLING, IDC_ANIM_PITCHING, IDC_ANIM_PERIOD})
        Enable(*this, id, sways);
    Enable(*this, IDC_ANIM_ROTATION, IsDlgButtonChecked(IDC_ANIM_UNIFORM) != 0);
}

void ExtraAnimationsPage::OnTypeChanged()
{
    enable_by_type();
}

// --- the wake's handlers -----------------------------------------------------------------

void WakeTraceOnRiverHandler::set_object(GObject* object)
{
    // An object of another class is ignored, and the handler keeps the one it had.
    if (g_cast<WakeTraceOnRiver>(object))
        AbstractExtModifierHandler::set_object(object);
}

PEPage* WakeTraceOnRiverHandler::get_editor(CWnd* parent)
{
    // PageOn may return null, hence the check. The wake is set at once because the page's two
    // buttons do nothing without it.
    auto* page = PageOn(new WakeTracePage(parent), IDD_WAKE_TRACE, parent);
    if (page)
        page->wake = g_cast<WakeTraceOnRiver>(get_object());
    return page;
}

void WakeTraceOnRiverHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<WakeTracePage*>(&base);
    auto* wake = g_cast<WakeTraceOnRiver>(get_object());
    // The cast of the page matters as much as that of the wake: the base reference could be a page
    // of another handler.
    if (!page || !wake)
        return;
    page->wake = wake;
    page->boat = wake->get_boat();
    page->boat_label = LabelOf(page->boat);
    page->ignore_flow = wake->get_ignore_flow();
    page->spacing = wake->get_wave_length();
    page->amplitude = wake->get_amplitude();
    page->speed = wake->get_wave_speed();
    page->generation = wake->get_generation_period();
    page->every_nth = wake->get_every_nth();
    // A wave speed of exactly 0 shows a period of 0 instead of dividing by it.
    page->period = wake->get_wave_speed() != 0
                       ? two_decimals(wake->get_wave_length() / wake->get_wave_speed())
                       : 0.0;
    page->flow = 0.0;
    // The river is asked for its speed only once the wake reports itself valid; otherwise the page
    // shows a flow of 0.
    if (wake->valid())
        page->flow = two_decimals(wake->get_river()->get_max_speed());
    GEditorHandler::set_data(base);
    // Automatic tuning is offered only when the wake has a boat. Like the other direct changes to
    // controls in these handlers, this follows the base call.
    Enable(*page, IDC_WAKE_AUTO, page->boat != nullptr);
}

int WakeTraceOnRiverHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<WakeTracePage*>(&base);
    auto* wake = g_cast<WakeTraceOnRiver>(get_object());
    // The base call must succeed before any setter runs, so a refused page leaves the wake as it
    // was.
    if (!page || !wake || !GEditorHandler::get_data(base))
        return 0;
    wake->set_boat(page->boat);
    wake->set_ignore_flow(page->ignore_flow);
    wake->set_wave_length(page->spacing);
    wake->set_amplitude(page->amplitude);
    wake->set_wave_speed(page->speed);
    // Both whole-number settings drop their fraction: 3.7 is stored as 3.
    wake->set_generation_period(int(double(page->generation)));
    wake->set_every_nth(int(double(page->every_nth)));
    return 1;
}

// Adds two child nodes that edit this same wake. Each child gets its object before it is inserted.
// The area handler accepts only a RiverSurfaceModifier, so it depends on the wake being one.
void WakeTraceOnRiverHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    GObject* wake = get_object();
    if (!wake)
        return;
    GEditorHandler* area = new SelectAreaOnMeshHandler;
    GEditorHandler* foam = new WakeFoamHandler;
    for (GEditorHandler* child : {area, foam})
    {
        child->set_object(wake);
        children.insert(child);
    }
}

void WakeFoamHandler::set_object(GObject* object)
{
    if (g_cast<WakeTraceOnRiver>(object))
        GEditorHandler::set_object(object);
}

PEPage* WakeFoamHandler::get_editor(CWnd* parent)
{
    return PageOn(new FoamRegionPage(parent), IDD_FOAM_REGION, parent);
}

void WakeFoamHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamRegionPage*>(&base);
    auto* wake = g_cast<WakeTraceOnRiver>(get_object());
    if (!page || !wake)
        return;
    page->length = wake->get_foam_reg_length();
    page->width = wake->get_foam_reg_width();
    page->enabled = wake->get_enable_foam();
    GEditorHandler::set_data(base);
}

int WakeFoamHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamRegionPage*>(&base);
    auto* wake = g_cast<WakeTraceOnRiver>(get_object());
    if (!page || !wake || !GEditorHandler::get_data(base))
        return 0;
    // Length, width and the enabled flag are passed in a single call, so the wake receives them
    // together.
    wake->set_foam_reg_parameters(page->length, page->width, page->enabled);
    return 1;
}

// --- the area of a modifier --------------------------------------------------------------

void SelectAreaOnMeshHandler::set_object(GObject* object)
{
    // The test is for any surface modifier, not for a wake, so this handler can serve other
    // modifiers too.
    if (g_cast<RiverSurfaceModifier>(object))
        GEditorHandler::set_object(object);
}

PEPage* SelectAreaOnMeshHandler::get_editor(CWnd* parent)
{
    return PageOn(new SelectAreaOnMeshPage(parent), IDD_SELECT_AREA, parent);
}

// Fills the multiplier and then rebuilds the list of areas. If the modifier's owner is not a
// river, the step is 0 and the list holds only the entry for no area.
void SelectAreaOnMeshHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SelectAreaOnMeshPage*>(&base);
    auto* modifier = g_cast<RiverSurfaceModifier>(get_object());
    if (!page || !modifier)
        return;
    RiverSurface* river = g_cast<RiverSurface>(modifier->get_owner());
    page->river_step = river ? river->get_river_mesh_step() : 0.0;
    page->multiplier = modifier->get_mesh_factor();
    GEditorHandler::set_data(base);
    // The step is not part of the page's exchange, so it is written to its control separately.
    page->show_step(modifier->get_mesh_factor());
    // The list is emptied first because set_data may run again on the same page and would
    // otherwise add the areas twice.
    page->areas.ResetContent();
    Area* own = modifier->get_area();
    int selected = 0;
    if (AreaCollection* list = river ? river->get_areas_list() : nullptr)
        for (long i = 0; i < list->getCount(); ++i)
            if (Area* area = list->area_at(int(i)))
            {
                // A sorted list may place the entry anywhere, so the area is attached at the index
                // that AddString returns, not at i.
                const int entry = page->areas.AddString(area->get_name().c_str());
                page->areas.SetItemDataPtr(entry, area);
            }
    // InsertString does not sort, so this entry is first whatever the list's style. It goes in
    // after the areas, where sorted additions can no longer move it, and its null pointer means no
    // area.
    page->areas.InsertString(0, GString(g_hAppModule, IDS_MM_NONE).c_str());
    page->areas.SetItemDataPtr(0, nullptr);
    // Runs after all insertions, when the indexes are final. Areas are matched by pointer, so
    // equal names cause no confusion. If none matches, selected stays 0, the entry for no area.
    for (int i = 1; i < page->areas.GetCount(); ++i)
        if (page->areas.GetItemDataPtr(i) == own)
            selected = i;
    page->areas.SetCurSel(selected);
}

int SelectAreaOnMeshHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SelectAreaOnMeshPage*>(&base);
    auto* modifier = g_cast<RiverSurfaceModifier>(get_object());
    if (!page || !modifier || !GEditorHandler::get_data(base))
        return 0;
    modifier->set_mesh_factor(int(double(page->multiplier)));
    // Without a selection the index is negative and the modifier keeps its area. Entry 0 carries a
    // null pointer, so choosing it passes null to set_area.
    if (const int at = page->areas.GetCurSel(); at >= 0)
        modifier->set_area(static_cast<Area*>(page->areas.GetItemDataPtr(at)));
    return 1;
}

// --- the floating object's handlers ------------------------------------------------------

void SwimmingObjectHandler::set_object(GObject* object)
{
    if (g_cast<SwimmingObject>(object))
        AbstractExtModifierHandler::set_object(object);
}

PEPage* SwimmingObjectHandler::get_editor(CWnd* parent)
{
    auto* page = PageOn(new SwimmingInRiverPage(parent), IDD_SWIMMING, parent);
    // OnAssignInitialPosition works on this reference and does nothing while it is empty.
    if (page)
        page->object = g_cast<SwimmingObject>(get_object());
    return page;
}

void SwimmingObjectHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SwimmingInRiverPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming)
        return;
    page->level = swimming->water_level;
    page->speed = swimming->speed_coefficient;
    page->from = swimming->initial_frame;
    page->to = swimming->final_frame;
    GEditorHandler::set_data(base);
}

int SwimmingObjectHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SwimmingInRiverPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming || !GEditorHandler::get_data(base))
        return 0;
    swimming->water_level = page->level;
    swimming->speed_coefficient = page->speed;
    // Frames lose their fraction toward zero, so -2.7 becomes -2.
    swimming->initial_frame = int32_t(double(page->from));
    swimming->final_frame = int32_t(double(page->to));
    return 1;
}

// Ties each animated edit to its track. The speed coefficient has none and is left out both here
// and in map_tracks_to_dividers, so a new track has to be added to both methods.
void SwimmingObjectHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<SwimmingInRiverPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming)
        return;
    page->wnd_track_pair(page->m_level, swimming->water_level_track);
    page->wnd_track_pair(page->m_from, swimming->initial_frame_track);
    page->wnd_track_pair(page->m_to, swimming->final_frame_track);
}

void SwimmingObjectHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!tracks || !swimming)
        return;
    // The same limits as in the page's exchange, so a track and its edit cover the same range.
    const double level = SwimmingObject::kMaxWaterLevel;
    const int frames = int(SwimmingObject::kMaxFrame);
    AddTrack(tracks, swimming->water_level_track, new SUSDoubleTrackDivider(-level, level, 1, 0),
             IDS_TRACK_WATER_LEVEL);
    AddTrack(tracks, swimming->initial_frame_track, new IntTrackDivider(-frames, frames),
             IDS_TRACK_FROM);
    AddTrack(tracks, swimming->final_frame_track, new IntTrackDivider(-frames, frames),
             IDS_TRACK_TO);
}

void SwimmingObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (GObject* swimming = get_object())
    {
        auto* extra = new SwimmingExtraAnimationsHandler;
        extra->set_object(swimming);
        children.insert(extra);
    }
}

void SwimmingExtraAnimationsHandler::set_object(GObject* object)
{
    if (g_cast<SwimmingObject>(object))
        GEditorHandler::set_object(object);
}

PEPage* SwimmingExtraAnimationsHandler::get_editor(CWnd* parent)
{
    return PageOn(new ExtraAnimationsPage(parent), IDD_EXTRA_ANIMATIONS, parent);
}

void SwimmingExtraAnimationsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ExtraAnimationsPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming)
        return;
    page->type = swimming->animation_type;
    // The three angles are turned into degrees for the page, and get_data turns them back. A roll
    // of 0.5236 radians is shown as 30.
    page->rolling = swimming->roll_amplitude * kDegreesPerRadian;
    page->pitching = swimming->pitch_amplitude * kDegreesPerRadian;
    page->rotation = swimming->rotation_speed * kDegreesPerRadian;
    page->period = swimming->sway_period;
    GEditorHandler::set_data(base);
    // The same rule as enable_by_type, but taken from the object's type instead of the buttons. A
    // change to one has to be made in the other.
    const bool sways = swimming->animation_type > SwimmingObject::kVerticalOnly;
    for (int id : {IDC_ANIM_ROLLING, IDC_ANIM_PITCHING, IDC_ANIM_PERIOD})
        Enable(*page, id, sways);
    Enable(*page, IDC_ANIM_ROTATION, swimming->animation_type == SwimmingObject::kUniformRotation);
}

int SwimmingExtraAnimationsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ExtraAnimationsPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming || !GEditorHandler::get_data(base))
        return 0;
    // The inverse of the conversion in set_data: 90 degrees are stored as 1.5708. The sway period
    // is not an angle and is copied as it is.
    const double radians = std::numbers::pi * (1.0 / 180);
    swimming->animation_type = page->type;
    swimming->roll_amplitude = page->rolling * radians;
    swimming->pitch_amplitude = page->pitching * radians;
    swimming->rotation_speed = page->rotation * radians;
    swimming->sway_period = page->period;
    return 1;
}

// Rotation has no track, so only rolling, pitching and the period are tied to one.
void SwimmingExtraAnimationsHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ExtraAnimationsPage*>(&base);
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!page || !swimming)
        return;
    page->wnd_track_pair(page->m_rolling, swimming->roll_track);
    page->wnd_track_pair(page->m_pitching, swimming->pitch_track);
    page->wnd_track_pair(page->m_period, swimming->period_track);
}

// Roll and pitch get their limits in degrees together with the factor from radians, because the
// object's values are in radians. The period needs no conversion and passes 1.
void SwimmingExtraAnimationsHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* swimming = g_cast<SwimmingObject>(get_object());
    if (!tracks || !swimming)
        return;
    AddTrack(tracks, swimming->roll_track,
             new DoubleTrackDivider(0, kMostRolling, kDegreesPerRadian, 0), IDS_TRACK_ROLLING);
    AddTrack(tracks, swimming->pitch_track,
             new DoubleTrackDivider(0, kMostPitching, kDegreesPerRadian, 0), IDS_TRACK_PITCHING);
    AddTrack(tracks, swimming->period_track,
             new DoubleTrackDivider(SwimmingObject::kMinSwayPeriod, SwimmingObject::kMaxSwayPeriod,
                                    1, 0),
             IDS_TRACK_SWAYING);
}

// Constructed during static initialization, before any page can be opened. Only the two parent
// handlers are registered; those for foam, area and extra animations are created by
// collect_subnodes.
static const GEditorRegistrator gWakeEditor(&WakeTraceOnRiverHandler::gMetaClass_,
                                            &WakeTraceOnRiver::gMetaClass_);
static const GEditorRegistrator gSwimmingEditor(&SwimmingObjectHandler::gMetaClass_,
                                                &SwimmingObject::gMetaClass_);

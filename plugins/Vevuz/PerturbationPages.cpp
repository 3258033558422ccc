/*
 * Lets the user edit a river's sets of waves through property pages. The river's handler lists the
 * sets and adds new ones through commands, and a handler for each set copies values into page
 * fields in set_data and back in get_data. DoDataExchange moves them between those fields and the
 * dialog's controls. The number pages share one class driven by constant layout tables, so
 * handlers address a value by its control id. Setters of a set run only after the base get_data
 * has succeeded. The registrators at the end pair kinds of set with their handlers.
 */
#include "plugins/Vevuz/PerturbationPages.h"

#include "plugins/Vevuz/AddRemPerturbationCommand.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/ArrowEdit.h"
#include "app/editor/PropertiesEditor.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>

using namespace RiverPageText;

G_IMPLEMENT_META(ExternalPerturbationsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(RiverPerturbationsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(ForkPerturbationsHandler, RiverPerturbationsHandler, &g_hVevuzModule)
G_IMPLEMENT_META(ForkModulationsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(CircularWavesHandler, RiverPerturbationsHandler, &g_hVevuzModule)
G_IMPLEMENT_META(IrregularWavesHandler, RiverPerturbationsHandler, &g_hVevuzModule)
G_IMPLEMENT_META(StretchedSourceHandler, RiverPerturbationsHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SelectObjectsForRiverHandler, GSelectObjectHandler, &g_hVevuzModule)

namespace
{
enum PerturbationPageId : unsigned
{
    IDD_EXTERNAL_PERTURBATIONS = 2265,
    IDD_STATIC_OBJECT_WAVE = 2267,
    IDD_CIRCULAR_WAVES = 2268,
    IDD_CAVITY = 2269,
    IDD_OBLONG_SOURCE = 2270,
    IDD_WAVE_MODULATIONS = 2271,
    IDR_PERTURBATIONS_MENU = 14139,
    IDR_PERTURBATION_SET_MENU = 14140,
};
// The data exchange finds controls by these numbers, so they have to agree with the dialog
// templates. The layouts below and the handlers use the same ids as keys of the page's fields.
enum PerturbationPageControl : int
{
    IDC_LAND_AREAS = 1167,
    IDC_UPDATE_PERTURBATIONS = 1081,
    // Wave for a static object.
    IDC_FORK_AMPLITUDE = 1309,
    IDC_FORK_ANGLE = 1012,
    IDC_FORK_WIDTH = 1013,
    IDC_FORK_LENGTH = 1014,
    IDC_FORK_OSCILLATION = 1042,
    IDC_FORK_PERIOD = 1041,
    // The first of two radio buttons: DoDataExchange also attaches this id plus one, here 1016, so
    // the next number is taken. The same holds for the area ids of the circular waves and the
    // cavity.
    IDC_FORK_AREA = 1015,
    // Circular waves.
    IDC_RINGS_AMPLITUDE = 1019,
    IDC_RINGS_PERIOD = 1020,
    IDC_RINGS_SPACING = 1021,
    IDC_RINGS_AREA = 1022,
    IDC_RINGS_SPEED = 1024,
    IDC_RINGS_FLOW = 1025,
    IDC_RINGS_GENERATION = 1026,
    IDC_RINGS_RELAXATION = 1027,
    IDC_RINGS_BOUNCES = 1083,
    IDC_RINGS_IGNORE_FLOW = 1108,
    // Cavity.
    IDC_CAVITY_LENGTH = 1031,
    IDC_CAVITY_ANGLE = 1032,
    IDC_CAVITY_AREA = 1033,
    IDC_CAVITY_DEPTH = 1035,
    // Oblong source.
    IDC_OBLONG_SOURCES = 1047,
    IDC_OBLONG_AMPLITUDE = 1049,
    IDC_OBLONG_SPACING = 1050,
    IDC_OBLONG_PERIOD = 1051,
    IDC_OBLONG_SPEED = 1052,
    IDC_OBLONG_FLOW = 1053,
    IDC_OBLONG_GENERATION = 1054,
    IDC_OBLONG_RELAXATION = 1055,
    IDC_OBLONG_FRAMES = 1168,
    IDC_OBLONG_IGNORE_FLOW = 1169,
    // Modulations: three rows of a period and a length.
    IDC_MOD_PERIOD = 1057,
    IDC_MOD_LENGTH = 1058,
    IDC_MOD_AMPLITUDE = 1063,
    IDC_MOD_ENABLE = 1164,
};
// Rows of modulations lie two ids apart: periods at 1057, 1059 and 1061, lengths at 1058, 1060 and
// 1062. A fourth row would start at 1063, which is already the id of the amplitude.
constexpr int kModRowStep = 2;
// kLeastLength is also the lower limit of the typed speeds and of the fork's period, not just of
// lengths. For the speeds this keeps the divisor of spacing over speed away from 0.
constexpr double kMost = 1000, kLeastLength = 0.1, kLeastModAmplitude = 0.01;

using Number = WaterNumbersPage::Number;
const Number kShownNumber{0, 0, 0, true};

// The angle runs from 1 to 179, so neither a closed nor a flat fork can be typed. With no
// numerator, denominator and quotient at the end of the table, OnCommand computes nothing while
// the user types.
const WaterNumbersPage::Layout kForkLayout{IDD_STATIC_OBJECT_WAVE,
                                           {{IDC_FORK_AMPLITUDE, 0, kMost},
                                            {IDC_FORK_ANGLE, 1, 179},
                                            {IDC_FORK_WIDTH, kLeastLength, kMost},
                                            {IDC_FORK_LENGTH, 0, kMost},
                                            {IDC_FORK_OSCILLATION, 0, 90},
                                            {IDC_FORK_PERIOD, kLeastLength, kMost}},
                                           {},
                                           IDC_FORK_AREA};
// The last three ids are numerator, denominator and quotient: the period is recomputed as spacing
// over speed during typing. Period and flow are display values without a range, and get_data does
// not read them back.
const WaterNumbersPage::Layout kRingsLayout{IDD_CIRCULAR_WAVES,
                                            {{IDC_RINGS_AMPLITUDE, 0, kMost},
                                             {IDC_RINGS_SPACING, kLeastLength, kMost},
                                             {IDC_RINGS_PERIOD, 0, 0, true},
                                             {IDC_RINGS_SPEED, kLeastLength, kMost},
                                             {IDC_RINGS_FLOW, 0, 0, true},
                                             {IDC_RINGS_GENERATION, 0, kMost},
                                             {IDC_RINGS_RELAXATION, 0, kMost}},
                                            {IDC_RINGS_BOUNCES, IDC_RINGS_IGNORE_FLOW},
                                            IDC_RINGS_AREA,
                                            IDC_RINGS_SPACING,
                                            IDC_RINGS_SPEED,
                                            IDC_RINGS_PERIOD};
// Unlike the fork's angle, this one may reach both ends, 0 and 180.
const WaterNumbersPage::Layout kCavityLayout{IDD_CAVITY,
                                             {{IDC_CAVITY_LENGTH, kLeastLength, kMost},
                                              {IDC_CAVITY_ANGLE, 0, 180},
                                              {IDC_CAVITY_DEPTH, 0, kMost}},
                                             {},
                                             IDC_CAVITY_AREA};
// The 0 after the check box means that the dialog has no radio pair, so StretchedSourceHandler
// neither fills nor reads the page's radio value. Sources start at 1 and end at 100.
const WaterNumbersPage::Layout kOblongLayout{IDD_OBLONG_SOURCE,
                                             {{IDC_OBLONG_AMPLITUDE, 0, kMost},
                                              {IDC_OBLONG_SPACING, kLeastLength, kMost},
                                              {IDC_OBLONG_PERIOD, 0, 0, true},
                                              {IDC_OBLONG_SPEED, kLeastLength, kMost},
                                              {IDC_OBLONG_FLOW, 0, 0, true},
                                              {IDC_OBLONG_GENERATION, 0, kMost},
                                              {IDC_OBLONG_RELAXATION, 0, kMost},
                                              {IDC_OBLONG_SOURCES, 1, 100},
                                              {IDC_OBLONG_FRAMES, 1, kMost}},
                                             {IDC_OBLONG_IGNORE_FLOW},
                                             0,
                                             IDC_OBLONG_SPACING,
                                             IDC_OBLONG_SPEED,
                                             IDC_OBLONG_PERIOD};
// Every row repeats the same limits, a period of at least 1 and a length of at least 0.1. The rows
// here have to cover ForkTraceOnRiver::kModulations, because the handler loops up to that count.
const WaterNumbersPage::Layout kModulationsLayout{
    IDD_WAVE_MODULATIONS,
    {{IDC_MOD_AMPLITUDE, kLeastModAmplitude, kMost},
     {IDC_MOD_PERIOD, 1, kMost},
     {IDC_MOD_LENGTH, kLeastLength, kMost},
     {IDC_MOD_PERIOD + kModRowStep, 1, kMost},
     {IDC_MOD_LENGTH + kModRowStep, kLeastLength, kMost},
     {IDC_MOD_PERIOD + 2 * kModRowStep, 1, kMost},
     {IDC_MOD_LENGTH + 2 * kModRowStep, kLeastLength, kMost}},
    {IDC_MOD_ENABLE}};

// Gives the handler's object as the wanted kind. Callers test the result for null before they
// touch the page or the set.
template <class Set> Set* SetOf(const GEditorHandler& handler)
{
    return g_cast<Set>(handler.get_object());
}

// A page of another class gives null, which makes set_data return without effect and get_data
// return 0.
WaterNumbersPage* PageOf(PEPage& base)
{
    return dynamic_cast<WaterNumbersPage*>(&base);
}

/// The river's flow speed in view units, two decimals; 0 off a river.
double FlowShown(RiverPerturbations& set)
{
    // The owner is tested because a set need not belong to a river. The speed shown is the river's
    // maximum, not the speed at the place of the waves.
    auto* river = g_cast<RiverSurface>(set.get_owner());
    return river ? two_decimals(river->get_max_speed() / GSUSInfo::GetViewScale()) : 0.0;
}

/// The period of spacing over speed, when the speed is not 0.
void SetPeriodFrom(CircularWavesOnRiver& set, double spacing, double speed)
{
    // At or below the limit the stored period stays as it was, rather than coming from a division
    // by almost 0. A spacing of 6 and a speed of 4 give a period of 1.5. The oblong source passes
    // through here too, as it converts to CircularWavesOnRiver.
    if (std::fabs(speed) > kLeastSpeed)
        set.set_wave_period(spacing / speed);
}
} // namespace

// --- the table-driven page ---------------------------------------------------------------

struct WaterNumbersPage::Field
{
    // A copy of the table's entry, used for the id, the limits and the way the number is
    // exchanged.
    Number spec;
    // The value that handlers read and write through number(); the control sees it only during an
    // exchange.
    GDouble value;
    // Held by pointer because an arrow number needs the derived GArrowEdit, and because a window
    // object must keep its address while it is attached to a control.
    std::unique_ptr<GNumEditCtrl> edit;
};

// Builds one field for each number and one check box for each check id, in the order of the table.
// No control is attached yet; that happens in DoDataExchange.
WaterNumbersPage::WaterNumbersPage(const Layout& layout, CWnd* parent)
    : PEPage(layout.dialog, parent), m_layout(layout)
{
    for (const Number& n : layout.numbers)
    {
        m_fields.push_back(std::make_unique<Field>());
        m_fields.back()->spec = n;
        // DoDataExchange casts this object to GArrowEdit whenever the arrow flag is set, so the
        // choice made here has to follow the same flag.
        m_fields.back()->edit =
            n.arrow ? std::make_unique<GArrowEdit>() : std::make_unique<GNumEditCtrl>();
    }
    // Check boxes are window objects, which cannot be copied, so the vector holds pointers to
    // them.
    for (size_t i = 0; i < layout.checks.size(); ++i)
        m_checkBoxes.push_back(std::make_unique<GCheckBoxCtrl>());
    // m_checks runs parallel to layout.checks: index i in one belongs to index i in the other. It
    // gets its full size here, so the references given out by check() stay valid as long as the
    // size is left alone.
    m_checks.assign(layout.checks.size(), 0);
}

// Defined here, where Field is complete, since destroying the unique_ptr elements needs the full
// type.
WaterNumbersPage::~WaterNumbersPage() = default;

// Finds the edit control of a typed number. A shown number gives null although it owns an edit
// object, because DoDataExchange never attaches that object to a window.
GNumEditCtrl* WaterNumbersPage::edit(int id)
{
    for (auto& field : m_fields)
        if (field->spec.id == id && !field->spec.shown)
            return field->edit.get();
    return nullptr;
}

GDouble& WaterNumbersPage::number(int id)
{
    for (auto& field : m_fields)
        if (field->spec.id == id)
            return field->value;
    // An id that is not in the table gets a shared placeholder, so callers always receive a valid
    // reference. What is written there reaches no control of the page.
    static GDouble none;
    return none;
}

int& WaterNumbersPage::check(int id)
{
    for (size_t i = 0; i < m_layout.checks.size(); ++i)
        if (m_layout.checks[i] == id)
            return m_checks[i];
    // The same kind of placeholder as in number(), for an id that is not among the checks.
    static int none = 0;
    return none;
}

void WaterNumbersPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Fields are exchanged in table order. A number whose at_most names another field is limited
    // by the smaller of its own hi and that field's value, so the other field has to stand earlier
    // in the table for its newly typed value to count. With hi at 1000 and the other field at 40,
    // the limit is 40.
    for (auto& field : m_fields)
    {
        const Number& n = field->spec;
        // A shown number has no edit object attached and no range check, so its lo and hi are
        // ignored.
        if (n.shown)
            DDX_Double(dx, n.id, field->value);
        else if (n.arrow)
        {
            // The cast is valid because the constructor made a GArrowEdit for exactly the numbers
            // with this flag.
            auto& arrow = static_cast<GArrowEdit&>(*field->edit);
            DDX_ArrowEdit(dx, n.id, arrow);
            DDX_Double(dx, n.id, field->value);
            // The check works on the control itself, so it has to come after DDX_ArrowEdit has
            // attached it.
            DDV_MinMaxArrowEdit(dx, arrow, n.lo, n.hi);
        }
        else
            NumberExchange(dx, n.id, *field->edit, field->value, n.lo,
                           n.at_most ? std::min(n.hi, double(number(n.at_most))) : n.hi);
    }
    // One index serves the id, the check box and its value, which relies on the constructor having
    // given all three lists the same length.
    for (size_t i = 0; i < m_layout.checks.size(); ++i)
    {
        DDX_Control(dx, m_layout.checks[i], *m_checkBoxes[i]);
        DDX_Check(dx, m_layout.checks[i], m_checks[i]);
    }
    if (m_layout.colour)
        DDX_Control(dx, m_layout.colour, colour);
    // radio is an index within the group, not a control id: 0 for the first button, 1 for the
    // second and -1 when none is set. Handlers exchange this index directly with get_what_from and
    // set_what_from.
    if (m_layout.radio)
    {
        DDX_Control(dx, m_layout.radio, m_firstButton);
        DDX_Control(dx, m_layout.radio + 1, m_secondButton);
        DDX_Radio(dx, m_layout.radio, radio);
    }
}

// Handles two things before the base class: clicks on push buttons, which go to the page's
// handler, and typing in the numerator or denominator, which refreshes the quotient.
BOOL WaterNumbersPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // A push button of the page is a command of its handler.
    CWnd* control = GetDlgItem(id);
    // The low four style bits hold the button type, so check boxes and radio buttons do not count
    // as pushed. The colour button is a push button too, but it is left to the page itself.
    const bool pushed = HIWORD(wParam) == BN_CLICKED && control &&
                        (control->GetStyle() & 0x0F) == BS_PUSHBUTTON && id != m_layout.colour;
    // The click ends here with the handler's answer and does not reach PEPage::OnCommand. Without
    // a handler it goes on as an ordinary command.
    if (GEditorHandler* handler = pushed ? get_handler() : nullptr)
        return handler->OnCmdMsg(UINT(id), CN_COMMAND, nullptr, nullptr);
    // Changing the quotient's own text cannot start this again, because its id is neither the
    // numerator nor the denominator.
    if (HIWORD(wParam) == EN_CHANGE && m_layout.quotient &&
        (id == m_layout.numerator || id == m_layout.denominator))
    {
        // Both numbers are read from the controls, since the fields still hold the values of the
        // last exchange. Spacing 6 and speed 4 show 1.5. While one text is no number, or the speed
        // is below the limit, the quotient keeps its old text.
        double a = 0, b = 0;
        CWnd* shown = GetDlgItem(m_layout.quotient);
        if (shown && TypedNumber(*this, m_layout.numerator, a) &&
            TypedNumber(*this, m_layout.denominator, b) && b >= kLeastSpeed)
        {
            if (m_layout.rounded)
                ShowTwoDecimals(*this, m_layout.quotient, a / b);
            else
                GNumEdit::set_double(*shown, a / b);
        }
    }
    // The base class still gets the change notification after the quotient is updated.
    return PEPage::OnCommand(wParam, lParam);
}

// --- "External Perturbations" ------------------------------------------------------------

BEGIN_MESSAGE_MAP(ExternalPerturbationsPage, PEPage)
ON_BN_CLICKED(IDC_UPDATE_PERTURBATIONS, OnUpdatePerturbations)
END_MESSAGE_MAP()

ExternalPerturbationsPage::ExternalPerturbationsPage(CWnd* parent)
    : PEPage(IDD_EXTERNAL_PERTURBATIONS, parent)
{
}

void ExternalPerturbationsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAND_AREAS, areas);
}

void ExternalPerturbationsPage::OnUpdatePerturbations()
{
    // The handler's get_editor fills river; until then the button does nothing. The click marks
    // the mesh as changed and alters no setting of the river.
    if (river)
        river->set_mesh_changed();
}

BEGIN_MESSAGE_MAP(ExternalPerturbationsHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnAdd)
ON_UPDATE_COMMAND_UI(ID_PE_TURN_OFF, OnUpdateTurnOff)
END_MESSAGE_MAP()

ExternalPerturbationsHandler::~ExternalPerturbationsHandler() = default;

void ExternalPerturbationsHandler::set_object(GObject* object)
{
    // An object of another kind is ignored, and the handler keeps the one it had.
    if (g_cast<RiverSurface>(object))
        GEditorHandler::set_object(object);
}

unsigned ExternalPerturbationsHandler::get_menu_idr()
{
    return IDR_PERTURBATIONS_MENU;
}

PEPage* ExternalPerturbationsHandler::get_editor(CWnd* parent)
{
    // PageOn can give null, so the river is attached only to a page that it returned.
    auto* page = PageOn(new ExternalPerturbationsPage(parent), IDD_EXTERNAL_PERTURBATIONS, parent);
    if (page)
        page->river = g_cast<RiverSurface>(get_object());
    return page;
}

void ExternalPerturbationsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ExternalPerturbationsPage*>(&base);
    auto* river = g_cast<RiverSurface>(get_object());
    if (!page || !river)
        return;
    GEditorHandler::set_data(base);
    // The list is rebuilt on each call, so the old entries have to go first or the areas would
    // appear twice.
    page->areas.ResetContent();
    ZMatrix* land = river->get_land();
    Area* own = river->get_land_area();
    int selected = -1;
    if (AreaCollection* list = land ? land->get_areas_list() : nullptr)
        for (long i = 0; i < list->getCount(); ++i)
            if (Area* area = list->area_at(int(i)))
            {
                const int entry = page->areas.AddString(area->get_name().c_str());
                // The entry carries the area's pointer, which get_data hands back to the river;
                // the names are for display and need not be unique.
                page->areas.SetItemDataPtr(entry, area);
                if (area == own)
                    selected = entry;
            }
    // The entry for no area goes in last but at the top, with a null pointer as its data. It moves
    // every area down by one.
    page->areas.InsertString(0, GString(g_hAppModule, IDS_MM_NONE).c_str());
    page->areas.SetItemDataPtr(0, nullptr);
    // The shift by one is made up for here: an own area added as entry 2 is selected as 3. Without
    // land, without an own area, or when that area is not in the list, the top entry is selected.
    page->areas.SetCurSel(!land || !own || selected < 0 ? 0 : selected + 1);
}

int ExternalPerturbationsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ExternalPerturbationsPage*>(&base);
    auto* river = g_cast<RiverSurface>(get_object());
    if (!page || !river || !GEditorHandler::get_data(base))
        return 0;
    // GetCurSel gives -1 when nothing is selected, and then the river keeps its area. The top
    // entry passes null and so clears it.
    if (const int at = page->areas.GetCurSel(); at >= 0)
        river->set_land_area(static_cast<Area*>(page->areas.GetItemDataPtr(at)));
    return 1;
}

// Gathers the sets the user may see. Sets with kSuppliedItems are left out, so they get no child
// node and the common switch does not touch them.
std::vector<RiverPerturbations*> ExternalPerturbationsHandler::listed_sets() const
{
    std::vector<RiverPerturbations*> listed;
    if (auto* river = g_cast<RiverSurface>(get_object()))
        for (RiverPerturbations* set : river->get_perturbation_sets())
            if (set->get_what_from() != RiverPerturbations::kSuppliedItems)
                listed.push_back(set);
    return listed;
}

void ExternalPerturbationsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Emptied first, so that a repeated call does not gather the same sets twice. A set for which
    // no handler can be created is skipped.
    m_children.clear();
    for (RiverPerturbations* set : listed_sets())
        if (GEditorHandler* child = GEditorHandler::CreateEditorHandlerFor(set))
            m_children.push_back(child);
    for (GEditorHandler* child : m_children)
        children.insert(child);
}

// Switches all listed sets together, or only reports when query is set. The result is -2 with no
// sets, 2 when all are off and -1 when at least one is on; after a switch it describes the new
// state.
int ExternalPerturbationsHandler::turn_off(int query)
{
    const std::vector<RiverPerturbations*> sets = listed_sets();
    if (sets.empty())
        return -2;
    int on = 0;
    for (RiverPerturbations* set : sets)
        on += set->get_on_off() != 0;
    if (query)
        return on == 0 ? 2 : -1;
    // One set that is on is enough to turn all off; they are turned on only when all were off.
    // With three sets and one on, all three end up off and the result is 2.
    for (RiverPerturbations* set : sets)
        set->set_on_off(on > 0 ? 0 : 1);
    if (PropertiesEditor* editor = get_property_editor())
        editor->reset_object();
    return on > 0 ? 2 : -1;
}

void ExternalPerturbationsHandler::OnUpdateTurnOff(CCmdUI* ui)
{
    const int state = turn_off(1);
    ui->Enable(state != -2);
    // A checked item means that everything is off. The result -2 leaves the item both disabled and
    // unchecked.
    ui->SetCheck(state > 0 ? 1 : 0);
}

// Finds the kinds offered for adding by building a sample of each descendant of RiverPerturbations
// and keeping those whose new object is switched on.
GClassDictionary ExternalPerturbationsHandler::offered_kinds()
{
    GClassDictionary kinds;
    CollectAllDescendantsMetaClasses(RiverPerturbations::gMetaClass_, kinds);
    // Runs from the end because removeAt shifts the entries behind the removed one. Removing entry
    // 3 of five moves only entry 4, which has already been tested.
    for (int i = kinds.getCount() - 1; i >= 0; --i)
    {
        GRTTIObject* sample = kinds.at(i)->buildObject();
        auto* set = dynamic_cast<RiverPerturbations*>(sample);
        const bool on = set && set->get_on_off() != 0;
        // A set is released through GStreamable::destroy. Plain delete is left for an object that
        // is not a set, and it also accepts null.
        if (set)
            GStreamable::destroy(set);
        else
            delete sample;
        if (!on)
            kinds.removeAt(i);
    }
    return kinds;
}

void ExternalPerturbationsHandler::add_sets(const GClassDictionary& picked)
{
    auto* river = g_cast<RiverSurface>(get_object());
    if (!river)
        return;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        auto* set = dynamic_cast<RiverPerturbations*>(picked.at(i)->buildObject());
        if (!set)
            continue;
        // Each picked class gets a command of its own, created with true for adding; OnDelete uses
        // the same command with false.
        auto* command = new AddRemPerturbationCommand(true);
        command->set_object(river);
        command->set_property(set);
        command->Do();
        // Only the set from the first picked class becomes the last visited place, however many
        // are added.
        if (i == 0)
            SetLastVisitedPlace(*set);
    }
}

void ExternalPerturbationsHandler::OnAdd()
{
    // Checked before the dialog opens, so the user is not asked to pick kinds that add_sets could
    // not add anywhere.
    if (!g_cast<RiverSurface>(get_object()))
        return;
    PickClassNamesDialog picker(offered_kinds(), 0, nullptr);
    if (picker.DoModal() == IDOK)
        add_sets(picker.m_classes);
}

// --- one set -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(RiverPerturbationsHandler, GEditorHandler)
ON_COMMAND(ID_PE_DELETE, OnDelete)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdateDelete)
END_MESSAGE_MAP()

unsigned RiverPerturbationsHandler::get_menu_idr()
{
    return IDR_PERTURBATION_SET_MENU;
}

void RiverPerturbationsHandler::set_object(GObject* object)
{
    if (g_cast<RiverPerturbations>(object))
        GEditorHandler::set_object(object);
}

// Null when the handler has no set yet; the methods below test for that.
RiverPerturbations* RiverPerturbationsHandler::set() const
{
    return g_cast<RiverPerturbations>(get_object());
}

// Returns 1 when the set is off or there is none, and 0 when it is on. Without query the set is
// toggled first, so the result gives its new state.
int RiverPerturbationsHandler::turn_off(int query)
{
    RiverPerturbations* s = set();
    if (!s)
        return 1;
    if (!query)
        s->set_on_off(s->get_on_off() ? 0 : 1);
    return s->get_on_off() ? 0 : 1;
}

void RiverPerturbationsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (RiverPerturbations* s = set())
    {
        // The child handler works on the same set as this one, but edits its list of objects
        // instead of its numbers.
        auto* objects = new SelectObjectsForRiverHandler;
        objects->set_object(s);
        children.insert(objects);
    }
}

void RiverPerturbationsHandler::OnDelete()
{
    RiverPerturbations* s = set();
    // Removal goes through the owning river, so a set without one is left alone. OnUpdateDelete
    // makes the same test and keeps the command disabled in that case.
    auto* river = s ? g_cast<RiverSurface>(s->get_owner()) : nullptr;
    if (!river)
        return;
    auto* command = new AddRemPerturbationCommand(false);
    command->set_object(river);
    command->set_property(s);
    command->Do();
}

void RiverPerturbationsHandler::OnUpdateDelete(CCmdUI* ui)
{
    RiverPerturbations* s = set();
    ui->Enable(s && g_cast<RiverSurface>(s->get_owner()));
}

// --- the kinds ---------------------------------------------------------------------------

void ForkPerturbationsHandler::set_object(GObject* object)
{
    if (g_cast<ForkTraceOnRiver>(object))
        GEditorHandler::set_object(object);
}

PEPage* ForkPerturbationsHandler::get_editor(CWnd* parent)
{
    return PageOn(new WaterNumbersPage(kForkLayout, parent), kForkLayout.dialog, parent);
}

void ForkPerturbationsHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* fork = SetOf<ForkTraceOnRiver>(*this);
    if (!page || !fork)
        return;
    // The fields are filled before the base set_data is called, so that it finds the new values in
    // the page.
    page->radio = fork->get_what_from();
    page->number(IDC_FORK_AMPLITUDE) = fork->get_wave_amplitude();
    page->number(IDC_FORK_ANGLE) = fork->get_fork_angle();
    page->number(IDC_FORK_OSCILLATION) = fork->get_oscillation_amp();
    page->number(IDC_FORK_WIDTH) = fork->get_fork_width();
    page->number(IDC_FORK_LENGTH) = fork->get_wave_length();
    page->number(IDC_FORK_PERIOD) = fork->get_wave_period();
    GEditorHandler::set_data(base);
}

int ForkPerturbationsHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* fork = SetOf<ForkTraceOnRiver>(*this);
    // When the base get_data fails, none of the setters below runs and the fork keeps its values.
    if (!page || !fork || !GEditorHandler::get_data(base))
        return 0;
    fork->set_what_from(page->radio);
    fork->set_wave_amplitude(page->number(IDC_FORK_AMPLITUDE));
    fork->set_fork_angle(page->number(IDC_FORK_ANGLE));
    fork->set_fork_width(page->number(IDC_FORK_WIDTH));
    fork->set_wave_length(page->number(IDC_FORK_LENGTH));
    fork->set_wave_period(page->number(IDC_FORK_PERIOD));
    fork->set_oscillation_amp(page->number(IDC_FORK_OSCILLATION));
    return 1;
}

void ForkPerturbationsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base class supplies the node for the objects; the fork adds one for its modulations,
    // which edits the same set on a second page.
    RiverPerturbationsHandler::collect_subnodes(children);
    if (RiverPerturbations* s = set())
    {
        auto* modulations = new ForkModulationsHandler;
        modulations->set_object(s);
        children.insert(modulations);
    }
}

void ForkModulationsHandler::set_object(GObject* object)
{
    if (g_cast<ForkTraceOnRiver>(object))
        GEditorHandler::set_object(object);
}

PEPage* ForkModulationsHandler::get_editor(CWnd* parent)
{
    return PageOn(new WaterNumbersPage(kModulationsLayout, parent), kModulationsLayout.dialog,
                  parent);
}

void ForkModulationsHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* fork = SetOf<ForkTraceOnRiver>(*this);
    if (!page || !fork)
        return;
    page->check(IDC_MOD_ENABLE) = fork->get_enable_modulations();
    page->number(IDC_MOD_AMPLITUDE) = fork->get_modulation_amp();
    // Row i uses the ids moved by 2 * i, so row 2 reads period 1061 and length 1062. An id missing
    // from kModulationsLayout would end in the placeholder of number().
    for (int i = 0; i < ForkTraceOnRiver::kModulations; ++i)
    {
        page->number(IDC_MOD_PERIOD + i * kModRowStep) = fork->get_mod_period(i);
        page->number(IDC_MOD_LENGTH + i * kModRowStep) = fork->get_mod_wave_len(i);
    }
    GEditorHandler::set_data(base);
}

int ForkModulationsHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* fork = SetOf<ForkTraceOnRiver>(*this);
    if (!page || !fork || !GEditorHandler::get_data(base))
        return 0;
    fork->set_enable_modulations(page->check(IDC_MOD_ENABLE));
    fork->set_modulation_amp(page->number(IDC_MOD_AMPLITUDE));
    for (int i = 0; i < ForkTraceOnRiver::kModulations; ++i)
    {
        fork->set_mod_period(i, page->number(IDC_MOD_PERIOD + i * kModRowStep));
        fork->set_mod_wave_len(i, page->number(IDC_MOD_LENGTH + i * kModRowStep));
    }
    return 1;
}

void CircularWavesHandler::set_object(GObject* object)
{
    if (g_cast<CircularWavesOnRiver>(object))
        GEditorHandler::set_object(object);
}

PEPage* CircularWavesHandler::get_editor(CWnd* parent)
{
    return PageOn(new WaterNumbersPage(kRingsLayout, parent), kRingsLayout.dialog, parent);
}

void CircularWavesHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* rings = SetOf<CircularWavesOnRiver>(*this);
    if (!page || !rings)
        return;
    page->radio = rings->get_what_from();
    page->check(IDC_RINGS_BOUNCES) = rings->get_enable_reflections();
    page->check(IDC_RINGS_IGNORE_FLOW) = rings->get_ignore_flow_flag();
    page->number(IDC_RINGS_AMPLITUDE) = rings->get_wave_amplitude();
    // Shows the stored period, while the oblong source works it out anew from length and speed.
    page->number(IDC_RINGS_PERIOD) = rings->get_wave_period();
    page->number(IDC_RINGS_SPACING) = rings->get_wave_length();
    page->number(IDC_RINGS_GENERATION) = rings->get_gen_period();
    page->number(IDC_RINGS_RELAXATION) = rings->get_relax_period();
    page->number(IDC_RINGS_SPEED) = rings->get_phase_speed();
    page->number(IDC_RINGS_FLOW) = FlowShown(*rings);
    GEditorHandler::set_data(base);
}

int CircularWavesHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* rings = SetOf<CircularWavesOnRiver>(*this);
    if (!page || !rings || !GEditorHandler::get_data(base))
        return 0;
    rings->set_what_from(page->radio);
    rings->set_enable_reflections(page->check(IDC_RINGS_BOUNCES));
    rings->set_ignore_flow_flag(page->check(IDC_RINGS_IGNORE_FLOW));
    rings->set_wave_amplitude(page->number(IDC_RINGS_AMPLITUDE));
    const double spacing = page->number(IDC_RINGS_SPACING), speed = page->number(IDC_RINGS_SPEED);
    rings->set_wave_length(spacing);
    rings->set_phase_speed(speed);
    // The period comes from the two typed numbers, not from the period on the page, which is for
    // display only.
    SetPeriodFrom(*rings, spacing, speed);
    // The inner cast unwraps GDouble, and the outer one cuts off the fraction: 12.9 becomes 12.
    rings->set_gen_period(int(double(page->number(IDC_RINGS_GENERATION))));
    rings->set_relax_period(int(double(page->number(IDC_RINGS_RELAXATION))));
    return 1;
}

void IrregularWavesHandler::set_object(GObject* object)
{
    if (g_cast<IrregularWavesOnRiver>(object))
        GEditorHandler::set_object(object);
}

PEPage* IrregularWavesHandler::get_editor(CWnd* parent)
{
    return PageOn(new WaterNumbersPage(kCavityLayout, parent), kCavityLayout.dialog, parent);
}

void IrregularWavesHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* cavity = SetOf<IrregularWavesOnRiver>(*this);
    if (!page || !cavity)
        return;
    page->radio = cavity->get_what_from();
    page->number(IDC_CAVITY_LENGTH) = cavity->get_trace_length();
    page->number(IDC_CAVITY_ANGLE) = cavity->get_trace_raster();
    page->number(IDC_CAVITY_DEPTH) = cavity->get_cavity_depth();
    GEditorHandler::set_data(base);
}

int IrregularWavesHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* cavity = SetOf<IrregularWavesOnRiver>(*this);
    if (!page || !cavity || !GEditorHandler::get_data(base))
        return 0;
    cavity->set_what_from(page->radio);
    cavity->set_trace_length(page->number(IDC_CAVITY_LENGTH));
    cavity->set_trace_raster(page->number(IDC_CAVITY_ANGLE));
    cavity->set_cavity_depth(page->number(IDC_CAVITY_DEPTH));
    return 1;
}

void StretchedSourceHandler::set_object(GObject* object)
{
    if (g_cast<WavesFromStretchedSource>(object))
        GEditorHandler::set_object(object);
}

PEPage* StretchedSourceHandler::get_editor(CWnd* parent)
{
    auto* page = new WaterNumbersPage(kOblongLayout, parent);
    // Gives the count a valid start, the least of its range from 1 to 100, before PageOn receives
    // the page.
    page->number(IDC_OBLONG_SOURCES) = 1;
    return PageOn(page, kOblongLayout.dialog, parent);
}

void StretchedSourceHandler::set_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* oblong = SetOf<WavesFromStretchedSource>(*this);
    if (!page || !oblong)
        return;
    page->number(IDC_OBLONG_AMPLITUDE) = oblong->get_wave_amplitude();
    page->number(IDC_OBLONG_SPACING) = oblong->get_wave_length();
    page->number(IDC_OBLONG_GENERATION) = oblong->get_gen_period();
    page->number(IDC_OBLONG_RELAXATION) = oblong->get_relax_period();
    page->number(IDC_OBLONG_SPEED) = oblong->get_phase_speed();
    page->check(IDC_OBLONG_IGNORE_FLOW) = oblong->get_ignore_flow_flag();
    page->number(IDC_OBLONG_SOURCES) = oblong->get_sources_number();
    page->number(IDC_OBLONG_FRAMES) = oblong->get_frames_number();
    // Derived here, not read from the set: a length of 5 and a speed of 4 show 1.25. A speed of 0
    // shows 0 and avoids the division.
    page->number(IDC_OBLONG_PERIOD) =
        oblong->get_phase_speed() != 0
            ? two_decimals(oblong->get_wave_length() / oblong->get_phase_speed())
            : 0.0;
    page->number(IDC_OBLONG_FLOW) = FlowShown(*oblong);
    GEditorHandler::set_data(base);
}

int StretchedSourceHandler::get_data(PEPage& base)
{
    WaterNumbersPage* page = PageOf(base);
    auto* oblong = SetOf<WavesFromStretchedSource>(*this);
    if (!page || !oblong || !GEditorHandler::get_data(base))
        return 0;
    const double spacing = page->number(IDC_OBLONG_SPACING), speed = page->number(IDC_OBLONG_SPEED);
    oblong->set_wave_amplitude(page->number(IDC_OBLONG_AMPLITUDE));
    oblong->set_wave_length(spacing);
    oblong->set_phase_speed(speed);
    SetPeriodFrom(*oblong, spacing, speed);
    oblong->set_gen_period(int(double(page->number(IDC_OBLONG_GENERATION))));
    oblong->set_relax_period(int(double(page->number(IDC_OBLONG_RELAXATION))));
    oblong->set_ignore_flow_flag(page->check(IDC_OBLONG_IGNORE_FLOW));
    // Cutting off the fraction cannot take the count below its minimum, since the page accepts
    // nothing under 1: 1.9 becomes 1.
    oblong->set_sources_number(int(double(page->number(IDC_OBLONG_SOURCES))));
    oblong->set_frames_number(int(double(page->number(IDC_OBLONG_FRAMES))));
    return 1;
}

// --- the objects that make waves ---------------------------------------------------------

void SelectObjectsForRiverHandler::set_object(GObject* object)
{
    if (g_cast<RiverPerturbations>(object))
        GSelectObjectHandler::set_object(object);
}

PEPage* SelectObjectsForRiverHandler::get_editor(CWnd* parent)
{
    PEPage* page = GSelectObjectHandler::get_editor(parent);
    auto* s = g_cast<RiverPerturbations>(get_object());
    // The page's first child window is taken as the tree of objects. It can be used only while the
    // set takes its waves from scene objects, judged at the moment the page is requested.
    if (CWnd* tree = page ? page->GetWindow(GW_CHILD) : nullptr)
        tree->EnableWindow(s && s->get_what_from() == RiverPerturbations::kFromSceneObjects);
    return page;
}

void SelectObjectsForRiverHandler::set_data(PEPage& page)
{
    if (auto* s = g_cast<RiverPerturbations>(get_object()))
        GSelectObjectHandler::set_list(&page, s->get_objects());
}

int SelectObjectsForRiverHandler::get_data(PEPage& page)
{
    auto* s = g_cast<RiverPerturbations>(get_object());
    // Gathered in a local list first, so that a failed get_list leaves the set's own objects as
    // they were.
    G3D_Object_List marked;
    if (!s || !GSelectObjectHandler::get_list(&page, marked))
        return 0;
    s->get_objects() = marked;
    return 1;
}

// These static objects pair handlers with kinds of set by their meta classes. The modulations and
// the object selection need no entry here, because the collect_subnodes methods create those
// handlers directly.
static const GEditorRegistrator gSetEditor(&RiverPerturbationsHandler::gMetaClass_,
                                           &RiverPerturbations::gMetaClass_);
static const GEditorRegistrator gForkEditor(&ForkPerturbationsHandler::gMetaClass_,
                                            &ForkTraceOnRiver::gMetaClass_);
static const GEditorRegistrator gRingsEditor(&CircularWavesHandler::gMetaClass_,
                                             &CircularWavesOnRiver::gMetaClass_);
static const GEditorRegistrator gCavityEditor(&IrregularWavesHandler::gMetaClass_,
                                              &IrregularWavesOnRiver::gMetaClass_);
static const GEditorRegistrator gOblongEditor(&StretchedSourceHandler::gMetaClass_,
                                              &WavesFromStretchedSource::gMetaClass_);

/*
 * Builds the property pages of a river and the tree of handlers that offers them. The root handler
 * is registered for RiverSurface and adds the child handlers, which create their page in
 * get_editor, fill it from the edited object in set_data and store the input in get_data once the
 * base call has accepted it. Some controls do not wait for that: typing a mesh step, the shore
 * buttons and the wizard's start button act on the river at once. Pages and handlers work on the
 * live river through plain pointers, so what one page changes the others see at their next
 * set_data.
 */
#include "plugins/Vevuz/RiverPages.h"

#include "plugins/Vevuz/PerturbationPages.h"
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaterWizard.h"

#include "app/AppResource.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/viewports/EditColorHandler.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "math/SimpleSpline.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>
#include <cstring>

using namespace RiverPageText;

G_IMPLEMENT_META(StreamcourseEditorHandler, ModifyObjectHandler, &g_hVevuzModule)
G_IMPLEMENT_ABSTRACT_META(RiverPageHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SelectLandscapeHandler, RiverPageHandler, &g_hVevuzModule)
G_IMPLEMENT_META(StreamcourseHandler, RiverPageHandler, &g_hVevuzModule)
G_IMPLEMENT_META(RiverSettingsHandler, RiverPageHandler, &g_hVevuzModule)
G_IMPLEMENT_META(RiverFrameRateHandler, RiverPageHandler, &g_hVevuzModule)
G_IMPLEMENT_META(FlowParametersHandler, RiverPageHandler, &g_hVevuzModule)
G_IMPLEMENT_META(SpeedProfileHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(CreateRiverWizardHandler, GEditorHandler, &g_hVevuzModule)

namespace
{
// These numbers must equal the ids of the dialog templates in the resources. A page's constructor
// and the PageOn call in its handler have to use the same one.
enum RiverPageId : unsigned
{
    IDD_HEIGHT_ABOVE_SURFACE = 14084,
    IDD_CHANNEL_DEFINITION = 2264,
    IDD_RIVER_SETTINGS = 14376,
    IDD_FRAME_RATE = 14370,
    IDD_FLOW_PARAMETERS = 2263,
    IDD_SPEED_PROFILE = 14379,
    IDD_CREATE_RIVER_WIZARD = 14384,
};
// The ids must match the controls in the dialog templates. The shore labels and the reverse and
// clear buttons take theirs from ShoreAssigner, so that shore picking and the page agree on one
// number.
enum RiverPageControl : int
{
    IDC_LANDS = 14369,
    IDC_LEVEL = 14303,
    IDC_ABOVE_LAND = 10028,
    IDC_LEFT_SHORE = 1077,
    IDC_RIGHT_SHORE = 1078,
    IDC_LEFT_LABEL = ShoreAssigner::kLeftLabel,
    IDC_RIGHT_LABEL = ShoreAssigner::kRightLabel,
    IDC_LEFT_TENSION = 1084,
    IDC_RIGHT_TENSION = 1085,
    IDC_SEGMENTS = 1086,
    IDC_REVERSE_FLOW = ShoreAssigner::kReverseFlow,
    IDC_CLEAR_SHORES = ShoreAssigner::kClearShores,
    IDC_MESH_STEP = 1043,
    IDC_VERTICES = 1082,
    IDC_WIRE = 1165,
    IDC_DETAILS = 1097,
    IDC_AUTO = 1163,
    IDC_INVISIBLE = 1186,
    IDC_TIME_SCALE = 1112,
    IDC_MAX_SPEED = 1481,
    IDC_AMPLITUDE = 1309,
    IDC_ACROSS = 1310,
    IDC_ALONG = 1311,
    IDC_PERIOD = 1483,
    IDC_MESH_WAVES = 1212,
    IDC_SHADER_WAVES = 1213,
    IDC_SEED = 1476,
    IDC_GRAPH = 1042,
    IDC_GRAPH_X = 1045,
    IDC_GRAPH_Y = 1046,
    IDC_GRAPH_TENSION = 1047,
    IDC_START_WIZARD = 1183,
};
/// The application's tool bar of a river: "Bilinear Mesh;AreaCreationContext".
constexpr unsigned kRiverToolBar = 57360;
constexpr unsigned kAreaCreation = 39473;

constexpr double kMinTension = 0.1, kMaxTension = 10;
constexpr double kMinSegments = 10, kMaxSegments = 10000;
// The lower bound also serves OnMeshStepChanged, which ignores smaller steps while the user types.
constexpr double kMinMeshStep = 0.01, kMaxMeshStep = 100000;
constexpr double kMaxDetails = 100;
constexpr double kMinTimeScale = 0.01, kMaxTimeScale = 100;
// kMaxFlow is the upper limit of the speed, the amplitude and the period alike, so changing it
// moves all three.
constexpr double kMaxFlow = 1000, kMinSpacing = 0.01, kMaxSpacing = 100, kMinPeriod = 0.1;
constexpr int kProfileGridLines = 11;

// A shore that is not assigned gives an empty label.
CString Label(ProjectableBrokenLine3D* line)
{
    return CString(line ? line->get_label() : "");
}

/// The river's reference point: its shift vector in world co-ordinates.
Vector3D ReferencePoint(RiverSurface& river)
{
    // Read from right to left: the shift vector is first taken back through the river's local
    // matrix and then into the world.
    return river.make_global() * river.get_loc_matr().inversed() * river.get_shift_vector();
}
} // namespace

// Recognises what stands in an edit while a number is still being typed, such as "-0." on the way
// to "-0.5". The whole text must match, so "-0.5" itself is not incomplete. Null counts as empty.
bool RiverPageText::is_incomplete_number(const char* text)
{
    static const char* const kStarts[] = {"", "-", "-0", "-0,", "-0."};
    for (const char* start : kStarts)
        if (std::strcmp(text ? text : "", start) == 0)
            return true;
    return false;
}

// Adds a half before cutting: 2.346 becomes 234.6, then 235.1, is cut to 235 and returns as 2.35.
double RiverPageText::two_decimals(double value)
{
    return std::trunc(value * 100 + 0.5) * 0.01;
}

const double RiverPageText::kDegreesPerRadian = 180 / 3.14159265358979323846;

void RiverPageText::AppendChild(GEditorHandlerCollection& children, GEditorHandler* child,
                                GObject* object)
{
    child->set_object(object);
    children.insert(child);
}

// The order matters: the limits are given to the edit control itself, so DDX_Control has to bind
// it first. By MFC custom the check also follows its own control's transfer directly, so that a
// failure is reported at that control.
void RiverPageText::NumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value,
                                   double lo, double hi)
{
    DDX_Control(dx, id, edit);
    DDX_Double(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, lo, hi);
}

// For numbers without limits, here the water level and the random seed.
void RiverPageText::FreeNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit,
                                       GDouble& value)
{
    DDX_Control(dx, id, edit);
    DDX_Double(dx, id, value);
}

// An id that the page does not have is passed over, so callers need not test for the control.
void RiverPageText::Enable(CWnd& page, int id, bool on)
{
    if (CWnd* control = page.GetDlgItem(id))
        control->EnableWindow(on);
}

// Reads the edit directly, without a data exchange, so it can serve change handlers in the middle
// of typing. A missing control leaves the text empty, which counts as incomplete and gives false.
bool RiverPageText::TypedNumber(CWnd& page, int id, double& value)
{
    CString text;
    if (CWnd* edit = page.GetDlgItem(id))
        edit->GetWindowText(text);
    return !RiverPageText::is_incomplete_number(text) && GParseNumberText(text, value);
}

// Goes straight to the control, so the page's own field keeps its former value until the next
// exchange.
void RiverPageText::ShowTwoDecimals(CWnd& page, int id, double value)
{
    CString text;
    text.Format("%.2lf", two_decimals(value));
    page.SetDlgItemText(id, text);
}

// --- pages -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(HeightAboveSurfacePage, PEPage)
ON_EN_CHANGE(IDC_LEVEL, OnLevelChanged)
END_MESSAGE_MAP()

HeightAboveSurfacePage::HeightAboveSurfacePage(CWnd* parent)
    : PEPage(IDD_HEIGHT_ABOVE_SURFACE, parent)
{
}

void HeightAboveSurfacePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LANDS, lands);
    FreeNumberExchange(dx, IDC_LEVEL, m_levelEdit, level);
    DDX_Double(dx, IDC_ABOVE_LAND, above_land);
}

// The item pointers are put there by SelectLandscapeHandler::set_data and belong to the scene, not
// to the list. The result is null before the list has a window and when nothing is selected.
ZMatrix* HeightAboveSurfacePage::selected_land()
{
    if (!lands.GetSafeHwnd())
        return nullptr;
    const int at = lands.GetCurSel();
    return at < 0 ? nullptr : reinterpret_cast<ZMatrix*>(lands.GetItemDataPtr(at));
}

// Windows also sends this notification when the program fills the edit, so it can arrive before
// the list is bound or filled; the window and count tests cover that. The height follows the land
// selected in the list, which need not be the river's own yet.
void HeightAboveSurfacePage::OnLevelChanged()
{
    double h = 0;
    ZMatrix* land = lands.GetSafeHwnd() && lands.GetCount() > 0 ? selected_land() : nullptr;
    if (!land || !TypedNumber(*this, IDC_LEVEL, h))
        return;
    // Takes the world point at height h into the land's co-ordinates. For a land that is merely
    // raised by 3, a level of 5 shows as 2.
    const Vector3D local = land->make_local() * Vector3D(0, 0, h);
    CString text;
    text.Format("%g", local.z);
    SetDlgItemText(IDC_ABOVE_LAND, text);
}

BEGIN_MESSAGE_MAP(ChannelDefinitionPage, PEPage)
ON_BN_CLICKED(IDC_LEFT_SHORE, OnLeftShore)
ON_BN_CLICKED(IDC_RIGHT_SHORE, OnRightShore)
ON_BN_CLICKED(IDC_REVERSE_FLOW, OnReverseFlow)
ON_BN_CLICKED(IDC_CLEAR_SHORES, OnClearShores)
END_MESSAGE_MAP()

ChannelDefinitionPage::ChannelDefinitionPage(CWnd* parent) : PEPage(IDD_CHANNEL_DEFINITION, parent)
{
}

void ChannelDefinitionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_LEFT_LABEL, left_label);
    DDX_Text(dx, IDC_RIGHT_LABEL, right_label);
    NumberExchange(dx, IDC_LEFT_TENSION, m_leftTension, left_tension, kMinTension, kMaxTension);
    NumberExchange(dx, IDC_RIGHT_TENSION, m_rightTension, right_tension, kMinTension, kMaxTension);
    NumberExchange(dx, IDC_SEGMENTS, m_segments, segments, kMinSegments, kMaxSegments);
    // Needed when the page is filled, because the buttons depend on the river's shores and not on
    // what the user typed.
    if (!dx->m_bSaveAndValidate)
        enable_buttons();
}

// Clearing needs at least one shore, reversing needs both. Without a river both buttons are
// greyed.
void ChannelDefinitionPage::enable_buttons()
{
    const bool l = river && river->get_left_shore(), r = river && river->get_right_shore();
    Enable(*this, IDC_CLEAR_SHORES, l || r);
    Enable(*this, IDC_REVERSE_FLOW, l && r);
}

// Starts the picking of one shore and returns; the context finishes the job later through the
// page, river and side handed to it here.
void ChannelDefinitionPage::pick_shore(int side)
{
    ContextManager* manager = ContextManager::Get();
    if (!river || !manager)
        return;
    manager->activate_context(GString("AssignRiverShoreContext"), true);
    // The new context is reached as the current one, so it can be set up only after the
    // activation. If another context is current the cast gives null and nothing is set.
    if (auto* c = dynamic_cast<AssignRiverShoreContext*>(ContextManager::GetCurrentContext()))
    {
        c->assigner.page = this;
        c->assigner.river = river;
        c->assigner.side = side;
    }
}

void ChannelDefinitionPage::OnLeftShore()
{
    pick_shore(RiverSurface::kLeftSide);
}

void ChannelDefinitionPage::OnRightShore()
{
    pick_shore(RiverSurface::kRightSide);
}

void ChannelDefinitionPage::OnReverseFlow()
{
    if (!river)
        return;
    auto* reverse = new ReverseFlowCommand;
    reverse->river = river;
    AbstractCommand::Run(reverse);
    // The labels are read back from the river after the command, so they show the shores as it
    // left them.
    SetDlgItemText(IDC_LEFT_LABEL, Label(river->get_left_shore()));
    SetDlgItemText(IDC_RIGHT_LABEL, Label(river->get_right_shore()));
}

void ChannelDefinitionPage::OnClearShores()
{
    if (!river)
        return;
    auto* clear = new ClearRiverShoresCommand;
    clear->river = river;
    // The old shores must be noted before the command runs, while the river still has them.
    clear->old_left = river->get_left_shore();
    clear->old_right = river->get_right_shore();
    AbstractCommand::Run(clear);
    SetDlgItemText(IDC_LEFT_LABEL, "");
    SetDlgItemText(IDC_RIGHT_LABEL, "");
    // The same state that enable_buttons gives a river without shores.
    Enable(*this, IDC_CLEAR_SHORES, false);
    Enable(*this, IDC_REVERSE_FLOW, false);
}

BEGIN_MESSAGE_MAP(RiverSettingsPage, PEPage)
ON_EN_CHANGE(IDC_MESH_STEP, OnMeshStepChanged)
ON_BN_CLICKED(IDC_WIRE, OnWireOrAuto)
ON_BN_CLICKED(IDC_AUTO, OnWireOrAuto)
END_MESSAGE_MAP()

RiverSettingsPage::RiverSettingsPage(CWnd* parent) : PEPage(IDD_RIVER_SETTINGS, parent) {}

void RiverSettingsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_MESH_STEP, m_meshStep, mesh_step, kMinMeshStep, kMaxMeshStep);
    DDX_Text(dx, IDC_VERTICES, vertices);
    DDX_Control(dx, IDC_WIRE, m_wire);
    DDX_Check(dx, IDC_WIRE, wire);
    NumberExchange(dx, IDC_DETAILS, m_details, details, 0, kMaxDetails);
    DDX_Control(dx, IDC_AUTO, m_auto);
    DDX_Check(dx, IDC_AUTO, automatic);
    DDX_Control(dx, IDC_INVISIBLE, m_invisible);
    DDX_Check(dx, IDC_INVISIBLE, invisible);
    // Must follow the check box transfers above, since enable_details reads the buttons in the
    // dialog and not the page's fields.
    if (!dx->m_bSaveAndValidate)
        enable_details();
}

// The detail number can be typed only when the wire is drawn and the automatic choice is off. With
// the wire off, the automatic box is greyed as well.
void RiverSettingsPage::enable_details()
{
    const bool w = IsDlgButtonChecked(IDC_WIRE) != 0;
    Enable(*this, IDC_AUTO, w);
    Enable(*this, IDC_DETAILS, w && IsDlgButtonChecked(IDC_AUTO) == 0);
}

void RiverSettingsPage::OnWireOrAuto()
{
    enable_details();
}

// Applies a step to the river while it is typed, so that the vertex count can follow. Unfinished
// input is skipped: on the way to 0.05 the text "0.0" reads as 0, which lies below the smallest
// step.
void RiverSettingsPage::OnMeshStepChanged()
{
    double step = 0;
    if (!river || !TypedNumber(*this, IDC_MESH_STEP, step) || step < kMinMeshStep)
        return;
    river->set_river_mesh_step(step);
    river->set_shore_changed();
    int nx = 0, ny = 0;
    // An invalid river shows 0 vertices; a valid one of 11 by 201 shows 2211.
    const int count = river->check_validity(nx, ny, true, true) ? nx * ny : 0;
    CString text;
    text.Format("%d", count);
    SetDlgItemText(IDC_VERTICES, text);
    // Comes last, when the river already has the new step.
    river->notifyModifiers();
}

FrameRateControlPage::FrameRateControlPage(CWnd* parent) : PEPage(IDD_FRAME_RATE, parent) {}

void FrameRateControlPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_TIME_SCALE, m_timeScale, time_scale, kMinTimeScale, kMaxTimeScale);
}

BEGIN_MESSAGE_MAP(FlowParametersPage, PEPage)
ON_BN_CLICKED(IDC_MESH_WAVES, OnTypeChanged)
ON_BN_CLICKED(IDC_SHADER_WAVES, OnTypeChanged)
END_MESSAGE_MAP()

FlowParametersPage::FlowParametersPage(CWnd* parent) : PEPage(IDD_FLOW_PARAMETERS, parent) {}

void FlowParametersPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_MAX_SPEED, m_maxSpeed, max_speed, 0, kMaxFlow);
    NumberExchange(dx, IDC_AMPLITUDE, m_amplitude, amplitude, 0, kMaxFlow);
    NumberExchange(dx, IDC_ACROSS, m_across, across, kMinSpacing, kMaxSpacing);
    NumberExchange(dx, IDC_ALONG, m_along, along, kMinSpacing, kMaxSpacing);
    NumberExchange(dx, IDC_PERIOD, m_period, period, kMinPeriod, kMaxFlow);
    // The same limits that the edits were given above, tested here on the transferred values.
    DDV_MinMaxDouble(dx, double(amplitude), 0, kMaxFlow);
    DDV_MinMaxDouble(dx, double(max_speed), 0, kMaxFlow);
    DDV_MinMaxDouble(dx, double(period), kMinPeriod, kMaxFlow);
    DDX_Control(dx, IDC_MESH_WAVES, m_mesh);
    DDX_Control(dx, IDC_SHADER_WAVES, m_shader);
    // DDX_Radio numbers the buttons of the group from 0, starting with the mesh waves. get_data
    // hands that number to the river as its perturbation type, so the order of the buttons in the
    // dialog is part of its meaning.
    DDX_Radio(dx, IDC_MESH_WAVES, type);
    FreeNumberExchange(dx, IDC_SEED, m_seed, seed);
    if (!dx->m_bSaveAndValidate)
        enable_by_type();
}

// Mesh waves use the period, the other type the two spacings. The button is asked rather than the
// type field, because a click does not update the field before the next exchange.
void FlowParametersPage::enable_by_type()
{
    const bool mesh = IsDlgButtonChecked(IDC_MESH_WAVES) != 0;
    Enable(*this, IDC_PERIOD, mesh);
    Enable(*this, IDC_ACROSS, !mesh);
    Enable(*this, IDC_ALONG, !mesh);
}

void FlowParametersPage::OnTypeChanged()
{
    enable_by_type();
}

SpeedProfilePage::SpeedProfilePage(CWnd* parent) : PEPage(IDD_SPEED_PROFILE, parent) {}

void SpeedProfilePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    NumberExchange(dx, IDC_GRAPH_TENSION, m_tension, tension, kMinTension, kMaxTension);
}

BEGIN_MESSAGE_MAP(CreateRiverWizardPage, PEPage)
ON_BN_CLICKED(IDC_START_WIZARD, OnStartWizard)
END_MESSAGE_MAP()

CreateRiverWizardPage::CreateRiverWizardPage(RiverSurface* river_, CWnd* parent)
    : PEPage(IDD_CREATE_RIVER_WIZARD, parent), river(river_)
{
}

// The wizard is shared, not owned by the page, and counts as busy while it has a water object.
// Start is offered only when it has none.
void CreateRiverWizardPage::enable_start()
{
    Enable(*this, IDC_START_WIZARD, !StartWaterWizardCommand::get_river_wizard().get_water());
}

void CreateRiverWizardPage::OnStartWizard()
{
    RiverCreationWizard& wizard = StartWaterWizardCommand::get_river_wizard();
    // Tested again at the click, since the wizard may have been started elsewhere after the button
    // was last enabled.
    if (!river || wizard.get_water())
        return;
    // The wizard gets its river before it is initialised. From then on get_water marks it as
    // taken, so the button is greyed.
    wizard.set_water(river);
    wizard.initialize();
    Enable(*this, IDC_START_WIZARD, false);
}

// --- the root ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(StreamcourseEditorHandler, ModifyObjectHandler)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(kAreaCreation, OnUpdateAreaCreation)
ON_COMMAND(kAreaCreation, OnAreaCreation)
END_MESSAGE_MAP()

void StreamcourseEditorHandler::set_object(GObject* object)
{
    // Another kind of object is ignored and the handler keeps the one it had.
    if (g_cast<RiverSurface>(object))
        ModifyObjectHandler::set_object(object);
}

void StreamcourseEditorHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, kRiverToolBar, 0);
}

// Adds the river's pages in the order in which they are inserted here. Most handlers edit the
// river itself; the mesh shader's handler gets the shader as its object instead.
void StreamcourseEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* river = g_cast<RiverSurface>(get_object());
    if (!river)
        return;
    auto add = [&](GEditorHandler* handler, GObject* object)
    {
        handler->set_object(object);
        children.insert(handler);
    };
    add(new GObjectColorHandler, river);
    add(new SelectLandscapeHandler, river);
    add(new StreamcourseHandler, river);
    add(new RiverSettingsHandler, river);
    add(new RiverFrameRateHandler, river);
    add(new FlowParametersHandler, river);
    add(new ExternalPerturbationsHandler, river);
    // The list is filled just to learn whether a modifier exists for a river; without one the
    // modifiers node is left out.
    GClassDictionary offered;
    if (ExternalObjectModifier::SelectModifiersListFor(river->getMetaClass(), offered))
        add(new ExternalModifiersHandler, river);
    if (Shader* root = river->get_shaders())
        for (long i = 0; i < root->getCount(); ++i)
            if (auto* mesh = g_cast<MeshShader>(root->at(i)))
            {
                add(new MeshShaderEditorHandler, mesh);
                // Only the first mesh shader among the children gets a node.
                break;
            }
}

// Shared by the move, scale, rotate, duplicate and trajectory commands, which stay greyed while
// this handler answers for them.
void StreamcourseEditorHandler::OnUpdateDisabled(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void StreamcourseEditorHandler::OnUpdateAreaCreation(CCmdUI* ui)
{
    // The context is looked up by its class name, so the command is greyed when no such class is
    // registered.
    ui->Enable(GMetaClass::FindByName("AreaCreationContext") && g_cast<RiverSurface>(get_object()));
}

void StreamcourseEditorHandler::OnAreaCreation()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("AreaCreationContext"), true);
}

// --- the pages' handlers -----------------------------------------------------------------

void RiverPageHandler::set_object(GObject* object)
{
    if (g_cast<RiverSurface>(object))
        GEditorHandler::set_object(object);
}

// Null until a river has been set, so set_data and get_data test the result before they use it.
RiverSurface* RiverPageHandler::river() const
{
    return g_cast<RiverSurface>(get_object());
}

PEPage* SelectLandscapeHandler::get_editor(CWnd* parent)
{
    return PageOn(new HeightAboveSurfacePage(parent), IDD_HEIGHT_ABOVE_SURFACE, parent);
}

void SelectLandscapeHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<HeightAboveSurfacePage*>(&base);
    RiverSurface* r = river();
    if (!page || !r)
        return;
    // The level shown is the world height of the river's reference point. The height above land is
    // the same point seen from the river's own land, or 0 if it has none.
    const Vector3D p = ReferencePoint(*r);
    page->level = p.z;
    ZMatrix* own = r->get_land();
    page->above_land = own ? RiverPageText::two_decimals((own->make_local() * p).z) : 0.0;
    // The plain fields are set before this call and the list after it, because the list has no
    // window until DoDataExchange has bound it.
    GEditorHandler::set_data(base);
    // The page can be filled more than once, so the old entries go first.
    page->lands.ResetContent();
    for (Scene_Iterator it; it(); ++it)
        if (auto* land = g_cast<ZMatrix>(it.object()))
        {
            // The index comes from AddString because a sorted list may put the entry elsewhere
            // than at the end.
            const int at = page->lands.AddString(land->get_label());
            page->lands.SetItemDataPtr(at, land);
            if (land == own)
                page->lands.SetCurSel(at);
        }
}

int SelectLandscapeHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<HeightAboveSurfacePage*>(&base);
    RiverSurface* r = river();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    // With no selection, or with the same land selected, the land and its area stay as they are. A
    // different land drops the area, which was chosen for the former one.
    if (ZMatrix* chosen = page->selected_land(); chosen && chosen != r->get_land())
    {
        r->set_land(chosen);
        r->set_land_area(nullptr);
    }
    const Vector3D v = (r->get_loc_matr() * r->make_local()) * Vector3D(0, 0, page->level);
    const Vector3D shift = r->get_shift_vector();
    const Vector3D moved(shift.x + v.x, shift.y + v.y, v.z);
    // The mesh is marked as changed only for a shift that differs, since the mark asks for new
    // work on the river.
    if (!(moved == shift))
    {
        r->set_mesh_changed();
        r->set_shift_vector(moved);
    }
    return 1;
}

PEPage* StreamcourseHandler::get_editor(CWnd* parent)
{
    auto* page = PageOn(new ChannelDefinitionPage(parent), IDD_CHANNEL_DEFINITION, parent);
    // PageOn may give null, so the page is touched only after this test. Until the river is set,
    // the page's button handlers return without doing anything.
    if (page)
        page->river = river();
    return page;
}

void StreamcourseHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ChannelDefinitionPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r)
        return;
    // Must precede the base call: filling the page runs enable_buttons, which reads the shores
    // from this pointer.
    page->river = r;
    page->left = r->get_left_shore();
    page->right = r->get_right_shore();
    page->left_label = Label(page->left);
    page->right_label = Label(page->right);
    page->left_tension = r->get_left_spline().get_tension();
    page->right_tension = r->get_right_spline().get_tension();
    page->segments = r->get_spline_segments();
    GEditorHandler::set_data(base);
}

int StreamcourseHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ChannelDefinitionPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    const double left = page->left_tension, right = page->right_tension;
    // The comparison has to come before the two set_tension calls, while the splines still hold
    // the old values. Equal tensions leave the shore mark alone.
    if (left != r->get_left_spline().get_tension() || right != r->get_right_spline().get_tension())
        r->set_shore_changed();
    r->get_left_spline().set_tension(left);
    r->get_right_spline().set_tension(right);
    // The fraction is cut off: 20.7 segments become 20.
    r->set_spline_segments(int(double(page->segments)));
    return 1;
}

PEPage* RiverSettingsHandler::get_editor(CWnd* parent)
{
    auto* page = PageOn(new RiverSettingsPage(parent), IDD_RIVER_SETTINGS, parent);
    if (!page)
        return nullptr;
    page->river = river();
    // Greys the number from the river's own flag, before set_data has filled the automatic box.
    if (page->river && page->river->get_auto_details())
        Enable(*page, IDC_DETAILS, false);
    return page;
}

void RiverSettingsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<RiverSettingsPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r)
        return;
    page->mesh_step = r->get_river_mesh_step();
    page->wire = r->get_draw_in_wire() ? 1 : 0;
    page->details = r->get_level_of_details();
    page->automatic = r->get_auto_details() ? 1 : 0;
    page->invisible = r->get_invisible_flag();
    int nx = 0, ny = 0;
    // This count comes from the rough grid size; the one shown after typing a step comes from
    // check_validity.
    r->getRoughNxNyNumber(nx, ny);
    page->vertices = nx * ny;
    GEditorHandler::set_data(base);
}

int RiverSettingsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<RiverSettingsPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    r->set_river_mesh_step(page->mesh_step);
    r->set_draw_in_wire(page->wire != 0);
    // The page holds the level as a real number, and its fraction is cut off: 12.9 becomes 12.
    r->set_level_of_details(int(double(page->details)));
    r->set_auto_details(page->automatic != 0);
    r->set_invisible_flag(page->invisible);
    return 1;
}

PEPage* RiverFrameRateHandler::get_editor(CWnd* parent)
{
    return PageOn(new FrameRateControlPage(parent), IDD_FRAME_RATE, parent);
}

void RiverFrameRateHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FrameRateControlPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r)
        return;
    page->time_scale = r->get_frame_rate();
    GEditorHandler::set_data(base);
}

int RiverFrameRateHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FrameRateControlPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    const double scale = page->time_scale;
    // The factor from the old rate to the new: going from 0.5 to 2 gives 4. It must be taken
    // before set_frame_rate overwrites the old rate. The page's lower limit of 0.01 keeps a rate
    // entered here from becoming a zero divisor next time.
    const double ratio = scale / r->get_frame_rate();
    // An unchanged rate skips the rescaling.
    if (ratio != 1)
        r->rescale(ratio);
    r->set_frame_rate(scale);
    return 1;
}

PEPage* FlowParametersHandler::get_editor(CWnd* parent)
{
    return PageOn(new FlowParametersPage(parent), IDD_FLOW_PARAMETERS, parent);
}

void FlowParametersHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FlowParametersPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r)
        return;
    page->max_speed = r->get_max_speed();
    page->amplitude = r->get_ripples_amp();
    page->period = r->get_ripples_period();
    page->across = r->get_x_wave_length();
    page->along = r->get_y_wave_length();
    page->seed = r->get_random_seed();
    page->type = r->get_perturbations_type();
    GEditorHandler::set_data(base);
}

// The period and both spacings are stored whichever wave type is chosen, so the values of greyed
// edits are still there when the type is switched back.
int FlowParametersHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FlowParametersPage*>(&base);
    RiverSurface* r = river();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    r->set_max_speed(page->max_speed);
    r->set_ripples_amp(page->amplitude);
    r->set_ripples_period(page->period);
    r->set_x_wave_length(page->across);
    r->set_y_wave_length(page->along);
    r->set_random_seed(int(double(page->seed)));
    r->set_perturbations_type(page->type);
    return 1;
}

// The speed profile hangs below the flow page and gets the river's spline as its object, not the
// river.
void FlowParametersHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (RiverSurface* r = river())
    {
        auto* profile = new SpeedProfileHandler;
        profile->set_object(r->get_speed_profile());
        children.insert(profile);
    }
}

// Accepts a spline only. This is why the class does not derive from RiverPageHandler, which takes
// nothing but rivers.
void SpeedProfileHandler::set_object(GObject* object)
{
    if (g_cast<SimpleSpline>(object))
        GEditorHandler::set_object(object);
}

PEPage* SpeedProfileHandler::get_editor(CWnd* parent)
{
    auto* page = PageOn(new SpeedProfilePage(parent), IDD_SPEED_PROFILE, parent);
    if (!page)
        return nullptr;
    // The graph replaces the dialog's placeholder control, so the page must already have its
    // window.
    page->graph.SubclassDlgItem(IDC_GRAPH, page);
    if (auto* spline = g_cast<SimpleSpline>(get_object()))
    {
        // The graph works on the river's own spline, not on a copy. Both axes run from 0 to 1, and
        // the two indicator controls belong to the page.
        page->graph.m_spline = spline;
        page->graph.m_xIndicator = page->GetDlgItem(IDC_GRAPH_X);
        page->graph.m_yIndicator = page->GetDlgItem(IDC_GRAPH_Y);
        page->graph.m_min = Vector2D(0, 0);
        page->graph.m_max = Vector2D(1, 1);
        page->graph.m_gridLines = kProfileGridLines;
    }
    return page;
}

void SpeedProfileHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SpeedProfilePage*>(&base);
    auto* spline = g_cast<SimpleSpline>(get_object());
    if (!page || !spline)
        return;
    page->tension = spline->get_tension();
    // Asks for a repaint so that the graph shows the spline as it is now.
    page->Invalidate();
    GEditorHandler::set_data(base);
}

int SpeedProfileHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SpeedProfilePage*>(&base);
    auto* spline = g_cast<SimpleSpline>(get_object());
    if (!page || !spline || !GEditorHandler::get_data(base))
        return 0;
    spline->set_tension(page->tension);
    // Must follow set_tension, so that the coefficients are worked out with the new tension before
    // the graph is painted again.
    spline->coeff();
    page->Invalidate();
    return 1;
}

// Unlike the other river handlers, this one stores null for an object that is not a river, instead
// of keeping the former one. Its page then has no river, and the start button does nothing.
void CreateRiverWizardHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<RiverSurface>(object));
}

PEPage* CreateRiverWizardHandler::get_editor(CWnd* parent)
{
    auto* river = g_cast<RiverSurface>(get_object());
    return PageOn(new CreateRiverWizardPage(river, parent), IDD_CREATE_RIVER_WIZARD, parent);
}

void CreateRiverWizardHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CreateRiverWizardPage*>(&base);
    if (!page)
        return;
    GEditorHandler::set_data(base);
    // Looks at the wizard each time the page is filled, because it may have been started or
    // released since the last time.
    page->enable_start();
}

// Registers the root handler as the editor of rivers when the module's static objects are built.
// The handlers below it need no entry for this, as collect_subnodes creates them.
static const GEditorRegistrator gRiverEditor(&StreamcourseEditorHandler::gMetaClass_,
                                             &RiverSurface::gMetaClass_);

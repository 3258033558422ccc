/*
 * Builds the shadow nodes of a light in the property editor, with the dialogs they show and the
 * commands they run. A node keeps its light or map as its object: set_data copies that object's
 * values into the page, and get_data copies them back once the base class has accepted the page or
 * UpdateData has succeeded. Nodes for single maps and the node for a point light's maps share one
 * dialog and the pair ShowMapSettings and TakeMapSettings. Adding, deleting and switching maps run
 * as commands; after an add or a delete the subtree is refreshed, since the nodes mirror the
 * light's map collection.
 */
#include "app/object_nodes/lights/ShadowHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/commands/LightCommands.h"
#include "app/commands/ViewPortCommands.h"
#include "app/controls/ControlCommands.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/shader_nodes/ColorPages.h"
#include "app/shader_nodes/SizeDensityPages.h"
#include "app/viewports/SplitterViewPort.h"
#include "math/GBox.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <vector>

namespace
{
// Limits of the map pages.
constexpr double kShadowRangeMin = 0.5, kShadowRangeMax = 10.0;
constexpr double kShadowBiasMin = 0.001, kShadowBiasMax = 100.0;
constexpr double kShadowSizeMin = 10.0, kShadowSizeMax = 4096.0;
// Shared by the intensity field of the colour page and by the intensity curve's divider, so the
// two ranges stay equal.
constexpr double kShadowIntensityMax = 1000.0;

// The control ids here are the keys by which GShadowColorHandler::bindings() ties each field to a
// property of the light, so an id changed in one place must change in the other.
const PageTable kShadowColorTable{
    "CShadowColorDialog",
    IDD_SHADOW_COLOR,
    {{PageField::Number, IDC_SHADOW_COLOR_INTENSITY, 0.0, kShadowIntensityMax},
     {PageField::Number, IDC_SHADOW_COLOR_OPACITY, 0.0, 1.0},
     {PageField::Color, IDC_SHADOW_COLOR_BUTTON}},
    {}};

// The result can be null, so callers test it before they use the light; a node with no light then
// shows and changes nothing.
UniformLightSource3D* ShadowLightOf(GObject* object)
{
    return g_cast<UniformLightSource3D>(object);
}

/// Makes a page of the handler's dialog, or none.
template <class Page> PEPage* MakeShadowPage(CWnd* parent, unsigned dialogId)
{
    auto* page = new Page(parent);
    // The page object exists before its window does. When the dialog cannot be created the object
    // is deleted here, and the caller gets null instead of a page without a window.
    if (!page->Create(g_hAppModule, dialogId, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// How a map is made, onto the page.
void ShowMapSettings(const ShadowMaskCommon& map, CShadowParametersDialog& page)
{
    // Fills the page's members only; the controls are not touched here, so callers hand the page
    // to GEditorHandler::set_data afterwards. The lock is left out because the point light's page
    // does not use it.
    page.generate = map.getGenerateMap();
    page.size = double(map.size());
    page.range = map.get_range();
    page.bias = map.get_bias();
    page.a_buffer = map.a_buff_flag() ? 1 : 0;
}

void TakeMapSettings(ShadowMaskCommon& map, const CShadowParametersDialog& page)
{
    map.setGenerateMap(page.generate);
    // The page holds the size as a floating-point number and the map takes an integer, so a
    // fraction is cut off: 512.7 becomes 512.
    map.size(int(double(page.size)));
    map.set_range(page.range);
    map.set_bias(page.bias);
    map.a_buff_flag(page.a_buffer != 0);
}

bool IsPerspective(const ShadowMaskCommon& map)
{
    // Decides whether "lock on included objects" applies: the map nodes read and enable the lock
    // only for a projection that is not perspective.
    return map.getProjector().getViewportInfo().isPerspective();
}

/// Every map of the light is off.
bool AllMapsOff(const UniformLightSource3D& light)
{
    // Empty slots are skipped, and a collection without maps counts as all off, so the menu item
    // of a light with no maps shows its check mark.
    const ShadowsCollection& maps = light.get_shadows();
    for (long i = 0; i < maps.getCount(); ++i)
        if (maps.at(i) && maps.at(i)->use_shadow())
            return false;
    return true;
}
} // namespace

// ---- the map pages -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShadowParametersDialog, PEPage)
ON_BN_CLICKED(IDC_SHADOW_VIEW, OnShadowViewInCurrViewport)
END_MESSAGE_MAP()

CShadowParametersDialog::CShadowParametersDialog(CWnd* parent)
    : CShadowParametersDialog(IDD_SHADOW_PARAMETERS, parent)
{
}

// Lets a derived page use the same members with another dialog template, as OmniShadowDialog does.
CShadowParametersDialog::CShadowParametersDialog(unsigned dialogId, CWnd* parent)
    : PEPage(dialogId, parent)
{
}

void CShadowParametersDialog::DoDataExchange(CDataExchange* dx)
{
    // The controls are attached first, because DDV_MinMaxNumEdit works on the edit control objects
    // and not on the values.
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHADOW_VIEW, m_view);
    DDX_Control(dx, IDC_SHADOW_LOCK, m_lockCheck);
    DDX_Control(dx, IDC_SHADOW_RANGE, m_rangeEdit);
    DDX_Control(dx, IDC_SHADOW_BIAS, m_biasEdit);
    DDX_Control(dx, IDC_SHADOW_NEVER, m_never);
    DDX_Control(dx, IDC_SHADOW_FIRST_FRAME, m_firstFrame);
    DDX_Control(dx, IDC_SHADOW_EVERY_FRAME, m_everyFrame);
    DDX_Control(dx, IDC_SHADOW_A_BUFFER, m_aBufferCheck);
    DDX_Control(dx, IDC_SHADOW_SIZE, m_sizeEdit);
    DDV_MinMaxNumEdit(dx, m_rangeEdit, kShadowRangeMin, kShadowRangeMax);
    DDX_Double(dx, IDC_SHADOW_RANGE, range);
    DDV_MinMaxNumEdit(dx, m_biasEdit, kShadowBiasMin, kShadowBiasMax);
    DDX_Double(dx, IDC_SHADOW_BIAS, bias);
    DDV_MinMaxNumEdit(dx, m_sizeEdit, kShadowSizeMin, kShadowSizeMax);
    DDX_Double(dx, IDC_SHADOW_SIZE, size);
    // The value is the zero-based position in the radio group that starts at the "never" button,
    // so 0 means never. The group's order in the dialog template therefore fixes the number stored
    // in the map.
    DDX_Radio(dx, IDC_SHADOW_NEVER, generate);
    DDX_Check(dx, IDC_SHADOW_A_BUFFER, a_buffer);
    DDX_Check(dx, IDC_SHADOW_LOCK, lock);
}

void CShadowParametersDialog::OnShadowViewInCurrViewport()
{
    WorldViewPort* viewport = WorldViewPort::GetFirst();
    // The cast also rejects a null view port, and it stands before the two calls on the view port,
    // so those run only on an existing pane.
    if (!shadow_map || !dynamic_cast<SplitterViewPort*>(viewport) ||
        viewport->viewport_locked(false) || viewport->viewport_disabled())
        return;
    auto* command = new AttachWVPToObjectCommand;
    command->set_owner(shadow_map);
    // The owner must be set before the command is asked whether it can run. A command that cannot
    // run is deleted here; after Do() this code no longer touches it.
    if (command->isEnable())
        command->Do();
    else
        delete command;
}

OmniShadowDialog::OmniShadowDialog(CWnd* parent) : CShadowParametersDialog(IDD_OMNI_SHADOW, parent)
{
}

void OmniShadowDialog::DoDataExchange(CDataExchange* dx)
{
    // Goes straight to PEPage and skips the parent class, whose exchange would look for
    // IDC_SHADOW_* controls while this one uses the IDC_OMNI_* ids. Range, bias and lock are not
    // exchanged and keep their values.
    PEPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_OMNI_NEVER, generate);
    DDX_Check(dx, IDC_OMNI_A_BUFFER, a_buffer);
    DDX_Control(dx, IDC_OMNI_SIZE, m_sizeEdit);
    DDV_MinMaxNumEdit(dx, m_sizeEdit, kShadowSizeMin, kShadowSizeMax);
    DDX_Double(dx, IDC_OMNI_SIZE, size);
}

MRV_IMPLEMENT_TABLE_PAGE(CShadowColorDialog, kShadowColorTable)

// ---- the common shadow options -----------------------------------------------------------

G_IMPLEMENT_META(GShadowCommonOptionsHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GShadowCommonOptionsHandler, GEditorHandler)
ON_COMMAND(ID_PE_DISABLE_ALL_SHADOWS, OnDisableAll)
ON_UPDATE_COMMAND_UI(ID_PE_DISABLE_ALL_SHADOWS, OnUpdateDisableAll)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdateAlways)
END_MESSAGE_MAP()

void GShadowCommonOptionsHandler::set_object(GObject* object)
{
    // An object that is not a light leaves the node without one; set_data, get_data and
    // collect_subnodes then return early.
    GEditorHandler::set_object(ShadowLightOf(object));
}

PEPage* GShadowCommonOptionsHandler::get_editor(CWnd* parent)
{
    return ShadowCommonOptionsPEPage::Make(parent);
}

void GShadowCommonOptionsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    UniformLightSource3D* light = ShadowLightOf(get_object());
    PageValue* value = page ? page->value_of(IDC_SHADOW_BY_RESOLUTION) : nullptr;
    if (!light || !value)
        return;
    value->number = light->get_shadows().m_finest_only;
    // Moves the value just stored in the page's table out to the check box; without it the control
    // would keep its former state.
    base.UpdateData(FALSE);
    if (CWnd* check = page->GetDlgItem(IDC_SHADOW_BY_RESOLUTION))
        check->EnableWindow(light->get_shadows().getCount() > 1);
}

int GShadowCommonOptionsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!light || !page || !page->UpdateData(TRUE))
        return 0;
    light->get_shadows().m_finest_only = page->value_of(IDC_SHADOW_BY_RESOLUTION)->number != 0;
    return 1;
}

void GShadowCommonOptionsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!light)
        return;
    const ShadowsCollection& maps = light->get_shadows();
    // Node order follows map order. Each node gets its map before it is inserted.
    for (long i = 0; i < maps.getCount(); ++i)
    {
        auto* node = new GShadowCommonHandler(1);
        node->set_object(maps.at(i));
        children.insert(node);
    }
    // One colour node serves all the maps, because shadow colour, intensity and opacity are
    // properties of the light and not of a map.
    if (maps.getCount() > 0)
    {
        auto* colour = new GShadowColorHandler;
        colour->set_object(light);
        children.insert(colour);
    }
}

unsigned GShadowCommonOptionsHandler::get_menu_idr()
{
    return IDR_PE_SHADOW_OPTIONS_MENU;
}

void GShadowCommonOptionsHandler::OnUpdateDisableAll(CCmdUI* ui)
{
    UniformLightSource3D* light = ShadowLightOf(get_object());
    ui->Enable(light != nullptr);
    // The check mark uses the same test as OnDisableAll, so a checked item means that the next
    // click turns the maps on.
    ui->SetCheck(light && AllMapsOff(*light) ? 1 : 0);
}

void GShadowCommonOptionsHandler::OnDisableAll()
{
    PropertiesEditor* editor = get_property_editor();
    GEditorHandlerCollection* children = get_subnodes();
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!editor || !light || !children || children->getCount() == 0)
        return;
    // Every map goes off while any is on, else every map on; only the maps
    // that change are switched, so undo gives each its former state.
    const bool switchOn = AllMapsOff(*light);
    // With maps on, off, on, AllMapsOff is false and switchOn is false: the middle map already
    // matches and is skipped, and two switch commands are collected. With all three off, switchOn
    // is true and three are collected.
    auto* all = new GeneralCommand;
    for (long i = children->getCount() - 1; i >= 0; --i)
    {
        GEditorHandler* child = children->at(i);
        // The children also include the colour node, whose object is the light; it is no map, so
        // it is passed over.
        auto* map = child ? g_cast<ShadowMaskCommon>(child->get_object()) : nullptr;
        if (!map || map->use_shadow() == switchOn)
            continue;
        // The undo data is made from the editor's current handler, so the child has to be made
        // current first.
        editor->make_current(child);
        auto* turn = new TurnoffHandlerCommand;
        turn->make_undo_data(editor, editor->get_current_handler());
        all->insert(turn);
    }
    // The switches run together once the whole list is collected, so switchOn and the per-map
    // tests all see the state before the click. Afterwards this node is made current again, as the
    // loop had moved the selection to the children.
    all->Do();
    editor->make_current(this);
}

void GShadowCommonOptionsHandler::OnPeInsert()
{
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!light)
        return;
    auto* command = new InsShadMapCommand;
    command->set_params(this, light, light->getLightType() != UniformLightSource3D::Parallel);
    command->Do();
    light->object_modified();
    // Must follow the command: collect_subnodes reads the light's collection, and the new map gets
    // its node only once it is in there.
    refresh_subtree();
}

void GShadowCommonOptionsHandler::OnUpdateAlways(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// ---- one map -----------------------------------------------------------------------------

G_IMPLEMENT_META(GShadowCommonHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GShadowCommonHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdatePeInsert)
ON_COMMAND(ID_PE_DELETE, OnPeDelete)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdatePeDelete)
END_MESSAGE_MAP()

GShadowCommonHandler::GShadowCommonHandler(int underOptions) : m_underOptions(underOptions) {}

void GShadowCommonHandler::set_object(GObject* object)
{
    // The cast is only a type test; the object itself is passed on. Anything that is not a map
    // leaves the node empty.
    GEditorHandler::set_object(g_cast<ShadowMaskCommon>(object) ? object : nullptr);
}

PEPage* GShadowCommonHandler::get_editor(CWnd* parent)
{
    PEPage* page = MakeShadowPage<CShadowParametersDialog>(parent, IDD_SHADOW_PARAMETERS);
    // A map of another class than ShadowMap leaves this null, and the page's view button then does
    // nothing.
    if (page)
        static_cast<CShadowParametersDialog*>(page)->shadow_map = g_cast<ShadowMap>(get_object());
    return page;
}

void GShadowCommonHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CShadowParametersDialog*>(&base);
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    if (!page || !map)
        return;
    ShowMapSettings(*map, *page);
    const bool perspective = IsPerspective(*map);
    // For a perspective map the page's lock value is left as it was and the check box is disabled
    // below.
    if (!perspective)
        page->lock = map->get_lock_on_included_objects() ? 1 : 0;
    GEditorHandler::set_data(base);
    page->m_lockCheck.EnableWindow(!perspective);
}

int GShadowCommonHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CShadowParametersDialog*>(&base);
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    // The base call comes last in the test: if it returns 0, the map has not been touched.
    if (!page || !map || !GEditorHandler::get_data(base))
        return 0;
    TakeMapSettings(*map, *page);
    // Only a ShadowMap can have a view port attached; for other maps, or with none attached, the
    // lock alone is handled in the last branch.
    auto* shown = g_cast<ShadowMap>(map);
    WorldViewPort* viewport = shown ? shown->GetWVP() : nullptr;
    if (viewport)
    {
        // The view the user set up through the map becomes the map's view.
        map->setCameraParametersInfo(viewport->getCameraInfo());
        map->set_lock_on_included_objects(page->lock != 0);
        // Locked, the map's camera is fitted around the included objects and handed back to the
        // view port, so both show the same view. The view port's camera was stored in the map
        // first, so when there is no box to fit, the user's view stays.
        if (page->lock != 0)
        {
            GBasicBox box;
            if (map->getBoxOverIncluded(box))
                map->look_overall(box);
            viewport->setCameraInfo(map->getProjector().getCameraInfo());
            // The scene is drawn at once only if the window exists and was created by the calling
            // thread.
            if (viewport->GetSafeHwnd() &&
                ::GetWindowThreadProcessId(viewport->GetSafeHwnd(), nullptr) ==
                    ::GetCurrentThreadId())
                viewport->draw_scene(true);
        }
    }
    else if (!IsPerspective(*map))
        map->set_lock_on_included_objects(page->lock != 0);
    return 1;
}

void GShadowCommonHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new GShadowExcludeObjectsHandler);
}

// Null for a spot light's map, whose parent is not the options node. Add and Delete depend on
// this, so they are greyed there and their handlers return without effect.
UniformLightSource3D* GShadowCommonHandler::options_light() const
{
    GEditorHandler* parent = get_parent();
    return parent && g_cast<GShadowCommonOptionsHandler>(parent)
               ? ShadowLightOf(parent->get_object())
               : nullptr;
}

unsigned GShadowCommonHandler::get_menu_idr()
{
    GEditorHandler* parent = get_parent();
    if (!parent)
        return IDR_PE_DISABLE_MENU;
    UniformLightSource3D* light = ShadowLightOf(parent->get_object());
    // The count is read at each call, so the same node changes menu when a second map is added or
    // the second last is deleted.
    if (light && light->get_shadows().getCount() == 1)
        return IDR_PE_SHADOW_MAP_MENU;
    return IDR_PE_SHADOW_MAPS_MENU;
}

int GShadowCommonHandler::turn_off(int mode)
{
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    if (!map)
        return 1;
    // Mode 1 only asks; any other mode flips. The result is the state after the flip: a map that
    // is on gives 0 for mode 1, but is switched off and gives 1 for mode 0. A node without a map
    // counts as off.
    if (mode != 1)
        map->use_shadow(map->use_shadow() ? 0 : 1);
    return map->use_shadow() ? 0 : 1;
}

void GShadowCommonHandler::modify_caption(CString& caption)
{
    GEditorHandler* parent = get_parent();
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    // A map without a name keeps the node's own name.
    if (parent && ShadowLightOf(parent->get_object()) && map && !map->get_map_name().isEmpty())
        caption = map->get_map_name().c_str();
    GEditorHandler::modify_caption(caption);
}

void GShadowCommonHandler::OnUpdatePeInsert(CCmdUI* ui)
{
    ui->Enable(options_light() != nullptr);
}

void GShadowCommonHandler::OnPeInsert()
{
    UniformLightSource3D* light = options_light();
    if (!light)
        return;
    // Fetched before the command runs and the subtree is refreshed. This node belongs to that
    // subtree, so the steps after the refresh work from the locals and use no member of the node.
    GEditorHandler* parent = get_parent();
    auto* command = new InsShadMapCommand;
    command->set_params(this, light, light->getLightType() == UniformLightSource3D::Point);
    command->Do();
    light->object_modified();
    parent->refresh_subtree();
    // The new map is the last one without a name.
    ShadowsCollection& maps = light->get_shadows();
    // Searches from the end and names one map at most. With label "Sun" and two maps before the
    // click, the count is now 3, so the name is built from "Sun" and 3; maps that have a name keep
    // it.
    for (long i = maps.getCount() - 1; i >= 0; --i)
        if (ShadowMaskCommon* map = maps.at(i); map && map->get_full_name().isEmpty())
        {
            map->build_map_name(light->get_label(), int(maps.getCount()));
            break;
        }
}

void GShadowCommonHandler::OnUpdatePeDelete(CCmdUI* ui)
{
    UniformLightSource3D* light = options_light();
    ui->Enable(light && light->get_shadows().getCount() > 1);
}

void GShadowCommonHandler::OnPeDelete()
{
    UniformLightSource3D* light = options_light();
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    // Repeats the limit of OnUpdatePeDelete, so the last map stays even if the command arrives
    // without the menu's check.
    if (!light || !map || light->get_shadows().getCount() < 2)
        return;
    GEditorHandler* parent = get_parent();
    auto* command = new DelShadMapCommand;
    command->set_params(&light->get_shadows(), map);
    command->Do();
    parent->refresh_subtree();
}

// ---- every map of a point light ----------------------------------------------------------

G_IMPLEMENT_META(GOmniShadowHandler, GEditorHandler, &g_hAppModule)

void GOmniShadowHandler::set_object(GObject* object)
{
    // A light of another kind is refused, which leaves the node without an object: get_data then
    // returns 0 and turn_off returns 1.
    UniformLightSource3D* light = ShadowLightOf(object);
    GEditorHandler::set_object(
        light && light->getLightType() == UniformLightSource3D::Point ? light : nullptr);
}

PEPage* GOmniShadowHandler::get_editor(CWnd* parent)
{
    // The page's shadow_map is left null, as the page stands for several maps, so its view button
    // has no effect.
    return MakeShadowPage<CShadowParametersDialog>(parent, IDD_SHADOW_PARAMETERS);
}

void GOmniShadowHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CShadowParametersDialog*>(&base);
    UniformLightSource3D* light = ShadowLightOf(get_object());
    ShadowMaskCommon* first =
        light && light->get_shadows().getCount() > 0 ? light->shadowMap(0) : nullptr;
    if (!page || !first)
        return;
    // Only the first map is shown, even if the others differ. If map 0 has size 512 and map 1 has
    // 1024, the page says 512, and applying it gives both 512.
    ShowMapSettings(*first, *page);
    GEditorHandler::set_data(base);
    page->m_lockCheck.EnableWindow(FALSE);
}

int GOmniShadowHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CShadowParametersDialog*>(&base);
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!page || !light || !GEditorHandler::get_data(base))
        return 0;
    ShadowsCollection& maps = light->get_shadows();
    // Overwrites size, range, bias, generation and A-buffer of each map present. The lock is not
    // written, matching its greyed check box.
    for (long i = 0; i < maps.getCount(); ++i)
        if (ShadowMaskCommon* map = maps.at(i))
            TakeMapSettings(*map, *page);
    return 1;
}

void GOmniShadowHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    UniformLightSource3D* light = ShadowLightOf(get_object());
    if (!light)
        return;
    auto* excluded = new GOmniShadowExcludeObjectsHandler;
    // Both child nodes get the light, not a map, as their object.
    excluded->set_object(light);
    children.insert(excluded);
    auto* colour = new GShadowColorHandler;
    colour->set_object(light);
    children.insert(colour);
}

unsigned GOmniShadowHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

int GOmniShadowHandler::turn_off(int mode)
{
    UniformLightSource3D* light = ShadowLightOf(get_object());
    ShadowMaskCommon* first =
        light && light->get_shadows().getCount() > 0 ? light->shadowMap(0) : nullptr;
    if (!first)
        return 1;
    // The first map decides for all: with the first on and the others off, every map goes off and
    // the result is 1; with the first off and the second on, every map goes on and the result is
    // 0. The first map is read again below so that the result shows the new state.
    if (mode != 1)
        light->get_shadows().shadowOn(first->use_shadow() ? 0 : 1);
    return first->use_shadow() ? 0 : 1;
}

// ---- the shadow's colour -----------------------------------------------------------------

G_IMPLEMENT_META(GShadowColorHandler, GEditorHandler, &g_hAppModule)

const PageTable& GShadowColorHandler::page_table() const
{
    return CShadowColorDialog::Table();
}

const std::vector<PageBinding>& GShadowColorHandler::bindings() const
{
    // Built once and shared by all nodes of this class. That works because the functions capture
    // nothing and get the light as an argument, so no state of one node may be put in here.
    static const std::vector<PageBinding> list = []
    {
        PageBinding colour{IDC_SHADOW_COLOR_BUTTON};
        colour.getColour = [](GObject& o) { return Edited(o).getShadowColor(); };
        colour.setColour = [](GObject& o, const RGB_Color& c) { Edited(o).setShadowColor(c); };
        // Gives the address of the light's own track, fetched from the object at each call; the
        // list itself holds no pointer into a light.
        colour.track = [](GObject& o) { return &Edited(o).shadow_color_track(); };
        PageBinding intensity{IDC_SHADOW_COLOR_INTENSITY};
        intensity.get = [](GObject& o) { return Edited(o).getShadowIntensity(); };
        intensity.set = [](GObject& o, double v) { Edited(o).setShadowIntensity(v); };
        intensity.track = [](GObject& o) { return &Edited(o).shadow_intensity_track(); };
        PageBinding opacity{IDC_SHADOW_COLOR_OPACITY};
        opacity.get = [](GObject& o) { return Edited(o).getShadowOpacity(); };
        opacity.set = [](GObject& o, double v) { Edited(o).setShadowOpacity(v); };
        opacity.track = [](GObject& o) { return &Edited(o).shadow_opacity_track(); };
        return std::vector<PageBinding>{colour, intensity, opacity};
    }();
    return list;
}

std::vector<PageCurve> GShadowColorHandler::curves() const
{
    // The colour's curves come first, then intensity and opacity, which share one drawing colour
    // because each is a single value.
    std::vector<PageCurve> c =
        ColourCurves([](GObject& o) { return &Edited(o).shadow_color_track(); });
    const RGB_Color lone = GCurveEditor::getDColor();
    // The divider's range repeats the page's limits, 0 to kShadowIntensityMax here and 0 to 1 for
    // opacity; change it together with kShadowColorTable. Each call makes a new divider, which
    // passes to the caller.
    c.push_back({[](GObject& o) { return &Edited(o).shadow_intensity_track(); },
                 [] { return new DoubleTrackDivider(0.0, kShadowIntensityMax, 1.0, 0.0); },
                 IDS_CURVE_INTENSITY, 0, lone});
    c.push_back({[](GObject& o) { return &Edited(o).shadow_opacity_track(); },
                 [] { return new DoubleTrackDivider(0.0, 1.0, 1.0, 0.0); }, IDS_CURVE_OPACITY, 0,
                 lone});
    return c;
}

namespace
{
// Registers the map node as the editor for shadow maps while the program's static objects are
// built. Such a node can stand without a parent, which is why get_menu_idr, modify_caption and
// options_light test for one.
const GEditorRegistrator gShadowMapEditor(&GShadowCommonHandler::gMetaClass_,
                                          &ShadowMaskCommon::gMetaClass_);
} // namespace

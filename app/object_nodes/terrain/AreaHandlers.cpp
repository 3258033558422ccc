/*
 * Joins terrain areas to the property editor: values pass between an area and its page, menu
 * entries become dialogs or undoable commands, and area callbacks bring the tree up to date. The
 * page holds plain values, which set_data fills from the area and get_data writes back. The area
 * is fetched again through a checked cast wherever it is needed, since it may go while a dialog is
 * open or a command waits for undo. Contents changes run through ContentsDragDrop, outline changes
 * through StickAreaCommand and its subclass, which need set_area before Do.
 */
#include "app/object_nodes/terrain/AreaHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PropertiesEditor.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "app/viewports/SelectionCommands.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/pickers/GStandardDialog.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(AreaEditorHandler, GEditorHandler, &g_hAppModule)
APP_ACTION_IMPLEMENT(StickAreaCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(MakeAreaFullCommand, StickAreaCommand)
G_IMPLEMENT_META(Area_PE_Extension, PE_Extension, &g_hAppModule)

namespace
{
// Built during static initialisation, so the pairing of Area with its handler exists before an
// editor asks for a node.
const GEditorRegistrator gAreaEditor(&AreaEditorHandler::gMetaClass_, &Area::gMetaClass_);

/// The area page's ranges.
constexpr double kAreaMinRate = 0.0, kAreaMaxRate = 1.0;
/// The material a new flora contents starts with.
constexpr float kFloraAmbient = 0.7f, kFloraDiffuse = 0.7f, kFloraSpecular = 0.1f,
                kFloraPower = 10.0f;
constexpr unsigned char kFloraGrey = 200;
/// The preview's view type and renderer (wire frame).
constexpr int kAreaPreviewView = 4;
constexpr RendererType kAreaPreviewRenderer = RendererType::Wireframe;

// The edit control is attached first because the range call works on the control itself, and the
// range comes before the value is moved.
void AreaRateExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double min,
                      double max)
{
    DDX_Control(dx, id, edit);
    DDV_MinMaxNumEdit(dx, edit, min, max);
    DDX_Double(dx, id, value);
}

/// The line the area's outline is drawn with, when it lives.
G3D_Object* AreaLine(const Area* area)
{
    // A null area gives a null line, so the helpers below can pass on an unchecked area.
    return area ? area->get_area_boundary() : nullptr;
}

void LabelAreaLine(const Area* area)
{
    // A line that was found also proves the area is not null, which makes the name lookup in the
    // next statement valid.
    if (G3D_Object* line = AreaLine(area))
        line->set_label(area->get_name().c_str());
}

/// The full flag of the area's line on a mesh that is not projectable.
void MarkAreaLineFull(const Area* area, bool full)
{
    auto* line = g_cast<AbstractLineOnMesh>(AreaLine(area));
    if (line && !g_cast<ProjectableMesh>(line->get_mesh()))
        line->set_full(full);
}

bool AreaRendering()
{
    return ViewPortSettings::RenderingRunning();
}

/// The area's outline receives the saved points in place of its own; the
/// change is announced once, by the last removal.
void RestoreAreaOutline(Polyangle& outline, const Polyangle& saved)
{
    // New points are appended before the old ones go, and the old ones go from the back so that
    // the lower indices still name old points. With 4 old and 3 saved points the outline grows to
    // 7, indices 3, 2 and 1 are removed in silence, then index 0, and the 3 saved points remain in
    // order.
    const int before = outline.count();
    outline.enable_evoke_callback(false);
    for (int i = 0; i < saved.count(); ++i)
        outline.add_point_data(saved.get_point_data(i));
    for (int i = before - 1; i >= 1; --i)
        outline.remove_point(i);
    // Switched on again while one old point is left, so that listeners hear that last removal,
    // when the outline is complete.
    outline.enable_evoke_callback(true);
    if (before > 0)
        outline.remove_point(0);
}

// A tree visitor that answers false on the wanted node and true to go on. The handler's class is
// tested too, so another kind of node showing the same area does not match.
bool AreaNodeOf(GEditorHandler& handler, void* data)
{
    return !(g_cast<Area>(handler.get_object()) == static_cast<Area*>(data) &&
             dynamic_cast<AreaEditorHandler*>(&handler));
}

bool ContentsNodeOf(GEditorHandler& handler, void* data)
{
    return handler.get_object() != static_cast<GObject*>(data);
}
} // namespace

void SelectAreaLine(Area* area)
{
    G3D_Object* line = AreaLine(area);
    if (!line)
        return;
    ObjectSelector* selector = ObjectSelector::Get();
    ObjectSelectorItem* item = selector ? selector->get_selitem(line) : nullptr;
    // A missing selector or a line without a selection item counts as not selected, and the
    // command then runs. The early return keeps a repeated pick from adding a second selection
    // step.
    if (item && item->isSelected())
        return;
    auto* select = new SelectionCommand;
    select->Set(line, SelectionCommand::NewSelection);
    select->Do();
}

// ---- the page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(AreaPage, PEPage)
ON_BN_CLICKED(IDC_AREA_MODIFY_NOW, OnModifyNow)
END_MESSAGE_MAP()

AreaPage::AreaPage(CWnd* parent) : PEPage(IDD_AREA_PAGE, parent) {}

AreaPage::~AreaPage() = default;

void AreaPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    AreaRateExchange(dx, IDC_AREA_SOFT_BOUNDARY, m_softEdit, soft_boundary, kAreaMinRate,
                     kAreaMaxRate);
    AreaRateExchange(dx, IDC_AREA_ALTITUDE, m_altitudeEdit, altitude, kAreaMinRate, kAreaMaxRate);
    AreaRateExchange(dx, IDC_AREA_SLOPE, m_slopeEdit, slope, kAreaMinRate, kAreaMaxRate);
    AreaRateExchange(dx, IDC_AREA_EXPOSURE, m_exposureEdit, exposure, kAreaMinRate, kAreaMaxRate);
    // The threshold has its own range, 0.0001 to 0.49, where the other numbers on the page run
    // from 0 to 1. Zero is therefore not a valid threshold.
    AreaRateExchange(dx, IDC_AREA_THRESHOLD, m_thresholdEdit, threshold, kMinThreshold,
                     kMaxThreshold);
    AreaRateExchange(dx, IDC_AREA_OPACITY, m_opacityEdit, opacity, kAreaMinRate, kAreaMaxRate);
    DDX_Control(dx, IDC_AREA_STICK, m_stickBox);
    DDX_Check(dx, IDC_AREA_STICK, stick);
    DDX_Control(dx, IDC_AREA_MODIFY_NOW, m_modify);
    // Enabling follows the stick value as it is loaded into the controls; the saving pass leaves
    // the windows as they are. With stick 0 both the threshold and the button are greyed.
    if (!dx->m_bSaveAndValidate)
    {
        m_thresholdEdit.EnableWindow(stick != 0);
        m_modify.EnableWindow(stick != 0);
    }
}

// The page's values are not read here: the command calls Area::stick without arguments, so it
// works from what get_data has already stored in the area. The points are copied by set_area,
// which must come before Do.
void AreaPage::OnModifyNow()
{
    GEditorHandler* handler = get_handler();
    Area* area = handler ? g_cast<Area>(handler->get_object()) : nullptr;
    if (!area)
        return;
    auto* command = new StickAreaCommand;
    command->set_area(area);
    command->set_mask(StickAreaCommand::kUpdateMask);
    command->Do();
}

// ---- the handler -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(AreaEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_HIDE_AREA, OnHideArea)
ON_UPDATE_COMMAND_UI(ID_PE_HIDE_AREA, OnUpdateHideArea)
ON_COMMAND(ID_PE_ADD, OnAddContents)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdateDelete)
ON_COMMAND(ID_PE_DELETE_CHILD, OnDeleteContents)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdateDeleteContents)
ON_COMMAND(ID_PE_FULL_AREA, OnFullArea)
ON_UPDATE_COMMAND_UI(ID_PE_FULL_AREA, OnUpdateFullArea)
ON_COMMAND(ID_PE_SAVE_AREA, OnSaveArea)
ON_UPDATE_COMMAND_UI(ID_PE_SAVE_AREA, OnUpdateAreaCommand)
ON_COMMAND(ID_PE_RENAME_AREA, OnRename)
ON_UPDATE_COMMAND_UI(ID_PE_RENAME_AREA, OnUpdateAreaCommand)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPreview)
END_MESSAGE_MAP()

AreaEditorHandler::AreaEditorHandler()
{
    Area::RegisterCallback(Area::ReasonHidden, &OnAreaHidden, this);
}

AreaEditorHandler::~AreaEditorHandler()
{
    // Must name the same reason, function and pointer as the constructor did; a registration left
    // behind would call into a destroyed handler.
    Area::UnRegisterCallback(Area::ReasonHidden, &OnAreaHidden, this);
}

// The callback is registered for the class and not for one area, so each handler hears of other
// areas as well and has to compare the pointer with its own.
void AreaEditorHandler::OnAreaHidden(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<AreaEditorHandler*>(data);
    if (info && static_cast<Area*>(info) == self->area())
        self->update_item_name();
}

// Gives null for no object or for one of another class. Methods that open a dialog call it a
// second time afterwards instead of keeping the first pointer.
Area* AreaEditorHandler::area() const
{
    return g_cast<Area>(get_object());
}

// An object that is not an Area is stored as null. The handler base and the drag-and-drop base are
// told the same pointer, so the two never start out with different areas.
void AreaEditorHandler::set_object(GObject* object)
{
    Area* kept = g_cast<Area>(object);
    GEditorHandler::set_object(kept);
    set_current_area(kept);
}

PEPage* AreaEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new AreaPage(parent);
    // A page whose window could not be created has no other owner yet, so it is deleted here and
    // the caller gets null.
    if (!page->Create(IDD_AREA_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int AreaEditorHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<AreaPage*>(&page);
    Area* a = area();
    // The base's get_data is tested last and before the first setter, so when it refuses the page
    // nothing at all is written to the area.
    if (!values || !a || !GEditorHandler::get_data(page))
        return 0;
    a->set_area_transition_rate(values->soft_boundary.get());
    a->set_height_transition_rate(values->altitude.get());
    a->set_z_angle_transition_rate(values->slope.get());
    a->set_azimuth_transition_rate(values->exposure.get());
    a->set_stickness_threshold(values->threshold.get());
    a->set_stick_to_bounds(values->stick != 0);
    a->set_opacity(values->opacity.get());
    return 1;
}

void AreaEditorHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<AreaPage*>(&page);
    if (Area* a = area(); values && a)
    {
        values->soft_boundary = a->get_area_transition_rate();
        values->altitude = a->get_height_transition_rate();
        values->slope = a->get_z_angle_transition_rate();
        values->exposure = a->get_azimuth_transition_rate();
        values->threshold = a->get_stickness_threshold();
        values->stick = a->get_stick_to_bounds() ? 1 : 0;
        values->opacity = a->get_opacity();
    }
    // The base runs after the fields are filled, so whatever it does with the page meets the
    // area's values and not the old ones. It also runs when there is no area.
    GEditorHandler::set_data(page);
}

unsigned AreaEditorHandler::get_menu_idr()
{
    return IDR_PE_AREA_MENU;
}

void AreaEditorHandler::modify_caption(CString& caption)
{
    if (Area* a = area())
        caption = a->get_name().c_str();
    GEditorHandler::modify_caption(caption);
}

GEditorHandler* AreaEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    Area* a = area();
    if (a && dragged.mover())
    {
        // The drag-and-drop base works on its current area, so that is set again before the query.
        // A mover it refuses is still offered to the handler base.
        set_current_area(a);
        if (query_drop(const_cast<GMover*>(dragged.mover()), nullptr, true))
            return this;
    }
    return GEditorHandler::candrop(dragged);
}

int AreaEditorHandler::catchdrop(const GMover* mover)
{
    Area* a = area();
    if (a && mover)
    {
        set_current_area(a);
        if (dropped(const_cast<GMover*>(mover), nullptr, true))
        {
            // New contents have no nodes until the subtree is rebuilt; the result 1 reports the
            // drop as taken, and only a refused one goes on to the base.
            refresh_subtree();
            return 1;
        }
    }
    return GEditorHandler::catchdrop(mover);
}

void AreaEditorHandler::catchdrag(GMover& mover)
{
    Area* a = area();
    if (!a || a->get_contents_count() == 0)
        return;
    mover.add_dragged_object(new StreamableDraggedObject(a));
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
}

void AreaEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    Area* a = area();
    if (!a)
        return;
    for (long i = 0; i < a->get_contents_count(); ++i)
    {
        Contents* contents = a->get_contents(int(i));
        GEditorHandler* node = GEditorHandler::CreateEditorHandlerFor(contents);
        // Contents for which no handler can be made are left out, so a node's position in the tree
        // need not equal the index of its contents in the area.
        if (!node)
            continue;
        node->set_object(contents);
        children.insert(node);
    }
}

// The argument is ignored: the call reports 1 for a hidden area and 0 for a visible or missing
// one. OnUpdateHideArea takes the menu's check mark from it.
int AreaEditorHandler::turn_off(int)
{
    Area* a = area();
    return a && a->get_hidden_state() ? 1 : 0;
}

bool AreaEditorHandler::add_contents(Area* into, Contents* contents)
{
    // The class name in front is needed: without it the override would call itself without end.
    // The two methods below are written the same way.
    return ContentsDragDrop::add_contents(into, contents);
}

bool AreaEditorHandler::remove_contents(Area* from, Contents* contents)
{
    return ContentsDragDrop::remove_contents(from, contents);
}

bool AreaEditorHandler::replace_contents(Area* in, Contents* old, Contents* contents)
{
    return ContentsDragDrop::replace_contents(in, old, contents);
}

void AreaEditorHandler::OnHideArea()
{
    if (Area* a = area())
    {
        a->set_hidden(!a->get_hidden_state());
        update_item_name();
    }
}

void AreaEditorHandler::OnUpdateHideArea(CCmdUI* ui)
{
    ui->Enable(area() != nullptr);
    ui->SetCheck(turn_off(1) == 1 ? 1 : 0);
}

void AreaEditorHandler::OnAddContents()
{
    if (!area() || !area()->get_contents_list())
        return;
    GClassDictionary classes;
    // The choice offered is every class derived from Contents, less those that NamesMapper files
    // under its hidden category.
    CollectAllDescendantsMetaClasses(Contents::gMetaClass_, classes);
    ExcludeClassesOfCategory(NamesMapper::hiddenClassesCategory, classes);
    PickClassNamesDialog picker(classes, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    // The box may have outlived the area.
    Area* a = area();
    if (!a)
        return;
    const GClassDictionary ticked = picker.m_classes;
    Contents* first = nullptr;
    for (int i = 0; i < ticked.getCount(); ++i)
    {
        const GMetaClass* meta = ticked.at(i);
        GRTTIObject* built = meta->buildObject();
        auto* contents = g_cast<Contents>(built);
        if (!contents)
        {
            // An object that is not a Contents goes back to the metaclass that built it, and the
            // loop carries on with the next ticked class.
            meta->destroyObject(built);
            continue;
        }
        contents->set_name(NamesMapper::user_name_for(meta));
        // Flora starts with a lighting shader and a plain colour, each channel 200 of 255, so it
        // has a material from the start. Other contents are added as they were built.
        if (auto* flora = g_cast<FloraContents>(contents))
        {
            flora->add_shader(new PhongPhotometricShader(kFloraAmbient, kFloraDiffuse,
                                                         kFloraSpecular, kFloraPower));
            flora->add_shader(
                new ConstantColorShader(RGB_Color(kFloraGrey, kFloraGrey, kFloraGrey)));
        }
        // The first contents that was really added is remembered: with three ticked and the first
        // refused, it is the second. If none is added, the last visited place stays as it was.
        if (add_contents(a, contents) && !first)
            first = contents;
    }
    if (first)
        GEditorHandler::SetLastVisitedPlace(*first);
    refresh_subtree();
}

void AreaEditorHandler::OnDeleteContents()
{
    Area* a = area();
    GEditorHandler* current = get_current_handler();
    auto* contents = current ? g_cast<Contents>(current->get_object()) : nullptr;
    // The current node may belong to something other than this area, so the contents must be found
    // in the area's own list before it is removed.
    if (!a || !contents || !a->get_contents_list() || a->get_contents_list()->indexOf(contents) < 0)
        return;
    remove_contents(a, contents);
    refresh_subtree();
}

void AreaEditorHandler::OnUpdateDeleteContents(CCmdUI* ui)
{
    Area* a = area();
    ui->Enable(a && a->get_contents_count() > 0);
}

void AreaEditorHandler::OnUpdateDelete(CCmdUI* ui)
{
    // The general delete entry is always greyed on this node; contents are removed through
    // ID_PE_DELETE_CHILD instead.
    ui->Enable(FALSE);
}

void AreaEditorHandler::OnFullArea()
{
    Area* a = area();
    if (!a)
        return;
    auto* command = new MakeAreaFullCommand;
    command->set_area(a);
    command->set_mask(MakeAreaFullCommand::kUpdateMask);
    command->Do();
}

void AreaEditorHandler::OnUpdateFullArea(CCmdUI* ui)
{
    Area* a = area();
    const Polyangle* outline = a ? a->get_region() : nullptr;
    // An outline that is already full greys the entry, which also means that the command's undo
    // can take "not full" as the earlier state.
    ui->Enable(a && !AreaRendering() && !a->get_locked_state() && !(outline && outline->is_full()));
}

void AreaEditorHandler::OnSaveArea()
{
    Area* a = area();
    if (!a)
        return;
    GFile file;
    if (arealist::AskPath(false, file))
        arealist::WriteOne(file.c_str(), *a);
}

void AreaEditorHandler::OnUpdateAreaCommand(CCmdUI* ui)
{
    ui->Enable(area() != nullptr);
}

void AreaEditorHandler::OnRename()
{
    Area* a = area();
    if (!a)
        return;
    GStringCollection names(1, 1, true);
    // The dialog edits the area's own name, while the caption and the line's label show get_name.
    names.add(a->get_own_name().c_str());
    const GString title(g_hAppModule, IDS_SCT_RENAME_OBJECTS);
    if (!GStandardDialog::RenameList(title.c_str(), names) || names.getCount() < 1)
        return;
    // The box may have outlived the area.
    a = area();
    if (!a)
        return;
    a->set_name(names.at(0)->c_str());
    // The line carries a label of its own, so it has to be given the new name separately from the
    // tree item.
    LabelAreaLine(a);
    update_item_name();
}

void AreaEditorHandler::OnPreview()
{
    Area* a = area();
    if (!a)
        return;
    // The window is first asked for with 0 and, if there is none, with 1. Just the window from the
    // second call gets the preview's view type, so one already open keeps the view the user chose.
    GProjection* window = GetPreviewWnd(0);
    if (!window)
    {
        window = GetPreviewWnd(1);
        if (window && window->get_viewport())
            window->get_viewport()->set_type(kAreaPreviewView);
    }
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    const int view = port->get_type();
    RenderableMesh* mesh = nullptr;
    // Climbs from the area's node towards the root and stops at the nearest ancestor whose object
    // is a RenderableMesh; without one there is nothing to preview on.
    for (GEditorHandler* up = get_parent(); up && !mesh; up = up->get_parent())
        mesh = g_cast<RenderableMesh>(up->get_object());
    if (!mesh)
        return;
    // The editor keeps only the newest previewer.
    static GPointer shown;
    auto* previewer = new PlacingConditionsPreviewer(mesh, a, PlacingConditions(), nullptr);
    G3D_ObjectListToRender list;
    list.insert(previewer);
    port->set_rendering_list(list);
    // The port already holds the new list at this point, so the former previewer can be destroyed
    // without the port still pointing at it. The pointer is static and thus shared by the nodes of
    // all areas.
    if (auto* before = g_cast<PlacingConditionsPreviewer>(shown.get()))
        GStreamable::destroy(before);
    shown = previewer;
    // The view read before the list was replaced is set again, so the preview does not change the
    // direction the port looks from.
    port->set_type(view);
    port->set_renderer_type(kAreaPreviewRenderer);
    draw_preview(false);
}

// ---- the outline commands ----------------------------------------------------------------

StickAreaCommand::StickAreaCommand()
{
    SetEnableUndo(true);
}

StickAreaCommand::~StickAreaCommand()
{
    if (m_saved)
        GStreamable::destroy(m_saved);
}

// May be called again: the former copy is freed and cleared first, so an area without an outline
// leaves no stale points and target() then refuses to run.
void StickAreaCommand::set_area(Area* area)
{
    m_areaRef = area;
    m_area = area;
    if (m_saved)
        GStreamable::destroy(m_saved);
    m_saved = nullptr;
    const Polyangle* outline = area ? area->get_region() : nullptr;
    if (!outline)
        return;
    // Serves as a container for points only; its colour and second argument are never read here.
    // An outline with no points still gives a copy, so null means "no outline" and not "empty
    // outline".
    m_saved = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (int i = 0; i < outline->count(); ++i)
        m_saved->add_point_data(outline->get_point_data(i));
    LabelAreaLine(area);
}

// Asks the guarded reference and not the plain m_area pointer, which would not show that the area
// has gone.
Area* StickAreaCommand::get_area() const
{
    return g_cast<Area>(m_areaRef.get());
}

Area* StickAreaCommand::target() const
{
    Area* area = get_area();
    return area && m_saved && area->get_region() ? area : nullptr;
}

void StickAreaCommand::label_line() const
{
    LabelAreaLine(get_area());
}

bool StickAreaCommand::execute_command()
{
    Area* area = target();
    if (!area)
        return false;
    Polyangle* outline = area->get_region();
    // The changes stick makes to single points are kept from the outline's listeners. The switch
    // must be set back afterwards, or later edits of the outline would stay silent too.
    outline->enable_evoke_callback(false);
    area->stick();
    outline->enable_evoke_callback(true);
    return true;
}

bool StickAreaCommand::Undo()
{
    if (Area* area = target())
        RestoreAreaOutline(*area->get_region(), *m_saved);
    // The base's step is taken even if the area is gone, so the command's undo state moves on in
    // any case.
    return GeneralCommand::Undo();
}

bool StickAreaCommand::Redo()
{
    // The call is virtual, so a MakeAreaFullCommand makes the outline full again without a Redo of
    // its own. The saved points are not taken anew; they remain those from set_area.
    execute_command();
    return GeneralCommand::Redo();
}

MakeAreaFullCommand::MakeAreaFullCommand() = default;
MakeAreaFullCommand::~MakeAreaFullCommand() = default;

bool MakeAreaFullCommand::execute_command()
{
    Area* area = target();
    if (!area)
        return false;
    // The callback stays enabled here, unlike in the stick command. The line is labelled and
    // flagged after the outline has changed.
    area->get_region()->make_full();
    label_line();
    MarkAreaLineFull(area, true);
    return true;
}

bool MakeAreaFullCommand::Undo()
{
    const bool undone = StickAreaCommand::Undo();
    // The points are back by now, and the line's flag follows them. It goes through get_area, so a
    // lost area simply leaves no line to mark.
    MarkAreaLineFull(get_area(), false);
    label_line();
    return undone;
}

// ---- the extension -----------------------------------------------------------------------

Area_PE_Extension::Area_PE_Extension()
{
    Area::RegisterCallback(GAnyReason, &OnArea, this);
}

Area_PE_Extension::~Area_PE_Extension()
{
    Area::UnRegisterCallback(GAnyReason, &OnArea, this);
}

GEditorHandler* Area_PE_Extension::get_area_handler(Area* area)
{
    PropertiesEditor* editor = live_editor();
    // Null stands for a closed editor, a null area or an area with no node in this tree; callers
    // skip their update in each case.
    return editor && area ? editor->traverse_handlers_tree(&AreaNodeOf, area) : nullptr;
}

void Area_PE_Extension::area_name_changed(Area* area)
{
    if (GEditorHandler* node = get_area_handler(area))
        node->update_item_name();
}

void Area_PE_Extension::area_contents_changed(Area* area)
{
    if (GEditorHandler* node = get_area_handler(area))
        node->refresh_subtree();
}

void Area_PE_Extension::set_new_area(Area* area)
{
    SelectAreaLine(area);
}

void Area_PE_Extension::set_new_object(Area* area, CAreaEditorWindow*)
{
    SelectAreaLine(area);
}

void Area_PE_Extension::set_new_contents(Area*, Contents* contents)
{
    PropertiesEditor* editor = live_editor();
    if (!editor || !contents)
        return;
    GEditorHandler* node = editor->traverse_handlers_tree(&ContentsNodeOf, contents);
    GEditorHandler* current = editor->get_current_handler();
    // Nothing moves if the node is already current or is_subobject ties the current node to it, so
    // a pick does not disturb what the user has open there.
    if (!node || node == current || (current && current->is_subobject(*node)))
        return;
    // The picked node is expanded and its brothers are folded: with three contents and the second
    // picked, the calls are false, true, false.
    editor->make_current(node);
    if (GEditorHandler* parent = node->get_parent())
        if (GEditorHandlerCollection* brothers = parent->get_subnodes())
            for (long i = 0; i < brothers->getCount(); ++i)
                if (GEditorHandler* brother = brothers->at(i))
                    brother->expand(brother == node);
}

void Area_PE_Extension::OnArea(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<Area_PE_Extension*>(data);
    if (!self->live_editor())
        return;
    // The reason decides what info points to: an Area for a rename, an AreaContentsInfo for
    // contents and pictures, an AreaPickInfo for a pick. A new case must cast to the type its
    // sender passes.
    switch (int(reason))
    {
    case Area::ReasonName:
        self->area_name_changed(static_cast<Area*>(info));
        break;
    case Area::ReasonContentsAdded:
    case Area::ReasonContentsRemoved:
        if (info)
            self->area_contents_changed(static_cast<AreaContentsInfo*>(info)->area);
        break;
    case AreaContentsPicked:
        if (auto* pick = static_cast<AreaPickInfo*>(info); pick && pick->area)
        {
            self->set_new_area(pick->area);
            self->set_new_contents(pick->area, static_cast<Contents*>(pick->second));
        }
        break;
    case AreaContentsPicture:
        // The picture is copied, so the stored representation does not share the pixel map that
        // belongs to the contents.
        if (auto* changed = static_cast<AreaContentsInfo*>(info); changed && changed->contents)
            if (PixelMap* picture = changed->contents->get_representation_map())
                set_object_representation(changed->contents, new PixelMap(*picture));
        break;
    default:
        break;
    }
}

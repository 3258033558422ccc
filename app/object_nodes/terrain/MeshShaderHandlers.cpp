/*
 * Edits a mesh shader's areas and height map from a tree node, its page and a separate area
 * window. The page's buttons act at once on the shader or its mesh, while the colour scheme and
 * map resolution travel through get_data and set_data. Areas appear as child nodes only while the
 * behaviour's object is outside the scene; for an object in the scene, taking the shader into the
 * node points an already open area window at it. That window is shared by all these nodes and
 * found through one static call, so its current area follows the selection in the tree.
 */
#include "app/object_nodes/terrain/MeshShaderHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/PropertiesEditor.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "app/viewports/SceneCommands.h"
#include "base/GFile.h"
#include "base/GRTTIObject.h"
#include "base/GString.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/terrain/ZMatrix.h"

G_IMPLEMENT_META(MeshShaderEditorHandler, ShaderEditorHandler, &g_hAppModule)

namespace
{
// Nothing refers to this object by name: constructing it at start-up is its whole use, tying the
// handler's class to the shader's.
const GEditorRegistrator gMeshShaderEditor(&MeshShaderEditorHandler::gMetaClass_,
                                           &MeshShader::gMetaClass_);
/// The viewer's first place in the MDI client.
const CRect kViewerPlace(0, 0, 260, 308);
/// The page's controls that need a terrain.
constexpr unsigned kTerrainControls[] = {
    IDC_MS_MAP_GROUP, IDC_MS_NONE,       IDC_MS_HEIGHT,           IDC_MS_GREY,
    IDC_MS_PHONG,     IDC_MS_RESOLUTION, IDC_MS_RESOLUTION_LABEL, IDC_MS_SAVE_MAP,
    IDC_MS_LOAD_MAP};

ZMatrix* ShaderTerrain(const MeshShader* shader)
{
    // Null also stands for a shader on a mesh that is not a ZMatrix; the page then greys its map
    // controls and the resolution is neither read nor written.
    return shader ? g_cast<ZMatrix>(static_cast<GObject*>(shader->get_attached_object())) : nullptr;
}

/// The scene object the shader's behaviour belongs to.
G3D_Object* BehaviourObject(const MeshShader* shader)
{
    AreaEditBehaviour* behaviour = shader ? shader->get_area_edit_behaviour() : nullptr;
    return behaviour ? g_cast<G3D_Object>(static_cast<GObject*>(behaviour->get_owner())) : nullptr;
}

bool InTheScene(const G3D_Object* object)
{
    // Having an owner is what counts as being in the scene. The answer decides between the two
    // ways of reaching areas: the area window when true, child nodes when false.
    return object && object->get_owner();
}

template <class F> void EveryShaderAreaFromTheLast(AreaCollection* areas, F change)
{
    // Going down from the last index, a callback that took out the area it was given would not
    // make the loop skip another.
    if (areas)
        for (long i = areas->getCount() - 1; i >= 0; --i)
            change(*areas->area_at(int(i)));
}
} // namespace

// ---- the page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MeshShaderDialog, PEPage)
ON_BN_CLICKED(IDC_MS_CONTENTS_VIEWER, OnContentsViewer)
ON_BN_CLICKED(IDC_MS_SAVE_AREAS, OnSaveAreas)
ON_BN_CLICKED(IDC_MS_LOAD_AREAS, OnLoadAreas)
ON_BN_CLICKED(IDC_MS_SAVE_MAP, OnSaveMap)
ON_BN_CLICKED(IDC_MS_LOAD_MAP, OnLoadMap)
END_MESSAGE_MAP()

MeshShaderDialog::MeshShaderDialog(MeshShader* shader, CWnd* parent)
    : PEPage(IDD_MESH_SHADER_PAGE, parent), m_shader(shader)
{
}

MeshShaderDialog::~MeshShaderDialog() = default;

void MeshShaderDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MS_NONE, m_none);
    DDX_Control(dx, IDC_MS_HEIGHT, m_height);
    DDX_Control(dx, IDC_MS_GREY, m_grey);
    DDX_Control(dx, IDC_MS_PHONG, m_phong);
    // The scheme is the button's place in its group counted from 0, with IDC_MS_NONE first, so the
    // buttons' order in the dialog is part of the meaning of the value.
    DDX_Radio(dx, IDC_MS_NONE, scheme);
    DDX_Control(dx, IDC_MS_RESOLUTION, m_resolutionEdit);
    DDV_MinMaxNumEdit(dx, m_resolutionEdit, kMinResolution, kMaxResolution);
    DDX_Double(dx, IDC_MS_RESOLUTION, resolution);
}

void MeshShaderDialog::OnContentsViewer()
{
    MeshShaderEditorHandler::load_area_editor(m_shader, true);
}

void MeshShaderDialog::OnSaveAreas()
{
    if (AreaCollection* areas = m_shader ? m_shader->get_area_collection() : nullptr)
        arealist::AskAndSave(*areas, this);
}

void MeshShaderDialog::OnLoadAreas()
{
    if (!m_shader)
        return;
    auto* mesh = g_cast<RenderableMesh>(static_cast<GObject*>(m_shader->get_attached_object()));
    if (mesh)
        mesh->check_disappearing_areas();
    // From here the loaded collection belongs to this method, and both branches below end that:
    // TakeOver frees it after moving the areas, and without a receiving collection it is destroyed
    // whole.
    AreaCollection* loaded = arealist::AskAndRead();
    if (!loaded)
        return;
    if (AreaCollection* areas = m_shader->get_area_collection())
        arealist::TakeOver(loaded, *areas);
    else
        GStreamable::destroy(loaded);
    if (mesh)
    {
        // The mapping plug-in gives the new areas their lines on the mesh.
        GRTTIObject* built = GMetaClass::BuildByName("AreasConvertor");
        // A class that is not registered gives null, and an object of another kind fails the cast;
        // either way the delete below is harmless and the areas stay loaded without the
        // conversion.
        if (auto* convertor = dynamic_cast<ExternalObjectModifier*>(built))
        {
            mesh->attach_modifier(convertor);
            convertor->apply();
        }
        else
            delete built;
    }
    PropertiesEditor* editor = get_editor();
    if (GEditorHandler* handler = get_handler(); editor && handler)
        editor->delayed_refresh_subtree_of(handler);
}

void MeshShaderDialog::OnSaveMap()
{
    // The cast accepts any ProjectableMesh, although the page enables this button for a terrain
    // only.
    auto* mesh =
        m_shader ? g_cast<ProjectableMesh>(static_cast<GObject*>(m_shader->get_attached_object()))
                 : nullptr;
    if (!mesh)
        return;
    GFile file;
    GStandardDialog::SavePixelMap(GString(g_h3DModule, IDS_SAVE_AREA_MAP).c_str(),
                                  mesh->get_height_map(), file);
}

void MeshShaderDialog::OnLoadMap()
{
    auto* mesh =
        m_shader ? g_cast<ProjectableMesh>(static_cast<GObject*>(m_shader->get_attached_object()))
                 : nullptr;
    if (!mesh)
        return;
    PixelMap* map =
        GStandardDialog::LoadPixelMap(GString(g_h3DModule, IDS_LOAD_AREA_MAP).c_str(), nullptr);
    if (!map)
        return;
    // The old map is fetched first and deleted only after the new one is in place, so the mesh
    // never points at a freed map. After Cancel this point is not reached and the mesh keeps its
    // map.
    PixelMap* before = mesh->get_height_map();
    mesh->set_height_map(map);
    delete before;
    // Both flags go with the new map: it is no longer one to be made, and it is marked as coming
    // from outside. Setting the map alone would leave them describing the previous one.
    mesh->set_need_make_map(false);
    mesh->set_map_from_outside(true);
}

// ---- the handler -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MeshShaderEditorHandler, ShaderEditorHandler)
ON_COMMAND(ID_PE_HIDE_ALL_AREAS, OnHideAllAreas)
ON_UPDATE_COMMAND_UI(ID_PE_HIDE_ALL_AREAS, OnUpdateHideAllAreas)
ON_COMMAND(ID_PE_SELECTION_CHANGED, OnSelectionChanged)
ON_COMMAND(ID_PE_DELETE_CHILD, OnDeleteArea)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdateDeleteArea)
END_MESSAGE_MAP()

MeshShaderEditorHandler::MeshShaderEditorHandler() = default;
MeshShaderEditorHandler::~MeshShaderEditorHandler() = default;

MeshShader* MeshShaderEditorHandler::shader() const
{
    return HandledObject<MeshShader>(*this);
}

PEPage* MeshShaderEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MeshShaderDialog(shader(), parent);
    if (!page->Create(IDD_MESH_SHADER_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    // The controls can be found only once the window exists, so they are enabled or greyed after
    // Create. This is decided once per page, from the mesh the shader is attached to at that
    // moment.
    const BOOL terrain = ShaderTerrain(shader()) != nullptr;
    for (unsigned id : kTerrainControls)
        if (CWnd* control = page->GetDlgItem(int(id)))
            control->EnableWindow(terrain);
    return page;
}

void MeshShaderEditorHandler::set_object(GObject* object)
{
    MeshShader* kept = g_cast<MeshShader>(object);
    // An object that is not a MeshShader is stored as null, which the other methods take as
    // nothing to edit.
    GEditorHandler::set_object(kept);
    // With false, an open area window is moved to this shader but none is opened, so walking
    // through the tree brings up no new windows.
    if (kept && InTheScene(BehaviourObject(kept)))
        load_area_editor(kept, false);
}

int MeshShaderEditorHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<MeshShaderDialog*>(&page);
    MeshShader* s = shader();
    if (!values || !s || !GEditorHandler::get_data(page))
        return 0;
    // The scheme is set on the class, not on one mesh, so it is shared by all of them. Button 0
    // stands for scheme -1 and button 3 for scheme 2; set_data adds the 1 back.
    ProjectableMesh::setColorScheme(values->scheme - 1);
    if (ZMatrix* terrain = ShaderTerrain(s))
        terrain->set_map_resolution(int(values->resolution.get()));
    return 1;
}

void MeshShaderEditorHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<MeshShaderDialog*>(&page);
    if (MeshShader* s = shader(); values && s)
    {
        values->scheme = ProjectableMesh::getColorScheme() + 1;
        if (ZMatrix* terrain = ShaderTerrain(s))
            values->resolution = terrain->get_map_resolution();
    }
    GEditorHandler::set_data(page);
}

unsigned MeshShaderEditorHandler::get_menu_idr()
{
    return IDR_PE_MESH_SHADER_MENU;
}

void MeshShaderEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    MeshShader* s = shader();
    AreaCollection* areas = s ? s->get_area_collection() : nullptr;
    // An object in the scene gets no area nodes, and neither does a shader without an edit
    // behaviour or with an empty collection.
    if (!areas || areas->getCount() == 0 || !s->get_area_edit_behaviour() ||
        InTheScene(BehaviourObject(s)))
        return;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        Area* area = areas->area_at(int(i));
        if (GEditorHandler* node = GEditorHandler::CreateEditorHandlerFor(area))
        {
            node->set_object(area);
            children.insert(node);
        }
    }
}

int MeshShaderEditorHandler::turn_off(int)
{
    MeshShader* s = shader();
    AreaCollection* areas = s ? s->get_area_collection() : nullptr;
    if (!areas || areas->getCount() == 0)
        return -2;
    // One visible area is enough for -1: with three areas, two of them hidden, the answer is -1,
    // and 2 comes only when all three are hidden. The mode is ignored and nothing is toggled here;
    // OnHideAllAreas does the changing.
    for (long i = 0; i < areas->getCount(); ++i)
        if (!areas->area_at(int(i))->get_hidden_state())
            return -1;
    return 2;
}

void MeshShaderEditorHandler::update_contents_list_view()
{
    if (CAreaEditorWindow* window = get_areaeditor())
        window->get_contents_list().update_list();
}

Area* MeshShaderEditorHandler::get_current_area()
{
    CAreaEditorWindow* window = get_areaeditor();
    return window ? window->get_current_area() : nullptr;
}

ContentsList* MeshShaderEditorHandler::get_contents_list()
{
    MeshShader* s = shader();
    Area* area = get_current_area();
    // The area is the one current in the area window, so the result is null while that window is
    // closed, has no current area, or this shader has no edit behaviour.
    return s && s->get_area_edit_behaviour() && area ? area->get_contents_list() : nullptr;
}

CAreaEditorWindow* MeshShaderEditorHandler::get_areaeditor()
{
    return CAreaEditorWindow::Get();
}

void MeshShaderEditorHandler::load_area_editor(MeshShader* shader, bool open)
{
    CAreaEditorWindow* window = get_areaeditor();
    if (!shader || (!window && !open))
        return;
    AreaEditBehaviour* behaviour = shader->get_area_edit_behaviour();
    // An open window is kept when it already shows this behaviour, and also when the shader has
    // none to show. In the first case it is brought up without taking the focus from the tree.
    if (window && (!behaviour || window->get_behavior() == behaviour))
    {
        if (behaviour)
            window->ShowWindow(SW_SHOWNOACTIVATE);
        return;
    }
    if (!behaviour)
        return;
    CRect place = kViewerPlace;
    if (window)
    {
        // A window for another behaviour is replaced, not retargeted. Its rectangle has to be read
        // before it is destroyed, and is turned from screen into client coordinates because the
        // new window is placed inside the MDI client.
        window->GetWindowRect(&place);
        if (CWnd* client = window->GetParent())
            client->ScreenToClient(&place);
        window->DestroyWindow();
    }
    GString title(g_hAppModule, IDS_CONTENTS_VIEWER);
    if (G3D_Object* object = BehaviourObject(shader))
        if (const char* label = object->get_label(); label && *label)
            title = GString((std::string(title.c_str()) + " : " + label).c_str());
    auto* viewer = new CAreaEditorWindow(behaviour);
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame || !viewer->Create(title.c_str(), frame, place))
    {
        // A window that was made deletes itself when it goes.
        if (viewer->m_hWnd)
            viewer->DestroyWindow();
        else
            delete viewer;
    }
}

void MeshShaderEditorHandler::OnHideAllAreas()
{
    MeshShader* s = shader();
    AreaCollection* areas = s ? s->get_area_collection() : nullptr;
    if (!areas)
        return;
    // A mixed state counts as visible, so the first use hides every area and the next one shows
    // them all. The answer is taken once before the loop, since hiding areas changes it.
    const bool hide = turn_off(1) == -1;
    EveryShaderAreaFromTheLast(areas, [hide](Area& a) { a.set_hidden(hide); });
    refresh_subtree();
}

void MeshShaderEditorHandler::OnUpdateHideAllAreas(CCmdUI* ui)
{
    OnUpdatePeTurnoff(ui);
}

void MeshShaderEditorHandler::OnSelectionChanged()
{
    CAreaEditorWindow* window = get_areaeditor();
    if (!window)
        return;
    // The search climbs from the selected node to the nearest area node, so selecting something
    // beneath an area selects that area. With no area above, the window keeps its current one.
    for (GEditorHandler* node = get_current_handler(); node; node = node->get_parent())
        if (auto* areaNode = dynamic_cast<AreaEditorHandler*>(node))
        {
            window->select_area(areaNode->area());
            return;
        }
}

void MeshShaderEditorHandler::OnDeleteArea()
{
    MeshShader* s = shader();
    AreaCollection* areas = s ? s->get_area_collection() : nullptr;
    GEditorHandler* current = get_current_handler();
    Area* area = current ? g_cast<Area>(current->get_object()) : nullptr;
    // The area must be in this shader's own collection; one held elsewhere is left alone.
    if (!areas || !area || areas->indexOf(area) < 0)
        return;
    // Taking the area out and deleting its boundary line are put into one command, so they are
    // done together as a single step. An area without a boundary gives a step with the removal
    // alone.
    auto* step = new GeneralCommand;
    auto* out = new AddRemoveAreaCommand(false);
    out->set_object(areas);
    out->set_property(area);
    step->insert(out);
    if (G3D_Object* line = area->get_area_boundary())
    {
        auto* remove = new DeleteCommand;
        remove->Set(line, SelectionCommand::NewSelection);
        step->insert(remove);
    }
    step->Do();
    refresh_subtree();
}

void MeshShaderEditorHandler::OnUpdateDeleteArea(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

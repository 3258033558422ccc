/*
 * Builds the editor nodes and settings pages for parametric, projectable, 3DS-style and poly
 * meshes, for projector managers and for poly mesh sequences. The collect_subnodes methods choose
 * the child nodes, several of them by looking at the object's shaders. Simple pages need no dialog
 * code: a table names the controls and a list of bindings reads and writes the object, so a new
 * setting takes a row in one and an entry in the other. The sequence page is written by hand,
 * because applying it can correct what was typed. Projector managers are driven by menu commands
 * instead.
 */
#include "app/object_nodes/meshes/MeshHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/projection/Projector_Manager.h"

#include <cmath>

// The second argument is the parent in the meta-class chain. It has to follow the C++ base, as it
// does for ProjectableMeshEditorHandler, which extends the parametric handler and calls its
// collect_subnodes.
G_IMPLEMENT_META(ParametricMeshEditorHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ProjectableMeshEditorHandler, ParametricMeshEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Emulated3DSMeshHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ParametricMeshSettingsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ProjectorManagerEditorHandler, ModifyObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(PolyMeshEditorHandler, RenderableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(PolyMeshSettingsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PolyMeshAnimaitonHandler, ManipulatableObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(PolyMeshAnimationSettingsEditorHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(ProjectorManagerEditorHandler, ModifyObjectHandler)
ON_COMMAND(ID_OBJECT_TRAJECTORY_EDIT, OnManagerTrackEdit)
ON_COMMAND(ID_MANIP_MOVE, OnMove)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateMove)
ON_COMMAND(ID_PROJECTOR_DOLLY, OnDolly)
ON_UPDATE_COMMAND_UI(ID_PROJECTOR_DOLLY, OnUpdateDolly)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateNever)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateNever)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateNever)
END_MESSAGE_MAP()

namespace
{
// These file-scope objects pair handler classes with object classes as they are constructed. The
// settings handlers have no entry, because the collect_subnodes methods create them directly.
// ProjectableMesh has one of its own beside ParametricMesh, since its handler changes the
// parametric list of nodes.
const GEditorRegistrator gParametricMeshEditor(&ParametricMeshEditorHandler::gMetaClass_,
                                               &ParametricMesh::gMetaClass_);
const GEditorRegistrator gProjectableMeshEditor(&ProjectableMeshEditorHandler::gMetaClass_,
                                                &ProjectableMesh::gMetaClass_);
const GEditorRegistrator gEmulated3DSMeshEditor(&Emulated3DSMeshHandler::gMetaClass_,
                                                &Emulated3DSMesh::gMetaClass_);
const GEditorRegistrator gPolyMeshEditor(&PolyMeshEditorHandler::gMetaClass_,
                                         &PolyMesh::gMetaClass_);
const GEditorRegistrator gPolyMeshSequenceEditor(&PolyMeshAnimaitonHandler::gMetaClass_,
                                                 &ImportedPolyMeshAnimationManager::gMetaClass_);

/// The lines detail is 100 / mesh step both ways, truncated to a whole
/// step when stored.
constexpr double kLinesDetailScale = 100.0;
double StepToLinesDetail(double step)
{
    // A step of 4 shows as 25. A step of 0 or less would divide by zero or give a negative detail,
    // so it shows as 100, the same as a step of 1.
    return step > 0 ? kLinesDetailScale / step : kLinesDetailScale;
}
double LinesDetailToStep(double detail)
{
    // A detail of 30 gives 3.33 and is stored as step 3, which shows as 33.33 when the page is
    // loaded again. A detail of 0 would divide by zero; the table row below gives the field the
    // limits 1 and 100, so the step runs from 100 down to 1.
    return std::trunc(kLinesDetailScale / detail);
}

// The two functions convert in opposite directions, first from the stored step to the shown detail
// and then back, so their order matters. The binding of this control deals in steps alone.
const PageTable kParametricMeshSettingsTable{
    "ParametricMeshSettingsPage",
    IDD_PARAMETRIC_MESH_SETTINGS,
    {{PageField::Number, IDC_MESH_LINES_DETAIL, 1.0, 100.0, &StepToLinesDetail, &LinesDetailToStep},
     {PageField::Check, IDC_MESH_INVISIBLE}}};

// The radio value runs from 0 to 2 and is stored unchanged as the terrain modification by the
// binding further down.
const PageTable kPolyMeshSettingsTable{
    "PolyMeshSettingsPage",
    IDD_POLY_MESH_SETTINGS,
    {{PageField::Check, IDC_POLY_CULLING}, {PageField::Radio, IDC_POLY_NO_TERRAIN, 0.0, 2.0}}};

/// The first direct child of the object's shader root that is a mesh
/// shader, or null.
MeshShader* FirstMeshShader(GObject* object)
{
    // Null travels through the whole chain: an object that is not renderable, or one without
    // shaders, leaves root null, the loop does not start and the result is null. Callers therefore
    // need to test the result but not the argument.
    auto* renderable = g_cast<RenderableObject>(object);
    Shader* root = renderable ? renderable->get_shaders() : nullptr;
    for (long i = 0; root && i < root->getCount(); ++i)
        if (auto* mesh = g_cast<MeshShader>(root->at(i)))
            return mesh;
    return nullptr;
}
} // namespace

MRV_DECLARE_TABLE_PAGE(ParametricMeshSettingsPage)
MRV_IMPLEMENT_TABLE_PAGE(ParametricMeshSettingsPage, kParametricMeshSettingsTable)
MRV_DECLARE_TABLE_PAGE(PolyMeshSettingsPage)
MRV_IMPLEMENT_TABLE_PAGE(PolyMeshSettingsPage, kPolyMeshSettingsTable)

// ---- parametric and projectable meshes -----------------------------------------------------

void ParametricMeshEditorHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hAppModule, IDS_MESH_TOOLBAR, 0);
}

void ParametricMeshEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // An object that is not renderable gets no children at all, as the base is not called for it
    // either.
    auto* renderable = g_cast<RenderableObject>(get_object());
    if (!renderable)
        return;
    ManipulatableColorObjectHandler::collect_subnodes(children);
    // A water surface gets a node for its whole shader root in place of one for the mesh shader,
    // and returns before that is looked for. Its settings node is the same as for other parametric
    // meshes.
    if (g_cast<WaterSurface>(renderable))
    {
        if (renderable->get_shaders())
            children.insert(GEditorHandler::CreateEditorHandlerFor(renderable->get_shaders()));
        children.insert(new ParametricMeshSettingsEditorHandler);
        return;
    }
    children.insert(new ParametricMeshSettingsEditorHandler);
    // The handler class is given as a string, so the compiler will not notice when the class is
    // renamed; the name has to be changed here by hand. Without a mesh shader the node is left
    // out.
    if (MeshShader* mesh = FirstMeshShader(renderable))
        children.insert(GEditorHandler::CreateByClassName("MeshShaderEditorHandler", mesh));
}

void Emulated3DSMeshHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base nodes are added even when the mesh has no shaders. The early return then leaves out
    // the shader, mesh shader and settings nodes together.
    ManipulatableColorObjectHandler::collect_subnodes(children);
    auto* renderable = g_cast<RenderableObject>(get_object());
    if (!renderable || !renderable->get_shaders())
        return;
    // The material stays in reach through the root shader's node.
    children.insert(GEditorHandler::CreateEditorHandlerFor(renderable->get_shaders()));
    if (MeshShader* mesh = FirstMeshShader(renderable))
        children.insert(GEditorHandler::CreateByClassName("MeshShaderEditorHandler", mesh));
    auto* settings = new Emul3DSMeshSettingsEditorHandler;
    settings->set_object(get_object());
    children.insert(settings);
}

void Emulated3DSMeshHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hAppModule, IDS_M3DS_MESH_TOOLBAR, 0);
}

// ---- 3DS-style mesh settings and the material warning ------------------------------------------

G_IMPLEMENT_META(Emul3DSMeshSettingsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Emulated3DSMaterialTable, GEditorHandler, &g_hAppModule)

namespace
{
// This row and the one binding below share a control id, and the two have to stay matched.
const PageTable kEmul3DSMeshSettingsTable{"Emul3DSMeshSettingsPage",
                                          IDD_EMUL_3DS_MESH_SETTINGS,
                                          {{PageField::Check, IDC_M3DS_INVISIBLE}}};
} // namespace

MRV_DECLARE_TABLE_PAGE(Emul3DSMeshSettingsPage)
MRV_IMPLEMENT_TABLE_PAGE(Emul3DSMeshSettingsPage, kEmul3DSMeshSettingsTable)

const PageTable& Emul3DSMeshSettingsEditorHandler::page_table() const
{
    return Emul3DSMeshSettingsPage::Table();
}

const std::vector<PageBinding>& Emul3DSMeshSettingsEditorHandler::bindings() const
{
    // Created on the first call and kept for the life of the program, so returning a reference is
    // fine. The lambdas hold no state and receive the object, which lets one list serve all nodes
    // of the class.
    static const std::vector<PageBinding> list = []
    {
        PageBinding invisible{IDC_M3DS_INVISIBLE};
        invisible.get = [](GObject& o) { return Edited(o).get_invisible() ? 1.0 : 0.0; };
        invisible.set = [](GObject& o, double v) { Edited(o).set_invisible(v != 0); };
        return std::vector<PageBinding>{invisible};
    }();
    return list;
}

void Emul3DSMeshSettingsEditorHandler::set_object(GObject* object)
{
    // Another object, null included, is ignored and the node keeps the one it had.
    // ProjectorManagerEditorHandler and PolyMeshAnimationSettingsEditorHandler behave differently:
    // they turn an unsuitable object into null.
    if (g_cast<Emulated3DSMesh>(object))
        GEditorHandler::set_object(object);
}

Emulated3DSMaterialTablePage::Emulated3DSMaterialTablePage(CWnd* parent)
    : PEPage(IDD_EMUL_3DS_MATERIAL_TABLE, parent)
{
}

void Emulated3DSMaterialTablePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The text follows the flag when the page is loaded, and a save leaves it alone. The flag must
    // therefore be set before the load, as set_data does.
    if (CWnd* text = GetDlgItem(IDC_M3DS_WARNING); text && !dx->m_bSaveAndValidate)
        text->ShowWindow(warning ? SW_SHOW : SW_HIDE);
}

PEPage* Emulated3DSMaterialTable::get_editor(CWnd* parent)
{
    auto* page = new Emulated3DSMaterialTablePage(parent);
    if (!page->Create(IDD_EMUL_3DS_MATERIAL_TABLE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void Emulated3DSMaterialTable::set_data(PEPage& base)
{
    auto* page = dynamic_cast<Emulated3DSMaterialTablePage*>(&base);
    if (!page)
        return;
    auto* mesh = g_cast<Emulated3DSMesh>(get_object());
    // set_object lets in any renderable object, so the mesh can be null here, and then no warning
    // is shown. It appears only for an Emulated3DSMesh without parametric coordinates.
    page->warning = mesh && !mesh->has_parametric_coordinates();
    GEditorHandler::set_data(base);
}

void Emulated3DSMaterialTable::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* renderable = g_cast<RenderableObject>(get_object());
    if (!renderable || !renderable->get_shaders())
        return;
    // The material node is given the shader root, not the mesh, because the root is what it edits.
    // Without a root there is nothing to show and no node is made.
    auto* material = new MaterialEditorHandler;
    material->set_object(renderable->get_shaders());
    children.insert(material);
}

void Emulated3DSMaterialTable::set_object(GObject* object)
{
    if (g_cast<RenderableObject>(object))
        GEditorHandler::set_object(object);
}

void ProjectableMeshEditorHandler::set_object(GObject* object)
{
    // Calls the ManipulatableObjectHandler version by name, so an override in a class between the
    // two is passed over.
    ManipulatableObjectHandler::set_object(object);
}

void ProjectableMeshEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (!g_cast<RenderableObject>(get_object()))
        return;
    // The parametric step runs first because the code below corrects its result. Without a mesh
    // shader that result stands, including a material node if there is one.
    ParametricMeshEditorHandler::collect_subnodes(children);
    MeshShader* mesh = FirstMeshShader(get_object());
    if (!mesh)
        return;
    // One node of the mesh shader: the parametric step may have made it.
    bool shown = false;
    // Compares the edited objects, not the handler classes. The parametric step leaves the mesh
    // shader's node out for a WaterSurface, for instance, and it is then added at the end.
    for (long i = 0; i < children.getCount(); ++i)
        shown = shown || (children.at(i) && children.at(i)->get_object() == mesh);
    // The material handler comes with a later library: found by name.
    for (long i = 0; i < children.getCount(); ++i)
        if (GEditorHandler* child = children.at(i);
            child && child->isKindOf("MaterialEditorHandler"))
        {
            // The loop has to stop after the removal, because child is gone and the later nodes
            // may have moved down by one index. A second material node would stay.
            children.at_remove(i);
            delete child;
            break;
        }
    if (!shown)
        children.insert(GEditorHandler::CreateEditorHandlerFor(mesh));
}

const PageTable& ParametricMeshSettingsEditorHandler::page_table() const
{
    return ParametricMeshSettingsPage::Table();
}

// One list for all nodes of the class, keyed by the control ids of kParametricMeshSettingsTable.
const std::vector<PageBinding>& ParametricMeshSettingsEditorHandler::bindings() const
{
    static const std::vector<PageBinding> list = []
    {
        PageBinding step{IDC_MESH_LINES_DETAIL};
        step.get = [](GObject& o) { return double(Edited(o).get_mesh_step()); };
        // The table has already turned the detail into a whole step, so the cast to short loses no
        // fraction: a detail of 25 arrives here as 4.
        step.set = [](GObject& o, double v) { Edited(o).change_mesh_step(short(v)); };
        PageBinding invisible{IDC_MESH_INVISIBLE};
        invisible.get = [](GObject& o) { return Edited(o).get_invisible() ? 1.0 : 0.0; };
        invisible.set = [](GObject& o, double v) { Edited(o).set_invisible(v != 0); };
        return std::vector<PageBinding>{step, invisible};
    }();
    return list;
}

// ---- projector managers --------------------------------------------------------------------

Projector_Manager* ProjectorManagerEditorHandler::manager() const
{
    return g_cast<Projector_Manager>(get_object());
}

void ProjectorManagerEditorHandler::set_object(GObject* object)
{
    // An object of another class becomes null, so manager() gives null and the commands below do
    // nothing or are greyed.
    ModifyObjectHandler::set_object(g_cast<Projector_Manager>(object) ? object : nullptr);
}

void ProjectorManagerEditorHandler::enter_regime(unsigned long regime)
{
    // The regime goes to the manager as an evCommand message rather than through a setter, so the
    // regime constants also serve as command values. Without a manager nothing is sent.
    if (Projector_Manager* m = manager())
        GResponder::Message(m, GEvent::evCommand, regime, 0L);
}

void ProjectorManagerEditorHandler::show_regime(CCmdUI* ui, unsigned long regime)
{
    Projector_Manager* m = manager();
    ui->Enable(m != nullptr);
    // The item is checked while the manager is in this regime. m is tested before get_regime is
    // called, so a node without a manager shows the item unchecked as well as disabled.
    ui->SetCheck(m && m->get_regime() == regime ? 1 : 0);
}

void ProjectorManagerEditorHandler::OnMove()
{
    enter_regime(Projector_Manager::RegimeMove);
}

void ProjectorManagerEditorHandler::OnDolly()
{
    enter_regime(Projector_Manager::RegimeDolly);
}

void ProjectorManagerEditorHandler::OnUpdateMove(CCmdUI* ui)
{
    show_regime(ui, Projector_Manager::RegimeMove);
}

void ProjectorManagerEditorHandler::OnUpdateDolly(CCmdUI* ui)
{
    show_regime(ui, Projector_Manager::RegimeDolly);
}

// The message map sends scale, rotate and duplicate here. MFC searches the map of the derived
// class before that of its base, so these items stay disabled whatever ModifyObjectHandler would
// do with them.
void ProjectorManagerEditorHandler::OnUpdateNever(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void ProjectorManagerEditorHandler::OnManagerTrackEdit()
{
    Projector_Manager* m = manager();
    G3D_Scene* scene = G3D_Object::Scene();
    if (!m || !scene)
        return;
    // The node's own property editor is preferred over the one from get_editor. Both may be
    // missing, which is why the pointer is tested again below.
    PropertiesEditor* editor = get_property_editor();
    if (!editor)
        editor = PropertiesEditor::get_editor();
    G3D_Object* target = m->target();
    VectorTrackEditor* track = nullptr;
    // What the property editor shows decides which track is edited. If it shows the manager's
    // target, that is the target's position track; in other cases, also without a target or an
    // editor, it is the manager's centre track.
    if (target && editor && editor->get_current_object() == target)
        track = new VectorTrackEditor(target, &target->get_position_track(), true);
    else
        track = new VectorTrackEditor(m, &m->center_track(), true);
    // When the scene refuses the track editor nobody else holds it, so it is destroyed here.
    // Selecting waits until the insert has succeeded.
    if (!scene->insert(track))
    {
        GStreamable::Destroy(track);
        return;
    }
    track->select();
}

// ---- poly meshes ---------------------------------------------------------------------------

void PolyMeshEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    RenderableColorObjectHandler::collect_subnodes(children);
    children.insert(new PolyMeshSettingsEditorHandler);
}

const PageTable& PolyMeshSettingsEditorHandler::page_table() const
{
    return PolyMeshSettingsPage::Table();
}

// The pairs match the two rows of kPolyMeshSettingsTable. The terrain value passes through the
// page as a double and is cast back to a whole number when stored.
const std::vector<PageBinding>& PolyMeshSettingsEditorHandler::bindings() const
{
    static const std::vector<PageBinding> list = []
    {
        PageBinding culling{IDC_POLY_CULLING};
        culling.get = [](GObject& o) { return Edited(o).get_back_face_culling() ? 1.0 : 0.0; };
        culling.set = [](GObject& o, double v) { Edited(o).set_back_face_culling(v != 0); };
        PageBinding method{IDC_POLY_NO_TERRAIN};
        method.get = [](GObject& o) { return double(Edited(o).get_terrain_modification()); };
        method.set = [](GObject& o, double v) { Edited(o).set_terrain_modification(int32_t(v)); };
        return std::vector<PageBinding>{culling, method};
    }();
    return list;
}

int PolyMeshSettingsEditorHandler::get_data(PEPage& page)
{
    if (!TableObjectHandler::get_data(page))
        return 0;
    // Runs after the table has stored its values, so the update works from the new settings; a
    // page that was refused returns before this. The success of that read is also what allows
    // edited() to be dereferenced.
    Edited(*edited()).update_fooptrints();
    return 1;
}

void PolyMeshAnimaitonHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    ManipulatableObjectHandler::collect_subnodes(children);
    children.insert(new PolyMeshAnimationSettingsEditorHandler);
}

// ---- the sequence page ---------------------------------------------------------------------

namespace
{
/// The start frame and the number of files within their ranges.
constexpr int kStartFrameLimit = 32000;
constexpr int kMostSequenceFiles = 10000;

/// Dialog 14363: "File" chooses the first file of the sequence, which the
/// manager takes when the page is applied.
class PolyMeshAnimationSettingsPage : public PEPage
{
public:
    explicit PolyMeshAnimationSettingsPage(CWnd* parent) : PEPage(IDD_POLY_MESH_ANIMATION, parent)
    {
    }

    // The control is held besides its value because map_controls_to_tracks pairs the edit itself
    // with the file number track. It gets its window on the first data exchange.
    CEdit file_number_edit;
    CString file_name;
    int start_frame = 0;
    int files_count = 0;
    double file_number = 0;

    /// Saves the page, puts `changed` in, and loads the page again.
    template <class Change> void change_values(Change changed)
    {
        // The controls are saved first, because UpdateData(FALSE) rewrites all of the exchanged
        // fields from the members. Without this step, text typed into the other fields but not yet
        // saved would be lost.
        UpdateData(TRUE);
        changed();
        UpdateData(FALSE);
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        if (!file_number_edit.GetSafeHwnd())
            DDX_Control(dx, IDC_POLY_FILE_NUMBER, file_number_edit);
        DDX_Text(dx, IDC_POLY_FILE_NAME, file_name);
        // MFC wants a DDV call straight after the DDX call of the same field, so that a failed
        // check puts the focus back on that field. The start frame may be -32000 to 32000 and the
        // count 0 to 10000.
        DDX_Text(dx, IDC_POLY_START_FRAME, start_frame);
        DDV_MinMaxInt(dx, start_frame, -kStartFrameLimit, kStartFrameLimit);
        DDX_Text(dx, IDC_POLY_FILE_COUNT, files_count);
        DDV_MinMaxInt(dx, files_count, 0, kMostSequenceFiles);
        DDX_Text(dx, IDC_POLY_FILE_NUMBER, file_number);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The click is taken before the base sees it, and TRUE tells MFC that it is dealt with.
        // Other controls, and other notifications of this one, go on to the base.
        if (LOWORD(wParam) == IDC_POLY_FILE && HIWORD(wParam) == BN_CLICKED)
        {
            choose_file();
            return TRUE;
        }
        return PEPage::OnCommand(wParam, lParam);
    }

private:
    void choose_file()
    {
        CString filter, title;
        filter.LoadString(IDS_POLY_SEQUENCE_FILTER);
        title.LoadString(IDS_POLY_SEQUENCE_TITLE);
        // The file box is given the current name to start from. An answer other than 1 leaves the
        // page untouched.
        GFile file((const char*)file_name);
        // The first file of a sequence must exist.
        if (MsgBox::FileBox(filter, title, file, 0) != 1)
            return;
        change_values([&] { file_name = CString(file.c_str()); });
    }
};
} // namespace

ImportedPolyMeshAnimationManager* PolyMeshAnimationSettingsEditorHandler::manager() const
{
    return g_cast<ImportedPolyMeshAnimationManager>(get_object());
}

void PolyMeshAnimationSettingsEditorHandler::set_object(GObject* object)
{
    // With an unsuitable object the node holds null, and the data methods below then leave both
    // the page and the manager alone.
    GEditorHandler::set_object(g_cast<ImportedPolyMeshAnimationManager>(object) ? object : nullptr);
}

PEPage* PolyMeshAnimationSettingsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new PolyMeshAnimationSettingsPage(parent);
    if (!page->Create(g_hAppModule, IDD_POLY_MESH_ANIMATION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void PolyMeshAnimationSettingsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PolyMeshAnimationSettingsPage*>(&base);
    ImportedPolyMeshAnimationManager* m = manager();
    if (!page || !m)
        return;
    // The members are filled from the manager before the base is called, the reverse of the order
    // in get_data.
    page->files_count = m->get_files_count();
    page->start_frame = m->get_start_frame();
    page->file_name = CString(m->get_file().c_str());
    page->file_number = m->get_file_number();
    GEditorHandler::set_data(base);
}

int PolyMeshAnimationSettingsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PolyMeshAnimationSettingsPage*>(&base);
    ImportedPolyMeshAnimationManager* m = manager();
    if (!page || !m || !GEditorHandler::get_data(base))
        return 0;
    // Set on its own because initialize, which also takes the start frame, runs only when a new
    // file is accepted.
    m->set_start_frame(page->start_frame);
    const GFile chosen((const char*)page->file_name);
    // A different file is taken if its frame number is valid. Otherwise the page goes back to the
    // manager's file name; an unchanged name takes this branch too and is simply shown again.
    if (chosen != m->get_file() && ImportedPolyMeshAnimationManager::has_valid_frame_number(chosen))
        m->initialize(chosen, page->start_frame);
    else
        page->change_values([&] { page->file_name = CString(m->get_file().c_str()); });
    // Compared after the file step, so against the count the manager holds for the file now in
    // use. If that is 12, an entry of 20 is put back to 12 on the page, while an entry of 8 is
    // passed on to the manager.
    if (page->files_count > m->get_files_count())
        page->change_values([&] { page->files_count = m->get_files_count(); });
    else
        m->set_files_count(page->files_count);
    m->set_file_number(page->file_number);
    return 1;
}

void PolyMeshAnimationSettingsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<PolyMeshAnimationSettingsPage*>(&base);
    ImportedPolyMeshAnimationManager* m = manager();
    // The edit must have its window before it can be paired with the track. DoDataExchange
    // provides that, so a call before the first exchange links nothing.
    if (page && m && page->file_number_edit.GetSafeHwnd())
        page->wnd_track_pair(page->file_number_edit, m->get_file_number_track());
}

/*
 * Edits materials in the properties tree: one handler serves a single material or flora contents,
 * the other a table of materials. Menu commands and drops turn into command objects that add or
 * remove shaders, and what comes from a drop or the clipboard is cloned first, so the source keeps
 * its own. The preview path builds a sample object wearing a copy of the material, sets the
 * background, draws it and grabs the picture for the title page. The sample kind, the background
 * choices and the copied material are static, so they are shared by all material handlers.
 */
#include "app/shader_nodes/MaterialHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/EditorNodes.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PropertiesEditor.h"
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/PreviewSamples.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GMover.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstring>
#include <vector>

G_IMPLEMENT_META(MaterialEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MaterialsTableEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gMaterialEditor(&MaterialEditorHandler::gMetaClass_, &Shader::gMetaClass_);
const GEditorRegistrator gMaterialsTableEditor(&MaterialsTableEditorHandler::gMetaClass_,
                                               &MaterialsTable::gMetaClass_);

// One sample is remembered for the whole program: set_sample_object() replaces it and
// LastSampleObject() hands it out.
TGPointer<G3D_Object>& LastSample()
{
    static TGPointer<G3D_Object> sample;
    return sample;
}

// An id without a string gives empty text.
CString MaterialString(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text;
}

/// The first environment map of the material's tree: the material, else
/// its children from the last, each searched the same way.
EnvironMapShader* FirstEnvironMap(Shader* shader)
{
    if (!shader)
        return nullptr;
    if (auto* map = g_cast<EnvironMapShader>(shader))
        return map;
    // The test comes before the decrement, so three children are visited as 2, 1, 0 and an empty
    // material not at all. A null child is turned away by the check at the top of the call.
    for (long i = shader->getCount(); i-- > 0;)
        if (EnvironMapShader* map = FirstEnvironMap(shader->at(i)))
            return map;
    return nullptr;
}

void DestroyShader(Shader* shader)
{
    if (shader)
        GStreamable::Destroy(shader);
}

// The caller owns the copy and must hand it on or destroy it. The result is null if the clone is
// not a shader, so callers test it.
Shader* CloneShader(const Shader& shader)
{
    return g_cast<Shader>(shader.clone(true));
}

/// The first material entry of an imported 3DS material (the material
/// itself, one it holds, or the native material of the 3DS mesh it
/// dresses): what a sample shows and the name it goes by, since the
/// emulated material shades by the faces' entries, which a sample has none
/// of. Null for any other material.
Shader* First3DSEntry(Shader* material, GObject* dressed)
{
    auto* emulated = g_cast<EmulatedMaterial3DS>(material);
    // Looks at direct children and no deeper, and stops at the first emulated material; the loop
    // does not run if the material itself was one or is null.
    for (long i = 0; !emulated && material && i < material->getCount(); ++i)
        emulated = g_cast<EmulatedMaterial3DS>(material->at(i));
    // The mesh is the last resort, used when neither the material nor its children gave an
    // emulated material.
    if (auto* mesh = g_cast<Emulated3DSMesh>(dressed); !emulated && mesh)
        emulated = mesh->native_material();
    return emulated && emulated->entryCount() > 0 ? emulated->get_entry(0) : nullptr;
}
} // namespace

// ---- MaterialEditorHandler ---------------------------------------------------------------------

int MaterialEditorHandler::sample_type = MaterialEditorHandler::SampleSphere;
// These settings belong to no single material: what is chosen on one title page is what set_data()
// shows on the next.
int MaterialEditorHandler::use_checker_board = 0;
int MaterialEditorHandler::use_background_color = 0;
GFColor MaterialEditorHandler::background_color(0.0f, 0.0f, 0.0f);
// Holds a clone owned by this class, null until the first copy; OnPeCopyMaterial() destroys the
// old one when it stores a new one.
Shader* MaterialEditorHandler::material_clipboard = nullptr;

BEGIN_MESSAGE_MAP(MaterialEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdatePeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeDeleteChild)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_COMMAND(ID_PE_COPY_MATERIAL, OnPeCopyMaterial)
ON_COMMAND(ID_PE_REPLACE_MATERIAL, OnPeReplaceMaterial)
ON_UPDATE_COMMAND_UI(ID_PE_REPLACE_MATERIAL, OnUpdatePeReplaceMaterial)
END_MESSAGE_MAP()

PEPage* MaterialEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MaterialTitleDlg(this, parent);
    // On failure the page is deleted here, so the caller gets a created page or null.
    if (!page->Create(IDD_MATERIAL_TITLE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

unsigned MaterialEditorHandler::get_menu_idr()
{
    GEditorHandler* parent = get_parent();
    // A material that sits directly in a table gets the table's variant of the menu; one under
    // another parent, or with no parent, gets the plain one.
    if (parent && g_cast<MaterialsTable>(parent->get_object()))
        return IDR_PE_TABLE_MATERIAL_MENU;
    return IDR_PE_MATERIAL_MENU;
}

// An object of another class clears the handler's object instead of leaving the previous one in
// place, so the methods below must cope with null.
void MaterialEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Shader>(object) || g_cast<FloraContents>(object) ? object
                                                                                       : nullptr);
}

// The parent's object may be something other than a mesh, such as a table or another shader;
// First3DSEntry() casts it and ignores what does not fit.
GObject* MaterialEditorHandler::dressed_object() const
{
    GEditorHandler* parent = get_parent();
    return parent ? parent->get_object() : nullptr;
}

// Null for a material that is not an imported 3DS one, or whose emulated material has no entries.
Shader* MaterialEditorHandler::represented_material()
{
    return First3DSEntry(get_material(nullptr), dressed_object());
}

// Null stands for the handler's own object. Flora contents answer with the material they hold,
// which lets most callers treat both kinds alike.
Shader* MaterialEditorHandler::get_material(GObject* object)
{
    if (!object)
        object = get_object();
    if (auto* shader = g_cast<Shader>(object))
        return shader;
    if (auto* contents = g_cast<FloraContents>(object))
        return contents->get_material();
    return nullptr;
}

G3D_Object* MaterialEditorHandler::LastSampleObject()
{
    return LastSample().get();
}

void MaterialEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Casts the object itself and does not go through get_material(), so flora contents get no
    // child nodes.
    auto* material = g_cast<Shader>(get_object());
    if (!material)
        return;
    for (long i = 0; i < material->getCount(); ++i)
    {
        Shader* child = material->at(i);
        // Mesh shaders are left out of the tree, so the child nodes can be fewer than the
        // material's children and their positions need not match.
        if (!child || g_cast<MeshShader>(child))
            continue;
        if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(child))
        {
            children.insert(handler);
            handler->set_object(child);
        }
    }
}

void MaterialEditorHandler::modify_caption(CString& caption)
{
    // An empty label leaves the caption as it came. The base runs last and so works on the
    // replaced text.
    if (Shader* material = get_material(nullptr); material && !material->get_label().isEmpty())
        caption = material->get_label().c_str();
    GEditorHandler::modify_caption(caption);
}

int MaterialEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<MaterialTitleDlg*>(&base);
    // The base has to succeed before the page's members are read; if it fails, neither the shared
    // settings nor the name change.
    if (!page || !GEditorHandler::get_data(base))
        return 0;
    const RGB_Color button = page->background_button().get_color();
    const RGB_Color stored(background_color);
    // Compared before the shared settings are overwritten below, or no difference would be left to
    // see.
    bool redraw = page->m_checker != use_checker_board || page->m_sample != sample_type ||
                  page->m_useBackground != use_background_color;
    // A new colour matters to the picture only while the background colour is in use. With that
    // box off, the colour is still stored but causes no redraw.
    if (!redraw && page->m_useBackground)
        redraw = button != stored;
    use_checker_board = page->m_checker;
    sample_type = page->m_sample;
    background_color = GFColor(button);
    use_background_color = page->m_useBackground;
    update_name(*page);
    if (redraw && GEditorHandler::GetPreviewWnd(0))
        OnPePreview();
    return 1;
}

void MaterialEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MaterialTitleDlg*>(&base);
    if (!page)
        return;
    page->m_checker = use_checker_board;
    page->m_sample = sample_type;
    page->m_useBackground = use_background_color;
    // The button may have no window yet, and then keeps its colour.
    if (page->background_button().GetSafeHwnd())
        page->background_button().set_color(RGB_Color(background_color));
    // Flora contents come first because they have a name of their own; get_material() would answer
    // for them too and show the material's label instead.
    if (auto* contents = g_cast<FloraContents>(get_object()))
        page->m_name = contents->get_name().c_str();
    else if (Shader* material = get_material(nullptr))
    {
        page->m_name = material->get_label().c_str();
        // An imported 3DS material goes by the name its file gave it.
        if (Shader* entry = First3DSEntry(material, dressed_object());
            entry && material->get_label().isEmpty())
            page->m_name = entry->get_label().c_str();
    }
    page->update_representation();
    GEditorHandler::set_data(base);
    page->invalidate_representation();
}

// Stores the page's name in the object and tells the tree and the material editor, if one is open,
// when it has changed.
void MaterialEditorHandler::update_name(MaterialTitleDlg& page)
{
    Shader* material = get_material(nullptr);
    if (!material)
        return;
    // Copied by value, because set_label() below changes the label it is read from.
    const GString before = material->get_label();
    const char* name = page.m_name;
    GString after;
    if (auto* contents = g_cast<FloraContents>(get_object()))
    {
        contents->set_name(name);
        after = contents->get_name();
    }
    else
    {
        material->set_label(name);
        // Read back instead of using the page's text, so that the comparison is with what the
        // object kept.
        after = material->get_label();
    }
    if (std::strcmp(before.c_str(), after.c_str()) == 0)
        return;
    update_item_name();
    if (MaterialEditorHost* editor = MaterialEditorHost::Get())
        editor->UpdateMaterialName(material);
}

// Does nothing when the active page is not a material's title page.
void MaterialEditorHandler::update_representation_in_dialog()
{
    auto* page = dynamic_cast<MaterialTitleDlg*>(get_active_editor());
    if (!page)
        return;
    page->update_representation();
    page->invalidate_representation();
}

// The checkerboard wins over the background colour when both are switched on; with neither, the
// port's background is reset, which clears what an earlier preview had set.
void MaterialEditorHandler::assign_background(WorldViewPort& port)
{
    if (use_checker_board)
        set_checkered_preview_background(port);
    else if (use_background_color)
        set_preview_background_color(port, RGB_Color(background_color));
    else
        reset_preview_background(port);
}

// Builds the object that wears the material in the preview and gives it to the preview window's
// port. It works on clones, so the edited material itself is not attached to the sample.
void MaterialEditorHandler::set_sample_object()
{
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    Shader* material = get_material(nullptr);
    if (!window || !material)
        return;
    // From here on the first 3DS entry stands in for the material, for the environment map search
    // as well as for the copies.
    if (Shader* entry = First3DSEntry(material, dressed_object()))
        material = entry;
    WorldViewPort* port = window->get_viewport();
    // The environment map leaves nothing out while the sample is made.
    EnvironMapShader* environment = FirstEnvironMap(material);
    GCollection excluded(10, 10, false);
    if (environment)
    {
        // The map's exclusions are saved in one collection and replaced by an empty one, then put
        // back after the sample is dressed. Both places that clone the material lie in between.
        // There is no return between the swap and the restoring call, and one added there would
        // leave the edited material without its exclusions.
        environment->get_excluded_objects(&excluded);
        GCollection none(10, 10, false);
        environment->set_excluded_objects(&none);
    }
    Projector* projector = port ? ViewPortSettings::ProjectorOf(port) : nullptr;
    // Any other index, and a plant that cannot be read, shows the sphere.
    const int kind = sample_type >= 0 && sample_type < PreviewSamples::KindCount
                         ? sample_type
                         : int(PreviewSamples::Sphere);
    // The plant takes its copy of the material as its only one.
    RenderableObject* sample = PreviewSamples::Make(
        kind, PreviewSamples::IsPlant(kind) ? CloneShader(*material) : nullptr);
    // Taken before the fallback below: if no plant could be made this is false, and the
    // replacement sample still gets its copy of the material further down.
    const bool dressed = sample != nullptr && PreviewSamples::IsPlant(kind);
    if (!sample)
        sample = PreviewSamples::Make(PreviewSamples::Cube, nullptr);
    // Cubes and spheres are fitted to the projector; other kinds of sample are left as they were
    // made. Without a port there is no projector and the step is skipped.
    if (projector)
    {
        if (auto* cube = g_cast<Cube>(sample))
            cube->BestCubePreview(*projector);
        else if (auto* sphere = g_cast<SoftSphere>(sample))
            sphere->BestSpherePreview(*projector);
    }
    // A plant already received its copy when it was made, so dressing it again would give it a
    // second one.
    if (!dressed)
        if (Shader* copy = CloneShader(*material))
            sample->new_shaders(copy, true);
    LastSample() = sample;
    sample->isForPreview(1);
    if (environment)
        environment->set_excluded_objects(&excluded);
    // With no port to show it, the sample is destroyed here.
    if (!port)
    {
        GStreamable::Destroy(sample);
        return;
    }
    G3D_ObjectListToRender list;
    list.insert(sample);
    port->set_rendering_list(list);
    port->look_at_object(sample, false, false);
    port->set_renderer_type(RendererType::SoftwarePixel);
}

// Decides whether a shader may go into the material, which holds at most one of a type as far as
// this check goes. Without one of the same type the answer is kInsert at once. Otherwise the user
// is asked: Yes queues the removal and gives kInsert, No gives kRefused, and Cancel or a box that
// could not be shown gives kCannotInsert.
int MaterialEditorHandler::can_replace_shader(Shader* material, Shader* shader,
                                              GeneralCommand* command)
{
    if (!material || !shader)
        return kCannotInsert;
    Shader* present = material->search_by_type(shader->getType());
    if (!present)
        return kInsert;
    CString text;
    text.Format(MaterialString(IDS_MATERIAL_REPLACE_SHADER),
                (const char*)NamesMapper::user_name_for(shader->getMetaClass()),
                (const char*)NamesMapper::user_name_for(present->getMetaClass()));
    CWnd* main = AfxGetMainWnd();
    const int answer = ::MessageBoxA(main ? main->m_hWnd : nullptr, text, AfxGetAppName(),
                                     MB_ICONWARNING | MB_YESNOCANCEL);
    if (answer != IDYES)
        return answer == IDNO ? kRefused : kCannotInsert;
    // The removal is put in the command and not run here, so nothing has changed yet if the caller
    // drops the command. insert_shader() appends the addition after it.
    auto* remove = new AddRemoveShaderCommand(false);
    remove->set_object(material);
    remove->set_property(present);
    command->insert(remove);
    return kInsert;
}

// Queues the addition without running it; the caller runs or deletes the command. A result of 0
// means nothing was queued.
int MaterialEditorHandler::insert_shader(Shader* shader, GeneralCommand* command)
{
    Shader* material = get_material(nullptr);
    if (!material || !shader || !command)
        return 0;
    auto* add = new AddRemoveShaderCommand(true);
    add->set_object(material);
    add->set_property(shader);
    command->insert(add);
    // Climbs from the parent upwards and stops at the nearest renderable object, so the shader is
    // attached to one object even when several lie above. With none above, it is queued without
    // being attached.
    for (GEditorHandler* up = get_parent(); up; up = up->get_parent())
        if (auto* renderable = g_cast<RenderableObject>(up->get_object()))
        {
            shader->attaching_to_object(renderable, true);
            break;
        }
    return 1;
}

// Runs the whole insertion as one command, with the removal of a present shader of the same type
// if the user agreed. On 0 the shader still belongs to the caller, which is why OnPeInsert() and
// catchdrop() destroy it then.
int MaterialEditorHandler::insert_shader(Shader* shader)
{
    auto* command = new GeneralCommand;
    const int answer = can_replace_shader(get_material(nullptr), shader, command);
    if (answer == kInsert && insert_shader(shader, command))
    {
        command->Do();
        return 1;
    }
    // The command was not run, so it is deleted here; after Do() it is left alone.
    delete command;
    if (answer == kCannotInsert)
        refresh_subtree();
    return 0;
}

// Takes over the command in either case. An empty one is deleted too: replacing a material without
// children by another without children succeeds but queues nothing, and the answer is false.
bool MaterialEditorHandler::RunOrDiscard(GeneralCommand* command, bool ok)
{
    if (ok && command->getCount() > 0)
        return command->Do();
    delete command;
    return false;
}

// Queues the removal of the present children, then the addition of clones of the other material's.
// With two of its own and three to take over, the command receives five entries if each clone
// succeeds. The source is only read, so the clipboard can be pasted again and again.
int MaterialEditorHandler::replace_shaders(GObject* object, GeneralCommand* command)
{
    Shader* mine = get_material(nullptr);
    Shader* theirs = get_material(object);
    if (!mine || !theirs || !command)
        return 0;
    // The removals are queued, not carried out, so the children keep their indices while the loop
    // counts through them.
    for (long i = 0; i < mine->getCount(); ++i)
    {
        auto* remove = new AddRemoveShaderCommand(false);
        remove->set_object(mine);
        remove->set_property(mine->at(i));
        command->insert(remove);
    }
    for (long i = 0; i < theirs->getCount(); ++i)
        if (Shader* copy = CloneShader(*theirs->at(i)))
        {
            auto* add = new AddRemoveShaderCommand(true);
            add->set_object(mine);
            add->set_property(copy);
            command->insert(add);
        }
    // The picture is copied at once and is not part of the command.
    copy_object_representation(object, get_object());
    return 1;
}

void MaterialEditorHandler::OnPeInsert()
{
    GClassDictionary classes;
    CollectAllDescendantsMetaClasses(Shader::gMetaClass_, classes);
    // Shaders of the global category are not offered for a material.
    ExcludeClassesOfCategory(NamesMapper::globalShadersCategory, classes);
    PickClassNamesDialog picker(classes, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    const GClassDictionary picked = picker.m_classes;
    GObject* first = nullptr;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        GRTTIObject* built = picked.at(i)->buildObject();
        auto* shader = dynamic_cast<Shader*>(built);
        // A class that builds something other than a shader is passed over, and its object is
        // released by the way that fits it: Destroy() for streamable objects, delete for the rest.
        if (!shader)
        {
            if (auto* streamable = dynamic_cast<GStreamable*>(built))
                GStreamable::Destroy(streamable);
            else
                delete built;
            continue;
        }
        // The shader was refused or cancelled and is still owned here. The loop goes on with the
        // next class.
        if (!insert_shader(shader))
        {
            DestroyShader(shader);
            continue;
        }
        if (i == 0)
        {
            GEditorHandler::SetLastVisitedPlace(*shader);
            first = shader;
        }
    }
    // The tree is refreshed before the added child is shown, so that the child has a node to be
    // found by.
    refresh_subtree();
    if (first)
        ShowAddedChild(*this, *first);
}

void MaterialEditorHandler::OnUpdatePeInsert(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// The child to remove is the object of the tree's current node, which need not belong to this
// material.
void MaterialEditorHandler::on_delete_child(Shader* material)
{
    GEditorHandler* current = get_current_handler();
    auto* child = current ? g_cast<Shader>(current->get_object()) : nullptr;
    if (!material || !child)
        return;
    const long index = material->indexOf(child);
    // Turns away a current node that is not a direct child, for instance the material itself or a
    // shader further down.
    if (index < 0 || index >= material->getCount())
        return;
    auto* remove = new AddRemoveShaderCommand(false);
    remove->set_object(material);
    remove->set_property(child);
    remove->Do();
    refresh_subtree();
}

// Looks at the number of children and not at the current node; on_delete_child() makes that check
// when the command comes.
void MaterialEditorHandler::on_update_delete_child(Shader* material, CCmdUI* ui)
{
    ui->Enable(material && material->getCount() > 0);
}

void MaterialEditorHandler::OnPeDeleteChild()
{
    on_delete_child(get_material(nullptr));
}

void MaterialEditorHandler::OnUpdatePeDeleteChild(CCmdUI* ui)
{
    on_update_delete_child(get_material(nullptr), ui);
}

// The order matters: the sample has to be in the port and the background set before drawing, and
// the picture can be grabbed only after that.
void MaterialEditorHandler::OnPePreview()
{
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    if (!window || !get_object() || !window->get_viewport())
        return;
    set_sample_object();
    assign_background(*window->get_viewport());
    draw_preview(true);
    PixelMap* picture = grab_preview_representation(get_object());
    if (auto* contents = g_cast<FloraContents>(get_object()); contents && picture)
    {
        // The contents get a PixelMap of their own, copied from the grabbed one.
        contents->set_representation_map(new PixelMap(*picture));
        RefreshContentsPicture(*contents);
    }
    update_representation_in_dialog();
}

void MaterialEditorHandler::OnPeCopyMaterial()
{
    Shader* material = get_material(nullptr);
    if (!material)
        return;
    // Cloned before the old clipboard is destroyed, so a failed clone leaves the earlier copy
    // usable.
    Shader* copy = CloneShader(*material);
    if (!copy)
        return;
    DestroyShader(material_clipboard);
    material_clipboard = copy;
    copy_object_representation(get_object(), copy);
}

void MaterialEditorHandler::OnPeReplaceMaterial()
{
    auto* command = new GeneralCommand;
    command->set_mask(GeneralCommand::PropertiesReset);
    // With an empty clipboard the replacement is not tried, and the command just created is
    // deleted by RunOrDiscard().
    RunOrDiscard(command, material_clipboard && replace_shaders(material_clipboard, command));
}

void MaterialEditorHandler::OnUpdatePeReplaceMaterial(CCmdUI* ui)
{
    ui->Enable(material_clipboard != nullptr);
}

void MaterialEditorHandler::catchdrag(GMover& mover)
{
    if (auto* streamable = g_cast<GStreamable>(get_object()))
    {
        mover.add_dragged_object(new StreamableDraggedObject(streamable));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    }
}

// One shader or flora contents among the dragged objects is enough to accept; catchdrop() sorts
// out the rest. The scan uses its own iterator, so the caller's keeps its place.
GEditorHandler* MaterialEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    DraggedObjectsIterator it(dragged);
    for (it.restart(); it; ++it)
        if (it.isKindOf(&Shader::gMetaClass_) || it.isKindOf(&FloraContents::gMetaClass_))
            return this;
    return GEditorHandler::candrop(dragged);
}

// Works in one of two ways, set by the first shader found. If it is a part, copies of the dragged
// parts are inserted and materials are skipped: part, material, part inserts two. If it is a
// material, its children replace this material's and the rest is ignored. With no shader at all,
// as when flora contents are dragged, the objects are tried in turn.
int MaterialEditorHandler::catchdrop(const GMover* mover)
{
    if (!mover || !get_material(nullptr))
        return 0;
    const int count = mover->get_dragged_object_count();
    // The first shader dragged says whether materials or parts come.
    int firstShader = -1;
    bool materials = false;
    for (int i = 0; i < count && firstShader < 0; ++i)
        if (auto* shader = g_cast<Shader>(mover->dragged_object(i)->get_object(false)))
        {
            firstShader = i;
            materials = shader->isMaterial();
        }
    for (int i = 0; i < count; ++i)
    {
        GObject* dragged = mover->dragged_object(i)->get_object(false);
        auto* shader = g_cast<Shader>(dragged);
        if (firstShader >= 0 && !materials)
        {
            if (!shader || shader->isMaterial())
                continue;
            Shader* copy = CloneShader(*shader);
            // A copy that was not inserted is still owned here and is destroyed.
            if (copy && !insert_shader(copy))
                DestroyShader(copy);
            refresh_subtree();
            continue;
        }
        if (firstShader >= 0 ? !(shader && shader->isMaterial()) : !dragged)
            continue;
        auto* command = new GeneralCommand;
        command->set_mask(GeneralCommand::PropertiesReset);
        const bool replaced = replace_shaders(dragged, command) != 0;
        RunOrDiscard(command, replaced);
        // A dragged material ends the drop even if it changed nothing; without a shader the search
        // goes on until one object could be used.
        if (firstShader >= 0 || replaced)
            return 1;
    }
    return 1;
}

// ---- MaterialsTableEditorHandler ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(MaterialsTableEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeDeleteChild)
END_MESSAGE_MAP()

PEPage* MaterialsTableEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MaterialsTablePage(this, parent);
    if (!page->Create(IDD_MATERIALS_TABLE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

unsigned MaterialsTableEditorHandler::get_menu_idr()
{
    return IDR_PE_MATERIALS_TABLE_MENU;
}

// Unlike the material's handler, this one ignores an object of another class and keeps the table
// it had.
void MaterialsTableEditorHandler::set_object(GObject* object)
{
    if (g_cast<MaterialsTable>(object))
        GEditorHandler::set_object(object);
}

void MaterialsTableEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* table = g_cast<MaterialsTable>(get_object());
    if (!table)
        return;
    for (long i = 0; i < table->getCount(); ++i)
        if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(table->at(i)))
            children.insert(handler);
}

// Answers whether the material was among those shown when the list was last filled. get_data()
// asks this besides looking in the table, because a line's raw pointer alone does not tell whether
// it still means the same material.
bool MaterialsTableEditorHandler::listed(const Shader* material) const
{
    for (const GPointer& entry : m_listed)
        if (material && entry.get() == material)
            return true;
    return false;
}

void MaterialsTableEditorHandler::fill_list(CListBox& list)
{
    // The lines and m_listed are emptied and filled together, since get_data() relies on both
    // describing the same materials.
    list.ResetContent();
    m_listed.clear();
    auto* table = g_cast<MaterialsTable>(get_object());
    if (!table)
        return;
    for (long i = 0; i < table->getCount(); ++i)
    {
        Shader* material = table->at(i);
        // AddString() answers where the line went, which in a sorted list need not be the end, so
        // the pointer is tied to that index.
        const int line = list.AddString(material ? material->get_label().c_str() : "");
        list.SetItemDataPtr(line, material);
        m_listed.emplace_back(material);
    }
}

void MaterialsTableEditorHandler::set_data(PEPage& base)
{
    if (auto* page = dynamic_cast<MaterialsTablePage*>(&base); page && page->list().GetSafeHwnd())
        fill_list(page->list());
    GEditorHandler::set_data(base);
}

// Takes over the order of the lines. If the table holds A, B, C and the list shows C, A, the
// result is C, A, B: the lines first, then what they did not show.
int MaterialsTableEditorHandler::get_data(PEPage& base)
{
    auto* table = g_cast<MaterialsTable>(get_object());
    auto* page = dynamic_cast<MaterialsTablePage*>(&base);
    if (!table || !page || !GEditorHandler::get_data(base))
        return 0;
    // Without a list window there is no order to read, and the table stays as it is.
    if (!page->list().GetSafeHwnd())
        return 1;
    // A snapshot, because the table is emptied further down and could not be consulted afterwards.
    std::vector<Shader*> before;
    for (long i = 0; i < table->getCount(); ++i)
        before.push_back(table->at(i));
    const int lines = page->list().GetCount();
    // A line whose material has left the table, or was destroyed since it
    // was listed, is dropped: the table never takes a pointer it does not
    // hold.
    std::vector<Shader*> ordered;
    for (int line = 0; line < lines; ++line)
    {
        auto* material = static_cast<Shader*>(page->list().GetItemDataPtr(line));
        bool held = false, taken = false;
        for (Shader* s : before)
            held = held || (s == material && listed(s));
        // A material that appears on two lines is taken once, at the first of them.
        for (Shader* s : ordered)
            taken = taken || s == material;
        if (held && !taken)
            ordered.push_back(material);
    }
    // Materials the list did not show stay, at the end: emptying the table
    // would otherwise drop them, still its own, without a trace.
    for (Shader* s : before)
    {
        bool taken = false;
        for (Shader* o : ordered)
            taken = taken || o == s;
        if (!taken)
            ordered.push_back(s);
    }
    // The collected pointers are used after this call, so remove_all() has to let go of the
    // materials without destroying them.
    table->remove_all();
    for (Shader* material : ordered)
        table->insert(material);
    return 1;
}

// Takes over the material in either case: it goes into the table through a command, or is
// destroyed if there is no table.
void MaterialsTableEditorHandler::add_material(Shader* material)
{
    auto* table = g_cast<MaterialsTable>(get_object());
    if (!table || !material)
    {
        DestroyShader(material);
        return;
    }
    auto* command = new ChangeMaterialsTableCommand(true);
    command->set_object(table);
    command->set_property(material);
    command->Do();
}

void MaterialsTableEditorHandler::OnPeInsert()
{
    if (!g_cast<MaterialsTable>(get_object()))
        return;
    auto* material = new Shader(Shader::MaterialShader);
    material->set_label(MaterialString(IDS_MATERIAL_UNTITLED));
    // Pending changes on the page are applied first, because fill_list() below rebuilds the lines
    // from the table and would discard an order not yet stored.
    if (PropertiesEditor* editor = get_property_editor())
        editor->DoApply(nullptr);
    add_material(material);
    if (auto* page = dynamic_cast<MaterialsTablePage*>(get_active_editor());
        page && page->list().GetSafeHwnd())
    {
        fill_list(page->list());
        GEditorHandler::SetLastVisitedPlace(*material);
    }
    refresh_subtree();
}

void MaterialsTableEditorHandler::OnPeDeleteChild()
{
    auto* table = g_cast<MaterialsTable>(get_object());
    GEditorHandler* current = get_current_handler();
    auto* material = current ? g_cast<Shader>(current->get_object()) : nullptr;
    // The current node may be a shader inside a material, or something from elsewhere in the tree;
    // only an entry of this table is removed.
    if (!table || !material || table->indexOf(material) == -1)
        return;
    auto* command = new ChangeMaterialsTableCommand(false);
    command->set_object(table);
    command->set_property(material);
    command->Do();
    refresh_subtree();
}

void MaterialsTableEditorHandler::OnUpdatePeDeleteChild(CCmdUI* ui)
{
    auto* table = g_cast<MaterialsTable>(get_object());
    ui->Enable(table && table->getCount() > 0);
}

// Stricter than a single material's node: a shader must be a whole material, so loose parts are
// refused, and the base class is not asked.
GEditorHandler* MaterialsTableEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    DraggedObjectsIterator it(dragged);
    for (it.restart(); it; ++it)
    {
        if (it.isKindOf(&FloraContents::gMetaClass_))
            return this;
        if (auto* shader = g_cast<Shader>(it.get(&Shader::gMetaClass_, false));
            shader && shader->isMaterial())
            return this;
    }
    return nullptr;
}

int MaterialsTableEditorHandler::catchdrop(const GMover* mover)
{
    if (!g_cast<MaterialsTable>(get_object()) || !mover)
        return 0;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        GObject* dragged = mover->dragged_object(i)->get_object(false);
        Shader* source = g_cast<Shader>(dragged);
        // Flora contents contribute the material they hold; from here on both sources are handled
        // alike.
        if (auto* contents = g_cast<FloraContents>(dragged))
            source = contents->get_material();
        // Parts are skipped one by one, so a mixed drop still adds its materials.
        if (!source || !source->isMaterial())
            continue;
        Shader* copy = CloneShader(*source);
        if (!copy)
            continue;
        // The copy is named, not the source, so the dragged material keeps its empty label.
        if (copy->get_label().isEmpty())
            copy->set_label(MaterialString(IDS_MATERIAL_NEW));
        add_material(copy);
    }
    // The page on show is filled again by the editor's current handler, which need not be this
    // one, so its list includes the new materials.
    if (PropertiesEditor* editor = PropertiesEditor::find_owner_for(this))
        if (PEPage* page = editor->get_current_page())
            if (GEditorHandler* current = editor->get_current_handler())
                current->set_data(*page);
    refresh_subtree();
    return 1;
}

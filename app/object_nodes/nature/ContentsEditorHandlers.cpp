/*
 * Runs the editor nodes of an area's contents: scattered objects, trees, flora and grass. The
 * common base fills the page, switches the contents on and off and handles drops and drags, while
 * the kinds add child nodes and previews of their own. A preview renders a sample, or a patch
 * grown from a copy of the grass, then stores the picture in the contents and tells the area
 * window's list. The grass preview lives in one static slot that is released before it is filled
 * again. Material nodes are found by class among the children, even while those are still being
 * collected.
 */
#include "app/object_nodes/nature/ContentsEditorHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/editor/EditorNodes.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "app/object_nodes/nature/GrassPages.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/Meadow.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <memory>

G_IMPLEMENT_META(ContentsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RenderableObjectContentsEditorHandler, ContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(TreeContentsEditorHandler, RenderableObjectContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrassEditorHandler, ContentsEditorHandler, &g_hAppModule)

static const GEditorRegistrator
    g_registrator_ContentsEditorHandler(&ContentsEditorHandler::gMetaClass_,
                                        &Contents::gMetaClass_);

namespace
{
constexpr unsigned kObjectsContentsHelp = 14359;
constexpr unsigned kTreesContentsHelp = 14358;
/// The preview camera: from the box's first edge length along x, looking
/// back at the object, z up.
constexpr float kPreviewCameraHeight = 0.5f;
constexpr unsigned kGrassContentsHelp = IDH_GRASS_CONTENTS;
/// The grass preview's eye: this many patch radii behind the patch and
/// this many mean heights up, looking down at half a radius below it.
constexpr double kGrassEyeBehind = 1.1;
constexpr double kGrassEyeUp = 5.0;
constexpr double kGrassLookBelow = 0.5;
constexpr float kGrassPreviewFocus = 0.5f;
constexpr float kGrassPreviewAngle = float(3.14159265358979323846 / 3.0);

/// The meadow of the last grass preview and the copy of the grass it grows
/// from; the next preview frees them once the view port is done with them.
struct GrassPreviewSlot
{
    // The meadow is made with a pointer to this grass, so release lets go of the meadow first and
    // frees the grass last.
    std::unique_ptr<GrassDialogData> grass;
    TGPointer<Meadow> meadow;
    /// The preview window frees the meadow it shows; one it no longer
    /// shows is freed here.
    void release()
    {
        // A wind played on the copy stops before the copy goes.
        if (auto* player =
                dynamic_cast<BlowingGrassPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
            player && grass && player->wind() == grass->get_wind())
            CAnimatorBar::StopRunningPlayer();
        // The pointer is read again after the call: a meadow that was freed meanwhile reads as
        // null and must not be condemned a second time.
        if (!RemoveFromPreview(meadow.get()))
            if (Meadow* old = meadow.get())
                old->condemn();
        meadow = nullptr;
        grass.reset();
    }
};

GrassPreviewSlot& GrassPreview()
{
    // One slot for the whole program, so previewing one meadow ends the preview of another.
    static GrassPreviewSlot slot;
    return slot;
}

/// A copy of the grass through a memory stream, on flat ground.
std::unique_ptr<GrassDialogData> FlatCopyOfGrass(GrassDialogData& grass)
{
    ompstream out;
    grass.write(out);
    auto copy = std::make_unique<GrassDialogData>();
    impstream in(out.buffer(), out.length());
    copy->read(in);
    // Clearing the mesh is what makes the ground flat. It is done on the copy, so the grass passed
    // in keeps its mesh.
    copy->set_mesh(nullptr);
    return copy;
}
const unsigned long kContentsMessageStyle = 0;

/// A child node built by class, set to its part when one is given.
void InsertChildNode(GEditorHandlerCollection& children, GEditorHandler* node, GObject* part)
{
    // Callers pass on what CreateByClassName or CreateEditorHandlerFor gave them without a check,
    // so a null node simply leaves that child out.
    if (!node)
        return;
    // With a null part the node is still inserted, just without an object set here.
    if (part)
        node->set_object(part);
    children.insert(node);
}

/// The dragged objects' drag and the node of the contents: one idea for
/// every contents node.
void DragContentsOut(Contents* contents, GMover& mover)
{
    if (!contents)
        return;
    auto* dragged = new StreamableDraggedObject(contents);
    if (!contents->get_name().isEmpty())
        dragged->set_object_name(contents->get_name().c_str());
    mover.add_dragged_object(dragged);
    // The target may take the contents as a copy or as a move; the outcome is not looked at here.
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
}

/// The area node above hands the contents to its area.
bool AddToAreaAbove(GEditorHandler* parent, Area* area, Contents* contents)
{
    // Only the direct parent is asked. If it is a node of another kind, nothing is added and the
    // answer is false.
    auto* node = dynamic_cast<AreaEditorHandler*>(parent);
    return node ? node->add_contents(area, contents) : false;
}

/// The area of the nearest area node above, where the contents' drops go.
Area* AreaAbove(GEditorHandler* handler)
{
    // Starts at the parent, so the handler's own object never counts, and stops at the first area
    // found. Without one the answer is null.
    for (GEditorHandler* up = handler->get_parent(); up; up = up->get_parent())
        if (auto* area = g_cast<Area>(up->get_object()))
            return area;
    return nullptr;
}

/// Inverts the switch of the contents when asked with 0; 1 off, 0 on.
int SwitchContents(Contents* contents, int mode)
{
    if (!contents)
        return 0;
    // Contents that are on and asked with 0 go off and answer 1; asked with any other mode they
    // stay on and answer 0. Null contents also answer 0.
    if (mode == 0)
        contents->set_enabled(!contents->get_enabled());
    return contents->get_enabled() ? 0 : 1;
}
} // namespace

// ---- ContentsRepresentationPage ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(ContentsRepresentationPage, PEPageWithRepresentation)

ContentsRepresentationPage::ContentsRepresentationPage(GEditorHandler* handler, CWnd* parent)
    : PEPageWithRepresentation(IDD_CONTENTS_REPRESENTATION, handler, parent)
{
}

void ContentsRepresentationPage::DoDataExchange(CDataExchange* dx)
{
    PEPageWithRepresentation::DoDataExchange(dx);
    // Exchanged for every kind of contents, but used for GardenerContents alone; for the others
    // get_editor hides the check box.
    DDX_Check(dx, IDC_CONTENTS_WIRE_MODE, m_wireMode);
}

void ContentsRepresentationPage::render_new_representation(const GPoint& size)
{
    GEditorHandler* handler = representation_handler();
    auto* contents = handler ? g_cast<Contents>(handler->get_object()) : nullptr;
    PixelMap* picture = contents ? contents->get_representation_map(size) : nullptr;
    if (!picture)
        return;
    // The page and the contents each get a copy of their own, so neither keeps the pointer that
    // the contents returned.
    set_representation(new PixelMap(*picture));
    // A picture already stored is not replaced from here. Only a first picture is stored below,
    // and only then does the area window's list have to change.
    if (contents->get_representation_map())
        return;
    contents->set_representation_map(new PixelMap(*picture));
    if (CAreaEditorWindow* window = CAreaEditorWindow::Get())
        window->get_contents_list().change_contents_representation(contents);
}

// ---- ContentsEditorHandler ---------------------------------------------------------------------

PEPage* ContentsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new ContentsRepresentationPage(this, parent);
    if (!page->Create(IDD_CONTENTS_REPRESENTATION, parent))
    {
        // Until Create succeeds the page belongs to this method, so a failure must delete it.
        delete page;
        return nullptr;
    }
    if (auto* caption = static_cast<CEdit*>(page->GetDlgItem(IDC_REPRESENTATION_NAME)))
        caption->SetReadOnly(FALSE);
    // Wire mode is a setting of GardenerContents; set_data and get_data test for the same class
    // before they touch it.
    if (CWnd* wire = page->GetDlgItem(IDC_CONTENTS_WIRE_MODE))
        wire->ShowWindow(g_cast<GardenerContents>(get_object()) ? SW_SHOW : SW_HIDE);
    return page;
}

unsigned ContentsEditorHandler::get_menu_idr()
{
    return IDR_PE_CONTENTS_MENU;
}

void ContentsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PEPageWithRepresentation*>(&base);
    auto* contents = g_cast<Contents>(get_object());
    if (!page || !contents)
        return;
    if (page->background_button().GetSafeHwnd())
        page->background_button().set_color(RGB_Color(MaterialEditorHandler::background_color));
    // The background colour and its switch are statics of MaterialEditorHandler, so a change made
    // on this page also holds for the other nodes that read them.
    page->m_useBackground = MaterialEditorHandler::use_background_color;
    // The readable class name is the fallback; modify_caption puts the contents' own name over it
    // when there is one.
    CString caption = NamesMapper::user_name_for(getMetaClass());
    modify_caption(caption);
    page->m_className = caption;
    auto* own = dynamic_cast<ContentsRepresentationPage*>(page);
    if (auto* seeded = g_cast<GardenerContents>(contents); seeded && own)
        own->m_wireMode = seeded->get_wire_mode() ? 1 : 0;
    // The members are filled before the base class loads the page, and the redraw is asked for
    // last, when the page is complete.
    page->update_representation();
    GEditorHandler::set_data(base);
    page->invalidate_representation();
}

int ContentsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PEPageWithRepresentation*>(&base);
    auto* contents = g_cast<Contents>(get_object());
    // The base class reads the page as the last part of this test, before the members are used
    // below. If it fails, neither the statics nor the contents change.
    if (!page || !contents || !GEditorHandler::get_data(base))
        return 0;
    const RGB_Color button = page->background_button().get_color();
    const RGB_Color stored(MaterialEditorHandler::background_color);
    // Compared before the statics are overwritten. A new colour counts only while the background
    // is in use: with the switch off before and after, it is stored but redraws nothing. A change
    // is sent on as the preview command, so each kind of contents answers with its own preview.
    bool changed = page->m_useBackground != MaterialEditorHandler::use_background_color;
    if (!changed && page->m_useBackground)
        changed = button != stored;
    MaterialEditorHandler::background_color = GFColor(button);
    MaterialEditorHandler::use_background_color = page->m_useBackground;
    auto* own = dynamic_cast<ContentsRepresentationPage*>(page);
    if (auto* seeded = g_cast<GardenerContents>(contents); seeded && own)
        seeded->set_wire_mode(own->m_wireMode != 0);
    // Only this node's own preview, never its parent's.
    if (changed && GEditorHandler::GetPreviewWnd(0))
        CCmdTarget::OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    return 1;
}

void ContentsEditorHandler::modify_caption(CString& caption)
{
    // A name replaces whatever caption came in, even one already filled.
    // FloraContentsEditorHandler differs: it fills only an empty caption.
    if (auto* contents = g_cast<Contents>(get_object());
        contents && !contents->get_name().isEmpty())
        caption = contents->get_name().c_str();
    GEditorHandler::modify_caption(caption);
}

int ContentsEditorHandler::turn_off(int mode)
{
    return SwitchContents(g_cast<Contents>(get_object()), mode);
}

GEditorHandler* ContentsEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    auto* contents = g_cast<Contents>(get_object());
    // Set anew on each query and each drop, since the area is found by walking up the tree. It is
    // null when no node above holds one.
    set_current_area(AreaAbove(this));
    if (contents && dragged.mover() &&
        query_drop(const_cast<GMover*>(dragged.mover()), contents, false))
        return this;
    return GEditorHandler::candrop(dragged);
}

int ContentsEditorHandler::catchdrop(const GMover* mover)
{
    auto* contents = g_cast<Contents>(get_object());
    set_current_area(AreaAbove(this));
    // The drop may rebuild the area's nodes, this one among them.
    TGPointer<GEditorHandler> self(this);
    // After a successful drop this node may be gone, so no member may be used before `self` has
    // been tested.
    if (contents && mover && dropped(const_cast<GMover*>(mover), contents, true))
    {
        // The answer is 1 even when the node did not survive, because the drop itself was made.
        // Just the refresh depends on the node.
        if (self.get())
            refresh_subtree();
        return 1;
    }
    return GEditorHandler::catchdrop(mover);
}

void ContentsEditorHandler::catchdrag(GMover& mover)
{
    DragContentsOut(g_cast<Contents>(get_object()), mover);
}

void ContentsEditorHandler::update_representation_in_dialog()
{
    // Does nothing unless the open page is one with a picture, so the previews and drops can call
    // it without looking at the page first.
    if (auto* page = dynamic_cast<PEPageWithRepresentation*>(get_active_editor()))
    {
        page->update_representation();
        page->invalidate_representation();
    }
}

MeshShaderEditorHandler* ContentsEditorHandler::GetMeshShaderHandler(GEditorHandler* handler)
{
    // Begins with the handler itself, unlike AreaAbove, which begins with its parent.
    for (GEditorHandler* up = handler; up; up = up->get_parent())
        if (auto* mesh = dynamic_cast<MeshShaderEditorHandler*>(up))
            return mesh;
    return nullptr;
}

ContentsList* ContentsEditorHandler::get_contents_list()
{
    MeshShaderEditorHandler* mesh = GetMeshShaderHandler(this);
    // The list belongs to the mesh shader node above; contents edited elsewhere in the tree have
    // none and get null.
    return mesh ? mesh->get_contents_list() : nullptr;
}

bool ContentsEditorHandler::add_contents(Area* area, Contents* contents)
{
    return AddToAreaAbove(get_parent(), area, contents);
}

// ---- the handlers of the kinds of contents -----------------------------------------------------

G_IMPLEMENT_META(FloraContentsEditorHandler, MaterialEditorHandler, &g_hAppModule)

static const GEditorRegistrator
    g_registrator_FloraContentsEditorHandler(&FloraContentsEditorHandler::gMetaClass_,
                                             &FloraContents::gMetaClass_);
// These objects are built as the module loads, and each ties a handler class to the class of
// contents that it edits.
static const GEditorRegistrator g_registrator_RenderableObjectContentsEditorHandler(
    &RenderableObjectContentsEditorHandler::gMetaClass_, &RenderableObjectContents::gMetaClass_);
static const GEditorRegistrator g_registrator_GrassEditorHandler(&GrassEditorHandler::gMetaClass_,
                                                                 &MeadowContents::gMetaClass_);
static const GEditorRegistrator
    g_registrator_TreeContentsEditorHandler(&TreeContentsEditorHandler::gMetaClass_,
                                            &TreeContents::gMetaClass_);

// Finds the mesh shader of an object: its first shader if that is one, else the first match among
// that shader's direct children. Anything deeper is not searched. The shader found is attached to
// the object before it is returned, so a call changes the shader and is more than a lookup. Null
// when the object is null or has no such shader.
MeshShader* find_msh(RenderableObject* object)
{
    for (Shader* s = object ? object->get_shaders() : nullptr; s;)
    {
        if (auto* mesh = g_cast<MeshShader>(s))
        {
            mesh->set_attached_object(object);
            return mesh;
        }
        // The shaders of the object are its material's children.
        for (long i = 0; i < s->getCount(); ++i)
            if (auto* mesh = g_cast<MeshShader>(s->at(i)))
            {
                mesh->set_attached_object(object);
                return mesh;
            }
        break;
    }
    return nullptr;
}

AreaEditBehaviour* find_aeb(RenderableObject* object)
{
    // Follows the object's linked behaviours and returns the first match. A null object gives an
    // empty walk and so null.
    for (GBehaviour* b = object ? object->get_behaviours() : nullptr; b; b = b->get_next())
        if (auto* edit = g_cast<AreaEditBehaviour>(b))
            return edit;
    return nullptr;
}

// ---- RenderableObjectContentsEditorHandler -----------------------------------------------------

BEGIN_MESSAGE_MAP(RenderableObjectContentsEditorHandler, ContentsEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_PE_SHOW_PREVIEW, OnUpdatePePreview)
END_MESSAGE_MAP()

RenderableObjectContentsEditorHandler::RenderableObjectContentsEditorHandler()
    : m_materialHandlerClass(&MaterialEditorHandler::gMetaClass_)
{
}

PEPage* RenderableObjectContentsEditorHandler::get_editor(CWnd* parent)
{
    PEPage* page = ContentsEditorHandler::get_editor(parent);
    if (page)
        page->m_nIDHelp = kObjectsContentsHelp;
    return page;
}

void RenderableObjectContentsEditorHandler::set_object(GObject* object)
{
    ContentsEditorHandler::set_object(g_cast<ObjectSetContents>(object) ? object : nullptr);
}

int RenderableObjectContentsEditorHandler::catchdrop(const GMover* mover)
{
    auto* contents = g_cast<Contents>(get_object());
    if (!contents || !ContentsEditorHandler::catchdrop(mover))
        return 0;
    if (PixelMap* stored = contents->get_representation_map())
        set_object_representation(contents, new PixelMap(*stored));
    update_representation_in_dialog();
    return 1;
}

// Builds the child nodes in the order they are inserted. Any object set gets the size, rotation,
// distribution, condition and shadow nodes. What follows depends on the samples: none adds nothing
// more, objects with common areas add a mesh shader node if the sample has such a shader, and the
// rest get a material node.
void RenderableObjectContentsEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    if (!set)
        return;
    InsertChildNode(children, new SizeDensityEditorHandler, nullptr);
    InsertChildNode(children, new RotationEditorHandler, nullptr);
    InsertChildNode(children, new DistributionEditorHandler, nullptr);
    // This node and the distribution one are given the address of a part inside the contents' own
    // parameters, so they edit it in place and must not outlive the contents.
    InsertChildNode(children, new PlacingConditionsEditorHandler, &set->parameters().m_placing);
    InsertChildNode(children, new DistribCondEditorHandler, &set->parameters().m_distrib);
    InsertChildNode(children, new CastShadowEditorHandler, nullptr);
    InsertChildNode(children, GEditorHandler::CreateByClassName("ObjectListEditorHandler", nullptr),
                    nullptr);
    // The nodes below show the material or shader of a sample, so a set without samples ends here.
    if (set->nSamples() <= 0)
        return;
    auto* objects = g_cast<RenderableObjectContents>(set);
    if (objects && objects->get_common_areas())
    {
        // For a sample with a mesh shader, get_preview_object has already lent the common areas to
        // its edit behaviour when it has one, so the node made below works with the shared areas.
        auto* sample = g_cast<RenderableObject>(get_preview_object());
        if (MeshShader* mesh = find_msh(sample))
            InsertChildNode(children, new MeshShaderEditorHandler, mesh);
        return;
    }
    // The class stored by the constructor decides the kind of node: a single material's for
    // objects, a materials table's for trees.
    GEditorHandler* material = GEditorHandler::BuildHandler(m_materialHandlerClass);
    if (!material)
        return;
    children.insert(material);
    // The node is not a child yet: it is found among those collected.
    m_collecting = &children;
    // A virtual call: trees hand over their table here. While m_collecting is set,
    // get_material_handler searches the list being built instead of the node's present children.
    set_material(set);
    // Must be reset at once. The collection belongs to the caller, and later searches have to look
    // through the node's real children.
    m_collecting = nullptr;
}

void RenderableObjectContentsEditorHandler::set_material(GObject* object)
{
    // Without a material node, as for objects with common areas or without samples, nothing is
    // set.
    auto* contents = g_cast<RenderableObjectContents>(object);
    GEditorHandler* material = get_material_handler();
    if (contents && material)
        material->set_object(contents->get_common_material());
}

GEditorHandler* RenderableObjectContentsEditorHandler::get_material_handler()
{
    GEditorHandlerCollection* children = m_collecting ? m_collecting : get_subnodes();
    if (!children || !m_materialHandlerClass)
        return nullptr;
    // Searched from the end, since the material node goes in after the condition nodes. The class
    // must match exactly, so a node of a derived class is not taken.
    for (long i = children->getCount() - 1; i >= 0; --i)
        if (GEditorHandler* child = children->at(i);
            child && child->getMetaClass() == m_materialHandlerClass)
            return child;
    return nullptr;
}

void RenderableObjectContentsEditorHandler::set_preview_object_number(int number)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    const int samples = set && set->get_locations() ? int(set->get_locations()->getCount()) : 0;
    // A number out of range falls back to the first sample: with three samples 2 stays 2, while 3
    // and -1 become 0. An empty set also gives 0, so callers must check the count before they use
    // the number as an index.
    m_previewNumber = number >= 0 && number < samples ? number : 0;
}

G3D_Object* RenderableObjectContentsEditorHandler::get_preview_object()
{
    // Forgotten first, so that each early return below leaves null behind and not the object of
    // the preview before.
    m_previewObject = nullptr;
    auto* contents = g_cast<RenderableObjectContents>(get_object());
    LocationsList* samples = contents ? contents->get_locations() : nullptr;
    if (!samples || samples->getCount() == 0)
        return nullptr;
    // Checked against the list as it is now, because samples may have been removed since the
    // number was chosen.
    set_preview_object_number(m_previewNumber);
    GObjectPlace* place = samples->at(m_previewNumber);
    auto* sample =
        place ? g_cast<RenderableObject>(ObjectSeedling::Cache.get(*place, contents, true, 0))
              : nullptr;
    if (!sample)
        return nullptr;
    // A sample with a mesh shader keeps its shaders and at most borrows the common areas. Any
    // other gets a clone of the common material, so that the sample and the contents do not share
    // one shader.
    if (MeshShader* mesh = find_msh(sample))
    {
        if (AreaEditBehaviour* edit = mesh->get_area_edit_behaviour())
            edit->lend_areas(contents->get_common_areas());
    }
    else if (Shader* common = contents->get_common_material())
        sample->new_shaders(g_cast<Shader>(common->clone(true)), true);
    m_previewObject = sample;
    return sample;
}

void RenderableObjectContentsEditorHandler::OnPePreview()
{
    G3D_Object* object = get_preview_object();
    // The window is asked for only when there is an object to show, so contents without samples
    // leave it as it is.
    GProjection* window = object ? GetPreviewWnd(1) : nullptr;
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    G3D_ObjectListToRender list;
    list.insert(object);
    if (MaterialEditorHandler::use_background_color)
        set_preview_background_color(*port, RGB_Color(MaterialEditorHandler::background_color));
    else
        reset_preview_background(*port);
    port->set_rendering_list(list);
    // Used as the distance of the eye: a box whose first edge is 4 long puts it at (4, 0, 0),
    // looking back along -x.
    const double d = object->bounding_box().getX().length();
    port->camera(CameraParameters_Info(Vector3D(d, 0, 0), Vector3D(-1, 0, 0), Vector3D(0, 0, 1),
                                       kPreviewCameraHeight, 0.0f));
    port->set_renderer_type(RendererType::SoftwarePixel);
    port->look_at_object(object, false, true);
    // Must come before the grab below, which takes the picture of what has been drawn.
    draw_preview(true);
    auto* contents = g_cast<RenderableObjectContents>(get_object());
    if (PixelMap* picture = grab_preview_representation(object); picture && contents)
    {
        // Unlike render_new_representation, this replaces a picture already stored. The contents
        // gets a copy, and the list is told after it is in place.
        contents->set_representation_map(new PixelMap(*picture));
        if (CAreaEditorWindow* editor = CAreaEditorWindow::Get())
            editor->get_contents_list().change_contents_representation(contents);
    }
    update_representation_in_dialog();
}

void RenderableObjectContentsEditorHandler::OnUpdatePePreview(CCmdUI* ui)
{
    auto* set = g_cast<ObjectSetContents>(get_object());
    // Greyed without samples, when get_preview_object would find nothing to show.
    ui->Enable(set && set->nSamples() > 0);
}

// ---- TreeContentsEditorHandler -----------------------------------------------------------------

TreeContentsEditorHandler::TreeContentsEditorHandler()
{
    // Set in the body, after the base constructor has stored the class of the single material's
    // node. Both collect_subnodes and get_material_handler go by this value, so it must be in
    // place before children are collected.
    m_materialHandlerClass = &MaterialsTableEditorHandler::gMetaClass_;
}

PEPage* TreeContentsEditorHandler::get_editor(CWnd* parent)
{
    // Calls ContentsEditorHandler directly, passing over the parent class, whose version would
    // only add the objects' help number.
    PEPage* page = ContentsEditorHandler::get_editor(parent);
    if (page)
        page->m_nIDHelp = kTreesContentsHelp;
    return page;
}

void TreeContentsEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base class adds the common children, and the table node among them gets its object
    // through the set_material override below. The deformers and the shadow brush follow after
    // these.
    RenderableObjectContentsEditorHandler::collect_subnodes(children);
    auto* trees = g_cast<TreeContents>(get_object());
    if (!trees)
        return;
    // The wind and the other deformers of the trees.
    if (CellDeformers* deformers = trees->get_deformers())
        InsertChildNode(children, GEditorHandler::CreateEditorHandlerFor(deformers), deformers);
    // Edits the contents themselves.
    if (trees->air_brush)
        InsertChildNode(children,
                        GEditorHandler::CreateByClassName("AirBrushShadowInAreaHandler", nullptr),
                        nullptr);
}

void TreeContentsEditorHandler::set_material(GObject* object)
{
    auto* trees = g_cast<TreeContents>(object);
    GEditorHandler* material = get_material_handler();
    // Trees give the node their whole materials table, where object contents give one common
    // material.
    if (trees && material)
        material->set_object(trees->getMaterialsTable());
}

G3D_Object* TreeContentsEditorHandler::get_preview_object()
{
    m_previewObject = nullptr;
    auto* trees = g_cast<TreeContents>(get_object());
    LocationsList* samples = trees ? trees->get_locations() : nullptr;
    if (!samples || samples->getCount() == 0)
        return nullptr;
    set_preview_object_number(m_previewNumber);
    GObjectPlace* place = samples->at(m_previewNumber);
    auto* plant =
        place ? g_cast<Plant>(ObjectSeedling::Cache.get(*place, trees, true, 0)) : nullptr;
    if (!plant)
        return nullptr;
    MaterialsTable* own = plant->get_materials();
    // The contents' table replaces the plant's as a whole, so their counts must agree. A plant
    // with three materials among contents with four is refused with a message that names the
    // sample, and there is no preview.
    if (!own || own->getCount() != trees->nMaterials() || !trees->getMaterialsTable())
    {
        GMessageBox(kContentsMessageStyle, g_hAppModule, IDS_TREE_MATERIALS_DIFFER,
                    place->get_string().c_str());
        return nullptr;
    }
    // A clone is handed over, so the plant in the preview does not share the contents' own table.
    plant->set_materials(g_cast<MaterialsTable>(trees->getMaterialsTable()->clone(true)));
    m_previewObject = plant;
    return plant;
}

// ---- FloraContentsEditorHandler ----------------------------------------------------------------

unsigned FloraContentsEditorHandler::get_menu_idr()
{
    return IDR_PE_CONTENTS_MENU;
}

void FloraContentsEditorHandler::modify_caption(CString& caption)
{
    // Only an empty caption is filled with the name; one that is already set goes on to the base
    // class unchanged.
    if (auto* flora = g_cast<FloraContents>(get_object());
        flora && caption.IsEmpty() && !flora->get_name().isEmpty())
        caption = flora->get_name().c_str();
    MaterialEditorHandler::modify_caption(caption);
}

void FloraContentsEditorHandler::set_object(GObject* object)
{
    MaterialEditorHandler::set_object(g_cast<FloraContents>(object) ? object : nullptr);
}

int FloraContentsEditorHandler::turn_off(int mode)
{
    return SwitchContents(g_cast<FloraContents>(get_object()), mode);
}

void FloraContentsEditorHandler::catchdrag(GMover& mover)
{
    DragContentsOut(g_cast<FloraContents>(get_object()), mover);
}

void FloraContentsEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* flora = g_cast<FloraContents>(get_object());
    if (!flora)
        return;
    if (Shader* material = flora->get_material())
        if (GEditorHandler* node = GEditorHandler::CreateEditorHandlerFor(material))
        {
            // A node made just for this call collects the material's children, so they appear
            // directly under the flora node without a material node between. It needs its object
            // before it can collect, and it is condemned afterwards while the children stay in the
            // collection.
            node->set_object(material);
            node->collect_subnodes(children);
            node->condemn();
        }
    // Added with or without a material. It edits the conditions inside the flora contents
    // themselves.
    InsertChildNode(children, new PlacingConditionsEditorHandler, &flora->m_conditions);
}

int FloraContentsEditorHandler::insert_shader(Shader* shader, GeneralCommand* command)
{
    auto* flora = g_cast<FloraContents>(get_object());
    if (!shader || !flora)
        return 0;
    ContentsDragDrop::MaterialOf(flora);
    return MaterialEditorHandler::insert_shader(shader, command);
}

int FloraContentsEditorHandler::replace_shaders(GObject* object, GeneralCommand* command)
{
    // An object that is not flora is left to the material code. Dropped flora takes this one's
    // place in the area, which needs an area node as the direct parent; without it nothing is
    // replaced and the answer is 0.
    auto* dropped = g_cast<FloraContents>(object);
    if (!dropped)
        return MaterialEditorHandler::replace_shaders(object, command);
    auto* flora = g_cast<FloraContents>(get_object());
    auto* area = dynamic_cast<AreaEditorHandler*>(get_parent());
    if (!flora || !area)
        return 0;
    auto* clone = g_cast<FloraContents>(dropped->Clone());
    if (!clone)
        return 0;
    // The clone brings the look of the dropped flora but keeps the name and material label of the
    // one it replaces. Both are read before replace_contents takes `flora` out of the area.
    clone->set_name(flora->get_name().c_str());
    if (clone->get_material() && flora->get_material())
        clone->get_material()->set_label(flora->get_material()->get_label().c_str());
    copy_object_representation(dropped, clone);
    area->set_current_area(g_cast<Area>(area->get_object()));
    area->replace_contents(area->get_current_area(), flora, clone);
    // Later: the rebuild frees this node, which the drop is still in.
    area->delayed_refresh_subtree();
    return 1;
}

bool FloraContentsEditorHandler::add_contents(Area* area, Contents* contents)
{
    return AddToAreaAbove(get_parent(), area, contents);
}

// ---- GrassEditorHandler ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(GrassEditorHandler, ContentsEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

PEPage* GrassEditorHandler::get_editor(CWnd* parent)
{
    PEPage* page = ContentsEditorHandler::get_editor(parent);
    if (page)
        page->m_nIDHelp = kGrassContentsHelp;
    return page;
}

void GrassEditorHandler::set_object(GObject* object)
{
    ContentsEditorHandler::set_object(g_cast<MeadowContents>(object) ? object : nullptr);
}

void GrassEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // These four nodes and the shadow and wind nodes are inserted without an object here, and also
    // when the node holds no meadow.
    InsertChildNode(children, new BladesEditorHandler, nullptr);
    InsertChildNode(children, new ClumpsEditorHandler, nullptr);
    InsertChildNode(children, new PatchesEditorHandler, nullptr);
    InsertChildNode(children, new GrassColorsEditorHandler, nullptr);
    // The parts of the grass only while there is one.
    if (auto* meadow = g_cast<MeadowContents>(get_object()))
    {
        // A reference to the contents' own grass, so the nodes below edit it in place. The
        // preview, by contrast, works on a copy.
        GrassDialogData& grass = meadow->get_grass();
        // If the grass has no phong, the node is still inserted but gets no object.
        InsertChildNode(children, new GrassPhotometryEditorHandler, grass.get_phong());
        InsertChildNode(children, new PlacingConditionsEditorHandler,
                        &grass.get_placing_conditions());
        InsertChildNode(children, new DistribCondEditorHandler, &grass.get_distrib_conditions());
    }
    InsertChildNode(children, new CastShadowEditorHandler, nullptr);
    InsertChildNode(
        children, GEditorHandler::CreateByClassName("BlowingGrassEditorHandler", nullptr), nullptr);
}

void GrassEditorHandler::ReleasePreview()
{
    // Stops a wind played on the copy, lets go of the meadow and then frees the grass, in that
    // order.
    GrassPreview().release();
}

GrassDialogData& GrassEditorHandler::NewPreviewGrass(GrassDialogData& grass)
{
    // Copied before the last preview goes: `grass` may be its copy.
    std::unique_ptr<GrassDialogData> copy = FlatCopyOfGrass(grass);
    // From here on `grass` may refer to freed memory, if it was the slot's own copy; only `copy`
    // is used below.
    GrassPreview().release();
    GrassPreview().grass = std::move(copy);
    // The slot owns this grass. The reference ends with the next call of this method or of
    // ReleasePreview, so callers must not keep it beyond that.
    return *GrassPreview().grass;
}

void GrassEditorHandler::KeepPreviewMeadow(Meadow* meadow)
{
    // To be called after NewPreviewGrass, whose release clears the slot: a meadow kept before it
    // would be let go again.
    GrassPreview().meadow = meadow;
}

void GrassEditorHandler::OnPePreview()
{
    GProjection* window = GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port)
        return;
    // The background is set before the meadow is looked up, so it changes even when there is
    // nothing to show.
    if (MaterialEditorHandler::use_background_color)
        set_preview_background_color(*port, RGB_Color(MaterialEditorHandler::background_color));
    else
        reset_preview_background(*port);
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow)
        return;
    // The preview grows from a copy on flat ground: the contents, its grass
    // and the grass's mesh stay as they are.
    GrassDialogData& shown = NewPreviewGrass(meadow->get_grass());
    const double radius = meadow->get_patch_radius();
    // Placed at the origin, around which the camera below is set up. It grows from the slot's copy
    // and holds a pointer to it, so the copy must stay until the meadow is gone.
    auto* patch = new Meadow(float(radius), Vector2D(0, 0), &shown, nullptr);
    patch->isForPreview(1);
    G3D_ObjectListToRender list;
    list.insert(patch);
    // The view port frees what it showed once its rendering is done.
    if (port->rendering_running())
        port->wait_rendering();
    port->set_rendering_list(list);
    KeepPreviewMeadow(patch);
    // Must run before the mean height is read: both the height of the eye and the slope of the
    // view are worked out from it.
    shown.calculate_mean_height();
    const double height = shown.get_mean_height();
    // With a radius of 10 and a mean height of 0.2 the eye stands at (-11, 0, 1) and the view is
    // (11, 0, -6) before it is normalized. It thus aims at (0, 0, -5), half a radius below the
    // middle of the patch, however tall the grass is.
    const Vector3D eye(-kGrassEyeBehind * radius, 0.0, kGrassEyeUp * height);
    Vector3D view(kGrassEyeBehind * radius, 0.0, -kGrassLookBelow * radius - kGrassEyeUp * height);
    view.normalize();
    // The cross product with the y axis stands at right angles to the view and points upward: a
    // view along (11, 0, -6) gives an up along (6, 0, 11).
    Vector3D up = view * Vector3D(0, 1, 0);
    up.normalize();
    port->setCameraInfo(
        CameraParameters_Info(eye, view, up, kGrassPreviewFocus, kGrassPreviewAngle));
    port->set_renderer_type(RendererType::SoftwarePixel);
    draw_preview(true);
    // Comes after the drawing, since the picture is taken from the preview window.
    keep_preview_representation();
}

void GrassEditorHandler::keep_preview_representation()
{
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow)
        return;
    if (PixelMap* picture = grab_preview_representation(meadow))
    {
        // The contents gets a copy that replaces its former picture, and the area window's list is
        // told once it is stored.
        meadow->set_representation_map(new PixelMap(*picture));
        if (CAreaEditorWindow* editor = CAreaEditorWindow::Get())
            editor->get_contents_list().change_contents_representation(meadow);
    }
    // The open page is brought up to date even when no picture could be grabbed.
    update_representation_in_dialog();
}

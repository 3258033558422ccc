/*
 * Puts a landscape into the properties editor as a small tree of nodes and carries its settings
 * between property pages and the scene. The landscape node builds a settings node, a skin node
 * when the grid has a power-of-two size, and a node per mesh shader; the skin node in turn lists
 * the mesh modifiers that work on the landscape. Pages follow one pattern: set_data copies the
 * object into the page's members and then calls the base class, while get_data calls the base
 * class first and writes to the object only if that succeeds. Nodes hold their object as a plain
 * GObject and cast it on each use, so a null object has to be expected in the methods that use it.
 * Footprints work across objects: the behaviour sits on the landscape, but its page edits
 * modificators attached to meshes found under the landscape's owner.
 */
#include "app/object_nodes/terrain/TerrainHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/EditorNodes.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/terrain/TerrainPages.h"
#include "app/painter/LandPriorities.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/BitSet.h"
#include "base/GString.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/FootPrintsBehaviour.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

G_IMPLEMENT_META(ZMatrixEditorHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ZMatrixSettingsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ZMatrixSkinEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ZMatrixModifiersPrioritiesHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(FootPrintsEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
// Pairs a handler class with the scene class it edits. The settings, skin and priorities nodes
// have no such entry: they edit the same ZMatrix as the main node, so their parent nodes create
// them by hand.
const GEditorRegistrator gZMatrixEditor(&ZMatrixEditorHandler::gMetaClass_, &ZMatrix::gMetaClass_);
const GEditorRegistrator gFootPrintsEditor(&FootPrintsEditorHandler::gMetaClass_,
                                           &FootPrintsBehaviour::gMetaClass_);
// These two classes are reached by name through the command and context managers, so renaming
// either class means changing its string here too.
const char* const kMakeSkinClass = "MakeSkinCommand";
const char* const kAreaContextClass = "AreaCreationContext";
/// The lines detail is 100 / mesh step both ways.
constexpr double kTerrainDetailScale = 100.0;
/// The page shows ten times the scale time and a hundred times the
/// dispersion.
constexpr double kSkinEvolutionScale = 10.0, kSkinRoughnessScale = 100.0;
/// The preview landscape: 2^6 + 1 points a side over a square of 1000.
constexpr unsigned short kSkinPreviewPower = 6;
constexpr float kSkinPreviewOrigin = -500.0f;
constexpr float kSkinPreviewStep = 1000.0f / 65.0f;
/// Its skeleton line runs along y at this height, from y = 1000 / 6 to -200.
constexpr float kSkinPreviewLineHeight = 1000.0f / 6.0f;
constexpr float kSkinPreviewLineEnd = -200.0f;
/// Its grey: Phong (1, 0.9, 0, 0) over a constant 128, 128, 128.
constexpr float kSkinPreviewAmbient = 1.0f, kSkinPreviewDiffuse = 0.9f;
constexpr unsigned char kSkinPreviewGrey = 128;
/// The preview's view-port configuration and its flat-shaded renderer.
constexpr int kSkinPreviewPortType = 0;
/// The answers of turn_off: greyed, all off (checked), some on.
constexpr int kSkinTurnGreyed = -2, kSkinTurnAllOff = 2, kSkinTurnSomeOn = -1;
} // namespace

// ---------------------------------------------------------------- landscape

BEGIN_MESSAGE_MAP(ZMatrixEditorHandler, ModifyObjectHandler)
ON_COMMAND(ID_ZMATRIX_MAKE_SKIN, OnMakeSkin)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_MAKE_SKIN, OnUpdateMakeSkin)
ON_COMMAND(ID_ZMATRIX_CLEAR, OnClear)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_CLEAR, OnUpdateSmooth)
ON_COMMAND(ID_ZMATRIX_SMOOTH, OnSmooth)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_SMOOTH, OnUpdateSmooth)
ON_COMMAND(ID_ZMATRIX_CREATE_AREA, OnCreateArea)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_CREATE_AREA, OnUpdateCreateArea)
END_MESSAGE_MAP()

ZMatrix* ZMatrixEditorHandler::terrain() const
{
    return g_cast<ZMatrix>(get_object());
}

// The landscape only if its grid has a power-of-two size; a negative power means it has none.
// Clearing, smoothing and the skin node depend on that size, so they go through this check or
// repeat it.
ZMatrix* ZMatrixEditorHandler::square_terrain() const
{
    ZMatrix* t = terrain();
    return t && t->get_power_two() >= 0 ? t : nullptr;
}

void ZMatrixEditorHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, IDS_TOOLBAR_LANDSCAPE, 0);
}

void ZMatrixEditorHandler::set_object(GObject* object)
{
    // An object of another class is stored as null by the cast, which turns the later terrain()
    // checks into early returns.
    ManipulatableObjectHandler::set_object(g_cast<ZMatrix>(object));
}

// The order of insertion is the order handed to the tree: the common nodes, the settings, the
// skin, then the shaders. Each new node gets its object before it is inserted, because the nodes
// read everything from it.
void ZMatrixEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    ZMatrix* t = terrain();
    if (!t)
        return;
    ManipulatableColorObjectHandler::collect_subnodes(children);
    auto* settings = new ZMatrixSettingsEditorHandler;
    settings->set_object(t);
    children.insert(settings);
    // A grid without a power-of-two size gets no skin node, which also keeps the modifier list and
    // the priorities out of its tree.
    if (t->get_power_two() >= 0)
    {
        auto* skin = new ZMatrixSkinEditorHandler;
        skin->set_object(t);
        children.insert(skin);
    }
    // A landscape may have no shader group; the test on root inside the loop condition then ends
    // the loop before its first pass. Shaders that are not mesh shaders get no node from this
    // loop.
    Shader* root = t->get_shaders();
    for (long i = 0; root && i < root->getCount(); ++i)
        if (auto* mesh = g_cast<MeshShader>(root->at(i)))
            children.insert(GEditorHandler::CreateEditorHandlerFor(mesh));
}

void ZMatrixEditorHandler::OnMakeSkin()
{
    if (terrain())
        AbstractCommand::Execute(GString(kMakeSkinClass), true);
}

void ZMatrixEditorHandler::OnClear()
{
    if (ZMatrix* t = square_terrain())
        t->clear_skin();
}

void ZMatrixEditorHandler::OnSmooth()
{
    if (ZMatrix* t = square_terrain())
        t->smoothing();
}

void ZMatrixEditorHandler::OnCreateArea()
{
    // The context class is looked up before it is activated, so the command does nothing when that
    // class is not registered.
    ContextManager* manager = ContextManager::Get();
    if (manager && terrain() && GMetaClass::FindByName(kAreaContextClass))
        manager->activate_context(GString(kAreaContextClass), true);
}

// Making a skin by hand is offered only while get_option_rebuild_skin(0) reports nothing set;
// otherwise the item is greyed.
void ZMatrixEditorHandler::OnUpdateMakeSkin(CCmdUI* ui)
{
    ZMatrix* t = terrain();
    ui->Enable(t && !t->get_option_rebuild_skin(0));
}

// Serves both the clear and the smooth items, since both handlers act only on what
// square_terrain() returns.
void ZMatrixEditorHandler::OnUpdateSmooth(CCmdUI* ui)
{
    ui->Enable(square_terrain() != nullptr);
}

void ZMatrixEditorHandler::OnUpdateCreateArea(CCmdUI* ui)
{
    ui->Enable(square_terrain() && GMetaClass::FindByName(kAreaContextClass));
}

// ---------------------------------------------------------------- settings

ZMatrix* ZMatrixSettingsEditorHandler::terrain() const
{
    return g_cast<ZMatrix>(get_object());
}

// Returns null when the dialog cannot be created; the page is deleted here in that case because
// nobody else has received it yet.
PEPage* ZMatrixSettingsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MeshResolutionPage(parent);
    if (!page->Create(IDD_MESH_RESOLUTION, parent))
    {
        delete page;
        return nullptr;
    }
    page->terrain = terrain();
    page->show_convert();
    return page;
}

unsigned ZMatrixSettingsEditorHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

void ZMatrixSettingsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    ZMatrix* t = terrain();
    if (!page || !t)
        return;
    // The radio buttons count from the smallest allowed power, so if that were 4, a power of 6
    // would select index 2. A grid without a power-of-two size selects -1, meaning no button, and
    // get_data takes -1 as "leave the size alone".
    const int power = t->get_power_two();
    page->radio_index = power < 0 ? -1 : power - ZMatrix::get_min_power();
    page->invisible = t->get_visible() ? 0 : 1;
    page->cast_shadow = t->get_CastShadow() ? 1 : 0;
    page->shielding = t->get_calculate_shielding() ? 1 : 0;
    page->auto_details = t->isAutoDetails() ? 1 : 0;
    page->levels_of_detail = t->get_enable_lod() ? 1 : 0;
    // The page shows detail as the inverse of the step: a mesh step of 4 appears as 25, and 25
    // entered on the page becomes a step of 4 again.
    page->lines_detail = kTerrainDetailScale / t->get_mesh_step();
    GEditorHandler::set_data(base);
    // The size buttons are enabled or disabled after the base class has processed the page; keep
    // that order when adding controls here.
    page->enable_sizes(power >= 0);
}

int ZMatrixSettingsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    ZMatrix* t = terrain();
    if (!page || !t || !GEditorHandler::get_data(base))
        return 0;
    t->set_visible(page->invisible == 0);
    t->set_CastShadow(page->cast_shadow != 0);
    t->set_calculate_shielding(page->shielding != 0);
    t->setAutoDetails(page->auto_details != 0);
    t->set_enable_lod(page->levels_of_detail != 0);
    const int power = t->get_power_two();
    // The grid is resized only when the chosen power really differs, so applying another setting
    // on the page does not trigger the resize. The wait cursor lasts until the end of this block.
    if (power >= 0 && page->radio_index >= 0 &&
        power != ZMatrix::get_min_power() + page->radio_index)
    {
        GWaitCursor wait;
        t->changeNumberPoints(short(ZMatrix::get_min_power() + page->radio_index));
    }
    // With automatic details on, the step on the page is ignored and the landscape keeps its own.
    // Fractions are dropped: a detail of 30 gives 100 / 30 = 3.33, hence a step of 3.
    if (page->auto_details == 0)
        t->change_mesh_step(short(std::trunc(kTerrainDetailScale / page->lines_detail)));
    return 1;
}

void ZMatrixSettingsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    // Only the shielding box is tied to an animation track here, and only once its window exists.
    if (ZMatrix* t = terrain(); page && t && page->shielding_box().GetSafeHwnd())
        page->wnd_track_pair(page->shielding_box(), t->get_shielding_track());
}

// ---------------------------------------------------------------- skin

BEGIN_MESSAGE_MAP(ZMatrixSkinEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnAdd)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPreview)
END_MESSAGE_MAP()

ZMatrixSkinEditorHandler::ZMatrixSkinEditorHandler()
    : m_preview(new ZMatrix(kSkinPreviewPower, kSkinPreviewOrigin, kSkinPreviewOrigin,
                            kSkinPreviewStep, kSkinPreviewStep))
{
    // The preview landscape belongs to this node and is independent of the edited one; it gets its
    // look here once, and OnPreview later changes only its skin settings.
    m_preview->attach_shader(
        new PhongPhotometricShader(kSkinPreviewAmbient, kSkinPreviewDiffuse, 0.0f, 0.0f));
    m_preview->attach_shader(
        new ConstantColorShader(RGB_Color(kSkinPreviewGrey, kSkinPreviewGrey, kSkinPreviewGrey)));
    // The skin is shaped by lines, and the skin page disables its make-now button for a landscape
    // that has none, so the preview needs a line of its own.
    auto* line = new ProjectableBrokenLine3D(0);
    // The height constant is used twice: as the y of the first point and as the z of both. The
    // line therefore runs from about (0, 166.7, 166.7) to (0, -200, 166.7), its points inserted at
    // positions 0 and 1.
    line->insert_at_vertex(
        line->create_item(Vector3D(0, kSkinPreviewLineHeight, kSkinPreviewLineHeight)), 0, 1);
    line->insert_at_vertex(
        line->create_item(Vector3D(0, kSkinPreviewLineEnd, kSkinPreviewLineHeight)), 1, 1);
    m_preview->insert(line);
}

ZMatrixSkinEditorHandler::~ZMatrixSkinEditorHandler()
{
    // The preview goes through GStreamable::Destroy and not through a plain delete, like the other
    // streamable objects released here.
    GStreamable::Destroy(m_preview);
}

ZMatrix* ZMatrixSkinEditorHandler::terrain() const
{
    return g_cast<ZMatrix>(get_object());
}

PEPage* ZMatrixSkinEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new SkinPage(this, parent);
    if (!page->Create(IDD_SKIN_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

unsigned ZMatrixSkinEditorHandler::get_menu_idr()
{
    return IDR_PE_SKIN_MENU;
}

void ZMatrixSkinEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<ZMatrix>(object));
}

void ZMatrixSkinEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SkinPage*>(&base);
    ZMatrix* t = terrain();
    if (!page || !t)
        return;
    std::vector<PLine> lines;
    t->collect_lines(lines);
    // The page works in whole steps: a scale time of 0.5 shows as 5 and a dispersion of 0.25 as
    // 25. Finer digits are cut off, so 0.37 shows as 3. get_data divides by the same constants, so
    // both sides must change together.
    page->evolution = std::trunc(t->get_scale_time() * kSkinEvolutionScale);
    page->roughness = std::trunc(t->get_dispersion() * kSkinRoughnessScale);
    page->radio_index = t->get_option_rebuild_skin();
    GEditorHandler::set_data(base);
    // Without lines there is nothing to build a skin from. The button is disabled after the base
    // class call, once the page has been loaded.
    if (lines.empty())
        page->enable_make_now(false);
}

int ZMatrixSkinEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SkinPage*>(&base);
    ZMatrix* t = terrain();
    if (!page || !t || !GEditorHandler::get_data(base))
        return 0;
    t->set_scale_time(float(page->evolution.get() / kSkinEvolutionScale));
    t->set_dispersion(float(page->roughness.get() / kSkinRoughnessScale));
    // A negative index means no radio button is chosen; the landscape then keeps its rebuild
    // option.
    if (page->radio_index >= 0)
        t->set_option_rebuild_skin((unsigned short)(page->radio_index));
    return 1;
}

void ZMatrixSkinEditorHandler::map_controls_to_tracks(PEPage& page)
{
    ZMatrix* t = terrain();
    CWnd* evolution = page.GetDlgItem(IDC_SKIN_EVOLUTION);
    CWnd* roughness = page.GetDlgItem(IDC_SKIN_ROUGHNESS);
    // Both controls must be found before either is tied to its track, so the page never ends up
    // with just one of them animated.
    if (!t || !evolution || !roughness)
        return;
    page.wnd_track_pair(*evolution, t->get_scale_time_track());
    page.wnd_track_pair(*roughness, t->get_dispersion_track());
}

void ZMatrixSkinEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    ZMatrix* t = terrain();
    if (!t || !tracks)
        return;
    // The divider takes the same factor as the page, which keeps the values in the curve editor in
    // the page's units. The same holds for the roughness curve below.
    tracks->append(new TrackServiceItem(
        &t->get_scale_time_track(), new DoubleTrackDivider(0, 10, kSkinEvolutionScale, 0),
        GString(g_hAppModule, IDS_CURVE_EVOLUTION), GCurveEditor::getDColor()));
    tracks->append(new TrackServiceItem(
        &t->get_dispersion_track(), new DoubleTrackDivider(0, 100, kSkinRoughnessScale, 0),
        GString(g_hAppModule, IDS_CURVE_ROUGHNESS), GCurveEditor::getDColor()));
}

void ZMatrixSkinEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The nodes are also kept in m_children because turn_off walks them later to find the
    // modifiers. The list is emptied first, otherwise each rebuild of the subtree would leave the
    // previous nodes in it.
    m_children.clear();
    ZMatrix* t = terrain();
    auto* priorities = new ZMatrixModifiersPrioritiesHandler;
    priorities->set_object(t);
    m_children.emplace_back(priorities);
    TGSortedVector<TMeshModifierBehaviour> modifiers;
    MeshModifierBehaviour::get_pre_process_modifiers(t, modifiers);
    for (long i = 0; i < modifiers.count(); ++i)
        if (GEditorHandler* node = GEditorHandler::CreateEditorHandlerFor(modifiers.at(i).get()))
            m_children.emplace_back(node);
    // The list starts afresh before the second query, so modifiers gathered for the first stage
    // are not turned into nodes again. The tree thus shows the priorities, then the modifiers run
    // before the skin processing, then those run after it.
    modifiers = TGSortedVector<TMeshModifierBehaviour>();
    MeshModifierBehaviour::get_post_process_modifiers(t, modifiers);
    for (long i = 0; i < modifiers.count(); ++i)
        if (GEditorHandler* node = GEditorHandler::CreateEditorHandlerFor(modifiers.at(i).get()))
            m_children.emplace_back(node);
    for (const TGPointer<GEditorHandler>& node : m_children)
        children.insert(node.get());
}

// Mode 1 only asks for the state; other modes switch the modifiers. If at least one is enabled
// they are all disabled, and if none is they are all enabled. With three modifiers and one
// enabled, asking gives kSkinTurnSomeOn, switching disables the three and gives kSkinTurnAllOff,
// and switching again enables them and gives kSkinTurnSomeOn.
int ZMatrixSkinEditorHandler::turn_off(int mode)
{
    std::vector<MeshModifierBehaviour*> modifiers;
    // The priorities node is in m_children too; its object is the landscape, so the cast to a
    // modifier filters it out.
    for (const TGPointer<GEditorHandler>& node : m_children)
        if (GEditorHandler* child = node.get())
            if (auto* modifier = g_cast<MeshModifierBehaviour>(child->get_object()))
                modifiers.push_back(modifier);
    // Counted before anything is changed: the loop below and the return value both depend on the
    // state as it was on entry.
    size_t enabled = 0;
    for (MeshModifierBehaviour* modifier : modifiers)
        enabled += modifier->get_enabled() ? 1 : 0;
    if (mode == 1)
    {
        if (m_children.empty())
            return kSkinTurnGreyed;
        return enabled == 0 ? kSkinTurnAllOff : kSkinTurnSomeOn;
    }
    for (MeshModifierBehaviour* modifier : modifiers)
    {
        modifier->set_enabled(enabled == 0);
        // Marks the modifier as changed along with the new flag, even if the flag already had that
        // value.
        modifier->set_changed(true);
    }
    // The editor that shows this node is told to load its object again, so the page does not go on
    // showing the old flags; without such an editor there is nothing to refresh.
    if (PropertiesEditor* editor = PropertiesEditor::find_owner_for(this))
        editor->reset_object();
    return enabled > 0 ? kSkinTurnAllOff : kSkinTurnSomeOn;
}

void ZMatrixSkinEditorHandler::OnAdd()
{
    GClassDictionary offered;
    CollectAllDescendantsMetaClasses(MeshModifierBehaviour::gMetaClass_, offered);
    // Walks backwards because removeAt moves the later entries down; going forwards would skip the
    // entry after each one removed.
    for (int i = offered.getCount() - 1; i >= 0; --i)
        if (!offered.at(i)->isKindOf(&MeshModifierBehaviour::gMetaClass_))
            offered.removeAt(i);
    PickClassNamesDialog picker(offered, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    // The box may have outlived the landscape.
    auto* object = g_cast<G3D_Object>(get_object());
    if (!object)
        return;
    // The picked classes are added through one command, so a choice of several modifiers is done
    // and undone as a whole.
    auto* command = new GeneralCommand;
    GObject* first = nullptr;
    for (int i = 0; i < picker.m_classes.getCount(); ++i)
    {
        GRTTIObject* built = picker.m_classes.at(i)->buildObject();
        auto* behaviour = dynamic_cast<GBehaviour*>(built);
        // A class that does not build a behaviour is passed over, and its object is released here:
        // a streamable one through Destroy, any other with delete.
        if (!behaviour)
        {
            if (auto* streamable = dynamic_cast<GStreamable*>(built))
                GStreamable::Destroy(streamable);
            else
                delete built;
            continue;
        }
        auto* add = new AddRemoveBehaviourCommand(true);
        add->set_object(object);
        add->set_property(behaviour);
        command->insert(add);
        // The first behaviour added is the one the editor goes to afterwards; later ones are only
        // added.
        if (!first)
            first = behaviour;
    }
    if (first)
        GEditorHandler::SetLastVisitedPlace(*first);
    // The order matters: the command attaches the behaviours, refresh_subtree then builds nodes
    // for them, and only after that is there a node for ShowAddedChild to show.
    command->Do();
    refresh_subtree();
    if (first)
        ShowAddedChild(*this, *first);
}

void ZMatrixSkinEditorHandler::OnPreview()
{
    GProjection* window = GetPreviewWnd(1);
    if (!window)
        return;
    G3D_ObjectListToRender list;
    list.insert(m_preview);
    WorldViewPort* port = window->get_viewport();
    if (!port)
        return;
    // The values come from the landscape and not from the page's controls. Both must be set before
    // run_solution, which computes the preview's skin from them; without a landscape the preview
    // keeps its last skin.
    if (ZMatrix* t = terrain())
    {
        m_preview->set_scale_time(t->get_scale_time());
        m_preview->set_dispersion(t->get_dispersion());
        m_preview->run_solution();
    }
    port->set_rendering_list(list);
    port->set_type(kSkinPreviewPortType);
    port->set_renderer_type(RendererType::OpenGL);
    draw_preview(false);
}

// ---------------------------------------------------------------- priorities

void ZMatrixModifiersPrioritiesHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<ZMatrix>(object));
}

PEPage* ZMatrixModifiersPrioritiesHandler::get_editor(CWnd* parent)
{
    auto* page = new GLandPrioritiesPEPage(parent);
    if (!page->Create(IDD_LAND_PRIORITIES_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    // The page receives the landscape as soon as it is created and again in set_data, so it
    // follows the node when the data is loaded anew.
    page->setLandscape(g_cast<ZMatrix>(get_object()));
    return page;
}

void ZMatrixModifiersPrioritiesHandler::set_data(PEPage& base)
{
    if (auto* page = dynamic_cast<GLandPrioritiesPEPage*>(&base))
        page->setLandscape(g_cast<ZMatrix>(get_object()));
}

// ---------------------------------------------------------------- footprints

BEGIN_MESSAGE_MAP(FootPrintsEditorHandler, MeshModifierHandler)
ON_COMMAND(ID_PE_DELETE, OnDeleteFootprints)
END_MESSAGE_MAP()

FootPrintsBehaviour* FootPrintsEditorHandler::footprints() const
{
    return g_cast<FootPrintsBehaviour>(get_object());
}

// The landscape is the object the behaviour is attached to. The result is null when the behaviour
// is missing, is attached to nothing or belongs to an object of another class, and the page
// methods then do nothing.
ZMatrix* FootPrintsEditorHandler::landscape() const
{
    FootPrintsBehaviour* f = footprints();
    return f ? g_cast<ZMatrix>(static_cast<GObject*>(f->get_owner())) : nullptr;
}

void FootPrintsEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<FootPrintsBehaviour>(object));
}

// Searches from the landscape's owner, so meshes placed beside the landscape are found and not
// just those below it. Auxiliary objects and other kinds of object are left out. Without a 3D
// owner the list stays as it was passed in.
void FootPrintsEditorHandler::Candidates(ZMatrix& landscape, G3D_Object_List& out)
{
    auto* parent = g_cast<G3D_Object>(static_cast<GObject*>(landscape.get_owner()));
    if (!parent)
        return;
    for (G3D_Object_Traverser it(parent, true); it(); ++it)
    {
        G3D_Object* object = it.object();
        if (object && !object->auxiliary() &&
            (g_cast<Emulated3DSMesh>(object) || g_cast<BilinearMesh>(object)))
            out.insert(object);
    }
}

PEPage* FootPrintsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new FootprintsPage(parent);
    if (!page->Create(IDD_FOOTPRINTS_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void FootPrintsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FootprintsPage*>(&base);
    ZMatrix* land = landscape();
    if (!page || !land)
        return;
    G3D_Object_List candidates;
    Candidates(*land, candidates);
    // Bit i stands for candidate i, so the list and the set must be passed on together and in the
    // same order.
    BitSet marked;
    marked.resize(candidates.getCount());
    int maximal = 0, overwriting = 0, count = 0;
    for (long i = 0; i < candidates.getCount(); ++i)
        if (LandscapeModificator* m = LandscapeModificator::has_me(candidates.at(i)))
        {
            marked.set(i);
            ++count;
            maximal += m->select_maximal_height() ? 1 : 0;
            overwriting += m->overwrite_initial_values() ? 1 : 0;
        }
    page->fill_list(candidates, marked);
    // One choice stands for all marked meshes: 0 if every one takes the maximal height, 1 if none
    // does, and the mixed value if they differ or none is marked. With three marked meshes, a
    // count of 3 gives 0, a count of 0 gives 1, and 1 or 2 gives the mixed value.
    page->height_choice = count == 0 || (maximal != 0 && maximal != count)
                              ? FootprintsPage::kMixedHeight
                          : maximal == count ? 0
                                             : 1;
    // Decided in the same way but numbered as a check box, the other way round: 1 when every
    // marked mesh overwrites, 0 when none does.
    page->overwrite = count == 0 || (overwriting != 0 && overwriting != count)
                          ? FootprintsPage::kMixedOverwrite
                      : overwriting == count ? 1
                                             : 0;
    GEditorHandler::set_data(base);
}

int FootPrintsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FootprintsPage*>(&base);
    if (!page || !landscape() || !GEditorHandler::get_data(base))
        return 0;
    G3D_Object_List listed;
    BitSet selected;
    // The objects come back from the page along with the selection, instead of being searched for
    // again, because the bits refer to the rows the page was filled with.
    page->get_selection(listed, selected);
    for (long i = 0; i < listed.getCount(); ++i)
    {
        G3D_Object* object = listed.at(i);
        if (!object)
            continue;
        LandscapeModificator* m = LandscapeModificator::has_me(object);
        if (!selected.test(i))
        {
            if (m)
            {
                // An unselected mesh loses its modificator. It is detached before it is destroyed,
                // so the mesh is not left holding a destroyed behaviour.
                object->detach_behaviour(m);
                GStreamable::destroy(m);
            }
            continue;
        }
        // A mesh that already has a modificator keeps it with its other settings; a new one is
        // attached only where none is found.
        if (!m)
        {
            m = new MeshLandModificator;
            object->attach_behaviour(m);
        }
        // The mixed values match neither test, so meshes with differing settings keep their own
        // and a new modificator keeps its defaults. The same applies to the overwrite flag.
        if (page->height_choice == 0 || page->height_choice == 1)
            m->select_maximal_height(page->height_choice == 0);
        if (page->overwrite == 0 || page->overwrite == 1)
            m->overwrite_initial_values(page->overwrite == 1);
    }
    return 1;
}

// Takes the modificators off the candidate meshes and the footprints behaviour off the landscape
// in a single command, so that undoing it brings them back together.
void FootPrintsEditorHandler::OnDeleteFootprints()
{
    FootPrintsBehaviour* f = footprints();
    ZMatrix* land = landscape();
    if (!f || !land)
        return;
    auto* command = new GeneralCommand;
    G3D_Object_List candidates;
    Candidates(*land, candidates);
    for (long i = 0; i < candidates.getCount(); ++i)
        if (LandscapeModificator* m = LandscapeModificator::has_me(candidates.at(i)))
        {
            auto* remove = new AddRemoveBehaviourCommand(false);
            remove->set_object(candidates.at(i));
            remove->set_property(m);
            command->insert(remove);
        }
    auto* remove = new AddRemoveBehaviourCommand(false);
    remove->set_object(land);
    remove->set_property(f);
    command->insert(remove);
    // Read before the command runs, because removing the behaviour takes away the object this node
    // stands for. After Do, only this local pointer is used, and the parent rebuilds its subtree
    // without the removed behaviour.
    GEditorHandler* parent = get_parent();
    command->Do();
    if (parent)
        parent->refresh_subtree();
}

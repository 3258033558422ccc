/*
 * Builds the scene's node in the editor tree with its fixed children: ambient colour, background
 * colour, aerial perspective and post-process filters. The two colour nodes describe their page
 * through bindings, curves and tracks that reach the scene through plain functions. The two list
 * nodes share SceneListEditorHandler, which handles menu, drop and deletion and leaves members,
 * accepts, add and remove to the derived class. Whatever is passed to add is given away: a refused
 * object is destroyed, so callers use the pointer afterwards only when add returned true. After a
 * change the subtree is refreshed, and the child nodes are made anew from members.
 */
#include "app/object_nodes/SceneHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/EditorNodes.h"
#include "app/shader_nodes/ColorPages.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GMover.h"
#include "platform/mfc/afxwin.h"
#include "render/GRenderingFilter.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/Shader.h"

G_IMPLEMENT_META(GSceneEditorHandler, ModifyObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(AmbientEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(SceneBackgroundEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(SceneListEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(AerialEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RFiltersEditorHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GSceneEditorHandler, ModifyObjectHandler)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateSceneCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DELETE, OnUpdateSceneCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateSceneCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateSceneCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateSceneCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateSceneCommands)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(SceneListEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE_CHILD, OnUpdatePeDeleteChild)
END_MESSAGE_MAP()

namespace
{
// Only the scene class is registered here; the child handlers are created directly in
// collect_subnodes.
const GEditorRegistrator gSceneEditor(&GSceneEditorHandler::gMetaClass_, &G3D_Scene::gMetaClass_);

/// "Can not add %s filter!!! " with the filter's class name.
constexpr const char* kRefusedFilterFormat = "Can not add %s filter!!! ";

GAnimationTrack* SceneAmbientTrack(GObject& o)
{
    return &AmbientEditorHandler::Edited(o).get_ambient_color_track();
}

GAnimationTrack* SceneBackgroundTrack(GObject& o)
{
    return &SceneBackgroundEditorHandler::Edited(o).get_background_color_track();
}

/// The colour button follows the colour's track too.
void PairSceneColourButton(PEPage& page, GObject* scene, GAnimationTrack* (*track)(GObject&))
{
    // A page of another type, a missing scene or a button that has no window yet is passed over,
    // so the call is harmless on pages without the colour button.
    auto* colour = dynamic_cast<ColorPEPage*>(&page);
    if (colour && scene && colour->pick_button().GetSafeHwnd())
        colour->wnd_track_pair(colour->pick_button(), *track(*scene));
}

void DestroySceneListMember(GObject* member)
{
    // Streamable objects are released through GStreamable::Destroy; plain delete is left for the
    // rest. Each refusal path of the add methods below ends here or in the command.
    if (auto* streamable = g_cast<GStreamable>(member))
        GStreamable::Destroy(streamable);
    else
        delete member;
}

/// The shaders of the scene-wide pre- and post-process lists.
std::vector<Shader*> GlobalShaders()
{
    // A copy of the pointers from both lists, preprocess first; a list that does not exist adds
    // nothing. The shaders still belong to their lists.
    std::vector<Shader*> shaders;
    for (Shader* list : {Shader::GetPreprocessShaders(), Shader::GetPostprocessShaders()})
        if (list)
            for (long i = 0; i < list->getCount(); ++i)
                shaders.push_back(list->at(i));
    return shaders;
}
} // namespace

// ---- the scene -----------------------------------------------------------------------------

unsigned GSceneEditorHandler::get_menu_idr()
{
    return IDR_PE_OBJECT_MENU;
}

void GSceneEditorHandler::set_object(GObject* object)
{
    // Anything but a scene is turned into null, and the base is still called, so an earlier object
    // does not stay behind.
    ModifyObjectHandler::set_object(g_cast<G3D_Scene>(object) ? object : nullptr);
}

void GSceneEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new AmbientEditorHandler);
    children.insert(new SceneBackgroundEditorHandler);
    children.insert(new AerialEditorHandler);
    children.insert(new RFiltersEditorHandler);
    ModifyObjectHandler::collect_subnodes(children);
}

void GSceneEditorHandler::OnUpdateSceneCommands(CCmdUI* ui)
{
    // MFC searches this class's message map before the base's, so these entries win over the
    // base's update handler, and duplicating, deleting, moving, rotating, scaling and trajectory
    // editing stay greyed for the scene whatever holds the input grab.
    ui->Enable(FALSE);
}

// ---- ambient and background ----------------------------------------------------------------

const PageTable& AmbientEditorHandler::page_table() const
{
    return ColorPEPage::Table();
}

const std::vector<PageBinding>& AmbientEditorHandler::bindings() const
{
    // Built on the first call and shared by all handlers of this class. The functions therefore
    // capture nothing and get the edited object as an argument; capturing a handler would tie the
    // list to the first one.
    static const std::vector<PageBinding> list = FloatColourBindings(
        [](GObject& o) { return Edited(o).get_ambient_color(); },
        [](GObject& o, const GFColor& c) { Edited(o).set_ambient_color(c); }, &SceneAmbientTrack);
    return list;
}

std::vector<PageCurve> AmbientEditorHandler::curves() const
{
    return ColourCurves(&SceneAmbientTrack);
}

void AmbientEditorHandler::map_controls_to_tracks(PEPage& page)
{
    // The base maps the table's controls first; the colour button is then paired with the same
    // track in addition.
    TableObjectHandler::map_controls_to_tracks(page);
    PairSceneColourButton(page, edited(), &SceneAmbientTrack);
}

const PageTable& SceneBackgroundEditorHandler::page_table() const
{
    return ColorPEPage::Table();
}

const std::vector<PageBinding>& SceneBackgroundEditorHandler::bindings() const
{
    // Shared and built once like the ambient list, so these functions must not capture a handler
    // either.
    static const std::vector<PageBinding> list =
        FloatColourBindings([](GObject& o) { return Edited(o).get_background_color(); },
                            [](GObject& o, const GFColor& c) { Edited(o).set_background_color(c); },
                            &SceneBackgroundTrack);
    return list;
}

std::vector<PageCurve> SceneBackgroundEditorHandler::curves() const
{
    return ColourCurves(&SceneBackgroundTrack);
}

void SceneBackgroundEditorHandler::map_controls_to_tracks(PEPage& page)
{
    TableObjectHandler::map_controls_to_tracks(page);
    PairSceneColourButton(page, edited(), &SceneBackgroundTrack);
}

// ---- the two lists -------------------------------------------------------------------------

unsigned SceneListEditorHandler::get_menu_idr()
{
    return IDR_PE_LIST_MENU;
}

void SceneListEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    for (GObject* member : members())
        if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(member))
            children.insert(handler);
}

GEditorHandler* SceneListEditorHandler::candrop(DraggedObjectsIterator& dragged)
{
    // The iterator may have been advanced before, so it is rewound. One acceptable object is
    // enough to allow the drop; catchdrop then checks each object again and skips the others.
    for (dragged.restart(); dragged; ++dragged)
        if (const GMetaClass* cls = dragged.get_class_id(); cls && accepts(*cls))
            return this;
    return nullptr;
}

int SceneListEditorHandler::catchdrop(const GMover* mover)
{
    GObject* shown = nullptr;
    for (int i = 0; mover && i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        const GMetaClass* cls = dragged ? dragged->get_object_class_id() : nullptr;
        if (!cls || !accepts(*cls))
            continue;
        // The object is remembered only after add succeeded, since a refused one is already
        // destroyed. With several accepted objects the last one added is shown.
        if (GObject* member = dragged->get_object(true); member && add(member))
            shown = member;
    }
    // The refresh comes before ShowAddedChild, so that the new member has a node to show.
    refresh_subtree();
    if (shown)
        ShowAddedChild(*this, *shown);
    // The answer is 1 even when nothing was added.
    return 1;
}

void SceneListEditorHandler::OnPeInsert()
{
    GClassDictionary classes;
    offered_classes(classes);
    PickClassNamesDialog picker(classes, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    const GClassDictionary picked = picker.m_classes;
    GObject* shown = nullptr;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        GRTTIObject* built = picked.at(i)->buildObject();
        // A built object that is no GObject cannot join the list and is deleted at once; when
        // nothing was built, the delete does nothing.
        auto* member = dynamic_cast<GObject*>(built);
        if (!member)
        {
            delete built;
            continue;
        }
        // Only the first picked class opens its node.
        if (add(member) && i == 0)
            shown = member;
    }
    refresh_subtree();
    if (shown)
        ShowAddedChild(*this, *shown);
}

GObject* SceneListEditorHandler::current_member()
{
    GEditorHandler* current = get_current_handler();
    GObject* object = current ? current->get_object() : nullptr;
    if (!object)
        return nullptr;
    // The current node may lie elsewhere in the tree, for instance below a member, so its object
    // counts only when it is itself in the list. Deleting and the enabling of the menu entry both
    // rely on this test.
    for (GObject* member : members())
        if (member == object)
            return object;
    return nullptr;
}

void SceneListEditorHandler::OnPeDeleteChild()
{
    if (GObject* member = current_member())
    {
        remove(member);
        refresh_subtree();
    }
}

void SceneListEditorHandler::OnUpdatePeDeleteChild(CCmdUI* ui)
{
    ui->Enable(current_member() != nullptr);
}

// ---- aerial perspective --------------------------------------------------------------------

PEPage* AerialEditorHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_PE_AERIAL, parent);
}

std::vector<GObject*> AerialEditorHandler::members()
{
    std::vector<GObject*> list;
    if (Shader* post = Shader::GetPostprocessShaders())
        for (long i = 0; i < post->getCount(); ++i)
            list.push_back(post->at(i));
    return list;
}

void AerialEditorHandler::offered_classes(GClassDictionary& classes)
{
    // TwoColorFog is named on its own beside the FogShader family. Keep this in step with accepts,
    // or the picker and drag and drop will admit different classes.
    CollectAllDescendantsMetaClasses(FogShader::gMetaClass_, classes);
    classes.insert(&TwoColorFog::gMetaClass_);
}

bool AerialEditorHandler::accepts(const GMetaClass& cls)
{
    return cls.isKindOf(&FogShader::gMetaClass_) || cls.isKindOf(&TwoColorFog::gMetaClass_);
}

bool AerialEditorHandler::add(GObject* member)
{
    // Only the cast to Shader is checked here; the narrower choice of fog classes is made earlier,
    // by accepts for a drop and by the offered classes for the picker.
    auto* shader = g_cast<Shader>(member);
    if (!shader)
    {
        DestroySceneListMember(member);
        return false;
    }
    auto* command = new AddRemoveGlobalShaderCommand(true);
    command->set_object(Shader::GetPostprocessShaders());
    command->set_property(shader);
    // A refused command takes the shader with it.
    return command->Do();
}

void AerialEditorHandler::remove(GObject* member)
{
    // The same command class as in add, with false for removal; list and shader must be set before
    // Do.
    auto* command = new AddRemoveGlobalShaderCommand(false);
    command->set_object(Shader::GetPostprocessShaders());
    command->set_property(member);
    command->Do();
}

// With query 1 it only reports: -2 when neither global list exists, 2 when there are shaders and
// all are disabled, else -1. Otherwise it switches all shaders of both lists together, preprocess
// included, although this node lists only the postprocess ones.
int AerialEditorHandler::turn_off(int query)
{
    if (!Shader::GetPreprocessShaders() && !Shader::GetPostprocessShaders())
        return -2;
    const std::vector<Shader*> shaders = GlobalShaders();
    size_t enabled = 0;
    for (Shader* shader : shaders)
        enabled += shader->isDisabled() == 0 ? 1 : 0;
    if (query == 1)
        return !shaders.empty() && enabled == 0 ? 2 : -1;
    // One enabled shader is enough to disable all. With one of three enabled, the first call
    // disables all three and returns 2; the next finds none enabled, enables all three and returns
    // -1. The earlier mix is not restored.
    for (Shader* shader : shaders)
        shader->Disable(enabled > 0 ? 1 : 0);
    if (enabled > 0)
        set_last_visited_place();
    refresh_subtree();
    return enabled > 0 ? 2 : -1;
}

// Leaves the mover untouched, so this node contributes nothing to a drag.
void AerialEditorHandler::catchdrag(GMover&) {}

// ---- post-process filters ------------------------------------------------------------------

G3D_Scene* RFiltersEditorHandler::scene() const
{
    return g_cast<G3D_Scene>(get_object());
}

PEPage* RFiltersEditorHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_PE_FILTERS, parent);
}

std::vector<GObject*> RFiltersEditorHandler::members()
{
    std::vector<GObject*> list;
    // Without a scene the list is empty, and turn_off then answers a query with -2.
    if (G3D_Scene* owner = scene())
        for (long i = 0; i < owner->get_filters().getCount(); ++i)
            list.push_back(owner->get_filters().at(i));
    return list;
}

void RFiltersEditorHandler::offered_classes(GClassDictionary& classes)
{
    CollectAllDescendantsMetaClasses(GRenderingFilter::gMetaClass_, classes);
}

bool RFiltersEditorHandler::accepts(const GMetaClass& cls)
{
    return cls.isKindOf(&GRenderingFilter::gMetaClass_);
}

bool RFiltersEditorHandler::add(GObject* member)
{
    auto* filter = g_cast<GRenderingFilter>(member);
    G3D_Scene* owner = scene();
    if (!filter || !owner)
    {
        DestroySceneListMember(member);
        return false;
    }
    // The filter is asked before any command is built, so a refusal leaves the scene's list
    // untouched. The message reads the class name from the filter and must therefore come before
    // its destruction.
    if (!filter->can_insert(&owner->get_filters()))
    {
        MsgBox::message_box(0, kRefusedFilterFormat, filter->getMetaClass()->getName());
        DestroySceneListMember(filter);
        return false;
    }
    // 0 is the value that turn_off below passes to switch filters on, so a filter enters the list
    // active even if it was off when dragged in.
    filter->turn_off(0);
    auto* command = new AddRemoveFilterCommand(true);
    command->set_object(&owner->get_filters());
    command->set_property(filter);
    return command->Do();
}

void RFiltersEditorHandler::remove(GObject* member)
{
    G3D_Scene* owner = scene();
    if (!owner)
        return;
    auto* command = new AddRemoveFilterCommand(false);
    command->set_object(&owner->get_filters());
    command->set_property(member);
    command->Do();
}

// Works like the aerial switch, but on this scene's filters only. A query on an empty list gives
// -2; a switching call on an empty list changes no filter and returns -1.
int RFiltersEditorHandler::turn_off(int query)
{
    const std::vector<GObject*> filters = members();
    size_t enabled = 0;
    for (GObject* member : filters)
        enabled += g_cast<GRenderingFilter>(member)->is_turnoff() == 0 ? 1 : 0;
    if (query == 1)
        return filters.empty() ? -2 : (enabled == 0 ? 2 : -1);
    // The count was taken before this loop, so every filter gets the same value: with two of five
    // on, all five go off, and the next call turns all five on.
    for (GObject* member : filters)
        g_cast<GRenderingFilter>(member)->turn_off(enabled > 0 ? 1 : 0);
    refresh_subtree();
    return enabled > 0 ? 2 : -1;
}

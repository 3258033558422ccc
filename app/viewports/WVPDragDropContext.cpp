/*
 * Decides what a drag over a view port would do and carries out the drop. Drag-over stores the
 * mesh area under the mouse, and the drop reads that stored area instead of searching again, so
 * the two calls must come in that order. Finding an area needs the meshes' areas projected into
 * the port; that projection is shared static state of RenderableMesh, built once per port and
 * reused until its view port is reset. Entries that go into an area pass the whole drag on at
 * once, while scenes and new objects are handled entry by entry.
 */
#include "app/viewports/WVPDragDropContext.h"

#include "app/AppModule.h"
#include "app/viewports/CreationCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/GSceneOverwriteDialog.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <exception>

G_IMPLEMENT_META(WVPDragDropContext, AbstractDragDropContext, &g_hAppModule)

namespace
{
const AbstractDragDropContextRegistrator gViewPortDrops(WVPDragDropContext::gMetaClass_,
                                                        WorldViewPort::gMetaClass_);

WVPDragDropContext::SceneAnswer AskWithDialog()
{
    GSceneOverwriteDialog dialog;
    if (dialog.DoModal() != IDOK)
        return WVPDragDropContext::Cancel;
    return dialog.m_choice == GSceneOverwriteDialog::MergeSceneTogether
               ? WVPDragDropContext::Merge
               : WVPDragDropContext::Overwrite;
}

WVPDragDropContext::AskAboutScene& SceneQuestion()
{
    // Returned by reference, so that SetSceneQuestion can replace the stored function in place.
    static WVPDragDropContext::AskAboutScene ask = &AskWithDialog;
    return ask;
}

void CantGetObject()
{
    GString text;
    text.loadString(g_h3DModule, IDS_CANT_GET_OBJECT);
    MsgBox::message_box(text.c_str(), 1);
}

COleDataObject* Data(void* data)
{
    // The cast is unchecked: callers must pass the OLE data object of the drag.
    return static_cast<COleDataObject*>(data);
}

bool IsAreaDrop(const DraggedObjectsIterator& it)
{
    return it.isKindOf(&Contents::gMetaClass_) || it.isKindOf(&Area::gMetaClass_) ||
           it.isKindOf(&Shader::gMetaClass_);
}

/// Projects the areas of the meshes into the view port when another one
/// had them.
template <class Meshes> void ProjectInto(WorldViewPort* port, Meshes meshes)
{
    // The projection is kept while the port stays the same, so that repeated drag-over calls don't
    // project every time. Setting the view port to null elsewhere in this class forces a new
    // projection.
    if (RenderableMesh::get_viewport() == port)
        return;
    RenderableMesh::set_viewport(port);
    // Areas projected for the former port must go first, or a pixel of this port could hit one of
    // them.
    RenderableMesh::empty_areas_collection();
    meshes();
}

/// Shows the wait cursor while it lives.
struct WaitCursor
{
    // SetCursor answers the cursor it replaces, which the destructor puts back on every way out of
    // the scope. Copying is deleted because a copy would restore it a second time.
    WaitCursor() : before(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(before); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    HCURSOR before;
};
} // namespace

WVPDragDropContext::WVPDragDropContext() = default;
// Only the ContentsDragDrop part is copied; the AbstractDragDropContext base starts afresh, and
// assignment leaves it untouched too.
WVPDragDropContext::WVPDragDropContext(const WVPDragDropContext& other)
    : AbstractDragDropContext(), ContentsDragDrop(other)
{
}
WVPDragDropContext& WVPDragDropContext::operator=(const WVPDragDropContext& other)
{
    ContentsDragDrop::operator=(other);
    return *this;
}
WVPDragDropContext::~WVPDragDropContext() = default;

WVPDragDropContext::AskAboutScene WVPDragDropContext::SetSceneQuestion(AskAboutScene ask)
{
    AskAboutScene before = SceneQuestion();
    // Null brings the default dialog back, so the stored question can always be called.
    SceneQuestion() = ask ? ask : &AskWithDialog;
    return before;
}

WVPDragDropContext::SceneAnswer WVPDragDropContext::AskSceneQuestion()
{
    return SceneQuestion()();
}

GObject* WVPDragDropContext::TakeDragged(const DraggedObjectsIterator& it)
{
    try
    {
        // An exception while the object is fetched becomes null, so a failed entry costs onDrop
        // only that entry and not the rest of the drag.
        return it.get(true);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void WVPDragDropContext::make_current()
{
    AbstractContext::make_current();
    RenderableMesh::set_viewport(nullptr);
}

WorldViewPort* WVPDragDropContext::UsablePort(GObject* target, bool check_events)
{
    // A null target or one of another class fails the cast and is refused like a locked port.
    auto* port = dynamic_cast<WorldViewPort*>(target);
    if (!port || port->isPreviewWVP() || port->viewport_locked(true))
        return nullptr;
    if (check_events && (ViewPortSettings::RenderingRunning() || !port->pass_events_to_objects()))
        return nullptr;
    return port;
}

int WVPDragDropContext::onDragOver(void* data, unsigned, const GPoint& point, GObject* target)
{
    // Never a drop into the area of an earlier drag.
    set_current_area(nullptr);
    WorldViewPort* port = UsablePort(target, true);
    if (!port)
        return 0;
    const CPoint pixel(point.x, point.y);
    GMover* mover = GMover::GetMover(Data(data));
    for (DraggedObjectsIterator it(Data(data)); it; ++it)
    {
        if (it.isKindOf(&G3D_Object::gMetaClass_))
        {
            ObjectSelector* selector = ObjectSelector::Get();
            auto* mesh =
                selector ? g_cast<RenderableMesh>(selector->get_selected_object(true)) : nullptr;
            // With no mesh selected the object would become a new one under the root, which needs
            // no area, so the drag is accepted anywhere in the port.
            if (!mesh)
                return 1;
            ProjectInto(port, [mesh] { mesh->project_areas(); });
            set_current_area(RenderableMesh::get_area_projected(pixel));
            if (get_current_area())
                return int(query_drop(mover, nullptr, true));
        }
        else if (IsAreaDrop(it))
        {
            ProjectInto(port,
                        []
                        {
                            // Any mesh of the scene can receive these, so all are projected, not
                            // just the selected one as for objects.
                            for (Scene_Iterator s(true); s(); ++s)
                                if (auto* mesh = g_cast<RenderableMesh>(s.object()))
                                    mesh->project_areas();
                        });
            set_current_area(RenderableMesh::get_area_projected(pixel));
            if (get_current_area())
                return int(query_drop(mover, nullptr, true));
        }
    }
    return 0;
}

void WVPDragDropContext::onDragLeave(GObject*)
{
    set_current_area(nullptr);
}

int WVPDragDropContext::drop_into_area(void* data)
{
    // The drop may change the mesh's contents, so the next drag-over has to project again even
    // over the same port.
    RenderableMesh::set_viewport(nullptr);
    const int result = dropped(GMover::GetMover(Data(data)), nullptr, true);
    set_current_area(nullptr);
    return result;
}

int WVPDragDropContext::onDrop(void* data, unsigned, const GPoint& point, GObject* target)
{
    // Ports that can never take the drop are turned away before the wait cursor appears; the
    // second call adds the checks for rendering and events.
    if (!UsablePort(target, false))
        return 0;
    WaitCursor wait;
    WorldViewPort* port = UsablePort(target, true);
    if (!port)
        return 0;
    G3D_Object* root = port->getRootObject();
    auto* scene = g_cast<G3D_Scene>(root);
    for (DraggedObjectsIterator it(Data(data)); it; ++it)
    {
        // When the root is no scene, a dragged scene fails this test and goes on to the ones
        // below.
        if (scene && it.isKindOf(&G3D_Scene::gMetaClass_))
        {
            const SceneAnswer answer = AskSceneQuestion();
            // Cancel ends the whole drop, but entries handled earlier in the loop stay. Asking
            // comes before the object is fetched, so nothing has to be freed here.
            if (answer == Cancel)
                return 1;
            GObject* taken = TakeDragged(it);
            auto* dropped_scene = g_cast<G3D_Scene>(taken);
            if (!dropped_scene)
            {
                FreeTaken(taken);
                CantGetObject();
                continue;
            }
            scene->assign_scene(dropped_scene, answer == Merge);
            // The taken scene still belongs to this method after the assignment and is destroyed
            // here.
            GStreamable::destroy(dropped_scene);
        }
        else if (it.isKindOf(&G3D_Object::gMetaClass_))
        {
            // The area takes the complete drag data, so the loop ends here instead of handing it
            // over again for the next entry.
            if (get_current_area())
                return drop_into_area(data);
            GObject* taken = TakeDragged(it);
            auto* object = g_cast<G3D_Object>(taken);
            if (!object)
            {
                // The entry may have yielded an object of another class, which is still owned
                // here.
                FreeTaken(taken);
                CantGetObject();
                continue;
            }
            const GString name = it.name();
            if (!name.isEmpty())
                object->set_label(name.c_str());
            // Label and landing place are set before the command runs, so the object enters the
            // scene already named and in position.
            if (ViewPortSettings::UseLandingOnDrop() && ViewPortSettings::CanLandingObject(object))
                port->landing(point, object);
            auto* create = new CreateObjectCommand;
            create->set_object(object);
            create->set_parent_object(root);
            create->Do();
        }
        else if (IsAreaDrop(it))
            return get_current_area() ? drop_into_area(data) : 0;
    }
    return 1;
}

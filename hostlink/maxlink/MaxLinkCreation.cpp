/*
 * Puts the 3ds Max link and its mirrored objects into a scene through creation commands, and lets
 * a scene hold one interface object at a time. A mirrored object's command takes its 3ds Max name
 * as undo data, builds the object in `create_object`, and passes it to `adopt`, which names it,
 * updates it and ties it to the current interface object. Both that name and the current interface
 * object must therefore be set before the command runs. The insert checker acts on insertions from
 * elsewhere too, since it looks at the object going in and not at the command.
 */
#include "hostlink/maxlink/MaxLinkCreation.h"

#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "app/viewports/ObjectCreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/UndoBuffer.h"

#include <cstdlib>
#include <cstring>

G_IMPLEMENT_META(MaxInterfaceCreator, G3D_Creator, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxInterfaceObjectCommand, CreateObjectCommand, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxObjectCommand, CreateObjectCommand, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxMeshCommand, CreateMaxObjectCommand, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxGizmoCommand, CreateMaxObjectCommand, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxCameraCommand, CreateMaxObjectCommand, &g_hMaxLinkCore)
G_IMPLEMENT_META(CreateMaxUniformLightCommand, CreateMaxObjectCommand, &g_hMaxLinkCore)

namespace
{
constexpr unsigned long kCreateHelp = 40001;
constexpr int kIconSize = 20;
/// Message-box flags: a Yes/No question, and an error note.
constexpr unsigned long kReplaceQuestion = 776;
constexpr unsigned long kLinkDownNote = 1025;
constexpr unsigned long kYes = 6;

// Shared by the mirrored-object commands through `adopt`; while it is null, new objects are still
// made, but without an owner.
TGPointer<MRV_MAX::MaxInterfaceObject> g_Current;
std::int32_t g_DefaultMeshType = MRV_MAX::MeshFromMAX::kStaticMesh;

// These constants tie each command's metaclass to the metaclass of the object it creates, and do
// so during static initialization, before any command can run.
const CreateCommandRegistrator gInterfaceCreation(&CreateMaxInterfaceObjectCommand::gMetaClass_,
                                                  &MRV_MAX::MaxInterfaceObject::gMetaClass_);
const CreateCommandRegistrator gMeshCreation(&CreateMaxMeshCommand::gMetaClass_,
                                             &MRV_MAX::MeshFromMAX::gMetaClass_);
const CreateCommandRegistrator gGizmoCreation(&CreateMaxGizmoCommand::gMetaClass_,
                                              &MRV_MAX::GizmoFromMAX::gMetaClass_);
const CreateCommandRegistrator gCameraCreation(&CreateMaxCameraCommand::gMetaClass_,
                                               &MRV_MAX::CameraFromMAX::gMetaClass_);
const CreateCommandRegistrator gLightCreation(&CreateMaxUniformLightCommand::gMetaClass_,
                                              &MRV_MAX::UniformLightFromMAX::gMetaClass_);

/// The interface object in the object or its sub-objects, else null.
MRV_MAX::MaxInterfaceObject* InterfaceIn(G3D_Object* object)
{
    if (!object)
        return nullptr;
    // The search stops at the first match, which is enough while the insert checker keeps a scene
    // to one.
    for (G3D_Object_Traverser t(object, true); t(); ++t)
        if (auto* face = g_cast<MRV_MAX::MaxInterfaceObject>(t.object()))
            return face;
    return nullptr;
}

/// One interface object per scene: a second asks whether it replaces the
/// first.
class MaxInterfaceInsertChecker : public G3D_InsertChecker
{
public:
    MaxInterfaceInsertChecker() : G3D_InsertChecker("MRV_MAX::MaxInterfaceObject") {}

    bool pre_insert(G3D_Object* parent, G3D_Object* child) override
    {
        // The object going in may be a group with an interface object deep inside, so its whole
        // subtree is searched; insertions without one pass at once.
        MRV_MAX::MaxInterfaceObject* added = InterfaceIn(child);
        if (!added || !parent)
            return true;
        G3D_Object* top = parent;
        // Climbs to the outermost 3D object, so that an interface object in a distant branch is
        // found even when the parent is a nested group.
        while (auto* up = g_cast<G3D_Object>(top->get_owner()))
            top = up;
        // The test against `added` lets an interface object that is already in this tree be
        // inserted again without being asked to replace itself.
        if (G3D_Object* old = InterfaceIn(top); old && old != added)
        {
            if (MsgBox::message_box(MrvMaxModule::Text(IDS_MAX_REPLACE_OBJECT).c_str(),
                                    kReplaceQuestion) != kYes)
                return false;
            // The deletion is an undo step of its own, before the insertion's.
            UndoBuffer* buffer = UndoBuffer::Get();
            // The open batch is set aside while the deletion runs and put back before its result
            // is tested, so a failed deletion also leaves the buffer with its batch.
            AbstractCommand* batch = buffer ? buffer->get_batch() : nullptr;
            if (buffer)
                buffer->set_batch(nullptr);
            auto* deletion = new DeleteCommand;
            deletion->Set(old, SelectionCommand::KeepSelection);
            const bool deleted = deletion->Do();
            if (buffer)
                buffer->set_batch(batch);
            // Going on here would leave two interface objects in the tree.
            if (!deleted)
                return false;
        }
        // Only an insertion into the application's scene redirects the link; one into a separate
        // tree leaves it alone. With no link, the user is told and the insertion still goes ahead.
        if (top == static_cast<G3D_Object*>(G3D_Object::Scene()))
        {
            if (MrvMaxInterface* link = MrvMaxInterface::GetInterface())
                link->SetLinkObject(added);
            else
                MsgBox::message_box(MrvMaxModule::Text(IDS_MAX_MODULE_ERROR).c_str(),
                                    kLinkDownNote);
        }
        return true;
    }
};

const MaxInterfaceInsertChecker gInsertChecker;
} // namespace

void MaxInterfaceCreator::create_objects(G3D_Object_List&)
{
    (new CreateMaxInterfaceObjectCommand)->Do();
}

void MaxInterfaceCreator::menu_name(GString& name) const
{
    name = kMenuText;
}

// ---- the interface object's command ------------------------------------------------------

const GHelpObject CreateMaxInterfaceObjectCommand::m_helpObject(&g_hMaxLinkCore, kCreateHelp);

unsigned long CreateMaxInterfaceObjectCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ACTION_IMPLEMENT_RESOURCE_INFO(CreateMaxInterfaceObjectCommand, IDS_MAX_LINK_NAME, IDB_MAX_CREATE,
                               kIconSize, kIconSize)

bool CreateMaxInterfaceObjectCommand::create_object()
{
    auto* face = new MRV_MAX::MaxInterfaceObject();
    face->set_label(kLabel);
    object = face;
    return true;
}

bool CreateMaxInterfaceObjectCommand::execute_command()
{
    if (!CreateObjectCommand::execute_command())
        return false;
    MaxComFilter::OfferToScene(new MaxComFilter);
    return true;
}

// ---- mirrored objects ---------------------------------------------------------------------

void CreateMaxObjectCommand::set_max_name(const char* name)
{
    // A null name is stored as an empty one. For "Box01", n is 5 and 6 bytes are allocated, the
    // last for the terminator. If the allocation fails, the earlier undo data stays.
    const std::size_t n = name ? std::strlen(name) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        return;
    std::memcpy(copy, name ? name : "", n);
    copy[n] = 0;
    SetUndoData(copy, true);
}

const char* CreateMaxObjectCommand::max_name() const
{
    // The pointer leads into the command's own undo data, so it must not be kept after the name is
    // set again.
    return undo_data ? static_cast<const char*>(undo_data) : "";
}

bool CreateMaxObjectCommand::execute_command()
{
    if (!CreateObjectCommand::execute_command())
        return false;
    // Meshes and gizmos that are no projector managers give null here and finish with the plain
    // insertion.
    auto* manager = dynamic_cast<Projector_Manager*>(object);
    ViewTarget* target = manager ? manager->target() : nullptr;
    // A target whose owner is a 3D object already has its place in a tree and must not be inserted
    // twice.
    if (!target || !manager->get_targeted() || g_cast<G3D_Object>(target->get_owner()))
        return true;
    auto* insertion = new CreateViewTargetCommand;
    insertion->set_object(target);
    // This is the parent `adopt` chose, so the target lands beside its camera or light.
    insertion->set_parent_object(get_parent_object());
    return Run(insertion);
}

bool CreateMaxObjectCommand::adopt(G3D_Object& made)
{
    auto* part = g_cast<MaxObject>(&made);
    MRV_MAX::MaxInterfaceObject* owner = g_Current.get();
    if (!part)
        return false;
    // The name goes in before the update, which reads from 3ds Max the object it stands for.
    part->set_max_name(max_name());
    part->Update();
    if (owner)
    {
        owner->add_object(part);
        // Without an owner the command keeps the parent it had, and creation still succeeds.
        set_parent_object(owner);
    }
    return true;
}

bool CreateMaxMeshCommand::create_object()
{
    auto* mesh = new MRV_MAX::MeshFromMAX();
    // Set before `adopt`, so that the first update already sees the animation type.
    mesh->set_animation_type(g_DefaultMeshType);
    object = mesh;
    return adopt(*mesh);
}

bool CreateMaxGizmoCommand::create_object()
{
    auto* gizmo = new MRV_MAX::GizmoFromMAX();
    object = gizmo;
    return adopt(*gizmo);
}

bool CreateMaxCameraCommand::create_object()
{
    auto* camera = new MRV_MAX::CameraFromMAX();
    object = camera;
    return adopt(*camera);
}

bool CreateMaxUniformLightCommand::create_object()
{
    auto* light = new MRV_MAX::UniformLightFromMAX();
    // The light needs its target before `adopt` updates it; `execute_command` later inserts that
    // target into the scene.
    light->set_ViewTargetObject(new MRV_MAX::ViewTargetFromMAX(Vector3D(0, 0, 0), light));
    object = light;
    return adopt(*light);
}

namespace MaxLinkSettings
{
MRV_MAX::MaxInterfaceObject* CurrentInterfaceObject()
{
    return g_Current.get();
}

void SetCurrentInterfaceObject(MRV_MAX::MaxInterfaceObject* object)
{
    g_Current = object;
}

std::int32_t DefaultMeshAnimationType()
{
    return g_DefaultMeshType;
}

void SetDefaultMeshAnimationType(std::int32_t type)
{
    // Affects only meshes created from now on, as `create_object` copies the value into each new
    // mesh.
    g_DefaultMeshType = type;
}
} // namespace MaxLinkSettings

/*
 * Runs the creation or duplication of a scene object as a group command and finds the creation
 * command registered for a class. execute_command obtains the object, notes it in life and inserts
 * it through a child command; the first UpdateUI adds selection and framing as further children.
 * Undo and Redo switch the object's selector item around those children, and the destructor frees
 * an object that stayed out of the scene.
 */
#include "app/viewports/CreationCommands.h"

#include "app/commands/DetachedObjects.h"
#include "app/commands/ObjectLabels.h"
#include "app/commands/TreeCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "app/viewports/SelectorItems.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"

APP_ACTION_IMPLEMENT(CreateObjectCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(InsertObjectInSceneCommand, CreateObjectCommand)
G_IMPLEMENT_META(CreateCommand, GObject, &g_hAppModule)

namespace
{
G3DObjectSelectorItem* SceneItemOf(G3D_Object* object)
{
    // Null when no item exists or it is not a three-dimensional one; Undo and Redo then report
    // failure.
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(object));
    return item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
}
} // namespace

// ---------------------------------------------------------------- CreateObjectCommand

CreateObjectCommand::CreateObjectCommand() : parent(G3D_Object::Scene())
{
    set_mask(kUpdateMask);
}

CreateObjectCommand::~CreateObjectCommand()
{
    // Undone, or never done: the object is out of the scene and ours.
    if (isDone() || !object || object == source || life.expired() || object->get_owner())
        return;
    DetachedObjects own;
    own.add(object);
    own.destroy_all();
}

bool CreateObjectCommand::DoCreate(G3D_Object* target, G3D_Object* under)
{
    mode = Create;
    if (target)
        object = target;
    if (under)
        parent = under;
    return Run(this);
}

bool CreateObjectCommand::DoDuplicate(G3D_Object* original)
{
    mode = Duplicate;
    object = original;
    // A null original, or an owner that is not a G3D_Object, leaves parent null, and
    // execute_command then fails without copying.
    parent = original ? g_cast<G3D_Object>(original->get_owner()) : nullptr;
    return Run(this);
}

bool CreateObjectCommand::create_object()
{
    return object != nullptr;
}

bool CreateObjectCommand::duplicate_object()
{
    if (!object)
        return false;
    GStreamable* copy = object->clone(true);
    auto* made = g_cast<G3D_Object>(copy);
    // A clone of an unexpected class is destroyed here, as nothing else would hold it. object
    // becomes null in that case.
    if (!made && copy)
        GStreamable::destroy(copy);
    object = made;
    if (object)
        ObjectLabels::SetUniqueLabel(*object, nullptr);
    return object != nullptr;
}

bool CreateObjectCommand::execute_command()
{
    switch (mode)
    {
    case Duplicate:
    {
        if (!object || !parent)
            return false;
        source = object;
        const bool copied = duplicate_object();
        // life follows the copy and never the source, which belongs to the scene.
        if (object != source)
            life = object;
        if (!copied || !object)
            return false;
        break;
    }
    case Create:
        if (!object && (!create_object() || !object))
            return false;
        // Noted before the parent is tested, so that the destructor can still free an object that
        // found no parent.
        life = object;
        if (!parent)
            return false;
        break;
    default:
        return false;
    }
    auto* insert = new InsertCommand(object, parent, 0);
    if (mode == Duplicate || !post_insert)
        insert->EnablePostInsert(false);
    return Run(insert);
}

bool CreateObjectCommand::UpdateUI()
{
    if (object)
    {
        auto* select = new SelectionCommand;
        G3D_Object* selected = object;
        select->Set(selected, SelectionCommand::NewSelection);
        Run(select);
        if (arrange_viewports)
            Run(new LookAtSelectedAllCommand);
    }
    // The two masks differ in the bit 0x10000000 alone; dropping it keeps later refreshes from
    // selecting again.
    set_mask(kLaterMask);
    return true;
}

bool CreateObjectCommand::Undo()
{
    G3DObjectSelectorItem* item = SceneItemOf(object);
    const bool detached = item && item->Detach();
    // The children are undone first in this expression, so a failed detach cannot skip them
    // through the short circuit. Redo does the same.
    return GeneralCommand::Undo() && detached;
}

bool CreateObjectCommand::Redo()
{
    G3DObjectSelectorItem* item = SceneItemOf(object);
    const bool attached = item && item->Attach();
    return GeneralCommand::Redo() && attached;
}

// ---------------------------------------------------------------- InsertObjectInSceneCommand

InsertObjectInSceneCommand::InsertObjectInSceneCommand() = default;

InsertObjectInSceneCommand::InsertObjectInSceneCommand(G3D_Object* target)
{
    object = target;
}

InsertObjectInSceneCommand::~InsertObjectInSceneCommand() = default;

bool InsertObjectInSceneCommand::create_object()
{
    // execute_command asks this just when object is null, so a command without an object fails.
    return object != nullptr;
}

// ---------------------------------------------------------------- registrations

namespace
{
// Bound to G3D_Object, this is the fallback for derived classes without a nearer binding.
const CreateCommandRegistrator gDefaultCreation(&CreateObjectCommand::gMetaClass_,
                                                &G3D_Object::gMetaClass_);
} // namespace

GClassRegistry& CreateCommand::Registrations()
{
    // A local static is built on first use, so registrators in other source files can register
    // during static initialization in whatever order they run.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&CreateCommand::Registrations>;

const GMetaClass* CreateCommand::SelectCreateCommandFor(const GMetaClass* object_class)
{
    return Registrations().select(object_class);
}

CreateObjectCommand* CreateCommand::GetCreateCommandFor(const GMetaClass* object_class)
{
    return Registrations().build<CreateObjectCommand>(object_class);
}

CreateObjectCommand* CreateCommand::GetCreateCommandFor(const GObject* target)
{
    // The lookup uses the run-time class of the target, not its declared type.
    return target ? GetCreateCommandFor(target->getMetaClass()) : nullptr;
}

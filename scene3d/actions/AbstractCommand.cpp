/*
 * Runs commands as a tree with undo and redo. Do makes the command the undo buffer's current
 * batch, runs the children it already holds, then execute_command; commands started meanwhile see
 * it as their parent and store themselves in it. A finished top-level command goes to the undo
 * buffer, or is condemned when undo is off or it failed. Build, Run and Execute create commands
 * from class information and settle who owns them afterwards. Undo walks the children backwards,
 * redo forwards.
 */
#include "scene3d/actions/AbstractCommand.h"

#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DModule.h"

#include <cstdlib>

G_IMPLEMENT_ABSTRACT_META(AbstractCommand, AbstractAction, &g_h3DModule)
ACTION_IMPLEMENT_INFO(AbstractCommand)

const GHelpObject AbstractCommand::m_helpObject(&g_h3DModule, 10031);

namespace
{
/// The view ports' bits of an update mask: the selection alone, and the
/// layers and the whole scene.
constexpr unsigned long kSelectionOnly = 0x80, kLayersOrScene = 0x04 | 0x08 | 0x10 | 0x20 | 0x100;

/// A part that redraws more than the selection.
bool RedrawsMore(unsigned long mask)
{
    return (mask & kLayersOrScene) && !(mask & kSelectionOnly);
}

/// A child's mask joins its parent's; the parent redraws the selection
/// alone only while each of its parts does, so a selection dropped by a
/// deletion does not keep the deleted objects in the views.
void MergeMask(AbstractCommand& parent, unsigned long child)
{
    // Judged before the masks are joined, since joining could hide it: parent 0x80 with child 0x04
    // would give 0x84, which reads as selection only. Here bit 0x80 is removed and 0x04 remains.
    const bool more = RedrawsMore(parent.get_mask()) || RedrawsMore(child);
    parent.add_mask(child, true);
    if (more)
        parent.add_mask(kSelectionOnly, false);
}
} // namespace

AbstractCommand::AbstractCommand(UndoBuffer* buffer)
    : children(new TGCollection<AbstractCommand>(1, 4, true)), undo_buffer(buffer)
{
}

AbstractCommand::~AbstractCommand()
{
    delete children;
    // Owned undo data is released with free, so it must come from malloc or its relatives, not
    // from new.
    if (owns_undo_data)
        std::free(undo_data);
}

bool AbstractCommand::activate()
{
    // A new command of the same class is run instead of this object, because a run command passes
    // to the undo buffer or is condemned, while the action itself must stay usable.
    AbstractCommand* command = getMetaClass() ? Build(*getMetaClass()) : nullptr;
    return command && Run(command);
}

bool AbstractCommand::isEnable()
{
    return true;
}

unsigned long AbstractCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

UndoBuffer* AbstractCommand::getUndoBuffer() const
{
    return undo_buffer ? undo_buffer : UndoBuffer::Get();
}

bool AbstractCommand::Do()
{
    // The command may be gone once it is stored or condemned: everything
    // used after that is kept here.
    UndoBuffer* buffer = getUndoBuffer();
    AbstractCommand* outer = buffer->get_batch();
    parent = outer;
    buffer->set_batch(this);

    bool result = true;
    try
    {
        // The count is fixed beforehand: commands that add themselves to this one during the loop
        // have already run and must not run again.
        const int before = getCount();
        for (int i = 0; i < before && result; ++i)
            result = at(i)->Do();
        if (outer && !outer->needToOverrideMask())
            MergeMask(*outer, get_mask());
        if (result)
        {
            result = execute_command();
            done = result;
        }
        if (result)
        {
            // The hook runs before the command is stored, while the object is certain to exist.
            // Only the outermost command updates the user interface, once for the whole tree.
            action_done(cmd_mask, Executed);
            if (!outer)
                result = update_ui() && result;
        }
    }
    catch (...)
    {
        // What ran is taken back. A command inside another that does not
        // hold it goes; one at the top is left to its caller.
        if (done)
            Undo();
        else
            undo_child();
        done = false;
        // The batch must be restored before rethrowing, or later commands would attach themselves
        // to this failed one.
        buffer->set_batch(outer);
        if (outer && outer->children->indexOf(this) < 0)
            condemn();
        throw;
    }
    if (result)
    {
        if (isEnableUndo())
            store_in_buffer();
        else if (!outer)
            condemn();
    }
    else if (!outer)
    {
        // A failure with done set means update_ui failed after the work was complete, so all of it
        // is undone. Otherwise only children that ran are taken back; undo does nothing on the
        // rest.
        if (done)
            undo();
        else
            undo_child();
        condemn();
    }
    buffer->set_batch(outer);
    return result;
}

bool AbstractCommand::Undo()
{
    return undo_child();
}

bool AbstractCommand::Redo()
{
    return redo_child();
}

bool AbstractCommand::UpdateUI()
{
    bool result = true;
    for (int i = 0; i < getCount(); ++i)
        if (AbstractCommand* child = at(i); child && (child->get_mask() & kUpdateChildUI))
            result = child->UpdateUI() && result;
    return result;
}

void AbstractCommand::SetUndoData(void* data, bool owned)
{
    // Old data is freed only when it was owned and the pointer changes; passing the same pointer
    // again just changes ownership.
    if (owns_undo_data && undo_data != data)
        std::free(undo_data);
    undo_data = data;
    owns_undo_data = owned;
}

bool AbstractCommand::SetAbstractInfo(unsigned long)
{
    return false;
}

void AbstractCommand::SetEnableUndo(bool enable)
{
    enable_undo = enable;
}

bool AbstractCommand::isEnableUndo()
{
    return enable_undo;
}

bool AbstractCommand::execute_command()
{
    return true;
}

void AbstractCommand::store_in_buffer()
{
    if (parent)
    {
        // The child adopts the parent's buffer so that both use the same one. A child that was in
        // the list before it ran is not added twice, because insert refuses duplicates.
        undo_buffer = parent->getUndoBuffer();
        parent->insert(this);
    }
    else
        getUndoBuffer()->add_command(this);
}

bool AbstractCommand::undo()
{
    // The done flag makes undo and redo alternate: a second undo in a row returns false and
    // changes nothing.
    if (!done)
        return false;
    bool result = Undo();
    // Cleared even when Undo reports failure, so the next step accepted is a redo.
    done = false;
    if (result && !parent)
        result = update_ui() && result;
    if (result)
        action_done(cmd_mask, Undone);
    return result;
}

bool AbstractCommand::redo()
{
    if (done)
        return false;
    bool result = Redo();
    done = true;
    if (result && !parent)
        result = update_ui() && result;
    if (result)
        action_done(cmd_mask, Redone);
    return result;
}

bool AbstractCommand::undo_child()
{
    bool result = true;
    // Last to first, because later children may build on earlier ones: children 0, 1, 2 are undone
    // as 2, 1, 0.
    for (int i = getCount() - 1; i >= 0; --i)
        result = at(i)->undo() && result;
    return result;
}

bool AbstractCommand::redo_child()
{
    bool result = true;
    for (int i = 0; i < getCount(); ++i)
        result = at(i)->redo() && result;
    return result;
}

void AbstractCommand::set_mask(unsigned long bits)
{
    mask = bits;
}

unsigned long AbstractCommand::add_mask(unsigned long bits, bool on)
{
    mask = on ? mask | bits : mask & ~bits;
    return mask;
}

unsigned long AbstractCommand::get_mask()
{
    return mask;
}

void AbstractCommand::set_cmd_mask(unsigned long bits)
{
    cmd_mask = bits;
}

unsigned long AbstractCommand::add_cmd_mask(unsigned long bits, bool on)
{
    cmd_mask = on ? cmd_mask | bits : cmd_mask & ~bits;
    return cmd_mask;
}

unsigned long AbstractCommand::get_cmd_mask()
{
    return cmd_mask;
}

void AbstractCommand::action_done(unsigned long, ActionType) {}

int AbstractCommand::insert(AbstractCommand* command)
{
    // The list owns its commands, so a second entry for the same one would delete it twice.
    if (!command || children->indexOf(command) >= 0)
        return -1;
    return int(children->insert(command));
}

void AbstractCommand::at_insert(int index, AbstractCommand* command)
{
    children->at_insert(index, command);
}

void AbstractCommand::at_put(int index, AbstractCommand* command)
{
    children->at_put(index, command);
}

void AbstractCommand::remove(AbstractCommand* command)
{
    children->remove(command);
}

AbstractCommand* AbstractCommand::at(int index) const
{
    return children->at(index);
}

int AbstractCommand::getCount() const
{
    return int(children->getCount());
}

AbstractCommand* AbstractCommand::Build(const GMetaClass& meta)
{
    // Only command classes are built: nothing else is made by name here.
    if (!meta.isKindOf(gMetaClass_))
        return nullptr;
    GRTTIObject* object = meta.buildObject();
    AbstractCommand* command = g_cast<AbstractCommand>(object);
    // An object that was built but does not cast to a command is given back to its class, so it
    // does not leak.
    if (!command && object)
        meta.destroyObject(object);
    return command;
}

bool AbstractCommand::Run(AbstractCommand* command)
{
    // A command run inside another one that neither stores it (undo off)
    // nor keeps it (it failed) would be left without an owner.
    UndoBuffer* buffer = command->getUndoBuffer();
    AbstractCommand* outer = buffer->get_batch();
    bool result = command->Do();
    // The test on outer comes first for a reason: without an outer batch, Do has already stored or
    // condemned the command, and it may no longer be touched here.
    if (outer && outer->children->indexOf(command) < 0 && !command->isCondemned())
        command->condemn();
    return result;
}

bool AbstractCommand::Execute(const GString& class_name, bool enable_undo)
{
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    return meta && Execute(*meta, enable_undo);
}

bool AbstractCommand::Execute(const GMetaClass& meta, bool enable_undo)
{
    AbstractCommand* command = Build(meta);
    if (!command)
        return false;
    // Set before Run, since Do reads it to choose between storing and condemning the command.
    command->SetEnableUndo(enable_undo);
    return Run(command);
}

bool AbstractCommand::Execute(const GString& class_name, unsigned long info, bool enable_undo)
{
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    return meta && Execute(*meta, info, enable_undo);
}

bool AbstractCommand::Execute(const GMetaClass& meta, unsigned long info, bool enable_undo)
{
    AbstractCommand* command = Build(meta);
    if (!command)
        return false;
    command->SetEnableUndo(enable_undo);
    // The base SetAbstractInfo returns false, so only classes that override it can run through
    // this overload. A refused command has not run and no list holds it, so it is deleted
    // directly.
    if (!command->SetAbstractInfo(info))
    {
        delete command;
        return false;
    }
    return Run(command);
}

/*
 * Both commands note the state before their change in execute_command and play it back in Undo and
 * Redo. A constructor or Set names the target first; a move then goes through CanInsert, take_out,
 * put_into and post_insert in that order. The target and the parents are held as plain pointers,
 * so they must still exist whenever a step is undone or redone. Undo and Redo do not check the
 * move again: they rely on the parent and index that execute_command recorded, and so on the tree
 * being as that step left it.
 */
#include "app/commands/TreeCommands.h"

#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"

#include <vector>

APP_ACTION_IMPLEMENT(InsertCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(RenameCommand, GeneralCommand)

namespace
{
/// The index of a child, -1 when it is not one.
short IndexIn(const GResponder* parent, const GResponder* child)
{
    // A missing parent or child gives -1, and so does an index at or past the count. In a parent
    // of three children, 2 stays 2 and 3 becomes -1.
    if (!parent || !child)
        return -1;
    const long at = parent->index_of(child);
    return at < parent->getCount() ? at : short(-1);
}

/// The world matrix of a parent at a frame (the identity for none).
Matrix3D GlobalAt(G3D_Object* parent, long frame)
{
    return parent ? G3DTools::MakeGlobalForFrame(parent, frame) : Matrix3D();
}

// The way from the world into a parent, where GlobalAt is the way out of it. With no parent both
// are the identity, because local and world space are then the same.
Matrix3D LocalAt(G3D_Object* parent, long frame)
{
    return parent ? G3DTools::MakeLocalForFrame(parent, frame) : Matrix3D();
}
} // namespace

// ---------------------------------------------------------------- InsertCommand

InsertCommand::InsertCommand()
{
    set_mask(kUpdateMask);
}

InsertCommand::InsertCommand(G3D_Object* target, G3D_Object* parent, int index) : InsertCommand()
{
    InsertCommand::Set(target, parent, index);
}

InsertCommand::InsertCommand(G3D_Object* target, G3D_Object* parent, G3D_Object* sibling)
    : InsertCommand()
{
    InsertCommand::Set(target, parent, sibling);
}

InsertCommand::~InsertCommand() = default;

void InsertCommand::Set(G3D_Object* target, G3D_Object* parent, G3D_Object* sibling)
{
    object = target;
    new_parent = parent;
    // The index is worked out here and not at execution, so later changes among the parent's
    // children do not move it.
    new_index = IndexIn(parent, sibling);
}

void InsertCommand::Set(G3D_Object* target, G3D_Object* parent, int index)
{
    object = target;
    new_parent = parent;
    new_index = short(index);
}

bool InsertCommand::CanInsert()
{
    return object && (!new_parent || CanInsertG3DObject(*object, *new_parent));
}

bool InsertCommand::CanInsertG3DObject(const G3D_Object& target, const G3D_Object& parent)
{
    // An object under itself or under one of its own descendants would close the tree into a ring,
    // so this is ruled out before the parent is asked about the class.
    if (&parent == &target || parent.isSubobject(&target))
        return false;
    return parent.can_insert(target.getMetaClass());
}

bool InsertCommand::CanInsertG3DList(const G3D_Object_List& objects, const G3D_Object& parent,
                                     G3D_Object** refused)
{
    for (long i = objects.getCount() - 1; i >= 0; --i)
    {
        G3D_Object* target = objects.at(i);
        // Null entries are passed over, and an empty list is accepted. The refused pointer is
        // written only on a refusal, so a caller that reads it after success must have set it
        // beforehand.
        if (target && !CanInsertG3DObject(*target, parent))
        {
            if (refused)
                *refused = target;
            return false;
        }
    }
    return true;
}

bool InsertCommand::take_out(GResponder* from)
{
    // An object out of the tree (a dependent its owner keeps) is already
    // out.
    return !from || from->remove(object);
}

bool InsertCommand::put_into(GResponder* into, short index)
{
    return !into || into->at_insert(index, object);
}

bool InsertCommand::execute_command()
{
    // The present place is noted before anything moves, because both the failure path below and
    // Undo put the object back there.
    old_parent = object ? object->get_owner() : nullptr;
    old_index = IndexIn(old_parent, object);
    if (!CanInsert())
        return false;
    // The object leaves first, so new_index counts the children without it. Moving A to index 2 in
    // A, B, C leaves B, C and then gives B, C, A.
    if (!take_out(old_parent))
        return false;
    bool placed = true;
    if (new_parent)
    {
        placed = put_into(new_parent, new_index);
        if (placed && post_insert_enabled)
            placed = post_insert(object, g_cast<G3D_Object>(old_parent), new_parent);
        // The object can sit under the new parent here when the conversion failed after the
        // insertion. It has to leave before it goes back to its old place.
        if (!placed && object->get_owner() == new_parent)
            new_parent->remove(object);
    }
    if (!placed)
    {
        put_into(old_parent, old_index);
        return false;
    }
    return true;
}

bool InsertCommand::Undo()
{
    if (!object)
    {
        GeneralCommand::Undo();
        return false;
    }
    bool result = !new_parent || new_parent->remove(object);
    // old_index was counted with the object in place, so it fits again once the object is out: B
    // at 1 in A, B, C leaves A, C, and inserting at 1 restores the order.
    if (!put_into(old_parent, old_index))
    {
        GeneralCommand::Undo();
        return false;
    }
    if (post_insert_enabled)
        result = post_insert(object, new_parent, g_cast<G3D_Object>(old_parent)) && result;
    return GeneralCommand::Undo() && result;
}

bool InsertCommand::Redo()
{
    bool result = GeneralCommand::Redo();
    if (!object)
        return false;
    // The call stands to the left of the earlier result, so each step is tried even when one
    // before it failed.
    result = take_out(old_parent) && result;
    result = put_into(new_parent, new_index) && result;
    if (post_insert_enabled)
        result = post_insert(object, g_cast<G3D_Object>(old_parent), new_parent) && result;
    return result;
}

bool InsertCommand::post_insert(G3D_Object* target, G3D_Object* from, G3D_Object* to)
{
    if (!target)
        return false;
    // Read from right to left: the old parent's matrix takes a value to the world, the new
    // parent's local matrix takes it on into the new space. With parents that are only shifted, to
    // x 10 and x 4, a position of x 1 is x 11 in the world and becomes x 7.
    const Matrix3D now =
        (to ? to->make_local() : Matrix3D()) * (from ? from->make_global() : Matrix3D());
    G3D_RotScaleTrack& rotation = target->get_rot_scale_track();
    G3D_PositionTrack& position = target->get_position_track();
    // Every key is worked out from the parents' placement at its own frame;
    // the tracks' values are set after all are known.
    std::vector<Matrix3D> rotations(size_t(rotation.getCount()));
    for (long k = 0; k < rotation.getCount(); ++k)
    {
        const long frame = rotation.at(k)->frame;
        Matrix3D m = LocalAt(to, frame) * GlobalAt(from, frame) * rotation.at(k)->value;
        // The product picks up the parents' offsets. A rotation key must not carry them; the
        // position keys take them into account.
        m.set_shift(Vector3D(0, 0, 0));
        rotations[size_t(k)] = m;
    }
    std::vector<Vector3D> positions(size_t(position.getCount()));
    for (long k = 0; k < position.getCount(); ++k)
    {
        const long frame = position.at(k)->frame;
        Vector3D p = position.at(k)->value;
        p *= LocalAt(to, frame) * GlobalAt(from, frame);
        positions[size_t(k)] = p;
    }
    // The placement is converted with the parents' present matrices, not those of a key's frame.
    // The keys are written after it, so the converted values are the last ones the tracks receive
    // here.
    target->set_loc_matr(now * target->get_loc_matr());
    for (long k = 0; k < rotation.getCount(); ++k)
        rotation.at(k)->value = rotations[size_t(k)];
    for (long k = 0; k < position.getCount(); ++k)
        position.at(k)->value = positions[size_t(k)];
    return true;
}

// ---------------------------------------------------------------- RenameCommand

RenameCommand::RenameCommand()
{
    set_mask(kUpdateMask);
}

RenameCommand::RenameCommand(GResponder* target, const GString& label) : RenameCommand()
{
    Set(target, label);
}

RenameCommand::~RenameCommand() = default;

void RenameCommand::Set(GResponder* target, const GString& label)
{
    responder = target;
    new_label = label;
}

bool RenameCommand::execute_command()
{
    if (!responder)
        return false;
    const char* label = responder->get_label();
    // Copied before set_label replaces it. A null label is kept as an empty one, so Undo then sets
    // an empty label.
    old_label = label ? label : "";
    responder->set_label(new_label);
    return true;
}

bool RenameCommand::Undo()
{
    if (responder)
        responder->set_label(old_label);
    // The base class comes first in the expression, so its part of the undo is done even without a
    // target, though the answer is then false.
    return GeneralCommand::Undo() && responder;
}

bool RenameCommand::Redo()
{
    if (responder)
        responder->set_label(new_label);
    return GeneralCommand::Redo() && responder;
}

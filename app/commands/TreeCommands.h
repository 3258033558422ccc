// Undoable changes of the scene tree that need nothing of the selection:
// InsertCommand moves one object under a new parent (or out of the tree)
// keeping its world placement and its animation; RenameCommand changes a
// label.
//
// `InsertCommand` moves one object under a new parent at an index (none: out of the tree) and,
// unless told otherwise, converts its placement and every rotation and position key through the old
// and the new parent's world matrices at the key's own frame, so the object stays where it is in
// the world (rotation keys keep no translation); it owns nothing, and an object that was in no tree
// (a light's target the light keeps) simply has no old parent. `RenameCommand` sets a label and
// always makes a step. The commands that act on selected items sit with the selection commands,
// because they derive from `SelectionCommand` and ask the scene-object items. Ownership: a command
// owns what is out of the scene because of it, and destroys it when the command goes while that is
// so.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GString.h"
#include "scene3d/module/Forward.h"

class GResponder;

class InsertCommand : public GeneralCommand
{
public:
    /// The scene tree, the property editor, the curve tree and every view
    /// port but the whole scene.
    static constexpr unsigned long kUpdateMask = 0x2303D;

    InsertCommand();
    InsertCommand(G3D_Object* object, G3D_Object* parent, int index);
    /// At the sibling's index among the parent's children (-1 without a
    /// parent).
    InsertCommand(G3D_Object* object, G3D_Object* parent, G3D_Object* sibling);
    ~InsertCommand() override;

    virtual void Set(G3D_Object* object, G3D_Object* parent, G3D_Object* sibling);
    virtual void Set(G3D_Object* object, G3D_Object* parent, int index);
    void EnablePostInsert(bool on) { post_insert_enabled = on; }
    /// An object, and either no new parent or one that takes it.
    virtual bool CanInsert();

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    /// False when the parent is the object or lies in its sub-tree, else the
    /// parent's answer for the object's class.
    static bool CanInsertG3DObject(const G3D_Object& object, const G3D_Object& parent);
    /// Checks from the last to the first; the first refused object goes to
    /// `refused` when given.
    static bool CanInsertG3DList(const G3D_Object_List& objects, const G3D_Object& parent,
                                 G3D_Object** refused);

    G3D_Object* get_object() const { return object; }
    GResponder* get_old_parent() const { return old_parent; }
    short get_old_index() const { return old_index; }

    APP_ACTION_FRAME()

protected:
    /// Converts the placement and the keys of the object from parent `from`
    /// to parent `to` (either may be null: the world), so that it stays
    /// where it is in the world at every key.
    virtual bool post_insert(G3D_Object* object, G3D_Object* from, G3D_Object* to);

    G3D_Object* object = nullptr;
    GResponder* old_parent = nullptr;
    short old_index = -1;
    G3D_Object* new_parent = nullptr;
    short new_index = -1;
    bool post_insert_enabled = true;

private:
    bool take_out(GResponder* from);
    bool put_into(GResponder* into, short index);
};

class RenameCommand : public GeneralCommand
{
public:
    /// The scene tree, the property editor and the curve editor; no view
    /// port.
    static constexpr unsigned long kUpdateMask = 0x23000;

    RenameCommand();
    RenameCommand(GResponder* responder, const GString& label);
    ~RenameCommand() override;

    void Set(GResponder* responder, const GString& label);
    /// Keeps the present label and sets the new one; the same label still
    /// makes a step.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    const GString& get_old_label() const { return old_label; }

    APP_ACTION_FRAME()

private:
    GResponder* responder = nullptr;
    GString old_label;
    GString new_label;
};

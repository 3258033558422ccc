// Putting new objects into the scene: CreateObjectCommand inserts an object
// that a subclass makes, that a caller hands over, or a copy of an existing
// one, and selects it after its first execution; it owns the object while
// the insertion is not in effect. CreateCommandRegistrator binds a creation
// command class to an object class, and CreateCommand finds the one of the
// nearest registered class.
//
// Failed, or undone and then dropped, its destructor frees it, unless the object is in a tree
// again. Undo detaches the object's item before the children are undone; redo attaches it again, so
// redo brings back the same object, selected by the recorded `SelectionCommand`. `DoCreate` and
// `DoDuplicate` run the command through `AbstractCommand::Run`: afterwards it belongs to the buffer
// or to the running command, or is gone.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GClassRegistry.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class GMetaClass;

class CreateObjectCommand : public GeneralCommand
{
public:
    enum Mode : long
    {
        Create = 0,
        Duplicate = 1,
    };
    /// The refresh of every view port, the editors and, the first time,
    /// UpdateUI (which selects the object).
    static constexpr unsigned long kUpdateMask = 0x1002303D;
    /// The mask after the first refresh: undo and redo select nothing anew.
    static constexpr unsigned long kLaterMask = 0x2303D;

    CreateObjectCommand();
    /// An object the command made and still owns goes with it.
    ~CreateObjectCommand() override;

    void set_object(G3D_Object* target) { object = target; }
    G3D_Object* get_object() const { return object; }
    void set_parent_object(G3D_Object* target) { parent = target; }
    G3D_Object* get_parent_object() const { return parent; }
    void EnablePostInsert(bool on) { post_insert = on; }
    void set_arrange_viewports(bool on) { arrange_viewports = on; }
    long get_mode() const { return mode; }

    /// Creates (null arguments keep what was set) and runs the command;
    /// afterwards the command belongs to the undo buffer, its parent
    /// command, or is gone: do not touch it.
    bool DoCreate(G3D_Object* target, G3D_Object* under);
    /// Copies the source under its own parent; as DoCreate afterwards.
    bool DoDuplicate(G3D_Object* source);

    bool execute_command() override;
    /// Detaches the object, then undoes the children (look-at, selection,
    /// insertion).
    bool Undo() override;
    bool Redo() override;
    /// Selects the object, frames it when asked; once.
    bool UpdateUI() override;

    APP_ACTION_FRAME()

protected:
    /// Makes the object and sets it; the base only tells whether one is set.
    virtual bool create_object();
    /// The object becomes its persistent copy with a label no object of the
    /// scene carries.
    virtual bool duplicate_object();

    G3D_Object* object = nullptr;
    G3D_Object* parent;
    long mode = Create;
    bool arrange_viewports = false;
    bool post_insert = true;

private:
    /// The source of a duplication, never the command's.
    G3D_Object* source = nullptr;
    /// Whether the object inserted still lives.
    GPointer life;
};

/// Inserts an object that exists already, the way of a creation.
class InsertObjectInSceneCommand : public CreateObjectCommand
{
public:
    InsertObjectInSceneCommand();
    explicit InsertObjectInSceneCommand(G3D_Object* target);
    ~InsertObjectInSceneCommand() override;

    APP_ACTION_FRAME()

protected:
    bool create_object() override;
};

/// The lookups of the creation command registered for an object class.
class CreateCommand : public GObject
{
public:
    /// The command class of the class or of its nearest registered base;
    /// null for none.
    static const GMetaClass* SelectCreateCommandFor(const GMetaClass* object_class);
    /// A new command of that class, owned by the caller; null for none.
    static CreateObjectCommand* GetCreateCommandFor(const GMetaClass* object_class);
    static CreateObjectCommand* GetCreateCommandFor(const GObject* object);

    /// The registry of the creation commands by object class.
    static GClassRegistry& Registrations();

    G_DECLARE_META()
};

/// A static object of the library or plug-in that defines the command
/// class (first) binds it to an object class and to every class derived
/// from it that has no binding nearer in its chain; a binding of no command
/// hides the base's. Going, it removes the binding it made; one another
/// registrator put in its place stays.
using CreateCommandRegistrator = GClassRegistrator<&CreateCommand::Registrations>;
extern template class GClassRegistrator<&CreateCommand::Registrations>;

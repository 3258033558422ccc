// Undoable commands that put a part (the property) into an owner (the
// object) or take it out again: shaders into shader trees, filters into a
// filter list, areas and contents, behaviours and external modifiers onto
// objects, scene-wide shaders, materials of texture contents. Each command
// holds both by weak reference and owns the property whenever it lies
// outside its object, so a removed part lives as long as the command waits
// in the undo buffer and is destroyed with it.
//
// `AddRemoveObjectPlaceCommand` puts a sample into an `ObjectSetContents`: it registers the place
// with the seedling cache and loads the sample (a place that gives none is refused and its
// registration dropped), appends a copy of the place and the sample's box at the same index, marks
// the set changed and dirty and rebuilds what the samples share for the first sample; a remove
// keeps a clone of the place, lets the sample go in the cache and frees the set's place and box,
// rebuilding the common items while samples remain. The command's property is always the place it
// made last, so the set's own place is never the command's; its only refresh asks the property
// editors that show the set for a later refresh of their subtrees
// (`CommandRefreshTarget::refresh_subtrees_of`). The contents command detaches an object set from
// the scene before taking it out of its area and attaches it as it goes back, so its samples leave
// the cache with it.
//
// A layer shader's `AddRemoveShaderCommand` takes the texture's material (made when there is none)
// and the dragged shader, the other commands the contents and the place. New contents that could
// not take their object are freed, never added. Every contents added, removed or replaced is one
// undo step (a replacement one compound step). The list.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "scene3d/module/Forward.h"

#include "base/GObject.h"

class GBehaviour;
class GBox;
class GObjectPlace;

class AddRemovePropertyCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask =
        PropertiesReset | SceneTreeSelection | LandscapePainter | CurveEditorTree;
    /// What an add or remove answers when it could not be done.
    static constexpr int kFailed = -1;

    /// `add`: doing the command adds the property, else removes it.
    explicit AddRemovePropertyCommand(bool add = true);
    /// Condemns the property when it lies outside its object.
    ~AddRemovePropertyCommand() override;

    void set_object(GObject* object) { object_ref = object; }
    void set_property(GObject* property) { property_ref = property; }
    GObject* get_object() const { return object_ref.get(); }
    GObject* get_property() const { return property_ref.get(); }
    bool is_add() const { return add; }
    /// Whether the property lies in its object.
    bool is_in_place() const { return in_place; }
    long get_last_result() const { return last_result; }

    /// Both references must hold. The operation is skipped when the
    /// property already lies where doing puts it, so that a redo after an
    /// undo that failed never inserts twice.
    bool execute_command() override;
    /// Reports success whenever both references hold, even when the object
    /// refused (the property then stays where it is).
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// The object as a collection: inserts the property; the count minus 1.
    virtual int add_property();
    /// Takes the property out without deleting it; the count left. Fails
    /// for a property the collection does not hold.
    virtual int remove_property();
    /// Moves the property to where `adding` says; flips the in-place flag
    /// on success.
    bool Move(bool adding);

    bool add;
    bool in_place;
    GPointer object_ref;
    GPointer property_ref;
    long last_result = kFailed;
};

/// A shader into the children of a shader.
class AddRemoveShaderCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveShaderCommand(bool add = true);
    ~AddRemoveShaderCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// A material into a materials table (a collection of shaders).
class ChangeMaterialsTableCommand : public AddRemovePropertyCommand
{
public:
    explicit ChangeMaterialsTableCommand(bool add = true);
    ~ChangeMaterialsTableCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// An area into an area collection.
class AddRemoveAreaCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveAreaCommand(bool add = true);
    ~AddRemoveAreaCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// An external modifier onto a scene object.
class AddExternalModifierCommand : public AddRemovePropertyCommand
{
public:
    explicit AddExternalModifierCommand(bool add = true);
    ~AddExternalModifierCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    /// Only from the object that owns the modifier.
    int remove_property() override;
};

/// A scene-wide shader: the object is the list it went into, set by the
/// command itself once it ran.
class AddRemoveGlobalShaderCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveGlobalShaderCommand(bool add = true);
    ~AddRemoveGlobalShaderCommand() override;
    /// Needs only the property; afterwards the object is the scene's
    /// post-process list (none while there is none).
    bool execute_command() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// A rendering filter into a filter list; its A-buffer element enters the
/// atmosphere with it and leaves with it.
class AddRemoveFilterCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveFilterCommand(bool add = true);
    ~AddRemoveFilterCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// Contents into an area, with the area's call-backs 6 and 8. Object sets
/// hook into the scene as they go in and out of it as they leave.
class AddRemoveContentsCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveContentsCommand(bool add = true);
    ~AddRemoveContentsCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};

/// A behaviour onto a responder. It gets the next number of its class on
/// the object, and a mesh modifier the priority before all others there.
class AddRemoveBehaviourCommand : public AddRemovePropertyCommand
{
public:
    static constexpr unsigned long kUpdateMask = AddRemovePropertyCommand::kUpdateMask |
                                                 AllViewports | MainBackBuffer | ContextBackBuffer |
                                                 MainLayer | ContextLayer;

    explicit AddRemoveBehaviourCommand(bool add = true);
    ~AddRemoveBehaviourCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    /// A terrain rebuilds its skin afterwards.
    int remove_property() override;
};

/// A place of a sample object into an object set. An add loads the sample
/// through the object cache and puts a copy of the place with the sample's
/// box into the set's lists; a remove takes them out and keeps a clone.
/// The command's property is always the place it made last, so the set's
/// own place is never the command's.
class AddRemoveObjectPlaceCommand : public AddRemovePropertyCommand
{
public:
    static constexpr unsigned long kUpdateMask = OwnUpdateUI;
    explicit AddRemoveObjectPlaceCommand(bool add = true);
    ~AddRemoveObjectPlaceCommand() override;
    /// Asks the editors that show the set to refresh their subtrees
    /// later, then clears the mask: that is the command's only refresh.
    bool UpdateUI() override;
    APP_ACTION_FRAME()

protected:
    /// The place's index in the set; fails when the sample cannot be
    /// loaded (nothing then changes).
    int add_property() override;
    /// The places left; fails for a place the set does not hold.
    int remove_property() override;

private:
    GBox* box = nullptr; ///< the box made by the last add (the set's)
};

/// The material of texture contents. The material an add replaces waits
/// in the command and comes back with the undo; only the contents' own
/// material is removed, so no material is lost.
class AddRemoveMaterialCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveMaterialCommand(bool add = true);
    /// Also destroys the replaced material while the new one is in.
    ~AddRemoveMaterialCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;

private:
    Shader* kept = nullptr; ///< the material the add replaced
};

/// Replaces the material of texture contents by the shader an object place
/// gives; the material replaced waits in the command. Whichever of the two
/// lies outside the contents belongs to the command.
class SetShadersCollectionCommand : public AddRemovePropertyCommand
{
public:
    explicit SetShadersCollectionCommand(bool add = true);
    ~SetShadersCollectionCommand() override;
    APP_ACTION_FRAME()

protected:
    /// Reads the place's shader once; redo puts the same shader back.
    int add_property() override;
    int remove_property() override;

private:
    Shader* kept = nullptr;   ///< the material the add replaced
    Shader* placed = nullptr; ///< the place's shader
};

/*
 * Moves a property into or out of an object, as undoable commands. Execute, undo and redo come
 * down to add_property or remove_property, overridden per kind of owner. A flag that tells which
 * side the property lies on decides both whether there is work to do and what the command must
 * destroy in the end; it changes only after a move that succeeded. The overrides cast what they
 * use first and answer kFailed on a mismatch, before they change the owner.
 */
#include "app/commands/PropertyCommands.h"

#include "app/commands/CommandRefresh.h"

#include "base/GObjectPlace.h"
#include "gui/responders/GBehaviour.h"
#include "gui/responders/GResponder.h"
#include "render/GRenderingFilter.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cstdint>

APP_ACTION_IMPLEMENT(AddRemovePropertyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(AddRemoveShaderCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(ChangeMaterialsTableCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveAreaCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddExternalModifierCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveGlobalShaderCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveFilterCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveContentsCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveBehaviourCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveObjectPlaceCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(AddRemoveMaterialCommand, AddRemovePropertyCommand)
// Not one of the family to those who ask: the material editor refreshes
// its map only after commands of the family.
APP_ACTION_IMPLEMENT(SetShadersCollectionCommand, GeneralCommand)

namespace
{
/// The object as a collection: inserts; the count minus 1.
int InsertInto(GCollection* collection, GObject* property)
{
    // A failed g_cast in the caller arrives here as null, so an object of the wrong type ends as
    // kFailed.
    if (!collection || !property)
        return AddRemovePropertyCommand::kFailed;
    collection->insert(property);
    // Looks again after the insert: if the collection did not take the property, the move must
    // count as failed, or the command would give up ownership of something its object does not
    // hold.
    if (!collection->contains(property))
        return AddRemovePropertyCommand::kFailed;
    // Into a collection of 3 the result is 3, the index of an appended item.
    return int(collection->getCount() - 1);
}

/// Takes the property out without deleting it; the count left.
int RemoveFrom(GCollection* collection, GObject* property)
{
    // A property the collection does not hold is refused, so a removal cannot flip the in-place
    // flag for something that lies elsewhere.
    if (!collection || !property || !collection->contains(property))
        return AddRemovePropertyCommand::kFailed;
    collection->remove(property);
    return int(collection->getCount());
}

} // namespace

// --- the family ---------------------------------------------------------------------

AddRemovePropertyCommand::AddRemovePropertyCommand(bool add) : add(add), in_place(!add)
{
    // The in-place flag starts as the opposite of add: a command that adds begins with the
    // property outside, one that removes begins with it inside.
    set_mask(kUpdateMask);
}

AddRemovePropertyCommand::~AddRemovePropertyCommand()
{
    // A property in place belongs to its object and must outlive the command.
    if (in_place)
        return;
    if (GObject* property = property_ref.get())
    {
        property_ref.reset();
        property->condemn();
    }
}

// Doing and undoing differ only in `adding`. With add = true, execute takes in_place from false to
// true, undo takes it back to false and redo to true again.
bool AddRemovePropertyCommand::Move(bool adding)
{
    if (!object_ref.get() || !property_ref.get())
        return false;
    if (in_place == adding)
        return true; // already there
    const int result = adding ? add_property() : remove_property();
    // Stored before the check, so a refused move leaves kFailed here and not the result of the
    // move before it.
    last_result = result;
    if (result == kFailed)
        return false;
    in_place = adding;
    return true;
}

bool AddRemovePropertyCommand::execute_command()
{
    return Move(add);
}

bool AddRemovePropertyCommand::Redo()
{
    return Move(add);
}

bool AddRemovePropertyCommand::Undo()
{
    if (!object_ref.get() || !property_ref.get())
        return false;
    // A refusal shows only in last_result and in the unchanged in_place. Since the property then
    // still lies where redo wants it, the following redo succeeds without doing anything.
    Move(!add);
    return true;
}

int AddRemovePropertyCommand::add_property()
{
    // The general case: an object that is a GCollection takes the property whatever its class;
    // overrides narrow this.
    return InsertInto(g_cast<GCollection>(object_ref.get()), property_ref.get());
}

int AddRemovePropertyCommand::remove_property()
{
    return RemoveFrom(g_cast<GCollection>(object_ref.get()), property_ref.get());
}

// --- shaders, materials tables, areas -------------------------------------------------

AddRemoveShaderCommand::AddRemoveShaderCommand(bool add) : AddRemovePropertyCommand(add) {}
AddRemoveShaderCommand::~AddRemoveShaderCommand() = default;

int AddRemoveShaderCommand::add_property()
{
    // The property's type needs its own check, because InsertInto takes any GObject.
    if (!g_cast<Shader>(property_ref.get()))
        return kFailed;
    return InsertInto(g_cast<Shader>(object_ref.get()), property_ref.get());
}

int AddRemoveShaderCommand::remove_property()
{
    if (!g_cast<Shader>(property_ref.get()))
        return kFailed;
    return RemoveFrom(g_cast<Shader>(object_ref.get()), property_ref.get());
}

ChangeMaterialsTableCommand::ChangeMaterialsTableCommand(bool add) : AddRemovePropertyCommand(add)
{
}
ChangeMaterialsTableCommand::~ChangeMaterialsTableCommand() = default;

int ChangeMaterialsTableCommand::add_property()
{
    // Only the property is narrowed to a Shader; the object may still be any GCollection, as in
    // the base.
    if (!g_cast<Shader>(property_ref.get()))
        return kFailed;
    return AddRemovePropertyCommand::add_property();
}

int ChangeMaterialsTableCommand::remove_property()
{
    if (!g_cast<Shader>(property_ref.get()))
        return kFailed;
    return AddRemovePropertyCommand::remove_property();
}

AddRemoveAreaCommand::AddRemoveAreaCommand(bool add) : AddRemovePropertyCommand(add) {}
AddRemoveAreaCommand::~AddRemoveAreaCommand() = default;

int AddRemoveAreaCommand::add_property()
{
    if (!g_cast<Area>(property_ref.get()))
        return kFailed;
    // Another kind of collection casts to null here and fails in InsertInto.
    return InsertInto(g_cast<AreaCollection>(object_ref.get()), property_ref.get());
}

int AddRemoveAreaCommand::remove_property()
{
    if (!g_cast<Area>(property_ref.get()))
        return kFailed;
    return RemoveFrom(g_cast<AreaCollection>(object_ref.get()), property_ref.get());
}

// --- external modifiers ---------------------------------------------------------------

AddExternalModifierCommand::AddExternalModifierCommand(bool add) : AddRemovePropertyCommand(add) {}
AddExternalModifierCommand::~AddExternalModifierCommand() = default;

int AddExternalModifierCommand::add_property()
{
    auto* object = g_cast<G3D_Object>(object_ref.get());
    auto* modifier = g_cast<ExternalObjectModifier>(property_ref.get());
    if (!object || !modifier)
        return kFailed;
    // No result of attach_modifier is tested, so the type checks above are the only way this can
    // fail.
    object->attach_modifier(modifier);
    return int(object->get_modifiers().getCount() - 1);
}

int AddExternalModifierCommand::remove_property()
{
    auto* object = g_cast<G3D_Object>(object_ref.get());
    auto* modifier = g_cast<ExternalObjectModifier>(property_ref.get());
    // Owner and list must both agree before anything is touched, so a modifier that has meanwhile
    // gone to another object is left alone.
    if (!object || !modifier || modifier->get_owner() != object ||
        !object->get_modifiers().contains(modifier))
        return kFailed;
    // Runs while the list still holds the modifier; its entry is taken out afterwards.
    modifier->attach_to_object(object, 0);
    object->get_modifiers().remove(modifier);
    return int(object->get_modifiers().getCount());
}

// --- scene-wide shaders ---------------------------------------------------------------

AddRemoveGlobalShaderCommand::AddRemoveGlobalShaderCommand(bool add) : AddRemovePropertyCommand(add)
{
}
AddRemoveGlobalShaderCommand::~AddRemoveGlobalShaderCommand() = default;

// Repeats the steps of Move without its check for an object, because the list is filled in only at
// the end of this run. Undo and redo then go through Move with the object set here.
bool AddRemoveGlobalShaderCommand::execute_command()
{
    if (!property_ref.get())
        return false;
    if (in_place == add)
        return true;
    const int result = add ? add_property() : remove_property();
    last_result = result;
    if (result == kFailed)
        return false;
    in_place = add;
    // Read after the change, so that a list which exists only since the insert is found too. While
    // this reference is empty, undo and redo fail.
    object_ref = Shader::GetPostprocessShaders();
    return true;
}

int AddRemoveGlobalShaderCommand::add_property()
{
    auto* shader = g_cast<Shader>(property_ref.get());
    // A shader already in the list is refused, so one command cannot put it in twice and take it
    // out once.
    if (!shader || Shader::IsGlobalShader(shader))
        return kFailed;
    return int(Shader::InsertGlobalShader(shader));
}

int AddRemoveGlobalShaderCommand::remove_property()
{
    auto* shader = g_cast<Shader>(property_ref.get());
    // Fetched before the removal, both to check that there is a list and to ask it for the count
    // left.
    Shader* list = Shader::GetPostprocessShaders();
    if (!shader || !list || !Shader::IsGlobalShader(shader))
        return kFailed;
    Shader::RemoveGlobalShader(shader);
    return int(list->getCount());
}

// --- rendering filters ----------------------------------------------------------------

AddRemoveFilterCommand::AddRemoveFilterCommand(bool add) : AddRemovePropertyCommand(add) {}
AddRemoveFilterCommand::~AddRemoveFilterCommand() = default;

int AddRemoveFilterCommand::add_property()
{
    auto* filter = g_cast<GRenderingFilter>(property_ref.get());
    if (!filter)
        return kFailed;
    const int result = InsertInto(g_cast<GRenderingFilterList>(object_ref.get()), filter);
    // The filter's element follows only when the list took the filter. The removal does the same
    // in reverse, so list and element stay in step when either is refused.
    if (result != kFailed)
        filter->InsertShadik();
    return result;
}

int AddRemoveFilterCommand::remove_property()
{
    auto* filter = g_cast<GRenderingFilter>(property_ref.get());
    if (!filter)
        return kFailed;
    const int result = RemoveFrom(g_cast<GRenderingFilterList>(object_ref.get()), filter);
    if (result != kFailed)
        filter->RemoveShadik();
    return result;
}

// --- area contents --------------------------------------------------------------------

AddRemoveContentsCommand::AddRemoveContentsCommand(bool add) : AddRemovePropertyCommand(add) {}
AddRemoveContentsCommand::~AddRemoveContentsCommand() = default;

int AddRemoveContentsCommand::add_property()
{
    auto* area = g_cast<Area>(object_ref.get());
    auto* contents = g_cast<Contents>(property_ref.get());
    // Contents the area already holds are refused before the attach, so nothing has to be rolled
    // back.
    if (!area || !contents || !area->get_contents_list() ||
        area->get_contents_list()->contains(contents))
        return kFailed;
    // An object set is attached before the area takes it, so it is already hooked in when the
    // call-back runs.
    if (auto* set = g_cast<ObjectSetContents>(contents))
        set->attach();
    area->add_contents(contents); // call-back 6
    return int(area->get_contents_count() - 1);
}

int AddRemoveContentsCommand::remove_property()
{
    auto* area = g_cast<Area>(object_ref.get());
    auto* contents = g_cast<Contents>(property_ref.get());
    if (!area || !contents || !area->get_contents_list())
        return kFailed;
    // Serves as the argument of remove_contents, and a negative index rejects contents of another
    // area before an object set is detached.
    const long i = area->get_contents_list()->indexOf(contents);
    if (i < 0)
        return kFailed;
    if (auto* set = g_cast<ObjectSetContents>(contents))
        set->detach();
    area->remove_contents(int(i)); // call-back 8
    return int(area->get_contents_count());
}

// --- behaviours -----------------------------------------------------------------------

AddRemoveBehaviourCommand::AddRemoveBehaviourCommand(bool add) : AddRemovePropertyCommand(add)
{
    // Names the constant of this class, which hides the one of the base; the base constructor has
    // already set its own mask, and this replaces it.
    set_mask(kUpdateMask);
}
AddRemoveBehaviourCommand::~AddRemoveBehaviourCommand() = default;

int AddRemoveBehaviourCommand::add_property()
{
    auto* object = g_cast<GResponder>(object_ref.get());
    auto* behaviour = g_cast<GBehaviour>(property_ref.get());
    // A behaviour with an owner is refused, even when that owner is this very object.
    if (!object || !behaviour || behaviour->get_owner())
        return kFailed;
    // The number after the highest of the class on the object; the
    // priority before the lowest of its mesh modifiers.
    int32_t highest = 0;
    double lowest = 0.0;
    bool anyModifier = false;
    for (GBehaviour* b = object->get_behaviours(); b; b = b->get_next())
    {
        if (const auto* modifier = g_cast<MeshModifierBehaviour>(b))
        {
            const double priority = modifier->get_priority();
            // The first modifier found sets the value and later ones can only lower it. Taking the
            // minimum from 0.0 would ignore priorities that are all positive. With 5.0 and 3.0
            // present the new modifier gets 2.0; with none present it gets -1.0.
            lowest = anyModifier ? std::min(lowest, priority) : priority;
            anyModifier = true;
        }
        if (b->getMetaClass() == behaviour->getMetaClass())
            highest = std::max(highest, int32_t(b->get_value()));
    }
    // With 1 and 4 in use for the class the new number is 5, as gaps are not filled; with none in
    // use it is 1. A redo works this out again, so the number can differ from the one before the
    // undo.
    behaviour->set_value(uint32_t(highest + 1));
    if (auto* modifier = g_cast<MeshModifierBehaviour>(behaviour))
        modifier->set_priority(lowest - 1.0);
    // Comes last, so the behaviour enters the object with its number and priority set and the loop
    // above cannot meet it.
    object->attach_behaviour(behaviour);
    return 0;
}

int AddRemoveBehaviourCommand::remove_property()
{
    auto* object = g_cast<GResponder>(object_ref.get());
    auto* behaviour = g_cast<GBehaviour>(property_ref.get());
    if (!object || !behaviour || behaviour->get_owner() != object)
        return kFailed;
    object->detach_behaviour(behaviour);
    // After the detach, so the skin is rebuilt without the behaviour.
    if (auto* terrain = g_cast<ZMatrix>(object))
        terrain->rebuild_skin();
    return 0;
}

// --- object places --------------------------------------------------------------------

AddRemoveObjectPlaceCommand::AddRemoveObjectPlaceCommand(bool add) : AddRemovePropertyCommand(add)
{
    set_mask(kUpdateMask);
}
AddRemoveObjectPlaceCommand::~AddRemoveObjectPlaceCommand() = default;

bool AddRemoveObjectPlaceCommand::UpdateUI()
{
    // Without such a target there is nothing to refresh, and the command still reports success.
    if (CommandRefreshTarget* editors = CommandRefresh::Get(CommandRefresh::PropertiesEditor))
        editors->refresh_subtrees_of(object_ref.get());
    // A later add or remove sets the mask again, so undo and redo get their own refresh.
    set_mask(0);
    return true;
}

int AddRemoveObjectPlaceCommand::add_property()
{
    auto* set = g_cast<ObjectSetContents>(object_ref.get());
    auto* place = g_cast<GObjectPlace>(property_ref.get());
    if (!set || !place || !set->get_locations() || !set->get_boxes())
        return kFailed;
    ObjectSeedling::Cache.registrate(*place, set);
    G3D_Object* sample = ObjectSeedling::Cache.get(*place, set, true);
    if (!sample)
    {
        // The registration goes with the refused place.
        ObjectSeedling::Cache.free_object_at(*place, set);
        return kFailed;
    }
    // Copied from the sample, so the set's box does not depend on the sample staying loaded. The
    // lists of places and boxes run in parallel, so both inserts below belong together.
    box = new GBox(sample->bounding_box());
    auto* copy = new GObjectPlace(*place);
    // The place outside the set was the command's; the copy is the set's.
    property_ref = copy;
    // Only after the copy has been made from it and the reference has moved on to the copy.
    place->condemn();
    set->get_locations()->insert(copy);
    set->get_boxes()->insert(box);
    set->set_parameters(); // the changed flag; the garden grows again
    set_mask(kUpdateMask);
    const int count = set->nSamples();
    // A count of 1 means the set had no sample before, so the shared items do not exist yet.
    if (count == 1)
        set->create_common_items();
    return count - 1;
}

int AddRemoveObjectPlaceCommand::remove_property()
{
    auto* set = g_cast<ObjectSetContents>(object_ref.get());
    auto* place = g_cast<GObjectPlace>(property_ref.get());
    LocationsList* places = set ? set->get_locations() : nullptr;
    BoxesList* boxes = set ? set->get_boxes() : nullptr;
    if (!place || !places || !boxes)
        return kFailed;
    // The box is found by the same index, so it must be looked up before the place leaves its
    // list.
    const long i = places->indexOf(place);
    if (i < 0)
        return kFailed;
    // The set's place goes; the clone outside it is the command's.
    property_ref = static_cast<GObjectPlace*>(place->clone(true));
    // Needs the place, so it comes before the list frees it.
    ObjectSeedling::Cache.free_object_at(*place, set);
    places->free(place);
    if (i < boxes->getCount())
    {
        // Compared before the box is freed, so the command does not keep a dangling pointer.
        if (boxes->at(i) == box)
            box = nullptr;
        boxes->at_free(i);
    }
    set->set_parameters();
    set_mask(kUpdateMask);
    const int count = set->nSamples();
    // With no sample left there is nothing to build the common items from.
    if (count > 0)
        set->create_common_items();
    return count;
}

// --- materials of texture contents ----------------------------------------------------

AddRemoveMaterialCommand::AddRemoveMaterialCommand(bool add) : AddRemovePropertyCommand(add) {}

AddRemoveMaterialCommand::~AddRemoveMaterialCommand()
{
    // Runs before the base destructor, which takes the opposite case: after an undo kept is null
    // and the new material, now outside, is condemned there.
    if (in_place && kept)
        GStreamable::destroy(kept);
}

int AddRemoveMaterialCommand::add_property()
{
    auto* contents = g_cast<TextureContents>(object_ref.get());
    auto* material = g_cast<Shader>(property_ref.get());
    // Adding the material already in use is refused. Otherwise kept and the property would be one
    // pointer, and the destructor would destroy a material the contents still use.
    if (!contents || !material || contents->get_material() == material)
        return kFailed;
    kept = contents->get_material();
    contents->set_material(material);
    return 0;
}

int AddRemoveMaterialCommand::remove_property()
{
    auto* contents = g_cast<TextureContents>(object_ref.get());
    auto* material = g_cast<Shader>(property_ref.get());
    // If another material has come in meanwhile, putting kept back would lose it, so the removal
    // is refused.
    if (!contents || !material || contents->get_material() != material)
        return kFailed;
    // If the contents had no material before, kept is null and null is set back.
    contents->set_material(kept);
    kept = nullptr;
    return 0;
}

SetShadersCollectionCommand::SetShadersCollectionCommand(bool add) : AddRemovePropertyCommand(add)
{
}

SetShadersCollectionCommand::~SetShadersCollectionCommand()
{
    // The one outside the contents is the command's.
    Shader* outside = in_place ? kept : placed;
    // Null when there was no earlier material, or when the place has not given a shader yet.
    if (outside)
        GStreamable::destroy(outside);
}

int SetShadersCollectionCommand::add_property()
{
    auto* contents = g_cast<TextureContents>(object_ref.get());
    auto* place = g_cast<GObjectPlace>(property_ref.get());
    if (!contents || !place)
        return kFailed;
    if (!placed)
    {
        GObject* read = place->get(false);
        placed = g_cast<Shader>(read);
        if (!placed)
        {
            // What the place gave is not a shader, so it is freed in the way its type needs. A
            // null result reaches the delete, which ignores it. As placed stays null, a later try
            // reads the place again.
            if (auto* streamable = g_cast<GStreamable>(read))
                GStreamable::destroy(streamable);
            else
                delete read;
            return kFailed;
        }
    }
    kept = contents->get_material();
    contents->set_material(placed);
    return 0;
}

int SetShadersCollectionCommand::remove_property()
{
    auto* contents = g_cast<TextureContents>(object_ref.get());
    // Takes out only the shader this command put in; with another material in the contents it
    // refuses and leaves kept as it is.
    if (!contents || !placed || contents->get_material() != placed)
        return kFailed;
    contents->set_material(kept);
    kept = nullptr;
    return 0;
}

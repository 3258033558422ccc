/*
 * Undoable edits of lights, their shadows and their targeting. Parameters are set first, then
 * execute_command, Undo and Redo move shadows between a light's collection and the command, or
 * flip a setting. The shadow pointers are raw, so ownership follows the done state: the
 * destructors of the insert and delete commands read isDone to decide whether the shadow is theirs
 * to destroy.
 */
#include "app/commands/LightCommands.h"

#include "scene3d/actions/ContextManager.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/Projector_Manager.h"

APP_ACTION_IMPLEMENT(InsShadMapCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(DelShadMapCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(SwitchLightTypeCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(SwitchTargetingCommand, GeneralCommand)

namespace
{
/// The view ports' main and context layers, as after a change of a light.
constexpr unsigned long kLightRedrawMask = 0x30;

void RedrawAll()
{
    if (ContextManager* contexts = ContextManager::Get())
        contexts->MaskRedrawAll(kLightRedrawMask, false);
}

/// Destroys what `destination` holds, then moves the live shadows of
/// `source` into it, from the last to the first.
void Move(ShadowsCollection& destination, ShadowsCollection& source)
{
    destination.clear();
    source.remove_deleted_shadows();
    // Detaching shrinks the source, so the loop runs from the end and the indices still to come
    // stay valid. Each shadow leaves one collection before it enters the other, so the two never
    // hold it together.
    for (long i = source.getCount() - 1; i >= 0; --i)
    {
        ShadowMaskCommon* shadow = source.at(i);
        source.detach(shadow);
        destination.insert(shadow);
    }
}
} // namespace

// ------------------------------------------------------------ insert map

void (*InsShadMapCommand::ShowNext)(GObject&) = nullptr;

InsShadMapCommand::InsShadMapCommand()
{
    // The mask 0x23000 is 0x20000, 0x2000 and 0x1000: the curve editor's tree, the property
    // editor's reset and the scene tree.
    set_mask(kUpdateMask);
}

InsShadMapCommand::~InsShadMapCommand()
{
    // Not added: the map is the command's.
    if (!isDone())
        GStreamable::destroy(shadow_map);
}

void InsShadMapCommand::set_params(GEditorHandler*, LightSource* light, bool perspective)
{
    // Once the command is done the map belongs to the light's collection, so it must not be
    // destroyed and replaced here. Before that, a second call drops the map made by the first.
    if (!light || isDone())
        return;
    GStreamable::destroy(shadow_map);
    shadow_map = new ShadowMap(light, perspective);
    shadows = &light->get_shadows();
    if (ShowNext)
        ShowNext(*shadow_map);
}

bool InsShadMapCommand::execute_command()
{
    if (!shadow_map || !shadows)
        return false;
    shadows->insert(shadow_map);
    return true;
}

bool InsShadMapCommand::Undo()
{
    // Detaching hands the map back to the command, which keeps it for Redo or destroys it with
    // itself.
    if (shadows && shadow_map)
        shadows->detach(shadow_map);
    return undo_child();
}

bool InsShadMapCommand::Redo()
{
    if (shadows && shadow_map)
        shadows->insert(shadow_map);
    return redo_child();
}

// ------------------------------------------------------------ delete map

DelShadMapCommand::DelShadMapCommand()
{
    set_mask(kUpdateMask);
}

DelShadMapCommand::~DelShadMapCommand()
{
    // Removed: the map is the command's.
    if (isDone())
        GStreamable::destroy(shadow);
}

void DelShadMapCommand::set_params(ShadowsCollection* collection, ShadowMaskCommon* mask)
{
    long index = 0;
    const bool held = collection && mask && collection->search(mask, index);
    // The two pointers are set or cleared together, so the other methods need to test only the
    // shadow before they use the collection.
    shadows = held ? collection : nullptr;
    shadow = held ? mask : nullptr;
}

bool DelShadMapCommand::execute_command()
{
    return shadow && shadows->detach(shadow);
}

bool DelShadMapCommand::Undo()
{
    if (!shadow)
        return false;
    // The collection owns the shadow again from here on, and the destructor leaves it alone once
    // the command is no longer done.
    shadows->insert(shadow);
    return undo_child();
}

bool DelShadMapCommand::Redo()
{
    if (!shadow)
        return false;
    shadows->detach(shadow);
    return redo_child();
}

// ------------------------------------------------------------ light type

SwitchLightTypeCommand::SwitchLightTypeCommand()
    : parked_old_shadows(std::make_unique<ShadowsCollection>()),
      parked_new_shadows(std::make_unique<ShadowsCollection>())
{
    set_mask(kUpdateMask);
}

SwitchLightTypeCommand::~SwitchLightTypeCommand() = default;

void SwitchLightTypeCommand::Set(UniformLightSource3D* source, int type)
{
    light = source;
    new_type = type;
    // The old type is read now, so Set must run before anything changes the light's type; Undo
    // returns to this value.
    old_type = source ? int(source->getLightType()) : 0;
}

bool SwitchLightTypeCommand::switch_to(int type, ShadowsCollection& park,
                                       ShadowsCollection* restore)
{
    if (!light)
        return false;
    // The order matters: the shadows are parked before the type changes, and the restored ones go
    // in after it, when Move first destroys those the light holds by then. Move also empties the
    // park first, so anything left there is lost.
    Move(park, light->get_shadows());
    light->setLightType(UniformLightSource3D::LightType(type));
    if (restore)
        Move(light->get_shadows(), *restore);
    RedrawAll();
    return true;
}

bool SwitchLightTypeCommand::execute_command()
{
    return switch_to(new_type, *parked_old_shadows, nullptr);
}

bool SwitchLightTypeCommand::Undo()
{
    // Going from type 0 to 2, the do parks the shadows of 0 in the old collection. Undo parks
    // those of 2 in the new one and returns those of 0; Redo swaps them back, so each set survives
    // any number of rounds. Without a light the children are not undone.
    return switch_to(old_type, *parked_new_shadows, parked_old_shadows.get()) && undo_child();
}

bool SwitchLightTypeCommand::Redo()
{
    return switch_to(new_type, *parked_old_shadows, parked_new_shadows.get()) && redo_child();
}

// ------------------------------------------------------------- targeting

SwitchTargetingCommand::SwitchTargetingCommand()
{
    // The mask 0x23030 adds the main and context layers (0x10 and 0x20) to the bits of the other
    // light commands.
    set_mask(kUpdateMask);
}

SwitchTargetingCommand::~SwitchTargetingCommand() = default;

void SwitchTargetingCommand::Set(Projector_Manager* target_manager, bool target_on)
{
    manager = target_manager;
    targeted = target_on;
}

bool SwitchTargetingCommand::execute_command()
{
    if (!manager)
        return false;
    manager->set_targeted(targeted);
    return true;
}

bool SwitchTargetingCommand::Undo()
{
    if (!manager)
        return false;
    // Undo sets the opposite of the requested state and not a remembered one, so it is right only
    // if the command really changed the state.
    manager->set_targeted(!targeted);
    RedrawAll();
    return true;
}

bool SwitchTargetingCommand::Redo()
{
    if (!manager)
        return false;
    manager->set_targeted(targeted);
    RedrawAll();
    return redo_child();
}

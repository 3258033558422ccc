// The shadow-map and light commands: adding and removing a light's shadow
// maps, switching its type with the shadows of each type kept for undo, and
// switching a camera's or light's targeting. Each owns what is out of the
// scene because of it.
//
// The light commands (`app/commands/LightCommands.h`): `InsShadMapCommand` owns its new map while
// it is not in the light's collection (the property editor installs `ShowNext` to show it next),
// `DelShadMapCommand` owns the deleted shadow while the deletion holds, `SwitchLightTypeCommand`
// parks each type's shadows in its two collections and gives them back on undo and redo (the
// shadows the light makes for a type are replaced by the parked ones), `SwitchTargetingCommand`
// switches the targeting and back.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/module/Forward.h"
#include "scene3d/module/Forward.h"

#include <memory>

class GObject;

/// Adds a new shadow map to a light; owns the map while it is not added.
class InsShadMapCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23000;
    InsShadMapCommand();
    ~InsShadMapCommand() override;
    /// Makes the new map (perspective when `perspective`) for the light's
    /// collection and asks the property editor to show it next. The
    /// handler is not used.
    void set_params(GEditorHandler* handler, LightSource* light, bool perspective);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    /// The property editor's "show this object next" (installed by the
    /// editor; none: nothing is shown).
    static void (*ShowNext)(GObject& object);

    APP_ACTION_FRAME()

protected:
    ShadowMap* shadow_map = nullptr;
    ShadowsCollection* shadows = nullptr;
};

/// Removes a shadow map from a light; owns the map while it is removed.
class DelShadMapCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23000;
    DelShadMapCommand();
    ~DelShadMapCommand() override;
    /// Keeps both only when the collection holds the shadow; otherwise
    /// nothing is kept and the command fails.
    void set_params(ShadowsCollection* collection, ShadowMaskCommon* shadow);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    ShadowMaskCommon* shadow = nullptr;
    ShadowsCollection* shadows = nullptr;
};

/// Changes the type of a uniform light, keeping its shadow maps; the two
/// collections are its own.
class SwitchLightTypeCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23000;
    SwitchLightTypeCommand();
    ~SwitchLightTypeCommand() override;
    /// The light is switched to `type` from the type it has now.
    void Set(UniformLightSource3D* light, int type);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    int old_type = 0;
    int new_type = 0;
    UniformLightSource3D* light = nullptr;
    /// The shadows of the old type while the new one is in effect, and
    /// those of the new type while the switch is undone.
    std::unique_ptr<ShadowsCollection> parked_old_shadows;
    std::unique_ptr<ShadowsCollection> parked_new_shadows;

private:
    /// Parks the light's shadows in `park`, sets the type, then gives the
    /// light the shadows of `restore` (when given) and redraws the view
    /// ports; false without a light.
    bool switch_to(int type, ShadowsCollection& park, ShadowsCollection* restore);
};

/// Switches a camera or light between targeted and free.
class SwitchTargetingCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23030;
    SwitchTargetingCommand();
    ~SwitchTargetingCommand() override;
    /// The caller builds the command only when `targeted` differs from the
    /// manager's state, so that undo gives the state back.
    void Set(Projector_Manager* manager, bool targeted);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool targeted = false;
    Projector_Manager* manager = nullptr;
};

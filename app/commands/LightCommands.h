// The shadow-map and light commands of the catalogue: their texts, masks,
// fields and what they own. Until their work is written they refuse to
// run.
#pragma once

#include "app/commands/GeneralCommand.h"

#include <memory>

class Projector_Manager;
class ShadowMap;
class ShadowMaskCommon;
class ShadowsCollection;
class UniformLightSource3D;

/// Adds a new shadow map to a light; owns the map while it is not added.
class InsShadMapCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23000;
    InsShadMapCommand();
    ~InsShadMapCommand() override;
    bool execute_command() override { return false; }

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
    bool execute_command() override { return false; }

    APP_ACTION_FRAME()

protected:
    ShadowMaskCommon* shadow_map = nullptr;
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
    bool execute_command() override { return false; }

    APP_ACTION_FRAME()

protected:
    int old_type = 0;
    int new_type = 0;
    UniformLightSource3D* light = nullptr;
    std::unique_ptr<ShadowsCollection> shadows_before;
    std::unique_ptr<ShadowsCollection> shadows_after;
};

/// Switches a camera or light between targeted and free.
class SwitchTargetingCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x23030;
    SwitchTargetingCommand();
    ~SwitchTargetingCommand() override;
    bool execute_command() override { return false; }

    APP_ACTION_FRAME()

protected:
    bool targeted = false;
    Projector_Manager* manager = nullptr;
};

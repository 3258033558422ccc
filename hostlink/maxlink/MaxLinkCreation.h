// How the 3ds Max link enters a scene: the creator of "Communication
// Object", the creation commands of the interface object and of the objects
// mirrored from 3ds Max (whose argument, the undo data, is the 3ds Max
// name), the check that keeps one interface object per scene, and the
// module-wide settings the object list pages leave for the commands.
#pragma once

#include "app/commands/ActionFrame.h"
#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"

#include <cstdint>

namespace MRV_MAX
{
class MaxInterfaceObject;
}

class MaxInterfaceCreator : public G3D_Creator
{
public:
    static constexpr const char* kMenuText = "Communication Object";
    static constexpr int kObjectType = 8;
    int getObjectType() const override { return kObjectType; }
    const char* get_action() const override { return "CreateMaxInterfaceObjectCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    void menu_name(GString& name) const override;
    G_DECLARE_META()
};

class CreateMaxInterfaceObjectCommand : public CreateObjectCommand
{
public:
    static constexpr const char* kLabel = "Lodestar 3DS MAX Liaison";
    /// Once the object is in the scene, a composition filter is offered to
    /// the scene's list.
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

/// The creation of a mirrored object of 3ds Max: its 3ds Max name is the
/// command's undo data, its owner the module's current interface object.
class CreateMaxObjectCommand : public CreateObjectCommand
{
public:
    /// The name the object mirrors.
    void set_max_name(const char* name);
    /// After the insertion, a targeted camera's or light's target goes
    /// under the interface object in the same step.
    bool execute_command() override;
    G_DECLARE_META()

protected:
    /// Names the object, reads it from 3ds Max and puts it under the owner.
    bool adopt(G3D_Object& object);
    const char* max_name() const;
};

#define MAX_CREATE_COMMAND(Class)                                                                  \
    class Class : public CreateMaxObjectCommand                                                    \
    {                                                                                              \
    public:                                                                                        \
        G_DECLARE_META()                                                                           \
    protected:                                                                                     \
        bool create_object() override;                                                             \
    };
MAX_CREATE_COMMAND(CreateMaxMeshCommand)
MAX_CREATE_COMMAND(CreateMaxGizmoCommand)
MAX_CREATE_COMMAND(CreateMaxCameraCommand)
MAX_CREATE_COMMAND(CreateMaxUniformLightCommand)
#undef MAX_CREATE_COMMAND

namespace MaxLinkSettings
{
/// The interface object the next mirrored objects go under (weak).
MRV_MAX::MaxInterfaceObject* CurrentInterfaceObject();
void SetCurrentInterfaceObject(MRV_MAX::MaxInterfaceObject* object);
/// The animation type of new mirrored meshes (0 box, 1 static mesh);
/// never stored.
std::int32_t DefaultMeshAnimationType();
void SetDefaultMeshAnimationType(std::int32_t type);
} // namespace MaxLinkSettings

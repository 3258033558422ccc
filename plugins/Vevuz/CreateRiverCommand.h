// The creation of a river from the menu "&Water Objects": RiverCreator is
// the menu entry ("Vevuz/Ocean") and runs a CreateRiverCommand, the one
// undoable step that makes the river with its area over the whole surface
// (contents "Material" holding the water shader, which leaves the river out
// of its reflections), its mesh shader and area behaviour, its forest and
// the area's line, and inserts it into the scene.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"

class CreateRiverCommand : public CreateObjectCommand
{
public:
    CreateRiverCommand();
    ~CreateRiverCommand() override;

    unsigned long GetHelpID() const override;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    /// Makes the river. Without a registered water shader the contents
    /// stay empty and a log line says so.
    bool create_object() override;
};

class RiverCreator : public G3D_Creator
{
public:
    RiverCreator();
    ~RiverCreator() override;

    /// Water creators share one object type.
    static constexpr int kWaterObjectType = 5;
    int getObjectType() const override { return kWaterObjectType; }
    const char* get_action() const override { return "CreateRiverCommand"; }
    /// Runs a new CreateRiverCommand, which inserts the river itself.
    void create_objects(G3D_Object_List& objects) override;

    G_DECLARE_META()
};

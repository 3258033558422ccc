// The creation of a river from the menu "&Water Objects": RiverCreator is
// the menu entry ("Vevuz/Ocean") and runs a CreateRiverCommand, the one
// undoable step that makes the river with its area over the whole surface
// (contents "Material" holding the water shader, which leaves the river out
// of its reflections), its mesh shader and area behaviour, its forest and
// the area's line, and inserts it into the scene.
//
// The name tables 64500-64501, `RiverCreator` ("&Water Objects" -> "Vevuz/Ocean", object type 5,
// help 40003 with special build 5) running `CreateRiverCommand` (one undoable step: "River_%d" by
// the count of rivers, contents "Material" with the shader built by the name
// "WaterPhotometryShader" as the `EnvironMapShader` it derives from, excluding the river, or none
// and a log line, the mesh shader, the area behaviour, "Area1" over (0, 0)-(1, 1), a forest and the
// area's line), and `RiverSelectorItem` (the river's scene-tree item among the water objects,
// colour (100, 100, 255), which keeps the river's call-backs while attached).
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

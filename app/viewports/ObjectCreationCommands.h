// The creation commands of the application's own kinds of object. Each
// only decides what object is made (create_object) and what a copy of an
// existing one brings along (duplicate_object); insertion, selection and
// undo are CreateObjectCommand's.
//
// A camera or a spot light is a projector manager with its view target, two
// scene objects kept together: creating the manager, or copying a targeted
// one, inserts its target first; copying a target pairs the copy with a new
// copy of its manager, and the original manager stays as it was. Point and
// parallel lights made by command are inserted without their targets.
//
// A new light is labelled from the stem of its type ("Point_Light_",
// "Parallel_Light_", "Spot_Light") and the first free number; a copied light
// is labelled anew the same way.
//
// The creation commands derive from `CreateObjectCommand` and only make their object. A camera or
// spot light is a manager and its view target: the manager's command runs a
// `CreateViewTargetCommand` for the target first, as its child, so one undo takes both; copying a
// targeted manager copies its target the same way, and copying a target (whose deep copy brings a
// copy of its manager) inserts that new manager through the command of its class, labelled as new,
// never a manager still in the scene. Lights are labelled from the stems "Point_Light_",
// "Parallel_Light_" and "Spot_Light" (strings 64504 to 64506) with `G3D_Creator::SetUniqueLabel`.
//
// Classes that land in other libraries are built by name and bound by name when the library loads
// (`BuildSceneObjectByName`; flip boards, vista points, roads); the lake's surface and the road
// come from makers their libraries install (`CreateLakeCommand::SetSurfaceMaker`,
// `CreateRoadCommand::SetRoadMaker`), and the lake's shaders from the plug-in classes
// "WaterPhotometryShader" and "SharpRipplesShader" when they are there (a missing part is logged
// and left out).
#pragma once

#include "app/viewports/CreationCommands.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class CreateViewTargetCommand : public CreateObjectCommand
{
public:
    CreateViewTargetCommand();
    ~CreateViewTargetCommand() override;

    APP_ACTION_FRAME()

protected:
    bool duplicate_object() override;
};

class CreateProjectorManagerCommand : public CreateObjectCommand
{
public:
    CreateProjectorManagerCommand();
    ~CreateProjectorManagerCommand() override;

    APP_ACTION_FRAME()

protected:
    /// Inserts the target of the manager a subclass has set; false without
    /// one.
    bool create_object() override;
    bool duplicate_object() override;
};

class CreateCameraCommand : public CreateProjectorManagerCommand
{
public:
    CreateCameraCommand();
    ~CreateCameraCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

class CreateSpotLightCommand : public CreateProjectorManagerCommand
{
public:
    CreateSpotLightCommand();
    ~CreateSpotLightCommand() override;

    /// The string of the label stem of a light type; 0 for another type.
    static unsigned StemOf(long light_type);
    /// A light of the type with the flag off, labelled from its stem.
    static UniformLightSource3D* MakeLight(long light_type);

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
    /// Reached for every light: the copy is labelled from the stem of its
    /// type; false for a type without one.
    bool duplicate_object() override;
};

class CreatePointLightCommand : public CreateObjectCommand
{
public:
    CreatePointLightCommand();
    ~CreatePointLightCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

class CreateParallelLightCommand : public CreateObjectCommand
{
public:
    CreateParallelLightCommand();
    ~CreateParallelLightCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

/// A road along its template line, built through the installed maker (by
/// default a `Road` on the template line); without a template, with one
/// that is no road template line or without the road class, nothing is
/// inserted.
class CreateRoadCommand : public CreateObjectCommand
{
public:
    /// Makes a road on a template line; null when it cannot.
    using RoadMaker = G3D_Object* (*)(GObject* template_line);

    CreateRoadCommand();
    CreateRoadCommand(const CreateRoadCommand& other) = delete;
    ~CreateRoadCommand() override;

    void set_template(GObject* line) { road_template = line; }
    GObject* get_template() const { return road_template.get(); }
    /// Installed by the library of roads; answers the one before.
    static RoadMaker SetRoadMaker(RoadMaker maker);

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;

private:
    GPointer road_template;
};

/// A flip board, built by its class name.
class CreateFlipBoardCommand : public CreateObjectCommand
{
public:
    CreateFlipBoardCommand();
    ~CreateFlipBoardCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

/// A vista point, built by its class name.
class CreateTessinVistaPointCommand : public CreateObjectCommand
{
public:
    CreateTessinVistaPointCommand();
    ~CreateTessinVistaPointCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

/// A lake: a water surface of 2^5 cells a side, 980 wide, carrying one area
/// over its whole chart with a material of a water photometry shader and a
/// ripples shader, a forester and the area's shore line. The shaders come
/// from the plug-in classes "WaterPhotometryShader" and "SharpRipplesShader"
/// when they are loaded, else from the stock classes; a part whose class is
/// missing is left out and named in the log. Every view port looks at the
/// new lake.
class CreateLakeCommand : public CreateObjectCommand
{
public:
    static constexpr unsigned short kPower = 5;
    static constexpr float kSize = 980.0f;
    /// Makes a water surface: label (null: its own), power of the cells a
    /// side, width, level.
    using SurfaceMaker = G3D_Object* (*)(const char* label, unsigned short power, float size,
                                         float level);

    CreateLakeCommand();
    ~CreateLakeCommand() override;

    /// Installed by the library of the water surface; answers the one
    /// before.
    static SurfaceMaker SetSurfaceMaker(SurfaceMaker maker);

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};

/// A scene object of the class of that name built by its default
/// constructor; null without the class or for one of another kind.
G3D_Object* BuildSceneObjectByName(const char* class_name);

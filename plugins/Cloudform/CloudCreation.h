// How a 3-D cloud enters a scene: the creation command that puts a default
// cloud into the scene with undo, and the creator that offers it in the
// pop-up "&Sky" of the creation menus.
//
// `Create3DCloudCommand` and `G3DCloudCreator` ("&Sky" -> "3D Cloud", object type 14, help 40001,
// icon 108); strings 1, 2, 64500; the drawing (`CloudDrawing.cpp`: previews draw the root puffs as
// boxes or a 42-vertex geodesic wire sphere, the stored details untouched; software types the whole
// tree farthest first, passes 0, 2, 3, 1, Esc between puffs, each puff a 12 x 6 `CloudEllipsoid` (a
// `SoftSphere`) with a clone of the cloud's shader whose contrast follows its height; the coverage
// is a stamp per pixel in the renderer's local storage, and the depths the puffs' pixels held are
// put back after each mesh, since the rasteriser writes its own; an eye inside a puff brightens the
// raster halfway to white once per rendering, counted by the module's rendering hook).
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"

class Create3DCloudCommand : public CreateObjectCommand
{
public:
    Create3DCloudCommand();
    ~Create3DCloudCommand() override;
    unsigned long GetHelpID() const override;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    /// A default cloud with a label no object of the scene carries.
    bool create_object() override;
};

class G3DCloudCreator : public G3D_Creator
{
public:
    /// The pop-up the entry goes into and the object group of clouds.
    static constexpr const char* kPopup = "&Sky";
    static constexpr int kCloudObjectType = 14;

    G3DCloudCreator();
    ~G3DCloudCreator() override;
    int getObjectType() const override { return kCloudObjectType; }
    const char* get_action() const override { return "Create3DCloudCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

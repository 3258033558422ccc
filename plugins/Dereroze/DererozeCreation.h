// How a panorama enters a scene: the creation command that makes a default
// panorama with its six face cameras and inserts it as one undo step, the
// creator that offers it as "Dereroze" in the creation menu, and the
// scene-tree item of panoramas, which are moved but never scaled or turned.
//
// `CreatePanoramaCommand`, `PanoramaCreator` ("Dereroze", help 40001 with special build 11),
// `PanoramaSelectorItem` (shift only), `InsertFaceCamera` (a copy camera and its target, one undo
// step).
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SelectorItems.h"

class Dereroze;

class CreatePanoramaCommand : public CreateObjectCommand
{
public:
    APP_ACTION_FRAME_WITH_HELP()
    /// The faces' rendering is finished before the panorama leaves.
    bool Undo() override;

protected:
    /// A new panorama with its defaults and a label unique in the scene.
    bool create_object() override;
};

class PanoramaCreator : public G3D_Creator
{
public:
    /// The creator's object kind among the application's creators: cameras.
    static constexpr int kObjectKind = 2;
    int getObjectType() const override { return kObjectKind; }
    const char* get_action() const override { return "CreatePanoramaCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

/// Puts a copy camera of the panorama's face and its view target into the
/// scene as one undoable step; false when nothing was made.
bool InsertFaceCamera(Dereroze& panorama, int face);

class PanoramaSelectorItem : public G3DObjectSelectorItem
{
public:
    /// Shifts on every axis; no scaling, no rotation.
    PanoramaSelectorItem();
    /// A panorama has no old palette.
    void support_old_colors() override {}
    G_DECLARE_META()
};

// How a compound sky enters a scene: the scene-tree item of skies, the
// creation command that builds a sky with a ramp, a sun and altostratus
// clouds in one undo step, and the creator that offers it in the pop-up
// "&Sky" of the creation menu. Beside them the module keeps an insert
// checker: one sky per scene (a second one replaces the first when the user
// says so) and no sky inside a sky or a sky layer.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/ObjectClassItems.h"

class CompoundSkySelectorItem : public G3DObjectMRSelectorItem
{
public:
    /// Every sky layer of the scene, in ascending depth.
    bool get_dependent_objects(G3D_Object_List& list) override;
    G_DECLARE_META()
};

class CreateCompoundSkyCommand : public CreateObjectCommand
{
public:
    /// A new sky with a ramp, a sun and altostratus clouds (each layer's
    /// creation a part of this command), put into the scene.
    bool Do() override;
    APP_ACTION_FRAME_WITH_HELP()
};

class CompoundSkyCreator : public G3D_Creator
{
public:
    /// The pop-up the entry goes into.
    static constexpr const char* kPopup = "&Sky";
    CompoundSkyCreator() { popup_name = kPopup; }
    int getObjectType() const override { return 7; }
    const char* get_action() const override { return "CreateCompoundSkyCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

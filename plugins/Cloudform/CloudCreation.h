// How a 3-D cloud enters a scene: the creation command that puts a default
// cloud into the scene with undo, and the creator that offers it in the
// pop-up "&Sky" of the creation menus.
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

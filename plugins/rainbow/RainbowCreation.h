// How a rainbow enters a scene: the creation command that makes a default
// rainbow and inserts it as one undo step, and the creator that offers it
// as "Rainbow" in the pop-up "&Sky" of the creation menu.
//
// `CreateZivaBowCommand` and `ZivaBowCreator` ("Rainbow" under "&Sky", help 40001 with special
// build 14).
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"

class CreateZivaBowCommand : public CreateObjectCommand
{
public:
    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// A new rainbow with its defaults.
    bool create_object() override;
};

class ZivaBowCreator : public G3D_Creator
{
public:
    /// The pop-up the entry goes into.
    static constexpr const char* kPopup = "&Sky";
    /// The creator's object kind among the application's creators.
    static constexpr int kObjectKind = 7;
    ZivaBowCreator() { popup_name = kPopup; }
    int getObjectType() const override { return kObjectKind; }
    const char* get_action() const override { return "CreateZivaBowCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

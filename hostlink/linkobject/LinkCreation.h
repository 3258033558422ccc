// How the link object enters a scene: the creator of "Communication
// Object" in the creation menu, its creation command (one link object per
// scene), seven registered creation commands that create nothing, and the
// scene-tree item, which offers no deletion while the link server runs and
// never a duplicate.
#pragma once

#include "app/commands/ActionFrame.h"
#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SelectorItems.h"

class CommObjectCreator : public G3D_Creator
{
public:
    static constexpr const char* kMenuText = "Communication Object";
    static constexpr int kObjectType = 8;
    int getObjectType() const override { return kObjectType; }
    const char* get_action() const override { return "CreateCommObjectCommand"; }
    /// Runs the creation command; the list stays empty.
    void create_objects(G3D_Object_List& objects) override;
    void menu_name(GString& name) const override;
    G_DECLARE_META()

private:
    std::int32_t m_reserved = 0;
};

class CreateCommObjectCommand : public CreateObjectCommand
{
public:
    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// A new link object, or with one there already string 4 and false.
    bool create_object() override;
};

/// A registered creation command that makes no object: run, it inserts
/// nothing and answers false.
#define COMM_INERT_CREATE_COMMAND(Class)                                                           \
    class Class : public CreateObjectCommand                                                       \
    {                                                                                              \
    public:                                                                                        \
        G_DECLARE_META()                                                                           \
    protected:                                                                                     \
        bool create_object() override { return false; }                                            \
    };
COMM_INERT_CREATE_COMMAND(CreateCommMeshCommand)
COMM_INERT_CREATE_COMMAND(CreateCommBBoxObjectCommand)
COMM_INERT_CREATE_COMMAND(CreateCommTargetCameraCommand)
COMM_INERT_CREATE_COMMAND(CreateCommFreeCameraCommand)
COMM_INERT_CREATE_COMMAND(CreateCommParallelLightCommand)
COMM_INERT_CREATE_COMMAND(CreateCommPointLightCommand)
COMM_INERT_CREATE_COMMAND(CreateCommSpotLightCommand)
#undef COMM_INERT_CREATE_COMMAND

class CommObjectSelectorItem : public G3DObjectSelectorItem
{
public:
    /// Only while the link server does not run.
    bool isEnableDelete() override;
    bool isEnableDuplicate() override { return false; }
    G_DECLARE_META()

private:
    std::int16_t m_reserved[3] = {};
};

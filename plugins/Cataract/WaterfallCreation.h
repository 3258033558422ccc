// How a waterfall comes into the scene and shows in its tree: the creator
// under "&Water Objects" activates CreateWaterfall2Context, whose click
// places a waterfall and whose commit inserts it with both arrows in one
// undoable step; the scene-tree items of the arrow (moved, never scaled,
// turned, deleted or duplicated) and of the waterfall (scaled along Y only,
// a water object, its call-backs attached while it is in the scene).
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationContexts.h"
#include "app/viewports/ObjectClassItems.h"
#include "gui/GHelp.h"

class DirArrow;
class GeneralCommand;

/// The step that commits a particle object made with its gravity and wind
/// arrows (the waterfall, the rain): the object leaves the scene as a
/// working object and becomes a scene object, and the group returned, not
/// yet done, creates it and then its live arrows.
GeneralCommand* MakeArrowedCreation(G3D_Object& object, DirArrow* grav, DirArrow* wind);

class DirArrowSelectorItem : public G3DObjectSelectorItem
{
public:
    DirArrowSelectorItem();
    ~DirArrowSelectorItem() override;

    /// The arrow's named colours under its colour-scheme name.
    void init_colors() override;
    bool isEnableDelete() override { return false; }
    bool isEnableDuplicate() override { return false; }

    G_DECLARE_META()

protected:
    /// The base's; false unless the object is an arrow.
    bool attach() override;
    bool detach() override;
};

class Waterfall2SelectorItem : public RenderableObjectSelectorItem
{
public:
    Waterfall2SelectorItem();
    ~Waterfall2SelectorItem() override;

    void init_colors() override;
    bool accept_selectable_group(const GMetaClass* group) override;

    G_DECLARE_META()

protected:
    /// The base's, then the waterfall's call-backs on (off).
    bool attach() override;
    bool detach() override;
};

class CreateWaterfall2Context : public CreateObjectContext
{
public:
    CreateWaterfall2Context();
    ~CreateWaterfall2Context() override;

    GString getDefaultContext() const override { return GString("CreateWaterfall2Context"); }
    unsigned long GetHelpID() const override;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()

    static const GHelpObject m_helpObject;

protected:
    void create_object(const Vector3D& position) override;
    /// One undoable step that inserts the waterfall, its gravity arrow and
    /// its wind arrow.
    void create_object_command() override;
};

class WaterFall2Creator : public G3D_Creator
{
public:
    WaterFall2Creator();
    ~WaterFall2Creator() override;

    /// The object group of water objects.
    static constexpr int kWaterObjectType = 5;
    int getObjectType() const override { return kWaterObjectType; }
    const char* get_action() const override { return "CreateWaterfall2Context"; }
    /// Adds nothing: activates the creation context.
    void create_objects(G3D_Object_List& objects) override;

    G_DECLARE_META()
};

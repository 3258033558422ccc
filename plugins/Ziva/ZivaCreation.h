// How a rain comes into the scene and shows in its tree: the creator under
// "&Sky" activates CreateZivaContext, whose click places an area-editable
// rain and whose commit inserts it with both arrows in one undoable step;
// the scene-tree item of the rain (a geometry object, its call-backs
// attached while it is in the scene).
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationContexts.h"
#include "app/viewports/ObjectClassItems.h"
#include "gui/GHelp.h"

class ZivaSelectorItem : public RenderableObjectSelectorItem
{
public:
    ZivaSelectorItem();
    ~ZivaSelectorItem() override;

    /// (255, 160, 128) and selected (255, 240, 192) unless the named
    /// colours 0 and 100 say otherwise.
    void init_colors() override;
    bool accept_selectable_group(const GMetaClass* group) override;

    G_DECLARE_META()

protected:
    /// The base's, then the rain's call-backs on (off).
    bool attach() override;
    bool detach() override;
};

class CreateZivaContext : public CreateObjectContext
{
public:
    CreateZivaContext();
    ~CreateZivaContext() override;

    GString getDefaultContext() const override { return GString("CreateZivaContext"); }
    unsigned long GetHelpID() const override;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()

    static const GHelpObject m_helpObject;

protected:
    void create_object(const Vector3D& position) override;
    /// One undoable step that inserts the rain, its gravity arrow and its
    /// wind arrow.
    void create_object_command() override;
};

class ZivaCreator : public G3D_Creator
{
public:
    ZivaCreator();
    ~ZivaCreator() override;

    /// The object group of skies.
    static constexpr int kSkyObjectType = 7;
    int getObjectType() const override { return kSkyObjectType; }
    const char* get_action() const override { return "CreateZivaContext"; }
    /// Adds nothing: activates the creation context.
    void create_objects(G3D_Object_List& objects) override;

    G_DECLARE_META()
};

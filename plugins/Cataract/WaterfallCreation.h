// How a waterfall comes into the scene and shows in its tree: the creator
// under "&Water Objects" activates CreateWaterfall2Context, whose click
// places a waterfall and whose commit inserts it with both arrows in one
// undoable step; the scene-tree items of the arrow (moved, never scaled,
// turned, deleted or duplicated) and of the waterfall (scaled along Y only,
// a water object, its call-backs attached while it is in the scene).
//
// The scene-tree items `DirArrowSelectorItem` (moved only, never deleted or duplicated) and
// `Waterfall2SelectorItem` (scaled along Y, a water object, the waterfall's call-backs attached
// while it is in the scene), `CreateWaterfall2Context` (one click; the waterfall and both arrows in
// one undoable step) and `WaterFall2Creator` ("&Water Objects", object type 5, help 40001, icon
// bitmap 106), all registered in `CataractModule.cpp` in one order; strings 1-5, 64500-64508; the
// fuzz target `fuzz_cataract_records`; `cataract_arrows_app` shows a selected waterfall's two
// arrows in a wire view on an Xvfb screen (`cataract-arrows.png`). its computation `recalc` (a
// pending rebuild empties splashes and both arrays and builds the engine's collision objects:
// `LandBCObject`, `MeshBCObject` and `TriMeshBCObject` in `psys/`, and `RiverBCObject` on
// `RiverWaterBCObject`, the river object it shares with the rain, which keeps a
// `CircularWavesOnRiver` on the bound river (a restart from a frame keeps the sources made as the
// frame before ended); the run-in to frame 0 kept in `m_start_state`; later frames continue
// `m_state`, earlier ones restart from the kept state and tell the collision objects; progress with
// string 3, Esc discarding the array being computed; the waterfall left at the current frame; run
// by a rendering hook before filled renderings of view ports that preview no material) and its
// drawing in its global frame without scale, prepared once per rendering by the render-start hook
// (`prepare_drawing`) and only rasterised by `draw` (`WaterFall2Drawing`: in line drawings the
// emitter's symbol with ten-pixel heads and, with points on, the computed particles; in filled
// types copies of the particles moved through one more frame as round-spot discs of
// `WaterFall2Shader` on a flip board with a white picture, a disc per disc size along each piece,
// never under two pixels, lit as thin streaks and mixed by foam, traces as fading tails, then the
// splashes; Esc stops the preparation and leaves the interruption set; the strand light
// `StrandLight`, shared with the rain).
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

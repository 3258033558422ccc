// The sky of a scene: a scene object whose children are the sky layers, the
// older cloud layers and any renderable objects placed far out in space.
// By itself it paints only a uniform background, first of all sky elements;
// its children are queued far to near, space objects among the layers as if
// they stood at their distance from the origin plus the depth of space.
//
// The compound sky `CompoundSky` (a scene object holding the sky layers, older cloud layers and
// space objects; it paints only a background, hidden by default: one `ABG_Fill` at 0.99 of the
// largest float in the A-buffer, else every row at the largest float; its own element of kind 1
// sorts first at 2^-128, a denormal the module keeps by building without flush-to-zero; its
// sub-tree queues cloud layers as kind 4, layers by 1 / depth and space objects at 1 / (distance
// from the origin + the depth of space); `refresh_order` pulls every layer of the scene into it in
// depth order) and, in `CompoundSkyCreation`, what brings it into a scene: the insert checker
// "CompoundSky" (one sky per scene: a second asks "Sky Already Exists in the Scene.
//
// Replace it?" and on Yes deletes the old one by a `DeleteCommand` of its own undo step, run
// outside the insertion's batch; no sky inside a sky or a layer, string 77),
// `CompoundSkySelectorItem` (every layer of the scene as its dependents),
// `CreateCompoundSkyCommand` (a sky with `RampLayer`, `SunDiskWithHalo` and `AltostratusClouds`,
// each layer's creation a sub-command and its `on_created` told, one undo step; texts from string
// 1, icon bitmap 120, help 40001) and `CompoundSkyCreator` (type 7, in the creation menu's pop-up
// "&Sky"); `sky_load_tests` loads the module, and the same module linked in the reverse file order,
// and unloads both (the element libraries it links loaded first, as the application loads them:
// loaded as its dependencies they are kept, and so far they keep it from unloading too);
// `sky_menu_app` shows the main frame's creation menu with the "&Sky" pop-up open on an Xvfb screen
// (`sky-menu.png`); renderings of a compound sky on several threads at once each match the solo
// picture (`CompoundSkyThreads`, in the thread sanitizer's run).
#pragma once

#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/Colors.h"
#include "scene3d/G3D_Object.h"

class CompoundSky : public G3D_Object
{
public:
    CompoundSky();
    ~CompoundSky() override;

    /// Version 0, the object's part, the background and its track, the
    /// hidden flag (a byte; only 1 reads as set), the depth of space.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// The children, then, unless hidden, the background: one fill element
    /// of the A-buffer, or every row at the farthest depth.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The sky's own element, first of the elements of kind 1.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// Cloud layers, sky layers and space objects of the sky's sub-tree.
    void collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                     unsigned flags) override;

    /// Moves every sky layer of the scene into this sky in ascending depth:
    /// the nearest becomes the first of its layers.
    void refresh_order();
    /// The same as refresh_order (the page's other switch).
    void expand_layers() { refresh_order(); }

    /// The first compound sky of the current scene, or null.
    static CompoundSky* InScene();

    GFColor m_background{0.0f, 0.0f, 0.0f};
    bool m_background_hidden = true;
    float m_space_depth = 100000.0f;
    OwnerBoundTrack<GFColorAnimationTrack, CompoundSky> m_background_track;

    G_DECLARE_META()
};

// The sky of a scene: a scene object whose children are the sky layers, the
// older cloud layers and any renderable objects placed far out in space.
// By itself it paints only a uniform background, first of all sky elements;
// its children are queued far to near, space objects among the layers as if
// they stood at their distance from the origin plus the depth of space.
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

// Helpers of view-port renderings.
#pragma once

#include "scene3d/module/Forward.h"

class GFieldRenderingInfo;
class GRect;
class GRenderer;
class PixelMap;

/// Holds a renderer of the view port (create_renderer with the view's
/// projector) and deletes it.
class WVP_Renderer
{
public:
    explicit WVP_Renderer(WorldViewPort& port);
    ~WVP_Renderer();
    WVP_Renderer(const WVP_Renderer&) = delete;
    WVP_Renderer& operator=(const WVP_Renderer&) = delete;
    GRenderer* get() const { return m_renderer; }
    GRenderer* operator->() const { return m_renderer; }

private:
    GRenderer* m_renderer;
};

/// Holds a sequential rendering (animation off, RenderingRunning true).
class WVP_SequentialRendering
{
public:
    WVP_SequentialRendering();
    ~WVP_SequentialRendering();
    WVP_SequentialRendering(const WVP_SequentialRendering&) = delete;
    WVP_SequentialRendering& operator=(const WVP_SequentialRendering&) = delete;
};

/// Whether a view port's picture leaves an object's own surface out: its
/// children still draw, and so do the shadow and environment maps rendered
/// for the picture. A module that renders for another program sets it;
/// none (the default) leaves nothing out. Asked on the GUI thread, once a
/// frame, for every object of the frame's list and their children.
using WVP_PictureExclusion = bool (*)(const WorldViewPort& port, const G3D_Object& object);
void WVP_SetPictureExclusion(WVP_PictureExclusion exclusion);
WVP_PictureExclusion WVP_GetPictureExclusion();

/// Reduces `source` by `ratio` into `target`: each target pixel is the
/// tent-weighted mean of its ratio x ratio block (weights 1 + min(i, f-1-i)
/// per axis, integer division); with depths on both sides the target takes
/// the block's nearest depth. Rows outside the field are skipped. With
/// `progress`, the status line tells the percentage. An A-buffer gives its
/// picture and the depths of its depth-buffer part, as resolved by toZfromA.
void WVP_ReducePicture(const PixelMap& source, PixelMap& target, unsigned ratio,
                       const GFieldRenderingInfo& field, bool progress);

/// The screen copy of a picture rendered `ratio` times larger than the
/// window: the target pixels of `rect` (window pixels) become the
/// tent-weighted means of their ratio x ratio blocks (a copy at ratio 1).
void WVP_ScreenCopy(const PixelMap& picture, PixelMap& screen, unsigned ratio, const GRect& rect);

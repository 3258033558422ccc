// Helpers of view-port renderings.
//
// `draw_list` builds a `WVP_ForkRendering`, a `GForkRendering`
// (`scene3d/viewbase/GForkRendering.h`): the picture is cut into vertical strips (strip i of n over
// X columns starts at X·i/n), one `GFilledPolygonRenderer` per strip whose projector sees only its
// columns, with a `GRendererViewportInputOutput` sink into the view port's buffer
// (`prepare_buffer`: picture, depth buffer, pyramidal depth buffer or A-buffer). With
// `background_rendering`, or from another thread than the window's, the rendering runs on a main
// rendering thread and one `GWinThread` per strip, and `draw_list` returns at once; the rendering
// event (`rendering_running`, `wait_rendering`) is set when it has ended.
//
// One software rendering of all view ports runs at a time: a class-wide gate is taken in `prepare`
// (a second view port waits; the main window's thread gives up after 3000 ms) and holds the view
// port's cancellation and `GTools`' interruption equal (Esc cancels; `GTools` calls its call-backs
// with no lock held, so a hook that cancels cannot deadlock with Esc).
//
// Each strip collects the objects into its own rendering queue and plays it; the main rendering
// thread puts the scene's background pictures into an A-buffer before the strips start, runs the
// post passes of the scene's filters (`FogRFilter`, `TwoColorFogRFilter`, `BackgroundFilter` in
// `scene3d/filters/SceneFilters.h`; the uniform fog's pass runs in bands of rows on as many threads
// as the strips, through `InRowBands` of `scene3d/filters/RowBands.h`, which the depth-of-field
// plug-in and the volume light's depth-buffer pass use too), reduces the picture into the save
// buffer with a tent filter (`WVP_ReducePicture`) and restores what it switched off.
//
// A strip's renderer clips, projects and scans its polygons and anti-aliased lines through
// `GRenderer::picture_projector()` (the full view port's projector in the renderer's local system,
// made afresh as a renderer of the whole picture makes its own) in the whole picture's raster, and
// draws only its own columns of it, so a picture comes out the same to the last bit on any number
// of strips (`render/tests/StripRenderingTests.cpp`). Strips never touch the window: they mark
// changed rectangles (`take_dirty_rect`) for the user-interface thread.
//
// A strip writes the columns of a plain depth buffer without the view port's lock; its sink is told
// the strip's columns (`set_strip_columns`) and drops writes beyond them and answers reads there as
// beyond the picture, so no two strips share a pixel; so does a strip's A-buffer sink, and lines
// drawn and pixels read back in a strip's own columns (the sky's) take no lock either, their
// changed rectangles gathered with the samples'; every other buffer access and the handing over of
// the changed rectangle take the lock.
//
// View-port call-backs raised away from the window's thread are queued per view port and posted to
// the window (`kCallbackMessage`, with a copy of the object list), so no rendering thread waits for
// the user-interface thread; a view port without a window calls them where they are raised, and a
// destroyed one drops those still queued. What the rendering itself needs at once (the
// `OnePathCriticalSection` gate, the terrain's caches) registers as a rendering hook
// (`ViewPortSettings::RegisterRenderingHook`), called on the raising thread.
//
// The same queue carries other calls to the window's thread
// (`ViewPortSettings::CallOnRenderingWindowThread`): `RenderingProgress` posts its class-wide
// call-backs there (with a copy of the text) when a rendering's strips or filter bands report, so
// no reporter waits for the user-interface thread; its status-line text goes through `MsgBox`'s
// posted line update.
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

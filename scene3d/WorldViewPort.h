// The world view port: the class-wide settings the scene objects use.
// The view port itself (its window, camera, drawing and rendering) joins
// this class later.
#pragma once

#include "image/Colors.h"

class OpenGLRenderer;

class WorldViewPort
{
public:
    /// The background of the view ports (72, 72, 72 until set).
    static RGB_Color BackgroundColor();
    static void BackgroundColor(const RGB_Color& c);

    /// Deletes display list `list` in the OpenGL renderers of every view port.
    static void ogl_invalidate_object_lists(unsigned long list);
    /// The OpenGL renderers of live view ports; a view port adds its own
    /// while it lives.
    static void AddOpenGLRenderer(OpenGLRenderer* renderer);
    static void RemoveOpenGLRenderer(OpenGLRenderer* renderer);

    /// True while a sequential rendering is held.
    static bool RenderingRunning();
    /// Counts sequential renderings up (true) or down (false, not below 0).
    static void SequentialRendering(bool begin);

    /// The pyramidal depth buffer is used (projects of body version 4 set it).
    static bool UsePyramidalDepthBuffer();
    static void UsePyramidalDepthBuffer(bool on);

    /// Asks every view port to redraw; counted until view ports exist.
    static void RedrawAll();
    static long RedrawRequests();
};

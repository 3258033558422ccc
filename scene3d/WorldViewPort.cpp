/*
 * Keeps the class-wide view port state in file-level variables: the background, the registered
 * OpenGL renderers, a nesting count, a redraw counter and the depth buffer flag. Renderers join
 * and leave the list, and display list invalidation walks whichever are registered at that moment.
 */
#include "scene3d/WorldViewPort.h"

#include "render/OpenGLRenderer.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
RGB_Color gBackground(72, 72, 72);
int gSequentialRendering = 0;

// Built at first use, so a call made during another file's static initialisation still finds a
// constructed list.
std::vector<OpenGLRenderer*>& Renderers()
{
    static std::vector<OpenGLRenderer*> list;
    return list;
}
} // namespace

RGB_Color WorldViewPort::BackgroundColor()
{
    return gBackground;
}

void WorldViewPort::BackgroundColor(const RGB_Color& c)
{
    gBackground = c;
}

void WorldViewPort::ogl_invalidate_object_lists(unsigned long list)
{
    for (OpenGLRenderer* r : Renderers())
        if (r->is_list(unsigned(list)))
            r->delete_list(unsigned(list));
}

void WorldViewPort::AddOpenGLRenderer(OpenGLRenderer* renderer)
{
    // A renderer is listed at most once, however often it is added; the list does not own it.
    if (renderer &&
        std::find(Renderers().begin(), Renderers().end(), renderer) == Renderers().end())
        Renderers().push_back(renderer);
}

void WorldViewPort::RemoveOpenGLRenderer(OpenGLRenderer* renderer)
{
    auto& list = Renderers();
    list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
}

bool WorldViewPort::RenderingRunning()
{
    return gSequentialRendering > 0;
}

void WorldViewPort::SequentialRendering(bool begin)
{
    // Begin, begin, end leaves the count at 1, so RenderingRunning stays true until the outer
    // holder ends.
    if (begin)
        ++gSequentialRendering;
    else if (gSequentialRendering > 0)
        --gSequentialRendering;
}

namespace
{
std::atomic<long> gRedrawRequests{0};
}

void WorldViewPort::RedrawAll()
{
    gRedrawRequests.fetch_add(1, std::memory_order_relaxed);
}

long WorldViewPort::RedrawRequests()
{
    return gRedrawRequests.load(std::memory_order_relaxed);
}

namespace
{
bool gPyramidal = false;
}

bool WorldViewPort::UsePyramidalDepthBuffer()
{
    return gPyramidal;
}

void WorldViewPort::UsePyramidalDepthBuffer(bool on)
{
    gPyramidal = on;
}

// A view port's rendering in the tests: objects drawn through a port that
// the caller has set up (view, renderer type, buffers, background), on
// rendering threads of their own, and waited for.
#pragma once

#include "scene3d/G3D_Object.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

class PixelMap;

namespace porttest
{
/// Draws the objects through the port on `threads` rendering threads in
/// the background and waits for the end; the port's list is empty again
/// afterwards. The port's picture, or null when nothing was drawn.
inline const PixelMap* RenderObjects(WorldViewPort& port, const std::vector<G3D_Object*>& objects,
                                     int threads)
{
    for (G3D_Object* object : objects)
        port.rendering_list().insert(object);
    GForkRendering::m_CPUNumber = threads;
    port.background_rendering(true);
    port.draw_list(port.rendering_list(), true);
    port.wait_rendering();
    port.rendering_list().remove_all();
    return port.get_picture();
}
} // namespace porttest

// The renderings the application and 3ds Max compose by depth. When the
// application renders, its composition filter sends the finished picture
// (colour and depth, or the A-buffer's scene data with its lines served on
// request) and waits while 3ds Max composes its own objects into it; the
// link thread then takes the composed colours and the nearer depths into
// the picture. When 3ds Max renders, the application renders its scene
// through 3ds Max's camera on its main thread and writes the depth image
// into the mapping 3ds Max named.
#pragma once

#include <cstdint>

class MrvMaxInterface;
class Projector;
class Z_Buffer;
struct RFilterInfo;
namespace mix
{
class MXC_RenderData;
}

namespace MaxRendering
{
/// How often the wait for 3ds Max's composition looks at the rendering's
/// interruption.
constexpr unsigned kWaitSlice = 100;

/// A request of a rendering of the projector's view at the current frame:
/// frames and field, the view, the raster of the projector, the unit scale.
mix::MXC_RenderData RenderDataOf(const Projector& projector);

/// The application request for a finished picture, on the rendering thread:
/// true when 3ds Max composed it. Without an answer (no image, an
/// interruption, the link's deadline, the link gone) the picture stays as
/// rendered.
bool ApplicationRequest(MrvMaxInterface& link, Z_Buffer& picture, const RFilterInfo& info);

/// Message 2028 of the main-thread window: the scene rendered through 3ds
/// Max's camera into the host's image, then MIX_AFTER_RENDER.
void RenderForHost();
} // namespace MaxRendering

// The depth-buffer volume shader: mental ray's first eye sample of each
// pixel is blended by depth into the application's depth buffer, which
// exit writes back into the hand-over mapping for the link client.
// mental ray's own result is left as it is.
#include "hostlink/comm/Buffers.h"
#include "hostlink/mentalray/VolumeShaderCommon.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
using namespace linkshader;

/// One rendering's state, from init to exit; the mapping stays open.
struct Rendering
{
    HandOver handOver;
    std::unique_ptr<comm::CZBuffer> buffer;
    mrv::SharedMemoryView mapping;
    ProcessedPixels processed;
};

Rendering g_rendering;

/// The pixel of a sample: raster y 0 is the bottom row, one row below the
/// coverage shader's for the same raster position.
void PixelOf(const miVector& raster, const miCamera& camera, int* column, int* row)
{
    *column = Clamp(RoundHalfUp(raster.x), camera.x_resolution);
    *row = camera.y_resolution - 1 - Clamp(RoundHalfUp(raster.y), camera.y_resolution);
}

unsigned Truncated(double channel)
{
    return channel >= 255.0 ? 255u : channel > 0.0 ? unsigned(channel) : 0u;
}
} // namespace

MRV_SHADER_EXPORT int LinkZVolumeShader_version()
{
    return kShaderVersion;
}

MRV_SHADER_EXPORT void LinkZVolumeShader_init(miState*, void*, miBoolean*)
{
    Rendering& r = g_rendering;
    r.processed.Clear();
    r.buffer.reset();
    auto buffer = std::make_unique<comm::CZBuffer>();
    if (ReadHandOver(kDepthMapping, r.mapping, r.handOver,
                     [&](comm::CMessageArchive& block) { block.ReadObject(*buffer); }))
        r.buffer = std::move(buffer);
}

MRV_SHADER_EXPORT miBoolean LinkZVolumeShader(miColor* result, miState* state, void*)
{
    Rendering& r = g_rendering;
    if (state->type != miRAY_EYE || !r.buffer || r.buffer->FrameCount() == 0)
        return miTRUE;
    Conversions to;
    if (!BindConversions(&to))
        return miTRUE;
    comm::CZBufferFrame& frame = (*r.buffer)[0];

    miVector world, raster, camera;
    to.toWorld(state, &world, &state->point);
    to.toRaster(state, &raster, &world);
    int column = 0, row = 0;
    PixelOf(raster, *state->camera, &column, &row);
    to.toCamera(state, &camera, &world);
    const float depth = state->dist == 0 ? kNoHitDepth : camera.z;
    if (column >= frame.Width() || row >= frame.Height())
        return miTRUE;
    if (r.processed.Served(ProcessedPixels::Key(column, row), true))
        return miTRUE;

    double red = result->r, green = result->g, blue = result->b;
    const double alpha = result->a;
    r.handOver.Darken(world, &red, &green, &blue);
    red = std::min(red, 1.0);
    green = std::min(green, 1.0);
    blue = std::min(blue, 1.0);
    if (depth <= kNoHitDepth)
        return miTRUE;

    // Only this pixel's first eye sample gets here, so no other sample
    // touches its element.
    comm::ZBufferElement& e = frame.At(column, row);
    const double sample[3] = {255.0 * red, 255.0 * green, 255.0 * blue};
    const unsigned stored[3] = {comm::RedOf(e.colour), comm::GreenOf(e.colour),
                                comm::BlueOf(e.colour)};
    const double opacity = comm::FourthOf(e.colour) / 255.0;
    unsigned blended[3];
    if (e.depth >= depth) // the stored surface is as near or nearer: the sample goes behind
        for (int c = 0; c < 3; ++c)
            blended[c] = Truncated((1.0 - opacity) * sample[c] + stored[c]);
    else
    {
        for (int c = 0; c < 3; ++c)
            blended[c] = Truncated((1.0 - alpha) * stored[c] + alpha * sample[c]);
        e.depth = depth;
    }
    const unsigned covered = Truncated((1.0 - (1.0 - opacity) * (1.0 - alpha)) * 255.0);
    e.colour = comm::MakeColourWord(blended[0], blended[1], blended[2], covered);
    return miTRUE;
}

MRV_SHADER_EXPORT void LinkZVolumeShader_exit(miState*, void*)
{
    Rendering& r = g_rendering;
    const std::unique_ptr<std::uint8_t[]> block =
        EndRendering(r.buffer.get(), r.processed, r.handOver);
    // Written back only where it fits what the mapping holds now.
    if (block && r.mapping.IsOpen() && comm::BlockSize(block.get()) <= r.mapping.SizeNow())
        std::memcpy(r.mapping.Data(), block.get(), comm::BlockSize(block.get()));
    r.buffer.reset();
    r.mapping.Close();
}

// The coverage-buffer volume shader: mental ray's first eye sample of each
// pixel, with the application's fragments between the ray's start and its
// hit composited in front of it, becomes one fragment of an output
// coverage buffer, which exit writes to the file "XsiABuffer" in the
// user's private temporary folder for the link client. mental ray's own
// picture is left black and transparent.
#include "hostlink/comm/Buffers.h"
#include "hostlink/mentalray/VolumeShaderCommon.h"
#include "platform/standalone/PrivateFiles.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace linkshader;

/// One rendering's state, from init to exit.
struct Rendering
{
    HandOver handOver;
    std::unique_ptr<comm::CABuffer> input;  // the application's fragments
    std::unique_ptr<comm::CABuffer> output; // one frame, filled by the samples
    ProcessedPixels processed;
};

Rendering g_rendering;

/// The pixel of a sample: raster y 0 is the bottom row.
void PixelOf(const miVector& raster, const miCamera& camera, int* column, int* row)
{
    *column = Clamp(RoundHalfUp(raster.x), camera.x_resolution);
    *row = Clamp(camera.y_resolution - RoundHalfUp(raster.y), camera.y_resolution);
}
} // namespace

MRV_SHADER_EXPORT int LinkAVolumeShader_version()
{
    return kShaderVersion;
}

MRV_SHADER_EXPORT void LinkAVolumeShader_init(miState*, void*, miBoolean*)
{
    Rendering& r = g_rendering;
    r.processed.Clear();
    r.input.reset();
    r.output.reset();
    auto input = std::make_unique<comm::CABuffer>();
    mrv::SharedMemoryView view;
    if (!ReadHandOver(kCoverageMapping, view, r.handOver,
                      [&](comm::CMessageArchive& block) { block.ReadObject(*input); }))
        return;
    view.Close();
    r.output = std::make_unique<comm::CABuffer>(input->Width(), input->Height(), 1);
    r.input = std::move(input);
}

MRV_SHADER_EXPORT miBoolean LinkAVolumeShader(miColor* result, miState* state, void*)
{
    Rendering& r = g_rendering;
    if (state->type != miRAY_EYE && state->type != miRAY_TRANSPARENT)
        return miTRUE;
    if (!r.input || r.input->FrameCount() == 0)
        return miTRUE;
    Conversions to;
    if (!BindConversions(&to))
        return miTRUE;

    miVector world;
    to.toWorld(state, &world, &state->point);
    double red = std::min(result->r, 1.0f), green = std::min(result->g, 1.0f),
           blue = std::min(result->b, 1.0f);
    double transparency = 1.0 - result->a;
    *result = miColor{0, 0, 0, 0};

    const float length = float(state->dist);
    miVector raster, origin, hit;
    to.toRaster(state, &raster, &state->point);
    to.toCamera(state, &origin, &state->org);
    to.toCamera(state, &hit, &state->point);
    if (length == 0)
        hit.z = kNoHitDepth;
    int column = 0, row = 0;
    PixelOf(raster, *state->camera, &column, &row);
    const comm::CABufferFrame& in = (*r.input)[0];
    if (column >= in.Width() || row >= in.Height())
        return miTRUE;

    // A pixel is served by its first eye sample and by the transparent rays
    // traced before that sample was done.
    if (r.processed.Served(ProcessedPixels::Key(column, row), state->type == miRAY_EYE))
        return miTRUE;

    r.handOver.Darken(world, &red, &green, &blue);

    const comm::CABufferPixel& fragments = in.At(column, row);
    if (!fragments.Empty() && fragments.Back().depth < origin.z && fragments.Front().depth > hit.z)
    {
        double r0 = 0, g0 = 0, b0 = 0, through = 1;
        double limit = origin.z;
        for (const comm::CABufferElement& f : fragments)
        {
            if (!(f.depth > hit.z && f.depth < limit))
                continue;
            r0 += through * comm::RedOf(f.colour) / 255.0;
            g0 += through * comm::GreenOf(f.colour) / 255.0;
            b0 += through * comm::BlueOf(f.colour) / 255.0;
            through *= comm::FourthOf(f.colour) / 255.0;
            limit = f.depth;
        }
        red = r0 + through * red;
        green = g0 + through * green;
        blue = b0 + through * blue;
        transparency *= through;
    }

    const comm::CABufferElement fragment{ColourWord(red, green, blue, transparency), hit.z, -1};
    std::lock_guard<std::mutex> guard(Lock());
    (*r.output)[0].At(column, row).InsertFront(fragment);
    return miTRUE;
}

MRV_SHADER_EXPORT void LinkAVolumeShader_exit(miState*, void*)
{
    Rendering& r = g_rendering;
    const std::unique_ptr<std::uint8_t[]> block =
        EndRendering(r.output.get(), r.processed, r.handOver);
    if (block)
        mrv::WritePrivateFile(kCoverageFile, block.get(), comm::BlockSize(block.get()));
    r.input.reset();
    r.output.reset();
}

/*
 * Has Maya render a request's frames through a temporary camera and brings the result into the
 * application's depth buffer or A-buffer. OnRender works out which frames lie in the playback
 * range, sets up shaders, camera, call-back and shadows, then hands each frame to FrameRun. For a
 * depth buffer, DepthRenderCallback blends Maya's picture in, using an array of depths set as the
 * render target; for an A-buffer, the shared FragmentGrid is the target and is read out after the
 * render. Target, time, camera and shadow lights must be set before a frame's render command.
 */
#include "hostlink/maya/RenderFrames.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/maya/FragmentStore.h"
#include "hostlink/maya/SceneHelpers.h"
#include "hostlink/maya/ShaderNodes.h"
#include "hostlink/maya/ShadowMaps.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MComputation.h"
#include "hostsdk/maya/include/MFnCamera.h"
#include "hostsdk/maya/include/MGlobal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace maya
{
namespace
{
constexpr double kByteMost = 255;

const comm::MultiValue& At(const comm::SceneObjectDesc& desc, const char* name, std::int32_t frame)
{
    return hostlink::ValueAtFrame(hostlink::ParameterByName(desc.Block(), name), frame);
}

// Drops the fraction and caps at a byte: 127.9 gives 127 and 300 gives 255. The value must not be
// negative, as its conversion to unsigned would be undefined.
unsigned Channel(double value)
{
    return value > kByteMost ? 255u : static_cast<unsigned>(value);
}

/// The frame of the index, appended when the buffer lacks it.
template <class Buffer> auto& FrameOf(Buffer& buffer, std::int32_t index)
{
    // Every frame up to the index is added: index 5 in a buffer of 2 frames appends 4.
    while (buffer.FrameCount() <= index)
        buffer.AddFrame();
    return buffer[index];
}

/// Skipped frames told one by one, up to this many; a longer run is told
/// as one line.
constexpr std::int64_t kFramesToldOneByOne = 8;

/// Tells the frames from first to last (none when first > last) that lie
/// outside the playback range.
void TellSkipped(std::int64_t first, std::int64_t last)
{
    if (first > last)
        return;
    // Both ends count: frames 1 to 8 give eight lines, 1 to 9 a single one.
    if (last - first + 1 > kFramesToldOneByOne)
    {
        MGlobal::displayError(formatCommand("Invalid frames \u2116 %lld to %lld\n",
                                            static_cast<long long>(first),
                                            static_cast<long long>(last))
                                  .c_str());
        return;
    }
    for (std::int64_t f = first; f <= last; ++f)
        MGlobal::displayError(FrameMessage("Invalid frame \u2116 %d\n", std::int32_t(f)).c_str());
}
} // namespace

std::string FrameMessage(const char* format, std::int32_t frame)
{
    return formatCommand(format, frame);
}

void ForPlaybackFrames(const RenderedSpan& span, const std::function<void(std::int32_t)>& frame)
{
    // The min and max keep each skipped frame from being told twice. With 1 to 10 asked for and
    // playback at 20 to 30, from is 20 and to is 10: this call tells 1 to 10, the loop does
    // nothing and the last call gets 11 to 10, which is empty.
    TellSkipped(span.first, std::min(span.last, span.from - 1));
    // The 64-bit counter can pass INT32_MAX, so the loop ends even when that is the last frame.
    for (std::int64_t f = span.from; f <= span.to; ++f)
        frame(std::int32_t(f));
    TellSkipped(std::max(span.first, span.to + 1), span.last);
}

RenderedSpan PlaybackSpan(const comm::CClientRenderParams& params, std::int32_t frames)
{
    RenderedSpan span;
    span.first = params.firstFrame;
    span.last = params.lastFrame;
    // Rounded inwards to whole frames: a playback range of 1.5 to 10.2 gives 2 to 10.
    const double start = std::ceil(MAnimControl::minTime().as(MTime::uiUnit()));
    const double end = std::floor(MAnimControl::maxTime().as(MTime::uiUnit()));
    span.from =
        std::max<std::int64_t>(span.first, std::int64_t(std::max<double>(start, INT32_MIN)));
    span.to = std::min<std::int64_t>(span.last, std::int64_t(std::min<double>(end, INT32_MAX)));
    // With nothing to render, fits keeps its default of true and the frames are merely told as
    // skipped.
    if (span.from > span.to)
        return span;
    // The buffer gains at most one frame for each frame rendered, and no
    // index beyond the wire's.
    const std::int64_t needed = span.to - span.first + 1;
    // Index 0 belongs to the first frame asked for, so skipped frames before `from` need places
    // too. For 0 to 12 with playback at 2 to 10, needed is 11 and 9 are rendered, so the buffer
    // must already hold at least 2.
    span.fits = needed <= INT32_MAX && needed - frames <= span.to - span.from + 1;
    return span;
}

std::int32_t Resolution(const comm::SceneObjectDesc& camera, const char* name)
{
    const std::int32_t value = At(camera, name, 0).AsInt();
    if (value < 1 || value > kMostResolution)
        throw comm::ESceneException(std::string(name) + " :: out of range");
    return value;
}

TemporaryCamera::TemporaryCamera(const comm::SceneObjectDesc& camera)
{
    MFnCamera lens;
    MStatus made;
    const MObject transform = lens.create(&made);
    if (!made)
        throw comm::ESceneException("The camera cannot be made");
    MFnDagNode dag(transform);
    m_name = dag.name().str();
    MDagPath path;
    dag.getPath(path);
    m_fullPath = path.partialPathName().str();
    // Projection and clipping planes are set here once, from frame 0; SetFrame changes just the
    // field of view and the matrix.
    lens.setIsOrtho(At(camera, "Ortho", 0).AsBool());
    lens.setNearClippingPlane(At(camera, "Hither", 0).AsDimension());
    lens.setFarClippingPlane(At(camera, "Yon", 0).AsDimension());
    placeTransform(transform, *At(camera, "WCSMatrix", 0).AsMatrix3DPtr());
}

TemporaryCamera::~TemporaryCamera()
{
    MGlobal::executeCommand(formatCommand("delete %s;", m_fullPath.c_str()).c_str());
}

void TemporaryCamera::SetFrame(const comm::SceneObjectDesc& camera, std::int32_t frame)
{
    MDagPath path;
    if (!findByName(m_name, path))
        return;
    MFnCamera lens(path);
    lens.setHorizontalFieldOfView(At(camera, "FOV", frame).AsDouble());
    placeTransform(path.transform(), *At(camera, "WCSMatrix", frame).AsMatrix3DPtr());
}

void TemporaryCamera::Render(std::int32_t width, std::int32_t height) const
{
    MGlobal::executeCommand(
        formatCommand("render -x %d -y %d %s", width, height, m_name.c_str()).c_str());
}

bool DepthRenderCallback::renderCallback(const MRenderData& data)
{
    if (!frame || !depths || !data.rgbaArr)
        return true;
    const std::int32_t width = frame->Width(), height = frame->Height();
    const std::size_t pixelBytes = std::size_t(4) * std::size_t(data.bytesPerChannel);
    for (std::int32_t i = 0; i < height; ++i)
        for (std::int32_t j = 0; j < width; ++j)
        {
            // Only the pixels Maya's picture has.
            if (i >= data.ysize || j >= data.xsize)
                continue;
            // Maya's rows count from the bottom and the application's from the top: in a frame 100
            // high, row 0 goes to row 99.
            comm::ZBufferElement& element = frame->At(j, height - 1 - i);
            const unsigned char* maya =
                data.rgbaArr +
                (std::size_t(i) * std::size_t(data.xsize) + std::size_t(j)) * pixelBytes;
            const double a = comm::FourthOf(element.colour) / kByteMost;
            const double m = maya[3] / kByteMost;
            // The depths are laid out by the frame's width, the colours above by the width of
            // Maya's picture, and the two may differ.
            const float z = depths[std::size_t(i) * std::size_t(width) + std::size_t(j)];
            // Weights for the application's pixel in front: it covers by its opacity and Maya's
            // fills the rest.
            double wa = a, wm = 1 - a;
            // The greater depth counts as in front, and a tie goes to Maya. Where Maya's pixel is
            // empty (m = 0) its weight is then 0, so the application's colour stays.
            if (!(element.depth > z))
            {
                wa = 1 - m;
                wm = m;
                element.depth = z;
            }
            // The same whichever pixel is in front: two of about half opacity leave a quarter
            // uncovered, giving about 0.75.
            const unsigned opacity = static_cast<unsigned>((1 - (1 - m) * (1 - a)) * kByteMost);
            const std::uint32_t own = element.colour;
            element.colour =
                comm::MakeColourWord(Channel(maya[2] * wm + comm::RedOf(own) * wa),
                                     Channel(maya[1] * wm + comm::GreenOf(own) * wa),
                                     Channel(maya[0] * wm + comm::BlueOf(own) * wa), opacity);
        }
    return true;
}

namespace
{
/// One frame: the target, the time, the camera, the lights, "render".
struct FrameRun
{
    const comm::CClientRenderParams& params;
    comm::CZBuffer* zbuffer;
    comm::CABuffer* abuffer;
    TemporaryCamera& camera;
    std::int32_t xres, yres;
    DepthRenderCallback* depth;
    ShadowMerging* shadows;
    std::vector<float> depths;

    /// A frame of the playback range.
    void run(std::int32_t f)
    {
        // Subtracted in 64 bits because two 32-bit frames can lie further apart than 32 bits hold;
        // PlaybackSpan has checked that the result fits.
        const auto index = std::int32_t(std::int64_t(f) - params.firstFrame);
        comm::CABufferFrame* aframe = nullptr;
        if (zbuffer)
        {
            comm::CZBufferFrame& frame = FrameOf(*zbuffer, index);
            // Refilled for each frame so that no earlier depth remains. The target and the
            // call-back take bare pointers into this array, so they are set after it has its size.
            depths.assign(std::size_t(frame.Width()) * std::size_t(frame.Height()), comm::kNoDepth);
            SetRenderTarget({depths.data(), nullptr, frame.Width(), frame.Height()});
            depth->frame = &frame;
            depth->depths = depths.data();
        }
        else
        {
            aframe = &FrameOf(*abuffer, index);
            FragmentGrid().Reset(aframe->Width(), aframe->Height());
            SetRenderTarget({nullptr, &FragmentGrid(), aframe->Width(), aframe->Height()});
        }
        // The time moves first, so that the shadow preparation and the render see the scene at
        // frame f.
        MAnimControl::setCurrentTime(MTime(f, MTime::uiUnit()));
        camera.SetFrame(params.viewport, f);
        MGlobal::displayInfo(FrameMessage("Rendering frame \u2116 %d ...\n", f).c_str());
        std::unique_ptr<LightShadowSettings> lights;
        // Without settings only this frame is given up; the loop goes on with the next. Otherwise
        // they stay alive until the frame is rendered and read out.
        if (shadows && !(lights = shadows->PrepareFrame()))
        {
            FragmentGrid().Clear();
            return;
        }
        camera.Render(xres, yres);
        if (aframe)
        {
            MComputation computation;
            computation.beginComputation();
            FragmentGrid().ReadOut(*aframe, [&] { return computation.isInterruptRequested(); });
            computation.endComputation();
        }
        MGlobal::displayInfo(FrameMessage("Finished rendering frame \u2116 %d\n", f).c_str());
    }
};
} // namespace

bool OnRender(const comm::CClientRenderParams& params, comm::CZBuffer* zbuffer,
              comm::CABuffer* abuffer, const std::string& session)
{
    if (!zbuffer && !abuffer)
        return false;
    // Capped at the playback range before anything is made.
    const RenderedSpan span =
        PlaybackSpan(params, zbuffer ? zbuffer->FrameCount() : abuffer->FrameCount());
    if (!span.fits)
    {
        MGlobal::displayError("The frames asked for lie too far outside the playback range");
        return false;
    }
    // The cursor and the shader insertion stand outside the try block, so they outlast the
    // handler, while everything made inside is destroyed before it runs.
    WaitCursor cursor;
    ShaderInsertion insertion;
    insertion.Insert();
    try
    {
        // Both sizes are checked before the camera is made, so a bad one leaves no camera behind.
        const std::int32_t xres = Resolution(params.viewport, "XRes");
        const std::int32_t yres = Resolution(params.viewport, "YRes");
        TemporaryCamera camera(params.viewport);
        // Declared before its registration and so destroyed after it; Maya never holds a pointer
        // to a dead call-back.
        DepthRenderCallback depth;
        std::unique_ptr<RegisteredCallback> depthRegistered;
        if (zbuffer)
            depthRegistered = std::make_unique<RegisteredCallback>(&depth);
        std::unique_ptr<ShadowMerging> shadows;
        if (params.renderType == comm::kRenderWithShadowMaps && !params.shadowInfos.empty())
            shadows = std::make_unique<ShadowMerging>(params, session);
        // Passing false means it moves no time itself; it is here to put the user's current time
        // back at the end, also after an exception.
        FrameSampler sampler(false);
        FrameRun frames{params, zbuffer, abuffer, camera, xres, yres, &depth, shadows.get(), {}};
        ForPlaybackFrames(span, [&](std::int32_t f) { frames.run(f); });
        // Also reached when no requested frame lay in the playback range.
        return true;
    }
    catch (const std::exception& error)
    {
        MGlobal::displayError(error.what());
        FragmentGrid().Clear();
        return false;
    }
}
} // namespace maya

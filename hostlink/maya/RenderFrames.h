// Frames rendered by Maya for the application (112, 113): a temporary
// camera of the application's, the CommSurfaceShader before every shader,
// Maya's "render" once a frame, and the samples resolved into the
// application's depth buffer or A-buffer. Everything it changes in Maya
// (the shading network, the camera, the lights, the time, the wait
// cursor) is put back on every way out.
#pragma once

#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostsdk/maya/include/MRenderCallback.h"

#include <cstdint>
#include <functional>
#include <string>

namespace maya
{
/// The largest picture and depth-map side the application may ask for.
constexpr std::int32_t kMostResolution = 16384;

/// The frames of a request, in 64 bits: from first to last, those from
/// `from` to `to` within Maya's playback range (none when from > to); the
/// rest are told and skipped. It fits when the buffer of that many frames
/// gains no more frames than are rendered.
struct RenderedSpan
{
    std::int64_t first = 0, last = -1;
    std::int64_t from = 0, to = -1;
    bool fits = true;
};
RenderedSpan PlaybackSpan(const comm::CClientRenderParams& params, std::int32_t frames);
/// Runs `frame` for each frame of the span within the playback range, in
/// order, and tells the others, before and after, as skipped ("Invalid
/// frame", one by one up to a few).
void ForPlaybackFrames(const RenderedSpan& span, const std::function<void(std::int32_t)>& frame);

/// Renders the frames of the request within the playback range into the
/// buffer; false (answered 1) for a missing or impossible parameter, or
/// frames so far outside the range that the buffer would gain more frames
/// than are rendered, with Maya as before.
bool OnRender(const comm::CClientRenderParams& params, comm::CZBuffer* zbuffer,
              comm::CABuffer* abuffer, const std::string& session = std::string());

/// Composes Maya's picture into the application's depth-buffer frame
/// when the picture is finished.
class DepthRenderCallback : public MRenderCallback
{
public:
    bool renderCallback(const MRenderData& data) override;

    comm::CZBufferFrame* frame = nullptr;
    const float* depths = nullptr; // the frame's size, rows from the bottom
};

/// "XRes", "YRes", "XShadowRes": an integer at key 0, within 1 to
/// kMostResolution; throws the library's exception otherwise.
std::int32_t Resolution(const comm::SceneObjectDesc& camera, const char* name);

/// The application's camera as a new Maya camera while it lives, deleted
/// at its end.
class TemporaryCamera
{
public:
    explicit TemporaryCamera(const comm::SceneObjectDesc& camera);
    ~TemporaryCamera();
    TemporaryCamera(const TemporaryCamera&) = delete;
    TemporaryCamera& operator=(const TemporaryCamera&) = delete;

    /// Sets the lens and place of the frame.
    void SetFrame(const comm::SceneObjectDesc& camera, std::int32_t frame);
    /// "render -x <width> -y <height> <camera>".
    void Render(std::int32_t width, std::int32_t height) const;
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::string m_fullPath;
};

/// A render call-back registered while it lives.
class RegisteredCallback
{
public:
    explicit RegisteredCallback(MRenderCallback* callback) : m_callback(callback)
    {
        if (m_callback)
            MRenderCallback::addCallback(m_callback, 0);
    }
    ~RegisteredCallback()
    {
        if (m_callback)
            MRenderCallback::removeCallback(m_callback);
    }
    RegisteredCallback(const RegisteredCallback&) = delete;
    RegisteredCallback& operator=(const RegisteredCallback&) = delete;

private:
    MRenderCallback* m_callback;
};

/// "Invalid frame № %d\n", "Rendering frame № %d ...\n", "Finished
/// rendering frame № %d\n", the sign in UTF-8, as Maya shows text.
std::string FrameMessage(const char* format, std::int32_t frame);
} // namespace maya

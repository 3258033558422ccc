// Frames rendered by Maya for the application (112, 113): a temporary
// camera of the application's, the CommSurfaceShader before every shader,
// Maya's "render" once a frame, and the samples resolved into the
// application's depth buffer or A-buffer. Everything it changes in Maya
// (the shading network, the camera, the lights, the time, the wait
// cursor) is put back on every way out.
//
// Render Z-Buffer (112) and Render A-Buffer (113): Maya renders the application's camera over the
// frames asked for ("XRes" x "YRes", 1 to 16384). Every shading engine gets a `CommSurfaceShader`
// before its shaders for the rendering; each camera-ray sample goes into a depth array, whose frame
// is composed with the application's by depth when the picture is done, or into the A-buffer's
// fragment store, resolved per object and side, nearest first. The frames are capped at the
// playback range before any frame is made: those outside are reported "Invalid frame № n" (a run of
// more than eight as "Invalid frames № a to b") and left as sent (the frame messages write their
// "№" in UTF-8, as Maya shows text, where the byte 0xB9 of the Windows Cyrillic code page would
// show garbled), and a request whose buffer would gain more frames than are rendered (frames far
// before the range) is answered 1. A mesh from the application with a face beyond its vertices
// makes nothing: Maya makes no mesh of it.
//
// Render Shadow (116): Maya renders the depth maps of the application's lights ("XShadowRes") and
// answers them as projection sets, six a point light.
//
// Render type 1: the application's shadow buffers are merged into Maya's depth maps as Maya makes
// them, so its objects cast shadows in Maya's picture; a buffer whose size is not the map's shows
// "Error : shadow map size and shadow buffer size are different !" and that light is left out.
//
// A render request from the application (112, 113, 116) reaches `CCommMaya` on the link client's
// reader, which sends it to the dispatch window of Maya's main thread and waits; everything below
// runs there, inside that one handler call (`hostlink/maya/RenderFrames.cpp`, `ShadowMaps.cpp`,
// `ShaderNodes.cpp`).
//
// 1. Shader insertion (`ShaderInsertion`): for every shading engine (`ls -type shadingEngine`) and
// its "surfaceShader" and "volumeShader" plugs, each source is disconnected and a new
// `CommSurfaceShader` put between: the source's colour and transparency go into it, its colour into
// the engine. The node passes both through and records every camera-ray sample (rayDepth 0) into
// the render target: a depth array (Z-buffer) or the fragment grid of the A-buffer store
// (`FragmentStore`: three pools of 256-node blocks, released in one pass). Each insertion keeps its
// undo commands ("delete n", "connectAttr s e").
//
// 2. Temporary camera (`TemporaryCamera`) made from the application's viewport, placed and given
// its lens each frame.
//
// 3. Call-backs, each registered for the whole request (`RegisteredCallback`):
// `DepthRenderCallback` composes Maya's finished picture into the application's frame by depth;
// with render type 1, `ShadowRenderCallback_` merges the application's shadow buffers into Maya's
// depth maps as Maya makes them (`ShadowMerging` sets up the lights each frame with a
// `LightShadowSettings`, which restores them when the frame ends); for 116 `ShadowRenderCallback`
// captures the maps (a point light's six through `CubeShadowCollector`).
//
// 4. Frames: for each frame inside the playback range the target is set, Maya's time moved, "render
// -x -y <camera>" run; an A-buffer frame is then read out of the fragment store.
//
// 5. Restore: every step above is bound to a scope, so on success, on a missing or impossible
// parameter and on any exception (answered 1) the call-backs go, the camera is deleted, the
// `FrameSampler` puts Maya's time back, the undo commands put the shading network back and clear
// the target, and the `WaitCursor` goes off, in that order.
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

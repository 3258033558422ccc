// The render notifications of the application: LightWave renders its scene
// from the application's view through "CoopCamera" into a Z-buffer (112)
// or an A-buffer (113), or the shadow map of one light through
// "ShadowCamera" (116). Each slot prepares Layout, makes the render current
// and starts "RenderFrame"; the capture servers fill the buffers and the
// end of the render sends the deferred answer.
#include "hostlink/client/LinkValues.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <cmath>
#include <exception>
#include <thread>

namespace lwlink
{
namespace
{
constexpr double kPi = 3.141592653589793;

/// A frame size the request may ask for; throws for another.
std::int32_t FrameSide(const comm::SceneObjectDesc& viewport, const char* name)
{
    // The size is read at frame 0 even when the request renders another frame, so an animated size
    // has no effect.
    const std::int32_t side = viewport.Block().Param(name).ValueForFrame(0).AsInt();
    // Both bounds are accepted: 1 and 16384 pass, 0 and 16385 throw. The exception ends in the
    // catch block of the calling request, which logs it and gives up the render.
    if (side < 1 || side > kMaxFrameSide)
        throw comm::ESceneException(std::string(name) + ": frame size out of range");
    return side;
}

// Divides the frame by the second number of the current time reading: frame 30 with a reading of
// 25 gives 1.2 seconds. A zero or negative reading gives time 0 instead of a division by zero.
double TimeOf(std::int32_t frame)
{
    const std::array<double, 2> now = ReadCurrentTime();
    return now[1] > 0 ? frame / now[1] : 0.0;
}

void SelectCamera(const char* name)
{
    // The camera is added only when no item has this name, so repeated requests reuse one camera
    // instead of filling the scene with copies.
    if (!FindItemByName(name))
        RunLayoutCommand(std::string("AddCamera ") + name);
    RunLayoutCommand(std::string("SelectByName ") + name);
}

/// Starts "RenderFrame" and has the render watched; false when Layout
/// did not run it.
bool StartRenderFrame()
{
    if (!RunLayoutCommand("RenderFrame"))
        return false;
    WakeUpPost();
    // The watch begins only once Layout has accepted the command; the flag tells it whether the
    // status window could already be found.
    WatchRender(FindWindowByTitlePrefix(kRenderStatusTitle) != nullptr);
    return true;
}

/// The value at the frame: the key there takes it, else a key is added
/// unless the last key before the frame holds it already.
void SetAtFrame(comm::SceneObjectParam& param, std::int32_t frame, const comm::MultiValue& value)
{
    auto& keys = param.Values();
    if (const auto at = keys.find(frame); at != keys.end())
        return void(at->second = value);
    // No key sits at the frame here, so this is the first key after it and the one before it is
    // the last earlier key. The test against the beginning covers an empty map and a frame before
    // all keys; both add a key. With keys 0: A and 10: B, setting A at 5 changes nothing, while
    // setting B at 5 adds a key.
    const auto after = keys.lower_bound(frame);
    if (after != keys.begin() && hostlink::ValuesEqual(std::prev(after)->second, value))
        return;
    keys[frame] = value;
}
} // namespace

bool LightWaveClient::StartDeferredRender()
{
    // On failure the capture state is cleared before returning, so the caller's false can be
    // answered at once and the next request need not wait for this render.
    if (!StartRenderFrame())
    {
        AbandonRender();
        return false;
    }
    DeferAnswer();
    return true;
}

bool LightWaveClient::RenderView(const comm::CClientRenderParams& request, comm::CZBuffer* depth,
                                 comm::CABuffer* coverage)
{
    // Exactly one of the two buffers is given, and it selects the code of the owed answer. Once
    // this succeeds the render is current, so each later exit must either start it or abandon it.
    if (!BeginRender(request, depth ? comm::kRenderZBuffer : comm::kRenderABuffer))
        return false;
    try
    {
        const bool shadows = request.renderType == comm::kRenderWithShadowMaps;
        const std::int32_t frame = request.firstFrame;
        // Shadow-map requests leave Layout at antialiasing 0, so the level is sent again before a
        // view with shadows.
        if (shadows)
            RunLayoutCommand(Printed("Antialiasing %d", int(Pending().antialiasing)));
        {
            // The lock covers just this assignment, because a waiting thread spins and yields; it
            // is released before the Layout commands that follow.
            std::lock_guard<CaptureLock> l(Capture().lock);
            Capture().currentFrame = frame;
        }
        const double t = TimeOf(frame);
        if (shadows)
            SetUpHostShadows(request, t);
        SelectCamera(kCoopCamera);
        const std::int32_t x = FrameSide(request.viewport, "XRes");
        const std::int32_t y = FrameSide(request.viewport, "YRes");
        const double aspect = double(x) / double(y);
        RunLayoutCommand(Printed("FrameSize %d %d", int(x), int(y)));
        RunLayoutCommand("CameraView");
        if (coverage)
            ApplyABufferAccess();
        ApplyImageBufferAccess();
        PlaceItemFromDescription(request.viewport, frame, float(t), 0, false, aspect);
        // The mask is built from the camera, so this has to follow its placement at the frame.
        if (shadows)
            RefreshCooperationMask(t);
        {
            // The caller's buffer is moved from only here, so a refused frame size or a failed
            // placement leaves it untouched.
            std::lock_guard<CaptureLock> l(Capture().lock);
            CaptureState& c = Capture();
            if (depth)
            {
                c.depthResult = std::make_unique<comm::CZBuffer>(std::move(*depth));
                if (c.depthResult->FrameCount() == 0)
                    c.depthResult->AddFrame();
                // This points into the buffer owned by the state, so it is taken after a missing
                // frame has been added and holds only while that buffer lives.
                c.depthFrame = &(*c.depthResult)[0];
            }
            else
            {
                // The application's fragments stay in this buffer, while the samples go to a new
                // one of the same size; the two are merged when the frame is finished.
                c.secondCoverage = std::make_unique<comm::CABuffer>(std::move(*coverage));
                c.coverageResult = std::make_unique<comm::CABuffer>(c.secondCoverage->Width(),
                                                                    c.secondCoverage->Height(), 0);
                c.coverageFrame = &c.coverageResult->AddFrame();
                if (c.secondCoverage->FrameCount() == 0)
                    c.secondCoverage->AddFrame();
            }
            c.finished = false;
        }
        return StartDeferredRender();
    }
    catch (const std::exception& e)
    {
        WriteLog(std::string("the render was not set up: ") + e.what());
    }
    AbandonRender();
    return false;
}

bool LightWaveClient::OnRenderZBuffer(const comm::CClientRenderParams& request,
                                      comm::CZBuffer& buffer)
{
    return RenderView(request, &buffer, nullptr);
}

bool LightWaveClient::OnRenderABuffer(const comm::CClientRenderParams& request,
                                      comm::CABuffer& buffer)
{
    return RenderView(request, nullptr, &buffer);
}

bool LightWaveClient::OnRenderShadow(const comm::CClientRenderParams& request,
                                     std::vector<comm::CShadowProjParamSet>&)
{
    // Only a shadow-map request is answered by the end of its render.
    if (request.renderType != comm::kRenderShadowMaps || !BeginRender(request, comm::kRenderShadow))
        return false;
    try
    {
        RefreshSceneSettings();
        RunLayoutCommand("Antialiasing 0");
        const std::int32_t frame = request.firstFrame;
        {
            std::lock_guard<CaptureLock> l(Capture().lock);
            Capture().currentFrame = frame;
        }
        const double t = TimeOf(frame);
        SelectCamera(kShadowCamera);
        const std::int32_t index = request.firstShadowValue;
        if (index < 0 || std::size_t(index) >= request.lights.size())
            throw comm::ESceneException("the light index lies outside the object list");
        const comm::SceneObjectDesc& L = request.lights[std::size_t(index)];
        // The light's matrix places the shadow camera. For a parallel light only the position is
        // replaced below, and the direction stays.
        Affine3x4 T =
            FromLinkMatrix(*L.Block().Param("WCSMatrix").ValueForFrame(frame).AsMatrix3DPtr());
        // The request itself is const, so the view angle and matrix are written into the viewport
        // held by the capture state.
        comm::SceneObjectDesc& viewport = Capture().params->viewport;
        const std::int32_t res = FrameSide(viewport, "XShadowRes");
        RunLayoutCommand(Printed("FrameSize %d %d", int(res), int(res)));
        RunLayoutCommand("CameraView");
        // An omni light gets 90 degrees because six such square views, one per cube face, cover
        // every direction.
        const double theta = L.Type() == comm::kOmniLight ? kPi / 2
                             : L.Type() == comm::kSpotlight
                                 ? L.Block().Param("Falloff").ValueForFrame(frame).AsDouble()
                                 : kNarrowView;
        SetAtFrame(viewport.Block().Param("FOV"), frame,
                   comm::MultiValue::OfNumber(comm::MultiValue::Double, theta));
        ApplyImageBufferAccess();
        comm::CShadowProjParamSet S;
        if (L.Type() == comm::kParallelLight)
        {
            const LWItemID light =
                FindItemOfKindByName(hostlink::LinkItemName(L.Name(), settings.uid), kLWLight);
            std::array<float, 3> p{};
            if (!light || !FrameDistantLight(light, S, p))
            {
                // Answered at once: 0 and no projection set.
                AbandonRender();
                return true;
            }
            T.t = p;
        }
        // Written after the framing may have moved the position and before the camera is placed
        // from this description.
        SetAtFrame(viewport.Block().Param("WCSMatrix"), frame,
                   comm::MultiValue::OfMatrix(LinkMatrix(T)));
        PlaceItemFromDescription(viewport, frame, float(t), 0, false, 1.0);
        if (L.Type() == comm::kOmniLight)
        {
            // Heading and pitch in degrees for each cube face: face 2 sends "Rotation -90 0 0". A
            // face number outside 0 to 5 sends zeros, the same view as face 4.
            static constexpr int kFaces[6][2] = {{0, -90}, {0, 90}, {-90, 0},
                                                 {90, 0},  {0, 0},  {180, 0}};
            const std::int32_t face = request.secondShadowValue;
            const bool known = face >= 0 && face < 6;
            RunLayoutCommand(Printed("Rotation %d %d %d", known ? kFaces[face][0] : 0,
                                     known ? kFaces[face][1] : 0, 0));
            // The rotation is keyed at the render time so that the later "GoToFrame" does not drop
            // it.
            RunLayoutCommand(Printed("CreateKey %f", t));
        }
        S.map = comm::CShadowBuffer(res, res);
        S.value = index;
        const double z = -ZoomForAngle(1.0, theta);
        const LWItemID camera = FindItemOfKindByName(kShadowCamera, kLWCamera);
        // The projection is read back from the placed camera, so it must come after the omni
        // rotation and its key to match what is rendered.
        S.projection =
            ToLinkProjection(ShadowViewMatrix(ReadItemFrame(camera, t), z, res, res, 1.0));
        S.depthOffset = -z;
        S.secondValue = 0;
        {
            std::lock_guard<CaptureLock> l(Capture().lock);
            Capture().shadowSets = {std::move(S)};
            Capture().finished = false;
        }
        RunLayoutCommand(Printed("GoToFrame %d", int(frame)));
        std::this_thread::sleep_for(std::chrono::milliseconds(settings.renderPauseMs));
        return StartDeferredRender();
    }
    catch (const std::exception& e)
    {
        WriteLog(std::string("the shadow render was not set up: ") + e.what());
    }
    // Reached only after an exception, such as a light index outside the list.
    AbandonRender();
    return false;
}
} // namespace lwlink

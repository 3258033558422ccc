// Rendering for the application in LightWave: the render capture state
// that the render requests set and the capture servers fill, the servers'
// activations, the end of a link rendering with its deferred answers, the
// host shadow records, the framing of shadow lights and the camera-view
// normal mask.
//
// Depth and coverage. The camera "CoopCamera" (added the first time, always selected) takes the
// view's frame size ("XRes", "YRes", 1 to 16384; a view without them, or larger, is answered 1 at
// once), becomes the render camera ("CameraView") and is placed and keyed like the view at the
// request's first frame; the image filter (and for an A-buffer the pixel filter) is applied once. A
// request of render type 1 first sends back the antialiasing level that the last scene refresh
// found, sets up the application's shadows (below) and builds the camera-view normal mask of
// "CoopCamera".
//
// Capture. The pixel filter records, for every sample of a link rendering, a fragment with its
// colour, depth and a 32-sub-sample coverage mask (4 ray casts for a covered pixel, 32 for a partly
// covered one, once per pixel); the image filter fills the Z-buffer's first frame by depth,
// completes the A-buffer frame and merges the application's own fragments into it, or fills the
// shadow buffer with LightWave's depths. A lock guards the state and the per-pixel lists, so
// samples taken on several threads never interleave in one pixel.
//
// Shadow maps. "ShadowCamera" renders at antialiasing 0 a square map of "XShadowRes": an omni light
// one cube face per request, a spot light through its "Falloff", a parallel light through a view of
// 0.01 radians from far back, framed on the objects that both cast and receive shadows (Layout's
// light of that name, without the user's "[uid] " prefix). A parallel light LightWave lacks, or a
// scene with nothing that casts and receives shadows, is answered 0 with no map at once; a request
// of another render type, or whose light index is outside its list, 1.
//
// The application's shadows. For a request of type 1, each shadow description naming a LightWave
// light becomes a record (its position in the request and the light's frame; a light without a cone
// (a spot's cone is read in Layout's radians, as its description takes it) stands where its framing
// puts it, and is left out when nothing casts and receives shadows); "CommShadowVolume" is applied
// and "RayTraceShadows" sent when ray-traced shadows were off. While that render runs, every shadow
// ray towards a recorded light looks its point up in the application's shadow buffers and adds an
// opaque sample as far as they shadow it.
//
// The end. The end of a link rendering sends Escape (0x1001B) to "Render Status", and the module's
// own sender thread sends the results as the deferred answer under the link lock, then runs pending
// code 6 once per depth or coverage result. A render that does not end by the render time-out, one
// stopped with Escape in "Render Status" or one whose link closed is answered 1 and its state
// freed, so later requests go on.
//
// Kept as the link has them. "CoopCamera", the frame size, the antialiasing level and
// "RayTraceShadows" stay as the render left them; `replyDeferred` is set after "RenderFrame"; the
// end of a render runs the start-up branch (a further panel); each request renders only its first
// frame; the frame points of parallel lights use the half extent itself, not the centre plus it.
//
// Bounding boxes. "CommBoundingBox" draws the twelve edges of a unit box around its item in
// Layout's views.
#pragma once

#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/SceneReaders.h"
#include "hostsdk/lightwave/include/LWRender.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lwlink
{
/// A LightWave depth beyond this is the background.
constexpr double kBackgroundDepth = 1e14;
/// The view of a parallel light's shadow, in radians.
constexpr double kNarrowView = 0.01;
/// A fourth coordinate below this projects nothing.
constexpr double kNoProjection = 1e-15;
/// Frame sizes above this are refused.
constexpr std::int32_t kMaxFrameSide = 16384;
/// The co-operation camera and the shadow camera.
constexpr const char* kCoopCamera = "CoopCamera";
constexpr const char* kShadowCamera = "ShadowCamera";
constexpr const char* kRenderStatusTitle = "Render Status";
/// The Escape key as the end of a rendering sends it.
constexpr WPARAM kEscapeKeyCode = 0x1001B;

/// A lock for the capture's short sections, taken for every sample: a
/// thread that finds it taken yields until it is free.
class CaptureLock
{
public:
    void lock()
    {
        while (m_taken.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_taken.clear(std::memory_order_release); }

private:
    std::atomic_flag m_taken = ATOMIC_FLAG_INIT;
};

/// The render capture state: which request renders and where its pixels go.
/// A render is current from its set-up until its answer is sent.
struct CaptureState
{
    /// Guards everything here: LightWave may sample on several threads.
    CaptureLock lock;
    std::unique_ptr<comm::CClientRenderParams> params;
    std::unique_ptr<comm::CZBuffer> depthResult;
    comm::CZBufferFrame* depthFrame = nullptr;
    std::unique_ptr<comm::CABuffer> coverageResult;
    comm::CABufferFrame* coverageFrame = nullptr;
    std::unique_ptr<comm::CABuffer> secondCoverage;
    std::vector<comm::CShadowProjParamSet> shadowSets;
    bool finished = false;
    /// The notification whose answer this render owes (112, 113 or 116).
    std::int32_t owedCode = 0;
    std::int32_t currentFrame = 0;
};
CaptureState& Capture();

/// What the pixel filter keeps per frame: per pixel its sample count and
/// coverage mask, and the render camera at the frame's time.
struct SampleCache
{
    std::vector<std::array<std::int32_t, 2>> pixels; // count, mask
    std::int32_t width = 0, height = 0;
    double pixelAspect = 1, zoom = 1;
    std::array<double, 3> position{}, forward{}, right{}, up{};
};
SampleCache& Samples();

/// Layout's ray cast: the distance to the first surface, negative for none.
using RayCastFunc = double (*)(const double position[3], const double direction[3]);
/// The coverage mask of a pixel from 4 or 32 ray casts.
std::int32_t CoverageMask(const SampleCache& cache, int ix, int iy, RayCastFunc rayCast);
/// One sample into the capture: what the pixel filter does with it.
void CaptureSample(const LWPixelAccess& access);
/// The finished frame into the capture: what the image filter does.
void CaptureFrame(const LWImageFilterAccess& access);
/// Reads the render camera at the frame's time and empties the cache.
void NewSampleFrame(LWGlobalFunc global, double time);

/// The end of a link rendering: "Render Status" gets Escape, the results
/// go out as the deferred answers, the state is idle again.
void EndLinkRendering();
/// How many times the end fired pending code 6 (for the tests).
int StartupFirings();

/// Makes the render current: waits for the one before it (at most the
/// render time-out), takes the request; false when the wait ran out.
bool BeginRender(const comm::CClientRenderParams& request, std::int32_t code);
/// Clears the capture state of a render that did not start.
void AbandonRender();
/// Watches the render that "RenderFrame" started until its answer went out.
void WatchRender(bool statusShown);
/// Whether a render is current.
bool RenderCurrent();
/// Ends the watch and the sender of answers (module shutdown).
void StopRenderWatch();
/// How long a render may take before it is answered 1.
std::chrono::milliseconds RenderTimeout();

// The servers' activations.
int ImageFilterActivate(int version, LWGlobalFunc global, void* local, void* serverData);
int PixelFilterActivate(int version, LWGlobalFunc global, void* local, void* serverData);
int VolumetricActivate(int version, LWGlobalFunc global, void* local, void* serverData);
int BoundingBoxActivate(int version, LWGlobalFunc global, void* local, void* serverData);

/// A shadow ray through the application's shadows: what the volumetric
/// does with it.
void ShadowRay(LWVolumeAccess& access);
/// The share of the window around (u, v) whose texels lie beyond z.
double FilteredShadow(const comm::CShadowBuffer& buffer, double u, double v, double z, double gx,
                      double gy);

// Host shadows.
using Matrix4 = std::array<std::array<double, 4>, 4>;
/// An item's frame: world position, forward, right and up.
using FrameAxes = std::array<std::array<double, 3>, 4>;
struct HostShadowRecord
{
    std::int32_t infoIndex = 0;
    FrameAxes light{};
};
std::vector<HostShadowRecord>& HostShadowRecords();
bool SetUpHostShadows(const comm::CClientRenderParams& request, double time);
double ZoomForAngle(double a, double theta);
Matrix4 ShadowViewMatrix(const FrameAxes& frame, double z, std::int32_t width, std::int32_t height,
                         double aspect);
comm::uniMatrix3D ToLinkProjection(const Matrix4& m);
/// The item's frame at the time, from LightWave's thread (code 11).
FrameAxes ReadItemFrame(LWItemID item, double time);

// Shadow-light framing.
/// The light's frame and target point at the time.
Affine3x4 LightFrameAt(LWItemID light, double time, std::array<float, 3>& target,
                       LWGlobalFunc global);
/// The worker of code 17.
void FrameShadowLight(LWGlobalFunc global);
/// Frames the set for the light (code 17) and gives the eye position.
bool FrameDistantLight(LWItemID light, comm::CShadowProjParamSet& set,
                       std::array<float, 3>& position);

// The camera-view normal mask.
struct NormalMask
{
    std::vector<std::array<float, 4>> records; // depth, normal x, y, z
    std::int32_t width = 0, height = 0;
    std::array<double, 16> projection{};
    std::array<float, 3> camera{};
};
NormalMask& CameraMask();
void ProjectPoint(const std::array<double, 16>& m, const double p[3], double out[3]);
void ClearMask(NormalMask& mask, std::int32_t width, std::int32_t height);
using MaskCorner = std::array<float, 3>; // pixel x, pixel y, depth
bool RasterizePolygon(const std::vector<MaskCorner>& corners, NormalMask& mask,
                      const std::array<float, 3>& normal);
/// The projection of a camera with zoom z0 of a W x H frame with pixel
/// aspect pa, from the inverse of its world matrix.
std::array<double, 16> MaskProjection(const Affine3x4& inverse, double zoom, std::int32_t width,
                                      std::int32_t height, double pixelAspect);
/// The worker of code 18.
void CameraViewMaskWorker(LWGlobalFunc global);
/// Builds the mask at the time when "CoopCamera" exists, else drops it.
void RefreshCooperationMask(double time);

/// The instance functions of the link's handlers, which keep nothing in
/// a scene: copying, loading and saving do nothing.
LWError NoCopy(LWInstance, LWInstance);
LWError NoLoad(LWInstance, const LWLoadState*);
LWError NoSave(LWInstance, const LWSaveState*);
} // namespace lwlink

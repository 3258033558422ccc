// The capture of LightWave's renders for the link: the pixel filter
// "CommABufferAccess" records coverage fragments, the image filter
// "CommImageBufferAccess" fills the depth frame, merges the coverage frame
// or fills the shadow buffer, and the end of a link rendering hands the
// results to the sender, which sends them as the deferred answers.
//
// The sender is a thread of the module's own, so that LightWave's thread
// never waits for the link: it sends each answer under the link lock and
// watches the render under way, ending it as failed at the render
// time-out, when "Render Status" went without an end, or when the link
// closed. A render notification that comes while an answer is still owed
// sends that answer itself from the reader (which holds the link lock).
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/lightwave/Rendering.h"

#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <thread>
#include <utility>

namespace lwlink
{
namespace
{
// All 32 bits set: each cell of the 8 by 4 grid in the pixel is covered.
constexpr std::int32_t kFullMask = -1;
constexpr int kMaskColumns = 8, kMaskRows = 4;
constexpr std::uint32_t kImageFilterFlags = 4096;
constexpr std::uint32_t kPixelFilterFlags = 0xA0001000u;
// Used by the sender between two looks at the render, and by StopRenderWatch between two looks at
// whether the sender has ended.
constexpr auto kWatchPoll = std::chrono::milliseconds(50);

// Its lock guards g_samples as well. Code that needs both this lock and g_watch.lock takes this
// one first, as WatchRender does.
CaptureState g_capture;
SampleCache g_samples;

/// A result of a render waiting for the sender: answers by code, or a
/// failure of the owed code.
struct Answer
{
    // The bodies are owned here, so they outlive the clearing of the capture state they were moved
    // from.
    std::vector<std::pair<std::int32_t, std::unique_ptr<comm::CStreamable>>> results;
    std::int32_t failedCode = 0;
};

// State shared by LightWave's thread, the link's reader and the sender. The flag current runs from
// BeginRender until the answers are out, while watching covers only the time in which the render
// may still be ended as failed. The flag senderEnded is atomic because StopRenderWatch reads it
// without the lock.
struct Watch
{
    std::mutex lock;
    std::condition_variable changed;
    std::unique_ptr<Answer> queued;
    bool current = false;
    bool watching = false;
    bool statusShown = false;
    std::chrono::steady_clock::time_point deadline;
    bool stop = false;
    std::atomic<bool> senderEnded{false};
    std::thread sender;
    int startupFirings = 0;
    // The thread has to be joined before its object goes away, as destroying a joinable
    // std::thread ends the process.
    ~Watch()
    {
        {
            std::lock_guard<std::mutex> l(lock);
            stop = true;
        }
        changed.notify_all();
        if (sender.joinable())
            sender.join();
    }
};
Watch g_watch;

// Cuts off the fraction: 0.5 gives 127. The ends are held, so values beyond 0 to 1 do not wrap
// around.
std::uint8_t Byte(double f)
{
    return f < 0 ? 0 : f >= 1 ? 255 : std::uint8_t(f * 255);
}

// CaptureSample and MergeCoverage store 1 - alpha here, so 0 means opaque. The list code uses that
// to decide what a fragment hides.
std::uint8_t Fourth(const comm::CABufferElement& e)
{
    return std::uint8_t(comm::FourthOf(e.colour));
}

// Depths are stored negated, so the larger one is nearer: -2 is in front of -5. Equal depths count
// as not nearer.
bool Nearer(const comm::CABufferElement& a, const comm::CABufferElement& b)
{
    return a.depth > b.depth;
}

/// Sends the answers as owed, or not at all; the caller holds the link
/// lock, under which an answer is taken from the queue, so that one taken
/// is never waiting for the lock.
void SendAnswers(const Answer& answer)
{
    LightWaveClient& client = Client();
    hostlink::CSocketTransport reply(client.link.AnswerSocket());
    for (const auto& [code, body] : answer.results)
        client.SendOwedAnswer(reply, code, true, body.get());
    if (answer.failedCode)
        client.SendOwedAnswer(reply, answer.failedCode, false, nullptr);
}

/// After the answers: the start-up code once a depth or coverage result,
/// and the render is no longer current.
void Finish(const Answer& answer)
{
    for (const auto& result : answer.results)
        if (result.first != comm::kRenderShadow)
        {
            // Runs without g_watch.lock, because the request waits for LightWave's thread, which
            // may itself need that lock in Queue or WatchRender.
            RunRequest(kStartupCode, [](PendingRequest&) {});
            std::lock_guard<std::mutex> l(g_watch.lock);
            ++g_watch.startupFirings;
        }
    {
        std::lock_guard<std::mutex> l(g_watch.lock);
        // Cleared only after the answers and the start-up requests, so a BeginRender that is
        // waiting cannot start a new render between them.
        g_watch.current = false;
    }
    g_watch.changed.notify_all();
}

/// Takes the queued answer and sends it under the link lock; null when
/// another thread took it first.
std::unique_ptr<Answer> SendQueued()
{
    std::unique_ptr<Answer> answer;
    Client().link.WithLinkLock(
        [&]
        {
            {
                std::lock_guard<std::mutex> l(g_watch.lock);
                // The move leaves the queue empty, so when the sender and the reader both come for
                // the answer only one of them sends it.
                answer = std::move(g_watch.queued);
            }
            if (answer)
                SendAnswers(*answer);
        });
    return answer;
}

// The caller holds the capture lock and sets finished itself. The frame pointers are cleared along
// with the results because CaptureSample and CaptureFrame take a non-null pointer as leave to
// write.
void ClearState(CaptureState& c)
{
    c.params.reset();
    c.depthResult.reset();
    c.depthFrame = nullptr;
    c.coverageResult.reset();
    c.coverageFrame = nullptr;
    c.secondCoverage.reset();
    c.shadowSets.clear();
    c.owedCode = 0;
}

void Queue(std::unique_ptr<Answer> answer)
{
    {
        std::lock_guard<std::mutex> l(g_watch.lock);
        g_watch.queued = std::move(answer);
        // The render has its outcome now, so the time-out must no longer apply to it.
        g_watch.watching = false;
    }
    g_watch.changed.notify_all();
}

/// Ends the render under way as failed, unless it ended meanwhile.
void CancelRender()
{
    std::unique_ptr<Answer> failure;
    {
        std::lock_guard<CaptureLock> l(g_capture.lock);
        // Looked at again under the lock: the render may have ended normally after the sender
        // judged it late, and its real results then stand.
        if (!g_capture.params || g_capture.finished)
            return;
        g_capture.finished = true;
        failure = std::make_unique<Answer>();
        // Must be read before ClearState, which sets owedCode to 0.
        failure->failedCode = g_capture.owedCode;
        ClearState(g_capture);
    }
    Queue(std::move(failure));
}

// Holds g_watch.lock except around calls that leave this code. An answer in the queue goes before
// the watch, and a stop is noticed on the next round.
void SenderLoop()
{
    std::unique_lock<std::mutex> l(g_watch.lock);
    while (!g_watch.stop)
    {
        if (g_watch.queued)
        {
            // SendQueued takes the link lock first and this lock inside it. Keeping this one here
            // would reverse that order and could lock up against the reader.
            l.unlock();
            if (const std::unique_ptr<Answer> answer = SendQueued())
                Finish(*answer);
            l.lock();
            continue;
        }
        if (g_watch.watching)
        {
            const bool late = std::chrono::steady_clock::now() >= g_watch.deadline;
            const bool statusShown = g_watch.statusShown;
            l.unlock();
            // A missing status window means the render stopped only if one was known to be shown;
            // otherwise the deadline and the link decide.
            const bool stopped = statusShown && !FindWindowByTitlePrefix(kRenderStatusTitle);
            const bool closed = !Client().link.Reading();
            if (late || stopped || closed)
                CancelRender();
            l.lock();
            // CancelRender's notification came before the wait below and would be missed, so the
            // queue is tested again first.
            if (g_watch.queued)
                continue;
        }
        // A timed wait, because the deadline, the status window and the link send no notification
        // of their own.
        g_watch.changed.wait_for(l, kWatchPoll);
    }
    // StopRenderWatch keeps serving messages until this is set, so it comes after the last call
    // that could need that thread.
    g_watch.senderEnded = true;
}

// Can be called for every render: it starts a thread only when there is none, and not at all while
// a stop is in progress.
void EnsureSender()
{
    std::lock_guard<std::mutex> l(g_watch.lock);
    if (!g_watch.sender.joinable() && !g_watch.stop)
    {
        g_watch.senderEnded = false;
        g_watch.sender = std::thread(SenderLoop);
    }
}

// The pixel filter's servers: its instance is the global-access function.
LWGlobalFunc g_pixelGlobal = nullptr;

// The function pointer itself serves as the instance, and PixelNewTime casts it back. Nothing is
// allocated, so NoDestroy has nothing to free.
LWInstance PixelCreate(void*, void*, LWError*)
{
    return reinterpret_cast<LWInstance>(g_pixelGlobal);
}
void NoDestroy(LWInstance) {}
const char* PixelDescribe(LWInstance)
{
    return "CommABufferAccess";
}
LWError PixelInit(LWInstance, int)
{
    return nullptr;
}
LWError PixelNewTime(LWInstance instance, int, double time)
{
    NewSampleFrame(reinterpret_cast<LWGlobalFunc>(instance), time);
    return nullptr;
}
void PixelCleanup(LWInstance)
{
    std::lock_guard<CaptureLock> l(g_capture.lock);
    g_samples.pixels.clear();
    // clear() alone would keep the storage, which holds an entry for each pixel of the frame.
    g_samples.pixels.shrink_to_fit();
}
void PixelEvaluate(LWInstance, const LWPixelAccess* access)
{
    CaptureSample(*access);
}
unsigned PixelFlags(LWInstance)
{
    return kPixelFilterFlags;
}

// The image filter's servers: a zero-filled instance of four bytes.
LWInstance ImageCreate(void*, void*, LWError* error)
{
    // The nothrow form turns a lack of memory into a null instance and an error text, so no
    // exception passes into LightWave.
    auto* instance = new (std::nothrow) std::int32_t(0);
    if (!instance && error)
        *error = "Couldn't allocate instance data.";
    return instance;
}
void ImageDestroy(LWInstance instance)
{
    delete static_cast<std::int32_t*>(instance);
}
const char* ImageDescribe(LWInstance)
{
    return "Comm ImgBuffer";
}
void ImageProcess(LWInstance, const LWImageFilterAccess* access)
{
    CaptureFrame(*access);
}
unsigned ImageFlags(LWInstance)
{
    return kImageFilterFlags;
}

/// Merges a fragment of the application's coverage buffer into the list.
void MergeFragment(comm::CABufferPixel& list, const comm::CABufferElement& f)
{
    if (list.Empty())
        return list.Append(f);
    const comm::CABufferElement& last = list.Back();
    // Behind the last fragment there is still something to see unless that one is both opaque and
    // full. If it is, the loop below finds no place for f and f is dropped.
    if (!Nearer(f, last) && (Fourth(last) != 0 || last.tag != kFullMask))
        return list.Append(f);
    for (std::size_t i = 0; i < list.Size(); ++i)
        if (Nearer(f, list[i]))
        {
            list.Insert(i, f);
            // An opaque fragment hides what lies behind it. In a list with depths -2 and -5, an
            // opaque one at -3 goes in at index 1 and the one at -5 is removed.
            if (Fourth(f) == 0)
                list.EraseFrom(i + 1);
            return;
        }
}

void MergeCoverage(const LWImageFilterAccess& access, CaptureState& c)
{
    comm::CABufferFrame& frame = *c.coverageFrame;
    // Only the first frame of the application's buffer is merged; without one, the pass just
    // updates the colours and depths.
    const comm::CABufferFrame* second =
        c.secondCoverage && c.secondCoverage->FrameCount() > 0 ? &(*c.secondCoverage)[0] : nullptr;
    const int w = std::min(frame.Width(), access.width),
              h = std::min(frame.Height(), access.height);
    for (int y = 0; y < h; ++y)
    {
        const float* r = access.getLine(kLWBufferRed, y);
        const float* g = access.getLine(kLWBufferGreen, y);
        const float* b = access.getLine(kLWBufferBlue, y);
        const float* a = access.getLine(kLWBufferAlpha, y);
        const float* d = access.getLine(kLWBufferDepth, y);
        comm::CABufferPixel* row = &frame.Pixels()[std::size_t(y) * std::size_t(frame.Width())];
        const comm::CABufferPixel* secondRow =
            second && y < second->Height()
                ? &second->Pixels()[std::size_t(y) * std::size_t(second->Width())]
                : nullptr;
        for (int x = 0; x < w; ++x)
        {
            comm::CABufferPixel& list = row[x];
            for (comm::CABufferElement& e : list)
                if (e.tag == kFullMask)
                {
                    e.colour =
                        comm::MakeColourWord(Byte(r[x]), Byte(g[x]), Byte(b[x]), Byte(1.0 - a[x]));
                    e.depth = -d[x];
                }
            if (secondRow && x < second->Width())
                for (const comm::CABufferElement& f : secondRow[x])
                    MergeFragment(list, f);
            // The image is written back with the values it came with, so the merge changes the
            // link's buffer and not LightWave's picture.
            const float rgb[3] = {r[x], g[x], b[x]};
            access.setRGB(x, y, rgb);
            access.setAlpha(x, y, a[x]);
        }
    }
    c.secondCoverage.reset();
}

// Mixes LightWave's image into the depth frame pixel by pixel, over the area both share. The
// frame's depths are negated ones, so the sign is turned before comparing and again when storing.
void ComposeDepth(const LWImageFilterAccess& access, comm::CZBufferFrame& frame)
{
    const int w = std::min(frame.Width(), access.width),
              h = std::min(frame.Height(), access.height);
    for (int y = 0; y < h; ++y)
    {
        const float* lines[4] = {access.getLine(kLWBufferRed, y), access.getLine(kLWBufferGreen, y),
                                 access.getLine(kLWBufferBlue, y),
                                 access.getLine(kLWBufferAlpha, y)};
        const float* depth = access.getLine(kLWBufferDepth, y);
        for (int x = 0; x < w; ++x)
        {
            comm::ZBufferElement& e = frame.At(x, y);
            // Kept in a variable because the old fourth value is needed for the new colour word
            // after the colours are mixed.
            const double f = comm::FourthOf(e.colour);
            double rgb[3] = {double(comm::RedOf(e.colour)), double(comm::GreenOf(e.colour)),
                             double(comm::BlueOf(e.colour))};
            const double alpha = lines[3][x];
            if (-e.depth < depth[x])
            {
                // The frame's pixel is in front, and its fourth value sets how much of LightWave's
                // shows through. With 100 in the frame and 0.5 from LightWave, f = 0 gives 127.5 +
                // 100, cut to 227, and f = 255 leaves 100.
                const double k = 1 - f / 255;
                for (int i = 0; i < 3; ++i)
                    rgb[i] = std::trunc(255 * k * lines[i][x] + rgb[i]);
            }
            else
            {
                // LightWave's pixel is in front or level, and its alpha says how much of the
                // frame's colour remains. With alpha 0.5, colour 0.5 and 100 in the frame, the sum
                // 127.5 + 50 is cut to 177.
                const double m = 1 - alpha;
                for (int i = 0; i < 3; ++i)
                    rgb[i] = std::trunc(255 * lines[i][x] + m * rgb[i]);
                e.depth = -depth[x];
            }
            // The sums can pass 255, and a component that large would spill out of its byte in the
            // colour word.
            const auto limited = [](double v) { return unsigned(std::clamp(v, 0.0, 255.0)); };
            e.colour = comm::MakeColourWord(limited(rgb[0]), limited(rgb[1]), limited(rgb[2]),
                                            unsigned((255 - f) * alpha));
        }
    }
}
} // namespace

// The reference brings no lock with it; whoever reads or changes the state has to hold its lock.
CaptureState& Capture()
{
    return g_capture;
}

// Guarded by the lock in Capture(), not by one of its own.
SampleCache& Samples()
{
    return g_samples;
}

int StartupFirings()
{
    std::lock_guard<std::mutex> l(g_watch.lock);
    return g_watch.startupFirings;
}

// Casts rays through the cell centres of an 8 by 4 grid inside the pixel and keeps a bit for each
// ray that hits. The four corners go first; if all of them hit, the pixel is taken as full and the
// other 28 rays are saved.
std::int32_t CoverageMask(const SampleCache& s, int ix, int iy, RayCastFunc rayCast)
{
    const double halfHeight = s.height / 2.0;
    const auto covered = [&](int c, int r)
    {
        // The offsets 0.0625 and 0.125 are half a cell, so the ray goes through its centre. Both
        // axes are measured in half heights from the middle: at a height of 480, the top row has v
        // = 1 - 0.125 / 240, just below 1.
        const double u = (c * 0.125 + 0.0625 + ix - s.width / 2.0) * s.pixelAspect / halfHeight;
        const double v = 1 - (r * 0.25 + 0.125 + iy) / halfHeight;
        double d[3];
        double length = 0;
        for (int i = 0; i < 3; ++i)
        {
            d[i] = s.zoom * s.forward[std::size_t(i)] + v * s.up[std::size_t(i)] +
                   u * s.right[std::size_t(i)];
            length += d[i] * d[i];
        }
        length = std::sqrt(length);
        // A zero direction cannot be normalised and is passed on unchanged.
        if (length > 0)
            for (double& x : d)
                x /= length;
        return rayCast(s.position.data(), d) >= 0;
    };
    // The first cell is the highest bit and the cells follow row by row: (0, 0) is bit 31 and (7,
    // 3) is bit 0.
    const auto bit = [](int c, int r) { return std::uint32_t(1) << (31 - 8 * r - c); };
    std::uint32_t mask = 0xFFFFFFFFu;
    const int corners[4][2] = {
        {0, 0}, {kMaskColumns - 1, 0}, {0, kMaskRows - 1}, {kMaskColumns - 1, kMaskRows - 1}};
    bool all = true;
    for (const auto& corner : corners)
        if (!covered(corner[0], corner[1]))
            mask &= ~bit(corner[0], corner[1]), all = false;
    if (all)
        return kFullMask;
    for (int r = 0; r < kMaskRows; ++r)
        for (int c = 0; c < kMaskColumns; ++c)
        {
            // The corners were settled above and their bits are already right, so no second ray is
            // spent on them.
            const bool corner = (c == 0 || c == kMaskColumns - 1) && (r == 0 || r == kMaskRows - 1);
            if (!corner && !covered(c, r))
                mask &= ~bit(c, r);
        }
    return std::int32_t(mask);
}

// Takes the camera's axes, position and zoom once for each frame time, so CoverageMask can work
// out its rays without asking LightWave for each sample.
void NewSampleFrame(LWGlobalFunc global, double time)
{
    if (!Module().started || !global)
        return;
    const auto* scene = Service<LWSceneInfo>(global, kLWSceneInfo);
    const auto* cameras = Service<LWCameraInfo>(global, kLWCameraInfo);
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    if (!scene || !cameras || !items)
        return;
    const LWItemID camera = scene->renderCamera ? scene->renderCamera(time) : 0;
    std::lock_guard<CaptureLock> l(g_capture.lock);
    SampleCache& s = g_samples;
    s.pixelAspect = scene->pixelAspect;
    // A negative size would turn into a huge count when it is converted for the assign below.
    s.width = std::max(scene->frameWidth, 0);
    s.height = std::max(scene->frameHeight, 0);
    s.zoom = cameras->zoomFactor(camera, time);
    items->param(camera, kLWRight, time, s.right.data());
    items->param(camera, kLWUp, time, s.up.data());
    items->param(camera, kLWForward, time, s.forward.data());
    items->param(camera, kLWWorldPosition, time, s.position.data());
    // Each pair holds the samples taken so far and the coverage mask. The zero count tells
    // CaptureSample to work out the mask anew for this frame.
    s.pixels.assign(std::size_t(s.width) * std::size_t(s.height), {0, 0});
}

void CaptureSample(const LWPixelAccess& access)
{
    float rgba[4] = {};
    float d = 0;
    access.getVal(kLWBufferRed, 4, rgba);
    access.getVal(kLWBufferDepth, 1, &d);
    // Every way out of this function goes through pass, which hands the sample back as it came, so
    // the capture does not alter the render.
    const auto pass = [&] { access.setRGBA(rgba); };
    std::lock_guard<CaptureLock> l(g_capture.lock);
    CaptureState& c = g_capture;
    SampleCache& s = g_samples;
    if (!c.coverageFrame || !c.params || d > kBackgroundDepth)
        return pass();
    // Tested against both the cache and the coverage frame, as each is indexed with its own width.
    const int ix = int(access.sx), iy = int(access.sy);
    if (ix < 0 || iy < 0 || ix >= s.width || iy >= s.height || ix >= c.coverageFrame->Width() ||
        iy >= c.coverageFrame->Height())
        return pass();
    auto& pixel = s.pixels[std::size_t(iy) * std::size_t(s.width) + std::size_t(ix)];
    // The rays are costly, so the mask is worked out while the count is 0 and reused by the
    // pixel's later samples.
    if (pixel[0] == 0)
        pixel[1] = CoverageMask(s, ix, iy, access.rayCast);
    const std::int32_t mask = pixel[1];
    if (mask == 0)
        return pass();
    comm::CABufferElement n;
    n.colour =
        comm::MakeColourWord(Byte(rgba[0]), Byte(rgba[1]), Byte(rgba[2]), Byte(1.0 - rgba[3]));
    n.depth = -d;
    n.tag = mask;
    comm::CABufferPixel& list =
        c.coverageFrame
            ->Pixels()[std::size_t(iy) * std::size_t(c.coverageFrame->Width()) + std::size_t(ix)];
    // The order of the cases matters. A sample behind a translucent last fragment is appended;
    // otherwise a full one is sorted in by depth, a pixel's first partial one goes to the front if
    // it is nearest, and later partial ones are averaged into the fragment with the same mask.
    if (list.Empty() || (!Nearer(n, list.Back()) && Fourth(list.Back()) != 0))
        list.Append(n);
    else if (mask == kFullMask)
    {
        for (std::size_t i = 0; i < list.Size(); ++i)
            if (Nearer(n, list[i]))
            {
                list.Insert(i, n);
                if (Fourth(n) == 0)
                    list.EraseFrom(i + 1);
                break;
            }
    }
    else if (pixel[0] == 0)
    {
        if (Nearer(n, list.Front()))
            list.InsertFront(n);
    }
    else
        for (comm::CABufferElement& e : list)
            if (e.tag == mask)
            {
                const auto k = unsigned(pixel[0]);
                // A running average in whole numbers, weighted by the samples before: with k = 3,
                // an old value of 100 and a new one of 140 give 440 / 4 = 110.
                const auto mix = [k](unsigned a, unsigned b)
                { return std::min((a * k + b) / (k + 1), 255u); };
                e.colour = comm::MakeColourWord(
                    mix(comm::RedOf(e.colour), comm::RedOf(n.colour)),
                    mix(comm::GreenOf(e.colour), comm::GreenOf(n.colour)),
                    mix(comm::BlueOf(e.colour), comm::BlueOf(n.colour)), mix(Fourth(e), Fourth(n)));
                // Depth is not averaged; the fragment keeps the nearest one seen.
                if (Nearer(n, e))
                    e.depth = n.depth;
                break;
            }
    // Counted after the list is updated, since the branches above need the number of earlier
    // samples.
    ++pixel[0];
    pass();
}

void CaptureFrame(const LWImageFilterAccess& access)
{
    std::unique_lock<CaptureLock> l(g_capture.lock);
    CaptureState& c = g_capture;
    // No link render is under way, so the user's own render passes through with its pixels
    // unchanged.
    if (!c.params)
    {
        for (int y = 0; y < access.height; ++y)
        {
            const float* r = access.getLine(kLWBufferRed, y);
            const float* g = access.getLine(kLWBufferGreen, y);
            const float* b = access.getLine(kLWBufferBlue, y);
            const float* a = access.getLine(kLWBufferAlpha, y);
            for (int x = 0; x < access.width; ++x)
            {
                const float rgb[3] = {r[x], g[x], b[x]};
                access.setRGB(x, y, rgb);
                access.setAlpha(x, y, a[x]);
            }
        }
        return;
    }
    const std::int32_t type = c.params->renderType;
    // A coverage frame decides the branch whatever the render type is.
    if (c.coverageFrame)
        MergeCoverage(access, c);
    else if (type == comm::kRenderPicture || type == comm::kRenderWithShadowMaps)
    {
        if (!c.depthFrame)
            return;
        ComposeDepth(access, *c.depthFrame);
    }
    else if (type == comm::kRenderShadowMaps && !c.shadowSets.empty())
    {
        // Only the first set's map is filled by this image, with depths negated as in the other
        // buffers.
        comm::CShadowBuffer& map = c.shadowSets.front().map;
        const int w = std::min(map.Width(), access.width),
                  h = std::min(map.Height(), access.height);
        for (int y = 0; y < h; ++y)
        {
            const float* depth = access.getLine(kLWBufferDepth, y);
            for (int x = 0; x < w; ++x)
                map.At(x, y) = -depth[x];
        }
    }
    // CancelRender or an earlier end has already settled this render, and a second end would queue
    // another answer.
    if (c.finished)
        return;
    // EndLinkRendering sends messages to a window and waits for them, which must not happen with
    // the capture lock held.
    l.unlock();
    EndLinkRendering();
}

void EndLinkRendering()
{
    if (HWND status = FindWindowByTitlePrefix(kRenderStatusTitle))
    {
        // Sent and not posted, so the status window has handled the Escape key before the results
        // are collected.
        SendMessageA(status, WM_SHOWWINDOW, 1, 0);
        SendMessageA(status, WM_KEYDOWN, kEscapeKeyCode, 0);
    }
    auto answer = std::make_unique<Answer>();
    {
        std::lock_guard<CaptureLock> l(g_capture.lock);
        CaptureState& c = g_capture;
        // Set in the same locked section that takes the results, so that CancelRender finds either
        // an open render or a finished one and never adds a failure to a success.
        c.finished = true;
        if (c.depthResult)
            answer->results.emplace_back(comm::kRenderZBuffer, std::move(c.depthResult));
        if (c.coverageResult)
            answer->results.emplace_back(comm::kRenderABuffer, std::move(c.coverageResult));
        if (c.params && c.params->renderType == comm::kRenderShadowMaps)
        {
            auto list = std::make_unique<comm::CShadowSetList>();
            list->sets = std::move(c.shadowSets);
            answer->results.emplace_back(comm::kRenderShadow, std::move(list));
        }
        // Comes after the moves; earlier it would throw the results away.
        ClearState(c);
    }
    // Makes sure there is a thread to take the answer before it is queued.
    EnsureSender();
    Queue(std::move(answer));
}

// Lets one render be current at a time. It waits up to twice the render time-out for the previous
// one and returns false if that is still current, leaving the capture state untouched.
bool BeginRender(const comm::CClientRenderParams& request, std::int32_t code)
{
    const auto deadline = std::chrono::steady_clock::now() + 2 * RenderTimeout();
    std::unique_lock<std::mutex> l(g_watch.lock);
    while (g_watch.current)
    {
        if (g_watch.queued)
        {
            // Owed before this notification: the reader holds the link lock.
            l.unlock();
            // The caller already holds the link lock and SendQueued asks for it again, so this
            // depends on WithLinkLock letting the holding thread in. Waiting for the sender
            // instead would block, as it needs the same lock.
            if (const std::unique_ptr<Answer> answer = SendQueued())
                Finish(*answer);
            l.lock();
            continue;
        }
        // The flag is tested again after a time-out, so a render that ended at the last moment
        // still lets this one start.
        if (g_watch.changed.wait_until(l, deadline) == std::cv_status::timeout && g_watch.current)
            return false;
    }
    // Set before the lock is let go, so two callers cannot both find the place free.
    g_watch.current = true;
    l.unlock();
    std::lock_guard<CaptureLock> c(g_capture.lock);
    ClearState(g_capture);
    g_capture.params = std::make_unique<comm::CClientRenderParams>(request);
    g_capture.owedCode = code;
    g_capture.finished = false;
    return true;
}

// Drops the render without queueing an answer, so the code that was owed gets none from here.
void AbandonRender()
{
    {
        std::lock_guard<CaptureLock> c(g_capture.lock);
        ClearState(g_capture);
        g_capture.finished = true;
    }
    {
        std::lock_guard<std::mutex> l(g_watch.lock);
        g_watch.current = false;
    }
    g_watch.changed.notify_all();
}

void WatchRender(bool statusShown)
{
    EnsureSender();
    std::lock_guard<CaptureLock> c(g_capture.lock);
    // A render can end before the watch begins. Holding the capture lock across this test and the
    // flag below keeps an end from slipping in between and leaving a finished render under watch.
    if (!g_capture.params || g_capture.finished)
        return;
    {
        std::lock_guard<std::mutex> l(g_watch.lock);
        g_watch.watching = true;
        g_watch.statusShown = statusShown;
        // The time-out counts from here and not from BeginRender.
        g_watch.deadline = std::chrono::steady_clock::now() + RenderTimeout();
    }
    g_watch.changed.notify_all();
}

bool RenderCurrent()
{
    std::lock_guard<std::mutex> l(g_watch.lock);
    return g_watch.current;
}

void StopRenderWatch()
{
    {
        std::lock_guard<std::mutex> l(g_watch.lock);
        g_watch.stop = true;
    }
    g_watch.changed.notify_all();
    if (g_watch.sender.joinable())
    {
        // The sender may be asking this thread's windows: serve it.
        while (!g_watch.senderEnded)
        {
            MSG message;
            // Even without removing anything, PeekMessageA delivers messages sent from other
            // threads. The sender may be waiting on one, and a plain join would then never return.
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
            // Wakes for a sent message, or after the poll time to look at senderEnded again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(kWatchPoll.count()), QS_SENDMESSAGE);
        }
        g_watch.sender.join();
    }
    std::lock_guard<std::mutex> l(g_watch.lock);
    // Allows EnsureSender to start a new thread later. An answer still in the queue is dropped
    // unsent.
    g_watch.stop = false;
    g_watch.queued.reset();
    g_watch.current = g_watch.watching = false;
}

std::chrono::milliseconds RenderTimeout()
{
    return std::chrono::milliseconds(Client().settings.renderTimeoutMs);
}

int ImageFilterActivate(int version, LWGlobalFunc, void* local, void*)
{
    if (version != kLWHandlerVersion)
        return kLWActivateBadVersion;
    auto* handler = static_cast<LWImageFilter4Handler*>(local);
    // With no handler to fill in there is nothing to do, and the activation still reports success.
    if (!handler || !handler->inst)
        return kLWActivateOk;
    *handler->inst = {nullptr, ImageCreate, ImageDestroy, NoCopy, NoLoad, NoSave, ImageDescribe};
    handler->process = ImageProcess;
    handler->flags = ImageFlags;
    return kLWActivateOk;
}

int PixelFilterActivate(int version, LWGlobalFunc global, void* local, void*)
{
    if (version != kLWHandlerVersion)
        return kLWActivateBadVersion;
    auto* handler = static_cast<LWPixelFilterHandler*>(local);
    if (!handler)
        return kLWActivateOk;
    // Has to be set by the time an instance is made, because PixelCreate hands this value out as
    // the instance.
    g_pixelGlobal = global;
    *handler->inst = {nullptr, PixelCreate, NoDestroy, NoCopy, NoLoad, NoSave, PixelDescribe};
    *handler->rend = {PixelInit, PixelCleanup, PixelNewTime};
    handler->evaluate = PixelEvaluate;
    handler->flags = PixelFlags;
    return kLWActivateOk;
}

// A null error means success. Both filters use these three, as neither keeps settings that would
// have to be copied, loaded or saved.
LWError NoCopy(LWInstance, LWInstance)
{
    return nullptr;
}

LWError NoLoad(LWInstance, const LWLoadState*)
{
    return nullptr;
}

LWError NoSave(LWInstance, const LWSaveState*)
{
    return nullptr;
}
} // namespace lwlink

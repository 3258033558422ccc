// Renderings for the application: the request read on the link thread,
// the render thread, and the result written into the application's depth
// image (or a stream of this side's own) and answered with MIX_AFTER_RENDER.
#include "hostlink/max/MRV_MAX_Interface.h"

#include "hostlink/max/DepthComposition.h"
#include "hostlink/max/MainThreadLocker.h"
#include "hostlink/max/MaxFilter.h"

#include "hostlink/max/MaxLinkGlobals.h"

#include "base/CLog.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"
#include "render/A_Buffer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr const char* kResultStream = "MRV_MAX_ExStreamw";
constexpr float kNoDepthBound = 1.0e20f;
/// The largest frame, and region, a request may ask for.
constexpr int kLargestSide = 16384;
// MaxRenderInterface::Prepare tests for the same mode with a literal 3; the two must change
// together.
constexpr int kDepthMode = 3;
/// A packed line starts with its length; none is longer than this.
constexpr std::int32_t kLineLengthBytes = 4;
constexpr std::int32_t kLargestLine = 64 << 20;

// Image_Info carries its depth values as integers; this keeps the float's bit pattern instead of
// converting it, so 1.0f becomes 0x3F800000.
std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Whether a request can be rendered as it stands: a unit that scales, a
/// size and region inside a frame of a size that can be made, and a camera
/// that points.
bool Renderable(const mix::MXC_RenderData& r)
{
    const int fullWidth = MaxRenderInterface::FullWidth(r);
    const int fullHeight = MaxRenderInterface::FullHeight(r);
    // Added in 64 bits, because an offset near the largest int plus a width would overflow and
    // could pass the test below.
    const std::int64_t right = std::int64_t(r.m_Raster[2]) + r.m_Width;
    const std::int64_t bottom = std::int64_t(r.m_Raster[3]) + r.m_Height;
    const Vector3D toTarget = r.m_ViewPlaneCentre - r.m_Eye;
    // Finiteness is tested as well as sign, as infinity would pass a plain "greater than zero". A
    // frame 640 wide with left 600 and width 100 ends at 700 and is refused. Eye and target may
    // coincide only in a parallel view; a perspective one divides by their distance.
    return std::isfinite(r.m_UnitScale) && r.m_UnitScale > 0.0f && r.m_Width > 0 &&
           r.m_Height > 0 && fullWidth <= kLargestSide && fullHeight <= kLargestSide &&
           r.m_Raster[2] >= 0 && r.m_Raster[3] >= 0 && right <= fullWidth && bottom <= fullHeight &&
           std::isfinite(r.m_PlaneWidth) && r.m_PlaneWidth > 0.0f &&
           std::isfinite(r.m_PlaneHeight) && r.m_PlaneHeight > 0.0f && Finite(r.m_Eye) &&
           Finite(r.m_ViewPlaneCentre) && Finite(r.m_ViewDirection) && Finite(r.m_Up) &&
           r.m_ViewDirection.length() > 0.0 && r.m_Up.length() > 0.0 &&
           (!r.m_Perspective || toTarget.length() > 0.0);
}
} // namespace

// With `only` the current filter is cleared just when it is still that one, in a single atomic
// step, so a filter that ends late does not remove its successor.
void MRV_MAX_Interface::SetCurrentFilter(MRV_MAXFilter* filter, MRV_MAXFilter* only)
{
    if (only)
        m_CurrentFilter.compare_exchange_strong(only, nullptr);
    else
        m_CurrentFilter = filter;
}

void MRV_MAX_Interface::OnAfterRender(mix::FileMapStream& stream)
{
    if (MRV_MAXFilter* filter = m_CurrentFilter.load())
        filter->OnAfterRender(stream);
}

// Reads and checks the request under the exchange lock, building its streams in locals, and hands
// them to the members only when all of it is accepted. The return value is 0 either way; the
// application learns the outcome from a later message.
int MRV_MAX_Interface::OnBeforeRender(mix::FileMapStream& stream)
{
    if (!LockExchange())
        return 0;
    if (IsRendering())
    {
        UnlockExchange();
        return 0;
    }
    // The last rendering's thread may still be answering: what it uses is
    // replaced only once it has ended.
    EndRenderThread();
    mix::MXC_RenderData request;
    mix::ZBuffer_Info depth;
    mix::ABuffer_Info coverage;
    bool accepted = request.ExtractFrom(stream) && Renderable(request);
    std::unique_ptr<mix::ZBF_ImageStream> image;
    std::unique_ptr<mix::ABF_ImageStream> scene;
    if (accepted && request.m_MapFormat == mix::MXC_RenderData::kABufferFormat)
    {
        // A line must hold its 4-byte length and at least one byte more, so 4 itself is refused
        // and 5 is the least.
        accepted = request.m_ABufferLineSize > kLineLengthBytes &&
                   request.m_ABufferLineSize <= kLargestLine && coverage.ExtractFrom(stream);
        if (accepted)
        {
            scene = std::make_unique<mix::ABF_ImageStream>(coverage.m_Info,
                                                           mix::FileMapStream::OpenShared);
            accepted = scene->Create() == 0 && PrepareBand(request, *scene);
        }
    }
    else if (accepted && request.m_MapFormat == kDepthMode)
    {
        accepted = depth.ExtractFrom(stream);
        if (accepted)
        {
            image = std::make_unique<mix::ZBF_ImageStream>(depth.m_Info,
                                                           mix::FileMapStream::OpenShared);
            accepted = image->Create() == 0;
        }
    }
    if (accepted)
    {
        // Both are assigned, so the one this request does not use becomes null and drops what an
        // earlier request left. In a mode with neither, AfterRendering makes a result stream
        // itself.
        m_ZStream = std::move(image);
        m_AStream = std::move(scene);
        m_RenderRequest = request;
        m_RenderType = request.m_MapFormat;
        m_RenderInProgress = 1;
        // Set before the lock is released, so that the next request to take it finds a rendering
        // under way.
        m_IsRendering = 1;
        m_Cancel = 0;
    }
    UnlockExchange();
    if (!accepted)
    {
        PostThreadMessageA(LinkThreadId(), kRefusedRendering, 0, 0);
        return 0;
    }
    // Called after unlocking: preparing the renderer and waiting for the main thread can take
    // long, and the exchange should not be held meanwhile.
    StartRendering();
    return 0;
}

// Reads a length and that many bytes of scene globals from the image into a new band. The band,
// line stream and size already in use are replaced only after every step has succeeded.
bool MRV_MAX_Interface::PrepareBand(const mix::MXC_RenderData& request, mix::ABF_ImageStream& image)
{
    std::int32_t n = -1;
    image.Seek(mix::ImageStream::kRecordsAt, 0);
    // The length comes from the other process: it is checked for sign before the unsigned
    // comparison and against what is left, so that the unpacking stays inside the mapping.
    if (!image.ReadInt32(n) || n < 0 || std::uint32_t(n) > image.Left())
        return false;
    auto band = std::make_unique<A_Buffer>(request.m_Width, kBandRows, AbstractImage::RGBAlpha);
    const unsigned char* globals = image.BytesAt(std::uint32_t(n));
    if (!globals || band->unpackSceneGlobals(reinterpret_cast<const char*>(globals), n,
                                             A_Buffer::GlobalsAndFilters, true, true) < 0)
        return false;
    auto lines = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared,
                                                      std::uint32_t(request.m_ABufferLineSize),
                                                      mix::kABufferLineStreamName);
    if (lines->Create() != mix::FileMapStream::NoError)
        return false;
    m_Band = std::move(band);
    m_LineStream = std::move(lines);
    m_LineSize = request.m_ABufferLineSize;
    std::fill(std::begin(m_RowTable), std::end(m_RowTable), -1);
    m_NextRow = 0;
    m_FilledRows = 0;
    return true;
}

// Only asks: the line arrives later through OnSetABufferLine, which signals m_LineEvent. True
// means the partner is still there after the request was sent, not that the line has come.
bool MRV_MAX_Interface::RequestABufferLine(int y)
{
    if (!m_Partner)
        return false;
    Send(mix::MIX_GET_ABUFFER_LINE, LPARAM(y));
    // A partner that did not take it is dropped.
    return m_Partner != nullptr;
}

// Unpacks the arrived line into band row m_NextRow, then moves that row on and wakes whoever waits
// on m_LineEvent.
void MRV_MAX_Interface::OnSetABufferLine(mix::FileMapStream&)
{
    try
    {
        std::int32_t n = -1;
        if (m_LineStream && m_Band)
        {
            m_LineStream->Seek(0, 0);
            const unsigned char* line = nullptr;
            if (m_LineStream->ReadInt32(n) && n >= 0 && std::uint32_t(n) <= m_LineStream->Left())
                line = m_LineStream->BytesAt(std::uint32_t(n));
            if (line)
                m_Band->unpackHLine(m_NextRow.load(), reinterpret_cast<const char*>(line), n);
            // The band is a ring: row 64 is followed by row 0. The filled count stops at 65, and
            // from then on each line takes the place of the oldest.
            m_NextRow = (m_NextRow.load() + 1) % kBandRows;
            if (m_FilledRows.load() < kBandRows)
                ++m_FilledRows;
        }
    }
    catch (...)
    {
        MaxLinkTrace("ERROR! MRV_MAX_Interface::OnSetABufferLine throws exception");
    }
    // Outside the try block, so the waiting side is woken even when unpacking threw.
    if (HANDLE arrived = m_LineEvent.load())
        SetEvent(arrived);
}

void MRV_MAX_Interface::StartRendering()
{
    m_IsRendering = 1;
    m_Cancel = 0;
    // No percentage equals -1, so the first report goes out even when it is 0.
    m_lastPercent = -1;
    // Assigning to a std::thread that is still joinable ends the process, so the old thread is
    // joined before a new one is stored below.
    EndRenderThread();
    if (!MaxRenderInterface::BeforeRendering())
    {
        RefuseRendering();
        return;
    }
    // A Video Post filter that waits for the application holds the main
    // thread already.
    m_lockedMain = !m_CurrentFilter.load() && TheMainThreadLocker().LockMainThread();
    if (!m_lockedMain && !m_CurrentFilter.load())
    {
        // The main thread cannot be parked: nothing is rendered.
        MaxRenderInterface::AfterRendering();
        RefuseRendering();
        return;
    }
    // Started last, because the thread reads the bitmap, streams and flags set above without a
    // lock.
    m_renderThread = std::thread([this] { RenderThreadFunc(); });
}

// Frees what the request had prepared and clears both flags before posting the refusal, so a new
// request can be taken up once the application has its answer.
void MRV_MAX_Interface::RefuseRendering()
{
    ReleaseProgressCallBack();
    DropBitmap();
    m_ZStream.reset();
    m_AStream.reset();
    m_RenderInProgress = 0;
    m_IsRendering = 0;
    PostThreadMessageA(LinkThreadId(), kRefusedRendering, 0, 0);
}

// Blocks until the render thread has answered and finished. It must not be called on that thread,
// which cannot join itself; without a thread it does nothing.
void MRV_MAX_Interface::EndRenderThread()
{
    if (m_renderThread.joinable())
        m_renderThread.join();
}

// An exception that left this function would end the whole process, so all are caught.
// AfterRendering runs on both paths, as it is what releases a parked main thread.
void MRV_MAX_Interface::RenderThreadFunc()
{
    try
    {
        CallRenderer();
    }
    catch (...)
    {
        MessageBoxA(nullptr, "Internal program error - Save MAX scene and restart MAX",
                    "Error Render", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        // The application hears that the link ends, rather than waiting for
        // an answer that will not come.
        OnCancelRender();
        MRV_Interface::CancelConnection();
        // Makes AfterRendering skip the copy and report error 1.
        m_Cancel = 1;
    }
    AfterRendering();
}

int MRV_MAX_Interface::RenderCallback(float fraction)
{
    const int answer = MaxRenderInterface::RenderCallback(fraction);
    if (answer == 1)
    {
        // Truncated to whole percent: 240 to 244 of 480 rows all give 50.
        const int percent = int(fraction * 100);
        // Each step once, though several rows may give it.
        if (percent != m_lastPercent)
            PercentDone(percent);
        m_lastPercent = percent;
    }
    return answer;
}

void MRV_MAX_Interface::AfterRendering()
{
    // The order matters: this closes the renderer and detaches the effect from the streams, then
    // the result is copied while the bitmap still exists, then bitmap and streams go, the
    // application is answered, and the main thread is released last.
    MaxRenderInterface::AfterRendering();
    int error = 0;
    try
    {
        if (m_Cancel)
            error = 1;
        else
        {
            if (m_AStream && m_ZStream)
                m_ZStream.reset();
            // No image was named by the request, so the result goes into a shared stream of this
            // side's own, sized to the bitmap. If that cannot be made the answer is error 1.
            if (!m_ZStream && m_Bitmap)
                m_ZStream = create_stream(*m_Bitmap);
            if (!m_ZStream)
                error = 1;
            else
                CopyToStream(*m_ZStream);
        }
    }
    catch (...)
    {
        error = 1;
    }
    DropBitmap();
    // The result of a coverage request stays for the application to read.
    if (m_AStream)
        m_AStream.reset();
    else
        m_ZStream.reset();
    if (m_Partner)
        AfterRender(error);
    m_RenderInProgress = 0;
    if (m_lockedMain)
    {
        m_lockedMain = false;
        TheMainThreadLocker().UnlockMainThread();
    }
}

// Describes the bitmap, with its largest and smallest depth and the depth bound, and makes a
// shared stream for it. Null when the mapping cannot be created.
std::unique_ptr<mix::ZBF_ImageStream> MRV_MAX_Interface::create_stream(Bitmap& bitmap)
{
    float maximum = 0.0f, minimum = 0.0f;
    FindMinMaxZ(bitmap, maximum, minimum);
    mix::Image_Info info;
    info.m_Width = bitmap.Width();
    info.m_Height = bitmap.Height();
    info.m_MappingName = mix::CopyOf(kResultStream);
    info.m_Values[0] = Bits(maximum);
    info.m_Values[1] = Bits(minimum);
    info.m_Values[2] = Bits(kNoDepthBound);
    info.m_Version = 0;
    auto stream = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::CreateShared);
    if (stream->Create() != 0)
        return nullptr;
    return stream;
}

// Gives the range of depths in 3ds Max units, measured from the view plane in a perspective view.
// Both stay 0 when the bitmap has no depth channel.
void MRV_MAX_Interface::FindMinMaxZ(Bitmap& bitmap, float& maximum, float& minimum)
{
    maximum = minimum = 0.0f;
    ULONG type = 0;
    const auto* depth = static_cast<const float*>(bitmap.GetChannel(BMM_CHAN_Z, type));
    if (!depth)
        return;
    const Vector3D toTarget = m_RenderRequest.m_ViewPlaneCentre - m_RenderRequest.m_Eye;
    const float d = float(toTarget.length());
    // The two start at opposite extremes, so that the first ordinary depth replaces both.
    maximum = -kNoDepthBound;
    minimum = kNoDepthBound;
    const std::size_t count = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    for (std::size_t i = 0; i < count; ++i)
    {
        // The channel holds negative values in front of the camera, hence the absolute value. With
        // eye and target 100 apart, -130 becomes 130 and then 30 behind the view plane, while -80
        // becomes -20.
        float v = std::fabs(depth[i]);
        if (m_RenderRequest.m_Perspective)
            v -= d;
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }
}

int MRV_MAX_Interface::CopyToStream(mix::ZBF_ImageStream& stream)
{
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("RenderInterface::CopyToStream");
    if (!m_Bitmap)
        return 1;
    Bitmap& bitmap = *m_Bitmap;
    ULONG type = 0;
    const auto* depth = static_cast<const float*>(bitmap.GetChannel(BMM_CHAN_Z, type));
    // The stream may be the application's own image, with a size of its own; pixels are copied one
    // to one, so both sizes must agree before anything is written.
    if (bitmap.Width() != stream.Width() || bitmap.Height() != stream.Height())
    {
        MessageBoxA(nullptr, "Invalid bitmap sizes", "Message", MB_OK);
        return 1;
    }
    if (!depth)
    {
        MessageBoxA(nullptr, "Bitmap does not contain Z buf", "Message", MB_OK);
        return 1;
    }
    stream.WriteFileHeader();
    // The factor depends on the request's mode: -1 for a depth image, 1 for an A-buffer request,
    // and 0 for any other.
    const double sign = m_RenderType == kDepthMode                            ? -1.0
                        : m_RenderType == mix::MXC_RenderData::kABufferFormat ? 1.0
                                                                              : 0.0;
    // The last argument is the ratio of the request's unit to the scene's master unit in metres:
    // 0.001 over 0.0254 gives about 0.039. Renderable has made sure the request's unit is
    // positive.
    CopyBitmapToDepthImage(bitmap, stream, sign,
                           double(m_RenderRequest.m_UnitScale) / GetMasterScale(UNITS_METERS));
    return 1;
}

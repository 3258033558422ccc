/*
 * Exchanges renderings with 3ds Max in both directions over shared images. For the application,
 * ApplicationRequest sends its picture out, registers it on the link and waits until OnAfterRender
 * has dealt with the answer; meanwhile OnGetABufferLine serves the picture's lines. For 3ds Max,
 * OnBeforeRender checks the request and leaves it in g_Host, and RenderForHost renders it on the
 * main thread and writes the pixels back. The link's m_ComposeLock guards the waiting request's
 * pointers, g_HostLock the hand-off between threads.
 */
#include "hostlink/maxlink/MaxRendering.h"

#include "hostlink/maxlink/GMainThreadCommunicaionWnd.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "image/GTools.h"
#include "math/Projector.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"
#include "render/A_Buffer.h"
#include "render/GRenderingFilter.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr const char* kLogFilter = "External modules/MIX/MrvMax/MaxComFilter";
/// The largest side of a picture rendered for 3ds Max.
constexpr std::int32_t kLargestSide = 32768;
/// 3ds Max's depth where it rendered nothing, and beyond.
constexpr float kNoHostDepth = 1.0e20f;

/// The request the host's rendering is being served for.
mix::MXC_RenderData g_HostRenderData;

/// The rendering 3ds Max asked for, handed from the link thread to the main
/// thread; the link thread takes it back whether or not the main thread
/// came to it, so a late main thread finds nothing.
struct HostRendering
{
    // Shared, so the mapping stays open for a main thread still writing after the link thread has
    // given up.
    std::shared_ptr<mix::ZBF_ImageStream> image;
    mix::MXC_RenderData data;
    // Stays 1, a failure, unless RenderForHost gets to its end with a picture written, so a main
    // thread that never came needs no separate case.
    int result = 1;
};
// Guards g_Host and the result inside it. It is held only for the hand-over, not while rendering,
// so the link thread can withdraw a request at any moment.
std::mutex g_HostLock;
std::shared_ptr<HostRendering> g_Host;

Vector3D ColourOf(const GFColor& c)
{
    return Vector3D(c.red, c.green, c.blue);
}

/// The request's render data from the rendering camera of the link.
mix::MXC_RenderData RequestData(MrvMaxInterface& link, const Projector& projector, int width,
                                int height, int format, const RFilterInfo& info)
{
    // RenderDataOf fills in the whole raster of the camera; the lines below narrow it to this
    // picture. With a camera raster of 1920 x 1080 and a 640 x 480 picture at origin (100, 50),
    // m_Raster becomes 1920, 1080, 100, 50 while m_Width and m_Height are 640 and 480.
    mix::MXC_RenderData data = MaxRendering::RenderDataOf(projector);
    data.m_MapFormat = format;
    data.m_Width = width;
    data.m_Height = height;
    // Where the picture lies in the full raster: 3ds Max renders that region.
    data.m_Raster[2] = std::int32_t(info.projector_info.getResolutionOrigin().x);
    data.m_Raster[3] = std::int32_t(info.projector_info.getResolutionOrigin().y);
    // Without a scene, background and ambient keep the values a new record starts with.
    if (const G3D_Scene* scene = G3D_Object::Scene())
    {
        data.m_Background = ColourOf(scene->get_background_color());
        data.m_Ambient = ColourOf(scene->get_ambient_color());
    }
    data.m_Clipping = link.AdditionalClipping();
    return data;
}

mix::Image_Info ImageOf(int width, int height, const char* mapping)
{
    mix::Image_Info info;
    info.m_Width = width;
    info.m_Height = height;
    info.m_MappingName = mix::CopyOf(mapping);
    mix::FillApplicationValues(info);
    return info;
}

/// Whether the image's own header gives this size.
bool HeaderSizeIs(mix::ImageStream& image, int width, int height)
{
    // Width and height are read as the first two 32-bit values behind the file header. The
    // stream's position moves, so a caller must seek before it reads pixels.
    std::int32_t w = 0, h = 0;
    image.Seek(mix::ImageStream::kFileHeaderBytes, 0);
    return image.ReadInt32(w) && image.ReadInt32(h) && w == width && h == height;
}

/// Whether the rendering that waits was interrupted.
bool Interrupted()
{
    return GTools::GetFlag() || WorldViewPort::RenderingWasCanceled();
}

/// Waits for the composition while the rendering runs, the link is there
/// and its deadline has not passed; true when it came.
bool CompositionCame(MrvMaxInterface& link)
{
    // A steady clock keeps the deadline unaffected by changes to the system time.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(link.Deadline());
    // Waiting in short slices lets each turn notice an interruption, a replaced link or a closed
    // partner window, instead of sleeping through to the deadline. m_ComposeLock must not be held
    // here, because the handlers need it to serve lines and to compose.
    while (MrvMaxInterface::GetInterface() == &link && link.PartnerWindow() && !Interrupted() &&
           std::chrono::steady_clock::now() < until)
        if (WaitForSingleObject(link.m_RenderDone, MaxRendering::kWaitSlice) == WAIT_OBJECT_0)
            return true;
    MAXLINK_LOG(kLogFilter, "the composition did not come");
    return false;
}

/// The request's state on the link for as long as it waits; cleared on
/// every path out.
class RequestInFlight
{
public:
    RequestInFlight(MrvMaxInterface& link, Z_Buffer& picture, mix::FileMapStream& image,
                    std::int32_t lineSize, const RFilterInfo& info, float depthOffset)
        : m_link(link)
    {
        // Set as one unit under the lock, so a handler sees either the whole request or none. The
        // link keeps plain pointers: picture, image and info must outlive this object.
        std::lock_guard<std::mutex> held(link.m_ComposeLock);
        link.m_Picture = &picture;
        link.m_RequestImage = &image;
        link.m_ABufferLineSize = lineSize;
        link.m_FieldInfo = &info;
        link.m_DepthOffset = depthOffset;
        link.m_HostResult = 0;
    }
    ~RequestInFlight()
    {
        // Taking the lock waits for a composition or a line still being served, so neither can use
        // the picture or image after the caller lets go of them. An answer arriving later finds
        // null pointers and composes nothing.
        std::lock_guard<std::mutex> held(m_link.m_ComposeLock);
        m_link.m_Picture = nullptr;
        m_link.m_RequestImage = nullptr;
        m_link.m_ABufferLineSize = 0;
        m_link.m_FieldInfo = nullptr;
        m_link.m_DepthOffset = 0.0f;
    }
    RequestInFlight(const RequestInFlight&) = delete;
    RequestInFlight& operator=(const RequestInFlight&) = delete;

private:
    MrvMaxInterface& m_link;
};

/// The A-buffer's scene data in a coverage image, its lines served while
/// 3ds Max composes.
bool AskWithCoverage(MrvMaxInterface& link, A_Buffer& picture, mix::MXC_RenderData& data,
                     const RFilterInfo& info, float d)
{
    const int w = int(picture.get_width()), h = int(picture.get_height());
    A_Buffer::ThreadDepthMode mode(A_Buffer::DepthFirst);
    // Flushing comes before the lines are measured. The sizes found below fix what is announced to
    // 3ds Max, and OnGetABufferLine refuses a line that no longer fits.
    picture.flushCaches(0, w - 1);
    picture.deleteCaches();
    long longest = 0;
    for (long y = 0; y < h; ++y)
        longest = std::max(longest, picture.sizeOfHLine(y));
    const long globals = picture.sizeOfSceneGlobals(A_Buffer::GlobalsAndFilters, true, true);
    // Leaves room for the 4 bytes added to both sizes below, so that neither sum can overflow a
    // signed 32-bit value.
    if (longest > 0x7FFFFFF0L - 4 || globals > 0x7FFFFFF0L - 4)
        return false;
    // Each served line is a 32-bit length followed by its packed bytes, and one size has to suit
    // all of them: lines of 100, 260 and 40 bytes give 264.
    data.m_ABufferLineSize = std::int32_t(longest + 4);
    mix::Image_Info described = ImageOf(w, h, mix::kABufferStreamName);
    // This image carries no pixel records, only one block with the scene globals behind their
    // 32-bit length: 500 bytes of globals make a block of 504.
    described.m_RecordSize = 0;
    described.m_Version = 1;
    described.m_ExtraBlockSize = std::int32_t(globals + 4);
    mix::ABF_ImageStream image(described, mix::FileMapStream::CreateShared);
    if (image.Create() != 0 || !image.WriteFileHeader() || !image.WriteInfoHeader())
        return false;
    // The extra byte keeps the buffer non-empty even when there are no globals to pack.
    std::vector<char> packed(std::size_t(globals) + 1);
    const long n = picture.packSceneGlobals(packed.data(), A_Buffer::GlobalsAndFilters, true, true);
    if (n < 0 || n > globals)
        return false;
    image.Seek(mix::ImageStream::kRecordsAt, 0);
    if (!image.WriteInt32(std::int32_t(n)) || !image.WriteBlock(packed.data(), std::uint32_t(n)))
        return false;
    mix::ABuffer_Info request;
    request.m_Info = described;
    // Declared after the image, so it is destroyed first and the link drops its pointers while the
    // image still exists. The event is reset before BeforeRender sends the request; resetting it
    // afterwards could wipe out a quick answer.
    RequestInFlight inFlight(link, picture, image, data.m_ABufferLineSize, info, d);
    ResetEvent(link.m_RenderDone);
    return link.BeforeRender(data, &request) && CompositionCame(link) && link.m_HostResult == 0;
}

/// The picture's colours and depths in a depth image 3ds Max composes into.
bool AskWithDepths(MrvMaxInterface& link, Z_Buffer& picture, const mix::MXC_RenderData& data,
                   const RFilterInfo& info, float d)
{
    const int w = int(picture.get_width()), h = int(picture.get_height());
    const mix::Image_Info described = ImageOf(w, h, mix::kRenderStreamName);
    mix::ZBF_ImageStream image(described, mix::FileMapStream::CreateShared);
    // Nothing is registered on the link yet, so a failure here or in the pixel loop can simply
    // return.
    if (image.Create() != 0 || !image.WriteFileHeader() || !image.WriteInfoHeader() ||
        !image.SeekToPixel(0, 0))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The picture's fourth byte is its transparency already.
            const RGBA_Color c = picture.get_rgba(x, y);
            // Adding d moves the depth's origin from the view plane to the eye, and the sign is
            // turned for 3ds Max: a depth of 30 with d = 100 goes out as -130.
            const mix::ZBF_Pixel pixel{-(picture.GetDepth(x, y) + d), c.red, c.green, c.blue,
                                       c.alpha};
            if (!image.WriteRecord(pixel))
                return false;
        }
    mix::ZBuffer_Info request;
    request.m_Info = described;
    // A line size of 0 marks a request without coverage, for which OnGetABufferLine writes no
    // lines.
    RequestInFlight inFlight(link, picture, image, 0, info, d);
    ResetEvent(link.m_RenderDone);
    return link.BeforeRender(data, &request) && CompositionCame(link) && link.m_HostResult == 0;
}

/// The application's picture, one record a pixel, into the host's image:
/// depths as they are, the fourth byte (the transparency) too.
bool WriteHostImage(mix::ZBF_ImageStream& image, const Z_Buffer& picture, int width, int height)
{
    // A larger picture is accepted and only its part from pixel (0, 0) is copied; a smaller one is
    // refused, since the loops would read outside it.
    if (picture.get_width() < width || picture.get_height() < height || !image.SeekToPixel(0, 0))
        return false;
    // Records follow one another without further seeks, so rows must stay the outer loop.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const RGBA_Color c = picture.get_rgba(x, y);
            const mix::ZBF_Pixel pixel{picture.GetDepth(x, y), c.red, c.green, c.blue, c.alpha};
            if (!image.WriteRecord(pixel))
                return false;
        }
    return true;
}

/// The view of 3ds Max's camera for a raster of the request's size.
ProjectorInfo HostView(const mix::MXC_RenderData& data)
{
    // The view angle follows from the plane's height and its distance from the eye: height 2 at
    // distance 1 gives 2 * atan(1), or 90 degrees. A parallel view, or an eye lying in the plane,
    // gets angle 0, which also avoids dividing by zero.
    const double focus = (data.m_ViewPlaneCentre - data.m_Eye).length();
    const double angle = data.m_Perspective && focus > 0.0
                             ? 2.0 * std::atan((double(data.m_PlaneHeight) / 2.0) / focus)
                             : 0.0;
    const CameraParameters_Info camera(data.m_Eye + data.m_ViewDirection.normalized() * focus,
                                       data.m_ViewDirection.normalized(), data.m_Up,
                                       data.m_PlaneHeight, float(angle));
    const GPoint raster(data.m_Width, data.m_Height);
    return ProjectorInfo(camera.convert_to_viewport_info(raster), raster);
}

/// Moves the movie to a frame without telling 3ds Max.
void QuietlyToFrame(MrvMaxInterface* link, long frame)
{
    MovieController* controller = MovieController::Get();
    if (!controller || controller->getCurrentFrame() == frame)
        return;
    // Asked for only once a change of frame is certain, so no suppression is requested when the
    // movie already stands there. The current field is kept.
    if (link)
        link->SuppressTimeEcho();
    controller->setCurrentFrame(frame, controller->getCurrentField(), true);
}
} // namespace

namespace MaxRendering
{
mix::MXC_RenderData RenderDataOf(const Projector& projector)
{
    const ProjectorInfo& info = projector.getProjectorInfo();
    mix::MXC_RenderData data;
    if (const MovieController* c = MovieController::Get())
    {
        data.m_FirstFrame = data.m_LastFrame = std::int32_t(c->getCurrentFrame());
        data.m_SecondField = c->getCurrentField() == GAnimationTrack::second_field ? 1 : 0;
    }
    data.m_Width = info.getXResolution();
    data.m_Height = info.getYResolution();
    data.m_Perspective = info.isPerspective() ? 1 : 0;
    data.m_ViewPlaneCentre = projector.getWorldCenter();
    data.m_Eye = projector.focusWorldPoint();
    data.m_ViewDirection = projector.getWorldDir();
    data.m_Up = info.getPlaneUp();
    data.m_PlaneWidth = float(info.getWidth());
    data.m_PlaneHeight = float(info.getHeight());
    // The first two entries hold the full raster's size; RequestData adds the picture's origin as
    // the third and fourth.
    data.m_Raster[0] = info.getXResolution();
    data.m_Raster[1] = info.getYResolution();
    data.m_UnitScale = float(GSUSInfo::Scale());
    data.m_Marker = 1;
    return data;
}

bool ApplicationRequest(MrvMaxInterface& link, Z_Buffer& picture, const RFilterInfo& info)
{
    MAXLINK_LOG(kLogFilter, "send max request");
    const int w = int(picture.get_width()), h = int(picture.get_height());
    if (w <= 0 || h <= 0)
        return false;
    // One request to 3ds Max at a time, shadow passes included.
    link.m_RenderLock.lock();
    GMutexSingleLock held(link.m_RenderLock);
    Projector projector;
    projector.setProjectorInfo(link.RenderingCamera());
    // Distance from the eye to the centre of the view plane. It is added to depths on the way out
    // and taken off again when the answer is composed, so both directions must use this one value.
    const float d = float((projector.getWorldCenter() - projector.focusWorldPoint()).length());
    // The picture's real type decides the exchange: an A-buffer is sent as scene data with lines
    // on demand, any other picture as finished colours and depths.
    auto* coverage = dynamic_cast<A_Buffer*>(&picture);
    mix::MXC_RenderData data =
        RequestData(link, projector, w, h, picture.get_buffer_format(), info);
    const bool composed = coverage ? AskWithCoverage(link, *coverage, data, info, d)
                                   : AskWithDepths(link, picture, data, info, d);
    if (composed)
        MAXLINK_LOG(kLogFilter, "send max request end");
    return composed;
}

void RenderForHost()
{
    // This copy keeps the request alive for the whole rendering, even if OnBeforeRender clears
    // g_Host meanwhile; the result is then written to an object nobody reads.
    std::shared_ptr<HostRendering> host;
    {
        std::lock_guard<std::mutex> held(g_HostLock);
        host = g_Host;
    }
    if (!host || !host->image)
        return;
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    const mix::MXC_RenderData& data = host->data;
    MovieController* controller = MovieController::Get();
    // Remembered so that the user's movie returns to its frame after the rendering.
    const long before = controller ? controller->getCurrentFrame() : 0;
    // A rendering already under way is left to finish before the movie is moved to another frame
    // beneath it.
    if (ViewPortSettings::RenderingRunning())
        WorldViewPort::WaitRendering();
    QuietlyToFrame(link, data.m_FirstFrame);
    bool rendered = false;
    // The picture is made in a temporary frame window with 3ds Max's view. If the window or its
    // view port is missing, rendered stays false and the host is told of a failure.
    GProjection* frame = GProjection::CreateFrameWindow(AfxGetMainWnd(), HostView(data), false,
                                                        RUNTIME_CLASS(WorldViewPort), false);
    if (WorldViewPort* port = frame ? frame->get_viewport() : nullptr)
    {
        port->alpha_channel(true);
        port->lock_resolution(true);
        port->set_renderer_type(RendererType::SoftwarePixel);
        port->draw_scene(true);
        port->wait_rendering();
        if (const auto* picture = dynamic_cast<const Z_Buffer*>(port->get_picture()))
            rendered = WriteHostImage(*host->image, *picture, data.m_Width, data.m_Height);
    }
    // The window goes whether or not the picture could be written, and before the movie moves
    // back.
    if (frame)
        DestroyWindow(frame->GetSafeHwnd());
    QuietlyToFrame(link, before);
    std::lock_guard<std::mutex> held(g_HostLock);
    host->result = rendered ? 0 : 1;
}
} // namespace MaxRendering

// ---- the link's handlers ----------------------------------------------------------------

int MrvMaxInterface::OnBeforeRender(mix::FileMapStream& stream)
{
    MAXLINK_LOG(kLogInterface, "OnBeforeRender");
    mix::ZBuffer_Info info;
    // Each return of this handler is preceded by a call of AfterRender, so 3ds Max gets an answer
    // to refused requests too. This first refusal comes before m_ServingHostRender is raised and
    // has nothing to undo.
    if (!g_HostRenderData.ExtractFrom(stream) || !info.ExtractFrom(stream) || info.m_Failed)
    {
        AfterRender(1);
        MAXLINK_LOG(kLogInterface, "OnBeforeRender 1");
        return 1;
    }
    m_ServingHostRender = 1;
    auto host = std::make_shared<HostRendering>();
    // The main thread works from this copy, not from the global record that the next request
    // overwrites.
    host->data = g_HostRenderData;
    // Both sizes must agree because RenderForHost sets up the view and counts the pixels from the
    // render data, while the mapping is laid out by the image's own description.
    const mix::Image_Info& asked = info.m_Info;
    // Only a mapping of the link, of the size the request gives.
    if (mix::IsLinkMappingName(asked.m_MappingName.get()) && asked.m_Width > 0 &&
        asked.m_Height > 0 && asked.m_Width <= kLargestSide && asked.m_Height <= kLargestSide &&
        asked.m_Width == host->data.m_Width && asked.m_Height == host->data.m_Height)
    {
        host->image = std::make_shared<mix::ZBF_ImageStream>(asked, mix::FileMapStream::OpenShared);
        // An image that cannot be opened is dropped, so it takes the same refusal below as one
        // that failed the checks.
        if (host->image->Create() != 0)
            host->image.reset();
    }
    if (!host->image)
    {
        AfterRender(1);
        m_ServingHostRender = 0;
        MAXLINK_LOG(kLogInterface, "OnBeforeRender 2");
        return 1;
    }
    auto* face = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(GetLinkObject());
    if (face)
        face->set_host_rendering(true);
    {
        std::lock_guard<std::mutex> held(g_HostLock);
        g_Host = host;
    }
    // Without a window nobody renders, and the result keeps its initial 1.
    if (GMainThreadCommunicaionWnd* window = MrvMaxModule::Window())
        window->Request(GMainThreadCommunicaionWnd::kRenderForHost, Deadline());
    int result = 1;
    {
        std::lock_guard<std::mutex> held(g_HostLock);
        // Withdrawn and read under one lock: a main thread arriving later finds no request, and a
        // result is seen either complete or as the initial failure.
        g_Host.reset();
        result = host->result;
    }
    // Looked up again instead of using the earlier pointer, since the link object may have changed
    // during the wait.
    if (auto* still = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(GetLinkObject()))
        still->set_host_rendering(false);
    // The serving flag is lowered only after the answer has gone out, as on the refusal above. The
    // return value 0 means the request was handled; success or failure of the rendering travels in
    // result.
    AfterRender(result);
    m_ServingHostRender = 0;
    MAXLINK_LOG(kLogInterface, "OnBeforeRender end");
    return 0;
}

void MrvMaxInterface::OnAfterRender(mix::FileMapStream& stream)
{
    MAXLINK_LOG(kLogInterface, "OnAfterRender");
    std::int32_t result = 1;
    // An answer that cannot be read counts as a failure. The result is stored before the event is
    // set, because the waiting thread looks at it as soon as it wakes.
    if (!stream.ReadInt32(result))
        result = 1;
    m_HostResult = result;
    try
    {
        // The pointers are tested under the lock, since the request may have timed out and been
        // cleared before this answer arrived.
        std::lock_guard<std::mutex> held(m_ComposeLock);
        if (result == 0 && m_Picture && m_RequestImage)
            ComposeAnswer();
    }
    catch (...)
    {
        MAXLINK_LOG(kLogInterface, "ERROR! MrvMaxInterface::OnAfterRender throws exception");
    }
    // Reached after an exception as well; otherwise the requester would wait until its deadline.
    SetEvent(m_RenderDone);
    MAXLINK_LOG(kLogInterface, "OnAfterRender end");
}

void MrvMaxInterface::ComposeAnswer()
{
    // Must be called with m_ComposeLock held and m_Picture set, as OnAfterRender does. An A-buffer
    // takes its answer from the exchange image that 3ds Max provides, other pictures from the very
    // image the request sent.
    Z_Buffer& picture = *m_Picture;
    const int w = int(picture.get_width()), h = int(picture.get_height());
    std::optional<A_Buffer::ThreadDepthMode> mode;
    std::unique_ptr<mix::ZBF_ImageStream> exchanged;
    auto* source = dynamic_cast<mix::ZBF_ImageStream*>(m_RequestImage);
    const bool coverage = dynamic_cast<A_Buffer*>(&picture) != nullptr;
    if (coverage)
    {
        mode.emplace(A_Buffer::DepthFirst);
        mix::Image_Info info;
        info.m_Width = w;
        info.m_Height = h;
        info.m_MappingName = mix::CopyOf(mix::kExchangeStreamName);
        // 3ds Max's own image states no size: it is the picture's, and its
        // records must lie inside the block that holds them.
        exchanged = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::OpenShared);
        if (exchanged->Create() != 0)
        {
            MAXLINK_LOG(kLogInterface, "the composed image cannot be read");
            return;
        }
        source = exchanged.get();
    }
    else if (!source || source->ReadHeaders() != 0)
        return;
    if (!coverage && !HeaderSizeIs(*source, w, h))
    {
        MAXLINK_LOG(kLogInterface, "the composed image is not of the picture's size");
        return;
    }
    // The clipping volume matters only while an environment map is being rendered; otherwise an
    // empty one is made and not consulted.
    const bool environment = EnvironMapShader::IsBusy();
    Projector projector;
    if (m_FieldInfo)
        projector.setProjectorInfo(m_FieldInfo->projector_info);
    const GClippingVolume clipping = environment ? AdditionalClipping() : GClippingVolume();
    for (int y = 0; y < h; ++y)
    {
        // In a field rendering the rows of the other field keep their contents; without field
        // information every row is composed.
        if (m_FieldInfo && !m_FieldInfo->field_info.row_in_field(y))
            continue;
        // A seek per row is needed because skipped rows leave the read position behind.
        if (!source->SeekToPixel(0, y))
            return;
        for (int x = 0; x < w; ++x)
        {
            mix::ZBF_Pixel pixel;
            if (!source->ReadRecord(pixel))
                return;
            // Over an A-buffer 3ds Max gives its camera's depths, negative
            // before the eye; nothing of 3ds Max lies beyond the far depth.
            const float host = coverage ? -pixel.depth : pixel.depth;
            // Back to the picture's own origin at the view plane. Over an A-buffer with an offset
            // of 100, a record of -130 gives host 130 and r = 30.
            const float r = host - m_DepthOffset;
            const float a = picture.GetDepth(x, y);
            // The test stands after the read, so a skipped pixel still uses up its record and the
            // next one stays aligned. Depth and colour are both left alone.
            if (environment && !clipping.contains(projector.fromZPixelToWorld(GPoint(x, y), r)))
                continue;
            // The nearer depth wins: with r = 30, a picture depth of 50 becomes 30 and one of 10
            // stays. Where 3ds Max rendered nothing the picture's depth is kept. The colour is
            // taken from the answer in either case, as it is already the composed one.
            picture.SetDepth(x, y, a < r || host >= kNoHostDepth ? a : r);
            picture.SetRGBAPixel(
                x, y, RGBA_Color(pixel.red, pixel.green, pixel.blue, pixel.transparency));
        }
    }
    if (mode)
        mode->set(A_Buffer::DepthOpaque);
}

void MrvMaxInterface::OnGetABufferLine(int line)
{
    MAXLINK_LOG(kLogInterface, "OnGetABufferLine %d", line);
    try
    {
        std::lock_guard<std::mutex> held(m_ComposeLock);
        // Null when no request is waiting or the picture is no A-buffer; the request is then
        // answered without writing a line.
        auto* picture = dynamic_cast<A_Buffer*>(m_Picture);
        // Only rows of the picture, of no more than the size given out.
        if (picture && line >= 0 && line < long(picture->get_height()) && m_ABufferLineSize > 4)
        {
            mix::FileMapStream lines(nullptr, mix::FileMapStream::OpenShared,
                                     std::uint32_t(m_ABufferLineSize), mix::kABufferLineStreamName);
            // The line is measured again and must fit, with its 4-byte length, both the announced
            // size and the mapping actually opened: with 264 announced, 260 bytes pass and 261 do
            // not.
            const long n = picture->sizeOfHLine(line);
            if (lines.Create() == mix::FileMapStream::NoError && n >= 0 &&
                n + 4 <= long(m_ABufferLineSize) && n + 4 <= long(lines.Size()))
            {
                std::vector<char> packed(std::size_t(n) + 1);
                const long written = picture->packHLine(line, packed.data());
                lines.Seek(0, 0);
                lines.WriteInt32(std::int32_t(written));
                lines.WriteBlock(packed.data(), std::uint32_t(written));
            }
        }
    }
    catch (...)
    {
        MAXLINK_LOG(kLogInterface, "ERROR! MrvMaxInterface::OnGetABufferLine(%d) throws exception",
                    line);
    }
    // Sent on every path, even when the line was refused or packing threw, and after the lock has
    // been released.
    Send(mix::MIX_SET_ABUFFER_LINE, 0);
}

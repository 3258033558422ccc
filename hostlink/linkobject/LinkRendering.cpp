// Rendering for a host: the temporary camera of the host's view, the
// rendering through it, and the exchange of the picture with the host's
// depth or coverage buffer in CommFilter.
#include "hostlink/linkobject/CommFilter.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"
#include "hostlink/linkobject/LinkShadows.h"

#include "base/CLog.h"
#include "base/pstream.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/server/CommServerModule.h"
#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// Renders the scene through a host's view and merges the picture with the host's buffer.
// serve_host_rendering parks the request in members; render_for_host then adds a CommFilter to the
// scene, keys a temporary camera from the view and opens its frame through a window message. The
// renderer calls the filter's postprocess, which leads to exchange_with_host; that reads the
// parked members and writes the merged result into both buffers. The members point to the caller's
// objects and are valid for one request only, so the rendering has to end before they are cleared.
G_IMPLEMENT_META(CommFilter, GRenderingFilter, nullptr)

using namespace linkobject;

namespace
{
constexpr const char* kCameraLabel = "Communication Rendering Camera";
constexpr const char* kTargetLabel = "Communication Rendering Camera.Target";
constexpr float kCameraHeight = 0.01f;
constexpr double kTargetDistance = 100.0;
constexpr int kMaskSamples = 32;
constexpr unsigned kFull = 255;

std::array<unsigned char, 256> MakeBitCounts()
{
    std::array<unsigned char, 256> counts{};
    // Lowest bit plus the count of the remaining bits, which is already in the table because i / 2
    // is smaller: counts[6] = 0 + counts[3] = 2. Entry 0 relies on the array starting zeroed.
    for (unsigned i = 0; i < 256; ++i)
        counts[i] = static_cast<unsigned char>((i & 1) + counts[i / 2]);
    return counts;
}

// Takes a long so that a sum beyond a byte is limited instead of wrapping: 200 + 100 gives 255,
// not 44.
unsigned Clamped(long v)
{
    return unsigned(std::clamp(v, 0L, long(kFull)));
}

/// The frame-0 values a rendering reads of the host's view, in order.
struct HostView
{
    bool ortho = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

HostView ReadHostView(const comm::SceneObjectDesc& view)
{
    const comm::SceneObjectParamBlock& b = view.Block();
    // Read and dropped: neither clipping distance reaches the camera.
    b.Param("Hither").ValueForFrame(0).AsDimension();
    b.Param("Yon").ValueForFrame(0).AsDimension();
    HostView v;
    v.ortho = b.Param("Ortho").ValueForFrame(0).AsBool();
    v.width = b.Param("XRes").ValueForFrame(0).AsInt();
    v.height = b.Param("YRes").ValueForFrame(0).AsInt();
    return v;
}

/// Takes the filter out of the scene's list and destroys it.
struct FilterInScene
{
    CommFilter* filter = nullptr;
    ~FilterInScene()
    {
        if (!filter)
            return;
        if (G3D_Scene* scene = G3D_Object::Scene())
        {
            GRenderingFilterList& list = scene->get_filters();
            // Runs backwards, so that removing an entry does not shift those still to be visited.
            for (long i = list.getCount(); i-- > 0;)
                if (list.at(i) == filter)
                    list.at_remove(i);
        }
        // Destroyed only after it has left the list, which would otherwise keep a dangling
        // pointer.
        GStreamable::destroy(filter);
    }
};

/// The camera's view-port frame is closed and the camera destroyed.
struct TemporaryCamera
{
    Camera* camera = nullptr;
    HWND window = nullptr;
    ~TemporaryCamera()
    {
        if (!camera)
            return;
        // SendMessageA returns after the window has handled the message, so the frame is closed
        // before the camera it shows is destroyed.
        SendMessageA(window, CommObject::kCloseFrameMessage, WPARAM(camera), 0);
        GStreamable::destroy(camera);
    }
};

void Key(GAnimationTrack& track, long f)
{
    // Takes the object's present value as the key, which is why PlaceAtFrame sets every value
    // first and keys afterwards.
    track.set_key_from_object(f);
}

void PlaceAtFrame(Camera& camera, const comm::SceneObjectDesc& view, const HostView& v, long f)
{
    const comm::SceneObjectParamBlock& b = view.Block();
    const double fov = b.Param("FOV").ValueForFrame(std::int32_t(f)).AsDouble();
    // A field of view of 0 stands for an orthographic view.
    camera.SetFOV(v.ortho ? 0.0f : float(fov));
    camera.set_viewport_resolution(static_cast<unsigned long>(v.width),
                                   static_cast<unsigned long>(v.height));
    // Relies on sizes above zero, which render_for_host has checked. For 640 by 480 the ratio is
    // 1.333 and the camera gets 0.75, the reverse of what describe_camera does.
    const double ratio = double(v.width) / double(v.height);
    camera.set_aspect_ratio(float(1.0 / ratio));
    const Matrix3D m =
        FromLink(*b.Param("WCSMatrix").ValueForFrame(std::int32_t(f)).AsMatrix3DPtr());
    camera.set_loc_matr(m);
    // Position and target fix the direction of view but not the turn about it, so the roll is set
    // separately.
    camera.SetRoll(float(RollOf(m)));
    ViewTarget* target = camera.target();
    // Puts the target 100 units in front of the camera, which looks along its negative z axis.
    if (target)
        target->set_pos(m.get_shift() + (m & Vector3D(0, 0, -kTargetDistance)));
    if (target)
        Key(target->get_position_track(), f);
    Key(camera.raster_angle_track(), f);
    Key(camera.careen_track(), f);
    Key(camera.center_track(), f);
    Key(camera.get_position_track(), f);
}

void ExchangeDepths(Z_Buffer& b, comm::CZBufferFrame& frame, long w, long h)
{
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
        {
            comm::ZBufferElement& e = frame.At(std::int32_t(x), std::int32_t(y));
            const RGBA_Color a = b.get_rgba(int(x), int(y));
            const float d = b.GetDepth(x, y);
            const long hr = long(comm::RedOf(e.colour)), hg = long(comm::GreenOf(e.colour)),
                       hb = long(comm::BlueOf(e.colour));
            // How much shows through the host's pixel: its fourth byte counts as opacity here,
            // while the picture's alpha counts as transparency.
            const long t = long(kFull - comm::FourthOf(e.colour));
            unsigned r, g, bl, fourth;
            float depth;
            // Host depths are negative, so they are negated to compare; on a tie the picture lies
            // in front. Example: host depth -5 against 10 puts the host in front. With host red
            // 100, fourth byte 155 and picture red 200, t is 100 and red becomes 100 + 200 * 100 /
            // 255 = 178.
            if (-e.depth < d)
            {
                r = Clamped(hr + long(a.red) * t / long(kFull));
                g = Clamped(hg + long(a.green) * t / long(kFull));
                bl = Clamped(hb + long(a.blue) * t / long(kFull));
                fourth = Clamped(long(a.alpha) * t / long(kFull));
                depth = -e.depth;
            }
            else
            {
                const long a4 = a.alpha;
                r = Clamped(long(a.red) + hr * a4 / long(kFull));
                g = Clamped(long(a.green) + hg * a4 / long(kFull));
                bl = Clamped(long(a.blue) + hb * a4 / long(kFull));
                fourth = Clamped(a4 * t / long(kFull));
                depth = d;
            }
            // Both sides receive the merged pixel: the picture keeps transparency in its alpha,
            // the host's word gets the complement, and the host's depth is negated again.
            b.set_pixel(int(x), int(y),
                        RGBA_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(bl),
                                   static_cast<unsigned char>(fourth)));
            b.SetDepth(x, y, depth);
            e.colour = comm::MakeColourWord(r, g, bl, kFull - fourth);
            e.depth = -depth;
        }
}

void InsertHostFragments(A_Buffer& ab, comm::CABufferFrame& frame, long w, long h)
{
    for (long x = 0; x < w; ++x)
    {
        for (long y = 0; y < h; ++y)
            for (const comm::CABufferElement& f : frame.At(std::int32_t(x), std::int32_t(y)))
            {
                const unsigned a = comm::FourthOf(f.colour);
                const GFColor c(float(comm::RedOf(f.colour)) / 255.0f,
                                float(comm::GreenOf(f.colour)) / 255.0f,
                                float(comm::BlueOf(f.colour)) / 255.0f);
                // The tag is the fragment's coverage mask. Half of the 32 bits set gives n = 0.5,
                // which is passed on squared as 0.25.
                const float n = float(CountMaskBits(std::uint32_t(f.tag))) / kMaskSamples;
                ab.PutAAPixel(x, y, -f.depth, c, 1.0f - float(a) / 255.0f, -f.depth, -f.depth,
                              n * n, std::uint32_t(f.tag), 0);
            }
        // Flushes one column once all its fragments are in, so x has to stay the outer loop.
        ab.flushCaches(x, x);
    }
}

comm::CABufferElement FragmentOf(ABV_C& e, long x, long y)
{
    float alpha = 0.0f;
    GFColor colour;
    ABV_C* filters = A_Buffer::get_filters();
    if (e.sampleGlobID() == -1)
    {
        colour = e.sampleOwnColor();
        if (filters)
            colour = filters->transform(&e, colour, alpha, x, y, e.zmin);
        // The object's own colour is weighted by opacity here, after the filters; the other branch
        // takes the sampled light without that factor.
        colour = colour * e.opacity;
        alpha = e.opacity;
    }
    else
    {
        alpha = e.opacity;
        colour = e.sampleOwnLight();
        if (filters)
            colour = filters->transform(&e, colour, alpha, x, y, e.zmin);
    }
    // Colour and alpha are both weighted by the covered area. Opacity 0.5 over area 0.5 gives
    // alpha 0.25, and the fourth byte, which holds transparency here, becomes 191.
    alpha *= e.area;
    colour = colour * e.area;
    // Must come before the conversion to bytes, which expects components from 0 to 1.
    colour.clamp();
    comm::CABufferElement f;
    f.colour =
        comm::MakeColourWord(unsigned(colour.red * 255.0f), unsigned(colour.green * 255.0f),
                             unsigned(colour.blue * 255.0f), unsigned((1.0f - alpha) * 255.0f));
    f.depth = -e.depth;
    // Sets all 32 mask bits: the area is already in the colour, so the fragment counts as covering
    // the whole pixel.
    f.tag = -1;
    return f;
}

void WriteVisibleFragments(A_Buffer& ab, comm::CABufferFrame& frame, long w, long h)
{
    const float farthest = ab.get_max_allowed_depth();
    A_Buffer::ABG_Context& backgrounds = ab.getABGContext();
    for (long x = 0; x < w; ++x)
        for (long y = 0; y < h; ++y)
        {
            comm::CABufferPixel& out = frame.At(std::int32_t(x), std::int32_t(y));
            // Drops the host's own fragments. InsertHostFragments has put them into the A-buffer
            // before, so the visible ones come back from there among the scene's; in the other
            // order they would be lost.
            out.Clear();
            const pixelInfo* in = ab.getPixelInfo(x, y);
            // The backgrounds are applied to a copy and taken off again after the loop, so each
            // apply needs its unapply before the next pixel.
            pixelInfo copy = *in;
            backgrounds.apply(x, y, copy, *in);
            for (int i = 0; i < copy.count; ++i)
                if (ABV_C* e = copy.elements[i]; e && e->depth < farthest)
                    out.Append(FragmentOf(*e, x, y));
            backgrounds.unapply(copy, *in);
        }
}
} // namespace

int CountMaskBits(std::uint32_t mask)
{
    // Built on the first call and shared afterwards. The last lookup below needs no mask, because
    // the shift leaves just eight bits.
    static const std::array<unsigned char, 256> counts = MakeBitCounts();
    return counts[mask & 255u] + counts[(mask >> 8) & 255u] + counts[(mask >> 16) & 255u] +
           counts[mask >> 24];
}

// ---- the filter ---------------------------------------------------------------------------

CommFilter::~CommFilter() = default;

void CommFilter::write(opstream& os)
{
    // read takes this word off again before the base reads; the two must stay in step or the base
    // would start at the wrong place.
    os.writeDWord(0);
    GRenderingFilter::write(os);
}

void CommFilter::read(ipstream& is)
{
    is.readDWord();
    GRenderingFilter::read(is);
}

bool CommFilter::can_insert(const GRenderingFilterList* list)
{
    // One filter of this class per scene; a null list accepts it.
    if (list)
        for (long i = list->getCount(); i-- > 0;)
            if (list->at(i) && list->at(i)->getMetaClass() == getMetaClass())
                return false;
    return true;
}

void CommFilter::postprocess(Z_Buffer& b, const RFilterInfo&)
{
    CommObject* link = CommObject::Current();
    // The picture alone: the maps that shaders render with the scene's
    // filters for it are no host's.
    if (!link || !link->host_filter_is(this) || !link->is_host_picture(b))
        return;
    link->exchange_with_host(b);
}

// ---- the link object's side ---------------------------------------------------------------

bool CommObject::host_filter_is(const CommFilter* filter) const
{
    // The null test matters between requests, when m_hostFilter is null and a null argument would
    // otherwise match. The member is atomic because the renderer's thread reads it.
    return filter && m_hostFilter.load() == filter;
}

bool CommObject::is_host_picture(const Z_Buffer& buffer) const
{
    const WorldViewPort* port = m_hostPort.load();
    // Compares addresses. The cast brings the A-buffer to its Z_Buffer base, so that both sides
    // point to the same subobject.
    return port && (&buffer == port->get_depth_buffer() ||
                    &buffer == static_cast<const Z_Buffer*>(port->get_a_buffer()));
}

void CommObject::exchange_with_host(Z_Buffer& b)
{
    comm::CZBuffer* zh = m_depth;
    comm::CABuffer* ah = m_coverage;
    const comm::CClientRenderParams* p = m_params;
    // A host may send a buffer without frames; it gets one of its own size, so that index 0 exists
    // below.
    if (zh && zh->FrameCount() == 0)
        *zh = comm::CZBuffer(zh->Width(), zh->Height(), 1);
    auto* ab = dynamic_cast<A_Buffer*>(&b);
    if (ah)
    {
        if (ah->FrameCount() == 0)
            *ah = comm::CABuffer(ah->Width(), ah->Height(), 1);
        // Coverage can be exchanged only with an A-buffer; for any other picture the host's frame
        // stays as it is.
        if (!ab)
            return;
        ab->set_y_shift(0);
        for (long y = 0; y < long(ab->get_height()); ++y)
            ab->applyHLine(y);
    }
    if (!p)
        return;
    // Only where the host's frame and the picture overlap.
    long h = std::min<long>(b.get_height(), m_hostHeight);
    // Narrowed again below by the frame's own size: a picture of 800 by 600 and a frame of 640 by
    // 480 exchange 640 by 480 pixels.
    long w = std::min<long>(b.get_width(), m_hostWidth);
    try
    {
        if (ah)
        {
            comm::CABufferFrame& frame = (*ah)[0];
            w = std::min<long>(w, frame.Width());
            h = std::min<long>(h, frame.Height());
            InsertHostFragments(*ab, frame, w, h);
            WriteVisibleFragments(*ab, frame, w, h);
        }
        else if (zh)
        {
            comm::CZBufferFrame& frame = (*zh)[0];
            ExchangeDepths(b, frame, std::min<long>(w, frame.Width()),
                           std::min<long>(h, frame.Height()));
        }
    }
    catch (const std::exception& e)
    {
        // The renderer's thread: the request answers it.
        m_exchangeError = e.what();
    }
}

bool CommObject::answer_render_zbuffer(const comm::CClientRenderParams& params,
                                       comm::CZBuffer& buffer)
{
    // Each answer method sets exactly one of the two buffers, and exchange_with_host chooses its
    // path by which one is not null.
    return serve_host_rendering(params, &buffer, nullptr);
}

bool CommObject::answer_render_abuffer(const comm::CClientRenderParams& params,
                                       comm::CABuffer& buffer)
{
    return serve_host_rendering(params, nullptr, &buffer);
}

bool CommObject::serve_host_rendering(const comm::CClientRenderParams& params,
                                      comm::CZBuffer* depth, comm::CABuffer* coverage)
{
    m_depth = depth;
    m_coverage = coverage;
    m_params = &params;
    // Otherwise an error left by an earlier request would refuse this one.
    m_exchangeError.clear();
    bool result = false;
    try
    {
        if (params.renderType == comm::kRenderPicture)
            result = render_for_host(true);
        else if (params.renderType == comm::kRenderWithShadowMaps)
        {
            // Lives in this block so that it outlasts the rendering. The frame is not set by
            // render_for_host on this path, as the false below says.
            HostShadows shadows;
            build_shadow_collections(params, shadows);
            shadows.begin();
            result = render_for_host(false);
        }
    }
    catch (const std::exception& e)
    {
        Tell(std::string("A host's rendering was refused: ") + e.what());
        result = false;
    }
    // The rendering can succeed although the exchange on the renderer's thread failed; the request
    // is then refused all the same.
    if (!m_exchangeError.empty())
    {
        Tell("A host's rendering was refused: " + m_exchangeError);
        result = false;
    }
    // Reached after a refusal too, since exceptions are caught above. The pointers must not
    // outlive the caller's objects.
    m_depth = nullptr;
    m_coverage = nullptr;
    m_params = nullptr;
    return result;
}

bool CommObject::render_for_host(bool setFrame)
{
    // A rendering already under way has to finish before the frame and the filter list are
    // changed.
    if (ViewPortSettings::RenderingRunning())
        WorldViewPort::WaitRendering();
    const comm::CClientRenderParams& p = *m_params;
    if (setFrame)
        GoToFrame(p.firstFrame);
    const HostView v = ReadHostView(p.viewport);
    if (v.width <= 0 || v.height <= 0)
        return false;
    // Each side is limited on its own, and PlaceAtFrame takes the aspect ratio from the limited
    // sizes, so camera and picture agree.
    m_hostWidth = std::min(v.width, kLargestOutputSide);
    m_hostHeight = std::min(v.height, kLargestOutputSide);
    HostView clamped = v;
    clamped.width = m_hostWidth;
    clamped.height = m_hostHeight;

    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return false;
    FilterInScene filter;
    // Handed to the guard before can_insert is asked, so the early return below destroys it.
    filter.filter = new CommFilter;
    if (!filter.filter->can_insert(&scene->get_filters()))
        return false;
    scene->get_filters().insert(filter.filter);
    m_hostFilter = filter.filter;
    struct ClearFilter
    {
        std::atomic<const CommFilter*>& f;
        ~ClearFilter() { f = nullptr; }
    } clearFilter{m_hostFilter};

    // Locals are destroyed in reverse order: first the frame is closed and the camera goes, then
    // m_hostFilter is cleared, and last the filter leaves the scene. Keep this order of
    // declaration.
    TemporaryCamera temporary;
    temporary.window = DispatchWindow();
    temporary.camera = new Camera;
    Camera& camera = *temporary.camera;
    camera.set_height(kCameraHeight);
    camera.set_label(kCameraLabel);
    camera.set_viewport_resolution(static_cast<unsigned long>(clamped.width),
                                   static_cast<unsigned long>(clamped.height));
    if (ViewTarget* target = camera.target())
    {
        target->set_pos(Vector3D(0, 0, -kTargetDistance));
        target->set_label(kTargetLabel);
    }
    // The camera is keyed over the host's span, no longer than the
    // application's range.
    const FrameRange range = ApplicationRange();
    // With an application range of 0 to 100 and a host span of 10 to 500, keys are set from 10 to
    // 110.
    const long last = std::min<long>(p.lastFrame, p.firstFrame + (range.last - range.first));
    for (long f = p.firstFrame; f <= last; ++f)
        PlaceAtFrame(camera, p.viewport, clamped, f);

    // The call returns once the window has handled the message, so the frame can be asked for
    // right after it.
    SendMessageA(DispatchWindow(), kOpenFrameMessage, WPARAM(&camera), 0);
    // No longer than the server waits for the answer.
    GProjection* frame = camera.GetViewportFrame();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (port && !port->wait_rendering(CommServerModule::Settings().renderDeadline))
    {
        // Cancelled before the return, because the guards then destroy the camera and the filter
        // that the rendering uses.
        port->cancel_rendering();
        Tell("A host's rendering took longer than the server waits; it was cancelled");
        return false;
    }
    // Gives the result of the request, and also covers the case in which no port was found to wait
    // on.
    return WorldViewPort::WaitRendering();
}

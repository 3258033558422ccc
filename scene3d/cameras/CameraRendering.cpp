// Rendering a frame of the scene through a camera into its own view window,
// inline or on a worker thread, in parts and video fields.
#include "animation/MovieController.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/application/GWinApp.h"
#include "image/GTools.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/windows.h"
#include "render/GRenderer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewbase/ViewRequest.h"
#include "scene3d/viewports/EnvironMapRendering.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <cstring>
#include <memory>

namespace
{
// Carries the arguments of one rendering to the thread function, which accepts a single pointer
// and deletes the job itself.
struct RenderJob
{
    Camera* camera;
    bool close_after;
};

/// Runs on the thread that owns the window, or is posted to it.
void SetTitle(HWND window, const char* text)
{
    if (!window || !IsWindow(window))
        return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        SetWindowTextA(window, text);
    else
        PostMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

/// The camera's own view port shows the camera's whole picture, its raster
/// the camera's.
void ShowWhole(Camera& camera, WorldViewPort& port)
{
    port.show_owner_view(ViewRequest::Whole(camera.GetParameters(0, 0), port.field_info()));
}
} // namespace

GString Camera::get_window_title() const
{
    return GString(m_title);
}

// --- the own view window ----------------------------------------------------------------------

GProjection* Camera::GetViewportFrame() const
{
    // A frame whose window has been destroyed counts as none, so the pointer left in m_frame is
    // not handed out.
    return m_frame && m_frameWnd && IsWindow(m_frameWnd) ? m_frame : nullptr;
}

// Chooses between two ports: 0 asks for the camera's own, 1 for the attached one, and another
// value for the own port with the attached one as substitute. The own port is the live frame's, or
// else m_ownPort. The answer may be null in each case.
WorldViewPort* Camera::GetWVP(int which) const
{
    WorldViewPort* own = nullptr;
    if (GProjection* f = GetViewportFrame())
        own = f->get_viewport();
    else
        own = m_ownPort;
    if (which == 0)
        return own;
    auto* attached = dynamic_cast<WorldViewPort*>(m_attached.get());
    if (which == 1)
        return attached;
    return own ? own : attached;
}

bool Camera::CreateViewportFrame()
{
    WorldViewPort* port = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd)
    {
        m_frame = GProjection::CreateFrameWindow(app->m_pMainWnd, GetParameters(0, 0), false,
                                                 RUNTIME_CLASS(WorldViewPort), true);
        if (!m_frame)
            return false;
        // The handle is kept beside the frame pointer so that later calls can test the window with
        // IsWindow before they touch the frame.
        m_frameWnd = m_frame->GetSafeHwnd();
        port = m_frame->get_viewport();
    }
    else
    {
        // Without an application the camera keeps a view port of its own.
        m_ownPort = new WorldViewPort;
        port = m_ownPort;
    }
    if (!port)
        return false;
    port->alpha_channel(m_alpha_channel);
    port->lock_resolution(true);
    port->set_renderer_type(RendererType::Skeleton);
    port->draw_axes(false);
    port->set_owner(this);
    if (m_film_mode && m_anti_alias)
        port->pixel_compressing_ratio(m_anti_alias_resize);
    ShowWhole(*this, *port);
    std::snprintf(m_title, sizeof m_title, "%s", get_label() ? get_label() : "");
    SetTitle(m_frameWnd, m_title);
    return true;
}

// Reuses the port if there is one, otherwise makes it. The compressing ratio is set again on
// reuse, since film mode or anti-aliasing may have changed since the port was made; 1 takes an
// earlier ratio back.
bool Camera::OpenViewportFrame()
{
    WorldViewPort* port = GetWVP(0);
    if (port)
    {
        if (GetViewportFrame())
            SetWindowPos(m_frameWnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOSENDCHANGING);
        port->pixel_compressing_ratio(m_film_mode && m_anti_alias ? m_anti_alias_resize : 1);
        ShowWhole(*this, *port);
    }
    else if (!CreateViewportFrame())
        return false;
    // This comes last because the input picture is handed to the port, which exists only from here
    // on.
    load_input_bitmap();
    return true;
}

void Camera::CloseViewportFrame()
{
    if (GetViewportFrame())
    {
        // Windows lets only the creating thread destroy a window. From another thread a close
        // message is posted instead, so the window may still exist for a while after this method
        // returns, although the camera has already forgotten it.
        if (GetWindowThreadProcessId(m_frameWnd, nullptr) == GetCurrentThreadId())
            DestroyWindow(m_frameWnd);
        else
            PostMessageA(m_frameWnd, WM_CLOSE, 0, 0);
    }
    m_frame = nullptr;
    m_frameWnd = nullptr;
    if (m_ownPort)
    {
        // The port stops rendering and forgets its owner before it is deleted, so that it does not
        // work for the camera while it goes away.
        m_ownPort->cancel_rendering();
        m_ownPort->set_owner(nullptr);
        delete m_ownPort;
        m_ownPort = nullptr;
    }
}

void Camera::check_renderer_type(int type)
{
    WorldViewPort* port = GetWVP(0);
    if (!port)
        return;
    // The camera's rendering types 0 to 5, each as a view-port renderer type.
    static const RendererType kRenderer[6] = {
        RendererType::Skeleton,      RendererType::Wireframe,     RendererType::OpenGL,
        RendererType::SoftwarePixel, RendererType::SoftwarePixel, RendererType::SoftwarePixel};
    // The port makes its buffer afresh for the type, once: an A-buffer for
    // types 4 and 5, without a depth buffer made and dropped before it.
    port->UseABuffer(type >= 4 && type <= 5);
    // A type outside 0 to 5 is treated as 5, which keeps the index inside the table. Types 3, 4
    // and 5 share one renderer; the A-buffer choice above is what sets 3 apart from the other two.
    port->set_renderer_type(kRenderer[type >= 0 && type <= 5 ? type : 5]);
}

// --- film mode --------------------------------------------------------------------------------

bool Camera::StartOfFilm()
{
    // Outside film mode there is nothing to prepare, and that counts as success. Callers that want
    // the port opened must therefore set m_film_mode first.
    if (!m_film_mode)
        return true;
    if (!OpenViewportFrame())
        return false;
    check_renderer_type(m_rendering_type);
    WorldViewPort* port = GetWVP(0);
    if (!port)
        return false;
    port->lock_viewport(true);
    port->should_save_buffer(true);
    return true;
}

void Camera::EndOfFilm()
{
    CloseViewportFrame();
}

void Camera::movie_recording(bool on)
{
    if (!get_state(0x1000))
        return;
    Projector_Manager::movie_recording(on);
    // The flag has to be set before StartOfFilm, which does nothing without it.
    m_film_mode = on;
    if (on)
        StartOfFilm();
    else
        EndOfFilm();
}

// Turns film mode on for a single rendering. If the port can't be opened the mode is turned off
// again; on success it stays on until RenderViewportThread ends and clears it.
bool Camera::PrepareViewportToRender()
{
    if (!CheckFilePaths())
        return false;
    m_film_mode = true;
    if (!StartOfFilm())
    {
        m_film_mode = false;
        return false;
    }
    return true;
}

void Camera::RenderViewport(bool inline_rendering, bool close_after)
{
    if (PrepareViewportToRender())
        RenderPreparedViewport(inline_rendering, close_after);
}

// Expects PrepareViewportToRender to have succeeded. The job lives on the heap because a worker
// may still use it after this method has returned.
void Camera::RenderPreparedViewport(bool inline_rendering, bool close_after)
{
    auto* job = new RenderJob{this, close_after};
    if (inline_rendering)
    {
        RenderViewportThread(job);
        return;
    }
    WVP_SequentialRendering scope;
    // The thread starts suspended so that its auto-delete flag can be set and its start event
    // fetched first; once running, it may end and delete itself.
    auto* thread = new GWinThread(&RenderViewportThread, job, CREATE_SUSPENDED);
    if (!thread->m_hThread)
    {
        // No thread could be made, so the picture is rendered on the caller's thread. The job is
        // still unused and passes to the function just as it would have to a worker.
        delete thread;
        RenderViewportThread(job);
        return;
    }
    thread->m_bAutoDelete = TRUE;
    HANDLE started = thread->startEvent();
    thread->ResumeThread();
    // This waits for the worker to start, not for the picture to be finished.
    if (started)
        WaitForSingleObject(started, INFINITE);
}

unsigned Camera::RenderViewportThread(void* data)
{
    // The job is declared before the guard below, so it is destroyed after it: the guard still
    // reads close_after when it runs.
    std::unique_ptr<RenderJob> job(static_cast<RenderJob*>(data));
    Camera* c = job->camera;
    ViewPortSettings::SequentialRendering(true);
    MovieController* mc = MovieController::Get();
    const long frame = mc ? mc->getCurrentFrame() : 0;
    // Runs on each way out, exceptions included. It returns the movie to the frame it showed,
    // since rendering fields moves it, closes the port if asked, and ends film mode and sequential
    // rendering.
    GScopeExit finish(
        [&]()
        {
            if (mc)
                mc->setCurrentFrame(frame, GAnimationTrack::Field(0), false);
            if (job->close_after)
                c->CloseViewportFrame();
            c->m_film_mode = false;
            ViewPortSettings::SequentialRendering(false);
        });
    c->render_frame(frame, c->m_field_rendering, true);
    if (!job->close_after)
        if (WorldViewPort* port = c->GetWVP(0))
            port->update_background_map_in_memory();
    return 0;
}

// --- one frame --------------------------------------------------------------------------------

bool Camera::render_frame(long frame, bool fields_allowed, bool always_load_bitmap)
{
    // A destructor clears the flag because the method has many early returns, each of which must
    // leave the camera marked as idle.
    struct Rendering
    {
        Camera& c;
        explicit Rendering(Camera& camera) : c(camera) { c.m_is_rendering = true; }
        ~Rendering() { c.m_is_rendering = false; }
    } rendering(*this);
    WorldViewPort* port = GetWVP(0);
    if (!port)
        return false;
    // Two passes need the caller's consent, film mode and field rendering together; otherwise the
    // frame is drawn once.
    const bool fields = fields_allowed && m_film_mode && m_field_rendering;
    const int passes = fields ? 2 : 1;

    CameraOutputFormatList formats;
    collect_output_formats_for_frame(formats, frame);
    // Old pictures of the frame stay until the new ones replace them: each
    // output is written beside its file and renamed over it when complete.

    const unsigned long px = m_film_mode ? m_parts_x : 1, py = m_film_mode ? m_parts_y : 1;
    MovieController* mc = MovieController::Get();
    // The plane maps of the first part are kept per field for the others.
    G3D_ObjectListToRender list;
    port->get_rendering_list(list);
    EnvironMapsLock maps(list);
    // Fields are the innermost loop, so a part is complete before the next begins. With 2 by 3
    // parts and fields there are 12 drawings, and a picture is saved after every second one, 6
    // times in all.
    for (unsigned long i = 0; i < px; ++i)
        for (unsigned long j = 0; j < py; ++j)
            for (int k = 0; k < passes; ++k)
            {
                // The movie is moved only when its frame or field differs from the wanted one.
                // With fields it goes back to the first field at the start of each further part.
                if (mc && (mc->getCurrentFrame() != frame || int(mc->getCurrentField()) != k))
                    mc->setCurrentFrame(frame, GAnimationTrack::Field(k), false);

                GString title = GString::Format(GString(g_h3DModule, 12039u).c_str(),
                                                get_label() ? get_label() : "", int(frame));
                GFieldRenderingInfo info(GFieldRenderingInfo::BothFields, 1);
                if (fields)
                {
                    title += k == 0 ? ".F1" : ".F2";
                    info.field(k == 0 ? GFieldRenderingInfo::FirstField
                                      : GFieldRenderingInfo::SecondField);
                    // With anti-aliasing a scan line covers several rendered rows, so the fields
                    // must alternate in bands of that height rather than in single rows.
                    if (m_anti_alias)
                        info.rows_per_scan_line(m_anti_alias_resize);
                }
                // Parts are counted from 1 in the title: i = 0 and j = 1 give (1,2).
                if (px * py > 1)
                    title += GString::Format(" (%i,%i)", int(i + 1), int(j + 1));
                port->field_info(info);
                const ViewRequest request = frame_request(*port, i, j, info);
                std::snprintf(m_title, sizeof m_title, "%s", title.c_str());
                SetTitle(m_frameWnd, m_title);

                PartInfo part{this, i, j};
                EvokeCallback(part_begins, &part);

                const bool first = i == 0 && j == 0;
                // The background holds just one part, so each later part needs a load. The first
                // part can keep a static picture already loaded when the port was opened, unless
                // the caller insists. The second field uses what the first one loaded.
                if ((always_load_bitmap || m_input_type == SeriesInputBitmap || !first) && k != 1)
                    load_bitmap(port, frame, i, j);
                // Both fields of the first part count as first, since objects may move between
                // them; later parts show the same moments again.
                port->SetPrepareShadowMaps(first);
                maps.set_state(first ? EnvironMapShader::LockRecord : EnvironMapShader::LockReplay);

                // Both fields are full drawings: the field chooses the rows.
                update_viewport(request);
                // The window may have been closed during the drawing, so the port is fetched again
                // before it is used.
                port = GetWVP(0);
                if (!port || port->rendering_was_canceled())
                    return false;

                // Saving waits for the last pass, when the picture holds the rows of both fields.
                // Outside film mode the picture is only shown.
                if (m_film_mode && k == passes - 1)
                {
                    // An interrupted or failed drawing ends the frame before anything is written
                    // for this part.
                    if (GTools::InterruptedInRenderInfo.load() ||
                        !ViewPortSettings::FrameFailure().isEmpty())
                        return false;
                    // The save buffer comes first; the port's working buffer serves when there is
                    // none.
                    PixelMap* picture = port->getSaveBuffer();
                    if (!picture)
                        picture = port->getBuffer();
                    if (!picture)
                        return false;
                    port->invalidate_scene();
                    if (!save_bitmaps(*picture, formats, i, j))
                        return false;
                    // With several parts the port holds only a piece of the picture, so nothing is
                    // kept as the last rendered one.
                    if (px * py == 1 && ViewPortSettings::NeedSaveLastRenderedPicture())
                        port->saveLastRenderedPicture();
                }
            }
    // Listeners hear of a finished frame only when all parts went through; each early return above
    // skips this call.
    EvokeCallback(frame_finished, this);
    return true;
}

void Camera::update_viewport(bool redraw, unsigned long i, unsigned long j)
{
    // Both fields are full drawings: the field chooses the rows.
    (void)redraw;
    if (WorldViewPort* port = GetWVP(0))
        update_viewport(frame_request(*port, i, j, port->field_info()));
}

void Camera::update_viewport(const ViewRequest& request)
{
    WorldViewPort* port = GetWVP(0);
    if (!port)
        return;
    // A rendering still under way is told to stop and waited for, then the order to stop is
    // withdrawn before the new one starts. Without the wait two renderings could use the port at
    // once.
    port->cancel_rendering(true);
    port->wait_rendering();
    port->cancel_rendering(false);
    if (GetViewportFrame())
    {
        HWND frame = m_frameWnd;
        // Windows activates a window this way only for the thread it belongs to, so a worker skips
        // the call.
        if (GetWindowThreadProcessId(frame, nullptr) == GetCurrentThreadId())
            SetActiveWindow(frame);
    }
    // The part is rendered as a window of the whole picture, for the files
    // only in film mode; a cancelled port only shows it.
    if (port->rendering_was_canceled())
        port->show_owner_view(request);
    else
    {
        port->render_view(request);
        // render_frame takes the picture from the port right after this method returns, so the
        // drawing must be over by then.
        port->wait_rendering();
    }
}

// --- input bitmap -----------------------------------------------------------------------------

void Camera::load_input_bitmap()
{
    MovieController* mc = MovieController::Get();
    load_bitmap(GetWVP(0), mc ? mc->getCurrentFrame() : 0, 0, 0);
}

// Loads the piece of the input picture that lies behind part i, j. The old background is deleted
// first and each failed check simply returns, so an unreadable or unsuitable picture leaves the
// port without a background and the rendering goes on.
void Camera::load_bitmap(WorldViewPort* port, long frame, unsigned long i, unsigned long j)
{
    if (!port)
        return;
    port->delete_background_map();
    GFile file;
    if (m_input_type == NoInputBitmap)
        return;
    if (m_input_type == StaticInputBitmap)
        file = m_input_path;
    else
    {
        // A series has one file per frame, so without a frame there is no path to build.
        if (frame == NoFrame)
            return;
        file = MakeFramePath(m_input_path, frame, m_use_framenumber_as_extension);
    }
    if (file.isEmpty())
        return;
    ifpstream in;
    if (!in.open(file.c_str(), IO_Read) || !in.good())
        return;
    // Declared outside the try block so that a reader handed out before an exception still reaches
    // its owner below.
    AbstractImageReaderWriter* reader = nullptr;
    std::unique_ptr<FileImageInfo> info;
    try
    {
        info.reset(AbstractImageReaderWriter::ReadInfo(in, &reader));
    }
    catch (...)
    {
        info.reset();
    }
    GOwned<AbstractImageReaderWriter> codec(reader);
    // Apart from refusing useless files, this keeps zero out of the divisions below.
    if (!info || !codec || info->width <= 0 || info->height <= 0)
        return;
    codec->set_scale(m_input_scale);
    const GPoint R = get_viewport_resolution(true);
    // The resolution must be the same whole multiple of the picture in both directions. At 1440 by
    // 1152 a picture of 720 by 576 fits with factor 2, one of 720 by 288 gives 2 and 4 and is
    // refused, and so is one larger than the resolution.
    if (R.x % info->width != 0 || R.y % info->height != 0 ||
        R.x / info->width != R.y / info->height)
        return;
    const int f = R.x / info->width;
    const GRect r = get_viewport_part_rect(i, j, true);
    auto picture = std::make_unique<PixelMap>(0, 0, info->format);
    // Reading the header has moved the stream, and the codec needs it from the beginning.
    in.seekg(0);
    bool ok = false;
    try
    {
        // The part's rectangle is in rendered pixels and is divided by the factor to get picture
        // pixels: with factor 2, a part starting at 720 and 720 wide is read from 360 with width
        // 360.
        ok = codec->read_part(in, *picture, GPoint(r.left() / f, r.top() / f),
                              GPoint(r.width() / f, r.height() / f));
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
        return;
    if (f > 1)
    {
        auto big = std::make_unique<PixelMap>(picture->get_width() * f, picture->get_height() * f,
                                              picture->get_format());
        // Each source pixel is repeated f times in both directions without smoothing; with factor
        // 2, columns 4 and 5 both come from column 2.
        for (int y = 0; y < big->get_height(); ++y)
            for (int x = 0; x < big->get_width(); ++x)
                big->set_pixel(x, y, picture->get_pixel(x / f, y / f));
        picture = std::move(big);
    }
    port->set_background_map(picture.release());
}

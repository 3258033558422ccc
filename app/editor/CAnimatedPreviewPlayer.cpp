#include "app/editor/CAnimatedPreviewPlayer.h"

#include "animation/MovieController.h"
#include "app/animation/CAnimatorBar.h"
#include "app/editor/PreviewViewPort.h"
#include "base/FileSystem.h"
#include "image/AVIFile.h"
#include "image/PixelMap.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
const char* const kMovieName = "preview.avi";
/// How long the player waits for the window to draw a frame or take a
/// caption; a window that is busy longer is skipped.
constexpr UINT kWindowTimeout = 5000;
/// How long a closing view port waits for the run in it.
constexpr DWORD kClosingTimeout = 30000;

CAnimatedPreviewPlayer::MovieViewer& Viewer()
{
    static CAnimatedPreviewPlayer::MovieViewer viewer = nullptr;
    return viewer;
}

/// Removes the movie file; a folder of that name is not the player's.
void RemoveMovieFile(const GString& path)
{
    if (!path.isEmpty() && FileSystem::Exists(path.c_str()) &&
        !FileSystem::IsDirectory(path.c_str()))
        FileSystem::Remove(path.c_str());
}

/// The window whose caption shows the frame: the owner, else the parent.
HWND FrameOf(HWND view)
{
    if (!view)
        return nullptr;
    HWND owner = ::GetWindow(view, GW_OWNER);
    return owner ? owner : ::GetParent(view);
}
} // namespace

const type_info CAnimatedPreviewPlayer::gTypeInfo_("CAnimatedPreviewPlayer");

const type_info& CAnimatedPreviewPlayer::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* CAnimatedPreviewPlayer::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<CAnimatedPreviewPlayer*>(this);
    return CAnimationPlayer::cast_to_(type);
}

CAnimatedPreviewPlayer::CAnimatedPreviewPlayer(double* value, GProjection* preview)
    : m_value(value), m_port(preview ? preview->get_viewport() : nullptr)
{
    m_viewport = m_port;
}

CAnimatedPreviewPlayer::~CAnimatedPreviewPlayer()
{
    unregister_callback();
}

void CAnimatedPreviewPlayer::unregister_callback()
{
    ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_RenderingCanceled,
                                         &OnAnimatedPreviewRenderingCancelled, this);
}

void CAnimatedPreviewPlayer::start()
{
    ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_RenderingCanceled,
                                       &OnAnimatedPreviewRenderingCancelled, this);
    CAnimationPlayer::SetAnimationPlayer(this);
}

bool CAnimatedPreviewPlayer::initialize()
{
    const MovieController* controller = MovieController::Get();
    const long first = controller ? controller->getFirstFrame() : 0;
    const double shift = controller ? controller->getProcFrameShift() : 0.0;
    const double scale = controller ? controller->getProcTimeScale() : 1.0;
    m_frame = int(first - 1);
    if (m_value)
        *m_value = shift + scale * double(first - 1);
    m_running = true;
    m_closing = false;
    m_recorded = 0;
    m_writeFailed = false;
    WorldViewPort* port = viewport();
    m_recording = port && IsSoftware(port->get_renderer_type());
    if (m_recording)
        clean_up_old_preview();
    return CAnimationPlayer::initialize();
}

void CAnimatedPreviewPlayer::interrupt()
{
    m_running = false;
}

bool CAnimatedPreviewPlayer::conditions_valid()
{
    WorldViewPort* port = viewport();
    if (!port || !m_running || m_closing)
        return false;
    HWND w = port->GetSafeHwnd();
    return !(w && ::IsIconic(::GetParent(w)));
}

bool CAnimatedPreviewPlayer::draw_frame(WorldViewPort& port)
{
    if (IsSoftware(port.get_renderer_type()))
    {
        // Away from the window's thread the rendering runs on threads of its
        // own and the window is only told what changed.
        port.draw_scene(true);
        return port.wait_rendering();
    }
    // OpenGL and line drawings belong to the window's thread.
    if (HWND w = port.GetSafeHwnd())
    {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(w, WorldViewPort::kRedrawMessage, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                              kWindowTimeout, &result);
    }
    return !port.rendering_was_canceled();
}

void CAnimatedPreviewPlayer::run()
{
    const MovieController* controller = MovieController::Get();
    const double shift = controller ? controller->getProcFrameShift() : 0.0;
    const double scale = controller ? controller->getProcTimeScale() : 1.0;
    GOutputAVIFile writer;
    const GString path = MoviePath();
    const bool movie = m_recording && !path.isEmpty() && writer.open(path.c_str());
    if (m_recording && !movie)
        RemoveMovieFile(path);
    while (conditions_valid())
    {
        const int frame = ++m_frame;
        if (m_value)
            *m_value = double(frame) * scale + shift;
        // A closing view port waits for the run, so it lives while drawn.
        WorldViewPort* port = viewport();
        if (!port || !draw_frame(*port) || m_closing)
            break;
        record_frame(writer);
    }
    if (m_closing || !viewport())
    {
        // The window went: the run ends without finishing and leaves no movie.
        writer.close();
        if (movie)
            RemoveMovieFile(path);
        return;
    }
    finalize();
    if (!movie)
        return;
    writer.close();
    if (m_writeFailed || m_recorded == 0)
        RemoveMovieFile(path);
    else if (MovieViewer viewer = Viewer())
        viewer(path.c_str());
}

void CAnimatedPreviewPlayer::record_frame(GOutputAVIFile& writer)
{
    WorldViewPort* port = viewport();
    if (!port || !IsSoftware(port->get_renderer_type()))
        return;
    if (HWND frame = FrameOf(port->GetSafeHwnd()))
    {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%d", m_frame.load());
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption),
                              SMTO_BLOCK | SMTO_ABORTIFHUNG, kWindowTimeout, &result);
    }
    // The window may have begun to close while its caption was set.
    port = viewport();
    if (!port || m_closing)
        return;
    PixelMap* picture = port->get_picture(false);
    if (!picture)
        return;
    HBITMAP bitmap = picture->get_handle();
    if (!writer.is_opened() || m_writeFailed)
        return;
    if (bitmap && writer.put_map(bitmap))
        ++m_recorded;
    else
    {
        // A movie that cannot be written whole is not kept.
        m_writeFailed = true;
        writer.close();
    }
}

void CAnimatedPreviewPlayer::finalize()
{
    unregister_callback();
    m_recording = false;
}

void CAnimatedPreviewPlayer::clean_up_old_preview()
{
    RemoveMovieFile(MoviePath());
}

void CAnimatedPreviewPlayer::OnAnimatedPreviewRenderingCancelled(GCallBackReason, void* info,
                                                                 void* player)
{
    auto* self = static_cast<CAnimatedPreviewPlayer*>(player);
    auto* about = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (self && about && about->viewport && about->viewport == self->m_port)
        self->m_running = false;
}

GString CAnimatedPreviewPlayer::MoviePath()
{
    const GString folder = FileSystem::GetTemporaryDirectory();
    return folder.isEmpty() ? GString() : folder + kMovieName;
}

CAnimatedPreviewPlayer::MovieViewer CAnimatedPreviewPlayer::GetMovieViewer()
{
    return Viewer();
}

void CAnimatedPreviewPlayer::SetMovieViewer(MovieViewer viewer)
{
    Viewer() = viewer;
}

namespace
{
/// Every view port's window that closes stops the preview that draws from
/// it before its buffers go.
void PreviewedPortClosing(GCallBackReason, void* info, void*)
{
    if (auto* about = static_cast<ViewPortSettings::Reason_BaseInfo*>(info))
        CAnimatedPreviewPlayer::ViewPortClosing(about->viewport);
}

struct PreviewedPortClosingWatch
{
    PreviewedPortClosingWatch()
    {
        ViewPortSettings::RegisterClosingCallback(&PreviewedPortClosing, this);
    }
    ~PreviewedPortClosingWatch()
    {
        ViewPortSettings::UnRegisterClosingCallback(&PreviewedPortClosing, this);
    }
} gPreviewedPortClosingWatch;
} // namespace

void CAnimatedPreviewPlayer::StopRunningPreview()
{
    if (g_cast<CAnimatedPreviewPlayer>(CAnimationPlayer::GetAnimationPlayer()) &&
        CAnimationPlayer::IsRunning())
        CAnimatorBar::StopRunningPlayer();
}

void CAnimatedPreviewPlayer::ViewPortClosing(WorldViewPort* port)
{
    auto* player = g_cast<CAnimatedPreviewPlayer>(CAnimationPlayer::GetAnimationPlayer());
    if (!port || !player || player->m_port != port || !CAnimationPlayer::IsRunning())
        return;
    player->m_closing = true;
    player->m_running = false;
    if (port->rendering_running())
        port->cancel_rendering(true);
    CAnimationPlayer::WaitForRun(kClosingTimeout);
}

/*
 * Renders a given list of objects in a preview window and ties the picture to one default render
 * type shared by these view ports. The constructor and the initial update turn that type into a
 * renderer type. A new rendering list replaces the old one and condemns the old objects made for a
 * preview; drawing and updating pause once an object of the list is gone. When a software
 * rendering ends, a call-back invalidates the window, and the repaint copies the finished picture.
 * The call-back is registered with the object's address, so registration and removal must stay
 * paired.
 */
#include "app/editor/PreviewViewPort.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include "app/AppModule.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "gui/dialogs/GPreference.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"

#include <algorithm>

namespace
{
const char* const kRenderTypeEntry = "PreviewRenderingType";

// A local static handed out by reference: getter and setter work on one value, which is set up at
// its first use.
int& DefaultRenderType()
{
    static int type = PreviewViewPort::Production;
    return type;
}

bool IsRenderType(long type)
{
    return type >= PreviewViewPort::Skeleton && type <= PreviewViewPort::Production;
}
} // namespace

IMPLEMENT_DYNCREATE(PreviewViewPort, WorldViewPort)
G_IMPLEMENT_RTTI(PreviewViewPort, WorldViewPort)

BEGIN_MESSAGE_MAP(PreviewViewPort, WorldViewPort)
ON_WM_DESTROY()
END_MESSAGE_MAP()

PreviewViewPort::PreviewViewPort()
{
    const int type = GetDefaultRenderType();
    // Types 4 and 5 take the A-buffer and only 5 adds anti-aliasing, so Preview and Production
    // differ here although both map to the per-pixel renderer.
    UseABuffer(type >= Preview);
    UseAntiAliasing(type >= Production);
    set_renderer_type(RendererTypeFor(type));
    ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawEnded, &OnRenderingEnded, this);
}

PreviewViewPort::~PreviewViewPort()
{
    // Reason, function and object must be those given in the constructor; a registration left
    // behind would call into a destroyed view port.
    ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_DrawEnded, &OnRenderingEnded,
                                         this);
    CAnimatedPreviewPlayer::ViewPortClosing(this);
    condemn_preview_objects();
}

int PreviewViewPort::GetDefaultRenderType()
{
    return DefaultRenderType();
}

void PreviewViewPort::SetDefaultRenderType(int type)
{
    // An unknown type or the present one changes nothing, so the preference is written only on a
    // real change.
    if (!IsRenderType(type) || type == DefaultRenderType())
        return;
    DefaultRenderType() = type;
    // Kept for the next run; the view-port preference reads it at start-up.
    GPreference::WritePrefLong(GPreference::AdvancedUserTopic, kRenderTypeEntry, type);
}

RendererType PreviewViewPort::RendererTypeFor(int renderType)
{
    static const RendererType types[] = {RendererType::Skeleton,      RendererType::Wireframe,
                                         RendererType::OpenGL,        RendererType::SoftwareVertex,
                                         RendererType::SoftwarePixel, RendererType::SoftwarePixel};
    // The clamp keeps the index inside the table: -3 gives the skeleton entry, 9 the one for
    // Production.
    return types[std::clamp(renderType, int(Skeleton), int(Production))];
}

void PreviewViewPort::condemn_preview_objects()
{
    // An object destroyed meanwhile reads as null and is passed over. One not made for a preview
    // is only forgotten, not condemned.
    for (const TGPointer<G3D_Object>& object : m_previewObjects)
        if (G3D_Object* o = object.get(); o && o->isForPreview())
            o->condemn();
    m_previewObjects.clear();
}

void PreviewViewPort::set_rendering_list(const G3D_ObjectListToRender& list)
{
    // The old objects are condemned before the new list is noted, so a preview object of the old
    // list must not come again in the new one.
    condemn_preview_objects();
    for (long i = 0; i < list.getCount(); ++i)
        m_previewObjects.emplace_back(list.at(i));
    WorldViewPort::set_rendering_list(list);
}

bool PreviewViewPort::preview_objects_exist() const
{
    // An empty list has no null entry and so counts as existing; drawing then goes on to the base.
    return std::none_of(m_previewObjects.begin(), m_previewObjects.end(),
                        [](const TGPointer<G3D_Object>& o) { return o.get() == nullptr; });
}

void PreviewViewPort::update_main_layer(bool full, bool hardware)
{
    if (preview_objects_exist())
        WorldViewPort::update_main_layer(full, hardware);
}

void PreviewViewPort::draw_list(G3D_ObjectListToRender& list, bool full)
{
    if (preview_objects_exist())
        WorldViewPort::draw_list(list, full);
}

void PreviewViewPort::Flush()
{
    HWND w = GetSafeHwnd();
    if (w && opengl_renderer() && !::IsIconic(::GetParent(w)))
        opengl_renderer()->quick_flush(w);
}

void PreviewViewPort::OnRenderingEnded(GCallBackReason, void* info, void* port)
{
    auto* about = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    auto* self = static_cast<PreviewViewPort*>(port);
    // The end of another view port's rendering is passed over. The repaint asked for here leads to
    // OnDraw.
    if (about && about->viewport == self && self->GetSafeHwnd() &&
        IsSoftware(self->get_renderer_type()))
        self->Invalidate(FALSE);
}

void PreviewViewPort::OnDraw(CDC* dc)
{
    // The picture is used only while no rendering runs; without picture, bitmap or device context
    // the base draws instead.
    PixelMap* picture =
        IsSoftware(get_renderer_type()) && !rendering_running() ? get_picture(false) : nullptr;
    HBITMAP bitmap = picture ? picture->get_handle() : nullptr;
    if (!dc || !bitmap)
    {
        WorldViewPort::OnDraw(dc);
        return;
    }
    CDC source;
    if (source.CreateCompatibleDC(dc))
    {
        // The former bitmap is selected back before the memory context goes, since GDI does not
        // delete a bitmap that is still selected into a context.
        HGDIOBJ old = source.SelectObject(HGDIOBJ(bitmap));
        dc->BitBlt(0, 0, picture->get_width(), picture->get_height(), &source, 0, 0, SRCCOPY);
        source.SelectObject(old);
    }
    GMRVView::OnDraw(dc);
}

void PreviewViewPort::OnDestroy()
{
    // The view port's closing stops a preview that draws from it.
    WorldViewPort::OnDestroy();
}

void PreviewViewPort::GetCaptionText(CString& text)
{
    GMRVView::GetCaptionText(text);
}

void PreviewViewPort::OnInitialUpdate()
{
    WorldViewPort::OnInitialUpdate();
    SetViewTotalSize(SIZE{100, 100});
    // Sizing the new window went back to lines, and the base took the buffer
    // of all view ports: a new preview renders as its render type says.
    set_renderer_type(RendererTypeFor(GetDefaultRenderType()));
}

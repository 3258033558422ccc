/*
 * Turns the messages of a view port's window into calls on the port and the context manager.
 * Redraw requests meet in one posted message, guarded by m_redrawPosted: its handler draws, or
 * starts a timer that posts the message again later. Creation runs from the window class through
 * OnCreate to OnInitialUpdate, and OnDestroy and PostNcDestroy undo it. Mouse, key and drop
 * handlers convert the point and pass the event on, some of them after the base or the caption has
 * had its turn. Painting prefers the finished software picture and falls back to a filled
 * background with the base's drawing.
 */
#include "scene3d/viewports/ViewPortWindow.h"

#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "platform/messages.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxole.h"
#include "platform/windows.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/ViewPortDocuments.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <vector>

namespace
{
// The timer shares its number with the message. Timer ids arrive inside WM_TIMER, so the two
// cannot be mixed up.
constexpr UINT_PTR kRedrawTimer = ViewPortWindow::kRedrawMessage;
// The icon of view-port windows in the application's resources.
constexpr UINT IDI_WVP_WINDOW = 31234;

GPoint ClientPoint(const CPoint& p)
{
    return GPoint(p.x, p.y);
}

/// Hands a mouse message to the context manager, when there is one.
void ToManager(void (ContextManager::*on)(unsigned, GPoint, WorldViewPort*), UINT flags,
               CPoint point, WorldViewPort& port)
{
    // The member pointer lets one helper serve the button and move handlers, which share a
    // signature. Without a manager the event is dropped.
    if (ContextManager* manager = ContextManager::Get())
        (manager->*on)(flags, ClientPoint(point), &port);
}
} // namespace

IMPLEMENT_DYNAMIC(ViewPortWindow, GMRVView)

BEGIN_MESSAGE_MAP(ViewPortWindow, GMRVView)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_SETCURSOR()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_KILLFOCUS()
ON_MESSAGE(ViewPortWindow::kRedrawMessage, OnRedrawScene)
ON_MESSAGE(ViewPortWindow::kUpdateCaptionMessage, OnUpdateCaption)
ON_MESSAGE(ViewPortWindow::kCallbackMessage, OnPostedCallbacks)
ON_WM_ERASEBKGND()
ON_COMMAND(ID_WVP_LOCATE, OnLocateViewport)
ON_COMMAND(ID_WVP_SAVE_PICTURE_AS, OnSavePictureAs)
ON_COMMAND(ID_WVP_SAVE_DEPTH_BUFFER_AS, OnSaveDepthBufferAs)
ON_UPDATE_COMMAND_UI(ID_WVP_SAVE_DEPTH_BUFFER_AS, OnUpdateSaveDepthBufferAs)
ON_COMMAND(ID_WVP_CLEAR_BACKGROUND_MAP, OnClearBackgroundMap)
ON_COMMAND(ID_WVP_UPDATE_BACKGROUND_MAP, OnUpdateBackgroundMapInMemory)
ON_UPDATE_COMMAND_UI(ID_WVP_CLEAR_BACKGROUND_MAP, OnUpdateBackgroundMapCommand)
ON_UPDATE_COMMAND_UI(ID_WVP_UPDATE_BACKGROUND_MAP, OnUpdateBackgroundMapCommand)
END_MESSAGE_MAP()

ViewPortWindow::ViewPortWindow() : m_dropTarget(new COleDropTarget) {}

// The drop target was made in the constructor and belongs to this object. PostNcDestroy has to
// revoke it before the destructor runs.
ViewPortWindow::~ViewPortWindow()
{
    delete m_dropTarget;
}

// The cast needs no check because the private constructor lets only WorldViewPort, a friend, build
// on this class. It must not be used from ~ViewPortWindow, where the derived part is already gone.
WorldViewPort& ViewPortWindow::port()
{
    return static_cast<WorldViewPort&>(*this);
}

// Both conditions must hold: a headless run that is not unattended still paints and redraws.
bool ViewPortWindow::Unseen()
{
    return MrvIsHeadless() && MrvIsUnattended();
}

// A child window is not iconic itself when its frame is minimised, so the whole chain of parents
// is asked. A null window counts as not minimised.
bool ViewPortWindow::Minimised(HWND w)
{
    for (; w; w = ::GetParent(w))
        if (::IsIconic(w))
            return true;
    return false;
}

// --- the window's life ------------------------------------------------------------------

BOOL ViewPortWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    // Windows asks for both clip styles on a window that OpenGL draws into, and OnCreate gives
    // this one its own renderer.
    cs.style |= WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    HICON icon = LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_WVP_WINDOW));
    if (!icon)
        icon = LoadIconA(nullptr, IDI_APPLICATION);
    // CS_OWNDC gives the window a device context of its own that keeps its settings between uses,
    // as an OpenGL window needs. Without CS_DBLCLKS no double-click message would arrive. Adding 1
    // to COLOR_WINDOW is how a class names a system colour as its brush.
    cs.lpszClass = AfxRegisterWndClass(CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
    return GMRVView::PreCreateWindow(cs);
}

// In a frame MFC calls this after the view is created; replaceControl has to call it by hand. The
// old camera is stored last, so it starts equal to the camera the window opens with.
void ViewPortWindow::OnInitialUpdate()
{
    GMRVView::OnInitialUpdate();
    WorldViewPort& p = port();
    p.reset_rendering_list(true);
    p.set_resolution(p.get_resolution(), true);
    p.prepare_buffer(WorldViewPort::GetBuffered());
    p.setOldCPInfo(p.getCameraInfo());
}

int ViewPortWindow::OnCreate(LPCREATESTRUCT cs)
{
    // A result of -1 makes Windows give up the creation, so the drop target and the renderer are
    // set up only after the base has succeeded. Both need the window handle.
    if (GMRVView::OnCreate(cs) == -1)
        return -1;
    m_dropTarget->Register(this);
    port().attach_own_opengl();
    return 0;
}

// The handle is still valid here. The waiting redraw is withdrawn and the renderer detached while
// the window exists, and the base comes last.
void ViewPortWindow::OnDestroy()
{
    ViewPortSettings::ViewportClosing(&port());
    validate_scene();
    port().detach_own_opengl();
    GMRVView::OnDestroy();
}

void ViewPortWindow::PostNcDestroy()
{
    m_dropTarget->Revoke();
    if (!m_embedded)
    {
        // MFC's view deletes itself in this call, so the drop target is revoked before it and no
        // member may be touched after it.
        GMRVView::PostNcDestroy();
        return;
    }
    // An embedded port skips the base and so stays alive, but it must leave the document's list of
    // views. A document made for this port deletes itself when its last view leaves.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// What can be checked beforehand is checked before the control is destroyed. After that step a
// failed Create returns false with the control already gone.
bool ViewPortWindow::replaceControl(UINT id, CWnd* parent, bool ownScene)
{
    CWnd* control = parent ? parent->GetDlgItem(int(id)) : nullptr;
    if (!control)
        return false;
    ViewPortDocuments* documents = ViewPortDocuments::Get();
    CDocument* doc = !documents ? nullptr
                     : ownScene ? documents->new_scene_document()
                                : dynamic_cast<CDocument*>(G3D_Object::Scene());
    if (!doc || !documents->scene_document(doc))
        return false;
    // Decides in PostNcDestroy who deletes the port: inside a frame it deletes itself, inside a
    // dialog its owner does. It is set before Create because in MFC a failed creation can reach
    // PostNcDestroy too.
    m_embedded = !parent->IsKindOf(RUNTIME_CLASS(CFrameWnd));
    port().pass_events_to_objects(false);
    // Style and rectangle must be read while the control exists. GetWindowRect answers in screen
    // coordinates, but a child is created in those of its parent's client area.
    const DWORD style = control->GetStyle();
    CRect r;
    control->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    control->DestroyWindow();
    // A collapsed control of 0 by 20 pixels gives a resolution of 1 by 20, so later divisions by
    // the resolution have no zero.
    port().set_resolution(GPoint(std::max(1, int(r.Width())), std::max(1, int(r.Height()))), true);
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    if (!Create(nullptr, nullptr, style, r, parent, id, &context))
    {
        // If no view joined the new document, no last view can leave it and delete it, so it is
        // deleted here. The global scene's document is left alone.
        if (ownScene && doc->Views().empty())
            delete doc;
        return false;
    }
    OnInitialUpdate();
    return true;
}

// --- painting and redraws ---------------------------------------------------------------

void ViewPortWindow::OnDraw(CDC* dc)
{
    if (Unseen())
        return;
    WorldViewPort& p = port();
    if (p.draw_layers_on_window())
    {
        GMRVView::OnDraw(dc);
        return;
    }
    CRect r;
    GetClientRect(&r);
    // The rendered picture, but not while a rendering of the view or a final
    // rendering writes it: the end of a rendering asks for this paint.
    if (IsSoftware(p.get_renderer_type()) && !p.rendering_running() &&
        !RenderingProgress::isFinalRendering.load() &&
        p.draw_rendered_picture(dc->GetSafeHdc(), r.Width(), r.Height()))
    {
        // The caption goes over the picture only while no port renders, and under the same
        // critical section that OnUpdateCaption takes.
        if (!ViewPortSettings::RenderingRunning())
        {
            GSingleLock lock(p.rendering_critical_section());
            DrawCaptionText(dc);
        }
        return;
    }
    // OnEraseBkgnd reports the background as erased without painting it, so this fill is what
    // removes the old pixels.
    dc->FillSolidRect(&r, COLORREF(ViewPortSettings::BackgroundColor().get_color_ref()));
    GMRVView::OnDraw(dc);
}

void ViewPortWindow::OnSize(UINT type, int cx, int cy)
{
    WorldViewPort& p = port();
    // In these cases the scroll view handles the message but the resolution stays. The lock
    // matters for resize_viewport: it sizes the parent frame, which sends a size message back
    // here.
    if (type == SIZE_MINIMIZED || cx <= 0 || cy <= 0 || p.resolution_locked() ||
        ViewPortSettings::RenderingRunning())
    {
        CScrollView::OnSize(type, cx, cy);
        return;
    }
    const bool differs = GPoint(cx, cy) != p.get_resolution();
    // The old scroll extent is dropped before the base sees the new size. Otherwise it could show
    // scroll bars for the old extent and so change the client area again.
    if (differs)
        SetViewTotalSize(CSize(0, 0));
    CScrollView::OnSize(type, cx, cy);
    if (differs)
        p.resize_viewport(GPoint(cx, cy), false);
}

// Many requests before the next drawing become one message. Without a window nothing is posted,
// and the flag stays down.
void ViewPortWindow::post_redraw()
{
    if (m_redrawPosted)
        return;
    HWND w = GetSafeHwnd();
    if (!w)
        return;
    GTools::InterruptedInRenderInfo.store(false);
    // The flag goes up only when the post succeeded, so after a failure the next request tries
    // again.
    if (::PostMessageA(w, kRedrawMessage, 0, 0))
        m_redrawPosted = true;
}

void ViewPortWindow::validate_scene()
{
    HWND w = GetSafeHwnd();
    if (w)
    {
        ::KillTimer(w, kRedrawTimer);
        // The filter takes out redraw messages alone. It loops because OnTimer posts without
        // looking at the flag, so more than one may wait. PeekMessage sees only the calling
        // thread's queue, so this must run on the window's thread.
        MSG msg;
        while (PeekMessageA(&msg, w, kRedrawMessage, kRedrawMessage, PM_REMOVE))
        {
        }
    }
    m_redrawPosted = false;
}

LRESULT ViewPortWindow::OnRedrawScene(WPARAM, LPARAM)
{
    HWND w = GetSafeHwnd();
    if (w)
        ::KillTimer(w, kRedrawTimer);
    // The scene waits until a drawing is asked for.
    if (Unseen())
    {
        m_redrawPosted = false;
        return 0;
    }
    if (ViewPortSettings::RenderingRunning())
    {
        // m_redrawPosted stays up during the wait, so new requests add no message; the timer
        // brings this one back.
        if (w)
            ::SetTimer(w, kRedrawTimer, 250, nullptr);
        return 0;
    }
    if (Minimised(w))
    {
        ::SetTimer(w, kRedrawTimer, 1000, nullptr);
        return 0;
    }
    m_redrawPosted = false;
    WorldViewPort& p = port();
    if (p.get_renderer_type() > G3D_Object::WhatAutomaticRedraw())
    {
        // Types above the limit for automatic redraws are drawn as a background rendering. The
        // former setting is put back, not simply switched off.
        const bool before = p.background_rendering();
        p.background_rendering(true);
        p.draw_scene(true);
        p.background_rendering(before);
    }
    else
        p.draw_scene(true);
    m_redrawPosted = false;
    // If this flag stayed up, the next ContextManager::mask_redraw of an OpenGL port would replace
    // its mask with 0x100.
    p.need_redraw_scene(false);
    return 0;
}

void ViewPortWindow::OnTimer(UINT_PTR id)
{
    if (id != kRedrawTimer)
    {
        GMRVView::OnTimer(id);
        return;
    }
    // The timer fires once and only posts the message, so OnRedrawScene repeats its checks for a
    // rendering or a minimised window.
    if (HWND w = GetSafeHwnd())
    {
        ::KillTimer(w, kRedrawTimer);
        ::PostMessageA(w, kRedrawMessage, 0, 0);
        m_redrawPosted = true;
    }
}

LRESULT ViewPortWindow::OnUpdateCaption(WPARAM, LPARAM)
{
    if (G3D_Object::GetDragger() || port().rendering_running() || !GetSafeHwnd())
        return 0;
    // Draws straight onto the client area without invalidating it, so the picture below is not
    // painted again.
    CClientDC dc(this);
    GSingleLock lock(port().rendering_critical_section());
    DrawCaptionText(&dc);
    return 0;
}

LRESULT ViewPortWindow::OnPostedCallbacks(WPARAM, LPARAM)
{
    port().run_posted_callbacks();
    return 0;
}

namespace
{
// Holds a window's device context with an XOR pen selected for the length of one drawing. The
// window must not be null; both callers check that.
struct XorPen
{
    XorPen(HWND w, int style) : window(w), dc(GetDC(w))
    {
        const RGB_Color c =
            GTools::SmartColor(RGB_Color(255, 255, 255), ViewPortSettings::BackgroundColor(), 1);
        pen = CreatePen(style, 1, RGB(c.red, c.green, c.blue));
        oldPen = SelectObject(dc, pen);
        // XOR with the same pen twice gives back the pixel: a pen byte of 0xFF over 0x48 gives
        // 0xB7, and over 0xB7 gives 0x48 again.
        oldRop = SetROP2(dc, R2_XORPEN);
    }
    // The old pen is selected first because a pen still selected cannot be deleted. The window
    // class has CS_OWNDC, so settings left behind would still be there at the next use of the
    // context.
    ~XorPen()
    {
        SetROP2(dc, oldRop);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        ReleaseDC(window, dc);
    }
    HWND window;
    HDC dc;
    HPEN pen;
    HGDIOBJ oldPen;
    int oldRop;
};
} // namespace

// LineTo leaves out the end point, so a line from a to b is removed by drawing it from a to b
// again, not from b to a.
void ViewPortWindow::drawXORLine(const GPoint& a, const GPoint& b)
{
    HWND w = GetSafeHwnd();
    if (!w)
        return;
    XorPen pen(w, PS_DASH);
    MoveToEx(pen.dc, a.x, a.y, nullptr);
    LineTo(pen.dc, b.x, b.y);
}

void ViewPortWindow::drawXORRect(const GPoint& a, const GPoint& b, bool dotted)
{
    HWND w = GetSafeHwnd();
    if (!w)
        return;
    XorPen pen(w, dotted ? PS_DOT : PS_SOLID);
    // Each side leaves out its last pixel and the next side starts there, so in a rectangle with
    // some width and height no corner is inverted twice.
    MoveToEx(pen.dc, a.x, a.y, nullptr);
    LineTo(pen.dc, a.x, b.y);
    LineTo(pen.dc, b.x, b.y);
    LineTo(pen.dc, b.x, a.y);
    LineTo(pen.dc, a.x, a.y);
}

void ViewPortWindow::OnSetFocus(CWnd* oldWnd)
{
    GMRVView::OnSetFocus(oldWnd);
    MsgBox::PutGridInfo(port().grid_step());
}

void ViewPortWindow::OnKillFocus(CWnd* newWnd)
{
    GMRVView::OnKillFocus(newWnd);
    MsgBox::PutGridInfo();
}

// --- the menu commands ------------------------------------------------------------------

void ViewPortWindow::OnSavePictureAs()
{
    port().save_picture_as();
}

void ViewPortWindow::OnSaveDepthBufferAs()
{
    port().save_depth_buffer_as();
}

void ViewPortWindow::OnUpdateSaveDepthBufferAs(CCmdUI* ui)
{
    ui->Enable(port().get_depth_buffer() != nullptr);
}

void ViewPortWindow::OnClearBackgroundMap()
{
    // The cast picks the overload that takes a file name, which clears the stored name along with
    // the map. A bare nullptr would fit both overloads.
    port().set_background_map(static_cast<const char*>(nullptr));
}

void ViewPortWindow::OnUpdateBackgroundMapInMemory()
{
    port().update_background_map_in_memory();
}

void ViewPortWindow::OnUpdateBackgroundMapCommand(CCmdUI* ui)
{
    ui->Enable(!ViewPortSettings::RenderingRunning());
}

// --- mouse and keys ---------------------------------------------------------------------

BOOL ViewPortWindow::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Lookups pass through here too: WorldViewPort::GetFirst sends ID_WVP_LOCATE with a
    // handlerInfo. A manager that answered that id would hide the port from it.
    if (ContextManager* manager = ContextManager::Get())
        if (manager->onCmdMsg(id, code, extra, handlerInfo, &port()))
            return TRUE;
    return GMRVView::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL ViewPortWindow::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT && wnd == this)
    {
        // The message carries no position, so the cursor is asked for it. Returning TRUE keeps the
        // base from setting another cursor afterwards.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (caption_rect().PtInRect(point))
        {
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        if (ContextManager* manager = ContextManager::Get())
            if (manager->onSetCursor(ClientPoint(point), &port()))
                return TRUE;
    }
    return GMRVView::OnSetCursor(wnd, hitTest, message);
}

void ViewPortWindow::OnLButtonDown(UINT flags, CPoint point)
{
    if (ProcessLButtonDown(flags, point))
        return;
    // Without a tablet context the press goes on at once.
    ToManager(&ContextManager::onLButtonDown, flags, point, port());
}

void ViewPortWindow::OnLButtonUp(UINT flags, CPoint point)
{
    // Releases are not tested against the caption, so a drag begun in the scene and let go over
    // the caption still ends.
    ToManager(&ContextManager::onLButtonUp, flags, point, port());
}

void ViewPortWindow::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProcessLButtonDblClk(flags, point))
        return;
    ToManager(&ContextManager::onLButtonDblClk, flags, point, port());
}

void ViewPortWindow::OnRButtonDown(UINT flags, CPoint point)
{
    if (ProcessRButtonDown(flags, point))
        return;
    ToManager(&ContextManager::onRButtonDown, flags, point, port());
}

void ViewPortWindow::OnRButtonUp(UINT flags, CPoint point)
{
    ToManager(&ContextManager::onRButtonUp, flags, point, port());
}

void ViewPortWindow::OnRButtonDblClk(UINT flags, CPoint point)
{
    ToManager(&ContextManager::onRButtonDblClk, flags, point, port());
}

void ViewPortWindow::OnMButtonDown(UINT flags, CPoint point)
{
    ToManager(&ContextManager::onMButtonDown, flags, point, port());
}

void ViewPortWindow::OnMButtonUp(UINT flags, CPoint point)
{
    ToManager(&ContextManager::onMButtonUp, flags, point, port());
}

void ViewPortWindow::OnMButtonDblClk(UINT flags, CPoint point)
{
    ToManager(&ContextManager::onMButtonDblClk, flags, point, port());
}

void ViewPortWindow::OnMouseMove(UINT flags, CPoint point)
{
    if (MouseInCaption())
        return;
    ToManager(&ContextManager::onMouseMove, flags, point, port());
}

BOOL ViewPortWindow::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!GetSystemMetrics(SM_MOUSEWHEELPRESENT))
        return FALSE;
    // The wheel's point comes in screen coordinates.
    CPoint client = point;
    ScreenToClient(&client);
    if (ContextManager* manager = ContextManager::Get())
        manager->onMouseWheel(flags, delta, ClientPoint(client), &port());
    // The base runs even after the manager has seen the wheel, and it gets the original screen
    // point, not the converted one.
    return GMRVView::OnMouseWheel(flags, delta, point);
}

void ViewPortWindow::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // While this port renders, Escape is used up by the cancelling and does not reach the current
    // context.
    if (port().rendering_running() && key == VK_ESCAPE)
    {
        port().cancel_rendering(true);
        return;
    }
    if (ContextManager* manager = ContextManager::Get())
        manager->onKeyDown(key, repeat, flags, &port());
}

namespace
{
/// The key with the modifiers now held is one of the accelerators of a
/// frame above `w`: the frame's menu names what it does.
bool IsFrameAccelerator(CWnd* w, const MSG& msg)
{
    // WM_SYSKEYDOWN is turned away, so keys pressed with Alt go on to the shortcuts. The range
    // test keeps a larger value from matching once it is cut to a WORD below.
    if (msg.message != WM_KEYDOWN || msg.wParam > 0xFFFF)
        return false;
    const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    // Only entries for virtual keys can match. Ctrl+S gives 0x01 | 0x08 = 0x09; with Shift also
    // held it is 0x0D and no longer matches an entry for Ctrl+S.
    BYTE modifiers = FVIRTKEY;
    if (held(VK_CONTROL))
        modifiers |= FCONTROL;
    if (held(VK_SHIFT))
        modifiers |= FSHIFT;
    if (held(VK_MENU))
        modifiers |= FALT;
    // Climbs through nested frames, so a child frame and the main frame around it are both asked.
    for (CFrameWnd* frame = w ? w->GetParentFrame() : nullptr; frame;
         frame = frame->GetParentFrame())
    {
        HACCEL table = frame->GetDefaultAccelerator();
        // With a null target the call returns the number of entries; the second call fills them
        // in. A frame without a table counts as empty.
        const int count = table ? CopyAcceleratorTableA(table, nullptr, 0) : 0;
        std::vector<ACCEL> entries(size_t(std::max(count, 0)));
        if (count > 0)
            CopyAcceleratorTableA(table, entries.data(), count);
        for (const ACCEL& a : entries)
            if (a.key == WORD(msg.wParam) &&
                (a.fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT)) == modifiers)
                return true;
    }
    return false;
}
} // namespace

BOOL ViewPortWindow::PreTranslateMessage(MSG* msg)
{
    // A key that a frame has as an accelerator is left to the base, so the menu command wins over
    // a shortcut on the same key.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        !IsFrameAccelerator(this, *msg))
        if (ContextManager* manager = ContextManager::Get())
            if (manager->processShortcut(unsigned(msg->wParam), unsigned(msg->lParam), 2, &port()))
                return TRUE;
    return GMRVView::PreTranslateMessage(msg);
}

DROPEFFECT ViewPortWindow::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT ViewPortWindow::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    ContextManager* manager = ContextManager::Get();
    // Without a manager the answer is DROPEFFECT_NONE, which refuses the drop.
    return manager ? DROPEFFECT(
                         manager->onDragOver(data, unsigned(keyState), ClientPoint(point), &port()))
                   : DROPEFFECT_NONE;
}

BOOL ViewPortWindow::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return FALSE;
    manager->onDrop(data, unsigned(effect), ClientPoint(point), &port());
    return TRUE;
}

void ViewPortWindow::OnDragLeave()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onDragLeave(&port());
}

/*
 * Runs the child window around one world view port: its caption and caption menu, closing, sizing,
 * and the making of new frames. Both CreateFrameWindow overloads end in CreateFrameFor, which has
 * the template build the frame and then calls find_viewport. That call caches the view in
 * m_viewport, which the handlers read and test for null. BuildCaptionMenu fills the camera list
 * and OnCaptionPopUpMenuCmd looks chosen camera ids up in it, so the build has to come first.
 * OnEnterSizeMove and OnExitSizeMove work as a pair through the saved lock state and client size.
 */
#include "scene3d/viewports/GProjection.h"

#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdoc.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GViewportOptionsDialog.h"
#include "scene3d/viewports/ViewPortDocuments.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <iterator>

namespace
{
// ViewTypeName indexes this table directly with the view type, so an entry's position is its
// meaning: type 4 reads "Top". Reordering it would mislabel the captions.
const char* const kGProjectionTypeNames[] = {"Front", "Back",   "Left", "Right",
                                             "Top",   "Bottom", "User", "Perspective"};

// Menu order of the view types and their commands.
const struct
{
    UINT id;
    const char* text;
    // The fallback: set on the view port directly when the command of the same row does not run.
    int type;
    const char* command;
} kTypeEntries[] = {
    {ID_WVP_VIEW_TOP, "Top", WorldViewPort::WVP_Top, "SetAsTopWVPCommand"},
    {ID_WVP_VIEW_BOTTOM, "Bottom", WorldViewPort::WVP_Bottom, "SetAsBottomWVPCommand"},
    {ID_WVP_VIEW_FRONT, "Front", WorldViewPort::WVP_Front, "SetAsFrontWVPCommand"},
    {ID_WVP_VIEW_BACK, "Back", WorldViewPort::WVP_Back, "SetAsBackWVPCommand"},
    {ID_WVP_VIEW_LEFT, "Left", WorldViewPort::WVP_Left, "SetAsLeftWVPCommand"},
    {ID_WVP_VIEW_RIGHT, "Right", WorldViewPort::WVP_Right, "SetAsRightWVPCommand"},
    {ID_WVP_VIEW_PERSPECTIVE, "Perspective", WorldViewPort::WVP_Perspective,
     "SetAsPerspectiveWVPCommand"},
};

// The result can be combined with further flags, as the background entry does with MF_GRAYED.
UINT Checked(bool on)
{
    return MF_STRING | (on ? MF_CHECKED : MF_UNCHECKED);
}
} // namespace

// CreateFrameFor depends on this: the document template makes its frame from a runtime class,
// through the default constructor.
IMPLEMENT_DYNCREATE(GProjection, GChildFrame)

const ::type_info GProjection::gTypeInfo_("GProjection");
const ::GMetaClass GProjection::gMetaClass_(&g_h3DModule, GProjection::gTypeInfo_, "MFCGProjection",
                                            nullptr, &::GDefaultDestroyer<GProjection>,
                                            &GObject::gMetaClass_);

const ::type_info& GProjection::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GProjection::cast_to_(const ::type_info& type) const
{
    // The void pointer carries no type, and with two base classes the GObject part and the whole
    // object can have different addresses. The caller must therefore cast the result back to
    // exactly the type it asked for.
    if (type == gTypeInfo_)
        return const_cast<GProjection*>(this);
    return GObject::cast_to_(type);
}

const ::GMetaClass* GProjection::getMetaClass() const
{
    return &gMetaClass_;
}

BEGIN_MESSAGE_MAP(GProjection, GChildFrame)
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_ENTERSIZEMOVE, OnEnterSizeMove)
ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
ON_COMMAND(ID_WVP_OPTIONS, OnViewportOptions)
ON_UPDATE_COMMAND_UI(ID_WVP_OPTIONS, OnUpdateViewportOptions)
END_MESSAGE_MAP()

void GProjection::OnClose()
{
    // The close request is dropped, not postponed; the user has to close again once the rendering
    // has ended.
    if (ViewPortSettings::RenderingRunning())
        return;
    CDocument* document = GetActiveDocument();
    // Document and scene are reached through different base classes, so the scene is cast to
    // CDocument before the addresses are compared.
    if (document && document == dynamic_cast<CDocument*>(G3D_Object::Scene()))
    {
        const BOOL autoDelete = document->m_bAutoDelete;
        // MFC deletes a document with this flag set when its last view goes. Clearing it for the
        // length of the base call keeps the scene alive, and so the flag can be restored
        // afterwards. The frame itself may be gone by then, so only locals are used after the
        // call.
        document->m_bAutoDelete = FALSE;
        GChildFrame::OnClose();
        document->m_bAutoDelete = autoDelete;
        return;
    }
    GChildFrame::OnClose();
}

void GProjection::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of the id itself, so they are masked off: 0xF032, from a
    // double click on the title bar, also counts as SC_MAXIMIZE (0xF030).
    if ((id & 0xFFF0) == SC_MAXIMIZE && m_viewport && m_viewport->resolution_locked())
        return;
    GChildFrame::OnSysCommand(id, lParam);
}

namespace
{
CSize ClientSize(CWnd* window)
{
    CRect r;
    window->GetClientRect(&r);
    return CSize(r.Width(), r.Height());
}
} // namespace

LRESULT GProjection::OnEnterSizeMove(WPARAM, LPARAM)
{
    if (m_viewport && m_viewport->GetSafeHwnd())
    {
        // The old state must be read before the lock is set below, or OnExitSizeMove would restore
        // a lock that was never there.
        m_lockedBeforeSizing = m_viewport->resolution_locked();
        // This is the view port's client area, not the frame's, because it is compared with
        // picture sizes later.
        m_clientBeforeSizing = ClientSize(m_viewport);
        m_viewport->lock_resolution(true);
    }
    return Default();
}

LRESULT GProjection::OnExitSizeMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (!m_viewport || !m_viewport->GetSafeHwnd())
        return result;
    // The earlier lock state comes back before any of the resizing below, so that the view port
    // can take a new size if it was free to do so before.
    m_viewport->lock_resolution(m_lockedBeforeSizing);
    const CSize size = ClientSize(m_viewport);
    // Growth in one direction is enough: going from 400 x 300 to 500 x 200 counts as larger.
    const bool larger = size.cx > m_clientBeforeSizing.cx || size.cy > m_clientBeforeSizing.cy;
    // With a resolution locked beforehand the size of the picture stays. A frame pulled larger is
    // fitted back around the view; one made smaller is left as it is.
    if (m_lockedBeforeSizing)
    {
        if (larger)
            m_viewport->ResizeParentToFit(FALSE);
        return result;
    }
    // A plain move ends here, since the client size is unchanged.
    if (size == m_clientBeforeSizing)
        return result;
    const PixelMap* map = m_viewport->get_background_map();
    if (!map)
    {
        // While a rendering runs the view port keeps its resolution, even though the window has a
        // new size.
        if (!ViewPortSettings::RenderingRunning())
            m_viewport->resize_viewport(GPoint(size.cx, size.cy), false);
        return result;
    }
    // The background map already has the window's new size, so there is no conflict to ask about.
    if (map->get_width() == size.cx && map->get_height() == size.cy)
        return result;
    GString question(g_h3DModule, IDS_WVP_RESOLUTION_MISMATCH);
    constexpr unsigned long kAskYesNo = 0x0103;
    // The text receives the window's width and height first and the map's after them; the string
    // resource has to keep its placeholders in that order.
    if (MsgBox::message_box(kAskYesNo, question.c_str(), int(size.cx), int(size.cy),
                            map->get_width(), map->get_height()) == 6)
    {
        // The cast selects the overload that takes a character pointer. The local map pointer must
        // not be used after this call, because the view port has been told to give up that map.
        m_viewport->set_background_map(static_cast<const char*>(nullptr));
        m_viewport->resize_viewport(GPoint(size.cx, size.cy), true);
    }
    else if (!ViewPortSettings::RenderingRunning() && larger)
        m_viewport->ResizeParentToFit(FALSE);
    return result;
}

void GProjection::OnViewportOptions()
{
    if (!m_viewport)
        return;
    // The dialog is modal, so this handler does not return before it is closed.
    GViewportOptionsDialog dialog(m_viewport, this);
    dialog.DoModal();
}

void GProjection::OnUpdateViewportOptions(CCmdUI* ui)
{
    ui->Enable(m_viewport && !ViewPortSettings::RenderingRunning());
}

GProjection::GProjection() = default;

GProjection::~GProjection() = default;

// Fixes the caption for good: from here on GetCaptionText returns this text and no longer looks at
// the view port. A null title counts as set, and empty. Setting one also makes ShouldWrite() false
// unless writing was requested. Before the window exists the text is just kept.
void GProjection::SetExplicitTitle(const char* title)
{
    m_title = title ? title : "";
    m_titleSet = true;
    if (GetSafeHwnd())
        SetWindowText(m_title);
}

BOOL GProjection::PreCreateWindow(CREATESTRUCT& cs)
{
    return GChildFrame::PreCreateWindow(cs);
}

WorldViewPort* GProjection::find_viewport()
{
    // The active view is preferred; a frame that has none yet is searched for its first pane
    // instead. If neither is a view port, the cached pointer becomes null and the handlers that
    // test it do nothing.
    if (auto* v = dynamic_cast<WorldViewPort*>(GetActiveView()))
        m_viewport = v;
    else
        m_viewport = dynamic_cast<WorldViewPort*>(GetDescendantWindow(AFX_IDW_PANE_FIRST));
    return m_viewport;
}

const char* GProjection::ViewTypeName(int type)
{
    // Both ends are checked before the table is read: 7 gives "Perspective", while 8 and -1 give
    // null.
    return type >= 0 && type < int(std::size(kGProjectionTypeNames)) ? kGProjectionTypeNames[type]
                                                                     : nullptr;
}

const char* const GProjection::kDisabledSuffix = " / Disabled";

// Besides answering the caller, this brings the window texts of the frame and its view up to date.
// An explicit title wins, then the owner's label, then the name of the view type. If there is
// neither owner nor known type, the text passed in by the caller stays and may still get the
// suffix.
void GProjection::GetCaptionText(CString& text)
{
    if (m_titleSet)
    {
        text = m_title;
        return;
    }
    if (!m_viewport)
    {
        GChildFrame::GetCaptionText(text);
        return;
    }
    // A view port looking through a scene object carries its label.
    if (auto* owner = dynamic_cast<G3D_Object*>(m_viewport->get_owner()))
        text = owner->get_label();
    else if (const char* name = ViewTypeName(m_viewport->get_type()))
        text = name;
    if (m_viewport->viewport_disabled())
        text += kDisabledSuffix;
    // The request for a new caption counts as answered from here on, whether or not the text turns
    // out to differ.
    m_viewport->need_update_caption(false);
    if (GetSafeHwnd())
    {
        CString current;
        GetWindowText(current);
        // Comparing first avoids setting texts and redrawing the view on calls that change
        // nothing.
        if (current != text)
        {
            SetWindowText(text);
            // The view shows the new text in its next drawing.
            if (m_viewport->GetSafeHwnd())
            {
                m_viewport->SetWindowText(text);
                m_viewport->Invalidate(FALSE);
            }
        }
    }
}

COLORREF GProjection::GetCaptionColor()
{
    return CaptionColor(m_viewport && m_viewport->viewport_disabled());
}

COLORREF GProjection::CaptionColor(bool disabled)
{
    // Used when no colour is registered under the name: a darker grey for a disabled view port.
    // The index passed below is 0 for disabled and 1 for enabled.
    const RGB_Color dflt = disabled ? RGB_Color(200, 200, 200) : RGB_Color(245, 245, 245);
    const RGB_Color c =
        ObjectSelector::Get()->get_named_color("WorldViewPort_Caption", disabled ? 0 : 1, dflt);
    return COLORREF(c.get_color_ref());
}

bool GProjection::BuildCaptionMenu(CMenu& menu)
{
    // Cleared before the early return, so that after a refused build no camera id of an older menu
    // is accepted.
    m_cameraCount = 0;
    m_cameras.clear();
    if (!m_viewport || m_viewport->viewport_locked(false))
        return false;
    // A menu that already has a handle is kept, and the entries are appended to it.
    if (!menu.GetSafeHmenu())
        menu.CreatePopupMenu();
    // Without a title bar there are no window buttons, so their system commands are offered here.
    // Maximize is greyed on the same condition under which OnSysCommand refuses it.
    if (WithOutCaption())
    {
        menu.AppendMenu(MF_STRING, SC_MINIMIZE, "Minimize");
        menu.AppendMenu(MF_STRING | (m_viewport->resolution_locked() ? MF_GRAYED : 0), SC_MAXIMIZE,
                        "Maximize");
        menu.AppendMenu(MF_STRING, SC_CLOSE, "Close");
    }
    menu.AppendMenu(Checked(!WithOutCaption()), ID_CAPTION_SHOW_CAPTION, "Caption");
    menu.AppendMenu(Checked(m_viewport->viewport_disabled()), ID_CAPTION_DISABLED, "Disabled");
    menu.AppendMenu(MF_STRING, ID_CAPTION_DUPLICATE, "Duplicate");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(Checked(m_viewport->draw_axes()), ID_CAPTION_SHOW_AXES, "Show Axes");
    menu.AppendMenu(Checked(m_viewport->draw_grid()), ID_CAPTION_SHOW_GRID, "Show Grid");
    menu.AppendMenu(Checked(m_viewport->draw_background_map()) |
                        (m_viewport->get_background_map() ? 0 : MF_GRAYED),
                    ID_CAPTION_SHOW_BACKGROUND, "Show Background");
    menu.AppendMenu(MF_STRING, ID_CAPTION_CUSTOMIZE, "Customize...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_CAPTION_LOAD_PICTURE, "Load Picture...");
    menu.AppendMenu(MF_STRING, ID_CAPTION_SAVE_PICTURE, "Save Picture...");
    // A disabled view port, or one that looks through a scene object, gets neither view types nor
    // cameras. Its camera count then stays 0.
    if (!m_viewport->viewport_disabled() && !m_viewport->get_owner())
    {
        menu.AppendMenu(MF_SEPARATOR);
        for (const auto& e : kTypeEntries)
            menu.AppendMenu(MF_STRING, e.id, e.text);
        if (const CameraListSource source = CameraListHook::Get())
            m_cameras = source();
        for (size_t i = 0; i < m_cameras.size(); ++i)
        {
            GString text("  as ");
            text += m_cameras[i].label;
            // The id encodes the position in m_cameras: the third camera gets
            // ID_CAPTION_FIRST_CAMERA + 2. The list must stay unchanged until the chosen id has
            // been looked up.
            menu.AppendMenu(MF_STRING, ID_CAPTION_FIRST_CAMERA + UINT(i), text.c_str());
        }
        m_cameraCount = int(m_cameras.size());
    }
    return true;
}

int GProjection::CallCaptionPopUpMenu(CPoint point)
{
    CMenu menu;
    if (!BuildCaptionMenu(menu))
        return 0;
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a message; 0 means the
    // menu was dismissed.
    const UINT id =
        UINT(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this));
    // Destroyed before the command runs, because a command may open a dialog or destroy this
    // frame. For the same reason no member is touched after the call below.
    menu.DestroyMenu();
    if (id)
        OnCaptionPopUpMenuCmd(id);
    return 1;
}

int GProjection::OnCaptionPopUpMenuCmd(unsigned id)
{
    // Checked again here, since this method is also called without a menu, for example from
    // OnCaptionDoubleClick.
    if (!m_viewport || m_viewport->viewport_locked(false))
        return 0;
    for (const auto& e : kTypeEntries)
        if (id == e.id)
        {
            // The view-type commands join with their classes; until then the
            // view port changes directly.
            if (!AbstractCommand::Execute(GString(e.command), true))
                m_viewport->set_type(e.type);
            return 1;
        }
    // The count comes from the last BuildCaptionMenu, which keeps the index below inside the list.
    if (id >= ID_CAPTION_FIRST_CAMERA && id < ID_CAPTION_FIRST_CAMERA + UINT(m_cameraCount))
    {
        const ProjectorInfo& info = m_cameras[id - ID_CAPTION_FIRST_CAMERA].info;
        m_viewport->camera(CameraParameters_Info(info));
        return 1;
    }
    // The whole block of 1000 ids belongs to cameras. With three cameras listed, the offsets 3 to
    // 999 end here and are not passed on as commands of another meaning.
    if (id >= ID_CAPTION_FIRST_CAMERA && id < ID_CAPTION_FIRST_CAMERA + 1000)
        return 0; // no such camera (any more)
    switch (id)
    {
    case ID_CAPTION_DUPLICATE:
        // The copy starts from the current projector and is made for the existing scene document,
        // not a new one.
        CreateFrameWindow(AfxGetMainWnd(), m_viewport->getProjectorInfo(), false,
                          RUNTIME_CLASS(WorldViewPort), false);
        return 1;
    case ID_CAPTION_SAVE_PICTURE:
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_WVP_SAVE_PICTURE_AS);
        return 1;
    case ID_CAPTION_LOAD_PICTURE:
        AbstractCommand::Execute(GString("ViewportLoadPictureCommand"), true);
        return 1;
    case ID_CAPTION_CLOSE:
    {
        // The rectangle and the main window are fetched before MDIDestroy, because MFC deletes the
        // frame object with its window. Nothing of this object may be used after that call.
        CRect r;
        GetWindowRect(&r);
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&r);
        CWnd* main = AfxGetMainWnd();
        MDIDestroy();
        // Each coordinate is packed into 16 bits, so the receiver has to read the halves as signed
        // numbers to get negative positions back. Posting lets this handler finish first.
        if (main)
            main->PostMessage(1336, MAKEWPARAM(r.left, r.right), MAKELPARAM(r.top, r.bottom));
        return 1;
    }
    case ID_CAPTION_DISABLED:
        // The direct toggle runs only when the command could not be executed; doing both would
        // cancel the change.
        if (!AbstractCommand::Execute(GString("DisableWVPCommand"), true))
            m_viewport->disable_viewport(!m_viewport->viewport_disabled());
        return 1;
    case ID_CAPTION_CUSTOMIZE:
    {
        GViewportOptionsDialog dialog(m_viewport, this);
        dialog.DoModal();
        return 1;
    }
    case ID_CAPTION_SHOW_GRID:
        m_viewport->draw_grid(!m_viewport->draw_grid());
        m_viewport->mask_redraw(80);
        return 1;
    case ID_CAPTION_SHOW_AXES:
        m_viewport->draw_axes(!m_viewport->draw_axes());
        m_viewport->mask_redraw(80);
        return 1;
    case ID_CAPTION_SHOW_BACKGROUND:
        m_viewport->draw_background_map(!m_viewport->draw_background_map());
        m_viewport->mask_redraw(80);
        return 1;
    default:
        break;
    }
    // Minimize, Maximize and Close carry system command ids (SC_CLOSE is 61536), which lie in this
    // range and have to travel as WM_SYSCOMMAND. That way Maximize also passes the lock test in
    // OnSysCommand.
    if (id >= 61440 && id <= 61824)
        return SendMessage(WM_SYSCOMMAND, id) == 0;
    return SendMessage(WM_COMMAND, id & 0xFFFF) == 0;
}

int GProjection::OnCaptionDoubleClick(unsigned, CPoint)
{
    if (!m_viewport || m_viewport->viewport_locked(false))
        return 0;
    // The order of the tests matters: on a disabled view port a double click enables it again,
    // whether or not Ctrl is held, and does not close it.
    if (m_viewport->viewport_disabled())
        return OnCaptionPopUpMenuCmd(ID_CAPTION_DISABLED);
    // A negative result means that the high bit is set, that is, the key is down.
    if (GetKeyState(VK_CONTROL) < 0)
        return OnCaptionPopUpMenuCmd(ID_CAPTION_DUPLICATE);
    // Goes the way of the close button and so reaches OnClose with its rendering check. The frame
    // may be gone afterwards, so a constant is returned.
    SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    return 1;
}

GProjection* GProjection::CreateFrameFor(CDocTemplate* tmpl, CDocument* document,
                                         const ProjectorInfo& info, CRuntimeClass* viewClass)
{
    if (!tmpl || !document)
        return nullptr;
    // The template is shared, so the view class is exchanged only for this one frame. Both ways
    // out below have to put the old class back, or later frames would get the wrong view.
    CRuntimeClass* oldView = tmpl->m_pViewClass;
    if (viewClass)
        tmpl->m_pViewClass = viewClass;
    auto* frame = dynamic_cast<GProjection*>(tmpl->CreateNewFrame(document, nullptr));
    if (!frame)
    {
        tmpl->m_pViewClass = oldView;
        return nullptr;
    }
    if (WorldViewPort* port = frame->find_viewport())
    {
        const bool locked = port->resolution_locked();
        // The lock spans the setting of the size and the fitting of the frame, so that the frame
        // follows the resolution of info and not the reverse. The earlier state is restored
        // afterwards.
        port->lock_resolution(true);
        port->setProjectorInfo(info);
        port->SetViewTotalSize(CSize(info.getXResolution(), info.getYResolution()));
        port->ResizeParentToFit(FALSE);
        port->lock_resolution(locked);
    }
    // Runs after the projector has been set, because it sends the views their initial update and
    // shows the frame; the first update then already sees the wanted camera.
    tmpl->InitialUpdateFrame(frame, document, TRUE);
    tmpl->m_pViewClass = oldView;
    return frame;
}

GProjection* GProjection::CreateFrameWindow(CWnd*, const ProjectorInfo& info, bool newDocument,
                                            CRuntimeClass* viewClass, bool)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return nullptr;
    ViewPortDocuments* documents = ViewPortDocuments::Get();
    CDocTemplate* tmpl = documents ? documents->native_template() : nullptr;
    if (!tmpl)
        return nullptr;
    CDocument* document = nullptr;
    if (newDocument)
    {
        document = tmpl->CreateNewDocument();
        // A document made for this frame goes away with its last view, unlike the scene's
        // document, which OnClose keeps.
        if (document)
            document->m_bAutoDelete = TRUE;
    }
    else
        for (CDocument* d : tmpl->Documents())
            if (documents->scene_document(d))
            {
                document = d;
                break;
            }
    // The document may still be null here, when none could be made or none belongs to the scene;
    // CreateFrameFor answers that with null.
    return CreateFrameFor(tmpl, document, info, viewClass);
}

GProjection* GProjection::CreateFrameWindow(CWnd* parent, SIZE size,
                                            const CameraParameters_Info& camera, bool newDocument,
                                            CRuntimeClass* viewClass, bool last)
{
    const GPoint resolution(size.cx, size.cy);
    // The camera is converted for this very resolution, and the same resolution is stored with it,
    // so that the two agree.
    ProjectorInfo info(camera.convert_to_viewport_info(resolution), resolution);
    return CreateFrameWindow(parent, info, newDocument, viewClass, last);
}

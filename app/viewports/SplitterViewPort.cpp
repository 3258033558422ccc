/*
 * Gives a view port in a splitter pane its caption text, pop-up menu and mouse handling, and takes
 * over projector information through the window's message queue. `BuildCaptionMenu` stores the
 * camera and shadow map counts and the attach mode, and `OnCaptionPopUpMenuCmd` decodes the chosen
 * id with them, so the two must number entries alike. A double click on the caption goes through
 * the same command method. Posted copies wait in a map shared by these view ports until their
 * message arrives or their view port is destroyed.
 */
#include "app/viewports/SplitterViewPort.h"

#include "app/commands/ViewPortCommands.h"
#include "base/GCollection.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/GViewportOptionsDialog.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(SplitterViewPort, WorldViewPort)

BEGIN_MESSAGE_MAP(SplitterViewPort, WorldViewPort)
ON_COMMAND(ID_WVP_OPTIONS, OnAdjustViewportOptions)
ON_UPDATE_COMMAND_UI(ID_WVP_OPTIONS, OnUpdateAdjustViewportOptions)
ON_MESSAGE(WM_MRV_PROJECTOR_INFO, OnProjectorInfo)
END_MESSAGE_MAP()

namespace
{
/// The information posted and not yet taken, by address, with the view
/// port it was posted to.
std::map<ProjectorInfo*, SplitterViewPort*>& Pending()
{
    static std::map<ProjectorInfo*, SplitterViewPort*> pending;
    return pending;
}
// Held for every access to `Pending`. It is not recursive, so it must be released before anything
// that takes it again.
std::mutex gPendingLock;

/// The standard views of the caption menu, in its order from 35083.
const struct
{
    const char* text;
    // Makes a new command at each call; `RunFor` then takes charge of it.
    AbstractCommand* (*make)();
} kViews[] = {
    {"Top", []() -> AbstractCommand* { return new SetAsTopWVPCommand; }},
    {"Bottom", []() -> AbstractCommand* { return new SetAsBottomWVPCommand; }},
    {"Front", []() -> AbstractCommand* { return new SetAsFrontWVPCommand; }},
    {"Back", []() -> AbstractCommand* { return new SetAsBackWVPCommand; }},
    {"Left", []() -> AbstractCommand* { return new SetAsLeftWVPCommand; }},
    {"Right", []() -> AbstractCommand* { return new SetAsRightWVPCommand; }},
    {"Perspective", []() -> AbstractCommand* { return new SetAsPerspectiveWVPCommand; }},
};

UINT Checked(bool on)
{
    return MF_STRING | (on ? MF_CHECKED : MF_UNCHECKED);
}

// A camera's position in this list is its menu number, so menu and command both get the list here.
std::vector<Camera*> Cameras()
{
    GCollection list;
    Camera::GetCameraList(list);
    std::vector<Camera*> cameras;
    for (long i = 0; i < list.getCount(); ++i)
        if (void* camera = list.at(i))
            cameras.push_back(static_cast<Camera*>(camera));
    return cameras;
}

/// Runs a command built for the view port when it is enabled and acts on
/// it; destroys it otherwise.
bool RunFor(AbstractCommand* command, WorldViewPort* port)
{
    // The first two kinds of command name their view port. The others are taken to act on the
    // first view port, so this one must be first when they run.
    auto acts = [&]
    {
        if (auto* view = dynamic_cast<SetAsWVPCommand*>(command))
            return view->get_WVP() == port;
        if (auto* attach = dynamic_cast<AttachWVPToObjectCommand*>(command))
            return attach->get_WVP() == port;
        return WorldViewPort::GetFirst() == port;
    };
    if (!acts() || !command->isEnable())
    {
        delete command;
        return false;
    }
    // Only a refused command is deleted here; after `Do` the pointer is not used again.
    return command->Do();
}
} // namespace

SplitterViewPort::SplitterViewPort() = default;
SplitterViewPort::~SplitterViewPort()
{
    // What was posted to this view port and never arrived.
    std::lock_guard<std::mutex> hold(gPendingLock);
    for (auto it = Pending().begin(); it != Pending().end();)
        if (it->second == this)
        {
            // The address is the map key, so it is used before `erase` removes the node. `erase`
            // returns the next position, which is why only the other branch steps on.
            delete it->first;
            it = Pending().erase(it);
        }
        else
            ++it;
}

// Returns the former owner, so that a caller can attach it again. If the old owner does not
// release the view port itself, the link is cleared here.
GObject* SplitterViewPort::AttachToObject(GObject* object)
{
    GObject* before = get_owner();
    if (!viewport_owner::Attach(before, nullptr))
        set_owner(nullptr);
    viewport_owner::Attach(object, this);
    return before;
}

void SplitterViewPort::PostProjectorInfo(const ProjectorInfo& info)
{
    // The message may arrive after the caller's `info` is gone, so it carries a copy of its own.
    auto* copy = new ProjectorInfo(info);
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        // Registered before posting, because the message can be handled before `PostMessage`
        // returns, and an unknown address is ignored.
        Pending()[copy] = this;
    }
    // Without a window, or when posting fails, the handler is called directly and frees the copy
    // in the same way. The lock is already released here; holding it would deadlock in the
    // handler.
    if (!m_hWnd || !PostMessage(WM_MRV_PROJECTOR_INFO, 0, LPARAM(copy)))
        OnProjectorInfo(0, LPARAM(copy));
}

LRESULT SplitterViewPort::OnProjectorInfo(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<ProjectorInfo*>(lParam);
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        // The address is looked up before it is read: a copy already taken or freed, or one meant
        // for another view port, is left alone.
        auto it = Pending().find(info);
        if (it == Pending().end() || it->second != this)
            return 0;
        // Removing the entry under the lock makes this call the only owner of the copy.
        Pending().erase(it);
    }
    std::unique_ptr<ProjectorInfo> owned(info);
    // The view port takes the view; the object it looks through stays.
    GObject* owner = set_owner(nullptr);
    setProjectorInfo(*owned);
    set_owner(owner);
    invalidate_scene();
    return 1;
}

// --- the caption ------------------------------------------------------------------------

void SplitterViewPort::GetCaptionText(CString& text)
{
    GObject* owner = get_owner();
    // The text is kept and built again only when an update was asked for or the owner has changed.
    if (need_update_caption() || owner != m_captionOwner.get())
    {
        if (auto* camera = dynamic_cast<Camera*>(owner))
            m_caption = camera->get_label();
        else if (auto* map = dynamic_cast<ShadowMap*>(owner))
            m_caption = map->get_full_name().c_str();
        else if (const char* name = GProjection::ViewTypeName(get_type()))
            m_caption = name;
        m_captionOwner = owner;
        if (viewport_disabled())
            m_caption += GProjection::kDisabledSuffix;
        if (GetSafeHwnd())
            SetWindowText(m_caption);
        // Clears the request; otherwise every call would build the text and set the window title
        // again.
        need_update_caption(false);
    }
    text = m_caption;
}

COLORREF SplitterViewPort::GetCaptionColor()
{
    return GProjection::CaptionColor(viewport_disabled());
}

// Leaves out lights that are off, point lights, and maps that are unused or already own a view
// port. The result can differ between showing the menu and running its command, so the command
// checks its index again.
std::vector<ShadowMap*> SplitterViewPort::OfferedShadowMaps()
{
    std::vector<ShadowMap*> maps;
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* light = dynamic_cast<UniformLightSource3D*>(it.object());
        if (!light || !light->isOn() || light->getLightType() == UniformLightSource3D::Point)
            continue;
        const ShadowsCollection& shadows = light->get_shadows();
        for (long i = 0; i < shadows.getCount(); ++i)
            if (auto* map = dynamic_cast<ShadowMap*>(shadows.at(i)))
                if (map->use_shadow() && !map->is_wvp_owner())
                    maps.push_back(map);
    }
    return maps;
}

bool SplitterViewPort::BuildCaptionMenu(CMenu& menu)
{
    // Reset before the lock test, so after a refused menu no camera or shadow map id is accepted.
    m_cameraCount = m_shadowMapCount = 0;
    if (viewport_locked(false))
        return false;
    // `GetKeyState` is negative while the key is down, so attaching is the mode without Ctrl. It
    // is stored so that the command does what the menu text said, even if the key is released
    // before the click.
    m_attachMode = GetKeyState(VK_CONTROL) >= 0;
    if (!menu.GetSafeHmenu())
        menu.CreatePopupMenu();
    const bool single = m_splitterFrame && m_splitterFrame->IsSingleMode();
    menu.AppendMenu(MF_STRING, MaximizeOrRestore, single ? "Restore" : "Maximize");
    menu.AppendMenu(Checked(viewport_disabled()), ID_CAPTION_DISABLED, "Disabled");
    menu.AppendMenu(MF_STRING, ID_CAPTION_DUPLICATE, "Duplicate");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(Checked(draw_axes()), ID_CAPTION_SHOW_AXES, "Show Axes");
    menu.AppendMenu(Checked(draw_grid()), ID_CAPTION_SHOW_GRID, "Show Grid");
    menu.AppendMenu(MF_STRING, ID_CAPTION_CUSTOMIZE, "Customize...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_CAPTION_SAVE_PICTURE, "Save Picture...");
    // A disabled view port gets no views, cameras or shadow maps, and both counts stay 0.
    if (viewport_disabled())
        return true;
    menu.AppendMenu(MF_SEPARATOR);
    for (size_t i = 0; i < std::size(kViews); ++i)
        menu.AppendMenu(MF_STRING, ID_WVP_VIEW_TOP + UINT(i), kViews[i].text);
    const std::vector<Camera*> cameras = Cameras();
    for (Camera* camera : cameras)
    {
        // The "as" marks cameras whose view is copied rather than attached.
        CString text = m_attachMode ? "" : "  as ";
        text += camera->get_label();
        menu.AppendMenu(MF_STRING, FirstCamera + UINT(m_cameraCount++), text);
    }
    // Shadow maps are numbered on from the cameras: with 3 cameras and 2 maps, the maps get
    // `FirstCamera` + 3 and + 4.
    for (ShadowMap* map : OfferedShadowMaps())
        menu.AppendMenu(MF_STRING, FirstCamera + UINT(m_cameraCount + m_shadowMapCount++),
                        map->get_full_name().c_str());
    return true;
}

int SplitterViewPort::CallCaptionPopUpMenu(CPoint point)
{
    CMenu menu;
    if (!BuildCaptionMenu(menu))
        return 0;
    // `TPM_RETURNCMD` returns the chosen id, or 0 when the menu is dismissed, and `TPM_NONOTIFY`
    // sends no command message, so the choice is carried out below. The point is in screen
    // coordinates.
    const UINT id = UINT(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                             point.x, point.y, this));
    menu.DestroyMenu();
    if (id)
        OnCaptionPopUpMenuCmd(id);
    return 1;
}

bool SplitterViewPort::OnCaptionPopUpMenuCmd(unsigned id)
{
    // The upper limit moves with the last menu's counts. A fixed id reaches the switch only if it
    // lies behind the view ids and below `FirstCamera`.
    if (id < ID_WVP_VIEW_TOP || id >= FirstCamera + unsigned(m_cameraCount + m_shadowMapCount) ||
        viewport_locked(false))
        return false;
    if (id == ShowLibrary || id == ShowNothing)
    {
        const int slot = m_splitterFrame ? m_splitterFrame->getViewIndex(this) : -1;
        if (slot >= 0)
        {
            // The type is set before saving, so that the saved layout can include it, and the
            // layout is updated last.
            m_splitterFrame->setViewType(slot, id == ShowLibrary ? kLibraryView : kEmptyView);
            m_splitterFrame->SaveActiveLayout();
            m_splitterFrame->UpdateLayout();
        }
        return true;
    }
    // The commands act on the active view port: this one.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
    if (id < ID_WVP_VIEW_TOP + std::size(kViews))
    {
        // The result is not used: a command refused by `RunFor` still counts as handled.
        RunFor(kViews[id - ID_WVP_VIEW_TOP].make(), this);
        return true;
    }
    if (id >= FirstCamera)
    {
        const unsigned index = id - FirstCamera;
        if (index < unsigned(m_cameraCount))
        {
            const std::vector<Camera*> cameras = Cameras();
            // The list is fetched afresh, so a camera may have gone since the menu was shown.
            if (index >= cameras.size())
                return false;
            Camera* camera = cameras[index];
            // Attaching makes the camera the view port's owner; the other way takes over its
            // present parameters and leaves no link.
            if (m_attachMode)
            {
                auto* attach = new AttachWVPToObjectCommand;
                attach->set_owner(camera);
                RunFor(attach, this);
            }
            else
            {
                auto* copy = new SetAsWVPCommand;
                copy->set_info(CameraParameters_Info(camera->GetParameters(0, 0)));
                RunFor(copy, this);
            }
            return true;
        }
        const std::vector<ShadowMap*> maps = OfferedShadowMaps();
        // The index is at least the camera count here, so the unsigned subtraction cannot wrap:
        // with 3 cameras, index 4 is map 1.
        if (index - unsigned(m_cameraCount) >= maps.size())
            return false;
        auto* attach = new AttachWVPToObjectCommand;
        attach->set_owner(maps[index - unsigned(m_cameraCount)]);
        RunFor(attach, this);
        return true;
    }
    switch (id)
    {
    case ID_CAPTION_DUPLICATE:
        GProjection::CreateFrameWindow(AfxGetMainWnd(), getProjectorInfo(), false,
                                       RUNTIME_CLASS(WorldViewPort), false);
        return true;
    case ID_CAPTION_SAVE_PICTURE:
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_WVP_SAVE_PICTURE_AS);
        return true;
    case ID_CAPTION_LOAD_PICTURE:
        // Picture loading is not offered in a pane.
        return true;
    case MaximizeOrRestore:
        // Passing false lets the one entry work both ways, to maximize and to restore.
        if (m_splitterFrame)
            m_splitterFrame->ToggleSingleMode(this, false);
        return true;
    case ID_CAPTION_DISABLED:
        RunFor(new DisableWVPCommand, this);
        return true;
    case ID_CAPTION_CUSTOMIZE:
        OnAdjustViewportOptions();
        return true;
    case ID_CAPTION_SHOW_GRID:
        draw_grid(!draw_grid());
        mask_redraw(0x50);
        return true;
    case ID_CAPTION_SHOW_AXES:
        draw_axes(!draw_axes());
        mask_redraw(0x50);
        return true;
    case ID_CAPTION_SHOW_BACKGROUND:
        draw_background_map(!draw_background_map());
        mask_redraw(0x50);
        return true;
    default:
        return false;
    }
}

// Only reports whether the press hit the caption; nothing is started.
int SplitterViewPort::ProcessLButtonDown(unsigned, CPoint point)
{
    return PointInCaption(point);
}

int SplitterViewPort::ProcessLButtonDblClk(unsigned, CPoint point)
{
    if (!PointInCaption(point) || viewport_locked(false))
        return 0;
    unsigned id = MaximizeOrRestore;
    // The disabled state goes before Ctrl: a double click on a disabled view port runs the
    // Disabled command even with the key held.
    if (viewport_disabled())
        id = ID_CAPTION_DISABLED;
    else if (GetKeyState(VK_CONTROL) < 0)
        id = ID_CAPTION_DUPLICATE;
    return OnCaptionPopUpMenuCmd(id);
}

void SplitterViewPort::SetViewTotalSize(SIZE)
{
    WorldViewPort::SetViewTotalSize(SIZE{0, 0});
}

void SplitterViewPort::OnAdjustViewportOptions()
{
    GViewportOptionsDialog dialog(this, this);
    dialog.DoModal();
}

void SplitterViewPort::OnUpdateAdjustViewportOptions(CCmdUI* ui)
{
    ui->Enable(!rendering_running());
}
